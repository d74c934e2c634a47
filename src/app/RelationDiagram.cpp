/*
 * Lays out an element's relations as boxes and arrows, then paints and hit-tests them.
 * TClueOp::BuildParts fetches the related elements, derives all positions from one unit and fills
 * a list of parts whose rectangles and end points stay fixed. Painting comes later, part by part:
 * PaintBox draws the frame and text of a box, and the box classes differ mainly in their fill
 * colour. The target's title band is measured while painting, so its hit tests depend on an
 * earlier Paint. List order is stacking order when the parts are painted from first to last.
 */
#include "app/RelationDiagram.h"

#include <cmath>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>

#include "core/InterfaceList.h"

namespace {

// Colours of the diagram given as 0x00BBGGRR.
QColor colorFromBGR(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
// Read as 0x00BBGGRR this is red 227, green 237, blue 250, a pale blue.
const uint32_t kHighlight = 0xFAEDE3;

// The palette is read at each call, so a changed colour scheme shows at the next paint.
QColor systemColor(QPalette::ColorRole role) { return QGuiApplication::palette().color(role); }
QColor windowColor() { return systemColor(QPalette::Base); }
QColor buttonFaceColor() { return systemColor(QPalette::Button); }
QColor buttonShadowColor() { return systemColor(QPalette::Dark); }
QColor windowFrameColor() { return systemColor(QPalette::WindowText); }

// A painter without a brush stands for a canvas with its default, the
// window colour.
QColor canvasBrushColor(QPainter* canvas)
{
    return canvas->brush().style() == Qt::NoBrush ? windowColor() : canvas->brush().color();
}

// Rounds down for every sign (the layout's "floor").
int floorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

QRect rectLTWH(int left, int top, int width, int height) { return QRect(left, top, width, height); }

// Word-wrapped text in a rectangle; the last line that fits ends in an
// ellipsis when text is left over.
void drawWrappedText(QPainter* canvas, const QRect& rect, const QString& text)
{
    if (text.isEmpty() || rect.width() <= 0 || rect.height() <= 0) return;
    const QFontMetrics fm(canvas->font());
    QTextLayout layout(text, canvas->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QTextLine> lines;
    int y = 0;
    // A line is kept only if its full height fits. With a line height of 15 and a rectangle 40
    // high, two lines end at 15 and 30; the third would need 45 and ends the loop.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(rect.width());
        if (y + fm.height() > rect.height()) break;
        line.setPosition(QPointF(0, y));
        lines.append(line);
        y += fm.height();
    }
    layout.endLayout();
    for (int i = 0; i < lines.size(); ++i) {
        const QTextLine& line = lines[i];
        const int top = rect.top() + i * fm.height();
        const bool last = i == lines.size() - 1;
        const int end = line.textStart() + line.textLength();
        if (last && end < text.size()) {
            // The last line is taken again from its start to the end of the whole text, so that
            // elidedText sees what is left over and can shorten it. simplified turns line breaks
            // into spaces for the single-line draw.
            const QString rest = text.mid(line.textStart()).simplified();
            canvas->drawText(QRect(rect.left(), top, rect.width(), fm.height()), Qt::AlignLeft | Qt::TextSingleLine,
                             fm.elidedText(rest, Qt::ElideRight, rect.width()));
        } else {
            canvas->drawText(QRect(rect.left(), top, rect.width(), fm.height()), Qt::AlignLeft | Qt::TextSingleLine,
                             text.mid(line.textStart(), line.textLength()).trimmed());
        }
    }
}

}  // namespace

// --- parts ---------------------------------------------------------------------------------

TCluePart::TCluePart() : m_id(TGUID::create()) {}

// Goes through the virtual GetRect, so a box tests its own rectangle. An arrow keeps the base's
// null rectangle and answers false for every rect.
bool TCluePart::Intersects(const QRect& rect) { return GetRect().intersects(rect); }

TClueBoxPart::TClueBoxPart(IElement* element, const QRect& rect) : m_element(element), m_rect(rect) {}

// Moves top down the box while drawing. For a box at y 55 and a text height of 16, the type
// caption stands at 60, the caption at 76, the line at 94 and the body starts at 98, so
// m_titleHeight becomes 39. A null element leaves the text out but keeps these positions. The
// painter's state is restored at the end, so arrows and later boxes still find the caller's pen
// and brush.
void TClueBoxPart::PaintBox(QPainter* canvas, const QColor& fill, const QColor& captionColor, IClueInnerPart* inner)
{
    canvas->save();
    canvas->fillRect(m_rect, fill);
    canvas->setPen(windowFrameColor());
    canvas->setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past the right and bottom of the rectangle given; the
    // shrink keeps it inside m_rect.
    canvas->drawRect(m_rect.adjusted(0, 0, -1, -1));

    // Text is drawn without a background: the box is filled already.
    const QRect inside = m_rect.adjusted(5, 5, -5, -5);
    const int th = QFontMetrics(canvas->font()).height();
    int top = inside.top();
    const QColor textColor = systemColor(QPalette::WindowText);
    const auto line = [&](const QString& text, const QColor& color) {
        canvas->setPen(color);
        canvas->drawText(QRect(inside.left(), top, inside.width(), th), Qt::AlignHCenter | Qt::TextSingleLine, text);
    };
    if (m_element) line(m_element->GetTypeCaption(), textColor);
    top += th;
    if (m_element) line(m_element->GetCaption(), captionColor);
    top += (115 * th) / 100;  // floor(1.15 × text height), without binary rounding
    canvas->setPen(windowFrameColor());
    canvas->drawLine(m_rect.left(), top, m_rect.left() + m_rect.width() - 1, top);
    m_titleHeight = top - m_rect.top();
    top += th / 4;

    // QRect::bottom is the last row inside, hence the + 1. In a very low box the height can be
    // zero or less, and drawWrappedText then draws nothing.
    const QRect rest(inside.left(), top, inside.width(), inside.bottom() + 1 - top);
    if (inner) {
        inner->Paint(canvas, rest);
    } else if (m_element) {
        canvas->setPen(textColor);
        drawWrappedText(canvas, rest, m_element->GetDescription());
    }
    canvas->restore();
}

TCluePart_Target::TCluePart_Target(IElement* element, IClueInnerPart* inner, const QRect& rect)
    : TClueBoxPart(element, rect), m_inner(inner)
{
}

void TCluePart_Target::Paint(QPainter* canvas, bool)
{
    // The target keeps its colour when highlighted; its shadow sets it apart.
    canvas->fillRect(m_rect.translated(2, 2), buttonShadowColor());
    // The box must follow the shadow, which it covers except for a strip 2 pixels wide at the
    // right and bottom, outside GetRect. The brush colour is read here, before PaintBox clears the
    // brush.
    PaintBox(canvas, canvasBrushColor(canvas), QColor(Qt::blue), m_inner.get());
}

// Until the first paint m_titleHeight is 0, and the empty rectangle contains no point.
bool TCluePart_Target::inTitleBand(const QPoint& point) const
{
    return QRect(m_rect.left(), m_rect.top(), m_rect.width(), m_titleHeight).contains(point);
}

ComPtr<IElement> TCluePart_Target::ElementAt(const QPoint& point)
{
    if (inTitleBand(point)) return m_element;
    return m_inner ? m_inner->ElementAt(point) : nullptr;
}

// Unlike the other boxes, the target answers 0 for its body when it has no inner part, although
// ContainsPoint is true there.
int TCluePart_Target::HitCodeAt(const QPoint& point)
{
    if (inTitleBand(point)) return 2;
    return m_inner ? m_inner->HitCodeAt(point) : 0;
}

void TCluePart_Source::Paint(QPainter* canvas, bool highlighted)
{
    const QColor textColor = systemColor(QPalette::WindowText);
    PaintBox(canvas, highlighted ? colorFromBGR(kHighlight) : canvasBrushColor(canvas), textColor, nullptr);
}

void TCluePart_Dest::Paint(QPainter* canvas, bool highlighted)
{
    const QColor textColor = systemColor(QPalette::WindowText);
    PaintBox(canvas, highlighted ? colorFromBGR(kHighlight) : windowColor(), textColor, nullptr);
}

void TCluePart_Friend::Paint(QPainter* canvas, bool highlighted)
{
    const QColor textColor = systemColor(QPalette::WindowText);
    PaintBox(canvas, highlighted ? colorFromBGR(kHighlight) : buttonFaceColor(), textColor, nullptr);
}

TCluePart_Arr::TCluePart_Arr(const QPoint& start, const QPoint& end) : m_start(start), m_end(end) {}

// From (308, 187) to (396, 111) midX is 352, which gives the segments to (352, 187), (352, 111)
// and (396, 111). lastStart keeps the start of the final segment, because the head must point
// along that one and not along the direct way from m_start.
QList<QLine> TCluePart_Arr::Lines() const
{
    QList<QLine> lines;
    QPoint lastStart = m_start;
    if (m_start.y() == m_end.y()) {
        lines.append(QLine(m_start, m_end));
    } else {
        // C++ division truncates toward zero, as the layout's "div" does.
        const int midX = m_start.x() + (m_end.x() - m_start.x()) / 2;
        lines.append(QLine(m_start, QPoint(midX, m_start.y())));
        lines.append(QLine(QPoint(midX, m_start.y()), QPoint(midX, m_end.y())));
        lastStart = QPoint(midX, m_end.y());
        lines.append(QLine(lastStart, m_end));
    }
    const double dx = lastStart.x() - m_end.x();
    const double dy = lastStart.y() - m_end.y();
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length > 0) {
        // (dx, dy) points back from the tip, and k scales it to 8. Each barb goes 8 back and 4 to
        // one side: with the tip at (396, 111) and dx = -44, the barbs end at (388, 115) and (388,
        // 107).
        const double k = 8.0 / length;
        const auto barb = [&](double bx, double by) {
            return QLine(m_end, QPoint(int(std::floor(m_end.x() + k * bx)), int(std::floor(m_end.y() + k * by))));
        };
        lines.append(barb(dx + dy / 2, dy - dx / 2));
        lines.append(barb(dx - dy / 2, dy + dx / 2));
    }
    return lines;
}

