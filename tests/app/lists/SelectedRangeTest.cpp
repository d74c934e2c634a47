/*
 * Tests for the object that NewSelectedRange builds from a list of elements and an optional column
 * set, and that SelectedRangeOfView builds from a view. The tests make rows, wrap them in a range
 * and then query the range for an interface. For a single element the answer can be that element's
 * own interface; for several, the range answers itself or the query comes back empty. Menu
 * commands are fetched with menuOf and clicked by position, so a change in the menu's order breaks
 * the tests that index into it. Answers to message boxes are scripted before the click that raises
 * them.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "framework/opclass/FolderTestSupport.h"
#include "framework/opclass/ListTestSupport.h"
#include "app/LifeManager.h"
#include "framework/opclass/CellsetOP.h"
#include "framework/opclass/SelectedRange.h"
#include "platform/MsgBox.h"

namespace SelectedRangeTestFile {

using namespace listtest;

namespace {

// A row that edits itself.
class TEditRow : public Implements<TTestRow, IEditable> {
public:
    using Implements::Implements;
    ZELVO_CLASS(TEditRow)
    int Edit() override { return ++edits, 0; }
    // Counts the calls, so a test can tell that Edit on the range's interface reached this very
    // row.
    int edits = 0;
};

// A view with a selection and the list it shows.
class TSelectionView : public Implements<TInterfacedObject, ICellView> {
public:
    // Both arguments are kept in ComPtr members, so a caller may pass the pointer of a temporary,
    // as the empty selection further down does.
    TSelectionView(IInterfaceList* selected, ICellSet* shown) : m_selected(selected), m_shown(shown) {}
    ZELVO_CLASS(TSelectionView)
    ComPtr<IInterfaceList> GetSelectedElements() override { return m_selected; }
    ComPtr<ICellSet> GetCellSet() override { return m_shown; }
    void SyncItemCount() override {}
    void RebuildColumns() override {}

private:
    ComPtr<IInterfaceList> m_selected;
    ComPtr<ICellSet> m_shown;
};

class SelectedRange : public ::testing::Test {
protected:
    // Two columns, number then name; the rows made below give their values in the same order.
    SelectedRange() : spec(MakeColumns({"编号", "名称"})) {}

    ComPtr<TDelRow> delRow(const QString& name)
    {
        return ComPtr<TDelRow>(new TDelRow(spec, {1, name}));
    }
    ComPtr<TTestRow> plainRow(const QString& name) { return ComPtr<TTestRow>(new TTestRow(spec, {2, name})); }
    // The elements arrive as raw pointers, often from temporaries that die with the calling
    // statement. After that only the references held by the list, and by whatever took the list
    // over, keep the rows alive.
    static ComPtr<IInterfaceList> listOf(std::initializer_list<IInterface*> items)
    {
        ComPtr<IInterfaceList> list = NewInterfaceList();
        for (IInterface* i : items) list->Add(i);
        return list;
    }
    static TMenuItemDynArray menuOf(IInterface* range)
    {
        TMenuItemDynArray items;
        // The interface ID tells the range who is asking. ICellView::IID brings the range's
        // command menu, while IPrintAble::IID brings a different one, as the first test shows. The
        // empty lambda fills the callback argument, which no test here relies on.
        query<IContextMenuAble>(range)->GetMenuItems(items, ICellView::IID, [] {});
        return items;
    }

    TScopedOption option;
    TColumnsSpecPtr spec;
};

// Every row enters a list by the same interface path. Pointers to different interfaces of one
// object may differ in address, so the tests compare identity with SameObject and not with ==.
IInterface* asRow(TTestRow* row) { return static_cast<IRichListItem*>(row); }

}  // namespace

TEST_F(SelectedRange, MenuOfSixCommands)
{
    ComPtr<IInterface> range = NewSelectedRange(listOf({asRow(plainRow("甲").get())}).get(), nullptr);
    const TMenuItemDynArray items = menuOf(range.get());
    QStringList captions;
    for (const TMenuItem& m : items) captions << m.Caption;
    // The separators are items too and take up positions: copy is 0, delete 2 and the spreadsheet
    // commands 4 and 5. The other tests index by these numbers, so a new command in between shifts
    // them. The copy caption ends in a space.
    EXPECT_EQ(captions, (QStringList{"复制 ", "-", "删除", "-", "用电子表格程序分析(&E)",
                                     "保存为Excel Xml电子表格(&S)"}));
    EXPECT_TRUE(items[0].Enabled);
    // A plain row has no delete, yet the command stays in the menu, only disabled.
    EXPECT_FALSE(items[2].Enabled);
    EXPECT_TRUE(items[4].Enabled);
    EXPECT_TRUE(items[5].Enabled);

    // The print preview gets the list's own menu.
    TMenuItemDynArray printItems;
    query<IContextMenuAble>(range)->GetMenuItems(printItems, IPrintAble::IID, [] {});
    ASSERT_FALSE(printItems.isEmpty());
    EXPECT_EQ(printItems[0].Caption, QStringLiteral("显示列"));
}

TEST_F(SelectedRange, DeleteGoesToTheOneElementOrToAllAtOnce)
{
    // One deletable element: its own delete, without the multi-item question.
    {
        // No answer is scripted, as no box is expected; the count of 0 below proves that.
        plat::ScriptedMessageBoxes boxes;
        ComPtr<TDelRow> one = delRow("甲");
        ComPtr<IInterface> range = NewSelectedRange(listOf({asRow(one.get())}).get(), nullptr);
        auto del = query<IDelAble>(range);
        ASSERT_TRUE(del);
        // The query yields the row's own delete interface, not one of the range's that forwards to
        // it.
        EXPECT_TRUE(SameObject(del.get(), asRow(one.get())));
        TMenuItemDynArray items = menuOf(range.get());
        ASSERT_TRUE(items[2].Enabled);
        items[2].OnClick(items[2]);
        EXPECT_TRUE(one->deleted);
        // The element ran its normal delete. In the two-element case the flag is true, because
        // there the range has already asked the question for all of them.
        EXPECT_FALSE(one->deletedSilently);
        EXPECT_EQ(boxes.count(), 0);
    }
    // Two elements, neither deletable: no delete at all.
    {
        ComPtr<IInterface> range =
            NewSelectedRange(listOf({asRow(plainRow("甲").get()), asRow(plainRow("乙").get())}).get(), nullptr);
        EXPECT_FALSE(Supports<IDelAble>(range));
        EXPECT_FALSE(menuOf(range.get())[2].Enabled);
    }
    // Two elements, one deletable: one question counting both, one deleted.
    {
        // The one scripted answer, Yes, must be in place before the click, since the question
        // comes up inside OnClick.
        plat::ScriptedMessageBoxes boxes({IDYES});
        ComPtr<TDelRow> deletable = delRow("甲");
        ComPtr<TTestRow> other = plainRow("乙");
        ComPtr<IInterface> range = NewSelectedRange(listOf({asRow(deletable.get()), asRow(other.get())}).get(), nullptr);
        TMenuItemDynArray items = menuOf(range.get());
        ASSERT_TRUE(items[2].Enabled);
        items[2].OnClick(items[2]);
        ASSERT_EQ(boxes.count(), 1);
        // The count is the size of the selection, not the number that can be deleted: 2 here,
        // though only 甲 goes.
        EXPECT_EQ(boxes.last().text, QStringLiteral("确认要删除这 2 项\r\n警告:该操作不可恢复!"));
        EXPECT_TRUE(deletable->deleted);
        EXPECT_TRUE(deletable->deletedSilently);
    }
}

TEST_F(SelectedRange, SingleElementCapabilities)
{
    ComPtr<TEditRow> editable(new TEditRow(spec, {1, "甲"}));
    ComPtr<foldertest::TTestFolder> folder(new foldertest::TTestFolder(QStringLiteral("夹")));
    struct Case {
        const char* name;
        ComPtr<IInterfaceList> items;
        bool editable;
        bool isFolder;
    };
    // With two elements neither capability is offered, although one of them could be edited and
    // the other is a folder. The editable row is shared by the first and third case.
    const Case cases[] = {
        {"one editable", listOf({asRow(editable.get())}), true, false},
        {"one folder", listOf({foldertest::AsFolder(folder.get())}), false, true},
        {"two", listOf({asRow(editable.get()), foldertest::AsFolder(folder.get())}), false, false},
        {"none", NewInterfaceList(), false, false},
    };
    for (const Case& c : cases) {
        ComPtr<IInterface> range = NewSelectedRange(c.items.get(), nullptr);
        auto edit = query<IEditable>(range);
        EXPECT_EQ(bool(edit), c.editable) << c.name;
        if (edit) {
            edit->Edit();
            // Exactly 1, because only the first case in the table yields an editable range. A
            // second such case would raise the shared row's counter to 2 and fail here.
            EXPECT_EQ(editable->edits, 1);
        }
        auto f = query<IFolder>(range);
        EXPECT_EQ(bool(f), c.isFolder) << c.name;
        if (f) {
            EXPECT_TRUE(SameObject(f.get(), foldertest::AsFolder(folder.get())));
        }
        // The range's own list operation always drags and carries data.
        EXPECT_TRUE(Supports<IDataObject>(range)) << c.name;
        EXPECT_TRUE(Supports<IDropSource>(range)) << c.name;
    }
}

TEST_F(SelectedRange, CopyIsTheElementsOwnOrTheTableOfTheRows)
{
    // An element that copies itself (a list) is copied its own way.
    ComPtr<TFilterCollection> inner = MakeList(MakeRows(spec, {{1, "甲"}}).get());
    ComPtr<IInterface> range = NewSelectedRange(listOf({static_cast<ICollection*>(inner.get())}).get(), nullptr);
    auto copy = query<ICopyToClipboardAAble>(range);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(SameObject(copy.get(), static_cast<ICollection*>(inner.get())));

    // Anything else: the one-row table in the range's columns.
    ComPtr<TTestRow> row = plainRow("乙");
    range = NewSelectedRange(listOf({asRow(row.get())}).get(), nullptr);
    copy = query<ICopyToClipboardAAble>(range);
    ASSERT_TRUE(copy);
    // A plain row brings no copy of its own, so the range hands out itself; for the inner list
    // above it handed out the list.
    EXPECT_TRUE(SameObject(copy.get(), range.get()));
    TMenuItemDynArray items = menuOf(range.get());
    items[0].OnClick(items[0]);
    ComPtr<IInterfaceList> copied = InterfaceListFromMimeData(QGuiApplication::clipboard()->mimeData());
    ASSERT_TRUE(copied);
    ASSERT_EQ(copied->Count(), 1);
    // The very row comes back from the clipboard data, not one rebuilt from the text.
    EXPECT_TRUE(SameObject(copied->Get(0).get(), asRow(row.get())));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("乙")));
    // The application's clipboard outlives the test, so its content is removed before later tests
    // run.
    QGuiApplication::clipboard()->clear();
}

TEST_F(SelectedRange, RangeOfAViewTakesTheColumnsTheUserSees)
{
    ComPtr<TFilterCollection> shown = MakeList(MakeRows(spec, {{1, "甲"}, {2, "乙"}}).get());
    ComPtr<ICellSet> cellset = CellSetOf(shown.get());
    ComPtr<IColumnsAble> columns = cellset->GetColumnsAble();
    // Hiding the number column makes the name display column 0. That is why ColumnTexts with index
    // 0 gives 乙, the name in row 1, and not its number 2.
    columns->SetColumnVisible(0, false);
    ComPtr<IInterfaceList> selected = NewInterfaceList();
    selected->Add(shown->GetItems()->Get(1).get());
    ComPtr<TSelectionView> view(new TSelectionView(selected.get(), cellset.get()));

    ComPtr<IInterface> range;
    SelectedRangeOfView(view.get(), range);
    ASSERT_TRUE(range);
    EXPECT_EQ(query<ICollection>(range)->GetItems()->Count(), 1);
    EXPECT_EQ(query<ICellSet>(range)->GetColumnsAble()->GetColumns(), columns->GetColumns());
    EXPECT_EQ(ColumnTexts(query<ICellSet>(range).get(), 0), QStringList{"乙"});
    EXPECT_EQ(query<ICollection>(range)->GetCaption(), QStringLiteral("搜索过滤结果"));

    // An empty selection: the view's columns, copy enabled, delete not.
    ComPtr<TSelectionView> empty(new TSelectionView(NewInterfaceList().get(), cellset.get()));
    SelectedRangeOfView(empty.get(), range);
    ASSERT_TRUE(range);
    EXPECT_EQ(query<ICellSet>(range)->GetColumnsAble()->GetColumns(), columns->GetColumns());
    TMenuItemDynArray items = menuOf(range.get());
    EXPECT_TRUE(items[0].Enabled);
    EXPECT_FALSE(items[2].Enabled);
}

TEST_F(SelectedRange, FactoryCopiesTheColumnSetsLayoutAndSort)
{
    ComPtr<TFilterCollection> shown = MakeList(MakeRows(spec, {{1, "甲"}, {2, "乙"}}).get());
    ComPtr<IColumnsAble> columns = CellSetOf(shown.get())->GetColumnsAble();
    // Sorting by a column other than the first makes the copied sort column distinguishable from a
    // default of 0.
    columns->SortByDisplayColumn(1);
    ComPtr<IInterface> range = NewSelectedRange(shown->GetItems().get(), columns.get());
    ComPtr<IColumnsAble> own = query<ICellSet>(range)->GetColumnsAble();
    EXPECT_EQ(own->GetColumns(), columns->GetColumns());
    EXPECT_EQ(own->GetSortColumn(), 1);
    EXPECT_EQ(own->GetSortDirection(), columns->GetSortDirection());
    // Without a column set the range reads its columns from its rows.
    range = NewSelectedRange(shown->GetItems().get(), nullptr);
    // The two columns of the fixture's spec, both visible.
    EXPECT_EQ(query<ICellSet>(range)->GetColumnsAble()->GetVisibleCount(), 2);
}

TEST_F(SelectedRange, EndedRangeKeepsAnEmptyList)
{
    ComPtr<TTestRow> row = plainRow("甲");
    ComPtr<TLifeManager> manager(new TLifeManager);
    ComPtr<IInterface> range = NewSelectedRange(listOf({asRow(row.get())}).get(), nullptr);
    auto life = query<ILifeELement>(range);
    ASSERT_TRUE(life);
    EXPECT_TRUE(SameObject(life->AsInterface(), range.get()));
    life->RegisterLife(manager.get());
    EXPECT_EQ(manager->Count(), 1);
    manager->EndAll();
    ComPtr<IInterfaceList> items = query<ICollection>(range)->GetItems();
    // The list must be there even after the end, so that a caller may ask for its count without a
    // null check.
    ASSERT_TRUE(items);
    EXPECT_EQ(items->Count(), 0);
    // Nothing single to hand out any more.
    EXPECT_FALSE(Supports<IDelAble>(range));
}

}  // namespace SelectedRangeTestFile
