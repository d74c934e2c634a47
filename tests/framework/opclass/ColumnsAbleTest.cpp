/*
 * Exercises the column set of a list: building columns from row options, sorting, summing, menus,
 * the designer, header filling and switching between modes. Most tests build a small list, take
 * its IColumnsAble and change it through that interface. Layout tests go further: Synchronize
 * writes the layout to the option store under the key TFilterCollection, and a second list then
 * loads it from there. Lists made by the shared helper use this same key, so whatever is stored
 * before a list's columns load decides what that list shows.
 */
#include <gtest/gtest.h>

#include "ListTestSupport.h"
#include "core/Errors.h"
#include "framework/opclass/ColumnsAbleOp.h"
#include "framework/opclass/DesignAbleCellsetOP.h"

namespace ColumnsAbleTestFile {

using namespace listtest;

namespace {

QStringList captions(int n)
{
    // The number in a caption is the source index, so after a reorder a caption still tells which
    // source column it came from.
    QStringList c;
    for (int i = 0; i < n; ++i) c << QStringLiteral("列%1").arg(i);
    return c;
}

// Builds a list with one row whose value in column i is i. The options go by source column: in the
// tests 0 gives a visible column, while 1 and 2 give hidden ones. Left empty, the columns come out
// visible.
ComPtr<TFilterCollection> listWithColumns(int n, const QList<int>& options = {})
{
    auto spec = MakeColumns(captions(n), {}, options);
    QList<Variant> values;
    for (int i = 0; i < n; ++i) values << Variant(i);
    return MakeList(MakeRows(spec, {values}).get());
}

// Position in the result is the position in the layout, the value is the source column. Moving the
// third of three columns to the front gives 2, 0, 1.
QList<int> sourceOrder(const TCellColumns& columns)
{
    QList<int> order;
    for (const TCellColumn& c : columns) order << c.SourceIndex;
    return order;
}

// GoogleTest builds a new fixture for each test, so the option member is constructed before the
// test body and destroyed after it.
class ColumnSet : public ::testing::Test {
protected:
    TScopedOption option;
};

}  // namespace

TEST_F(ColumnSet, DefaultColumnsComeFromTheRowsOptions)
{
    auto list = listWithColumns(4, {0, 1, 0, 2});
    ComPtr<IColumnsAble> columns = list->GetColumnsAble();
    // No explicit load comes before this call; the columns must be there on first access.
    const TCellColumns c = columns->GetColumns();
    ASSERT_EQ(c.size(), 4);
    EXPECT_EQ(c[1].SourceCaption, QStringLiteral("列1"));
    EXPECT_TRUE(c[0].Visible);
    EXPECT_FALSE(c[1].Visible);
    EXPECT_FALSE(c[3].Visible);
    EXPECT_EQ(columns->GetVisibleCount(), 2);
    // Display indexes count visible columns only. With columns 1 and 3 hidden, display column 0 is
    // source 0 and display column 1 is source 2.
    EXPECT_EQ(columns->GetColumnCaption(1), QStringLiteral("列2"));
    EXPECT_EQ(columns->GetOptionKey(), QStringLiteral("TFilterCollection"));
    EXPECT_EQ(columns->GetModeCaption(), QStringLiteral("列模式"));
}

TEST_F(ColumnSet, ASourceWithoutColumnsStaysUnloadedAndIsTriedAgain)
{
    auto list = MakeList(NewInterfaceList().get());
    ComPtr<IColumnsAble> columns = list->GetColumnsAble();
    EXPECT_EQ(columns->LoadColumns(), 1);
    // The result 1 means no columns could be built and 0 means they are ready. A failed attempt
    // must not count as loaded, or the rows added below would never be picked up.
    EXPECT_EQ(columns->EnsureColumns(), 1);
    EXPECT_EQ(query<ISynchronizationAble>(columns)->IsSynchronized(), 0);
    // Rows arrive: the next EnsureColumns builds the columns.
    auto rows = MakeRows(MakeColumns({"a", "b"}), {{1, 2}});
    list->GetItems()->Add(rows->Get(0).get());
    EXPECT_EQ(columns->EnsureColumns(), 0);
    EXPECT_EQ(columns->GetVisibleCount(), 2);
}

TEST_F(ColumnSet, SortColumnClicksToggleAndStackTheSortColumns)
{
    auto list = listWithColumns(4);
    ComPtr<IColumnsAble> columns = list->GetColumnsAble();
    struct Step {
        int click;
        int direction;
        QList<int> sortColumns;
    };
    // The steps build on each other, so their order matters. Clicking the current sort column
    // flips the direction between 1 and 2 and leaves the stack alone. Clicking another column
    // starts at direction 1 and goes on the front. Older entries are not removed: returning to
    // column 1 after column 3 gives 1, 3, 1.
    const Step steps[] = {
        {1, 1, {1}}, {1, 2, {1}}, {1, 1, {1}}, {3, 1, {3, 1}}, {3, 2, {3, 1}}, {1, 1, {1, 3, 1}},
    };
    for (const Step& s : steps) {
        columns->SortByDisplayColumn(s.click);
        EXPECT_EQ(columns->GetSortColumn(), s.click);
        EXPECT_EQ(columns->GetSortDirection(), s.direction) << "click " << s.click;
        EXPECT_EQ(columns->GetSortColumns(), s.sortColumns);
    }
    // Hiding the sort column takes away its display index.
    EXPECT_EQ(columns->GetSortDisplayIndex(), 1);
    columns->SetColumnVisible(1, false);
    EXPECT_EQ(columns->GetSortDisplayIndex(), -1);
    // A display column that does not exist changes nothing.
    columns->SortByDisplayColumn(9);
    EXPECT_EQ(columns->GetSortColumn(), 1);
}

TEST_F(ColumnSet, SumCaptionAndIndexArgumentsOutsideTheList)
{
    auto list = listWithColumns(3);
    ComPtr<IColumnsAble> columns = list->GetColumnsAble();
    // With no sum column chosen the index is -1 and a general caption stands in for a column's
    // own.
    EXPECT_EQ(columns->GetSumColumn(), -1);
    EXPECT_EQ(columns->GetSumCaption(), QStringLiteral("合计"));
    columns->SetSumColumn(2);
    EXPECT_EQ(columns->GetSumCaption(), QStringLiteral("列2"));
    EXPECT_FALSE(columns->GetColumnVisible(7));
    columns->SetColumnVisible(-1, false);
    EXPECT_EQ(columns->GetColumnCaption(5), QString());
    // An index past the end maps to source column 0, so the result alone does not tell a caller
    // that the index was out of range.
    EXPECT_EQ(list->CellsetOp()->ColumnsOp()->GetSourceColumn(5), 0);
}

// The stored form: four tag pairs joined by CR LF, nothing around them.
TEST_F(ColumnSet, SavedLayoutIsTheFourTagPairs)
{
    auto list = listWithColumns(3);
    ComPtr<IColumnsAble> columns = list->GetColumnsAble();
    TCellColumns c = columns->GetColumns();
    // Layout order is now source 2, 1, 0. The edits after this line address layout positions, so
    // c[2] is source column 0.
    std::swap(c[0], c[2]);
    c[1].DisplayCaption = QStringLiteral("单价");
    c[2].Visible = false;
    // The edits were made on a local copy and reach the column set only through SetColumns.
    columns->SetColumns(c);
    ASSERT_EQ(columns->GetSynchronization()->Synchronize(1, nullptr), 0);
    QString text;
    ASSERT_TRUE(Option()->ReadColumnOption(QStringLiteral("TFilterCollection"), text));
    // The lines inside a tag follow the layout order, and empty captions keep their line.
    // VisibleSet has one bit per layout position, not per source column: positions 0 and 1 are
    // visible, giving 1 + 2 = 3. Counting by source column would give 6.
    EXPECT_EQ(text, QStringLiteral("<AbsoluteIndexSequence>2\r\n1\r\n0</AbsoluteIndexSequence>\r\n"
                                   "<DisplayCaptions>\r\n单价\r\n</DisplayCaptions>\r\n"
                                   "<Captions>列2\r\n列1\r\n列0</Captions>\r\n"
                                   "<VisibleSet>3</VisibleSet>"));
}

// Another list of the same class reloads the saved layout: order, captions,
// visibility; beyond 32 columns the layout has no bit, so those columns come
// back hidden.
TEST_F(ColumnSet, LayoutOf33ColumnsRoundTrips)
{
    {
        // The inner scope releases the first list before the second is built, so the second can
        // get the layout only from the option store.
        auto list = listWithColumns(33);
        ComPtr<IColumnsAble> columns = list->GetColumnsAble();
        TCellColumns c = columns->GetColumns();
        c.move(2, 0);  // the third column to the front
        c[5].DisplayCaption = QStringLiteral("数量");
        c[32].DisplayCaption = QStringLiteral("末列");
        c[7].Visible = false;
        columns->SetColumns(c);
        // The last column is visible in memory before saving; it is the stored form that loses
        // this.
        EXPECT_TRUE(columns->GetColumnVisible(32));
        ASSERT_EQ(columns->GetSynchronization()->Synchronize(1, nullptr), 0);
        QString text;
        Option()->ReadColumnOption(QStringLiteral("TFilterCollection"), text);
        EXPECT_TRUE(text.startsWith(QStringLiteral("<AbsoluteIndexSequence>2\r\n0\r\n1\r\n3\r\n")));
    }
    auto again = listWithColumns(33);
    ComPtr<IColumnsAble> columns = again->GetColumnsAble();
    const TCellColumns c = columns->GetColumns();
    ASSERT_EQ(c.size(), 33);
    QList<int> expected{2, 0, 1};
    for (int i = 3; i < 33; ++i) expected << i;
    EXPECT_EQ(sourceOrder(c), expected);
    EXPECT_EQ(c[5].DisplayCaption, QStringLiteral("数量"));
    EXPECT_EQ(c[32].DisplayCaption, QStringLiteral("末列"));
    EXPECT_FALSE(c[7].Visible);
    // Position 31 uses the last of the 32 bits, so it marks the boundary next to the lost position
    // 32.
    EXPECT_TRUE(c[31].Visible);
    EXPECT_FALSE(c[32].Visible);
    EXPECT_EQ(columns->GetColumnCaption(0), QStringLiteral("列2"));
}

// A caption holding a line break makes the caption lines outnumber the
// columns: none of the captions is applied, the rest of the layout is.
TEST_F(ColumnSet, CaptionWithALineBreakDropsTheCaptionsOnly)
{
    // Both kinds of line break must count as one. The stored captions are then an empty line, 单价,
    // (元) and 其他: four lines for three columns.
    for (const QString& caption : {QStringLiteral("单价\r\n(元)"), QStringLiteral("单价\n(元)")}) {
        // The second pass must start from the default order. With the first pass's layout still
        // stored, the list would load as 2, 0, 1, and the same move would turn it into 1, 2, 0.
        Option()->DeleteColumnOption(QStringLiteral("TFilterCollection"));
        {
            auto list = listWithColumns(3);
            ComPtr<IColumnsAble> columns = list->GetColumnsAble();
            TCellColumns c = columns->GetColumns();
            c.move(2, 0);
            c[1].DisplayCaption = caption;
            c[2].DisplayCaption = QStringLiteral("其他");
            columns->SetColumns(c);
            columns->GetSynchronization()->Synchronize(1, nullptr);
        }
        auto again = listWithColumns(3);
        const TCellColumns c = again->GetColumnsAble()->GetColumns();
        EXPECT_EQ(sourceOrder(c), (QList<int>{2, 0, 1}));
        for (const TCellColumn& col : c) EXPECT_EQ(col.DisplayCaption, QString());
    }
}

// Captions left empty at the end of the list still line up.
TEST_F(ColumnSet, EmptyTrailingCaptionsKeepTheFirstOnes)
{
    {
        auto list = listWithColumns(3);
        ComPtr<IColumnsAble> columns = list->GetColumnsAble();
        TCellColumns c = columns->GetColumns();
        // Two empty captions follow this one, so the stored caption text ends in line breaks. They
        // have to count as lines, since a caption list of the wrong length is not applied.
        c[0].DisplayCaption = QStringLiteral("名称");
        columns->SetColumns(c);
        columns->GetSynchronization()->Synchronize(1, nullptr);
    }
    auto again = listWithColumns(3);
    EXPECT_EQ(again->GetColumnsAble()->GetColumns()[0].DisplayCaption, QStringLiteral("名称"));
}

// A layout that no longer fits the source is ignored attribute by attribute.
TEST_F(ColumnSet, LayoutsThatDoNotFitAreIgnoredPieceByPiece)
{
    struct Case {
        const char* name;
        QString text;
        QList<int> order;
        QList<bool> visible;
        QString firstCaption;
    };
    // Case one repeats 0, so the order is refused, yet VisibleSet 5 = 1 + 4 still shows positions
    // 0 and 2. Case two has two entries for three columns, so neither order nor captions apply,
    // and without a VisibleSet the defaults stay. Case three has unreadable numbers in order and
    // visibility, but its three captions fit and are used.
    const Case cases[] = {
        {"not a permutation", "<AbsoluteIndexSequence>0\r\n0\r\n1</AbsoluteIndexSequence>\r\n<VisibleSet>5</VisibleSet>",
         {0, 1, 2}, {true, false, true}, QString()},
        {"another column count", "<AbsoluteIndexSequence>1\r\n0</AbsoluteIndexSequence>\r\n<DisplayCaptions>x\r\ny</DisplayCaptions>",
         {0, 1, 2}, {true, true, true}, QString()},
        {"no integer", "<AbsoluteIndexSequence>1\r\nzwei\r\n0</AbsoluteIndexSequence>\r\n<VisibleSet>x</VisibleSet>\r\n"
                       "<DisplayCaptions>a\r\nb\r\nc</DisplayCaptions>",
         {0, 1, 2}, {true, true, true}, QStringLiteral("a")},
    };
    for (const Case& k : cases) {
        // The text has to be stored before the list's columns are first asked for, because that is
        // when it is read.
        Option()->WriteColumnOption(QStringLiteral("TFilterCollection"), k.text);
        auto list = listWithColumns(3);
        const TCellColumns c = list->GetColumnsAble()->GetColumns();
        EXPECT_EQ(sourceOrder(c), k.order) << k.name;
        QList<bool> visible;
        for (const TCellColumn& col : c) visible << col.Visible;
        EXPECT_EQ(visible, k.visible) << k.name;
        EXPECT_EQ(c[0].DisplayCaption, k.firstCaption) << k.name;
    }
}

TEST_F(ColumnSet, ColumnMenuShowsTogglesAndResets)
{
    auto list = listWithColumns(3, {0, 1, 0});
    ComPtr<IColumnsAble> columns = list->GetColumnsAble();
    // Saves a layout first, so that the reset further down has something to delete.
    columns->GetSynchronization()->Synchronize(1, nullptr);
    int changes = 0;
    TMenuItemDynArray items;
    ASSERT_EQ(columns->BuildColumnMenu(items, [&] { ++changes; }), 0);
    QStringList names;
    for (const TMenuItem& m : items) names << m.Caption;
    // The positions matter below: 0 to 2 are the columns, 4 the sum submenu, 7 the reset and 8 the
    // designer.
    EXPECT_EQ(names, (QStringList{"列0", "列1", "列2", "-", "设定打印合计列", "-", "显示所有列(&A)", "重置显示列(&D)",
                                  "自定义显示列(&O)"}));
    EXPECT_FALSE(items[0].Enabled);
    EXPECT_FALSE(items[1].Checked);
    EXPECT_TRUE(items[1].AutoCheck);

    // The renderer flips an automatic check mark before the click.
    items[1].Checked = true;
    // The handler takes the visibility from the item's Checked value and does not flip it itself,
    // which is why the test sets the mark first.
    items[1].OnClick(items[1]);
    EXPECT_TRUE(columns->GetColumnVisible(1));
    EXPECT_EQ(changes, 1);

    // A reference into the items array, so the array must not be resized while it is in use.
    TMenuItem& sum = items[4];
    ASSERT_EQ(sum.Items.size(), 3);
    EXPECT_EQ(sum.Items[2].GroupIndex, 10);
    sum.Items[2].OnClick(sum.Items[2]);
    EXPECT_EQ(columns->GetSumColumn(), 2);

    // Reset: defaults back, saved layout gone.
    columns->SetColumnVisible(2, false);
    // Before this click both columns differ from their defaults in opposite directions: column 1
    // is shown though hidden by default, column 2 hidden though shown by default. The reset has to
    // undo both.
    items[7].OnClick(items[7]);
    EXPECT_FALSE(columns->GetColumnVisible(1));
    EXPECT_TRUE(columns->GetColumnVisible(2));
    QString text;
    // Either outcome counts as gone: the read fails, or it succeeds with an empty text.
    EXPECT_FALSE(Option()->ReadColumnOption(QStringLiteral("TFilterCollection"), text) && !text.isEmpty());
    EXPECT_EQ(changes, 3);

    // Without a designer installed the designer counts as cancelled.
    items[8].OnClick(items[8]);
    EXPECT_EQ(changes, 3);
}

TEST_F(ColumnSet, DesignerConfirmedReplacesAndSavesTheLayout)
{
    auto list = listWithColumns(2);
    ComPtr<IColumnsAble> columns = list->GetColumnsAble();
    // The designer works directly on the column set. Returning true confirms the change, and save
    // asks for the layout to be stored as well. SetColumnDesigner hands back the designer
    // installed before.
    TColumnDesigner previous = SetColumnDesigner([](IColumnsAble* c, bool& save) {
        TCellColumns cols = c->GetColumns();
        cols[1].DisplayCaption = QStringLiteral("改");
        c->SetColumns(cols);
        save = true;
        return true;
    });
    // EXPECT rather than ASSERT: a failed check goes on to the next line, so the previous designer
    // is still put back and does not stay replaced for later tests.
    EXPECT_EQ(columns->DesignColumns(), 0);
    SetColumnDesigner(previous);
    QString text;
    ASSERT_TRUE(Option()->ReadColumnOption(QStringLiteral("TFilterCollection"), text));
    EXPECT_TRUE(text.contains(QStringLiteral("<DisplayCaptions>\r\n改</DisplayCaptions>")));
}

TEST_F(ColumnSet, OrderedMenuFollowsTheHeaderOrder)
{
    auto list = listWithColumns(3);
    ComPtr<IColumnsAble> columns = list->GetColumnsAble();
    TMenuItemDynArray items;
    // The list gives the column for each header position, so the first item stands for column 1.
    // Unlike the plain menu, this one has no sum submenu.
    columns->BuildColumnMenuOrdered(items, {1, 0, 2}, {});
    QStringList names;
    for (const TMenuItem& m : items) names << m.Caption;
    EXPECT_EQ(names, (QStringList{"列1", "列0", "列2", "-", "显示所有列(&A)", "重置显示列(&D)", "自定义显示列(&O)"}));
    // The item shows column 0; unticking it hides column 0.
    items[1].Checked = false;
    items[1].OnClick(items[1]);
    EXPECT_FALSE(columns->GetColumnVisible(0));
}

namespace {
// Stands in for a real header and records what is applied to it. Captions are set by index, so an
// entry must exist or be added before SetCaption reaches it.
class TListColumnsStub : public TListColumns {
public:
    int Count() const override { return int(captions.size()); }
    void Add() override { captions << QString(); }
    void SetCaption(int i, const QString& c) override { captions[i] = c; }
    void SetImageIndex(int, int image) override { lastImage = image; }
    void Delete(int i) override { captions.removeAt(i); }
    void SetColumnOrder(const QList<int>& o) override { order = o; }
    QStringList captions;
    QList<int> order;
    // Starts at a value other than the expected -1, so the check fails if SetImageIndex is never
    // called.
    int lastImage = 0;
};
}  // namespace

TEST_F(ColumnSet, ApplyToListColumnsReusesAddsAndDeletes)
{
    auto list = listWithColumns(3, {0, 1, 0});
    ComPtr<IColumnsAble> columns = list->GetColumnsAble();
    TListColumnsStub header;
    header.captions = {"x", "y", "z", "w"};
    // Column 1 is hidden, leaving two columns for four header entries: the first two are given new
    // captions and the other two are deleted. The order argument goes to the header separately and
    // does not rearrange the captions.
    EXPECT_EQ(columns->ApplyToListColumnsOrdered(header, {1, 0}), 0);
    EXPECT_EQ(header.captions, (QStringList{"列0", "列2"}));
    EXPECT_EQ(header.order, (QList<int>{1, 0}));
    EXPECT_EQ(header.lastImage, -1);
}

TEST_F(ColumnSet, ModesRebuildTheListWhenTheModeChanges)
{
    auto a = listWithColumns(2);
    auto b = listWithColumns(5);
    ComPtr<IColumnsAble> modeA = a->GetColumnsAble();
    ComPtr<IColumnsAble> modeB = b->GetColumnsAble();
    auto owner = listWithColumns(1);
    // The modes are passed as raw pointers. The smart pointers holding them are declared earlier
    // and so outlive this object.
    TMutiColumnsAbleOp multi(static_cast<ICollection*>(owner.get()), {modeA.get(), modeB.get()});
    EXPECT_EQ(multi.EnsureColumns(), 0);
    EXPECT_EQ(multi.GetColumns().size(), 2);
    // Changing the mode drops the loaded state, so the next EnsureColumns rebuilds from the second
    // list. Without that the two columns of the first mode would remain.
    multi.SetMode(1);
    EXPECT_FALSE(multi.IsLoaded());
    EXPECT_EQ(multi.EnsureColumns(), 0);
    EXPECT_EQ(multi.GetColumns().size(), 5);
    EXPECT_EQ(multi.GetOptionKey(), QStringLiteral("TFilterCollection"));
    multi.SetMode(7);
    // A mode number outside the given list is accepted by SetMode, but it has no columns behind it
    // and loading reports 1.
    EXPECT_EQ(multi.GetModeColumns(), nullptr);
    EXPECT_EQ(multi.LoadColumns(), 1);
}

TEST(ColumnSetAssertion, ControllerWithoutClassIdentityIsRefused)
{
    TColumnsSpecPtr spec = MakeColumns({"a"});
    ComPtr<IRichListItem> row(new TTestRow(spec, {1}));
    try {
        // The constructor itself must throw, because the row does not provide the interface it
        // asks for. FAIL leaves the test by returning, not by throwing, so the catch block cannot
        // hide it.
        TDesignAbleCellsetColumnsAbleOp op(row.get());
        FAIL() << "no assertion";
    } catch (const EAssertionFailed& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TTestRow类不支持IParentUniqueElement接口")));
    }
}

}  // namespace ColumnsAbleTestFile
