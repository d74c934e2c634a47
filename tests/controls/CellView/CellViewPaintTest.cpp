// What the cell view paints, read back from grabbed pictures of the real
// widget: the cell colours and marks by flags, the row shading, the sort
// column, the empty list and the background picture.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include "app/TestProgram.h"
#include "core/CellValues.h"
#include "controls/CellView/CellViewPainter.h"
#include "controls/CellView/CellViewTestSupport.h"

namespace CellViewPaintTestFile {

using namespace cvtest;

namespace {

const QColor kWhite(Qt::white);
const QColor kBlack(Qt::black);
const QColor kRed(Qt::red);
const QColor kBlue(Qt::blue);

class CellViewPaintTest : public CellViewFixture {
protected:
    CellViewPaintTest() : CellViewFixture(QSize(420, 360), true) {}

    // The cell's rectangle inside its 6-pixel margins, as the text is drawn.
    QRect inset(int column, int row) const
    {
        return view.visualRect(view.model()->index(row, column)).adjusted(6, 0, -6, 0);
    }
};

enum class TProbe { Has, Lacks, LacksBlue, CentreHas, CentreLacks, BarAt25, BackAt60 };

// One row per case: the second column holds the value under the flags.
TEST_F(CellViewPaintTest, CellsPaintByTheirFlags)
{
    struct Case {
        const char* what;
        Variant value;
        quint32 flags;
        TProbe probe;
        QColor colour;
    } cases[] = {
        {"money below zero is red", Variant(Currency::fromDouble(-12.5)), CellFlags::Money, TProbe::Has, kRed},
        {"positive money is not", Variant(Currency::fromDouble(12.5)), CellFlags::Money, TProbe::Lacks, kRed},
        {"a number is black", Variant(12.5), CellFlags::Number, TProbe::Lacks, kRed},
        {"red text", Variant(QStringLiteral("abc")), CellFlags::MultiLine | 0x200u, TProbe::Has, kRed},
        {"olive text", Variant(QStringLiteral("abc")), CellFlags::MultiLine | 0x800u, TProbe::Has, QColor(0x80, 0x80, 0)},
        {"purple text", Variant(QStringLiteral("abc")), CellFlags::MultiLine | 0x10u, TProbe::Has, QColor(0xCC, 0x33, 0xFF)},
        {"a percent bar is filled to its value", Variant(0.5), CellFlags::Number | 0x8u, TProbe::BarAt25, QColor()},
        {"and empty beyond it", Variant(0.5), CellFlags::Number | 0x8u, TProbe::BackAt60, QColor()},
        {"a checked box", Variant(true), CellFlags::Boolean, TProbe::CentreHas, kBlack},
        {"an unchecked box", Variant(false), CellFlags::Boolean, TProbe::CentreLacks, kBlack},
        {"a greyed checked box", Variant(QStringLiteral("gray")), CellFlags::Boolean, TProbe::CentreHas,
         QColor(0x80, 0x80, 0x80)},
        {"a greyed unchecked box", Variant(QStringLiteral("gray_false")), CellFlags::Boolean, TProbe::CentreLacks,
         QColor(0x80, 0x80, 0x80)},
        {"an idle link is not blue", Variant(QStringLiteral("open")), CellFlags::MultiLine | 0x100000u, TProbe::LacksBlue,
         kBlue},
        {"a masked cell hides its text", Variant(QStringLiteral("secret")), 0x02000000u, TProbe::Lacks, kBlack},
    };
    const QList<TColumn> columns{{QStringLiteral("情形"), CellFlags::MultiLine},
                                 {QStringLiteral("值"), 0}};
    QList<QList<Variant>> values;
    for (const Case& c : cases) values << QList<Variant>{Variant(QString::fromUtf8(c.what)), c.value};
    QList<ComPtr<TGridRow>> rows;
    auto list = MakeGrid(columns, values, &rows);
    for (int i = 0; i < int(std::size(cases)); ++i) rows[i]->SetCellFlags(1, cases[i].flags);
    view.SetCellSet(CellSetOf(list.get()).get());
    view.setColumnWidth(0, 200);
    view.setColumnWidth(1, 160);

    const TShot shot(view);
    shot.keep(QStringLiteral("cellview-cells"));
    TShot::Keep(view.grab().toImage(), QStringLiteral("cellview-cells-whole"));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        const QRect cell = inset(1, i);
        // The check box sits in the middle of the cell, one pixel low.
        const QRect centre(cell.center().x() - 2, cell.center().y() - 1, 5, 5);
        switch (c.probe) {
        case TProbe::Has: EXPECT_TRUE(shot.has(cell, c.colour)) << c.what; break;
        case TProbe::Lacks: EXPECT_FALSE(shot.has(cell, c.colour, 40)) << c.what; break;
        case TProbe::LacksBlue: EXPECT_FALSE(shot.hasBlue(cell)) << c.what; break;
        case TProbe::CentreHas: EXPECT_TRUE(shot.has(centre, c.colour, 30)) << c.what; break;
        case TProbe::CentreLacks: EXPECT_FALSE(shot.has(centre, c.colour, 30)) << c.what; break;
        case TProbe::BarAt25: {
            const QColor bar = shot.at(QPoint(cell.left() + cell.width() / 4, cell.center().y()));
            EXPECT_GT(bar.blue(), bar.red() + 40) << c.what;
            break;
        }
        case TProbe::BackAt60: {
            const QColor back = shot.at(QPoint(cell.left() + cell.width() * 6 / 10, cell.center().y()));
            EXPECT_TRUE(TShot::near(back, QColor(back.red(), back.red(), back.red()), 2) && back.red() > 200)
                << c.what << " " << back.name().toStdString();
            break;
        }
        }
    }
    // The masked cell still shows something: its stars.
    const int masked = int(std::size(cases)) - 1;
    EXPECT_EQ(view.model()->index(masked, 1).data().toString(), QStringLiteral("***"));
}

TEST_F(CellViewPaintTest, SelectedRowsAreShadedBlueWhenFocusedAndGreyOtherwise)
{
    auto list = MakeGrid({{QStringLiteral("名称"), CellFlags::MultiLine}, {QStringLiteral("数量"), CellFlags::Number}},
                         {{Variant(QStringLiteral("甲")), Variant(1)}, {Variant(QStringLiteral("乙")), Variant(2)}});
    view.SetCellSet(CellSetOf(list.get()).get());
    view.SetItemIndex(0);
    struct Case {
        bool focused;
        QColor frame, top;
    } cases[] = {
        {true, QColor(0x99, 0xDE, 0xFD), QColor(0xF6, 0xFB, 0xFD)},
        {false, QColor(0xD9, 0xD9, 0xD9), QColor(0xFA, 0xFA, 0xFB)},
    };
    QLineEdit elsewhere;
    for (const Case& c : cases) {
        if (c.focused) {
            ShowActive(view);
            view.setFocus();
        } else {
            ShowActive(elsewhere);
            elsewhere.setFocus();
        }
        ASSERT_EQ(view.hasFocus(), c.focused);
        const TShot shot(view);
        shot.keep(c.focused ? QStringLiteral("cellview-selected") : QStringLiteral("cellview-selected-unfocused"));
        const QRect cell = view.visualRect(view.model()->index(0, 1));
        // Left of the right-aligned number, inside the margin: nothing but
        // the shading.
        EXPECT_TRUE(TShot::near(shot.at(QPoint(cell.left() + 3, cell.top())), c.frame)) << c.focused;
        EXPECT_TRUE(TShot::near(shot.at(QPoint(cell.left() + 3, cell.top() + 1)), c.top, 4)) << c.focused;
        // The row below is not selected.
        const QRect other = view.visualRect(view.model()->index(1, 1));
        EXPECT_EQ(shot.at(QPoint(other.left() + 3, other.center().y())), kWhite);
    }
}

TEST_F(CellViewPaintTest, TheSortColumnIsShadedOutsideTheSelection)
{
    auto list = MakeGrid({{QStringLiteral("名称"), CellFlags::MultiLine}, {QStringLiteral("数量"), CellFlags::Number}},
                         {{Variant(QStringLiteral("甲")), Variant(3)}, {Variant(QStringLiteral("乙")), Variant(1)}});
    view.SetCellSet(CellSetOf(list.get()).get());
    const QHeaderView* header = view.horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2));
    ASSERT_EQ(view.SortColumn(), 1);
    view.SetItemIndex(0);
    const TShot shot(view);
    shot.keep(QStringLiteral("cellview-sorted"));
    TShot::Keep(view.grab().toImage(), QStringLiteral("cellview-sorted-whole"));
    const QRect unselected = view.visualRect(view.model()->index(1, 1));
    const QRect selected = view.visualRect(view.model()->index(0, 1));
    const QRect otherColumn = view.visualRect(view.model()->index(1, 0));
    EXPECT_EQ(shot.at(QPoint(unselected.left() + 3, unselected.center().y())), QColor(0xF7, 0xF7, 0xF7));
    EXPECT_NE(shot.at(QPoint(selected.left() + 3, selected.center().y())), QColor(0xF7, 0xF7, 0xF7));
    EXPECT_EQ(shot.at(QPoint(otherColumn.right() - 3, otherColumn.center().y())), kWhite);
}

