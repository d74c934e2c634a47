#include "platform/TextShapes.h"

#include <optional>

#include <algorithm>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QTextLayout>
#include <QThread>

#include "platform/RecentFonts.h"

namespace plat {

bool ShapedAsAdvances(char16_t u)
{
    if (u < 0x80) return u >= 0x20 && u != 0x7F;
    // The ellipsis of a text cut short is one too.
    return u == 0x2026 || (u >= 0x3000 && u <= 0x3029) || (u >= 0x3030 && u <= 0x303F) ||
           (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xFF01 && u <= 0xFF5E);
}

namespace {

// The texts whose shapes are kept: of the characters shaped as their
// advances only (laid out left to right whatever the paragraph's
// direction, so that a line laid out for the drawing measures as the
// metrics' own shaping does), without spaces at either end (which the
// drawing and the measuring count differently), not empty.
bool keepable(const QString& text)
{
    if (text.isEmpty() || text.front() == u' ' || text.back() == u' ') return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return ShapedAsAdvances(c.unicode()); });
}

// One text laid out on one line, as QPainter::drawText lays out a single
// line: left-aligned at the origin, a line as wide as it can be.
class TShape {
public:
    TShape(const QString& text, const QFont& font) : m_layout(text, font)
    {
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft);
        m_layout.setTextOption(option);
        // Kept shaped after a drawing, for the next one.
        m_layout.setCacheEnabled(true);
        m_layout.beginLayout();
        m_line = m_layout.createLine();
        m_line.setLineWidth(0x01000000);
        m_line.setPosition(QPointF(0, 0));
        m_layout.endLayout();
    }
    const QTextLine& line() const { return m_line; }

private:
    QTextLayout m_layout;
    QTextLine m_line;
};

// The shapes of one font. A font is known by its equal at the same pixel
// size (the resolution it was resolved at); the painter's font is a new
// copy at each paint, and the copy last seen is told at once.
class TFontShapes {
public:
    TFontShapes(const QFont& font, int pixelSize) : m_font(font), m_seen(font), m_pixelSize(pixelSize) {}
    bool seen(const QFont& font) const { return font.isCopyOf(m_seen); }
    bool isFor(const QFont& font, int pixelSize) const { return font == m_font && pixelSize == m_pixelSize; }
    void see(const QFont& font) { m_seen = font; }
    const TShape& of(const QString& text)
    {
        if (const auto known = m_texts.constFind(text); known != m_texts.cend()) return **known;
        // A screen's texts and the next few screens' are what is worth
        // keeping: past that many, they start again.
        if (m_texts.size() >= kKept) m_texts.clear();
        return **m_texts.insert(text, std::make_shared<TShape>(text, m_font));
    }
    // The text as elidedText cuts it to the width.
    const QString& cut(const QString& text, int width)
    {
        const std::pair<QString, int> key{text, width};
        if (const auto known = m_cuts.constFind(key); known != m_cuts.cend()) return *known;
        if (m_cuts.size() >= kKept) m_cuts.clear();
        return *m_cuts.insert(key, QFontMetrics(m_font).elidedText(text, Qt::ElideRight, width));
    }
    int count() const { return int(m_texts.size()); }

private:
    static constexpr qsizetype kKept = 4096;
    QFont m_font, m_seen;
    int m_pixelSize;
    QHash<QString, std::shared_ptr<TShape>> m_texts;
    QHash<std::pair<QString, int>, QString> m_cuts;
};

using TKeptFonts = TRecentFonts<TFontShapes>;

// The shapes of the font, or null off the window thread (the shapes are the
// window thread's, unguarded). The painter's font is a new copy at each
// paint: the copy last seen is told at once.
TFontShapes* shapesOf(const QFont& font)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return nullptr;
    std::optional<int> pixelSize;
    TFontShapes& shapes = TKeptFonts::find(
        [&](const TFontShapes& f) {
            if (f.seen(font)) return true;
            if (!pixelSize) pixelSize = QFontInfo(font).pixelSize();
            return f.isFor(font, *pixelSize);
        },
        [&] { return std::make_unique<TFontShapes>(font, pixelSize.value_or(QFontInfo(font).pixelSize())); });
    shapes.see(font);
    return &shapes;
}

const TShape* keptShape(const QFont& font, const QString& text)
{
    if (!keepable(text)) return nullptr;
    TFontShapes* shapes = shapesOf(font);
    return shapes ? &shapes->of(text) : nullptr;
}

}  // namespace

qreal KeptTextWidth(const QFont& font, const QString& text)
{
    // The line's advance: its natural width takes in an overhang of its
    // last letter as well, which the metrics' width leaves out.
    const TShape* shape = keptShape(font, text);
    return shape ? shape->line().horizontalAdvance() : -1;
}

int TextWidth(const QFont& font, const QString& text)
{
    const qreal kept = KeptTextWidth(font, text);
    return kept >= 0 ? qRound(kept) : QFontMetrics(font).horizontalAdvance(text);
}

QString ElidedTextLine(const QFont& font, const QString& text, int width)
{
    TFontShapes* shapes = shapesOf(font);
    return shapes ? shapes->cut(text, width) : QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
}

void DrawTextLine(QPainter& painter, const QRectF& rect, Qt::Alignment align, const QString& text)
{
    const QFont& font = painter.font();
    // Decorations are drawn after the whole line by drawText, and a line
    // right to left aligns by its own spaces: those go the plain way. (A
    // painter's direction left to its text, as a picture's is, is left to
    // right for the texts whose shapes are kept.)
    const bool plain = painter.layoutDirection() == Qt::RightToLeft || font.underline() || font.overline() ||
                       font.strikeOut() || (align & Qt::AlignJustify);
    const TShape* shape = plain ? nullptr : keptShape(font, text);
    if (!shape) {
        painter.drawText(rect, int(align) | Qt::TextSingleLine, text);
        return;
    }
    if (painter.pen().style() == Qt::NoPen) return;
    // Placed as drawText places its one line: the box of the text's width
    // and its line's height aligned in the rectangle, the text clipped to
    // the rectangle when the box is not inside it.
    const QTextLine& line = shape->line();
    const qreal width = line.naturalTextWidth();
    const qreal height = line.ascent() + line.descent();
    qreal x = 0, y = 0;
    if (align & Qt::AlignBottom) y = rect.height() - height;
    else if (align & Qt::AlignVCenter) y = (rect.height() - height) / 2;
    if (align & Qt::AlignRight) x = rect.width() - width;
    else if (align & Qt::AlignHCenter) x = (rect.width() - width) / 2;
    const bool clip = !rect.contains(QRectF(rect.x() + x, rect.y() + y, width, height));
    if (clip) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    // The line itself goes by its advance.
    x = 0;
    if (align & Qt::AlignRight) x = rect.width() - line.horizontalAdvance();
    else if (align & Qt::AlignHCenter) x = (rect.width() - line.horizontalAdvance()) / 2;
    line.draw(&painter, QPointF(rect.x() + x, rect.y() + y));
    if (clip) painter.restore();
}

int KeptTextShapes()
{
    int n = 0;
    for (const auto& f : TKeptFonts::entries()) n += f->count();
    return n;
}

}  // namespace plat
