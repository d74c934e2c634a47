#include "controls/CellView/CellViewPainter.h"

#include <cmath>

#include <QFontMetrics>
#include <QHeaderView>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>

#include "core/CellValues.h"
#include "core/Errors.h"
#include "controls/CellView/CellView.h"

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

void drawOneLine(QPainter& painter, const QRect& rect, Qt::Alignment align, const QString& text)
{
    const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, qMax(0, rect.width()));
    painter.drawText(rect, int(align) | Qt::TextSingleLine, shown);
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
    drawOneLine(painter, rect, Qt::AlignRight | Qt::AlignVCenter, text);
}

void PaintCell(QPainter& painter, const QRect& cell, THotState state, const Variant& value, quint32 flags,
               TCellLook look)
{
    const bool grid = look == TCellLook::GridView;
    painter.save();
    QFont font = painter.font();
    font.setUnderline(state == hsLinkHover || state == hsLinkPressed || state == hsButtonIdle);
    if (grid && (flags & 0x1u)) font.setBold(true);
    painter.setFont(font);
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
    drawOneLine(painter, inset, align, text);
    painter.restore();
}

// --- the cell view's delegate ----------------------------------------------------------

TCellViewPainter::TCellViewPainter(TCellView* view) : QStyledItemDelegate(view), m_view(view) {}

void TCellViewPainter::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    ComPtr<ICellSet> set = m_view->GetCellSet();
    if (!set) return;
    const int row = index.row();
    const int col = index.column();
    ComPtr<IInterfaceList> items = set->GetItems();
    if (!items || row < 0 || row >= items->Count()) return;
    quint32 flags = 0;
    Variant value;
    try {
        flags = set->GetCellFlags(col, row);
        set->GetCellValue(col, row, value);
    } catch (const Exception&) {
        // A row that fails to answer paints as an empty cell.
        flags = 0;
        value = Variant();
    }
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
        const QImage icon = m_view->ImageOf(items->Get(row).get());
        const QRect place = m_view->IconRect(cell);
        if (!icon.isNull()) painter->drawImage(place, icon);
        cell.setLeft(place.right() + 3);
    }
    painter->setFont(option.font);
    PaintCell(*painter, cell, m_view->HotStateOf(col, row, flags), value, flags);
    painter->restore();
}
