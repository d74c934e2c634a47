/*
 * Checks how a folder operation turns a folder's sub-folders and documents into one table: its row
 * order, result codes, column layout, searches, sorting, sums and filtering. The fixture holds a
 * root folder and one three-column spec that the document rows share. Tests put rows straight into
 * the child collections and then call Synchronize, which builds the operation's own row list; the
 * cell set reads that list, not the collections. EnsureColumns settles the layout before the
 * column mode and visible count are read. The ID, text and state searches work without a prior
 * Synchronize, as they walk the folder tree itself.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QPoint>
#include <QRect>

#include "FolderTestSupport.h"
#include "ListTestSupport.h"
#include "core/CellValues.h"
#include "support/RecordingCellView.h"

namespace FolderOpTestFile {

using namespace listtest;
using namespace foldertest;

namespace {

class FolderOp : public ::testing::Test {
protected:
    FolderOp()
        : spec(MakeColumns({"编号", "名称", "金额"}, {0, 0, CellFlags::Money | CellFlags::Summed})),
          root(new TTestFolder(QStringLiteral("根")))
    {
    }

    // Values go in the order of the spec's columns, and the first one also serves as the row's
    // caption, which captions() and idsOf() read back. The row enters the collection only; the
    // operation's list takes it up at the next Synchronize.
    ComPtr<TTestRow> addDocument(TTestFolder* folder, QList<Variant> values)
    {
        ComPtr<TTestRow> row(new TTestRow(spec, std::move(values)));
        folder->AddDocument(static_cast<IRichListItem*>(row.get()));
        return row;
    }
    ComPtr<TTestFolder> addFolder(TTestFolder* parent, const QString& caption)
    {
        // Callers may drop the returned pointer, because the parent's list keeps the new folder
        // alive.
        ComPtr<TTestFolder> folder(new TTestFolder(caption));
        parent->AddSubFolder(folder.get());
        return folder;
    }
    ICellSet* cellset() { return root->Op(); }
    QStringList captions()
    {
        QStringList texts;
        ComPtr<IInterfaceList> rows = cellset()->GetItems();
        // Folder rows and document rows are both read through IElement. The result is used
        // unchecked, so a row put into a folder here has to answer that interface.
        for (int i = 0; i < rows->Count(); ++i) texts << query<IElement>(rows->Get(i))->GetCaption();
        return texts;
    }

    // Declared first, so it is set up before the spec and the root folder and torn down after
    // them.
    TScopedOption option;
    TColumnsSpecPtr spec;
    ComPtr<TTestFolder> root;
};

// Returns the captions in list order. An object that does not answer IInterfaceList gives an empty
// result, so a wrong search result shows as a failed comparison rather than a null access.
QStringList idsOf(IInterface* list)
{
    QStringList texts;
    auto items = query<IInterfaceList>(list);
    for (int i = 0; items && i < items->Count(); ++i) texts << query<IElement>(items->Get(i))->GetCaption();
    return texts;
}

}  // namespace

// Documents and folders are added in turn, so the expected order can only come from grouping.
// Within each group the order of adding stays: document "2" comes before "1", which shows that
// Synchronize does not sort.
TEST_F(FolderOp, SubFoldersComeFirstThenTheDocuments)
{
    addDocument(root.get(), {2, "乙", 20});
    addFolder(root.get(), QStringLiteral("子一"));
    addDocument(root.get(), {1, "甲", 10});
    addFolder(root.get(), QStringLiteral("子二"));

    ASSERT_EQ(root->Op()->Synchronize(0, nullptr), 0);
    EXPECT_EQ(root->Op()->IsSynchronized(), 1);
    EXPECT_EQ(captions(), (QStringList{"子一", "子二", "2", "1"}));

    // Documents present: their columns; a folder row shows its caption in
    // column 0 only, flagged as text.
    ComPtr<IColumnsAble> columns = cellset()->GetColumnsAble();
    columns->EnsureColumns();
    EXPECT_EQ(root->Op()->ColumnsOp()->Mode(), 0);
    EXPECT_EQ(columns->GetVisibleCount(), 3);
    EXPECT_EQ(ColumnTexts(cellset(), 0), (QStringList{"子一", "子二", "2", "1"}));
    EXPECT_EQ(ColumnTexts(cellset(), 1), (QStringList{"", "", "乙", "甲"}));
    // Arguments are column, then row. Column 2 holds money for documents, but row 0 is a
    // sub-folder, so its cell is plain text; row 2 is the first document and gets the column's own
    // flags.
    EXPECT_EQ(cellset()->GetCellFlags(2, 0), CellFlags::MultiLine);
    EXPECT_EQ(cellset()->GetCellFlags(2, 2), CellFlags::Money | CellFlags::Summed);
    // The list function's integer of a cell is its flags, not its value.
    EXPECT_EQ(root->Op()->GetCellInteger(QPoint(2, 3)), CellFlags::Money | CellFlags::Summed);
    // Rich values come from the rows' titles.
    Variant rich;
    cellset()->GetRichCellValue(1, 3, rich);
    EXPECT_EQ(VarToStr(rich), QStringLiteral("<b>甲</b>"));
    // Rows outside the list read as empty texts.
    Variant outside(42);
    // The variant starts as 42, so the checks below prove that the call overwrote it. Row 9 is
    // past the four rows of the list.
    cellset()->GetCellValue(0, 9, outside);
    EXPECT_EQ(outside.type(), VarType::String);
    EXPECT_EQ(VarToStr(outside), QString());
    EXPECT_EQ(cellset()->GetCaption(), QStringLiteral("根"));
    EXPECT_EQ(cellset()->GetID(), root->GetID());
}

// A part of the folder that cannot be read (its own row, its sub-folders or
// its documents) fails the whole folder, whatever the other parts answer:
// the folder's list is never taken for read and shown as if it held what
// the parts that did read hold.
TEST_F(FolderOp, APartThatFailsToReadFailsTheFolder)
{
    // The three codes are what the loaders will answer. Failures are negative and a code of 1 is
    // not a failure, so taking the largest number would be wrong: with 1 and E_FAIL it would give
    // 1 and hide the failed part.
    struct Case {
        const char* failing;
        int row, subFolders, documents;
    };
    const Case cases[] = {
        {"documents", 0, 0, E_FAIL},
        {"sub-folders", 0, E_FAIL, 0},
        {"own row", E_FAIL, 0, 0},
        {"documents, own row without one", 1, 0, E_FAIL},
        {"own row, documents without a statement", E_FAIL, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        ComPtr<TTestFolder> folder(new TTestFolder(QStringLiteral("根")));
        // The document is there so that a list rebuilt in spite of the failure would show one row;
        // with an empty folder the count check below would prove nothing.
        addDocument(folder.get(), {1, "甲", 10});
        folder->Loader()->result = c.row;
        // Child collections start in state 1, as already read. The documents are left in that
        // state, yet their failure has to be noticed, so the operation must ask them to load
        // whatever their state says.
        folder->SubFolders()->state = 0;
        folder->SubFolders()->loadResult = c.subFolders;
        folder->Documents()->loadResult = c.documents;
        const int code = folder->Op()->Synchronize(0, nullptr);
        EXPECT_TRUE(Failed(code)) << code;
        EXPECT_EQ(folder->Op()->IsSynchronized(), 2) << "the folder's state is not that its last read failed";
        EXPECT_EQ(folder->Op()->GetItems()->Count(), 0) << "rows shown as if the folder were read";
    }
    // Read again once every part reads: the folder is read.
    root->Loader()->result = E_FAIL;
    // Added once, before the failing read. The single caption at the end shows that the failed
    // attempt left no row behind to be doubled by the second read.
    addDocument(root.get(), {1, "甲", 10});
    ASSERT_TRUE(Failed(root->Op()->Synchronize(0, nullptr)));
    root->Loader()->result = 0;
    EXPECT_EQ(root->Op()->Synchronize(0, nullptr), 0);
    EXPECT_EQ(root->Op()->IsSynchronized(), 1);
    EXPECT_EQ(captions(), QStringList{"1"});
}

// The mode is -1 for an empty folder, 1 when it holds only sub-folders and 0 as soon as it holds a
// document. It is worked out from the child collections at the moment the columns are requested,
// not from the rows of the last Synchronize.
TEST_F(FolderOp, ColumnModeFollowsWhatTheFolderHolds)
{
    // Empty: no columns, no rows, nothing to sum.
    ASSERT_EQ(root->Op()->Synchronize(0, nullptr), 0);
    ComPtr<IColumnsAble> columns = cellset()->GetColumnsAble();
    columns->EnsureColumns();
    EXPECT_EQ(root->Op()->ColumnsOp()->Mode(), -1);
    EXPECT_EQ(columns->GetVisibleCount(), 0);
    EXPECT_EQ(cellset()->GetItems()->Count(), 0);
    EXPECT_FALSE(cellset()->CanSum());
    EXPECT_EQ(cellset()->GetRangeSumText(0, 0), QString());
    EXPECT_EQ(cellset()->GetTotalSumText(), QString());

    // Only sub-folders: the folders' own columns.
    addFolder(root.get(), QStringLiteral("子一"));
    // The pointer is kept because the collection is cleared below and the same document is added
    // again later.
    ComPtr<TTestRow> doc = addDocument(root.get(), {7, "文", 1});
    root->Op()->Synchronize(0, nullptr);
    // Clearing after Synchronize leaves the operation's list with both rows while the documents
    // collection is empty. The folder columns are thus shown over a list that still holds a
    // document row.
    root->Documents()->GetItems()->Clear();
    columns = cellset()->GetColumnsAble();
    columns->EnsureColumns();
    EXPECT_EQ(root->Op()->ColumnsOp()->Mode(), 1);
    EXPECT_EQ(columns->GetColumnCaption(1), QStringLiteral("类型"));
    // A document row left in the list shows only its first column.
    EXPECT_EQ(ColumnTexts(cellset(), 0), (QStringList{"子一", "7"}));
    EXPECT_EQ(ColumnTexts(cellset(), 1), (QStringList{"文件夹", ""}));
    EXPECT_EQ(cellset()->GetCellFlags(0, 0), CellFlags::MultiLine);

    // The first document brings the document columns at the next request.
    root->AddDocument(static_cast<IRichListItem*>(doc.get()));
    columns = cellset()->GetColumnsAble();
    columns->EnsureColumns();
    EXPECT_EQ(root->Op()->ColumnsOp()->Mode(), 0);
    EXPECT_EQ(columns->GetColumnCaption(1), QStringLiteral("名称"));
}

TEST_F(FolderOp, TheWorstOfTheThreeLoadsDecides)
{
    // A failure outranks a positive code, and a positive code outranks 0. The row list is rebuilt
    // only if the three loads all answer 0; for instance 0, 1, 0 gives 1 and leaves the list
    // empty.
    struct Case {
        int own, subFolders, documents;
        int expected;
        bool rebuilt;
    };
    const Case cases[] = {
        {0, 0, 0, 0, true},
        // A failure (a negative code) is the worst: the folder's read failed.
        {E_FAIL, 0, 0, E_FAIL, false},
        {0, E_FAIL, E_FAIL, E_FAIL, false},
        {0, 1, 0, 1, false},
        {0, 0, 2, 2, false},
        {1, E_FAIL, 0, E_FAIL, false},
    };
    for (const Case& c : cases) {
        ComPtr<TTestFolder> folder(new TTestFolder(QStringLiteral("夹")));
        ComPtr<TTestFolder> sub(new TTestFolder(QStringLiteral("子")));
        // One sub-folder, so a rebuilt list has exactly one row and an untouched one has none.
        folder->AddSubFolder(sub.get());
        folder->Loader()->state = 0;
        folder->Loader()->result = c.own;
        folder->SubFolders()->state = 0;
        folder->SubFolders()->loadResult = c.subFolders;
        folder->Documents()->state = 0;
        folder->Documents()->loadResult = c.documents;
        EXPECT_EQ(folder->Op()->Synchronize(0, nullptr), c.expected) << c.own << c.subFolders << c.documents;
        // All three ran.
        EXPECT_EQ(folder->Loader()->loads, 1);
        EXPECT_EQ(folder->SubFolders()->loads, 1);
        EXPECT_EQ(folder->Documents()->loads, 1);
        EXPECT_EQ(folder->Op()->GetItems()->Count(), c.rebuilt ? 1 : 0);
        // State 1 means read and 2 means the last read failed. A positive code, such as 2 from the
        // documents, is neither, so the state stays 0.
        EXPECT_EQ(folder->Op()->IsSynchronized(), c.rebuilt ? 1 : Failed(c.expected) ? 2 : 0);
    }
    // Writing back is not offered.
    EXPECT_EQ(root->Op()->Synchronize(1, nullptr), 1);
    EXPECT_FALSE(root->Op()->NeedsRefresh());
    root->Op()->SetSynchronized(2);
    EXPECT_EQ(root->Op()->IsSynchronized(), 2);
}

// The wanted document lies two levels down, in a folder whose documents count as not yet loaded,
// so the search has to load on its way. One variable receives the results of all the calls.
TEST_F(FolderOp, FindByIDSearchesTheWholeSubTree)
{
    addDocument(root.get(), {1, "根里", 0});
    ComPtr<TTestFolder> sub = addFolder(root.get(), QStringLiteral("子"));
    ComPtr<TTestFolder> subSub = addFolder(sub.get(), QStringLiteral("孙"));
    ComPtr<TTestRow> deep = addDocument(subSub.get(), {3, "深处", 0});
    subSub->Documents()->state = 0;  // not loaded yet: FindByID loads it

    ComPtr<IInterface> found;
    EXPECT_EQ(root->Op()->FindByID(deep->GetID(), found), 0);
    EXPECT_TRUE(SameObject(found.get(), static_cast<IRichListItem*>(deep.get())));
    EXPECT_EQ(subSub->Documents()->loads, 1);

    EXPECT_EQ(root->Op()->GetItemByID(deep->GetID(), found), 0);
    EXPECT_TRUE(SameObject(found.get(), static_cast<IRichListItem*>(deep.get())));

    // The variable still holds the document from the call before. A miss must return 1 and also
    // clear it, or a caller could take the old hit for a new one.
    EXPECT_EQ(root->Op()->FindByID(TGUID::create(), found), 1);
    EXPECT_FALSE(found);
    // The sub-folders themselves are not what is searched.
    EXPECT_EQ(root->Op()->FindByID(sub->GetID(), found), 1);
}

// Expected order: a folder's own documents, then each sub-folder with everything below it. So
// "甲三", two levels down, comes before "甲四" in the second sub-folder; a level-by-level walk would
// swap them. Rows are added deepest first, so the order of adding cannot pass for it. The folders'
// captions match too but are not hits.
TEST_F(FolderOp, TextSearchCollectsDocumentsDepthFirst)
{
    ComPtr<TTestFolder> sub = addFolder(root.get(), QStringLiteral("甲夹"));
    ComPtr<TTestFolder> subSub = addFolder(sub.get(), QStringLiteral("甲孙"));
    ComPtr<TTestFolder> sub2 = addFolder(root.get(), QStringLiteral("乙夹"));
    // The test rows match on their first column.
    addDocument(subSub.get(), {"甲三", 3, 0});
    addDocument(sub.get(), {"甲二", 2, 0});
    addDocument(root.get(), {"甲一", 1, 0});
    addDocument(root.get(), {"乙九", 9, 0});
    addDocument(sub2.get(), {"甲四", 4, 0});

    ComPtr<IInterface> hits;
    ASSERT_EQ(root->Op()->FilterByText(QStringLiteral("甲"), hits, nullptr), 0);
    EXPECT_EQ(idsOf(hits.get()), (QStringList{"甲一", "甲二", "甲三", "甲四"}));

    ComPtr<TTestRow> flagged = addDocument(subSub.get(), {"标", 5, 0});
    const TGUID state = TGUID::create();
    // The state is a fresh identifier, so this row alone can match; the list left in hits by the
    // text search must be replaced.
    flagged->SetState(state);
    ASSERT_EQ(root->Op()->FilterByState(state, hits, nullptr), 0);
    EXPECT_EQ(idsOf(hits.get()), (QStringList{"标"}));
}

TEST_F(FolderOp, SortsByTheSourceColumnsAndTellsTheViews)
{
    addDocument(root.get(), {2, "乙", 20});
    addDocument(root.get(), {10, "甲", 5});
    addDocument(root.get(), {1, "丙", 7});
    ComPtr<RecordingCellView> view(new RecordingCellView);
    // Connected before the first Synchronize, so the count checked below covers that call as well
    // as the sort.
    root->Advise(static_cast<ICellView*>(view.get()));
    root->Op()->Synchronize(0, nullptr);
    cellset()->GetColumnsAble()->EnsureColumns();

    ComPtr<TTestProgress> progress(new TTestProgress);
    // Ascending by amount: 5, 7, 20 belong to the documents 10, 1, 2.
    EXPECT_EQ(root->Op()->SortByColumns({2}, false, progress.get()), 0);
    EXPECT_EQ(ColumnTexts(cellset(), 0), (QStringList{"10", "1", "2"}));
    EXPECT_EQ(progress->tasks, QStringList{"数据排序"});
    EXPECT_EQ(progress->open, 0);
    EXPECT_EQ(view->synced, 1);
    // Descending by number, not by text: as texts "2" would come before "10".
    EXPECT_EQ(root->Op()->SortByColumns({0}, true, nullptr), 0);
    EXPECT_EQ(ColumnTexts(cellset(), 0), (QStringList{"10", "2", "1"}));

    // Resort follows the column set's sort column and direction.
    ComPtr<IColumnsAble> columns = cellset()->GetColumnsAble();
    // This sets the sort column only in the column set; the rows take the new order when Resort
    // reads it.
    columns->SortByDisplayColumn(1);
    EXPECT_EQ(root->Op()->Resort(nullptr), 0);
    // Texts sort in the program's locale (Chinese): by pinyin, bǐng jiǎ yǐ.
    EXPECT_EQ(ColumnTexts(cellset(), 1), (QStringList{"丙", "甲", "乙"}));
}

TEST_F(FolderOp, SumsAndWidths)
{
    addFolder(root.get(), QStringLiteral("子"));
    addDocument(root.get(), {1, "甲", Currency::fromDouble(10.5)});
    addDocument(root.get(), {2, "乙", Currency::fromInt(2)});
    root->Op()->Synchronize(0, nullptr);
    cellset()->GetColumnsAble()->EnsureColumns();

    Variant sum;
    ComPtr<TTestProgress> progress(new TTestProgress);
    // The sub-folder in row 0 adds nothing, so the sum is 10.5 + 2 = 12.5. The call returns false
    // although the sum was filled in, so the return value is not a sign of success.
    EXPECT_FALSE(root->Op()->SumColumn(0, 2, sum, progress.get()));
    EXPECT_EQ(sum.toCurrency(), Currency::fromDouble(12.5));
    EXPECT_EQ(progress->tasks, QStringList{"求和"});
    // A rectangle with equal corners covers one cell: column 2, row 2, the second document's
    // amount.
    root->Op()->SumSelection(QRect(QPoint(2, 2), QPoint(2, 2)), sum);
    EXPECT_EQ(sum.toCurrency(), Currency::fromInt(2));
    // Only the folder row: nothing numeric.
    root->Op()->SumSelection(QRect(QPoint(2, 0), QPoint(2, 0)), sum);
    // With no number in the selection the result is a text rather than a zero amount, and the 2
    // from the call before is gone.
    EXPECT_EQ(sum.type(), VarType::String);

    const QFont font;
    QFontMetrics metrics{font};
    // Short cells: never narrower than "AAAAAAA".
    EXPECT_EQ(root->Op()->CalcColumnWidth(font, 0), metrics.horizontalAdvance(QStringLiteral("AAAAAAA")));
    // No cell holds a line break, so both ways of measuring must agree.
    EXPECT_EQ(root->Op()->CalcColumnWidthMultiLine(font, 0), root->Op()->CalcColumnWidth(font, 0));
}

// The text may stand anywhere in the cell for fkLike, so "甲" keeps "甲" and "甲乙". The sub-folder
// drops out because its cell in column 1 is empty.
TEST_F(FolderOp, FilterKeepsTheMatchingRowsInANewFilterList)
{
    addFolder(root.get(), QStringLiteral("子"));
    addDocument(root.get(), {1, "甲", 10});
    addDocument(root.get(), {2, "乙", 20});
    addDocument(root.get(), {3, "甲乙", 30});
    root->Op()->Synchronize(0, nullptr);

    TCellsetFilterData filter;
    filter.Column = 1;
    filter.Kind = fkLike;
    filter.Text = QStringLiteral("甲");
    ComPtr<IInterface> result;
    ASSERT_EQ(root->Op()->Filter(filter, nullptr, result), 0);
    auto list = query<ICollection>(result);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetCaption(), QStringLiteral("搜索过滤结果"));
    EXPECT_EQ(idsOf(list->GetItems().get()), (QStringList{"1", "3"}));
    // The result shows the folder's column layout.
    EXPECT_EQ(query<ICellSet>(result)->GetColumnsAble()->GetColumns(), root->Op()->ColumnsOp()->GetColumns());
}

}  // namespace FolderOpTestFile
