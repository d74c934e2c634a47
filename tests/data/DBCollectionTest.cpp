/*
 * Tests list elements, which read rows from a query and turn each into an item. A read goes
 * through the list's SQL operation: GetListSQL supplies the query, ItemFromRow makes the items,
 * and finding and summing work on what was read. Views are attached by Bind or by the connection
 * point, and are told when a menu refresh or a deleted row changes the list. A list that has not
 * been read, or whose rows were dropped by the new command, has to be synchronized before its
 * items count.
 */
#include "data/ListFixture.h"
#include "data/opclass/CollectionOP.h"
#include "framework/opclass/DesignAbleCellsetOP.h"

namespace DBCollectionTestFile {

using namespace listfix;

namespace {

class DBCollection : public ListBook {};

QStringList captions(const TMenuItemDynArray& items)
{
    QStringList list;
    for (const TMenuItem& item : items) list << item.Caption;
    return list;
}

// The result points into items, so it holds until the array is filled again; null means no such
// caption.
const TMenuItem* findItem(TMenuItemDynArray& items, const QString& caption)
{
    for (TMenuItem& item : items)
        if (item.Caption == caption) return &item;
    return nullptr;
}

IInterface* asIntf(TDBListElement* l) { return static_cast<IViewElement*>(l); }

TEST_F(DBCollection, IsAListElementOfItsKind)
{
    ComPtr<TTestList> l = list();
    EXPECT_EQ(l->GetTypeID(), kDBCollectionKind);
    EXPECT_EQ(l->GetTypeIID(), kDBCollectionImage);
    EXPECT_EQ(l->GetStatus(), 0);
    EXPECT_EQ(l->GetDescription(), QStringLiteral("台帐"));
    EXPECT_EQ(l->GetTypeCaption(), QStringLiteral("台帐"));
    EXPECT_TRUE(l->GetIconURL().endsWith(QStringLiteral("/FOLDER.BMP")));
    // Bound lists sit among the book's attached objects.
    EXPECT_GE(lbook->GetAttachedObjects()->IndexOf(asIntf(l.get())), 0);
    // l stays unbound after this, which is why the loop below asks two further lists.
    l->SetAccountBook(nullptr);
    EXPECT_LT(lbook->GetAttachedObjects()->IndexOf(asIntf(l.get())), 0);

    // The operations' interfaces answer for the list.
    ComPtr<TTestList> bound = list();
    ComPtr<TTestReadList> r = list<TTestReadList>();
    for (IInterface* target : {asIntf(bound.get()), asIntf(r.get())}) {
        for (const TGUID& iid : {ISynchronizationAble::IID, ICollection::IID, IDisActiveAble::IID, IDesignAbleCellset::IID,
                                 ICellSet::IID, IColumnsAble::IID, IHtmlAble::IID, IFilterAble::IID, IPrintAble::IID,
                                 IDataObject::IID, ICopyToClipboardAAble::IID, IInnerELement::IID,
                                 IUIConnectionPoint::IID, IAccountBookSyntax::IID, IContextMenuAble::IID}) {
            // A successful query adds a reference, so each pointer is released again; only the
            // answer matters here.
            void* p = nullptr;
            EXPECT_EQ(target->QueryInterface(iid, &p), S_OK) << iid.toString().toStdString();
            if (p) static_cast<IInterface*>(p)->Release();
        }
    }
    EXPECT_TRUE(Supports<IChartSeriesElement>(asIntf(r.get())));
    EXPECT_FALSE(Supports<IChartSeriesElement>(asIntf(l.get())));
    EXPECT_FALSE(Supports<INewable>(asIntf(r.get())));
}

TEST_F(DBCollection, VoucherListShowsAsAListOrAsTheVouchersPages)
{
    ComPtr<TTestList> l = list();
    ComPtr<IViewStyles> styles = query<IViewStyles>(asIntf(l.get()));
    ASSERT_TRUE(styles);
    EXPECT_EQ(styles->GetStyleNames(), QStringLiteral("列表模式\r\n单据模式"));
    struct Case {
        int style, pageKind;
        bool html;
    } cases[] = {{1, 0, true}, {0, 1, false}, {7, 1, false}};
    // Style 1 shows the pages and style 0 the rows. An unknown style such as 7 is kept as given
    // and falls back to the rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(styles->SetStyle(c.style), 0);
        EXPECT_EQ(styles->GetStyle(), c.style);
        EXPECT_EQ(l->GetPageKind(), c.pageKind);
        const ComPtr<IInterface> data = l->GetPageData().toInterface();
        // The very interface handed out for the list: its pages, or its rows.
        IInterface* expected = c.html ? static_cast<IInterface*>(query<IHtmlAble>(asIntf(l.get())).get())
                                      : static_cast<IInterface*>(query<IDesignAbleCellset>(asIntf(l.get())).get());
        EXPECT_EQ(data.get(), expected);
    }
    EXPECT_EQ(l->GetRightIndex(1), 1);
    EXPECT_EQ(l->GetRightIndex(2), -1);
}

TEST_F(DBCollection, SumsOnlyWhenTheFirstRowHasAnAmount)
{
    struct Case {
        const char* name;
        int rows;
        bool plain;
        bool sums;
    } cases[] = {{"empty", 0, false, false}, {"rows without amount", 2, true, false}, {"rows with amounts", 2, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty table, so the list holds just the rows of its own case.
        ASSERT_EQ(conn->Execute("delete from V_ListRow;"), S_OK);
        addRows(c.rows);
        ComPtr<TTestList> l = list();
        // Set before the read, since the read is what makes the row items.
        l->plainRows = c.plain;
        ASSERT_EQ(l->SqlOp()->Synchronize(0, nullptr), 0);
        // The sum interface is decided at the time of asking, from the first row: no row, or a
        // first row without an amount, gives null.
        ComPtr<ISumAble> sum = query<ISumAble>(asIntf(l.get()));
        EXPECT_EQ(bool(sum), c.sums);
        if (sum) {
            EXPECT_EQ(sum->GetSum(), Currency::fromDouble(4.5));
        }
    }
}

TEST_F(DBCollection, BindsOnlyCellsetSinks)
{
    ComPtr<TTestList> l = list();
    EXPECT_TRUE(l->CanBind(ICellsetAdviseSink::IID));
    EXPECT_FALSE(l->CanBind(ICellView::IID));
    EXPECT_FALSE(l->CanBind(TGUID()));
    ComPtr<RecordingCellView> view(new RecordingCellView);
    // CanBind goes by the interface ID, Bind by the object itself. The view comes in as an
    // ICellView, which CanBind refuses, and is still taken into the advise sinks of the cellset
    // operation.
    EXPECT_GE(l->Bind(static_cast<ICellView*>(view.get())), 0);
    EXPECT_EQ(l->CellsetOp()->AdviseSinks().size(), 1);
    EXPECT_EQ(l->Unbind(static_cast<ICellView*>(view.get())), 0);
    EXPECT_EQ(l->Bind(static_cast<IDisActiveAble*>(probe.get())), 1);  // no advise sink
}

TEST_F(DBCollection, FindItemLooksAmongTheRowsRead)
{
    addRows(2);
    // The base list: only the rows read.
    class Bare : public TDBCollection {
    public:
        ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override { return rowFrom(row); }
        QString GetListSQL() override { return QStringLiteral("select IID,SN,Amount from V_ListRow;"); }
    };
    ComPtr<Bare> l(new Bare);
    l->SetAccountBook(lbook.get());
    // Before the read the same ID is not found: a search does not start a read. Afterwards an ID
    // absent from the rows and the null ID give null.
    EXPECT_FALSE(l->FindItem(TGUID(2, 0, 0, {})));
    ASSERT_EQ(l->SqlOp()->Synchronize(0, nullptr), 0);
    EXPECT_TRUE(l->FindItem(TGUID(2, 0, 0, {})));
    EXPECT_FALSE(l->FindItem(TGUID(9, 0, 0, {})));
    EXPECT_FALSE(l->FindItem(TGUID()));
    // CanNew decides whether the list offers INewable at all.
    EXPECT_FALSE(l->CanNew());
    EXPECT_FALSE(Supports<INewable>(asIntf(l.get())));
}

TEST_F(DBCollection, CellViewMenuRefreshesAndTellsTheBoundViews)
{
    addRows(2);
    ComPtr<TTestList> l = list();
    ComPtr<RecordingCellView> view(new RecordingCellView);
    l->GetConnectionPoint()->Advise(static_cast<ICellView*>(view.get()));
    int changed = 0;
    TMenuItemDynArray items;
    EXPECT_EQ(l->GetMenuItems(items, ICellView::IID, [&] { ++changed; }), 0);
    ASSERT_GE(items.size(), 4);
    // Without an entry element there is no new command.
    EXPECT_EQ(captions(items).mid(0, 3), QStringList({QStringLiteral("刷新(&R)"), QStringLiteral("-"), QStringLiteral("-")}));
    EXPECT_GT(items.size(), 3);  // the list operation's own items follow

    // The third row is stored after the menu was built; the click reads the list anew, 2 + 1 = 3
    // items, and tells the advised view once.
    addRows(1, 3);
    TMenuItem refresh = items[0];
    ASSERT_TRUE(refresh.Enabled && refresh.OnClick);
    refresh.OnClick(refresh);
    EXPECT_EQ(l->GetItems()->Count(), 3);
    EXPECT_EQ(view->synced, 1);
    EXPECT_EQ(changed, 0);  // the callback is kept, not called

    // Another menu kind: nothing, result still 0.
    TMenuItemDynArray none;
    EXPECT_EQ(l->GetMenuItems(none, IHtmlAble::IID, nullptr), 0);
    EXPECT_TRUE(none.isEmpty());

    // The print preview: the column menu first.
    TMenuItemDynArray print;
    EXPECT_EQ(l->GetMenuItems(print, IPrintAble::IID, nullptr), 0);
    ASSERT_GE(print.size(), 2);
    EXPECT_EQ(print[0].Caption, QStringLiteral("显示列"));
    EXPECT_EQ(print[1].Caption, QStringLiteral("-"));

    ComPtr<TTestReadList> r = list<TTestReadList>();
    TMenuItemDynArray readItems;
    EXPECT_EQ(r->GetMenuItems(readItems, ICellView::IID, nullptr), 0);
    // The read list has one separator here where the other list has two, and no new command.
    EXPECT_EQ(captions(readItems).mid(0, 2), QStringList({QStringLiteral("刷新(&R)"), QStringLiteral("-")}));
    EXPECT_EQ(findItem(readItems, QStringLiteral("新建 测试单 (&N)")), nullptr);
}

TEST_F(DBCollection, NewCommandShowsTheEnteredElementAndDropsTheRows)
{
    addRows(1);
    ComPtr<TTestList> l = list();
    // With an entry element the list can create records; the single scripted pass leads to one new
    // row.
    l->entry = new TListEntry(conn.get());
    l->entry->passes = {{true, false}};
    ASSERT_EQ(l->SqlOp()->Synchronize(0, nullptr), 0);
    TMenuItemDynArray items;
    l->GetMenuItems(items, ICellView::IID, nullptr);
    const TMenuItem* item = findItem(items, QStringLiteral("新建 测试单 (&N)"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->Enabled);
    const int made = l->itemsMade;
    TMenuItem click = *item;
    click.OnClick(click);
    EXPECT_GT(l->itemsMade, made);  // the test of CanNew makes and drops one each time
    // The list gives up its rows instead of adding the new one, so the entry appears there after
    // the next read.
    EXPECT_EQ(l->SqlOp()->IsSynchronized(), kListNotRead);
    ComPtr<IPriorityListItem> shown = query<IPriorityListItem>(window->history->GetCurrent());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->GetColumnValue(0).toString(), QStringLiteral("N1"));
    EXPECT_EQ(count("select Count(1) from V_ListRow;"), 2);
}

// A guarded list asks the user's right of operation code 1 (right number 1)
// in its group; without it the command stays, and refuses.
TEST_F(DBCollection, NewIsGuardedByTheListsRightGroup)
{
    struct Case {
        const char* name;
        bool right;
    } cases[] = {{"with the right", true}, {"without the right", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Turning off allRights leaves the decision to the set of right numbers.
        user->allRights = false;
        user->rights = c.right ? QSet<int>{1} : QSet<int>{};
        user->asked.clear();
        ComPtr<TGuardedTestList> l = list<TGuardedTestList>();
        l->entry = new TListEntry(conn.get());
        l->entry->passes = {{true, false}};
        ComPtr<INewable> newable = query<INewable>(asIntf(l.get()));
        ASSERT_TRUE(newable);
        // The right is asked once, while the interface is fetched and before New is called. The
        // interface is there in both cases; without the right it refuses with a message.
        EXPECT_EQ(user->asked, QList<int>({1}));
        plat::ScriptedMessageBoxes boxes;
        ComPtr<IInterface> entered;
        newable->New(entered);
        EXPECT_EQ(bool(entered), c.right);
        if (!c.right) {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("用户 zhang 没有权限进行"))) << boxes.last().text.toStdString();
            EXPECT_EQ(count("select Count(1) from V_ListRow;"), 0);
        }
        // The first case stores a row, which would spoil the zero expected in the second.
        ASSERT_EQ(conn->Execute("delete from V_ListRow;"), S_OK);
    }
}

}  // namespace