TEST_F(CellViewPaintTest, AnEmptyListShowsItsTextAndNoGrid)
{
    auto list = MakeGrid({{QStringLiteral("名称"), CellFlags::MultiLine}}, {});
    view.SetCellSet(CellSetOf(list.get()).get());
    const TShot shot(view);
    shot.keep(QStringLiteral("cellview-empty"));
    const int textHeight = view.fontMetrics().height();
    const int middle = view.viewport()->width() / 2;
    const QRect band(middle - 60, 60, 120, textHeight);
    EXPECT_TRUE(shot.has(band, kBlack, 90));
    // Above the text the list is blank: no grid lines, no rows.
    EXPECT_FALSE(shot.has(QRect(0, 0, view.viewport()->width(), 55), kBlack, 200));
}

TEST_F(CellViewPaintTest, TheBackgroundPictureSitsAtItsOffsets)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bk.png"));
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(file));
    auto list = MakeGrid({{QStringLiteral("名称"), CellFlags::MultiLine}}, {});
    view.SetCellSet(CellSetOf(list.get()).get());
    view.SetBKImgURL(QStringLiteral("file://") + file);
    // A list without rows has no top row: 95 % across and down.
    ASSERT_EQ(view.BKImgOffsetPercent(), QPoint(95, 95));
    const TShot shot(view);
    shot.keep(QStringLiteral("cellview-picture"));
    const QSize room = view.viewport()->size() - picture.size();
    const QPoint corner(room.width() * 95 / 100, room.height() * 95 / 100);
    EXPECT_EQ(shot.at(corner + QPoint(10, 10)), QColor(Qt::green));
    EXPECT_NE(shot.at(corner - QPoint(2, 2)), QColor(Qt::green));
    EXPECT_NE(shot.at(QPoint(10, 10)), QColor(Qt::green));
}

