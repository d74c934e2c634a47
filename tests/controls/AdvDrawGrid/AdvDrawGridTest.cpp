// The editing grid driven as a user drives it: typing into cells, moving
// with Enter, Tab and the arrows, pasting text, selecting and deleting
// rows, the pick list and check boxes of the cell editor.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/AdvDrawGrid/AdvInplaceEdit.h"
#include "controls/FormControls.h"
#include "framework/opclass/RowTestSupport.h"
#include "product/ProductSession.h"
#include "product/GoodsStandIns.h"
#include "product/WareSet.h"
#include "support/CurrencyText.h"
#include "support/Mouse.h"

namespace AdvDrawGridTestFile {

namespace {

// With ZELVO_SHOT_DIR set, the window is kept as a picture to look at.
void shot(QWidget& w, const char* name)
{
    const QString dir = qEnvironmentVariable("ZELVO_SHOT_DIR");
    if (!dir.isEmpty()) w.grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// A shown window with the grid filling it.
struct GridForm {
    GridForm()
    {
        window.resize(640, 360);
        auto* layout = new QVBoxLayout(&window);
        grid = new TAdvDrawGrid(&window);
        grid->setObjectName(QStringLiteral("goodsGrid"));
        layout->addWidget(grid);
        window.show();
        QApplication::setActiveWindow(&window);
        // Without a window manager (a bare X server) the window is only exposed.
        ready = QTest::qWaitForWindowActive(&window, 1000) || QTest::qWaitForWindowExposed(&window);
    }
    void bind(IRowSet* set)
    {
        grid->SetRowSet(set);
        grid->setFocus();
        QApplication::processEvents();
    }
    TAdvInplaceEdit* editor() { return grid->Editor(); }
    void type(const QString& text) { QTest::keyClicks(editor(), text); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(editor(), k, m); }
    void clickRowNumber(int row, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        const QRect r = grid->CellRect(1, row);
        QTest::mouseClick(grid->verticalHeader()->viewport(), Qt::LeftButton, m, QPoint(4, r.center().y()));
    }

    QWidget window;
    TAdvDrawGrid* grid;
    bool ready = false;
};

// Goods lines without a book: wares are not found, figures are typed.
class GoodsGrid : public ::testing::Test {
protected:
    ComPtr<TWareSet> lines(int n = 0)
    {
        ComPtr<TWareSet> s(new TWareRowset(*FindWareLineKind(QStringLiteral("TInAdvWareRow"))));
        for (int i = 0; i < n; ++i) {
            ComPtr<TWareRow> l = s->NewLine();
            l->SetCellValue(0, Variant(QStringLiteral("L%1").arg(i + 1)));
            s->GetItems()->Add(static_cast<IRow*>(l.get()));
        }
        return s;
    }
    static QString code(TWareSet* s, int i)
    {
        return dynamic_cast<TWareRow*>(s->GetItems()->Get(i).get())->GetCellValue(0).toString();
    }
    // A ware the lines can hold without a database.
    ComPtr<IWareElement> ware()
    {
        return book->GetWare(addTestWare({QStringLiteral("A-1"), QStringLiteral("滤清器"), QStringLiteral("个"), QString(),
                                          QString(), {}, {}, {}, {}, {}}));
    }
    Registrations registrations;
    ComPtr<TZelvoAccountBookElement> book{new TZelvoAccountBookElement};
    static QStringList codes(TWareSet* s)
    {
        QStringList out;
        for (int i = 0; i < s->GetItems()->Count(); ++i) out << code(s, i);
        return out;
    }
};

TEST_F(GoodsGrid, TypedQuantityFormulaAndPriceGiveTheLineAndTheFoot)
{
    GridForm f;
    ASSERT_TRUE(f.ready);
    ComPtr<TWareSet> set = lines();
    f.grid->SetShowFoot(true);
    f.bind(query<IRowSet>(set).get());
    ASSERT_TRUE(f.grid->EditorShown());
    // An empty set gets its first row to type into; the foot counts it.
    EXPECT_EQ(f.grid->FootText(0), QStringLiteral("计1项"));

    // The line holds a ware; Tab from its number across name, model and
    // unit to the quantity: "2*3" is 6.
    query<IWareRow>(set->GetItems()->Get(0))->SetWare(ware().get());
    f.grid->UpdateEditorContents();
    EXPECT_EQ(f.editor()->text(), QStringLiteral("A-1"));
    for (int i = 0; i < 4; ++i) f.key(Qt::Key_Tab);
    EXPECT_EQ(f.grid->Col(), 5);
    f.editor()->selectAll();
    f.type(QStringLiteral("2*3"));
    f.key(Qt::Key_Tab);
    f.type(QStringLiteral("2.5"));
    f.key(Qt::Key_Return);  // Enter moves down: a line with data gets a new one below

    ComPtr<IWareRow> line = query<IWareRow>(set->GetItems()->Get(0));
    EXPECT_EQ(line->GetQuantity(), cur("6"));
    EXPECT_EQ(line->GetPrice(), cur("2.5"));
    EXPECT_EQ(line->GetAmount(), cur("15"));
    EXPECT_EQ(f.grid->Row(), 2);
    EXPECT_EQ(set->GetItems()->Count(), 2);
    EXPECT_EQ(f.grid->FootText(0), QStringLiteral("计2项"));  // the new empty row counts too
    EXPECT_EQ(f.grid->FootText(7), QStringLiteral("15.00"));
    EXPECT_EQ(f.grid->FootColour(7), QColor(Qt::black));

    // From the new empty line Enter goes nowhere: no third line.
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.grid->Row(), 2);
    EXPECT_EQ(set->GetItems()->Count(), 2);
    // Up, then a negative price makes the money sum red.
    f.key(Qt::Key_Up);
    EXPECT_EQ(f.grid->Row(), 1);
    f.editor()->selectAll();
    f.type(QStringLiteral("-3"));
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.grid->FootText(7), QStringLiteral("-18.00"));
    EXPECT_EQ(f.grid->FootColour(7), QColor(Qt::red));
    shot(f.window, "goods-grid");
    // Escape drops what was typed in the cell.
    f.key(Qt::Key_Up);
    f.editor()->selectAll();
    f.type(QStringLiteral("99"));
    f.key(Qt::Key_Escape);
    f.key(Qt::Key_Down);
    EXPECT_EQ(line->GetPrice(), cur("-3"));
}

TEST_F(GoodsGrid, PastedTextLinesFillTheColumnDownwardAndAddLines)
{
    GridForm f;
    ASSERT_TRUE(f.ready);
    ComPtr<TWareSet> set = lines(2);
    f.bind(query<IRowSet>(set).get());
    ASSERT_TRUE(f.grid->SetCurrentCell(1, 2));
    // From a spreadsheet: CR LF breaks, a break after the last line.
    QApplication::clipboard()->setText(QStringLiteral("P-1\r\nP-2\r\nP-3\r\n"));
    f.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(codes(set.get()), (QStringList{QStringLiteral("L1"), QStringLiteral("P-1"), QStringLiteral("P-2"),
                                              QStringLiteral("P-3")}));
    EXPECT_EQ(f.editor()->text(), QStringLiteral("P-1"));
    // One line is pasted into the editor only.
    QApplication::clipboard()->setText(QStringLiteral("Q"));
    f.editor()->setText(QString());
    f.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.editor()->text(), QStringLiteral("Q"));
    EXPECT_EQ(set->GetItems()->Count(), 4);
}