void TCluePart_Arr::Paint(QPainter* canvas, bool)
{
    for (const QLine& line : Lines()) canvas->drawLine(line);
}

// --- layout --------------------------------------------------------------------------------

namespace {

int countOf(const ComPtr<IInterfaceList>& list) { return list ? list->Count() : 0; }

ComPtr<IElement> elementOf(IInterface* item) { return query<IElement>(item); }

}  // namespace

// Fetches all relations first, since their counts fix the geometry, and then adds the parts from
// back to front. A list passed in is emptied and reused; a null element leaves it empty and size
// null.
void TClueOp::BuildParts(IClueElement* element, ComPtr<IInterfaceList>& parts, QRect& size, int unit,
                         IProgressTaskCallback* progress)
{
    if (parts)
        parts->Clear();
    else
        parts = NewInterfaceList();
    size = QRect();
    if (!element) return;

    if (progress) progress->BeginTask(QStringLiteral("关系"));
    const ComPtr<IInterfaceList> companions = element->GetCompanions(progress);
    const ComPtr<IClueLink> sourceLink = element->GetSourceLink();
    const ComPtr<IInterfaceList> linked = element->GetLinkedDestinations(progress);
    const ComPtr<IInterfaceList> direct = element->GetDestinations(progress);
    if (progress) progress->EndTask();

    // At unit 110 this gives W 110, H 132, g 22, q 27 and e 88.
    const int U = unit;
    const int W = U;
    const int H = floorDiv(12 * U, 10);
    const int g = floorDiv(U, 5);
    const int q = floorDiv(U, 4);
    const int e = floorDiv(4 * U, 5);

    const int F = countOf(companions);
    const bool S = bool(sourceLink);
    const int D1 = countOf(linked);
    const int D2 = countOf(direct);
    const int M = std::max(D1, D2);

    // With a source, X0 leaves room for its box, the arrow and a margin of g. Y0 keeps what rises
    // above the target in view: each companion level takes q, and a column of three starts 56
    // above Y0 at unit 110, so Y0 is 66 there and not 55.
    const int X0 = S ? 2 * W + g : e;
    int Y0;
    if (F > 0)
        Y0 = floorDiv(2 * U, 5) + ((F + 1) / 2) * q;
    else
        Y0 = M > 2 ? floorDiv(3 * U, 5) : floorDiv(U, 2);

    const int DX = X0 + 2 * W + e;
    // One box, or the middle one of three, is centred on the target's middle, Y0 + H. At unit 110
    // a box is 112 high: a single one starts at Y0 + 76, and 76 + 56 is 132, which is H.
    const auto columnTop = [&](int n) {
        if (n == 1) return Y0 + floorDiv(H, 2) + 10;
        if (n == 2) return Y0;
        return Y0 - (H - 20) / 2;
    };
    // Boxes 0 to 2 form the first column. Later ones go in groups of three to its right, each
    // group shifted by g right and down from the one before: at unit 110 box 3 starts 132 right of
    // DX, box 6 at 154 and 22 lower.
    const auto destRect = [&](int i, int DY) {
        if (i <= 2) return rectLTWH(DX, DY + H * i, W, H - 20);
        const int c = (i - 3) / 3;
        return rectLTWH(DX + W + g + c * g, DY + c * g + H * ((i - 3) % 3), W, H - 20);
    };

    // Companions alternate left and right of the target, each level further
    // out and higher; made from the last, so the nearest lie on top.
    for (int i = F - 1; i >= 0; --i) {
        const ComPtr<IElement> friendElement = elementOf(companions->Get(i).get());
        if (!friendElement) continue;
        // b is the level: companions 0 and 1 get 1, companions 2 and 3 get 2. Even ones go left,
        // odd ones right.
        const int b = (i % 2 == 1) ? (i + 1) / 2 : i / 2 + 1;
        const int left = (i % 2 == 1) ? X0 + W + g * b : X0 - g * b;
        parts->Add(static_cast<ICluePart*>(new TCluePart_Friend(friendElement.get(), rectLTWH(left, Y0 - q * b, W, H))));
    }

    parts->Add(static_cast<ICluePart*>(
        new TCluePart_Target(element, query<IClueInnerPart>(element).get(), rectLTWH(X0, Y0, 2 * W, 2 * H))));

    // An element that cannot show itself gets no box, and no arrow to it.
    if (S) {
        if (const ComPtr<IElement> source = elementOf(sourceLink->GetSource().get())) {
            // Both ends lie at Y0 + H, the middle of the source box and of the target, so this
            // arrow is straight.
            parts->Add(static_cast<ICluePart*>(new TCluePart_Arr(QPoint(X0 - W, Y0 + H), QPoint(X0, Y0 + H))));
            parts->Add(static_cast<ICluePart*>(
                new TCluePart_Source(source.get(), rectLTWH(X0 - 2 * W, Y0 + floorDiv(H, 2), W, H))));
        }
    }

    const int DY1 = columnTop(D1);
    for (int i = 0; i < D1; ++i) {
        const ComPtr<IClueLink> link = query<IClueLink>(linked->Get(i).get());
        const ComPtr<IElement> dest = link ? elementOf(link->GetDest().get()) : nullptr;
        // A skipped link still uses up its index, so its slot stays empty and the other boxes keep
        // their places.
        if (!dest) continue;
        const QRect box = destRect(i, DY1);
        parts->Add(static_cast<ICluePart*>(new TCluePart_Arr(
            QPoint(X0 + 2 * W, Y0 + H), QPoint(box.left(), DY1 + H * (i % 3) + (H - 20) / 2))));
        parts->Add(static_cast<ICluePart*>(new TCluePart_Dest(dest.get(), box)));
    }

    const int DY2 = columnTop(D2);
    for (int i = 0; i < D2; ++i) {
        const ComPtr<IElement> dest = elementOf(direct->Get(i).get());
        if (!dest) continue;
        parts->Add(static_cast<ICluePart*>(new TCluePart_Dest(dest.get(), destRect(i, DY2))));
    }

    // Box number M, one past the last, and its column's top decide the size.
    const int DYM = columnTop(M);
    // With M = 3 at unit 110 and no source or companions, box 3 would start at x 528, so the width
    // is 27 + 528 + 110 = 665; the height is 22 + 396 + 10 = 428.
    const QRect pastLast = destRect(M, DYM);
    const int right = q + pastLast.left() + pastLast.width();
    const int bottom = (M / 3) * g + 3 * H + DYM;
    size = QRect(0, 0, right, bottom);
}