// The view draws the table's grid itself, as one-pixel rectangles where the
// table strokes each line pixel by pixel: the same pixels as a table view of
// the same columns, rows and scroll positions, over the whole screen and a
// part of it, scrolled, with a column hidden, at whole and other scales.
TEST_F(CellViewPaintTest, TheGridIsTheTablesOwnPixelForPixel)
{
    // Empty cells: both pictures hold the background and the grid alone.
    const QList<TColumn> columns{{QStringLiteral("一"), CellFlags::MultiLine},
                                 {QStringLiteral("二"), CellFlags::MultiLine},
                                 {QStringLiteral("三"), CellFlags::MultiLine},
                                 {QStringLiteral("四"), CellFlags::MultiLine}};
    QList<QList<Variant>> values;
    for (int i = 0; i < 60; ++i) values << QList<Variant>(columns.size(), Variant(QString()));
    auto list = MakeGrid(columns, values);
    view.SetCellSet(CellSetOf(list.get()).get());
    for (int c = 0; c < 4; ++c) view.setColumnWidth(c, 90 + 17 * c);
    QStandardItemModel model(int(values.size()), int(columns.size()));
    QTableView table;
    table.setModel(&model);
    table.verticalHeader()->hide();
    table.verticalHeader()->setDefaultSectionSize(view.verticalHeader()->defaultSectionSize());
    table.setVerticalScrollMode(view.verticalScrollMode());
    table.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table.resize(view.size());
    table.show();
    auto picture = [](QTableView& t, qreal ratio, const QRegion& region) {
        QImage image((QSizeF(t.viewport()->size()) * ratio).toSize(), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::magenta);
        t.viewport()->render(&image, QPoint(), region);
        return image;
    };
    struct Case {
        const char* what;
        qreal ratio;
        QRect part;  // empty for the whole screen
        int rowsDown, pixelsRight;
        int hidden;  // a hidden column, or -1
    } cases[] = {
        {"the whole screen", 1, QRect(), 0, 0, -1},
        {"a part of it", 1, QRect(37, 23, 101, 58), 0, 0, -1},
        {"scrolled down and right", 1, QRect(), 7, 45, -1},
        {"a column hidden", 1, QRect(), 0, 0, 1},
        {"at twice the scale", 2, QRect(), 3, 20, -1},
        {"a part at twice the scale", 2, QRect(37, 23, 101, 58), 0, 0, -1},
        {"at one and a half", 1.5, QRect(37, 23, 101, 58), 2, 10, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (QTableView* t : {static_cast<QTableView*>(&view), &table}) {
            for (int col = 0; col < 4; ++col) {
                t->setColumnHidden(col, col == c.hidden);
                t->setColumnWidth(col, 90 + 17 * col);
            }
            t->verticalScrollBar()->setValue(c.rowsDown);
            t->horizontalScrollBar()->setValue(c.pixelsRight);
        }
        QApplication::processEvents();
        ASSERT_EQ(view.viewport()->size(), table.viewport()->size());
        ASSERT_EQ(view.columnViewportPosition(3), table.columnViewportPosition(3));
        ASSERT_EQ(view.rowViewportPosition(10), table.rowViewportPosition(10));
        const QRegion region = c.part.isEmpty() ? QRegion(view.viewport()->rect()) : QRegion(c.part);
        const QImage own = picture(view, c.ratio, region);
        const QImage tables = picture(table, c.ratio, region);
        int differ = 0, grid = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x) {
                const QRgb p = tables.pixel(x, y);
                if (p != QColor(Qt::white).rgb() && p != QColor(Qt::magenta).rgb()) ++grid;
                if (own.pixel(x, y) != p && differ++ == 0) first = QPoint(x, y);
            }
        // The table drew a grid there at all.
        ASSERT_GT(grid, 0);
        EXPECT_EQ(differ, 0) << "first at " << first.x() << "," << first.y();
    }
}