TEST_F(GoodsGrid, DeleteActsOnSelectedRowsOrElseOnTheCurrentOne)
{
    struct Case {
        const char* name;
        QList<int> toggled;  // row numbers clicked with Ctrl, in order
        int current;
        QStringList left;
    };
    const Case cases[] = {
        {"rows 2 and 5", {5, 2}, 1, {"L1", "L3", "L4"}},
        {"no selection", {}, 3, {"L1", "L2", "L4", "L5"}},
        // Row 4 toggled on and off leaves a free slot: that is no selection.
        // (the press on its number made row 4 current).
        {"free slot only", {4, 4}, 2, {"L1", "L2", "L3", "L5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridForm f;
        ASSERT_TRUE(f.ready);
        ComPtr<TWareSet> set = lines(5);
        f.bind(query<IRowSet>(set).get());
        ASSERT_TRUE(f.grid->SetCurrentCell(1, c.current));
        for (int r : c.toggled) f.clickRowNumber(r, Qt::ControlModifier);
        EXPECT_EQ(f.grid->HasRowSelection(), c.name == QLatin1String("rows 2 and 5"));
        f.grid->DeleteRows();
        EXPECT_EQ(codes(set.get()), c.left);
        EXPECT_FALSE(f.grid->HasRowSelection());
    }
    // The only line deleted leaves one empty line.
    GridForm f;
    ComPtr<TWareSet> set = lines(1);
    f.bind(query<IRowSet>(set).get());
    f.grid->DeleteRows();
    EXPECT_EQ(codes(set.get()), QStringList{QString()});
    EXPECT_EQ(f.grid->Row(), 1);
}

TEST_F(GoodsGrid, RowNumbersSelectRangesAndTheMenuOffersTheRowCommands)
{
    GridForm f;
    ASSERT_TRUE(f.ready);
    ComPtr<TWareSet> set = lines(8);
    f.bind(query<IRowSet>(set).get());
    f.clickRowNumber(3);
    f.clickRowNumber(7, Qt::ShiftModifier);
    EXPECT_EQ(f.grid->SelectedRows(), (QList<int>{3, 4, 5, 6, 7}));
    f.clickRowNumber(1, Qt::ShiftModifier);
    EXPECT_EQ(f.grid->SelectedRows(), (QList<int>{3, 2, 1}));

    TMenuItemDynArray items;
    const QPoint onRow2 = f.grid->CellRect(2, 2).center();
    EXPECT_FALSE(f.grid->GetContextMenuItems(onRow2, items));
    QStringList captions;
    for (const TMenuItem& m : items) captions << m.Caption;
    EXPECT_EQ(captions.mid(0, 8), (QStringList{QStringLiteral("剪切(&C)"), QStringLiteral("复制(&C)"), QStringLiteral("粘贴(&V)"),
                                              QStringLiteral("-"), QStringLiteral("插入(&I)"), QStringLiteral("删除(&D)"),
                                              QStringLiteral("清除内容(&N) "), QStringLiteral("-")}));
    // An unselected data cell has no menu.
    items.clear();
    EXPECT_TRUE(f.grid->GetContextMenuItems(f.grid->CellRect(2, 5).center(), items));
    // Clearing and inserting act on the selected rows.
    f.grid->ClearRows();
    EXPECT_EQ(codes(set.get()).mid(0, 4), (QStringList{QString(), QString(), QString(), QStringLiteral("L4")}));
    f.grid->InsertBlankRows();
    EXPECT_EQ(set->GetItems()->Count(), 11);
    // Without a selection the clipboard can take, cut leaves the lines.
    f.grid->CutRows();
    EXPECT_EQ(set->GetItems()->Count(), 11);
    // A click on a data cell ends the selection.
    QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, {}, f.grid->CellRect(2, 6).center());
    EXPECT_FALSE(f.grid->HasRowSelection());
    EXPECT_EQ(f.grid->Row(), 6);
    EXPECT_EQ(f.grid->Col(), 2);
}

TEST_F(GoodsGrid, RowCountKeepsSixRowsBeyondTheWindow)
{
    GridForm f;
    ASSERT_TRUE(f.ready);
    ComPtr<TWareSet> set = lines(3);
    f.bind(query<IRowSet>(set).get());
    EXPECT_EQ(f.grid->RowCount() - 1, f.grid->VisibleRowCount() + 1 + 6);
    // The row-number column fits five digits.
    EXPECT_EQ(f.grid->verticalHeader()->width(), f.grid->fontMetrics().horizontalAdvance(QStringLiteral("10000")) + 2);
}

// ---------------------------------------------------------------------------
// The cell editor's styles on rows of fixed cells.

class TPickRow : public rowtest::TGridRow {
public:
    using TGridRow::TGridRow;
    Variant GetCellHtml(int cell) override { return cell == 0 ? Variant(pick) : Variant(QString()); }
    QString pick;
};

struct EditorRows {
    EditorRows()
    {
        for (int i = 0; i < 3; ++i) {
            ComPtr<TPickRow> r(new TPickRow(captions, flags, {Variant(QString()), Variant(QStringLiteral("0")),
                                                               Variant(QStringLiteral("x"))}));
            r->pick = QStringLiteral("Apple\nApricot=AP\nBanana\nBlueberry\nCherry");
            owner->GetItems()->Add(static_cast<IRow*>(r.get()));
        }
    }
    QStringList captions{QStringLiteral("水果"), QStringLiteral("选"), QStringLiteral("带字")};
    QList<quint32> flags{0x10010000u, 0x01000000u, 0x01020000u};
    ComPtr<rowtest::TRowOwner> owner{new rowtest::TRowOwner(captions, flags)};
    QString value(int col, int row)
    {
        Variant v;
        owner->RowSet()->GetCellValue(col, row, v);
        return v.isEmpty() ? QString() : v.toString();
    }
};

TEST(GridEditor, PickListTypeAheadNameValueLinesAndCycling)
{
    GridForm f;
    ASSERT_TRUE(f.ready);
    EditorRows rows;
    f.bind(rows.owner->RowSet());
    ASSERT_EQ(f.editor()->EditStyle(), 2);
    qint64 now = 100000;
    f.editor()->PickList()->Clock = [&] { return now; };

    f.key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(f.editor()->ListVisible());
    shot(f.window, "grid-editor");
    EXPECT_EQ(f.editor()->PickList()->count(), 5);
    EXPECT_EQ(f.editor()->PickList()->height(), 5 * 20 + 4);
    f.type(QStringLiteral("b"));
    now += 500;
    f.type(QStringLiteral("l"));
    EXPECT_EQ(f.editor()->PickList()->currentItem()->text(), QStringLiteral("Blueberry"));
    now += 2500;  // after a pause a letter starts a new search
    f.type(QStringLiteral("a"));
    EXPECT_EQ(f.editor()->PickList()->currentRow(), 0);
    f.type(QStringLiteral("pr"));
    f.key(Qt::Key_Return);  // closes the list and takes the value after "="
    EXPECT_FALSE(f.editor()->ListVisible());
    EXPECT_EQ(rows.value(0, 0), QStringLiteral("AP"));
    EXPECT_EQ(f.grid->Row(), 1);  // the Enter that closed the list moves nowhere

    // Enter with no line selected changes nothing.
    ASSERT_TRUE(f.grid->SetCurrentCell(1, 2));
    f.key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(f.editor()->ListVisible());
    EXPECT_EQ(f.editor()->PickList()->currentRow(), -1);
    f.key(Qt::Key_Return);
    EXPECT_EQ(rows.value(0, 1), QString());

    // Double clicks cycle through the lines, after the last comes the first.
    f.editor()->setText(QStringLiteral("Cherry"));
    testsupport::doubleClick(f.editor(), Qt::LeftButton, {}, QPoint(5, f.editor()->height() / 2));
    EXPECT_EQ(rows.value(0, 1), QStringLiteral("Apple"));
    testsupport::doubleClick(f.editor(), Qt::LeftButton, {}, QPoint(5, f.editor()->height() / 2));
    EXPECT_EQ(rows.value(0, 1), QStringLiteral("AP"));
}

TEST(GridEditor, CheckBoxesToggleWithSpaceAndMoveWithEnter)
{
    struct Case {
        bool returnAsTab;
        int col, row;
    };
    for (const Case c : {Case{false, 2, 2}, Case{true, 3, 1}}) {
        SCOPED_TRACE(c.returnAsTab);
        GridForm f;
        ASSERT_TRUE(f.ready);
        EditorRows rows;
        f.grid->ReturnAsTab = c.returnAsTab;
        f.bind(rows.owner->RowSet());
        ASSERT_TRUE(f.grid->SetCurrentCell(2, 1));
        ASSERT_EQ(f.editor()->EditStyle(), 3);
        f.key(Qt::Key_Space);
        EXPECT_EQ(rows.value(1, 0), QStringLiteral("-1"));
        f.key(Qt::Key_Q);  // a letter does nothing
        EXPECT_EQ(rows.value(1, 0), QStringLiteral("-1"));
        f.key(Qt::Key_Space);
        EXPECT_EQ(rows.value(1, 0), QStringLiteral("0"));
        f.key(Qt::Key_Return);
        EXPECT_EQ(f.grid->Col(), c.col);
        EXPECT_EQ(f.grid->Row(), c.row);
    }
    // A text that is no Boolean reads as unchecked; the captioned box shows
    // the row's caption.
    GridForm f;
    EditorRows rows;
    f.bind(rows.owner->RowSet());
    ASSERT_TRUE(f.grid->SetCurrentCell(3, 1));
    EXPECT_EQ(f.editor()->EditStyle(), 4);
    EXPECT_FALSE(f.editor()->GetChecked());
    EXPECT_EQ(f.editor()->CheckCaption(), QStringLiteral("带字"));
}

// ---------------------------------------------------------------------------
// Goods lines against the book's wares, on both engines.

class GoodsGridBook : public ProductSession {
protected:
    void SetUp() override
    {
        ProductSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zbook = dynamic_cast<TZelvoAccountBookElement*>(book.get());
        ASSERT_TRUE(zbook);
    }
    void TearDown() override
    {
        ProductSession::TearDown();
    }
    Registrations registrations;
    TZelvoAccountBookElement* zbook = nullptr;
};
ZELVO_ON_BOTH_ENGINES(GoodsGridBook);

TEST_P(GoodsGridBook, ATypedWareNumberFillsTheLine)
{
    const TGUID id = addTestWare({QStringLiteral("A-1"), QStringLiteral("滤清器"), QStringLiteral("个"), QString(), QString(),
                                  {}, cur("5"), {}, {}, {}});
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,SerialCode,BarCode,WareName) values (%s,%s,'',%s);"),
                                   {conn->GuidToSQL(id), conn->StrToSQL(QStringLiteral("A-1")),
                                    conn->StrToSQL(QStringLiteral("滤清器"))})),
              S_OK);
    ASSERT_EQ(book->Login(user().get(), window.get()), 0);
    ComPtr<IWareSet> set = zbook->CreateWareRowset(QString(), kInStoreRoomRowKind);
    set->SetPriceCallback([](IWareElement* w, Currency& price) { price = w->GetOutPrice(); });

    GridForm f;
    ASSERT_TRUE(f.ready);
    f.grid->SetShowFoot(true);
    f.bind(query<IRowSet>(set).get());
    f.type(QStringLiteral("A-1"));
    f.key(Qt::Key_Tab);
    EXPECT_EQ(f.grid->GetEditText(2, 1), QStringLiteral("滤清器"));
    EXPECT_EQ(f.grid->GetEditText(4, 1), QStringLiteral("个"));
    for (int i = 0; i < 3; ++i) f.key(Qt::Key_Tab);
    f.editor()->selectAll();
    f.type(QStringLiteral("1+2"));
    f.key(Qt::Key_Return);
    ComPtr<IWareRow> line = query<IWareRow>(set->GetItems()->Get(0));
    EXPECT_EQ(line->GetWareIID(), id);
    EXPECT_EQ(line->GetQuantity(), cur("3"));
    EXPECT_EQ(line->GetAmount(), cur("15"));
    EXPECT_EQ(f.grid->FootText(7), QStringLiteral("15.00"));
    // An unknown number is kept as typed and marked with its hint.
    ASSERT_TRUE(f.grid->SetCurrentCell(1, 2));
    f.type(QStringLiteral("nothing"));
    f.key(Qt::Key_Tab);
    EXPECT_EQ(f.grid->GetEditText(1, 2), QStringLiteral("nothing"));
    EXPECT_EQ(f.grid->CellHint(1, 2), QStringLiteral("无效的配件编号 nothing "));
}

}  // namespace

}  // namespace AdvDrawGridTestFile