namespace {

// Vouchers read into a list learn the list: a voucher deleted leaves it and
// the bound cell view follows the row count, without reading the list again.
class TTestVoucherList : public TDBVoucherCollection {
public:
    ZELVO_CLASS(TTestVoucherList)
    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override
    {
        // Column 0 is the ID, and text that is no GUID gives the null ID. Each later column i goes
        // to field i, so the columns of GetListSQL must stay in field order.
        ComPtr<TTestVoucher> v(new TTestVoucher);
        v->SetID(TGUID::fromString(row.value(0).toString()).value_or(TGUID()));
        v->SetAccountBook(GetAccountBook().get());
        for (int i = 1; i < row.size(); ++i) v->SetFieldValue(i, row[i]);
        // Marked as read last, once ID, book and fields are in, so that the voucher need not fetch
        // its row again.
        v->GetSynchronization()->SetSynchronized(1);
        return ComPtr<IInterface>(static_cast<IViewElement*>(v.get()));
    }
    QString GetListSQL() override
    {
        // Ordering by SN fixes which voucher is item 0: the one whose number ends in 08-01-1.
        return QStringLiteral("select IID,Status,Comments,SN,VrDate,EstablishTime,ModifiedTime,Amount "
                              "from V_TestVoucher order by SN;");
    }
};

TEST_F(DBCollection, ADeletedVoucherLeavesTheListsThatShowIt)
{
    for (const char* sn : {"2011-08-01-1", "2011-08-01-2"}) stored(-1, QString::fromLatin1(sn));
    ComPtr<TTestVoucherList> l = list<TTestVoucherList>();
    ComPtr<RecordingCellView> view(new RecordingCellView);
    // The view joins before the read, and its count is still 1 at the end: the delete tells it,
    // the direct read does not.
    l->GetConnectionPoint()->Advise(static_cast<ICellView*>(view.get()));
    ASSERT_EQ(l->SqlOp()->Synchronize(0, nullptr), 0);
    ASSERT_EQ(l->GetItems()->Count(), 2);
    ComPtr<IDelAble> first = query<IDelAble>(l->GetItems()->Get(0));
    ASSERT_TRUE(first);
    plat::ScriptedMessageBoxes boxes({IDYES});
    EXPECT_EQ(first->Delete(false), 0);
    EXPECT_EQ(l->GetItems()->Count(), 1);
    EXPECT_EQ(view->synced, 1);
    EXPECT_EQ(count("select Count(1) from V_TestVoucher;"), 1);
}

}  // namespace

}  // namespace DBCollectionTestFile