// --- the text of a cell drawn as elidedText and drawText draw it -----------------------

// A picture of a cell's text by `draw`, on white, for pixel comparison.
template <class Draw>
QImage Painted(const QSize& size, const QFont& font, Draw draw)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    draw(painter);
    return image;
}

// The plain way of drawing a line of a cell's text: shaped once to see
// whether it must be cut short, once to draw it.
void DrawElidedReference(QPainter& painter, const QRect& rect, Qt::Alignment align, const QString& text)
{
    painter.drawText(rect, int(align) | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, qMax(0, rect.width())));
}

// The text's width as a painter on a picture shapes it.
int ShapedWidth(const QFont& font, const QString& text)
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setFont(font);
    return painter.fontMetrics().horizontalAdvance(text);
}

QFont ListFontWith(bool bold, bool underline)
{
    QFont font = QApplication::font();
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

// The texts of the cases: Latin, numbers and money, CJK (drawn in a
// fallback font), mixed, a text the width bound does not cover, empty.
const char* const kLineTexts[] = {"RK-2026-000123", "1,234,567.89", "-12.50", "华东配件有限公司", "Acme 配件 (上海) 123",
                                  "Café Zoë", "", "W"};

// Rooms about a text's shaped width: just fits, one pixel too narrow,
// plenty, far too narrow, none.
struct TRoom {
    const char* what;
    int (*of)(int width);
};
const TRoom kRooms[] = {{"just fits", [](int w) { return w; }},
                        {"one pixel too wide", [](int w) { return w - 1; }},
                        {"fits with room", [](int w) { return w * 2 + 20; }},
                        {"far too wide", [](int w) { return w / 3; }},
                        {"no room", [](int) { return 0; }}};

TEST(CellLinePaint, DrawsTheSamePixelsAsTheTextElidedThenDrawn)
{
    for (const bool bold : {false, true})
        for (const bool underline : {false, true}) {
            const QFont font = ListFontWith(bold, underline);
            for (const char* utf8 : kLineTexts) {
                const QString text = QString::fromUtf8(utf8);
                const int width = ShapedWidth(font, text);
                for (const TRoom& room : kRooms)
                    for (const Qt::Alignment align : {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter}) {
                        const QRect rect(4, 2, room.of(width), 20);
                        const QSize size(qMax(width, rect.width()) + 30, 24);
                        const QImage drawn = Painted(size, font, [&](QPainter& p) { DrawCellLine(p, rect, align, text); });
                        const QImage reference =
                            Painted(size, font, [&](QPainter& p) { DrawElidedReference(p, rect, align, text); });
                        EXPECT_EQ(drawn, reference) << utf8 << ", " << room.what << ", bold " << bold << ", underline "
                                                    << underline << ", right " << bool(align & Qt::AlignRight);
                    }
            }
        }
}

// The bound never lets a text through that is wider than the room (it
// would be drawn whole where elidedText cuts it), and it does let through
// the texts a list is made of when they have room: else every cell would
// be shaped twice again.
TEST(CellLinePaint, TheWidthBoundHoldsAndLetsRoomyTextsThrough)
{
    for (const bool bold : {false, true}) {
        const QFont font = ListFontWith(bold, false);
        QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.setFont(font);
        for (const char* utf8 : kLineTexts) {
            const QString text = QString::fromUtf8(utf8);
            const int width = painter.fontMetrics().horizontalAdvance(text);
            EXPECT_FALSE(CellTextSurelyFits(painter, text, width - 1)) << utf8 << ", bold " << bold;
            const bool covered = !text.contains(QChar(0xE9)) && !text.contains(QChar(0xEB));
            EXPECT_EQ(CellTextSurelyFits(painter, text, width * 2 + 20), covered) << utf8 << ", bold " << bold;
        }
    }
}

// Whole cells as the list paints them, against the plain way: the cell's
// font (bold, underlined), colour and alignment set and its formatted text
// elided then drawn inside the cell's margins.
TEST(CellLinePaint, CellsPaintTheSamePixelsAsTheirTextElidedThenDrawn)
{
    struct Case {
        const char* what;
        Variant value;
        quint32 flags;
        THotState state;
        TCellLook look;
    } cases[] = {
        {"text", Variant(QStringLiteral("RK-2026-000123")), CellFlags::MultiLine, hsNone, TCellLook::CellView},
        {"CJK text", Variant(QString::fromUtf8("华东配件有限公司")), CellFlags::MultiLine, hsNone, TCellLook::CellView},
        {"mixed text", Variant(QString::fromUtf8("Acme 配件 (上海) 123")), CellFlags::MultiLine, hsNone,
         TCellLook::CellView},
        {"empty text", Variant(QString()), CellFlags::MultiLine, hsNone, TCellLook::CellView},
        {"right-aligned number", Variant(1234567), CellFlags::Number, hsNone, TCellLook::CellView},
        {"money", Variant(Currency::fromDouble(1234567.89)), CellFlags::Money, hsNone, TCellLook::CellView},
        {"money below zero", Variant(Currency::fromDouble(-12.5)), CellFlags::Money, hsNone, TCellLook::CellView},
        {"hovered link, underlined", Variant(QStringLiteral("RK-2026-000123")), CellFlags::MultiLine | CellViewBits::LinkCell,
         hsLinkHover, TCellLook::CellView},
        {"grid link, underlined", Variant(QString::fromUtf8("华东 Acme")), CellFlags::MultiLine | CellViewBits::LinkCell,
         hsButtonIdle, TCellLook::GridView},
        {"grid bold text", Variant(QString::fromUtf8("合计 Total")), CellFlags::MultiLine | 0x1u, hsNone,
         TCellLook::GridView},
    };
    const QFont font = QApplication::font();
    for (const Case& c : cases) {
        const QString text = TCellView::FormatCellValue(c.flags, c.value);
        const bool underline = c.state == hsLinkHover || c.state == hsButtonIdle;
        const bool bold = c.look == TCellLook::GridView && (c.flags & 0x1u);
        const QFont cellFont = ListFontWith(bold, underline);
        const int width = ShapedWidth(cellFont, text);
        QColor colour = c.look == TCellLook::GridView && (c.flags & CellViewBits::LinkCell)
                            ? GridLinkColour
                            : CellTextColour(c.flags, c.state);
        if (c.value.isNumeric() && (c.flags & CellFlags::Money) && c.value.toDouble() < 0) colour = QColor(Qt::red);
        for (const TRoom& room : kRooms) {
            const QRect cell(3, 1, room.of(width) + 12, 22);
            const QSize size(qMax(width, cell.width()) + 30, 24);
            const QImage drawn =
                Painted(size, font, [&](QPainter& p) { PaintCell(p, cell, c.state, c.value, c.flags, c.look); });
            const QImage reference = Painted(size, font, [&](QPainter& p) {
                p.setFont(cellFont);
                p.setPen(colour);
                DrawElidedReference(p, cell.adjusted(6, 0, -6, 0), CellTextAlignment(c.flags), text);
            });
            EXPECT_EQ(drawn, reference) << c.what << ", " << room.what;
        }
    }
}
}  // namespace

}  // namespace CellViewPaintTestFile
