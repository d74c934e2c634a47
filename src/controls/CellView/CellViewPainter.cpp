#include "controls/CellView/CellViewPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>

#include "core/CellValues.h"
#include "core/Errors.h"
#include "controls/CellView/CellView.h"
#include "platform/RecentFonts.h"
#include "platform/TextShapes.h"

using namespace CellViewBits;

namespace {

// The kind of a cell decides its painting, first match: text, number,
// money, check box, then the alignment bits alone.
enum class TCellKind { Text, Number, Money, CheckBox, Other };

TCellKind kindOf(quint32 flags)
{
    if (flags & CellFlags::MultiLine) return TCellKind::Text;
    if (flags & CellFlags::Number) return TCellKind::Number;
    if (flags & CellFlags::Money) return TCellKind::Money;
    if (flags & CellFlags::Boolean) return TCellKind::CheckBox;
    return TCellKind::Other;
}

Qt::Alignment byAlignmentBits(quint32 flags)
{
    if (flags & RightAligned) return Qt::AlignRight | Qt::AlignVCenter;
    if (flags & Centred) return Qt::AlignCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

QRect insetOf(const QRect& cell) { return cell.adjusted(6, 0, -6, 0); }

// A bound on the width of a text in a font, taken from its characters'
// advances without shaping the text. Each character's advance is the most
// of its own, after an ideograph and after a Latin letter (a digit, a space
// or a stop takes the script of the text about it, and with the script the
// font may change); each pair of characters is given room for the most
// kerning can add (about a tenth of an em in the fonts of Latin and Han
// text, here an em's seventh). Only the characters whose shaping in a line
// is their advance and the pair's kerning are covered (plat::ShapedAsAdvances);
// any other leaves the text to be measured by shaping it. The texts whose
// shapes are kept (plat::KeptTextWidth) are held against their shaped width
// instead; the bound serves the others it covers (a text with a space at an
// end).
class TFontAdvances {
public:
    TFontAdvances(const QFont& font, int dpi)
        : m_font(font), m_dpi(dpi), m_metrics(font), m_pairRoom(QFontInfo(font).pixelSize() / 7.0)
    {
        m_ascii.fill(-1);
        m_afterHan = m_metrics.horizontalAdvance(QString(kHan));
        m_afterLatin = m_metrics.horizontalAdvance(QString(kLatin));
    }
    // The same font: the painter's very font, else an equal one at the same
    // resolution.
    bool isFor(const QFont& font, int dpi) const { return font.isCopyOf(m_font) || (font == m_font && dpi == m_dpi); }
    // The bound, or below zero when the text holds a character not covered.
    qreal bound(const QString& text)
    {
        qreal sum = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            qreal advance;
            if (u < 0x80) {
                if (u < 0x20 || u == 0x7F) return -1;
                advance = m_ascii[u];
                if (advance < 0) advance = m_ascii[u] = measured(c);
            } else {
                if (!plat::ShapedAsAdvances(u)) return -1;
                const auto known = m_other.constFind(u);
                advance = known != m_other.cend() ? *known : *m_other.insert(u, measured(c));
            }
            sum += advance + m_pairRoom;
        }
        return sum;
    }

private:
    static constexpr char16_t kHan = u'\u4E2D';
    static constexpr char16_t kLatin = u'a';
    qreal measured(QChar c) const
    {
        const QString alone(c);
        return qMax(m_metrics.horizontalAdvance(alone),
                    qMax(m_metrics.horizontalAdvance(QString(kHan) + alone) - m_afterHan,
                         m_metrics.horizontalAdvance(QString(kLatin) + alone) - m_afterLatin));
    }

    QFont m_font;
    int m_dpi;
    QFontMetricsF m_metrics;
    qreal m_pairRoom, m_afterHan = 0, m_afterLatin = 0;
    std::array<qreal, 0x80> m_ascii;
    QHash<char16_t, qreal> m_other;
};

// The advances of the fonts cells are painted in, by the painter's font (a
// paint keeps one over its cells) or an equal one at the same resolution.
TFontAdvances& advancesOf(const QPainter& painter)
{
    const QFont& font = painter.font();
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 0;
    return plat::TRecentFonts<TFontAdvances>::find(
        [&](const TFontAdvances& f) { return f.isFor(font, dpi); },
        [&] { return std::make_unique<TFontAdvances>(font, dpi); });
}

// A flat monochrome check box, square, centred in the rectangle; greyed
// boxes stand for the mixed states a list shows without a Boolean value.
void paintCheckBox(QPainter& painter, const QRect& rect, bool checked, bool greyed)
{
    const int side = qMax(0, qMin(13, rect.height() - 2));
    if (side < 5) return;
    const QRect box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    const QColor ink = greyed ? QColor(0x80, 0x80, 0x80) : QColor(Qt::black);
    painter.save();
    painter.fillRect(box, greyed ? QColor(0xE0, 0xE0, 0xE0) : QColor(Qt::white));
    painter.setPen(QPen(ink, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    if (checked) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(ink, qMax(1, side / 6)));
        const QRectF m = QRectF(box).adjusted(side * 0.22, side * 0.22, -side * 0.22, -side * 0.22);
        const QPointF tick[] = {QPointF(m.left(), m.center().y()), QPointF(m.left() + m.width() * 0.4, m.bottom()),
                                QPointF(m.right(), m.top())};
        painter.drawPolyline(tick, 3);
    }
    painter.restore();
}

// A flat push button for the pointer over a button cell, a pushed one while
// the button is held.
void paintButtonFrame(QPainter& painter, const QRect& rect, bool pushed)
{
    const QPalette palette;
    painter.save();
    painter.fillRect(rect, pushed ? palette.color(QPalette::Mid) : palette.color(QPalette::Button));
    painter.setPen(palette.color(QPalette::Shadow));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

}  // namespace

QColor CellTextColour(quint32 flags, THotState state)
{
    const QPalette palette;
    if (flags & CellFlags::Concealed) return palette.color(QPalette::Disabled, QPalette::WindowText);
    if (flags & RedText) return QColor(Qt::red);
    if (flags & GreyText) return palette.color(QPalette::Disabled, QPalette::Text);
    if (flags & OliveText) return CellViewColours::Olive;
    if (flags & PurpleText) return CellViewColours::Purple;
    switch (state) {
    case hsLinkHover: return QColor(Qt::blue);
    case hsLinkPressed: return QColor(Qt::magenta);
    case hsLinkIdle: return QColor(Qt::black);
    default: break;
    }
    if (flags & LinkCell) return QColor(Qt::blue);
    return QColor(Qt::black);
}

Qt::Alignment CellTextAlignment(quint32 flags)
{
    switch (kindOf(flags)) {
    case TCellKind::Text: return byAlignmentBits(flags);
    case TCellKind::Number:
    case TCellKind::Money:
    case TCellKind::CheckBox: return Qt::AlignRight | Qt::AlignVCenter;
    case TCellKind::Other: break;
    }
    return byAlignmentBits(flags);
}

QRect CellTextRect(const QFontMetrics& metrics, const QRect& cell, const QString& text, quint32 flags)
{
    const QRect inset = insetOf(cell);
    const int w = qMin(inset.width(), metrics.horizontalAdvance(text));
    const int h = qMin(inset.height(), metrics.height());
    const Qt::Alignment align = CellTextAlignment(flags);
    int left = inset.left();
    if (align & Qt::AlignRight) left = inset.left() + inset.width() - w;
    else if (align & Qt::AlignHCenter) left = inset.left() + (inset.width() - w) / 2;
    return QRect(left, inset.top() + (inset.height() - h) / 2, w, h);
}

bool CellTextSurelyFits(const QPainter& painter, const QString& text, int width)
{
    const qreal bound = advancesOf(painter).bound(text);
    return bound >= 0 && bound <= width;
}

void DrawCellLine(QPainter& painter, const QRect& rect, Qt::Alignment align, const QString& text)
{
    // elidedText gives back the text itself when its shaped width is within
    // the room: a text whose shapes are kept is held against that width and
    // drawn from those shapes, one the bound says fits is not shaped to
    // learn that; a text cut short is cut once for the screens that show it.
    const int room = qMax(0, rect.width());
    const qreal kept = plat::KeptTextWidth(painter.font(), text);
    const bool fits = kept >= 0 ? kept <= room : CellTextSurelyFits(painter, text, room);
    const QString shown = fits ? text : plat::ElidedTextLine(painter.font(), text, room);
    plat::DrawTextLine(painter, rect, align, shown);
}

QRect CellButtonRect(const QRect& cell) { return cell.adjusted(3, 2, -3, -2); }

void PaintSelectedRow(QPainter& painter, const QRect& row, bool focused)
{
    using namespace CellViewColours;
    painter.fillRect(row, focused ? SelectedFrame : InactiveFrame);
    const QRect inside = row.adjusted(1, 1, -1, -1);
    if (inside.isEmpty()) return;
    QLinearGradient shade(inside.topLeft(), inside.bottomLeft());
    shade.setColorAt(0, focused ? SelectedTop : InactiveTop);
    shade.setColorAt(1, focused ? SelectedBottom : InactiveBottom);
    painter.fillRect(inside, shade);
}

void PaintPercentBar(QPainter& painter, const QRect& rect, double value, const QString& text)
{
    using namespace CellViewColours;
    if (rect.width() < 3 || rect.height() < 3) return;
    const QRect inside = rect.adjusted(1, 1, -1, -1);
    QLinearGradient back(inside.topLeft(), inside.bottomLeft());
    back.setColorAt(0, BarBackTop);
    back.setColorAt(1, BarBackBottom);
    painter.fillRect(inside, back);
    // A value beyond 0..100 % fills the bar to its end, never past it.
    const double percent = std::isfinite(value) ? std::round(value * 100) : 0;
    const int full = rect.width() - 2;
    const int bar = int(qBound(0.0, std::round(full * percent / 100), double(full)));
    if (bar > 0) {
        const QRect filled(inside.left(), inside.top(), bar, inside.height());
        QLinearGradient fill(filled.topLeft(), filled.bottomLeft());
        fill.setColorAt(0, BarTop);
        fill.setColorAt(1, BarBottom);
        painter.fillRect(filled, fill);
        // Sharp ends: the start in the bar's top colour, the end in its
        // bottom colour.
        painter.save();
        painter.setPen(BarTop);
        painter.drawLine(filled.left(), filled.top(), filled.left(), filled.bottom());
        painter.setPen(BarBottom);
        painter.drawLine(filled.right(), filled.top(), filled.right(), filled.bottom());
        painter.restore();
    }
    DrawCellLine(painter, rect, Qt::AlignRight | Qt::AlignVCenter, text);
}

void PaintCell(QPainter& painter, const QRect& cell, THotState state, const Variant& value, quint32 flags,
               TCellLook look)
{
    const bool grid = look == TCellLook::GridView;
    painter.save();
    // A font set anew is a new font to Qt, whose font engines each text then
    // looks up again: the painter's font stays while the cell draws alike in it.
    const bool underline = state == hsLinkHover || state == hsLinkPressed || state == hsButtonIdle;
    const bool bold = grid && (flags & 0x1u);
    if (painter.font().underline() != underline || (bold && !painter.font().bold())) {
        QFont font = painter.font();
        font.setUnderline(underline);
        if (bold) font.setBold(true);
        painter.setFont(font);
    }
    painter.setBackgroundMode(Qt::TransparentMode);
    if (grid && (flags & LinkCell)) painter.setPen(GridLinkColour);
    else painter.setPen(CellTextColour(flags, state));
    if (state == hsButtonHover || state == hsButtonPressed)
        paintButtonFrame(painter, grid ? cell.adjusted(2, 1, -2, -2) : cell.adjusted(2, 1, -2, -1),
                         state == hsButtonPressed);
    QRect inset = insetOf(cell);
    if (state == hsButtonPressed) inset.translate(1, 1);
    const QString text = TCellView::FormatCellValue(flags, value);
    const Qt::Alignment align = CellTextAlignment(flags);
    switch (kindOf(flags)) {
    case TCellKind::Number:
        if ((flags & PercentBar) && value.isNumeric()) {
            double v = 0;
            try {
                v = value.toDouble();
            } catch (const Exception&) {
            }
            PaintPercentBar(painter, inset, v, text);
            painter.restore();
            return;
        }
        break;
    case TCellKind::Money:
        // Money below zero is red; a price or an amount owed is not, for
        // a clerk reads red as a minus.
        if (!grid || painter.pen().color() == QColor(Qt::black)) {
            try {
                if (value.isNumeric() && value.toDouble() < 0) painter.setPen(QColor(Qt::red));
            } catch (const Exception&) {
            }
        }
        break;
    case TCellKind::CheckBox: {
        const QRect box = inset.translated(0, 1);
        if (value.isNumeric()) {
            bool checked = false;
            try {
                checked = value == Variant(true);
            } catch (const Exception&) {
            }
            paintCheckBox(painter, box, checked, false);
            painter.restore();
            return;
        }
        const QString word = value.type() == VarType::String ? value.toString() : QString();
        if (word == QLatin1String("gray_true") || word == QLatin1String("gray") || word == QLatin1String("gray_false")) {
            paintCheckBox(painter, box, word != QLatin1String("gray_false"), true);
            painter.restore();
            return;
        }
        break;
    }
    default: break;
    }
    DrawCellLine(painter, inset, align, text);
    painter.restore();
}

// --- the cell view's delegate ----------------------------------------------------------

TCellViewPainter::TCellViewPainter(TCellView* view) : QStyledItemDelegate(view), m_view(view) {}

void TCellViewPainter::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    const int col = index.column();
    // A cell that fails to answer paints as an empty one.
    quint32 flags = 0;
    Variant value;
    ComPtr<IInterface> element;
    const bool picture = col == 0 && m_view->GetImageListManager();
    if (!m_view->ReadCell(col, row, flags, value, picture ? &element : nullptr)) return;
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->setClipRect(option.rect);
    if (selected) {
        // The frame and the gradient run across the whole row, each cell
        // painting its part of them.
        const int gridLine = m_view->showGrid() ? 1 : 0;
        const QRect rowRect(-m_view->horizontalHeader()->offset(), option.rect.top(),
                            m_view->horizontalHeader()->length() - gridLine, option.rect.height());
        PaintSelectedRow(*painter, rowRect, m_view->hasFocus());
    } else {
        // Over a background picture the rows stay transparent.
        if (m_view->BKImgURL().isEmpty()) painter->fillRect(option.rect, option.palette.brush(QPalette::Base));
        if (col == m_view->SortColumn()) painter->fillRect(option.rect, CellViewColours::SortColumn);
    }
    QRect cell = option.rect;
    if (col == 0 && m_view->GetImageListManager()) {
        const QImage icon = m_view->ImageOf(element.get());
        const QRect place = m_view->IconRect(cell);
        if (!icon.isNull()) painter->drawImage(place, icon);
        cell.setLeft(place.right() + 3);
    }
    // The viewport's font is the list's: set again, it would be a new font
    // whose font engines each text looks up anew.
    if (!(painter->font() == option.font)) painter->setFont(option.font);
    PaintCell(*painter, cell, m_view->HotStateOf(col, row, flags), value, flags);
    painter->restore();
}
