/*
 * Exercises voucher managers, folders of managers and database managers against doubles that count
 * calls and return results a test chooses. The fixture's manager() gives a voucher manager bound
 * to the book; synchronizing it runs BuildCollections, which fills the period lists that the page,
 * the menu and the path parts then draw on. Rights come from the user of the book, and the search
 * list supplies the kind's name and the new command. Where a test has bound lists, it usually ends
 * by setting their book, then the manager's, to null, so that nothing stays tied to the book after
 * the test.
 */
#include "app/AuthoritySet.h"
#include "core/Clock.h"
#include "data/DBManagers.h"
#include "data/ListFixture.h"
#include "data/opclass/CollectionOP.h"
#include "framework/opclass/ManagerOP.h"

namespace DBManagersTestFile {

using namespace listfix;

namespace {

// The test kind's number search (its manager's search list).
class TTestSearchList : public Implements<TTestList, ISrchSqlCollection> {
public:
    ZELVO_CLASS(TTestSearchList)
    void SetSearchText(const QString&) override {}
    // Both search settings are ignored, so what this list returns never depends on a search text.
    void SetFuzzyMatch(int) override {}
    // ISrchSqlCollection repeats the list interface: the list's own answers.
    void SetID(const TGUID& id) override { TTestList::SetID(id); }
    ComPtr<IAccountBookSyntax> GetAccountBookSyntax() override { return TTestList::GetAccountBookSyntax(); }
    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override { return TTestList::ItemFromRow(row); }
    ComPtr<IInterface> FindItem(const TGUID& id) override { return TTestList::FindItem(id); }
    ComPtr<IInterface> NewItem() override { return TTestList::NewItem(); }
    QString GetListSQL() override { return TTestList::GetListSQL(); }
    QString GetListCountSQL() override { return TTestList::GetListCountSQL(); }
    QString GetItemKindCaption() override { return TTestList::GetItemKindCaption(); }
};

// Fixed IDs let a test name a period list in a path such as folders[ID], and compare the folder
// that comes back.
constexpr TGUID kDraftsList = TGUID::literal("{5B0C2E44-0D51-4E8C-9A57-1F3E6A2B7C01}");
constexpr TGUID kTodayList = TGUID::literal("{5B0C2E44-0D51-4E8C-9A57-1F3E6A2B7C02}");

// The test kind's manager: two period lists, a search list unless told
// otherwise, and a build result the test chooses.
class TTestVrManager : public TVrManager {
public:
    ZELVO_CLASS(TTestVrManager)
    ComPtr<ISrchSqlCollection> GetSearchCollection() override
    {
        // The flag is tested before the kept list, so a test can take the search list away even
        // after one has been created.
        if (!hasSearch) return nullptr;
        // Created on first use and then kept. The book and the entry are handed over only here, so
        // entry must be set before the first call; a later change would not reach the list.
        if (!search) {
            search = new TTestSearchList;
            search->SetAccountBook(GetAccountBook().get());
            search->entry = entry;
        }
        // The class has the list interface both from TTestList and from ISrchSqlCollection, so the
        // cast names the side that the caller needs.
        return ComPtr<ISrchSqlCollection>(static_cast<ISrchSqlCollection*>(search.get()));
    }
    // Makes both lists anew and then returns buildResult whatever it is, so a failing build still
    // leaves two lists behind. Every call is counted, failing ones too.
    int BuildCollections() override
    {
        ++builds;
        // A second build would otherwise leave four lists, and the counts and index page rows
        // would double.
        PeriodLists()->Clear();
        for (const TGUID& id : {kDraftsList, kTodayList}) {
            ComPtr<TTestList> l(new TTestList);
            l->SetID(id);
            // No book is set on the list here. SynchronizingBuildsThePeriodListsBoundToTheBook
            // expects each list to have the manager's book after Synchronize, so the binding is
            // the manager's work.
            PeriodLists()->Add(static_cast<ISqlCollection*>(l.get()));
        }
        return buildResult;
    }
    bool hasSearch = true;
    // What BuildCollections returns: with 0 the manager counts as synchronized, with E_FAIL
    // Synchronize gives E_FAIL back and the mark is cleared.
    int buildResult = 0;
    // Number of BuildCollections calls, which tells a real load from a Synchronize that returned
    // early.
    int builds = 0;
    // Null until GetSearchCollection has made the list, so cleanup code has to test it before
    // unbinding.
    ComPtr<TTestSearchList> search;
    ComPtr<TListEntry> entry;
};

// A user whose right groups the test sets.
class TGroupUser : public TVoucherTestUser {
public:
    TGroupUser() : TVoucherTestUser(QStringLiteral("zhang")) {}
    ComPtr<IInterfaceList> GetAuthorityElements() override { return groups; }
    // Empty at first, which is a user without any group. A test adds elements whose ID is a kind
    // and whose mask holds the rights.
    ComPtr<IInterfaceList> groups = NewInterfaceList();
};

// A book that publishes one manager at the top of its paths.
class TManagerBook : public TListBook {
public:
    int RegisterSyntaxObjects(IAccountElement* user, ISyntaxManage* manager) override
    {
        // The book's own objects are registered first; the published manager is then added to the
        // same syntax manager.
        TListBook::RegisterSyntaxObjects(user, manager);
        manager->AddObject(published, true);
        return 0;
    }
    // A plain pointer that owns nothing: the test sets it before CreateSyntaxManager and keeps the
    // manager alive as long as the paths are used.
    IInterface* published = nullptr;
};

class DBManagers : public ListBook {
protected:
    // Gives a manager with the kind's ID and the fixture's book but without period lists; these
    // come with the first load. The ID is needed, as a manager without one builds nothing.
    ComPtr<TTestVrManager> manager()
    {
        ComPtr<TTestVrManager> m(new TTestVrManager);
        m->SetID(kTestVoucherKind);
        m->SetAccountBook(lbook.get());
        return m;
    }
    // Goes through IViewElement so that the conversion to IInterface follows one definite base.
    static IInterface* asIntf(TVrManager* m) { return static_cast<IViewElement*>(m); }

};

// The kind's texts come by way of the search list, while link and right group come from the
// manager's ID. Taking the search list away therefore changes the caption and removes INewable.
TEST_F(DBManagers, VoucherManagerIsNamedAfterItsKind)
{
    ComPtr<TTestVrManager> m = manager();
    EXPECT_EQ(m->GetCaption(), QStringLiteral("测试单"));
    EXPECT_EQ(m->GetDescription(), QStringLiteral("测试单"));
    EXPECT_EQ(m->GetTypeCaption(), QStringLiteral("管理器"));
    EXPECT_EQ(m->GetHref(), kTestVoucherKind.toString());
    EXPECT_EQ(m->GetAuthorityIID(), kTestVoucherKind);
    // Code 1 maps to right 1, the one the new command asks for; code 4 has no right here and gives
    // -1.
    EXPECT_EQ(m->GetRightIndex(1), 1);
    EXPECT_EQ(m->GetRightIndex(4), -1);
    EXPECT_EQ(m->GetTypeIID(), TGUID::literal("{97B353D6-EB72-4B9D-9D7C-7A9D54D16FEC}"));
    EXPECT_TRUE(Supports<ISyntax>(asIntf(m.get())));
    EXPECT_TRUE(Supports<IVSearchAble>(asIntf(m.get())));
    m->hasSearch = false;
    EXPECT_EQ(m->GetCaption(), QStringLiteral("未知"));
    EXPECT_FALSE(Supports<INewable>(asIntf(m.get())));
    m->SetAccountBook(nullptr);
}

TEST_F(DBManagers, SynchronizingBuildsThePeriodListsBoundToTheBook)
{
    ComPtr<TTestVrManager> m = manager();
    // With 1 as the first argument the call hands back 1 and builds nothing; the 0 in the next
    // call is what loads.
    EXPECT_EQ(m->Synchronize(1, nullptr), 1);
    EXPECT_EQ(m->builds, 0);
    EXPECT_EQ(m->Synchronize(0, nullptr), 0);
    EXPECT_EQ(m->IsSynchronized(), 1);
    ASSERT_EQ(m->GetItems()->Count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(query<IAccountBookSyntax>(m->GetItems()->Get(i))->GetAccountBook().get(),
                  static_cast<ISqlAccountBookElement*>(lbook.get()));

    // A failed build leaves the manager unloaded and gives its code.
    m->buildResult = E_FAIL;
    // The manager was loaded a moment ago, so this also shows that a failed reload takes the
    // synchronized mark away again.
    EXPECT_EQ(m->Synchronize(0, nullptr), E_FAIL);
    EXPECT_EQ(m->IsSynchronized(), 0);

    // Without an ID nothing is built.
    ComPtr<TTestVrManager> anonymous(new TTestVrManager);
    EXPECT_EQ(anonymous->Synchronize(0, nullptr), 0);
    EXPECT_EQ(anonymous->builds, 0);
    // The failed build replaced the lists of the first one, so the loop works on those the manager
    // holds now.
    for (int i = 0; i < m->GetItems()->Count(); ++i)
        query<IAccountBookSyntax>(m->GetItems()->Get(i))->SetAccountBook(nullptr);
    m->SetAccountBook(nullptr);
}

TEST_F(DBManagers, IndexPageLinksThePeriodLists)
{
    ComPtr<TTestVrManager> m = manager();
    m->Synchronize(0, nullptr);
    // A list without a link is left out.
    ComPtr<TDeactivationProbe> noLink(new TDeactivationProbe);
    m->GetItems()->Add(static_cast<IDisActiveAble*>(noLink.get()));
    QString html = QStringLiteral("before");
    // The page is appended to the string passed in, so the text already there must still stand in
    // front of the table.
    EXPECT_EQ(m->GetHtml(nullptr, html), 0);
    EXPECT_TRUE(html.startsWith(QStringLiteral("before<table border=\"1\"")));
    // A link is the prefix followed by the list's ID. The icon address is asked of a throwaway
    // list, which will do because the period lists are of the same class.
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"Zizorur:") + kTodayList.toString() + QStringLiteral("\"><img border=\"0\" src=\"") + ComPtr<TTestList>(new TTestList)->GetIconURL() + QStringLiteral("\">测试列表</A>")));
    EXPECT_EQ(html.count(QStringLiteral("<TR>")), 2);  // only the lists with a link
    const QString page = m->GetPageData().toString();
    EXPECT_TRUE(page.contains(QStringLiteral("<font size=+2> 测试单</Font>")));
    EXPECT_EQ(m->GetPageKind(), 0);
}

// The new command: enabled with the kind's right 1 and refusing without
// it; no command at all for a kind without a search list.
TEST_F(DBManagers, MenuOffersNewGuardedByTheKindsRight)
{
    // The new command accounts for one menu item: 4 with a search list, 3 without. The right does
    // not change the count, only what a click does.
    struct Case {
        const char* name;
        bool search, right;
        int items;
        bool entered;
    } cases[] = {
        {"with the right", true, true, 4, true},
        {"without the right", true, false, 4, false},
        {"no search list", false, true, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A user with all rights would pass in every case, so this is switched off to let the set
        // of rights decide.
        user->allRights = false;
        user->rights = c.right ? QSet<int>{1} : QSet<int>{};
        ComPtr<TTestVrManager> m = manager();
        m->hasSearch = c.search;
        // Set before the manager is synchronized or asked for its menu, because the search list
        // takes the entry over when it is created.
        m->entry = new TListEntry(conn.get());
        m->entry->passes = {{true, false}};
        m->Synchronize(0, nullptr);
        TMenuItemDynArray items;
        EXPECT_EQ(m->GetMenuItems(items, TGUID(), nullptr), 0);
        ASSERT_EQ(items.size(), c.items);
        EXPECT_EQ(items[0].Caption, QStringLiteral("刷新(&R)"));
        EXPECT_FALSE(items[0].Enabled);
        if (c.items == 4) {
            // With the right the caption is a fixed text. Without it the expected text is built
            // from the INewable that the manager answers, so the menu and that interface have to
            // agree.
            EXPECT_EQ(items[2].Caption, c.right ? QStringLiteral("新建 测试单 (&N)") : QStringLiteral("新建 %1 (&N)").arg(
                                                                                           query<INewable>(asIntf(m.get()))->GetItemKindCaption()));
            // A missing right does not disable the command; the refusal comes as a message box on
            // the click.
            EXPECT_TRUE(items[2].Enabled);
            // Marked as loaded by hand, so that the last check can tell whether the new command
            // cleared the mark.
            query<ISynchronizationAble>(m->GetItems()->Get(0))->SetSynchronized(1);
            plat::ScriptedMessageBoxes boxes;
            items[2].OnClick(items[2]);
            EXPECT_EQ(boxes.count(), c.right ? 0 : 1);
            ComPtr<IPriorityListItem> shown = query<IPriorityListItem>(window->history->GetCurrent());
            // The window's current page is a list item only when the entry went through; after a
            // refusal the history has no such page.
            EXPECT_EQ(bool(shown), c.entered);
            // Entered: every period list reads again when shown.
            EXPECT_EQ(query<ISynchronizationAble>(m->GetItems()->Get(0))->IsSynchronized(), c.entered ? 0 : 1);
        }
        for (int i = 0; i < m->GetItems()->Count(); ++i)
            query<IAccountBookSyntax>(m->GetItems()->Get(i))->SetAccountBook(nullptr);
        // The list exists only if something asked for it, and in the case without a search list it
        // may still be null.
        if (m->search) m->search->SetAccountBook(nullptr);
        m->SetAccountBook(nullptr);
        // The page shown and the row stored by this case would otherwise be found by the next one.
        window->history->Clear();
        ASSERT_EQ(conn->Execute("delete from V_ListRow;"), S_OK);
    }
}

// Paths reach the kind's vouchers and lists through its manager, whose ID
// is the kind's right group: a user without any right of the kind reaches
// nothing.
TEST_F(DBManagers, PathsReachTheKindOnlyWithARight)
{
    // Two rows are stored: ID 2 is later looked up and must answer R0002, while ID 9 belongs to no
    // row.
    addRows(2);
    struct Case {
        const char* name;
        int mask;
        bool reached;
    } cases[] = {{"with a right", 1, true}, {"without rights", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<TManagerBook> mbook(new TManagerBook);
        mbook->AttachDataConn(conn.get());
        // The fixture's list keeps a reference of its own, so the book outlives this pass of the
        // loop.
        books << ComPtr<TVoucherTestBook>(mbook.get());
        ComPtr<TTestVrManager> m(new TTestVrManager);
        m->SetID(kTestVoucherKind);
        m->SetAccountBook(mbook.get());
        // Has to be in place before CreateSyntaxManager below, since the book adds whatever
        // published points to when its objects are registered.
        mbook->published = static_cast<IViewElement*>(m.get());
        ComPtr<TGroupUser> u(new TGroupUser);
        ComPtr<TAuthorityElement> group(new TAuthorityElement(kTestVoucherKind, QStringLiteral("测试单"), QString(), {}));
        // The group is there in both cases and only the mask differs: 1 opens the kind's paths, 0
        // leaves voucher and folder both unresolved.
        group->SetMask(c.mask);
        u->groups->Add(static_cast<IAuthorityELement*>(group.get()));

        ComPtr<ISyntaxManage> paths = mbook->CreateSyntaxManager(u.get());
        ASSERT_TRUE(paths);
        const QString kind = kTestVoucherKind.toString();
        ComPtr<IPriorityListItem> voucher = query<IPriorityListItem>(
            paths->ResolvePath(Format(kItemsPathFormat, {kind, TGUID(2, 0, 0, {}).toString()})));
        // The manager was never synchronized by the test, so a folder found here means that
        // resolving the path loaded the period lists.
        ComPtr<IUniqueObject> folder =
            query<IUniqueObject>(paths->ResolvePath(Format(kFoldersPathFormat, {kind, kTodayList.toString()})));
        EXPECT_EQ(bool(voucher), c.reached);
        EXPECT_EQ(bool(folder), c.reached);
        if (voucher) {
            EXPECT_EQ(voucher->GetColumnValue(0).toString(), QStringLiteral("R0002"));
        }
        if (folder) {
            EXPECT_EQ(folder->GetID(), kTodayList);
        }
        // A voucher the kind does not have: nothing.
        EXPECT_FALSE(paths->ResolvePath(Format(kItemsPathFormat, {kind, TGUID(9, 0, 0, {}).toString()})));
        // The path objects go first, while the manager and its lists are still bound to the book.
        paths->Clear();
        for (int i = 0; i < m->GetItems()->Count(); ++i)
            query<IAccountBookSyntax>(m->GetItems()->Get(i))->SetAccountBook(nullptr);
        if (m->search) m->search->SetAccountBook(nullptr);
        m->SetAccountBook(nullptr);
    }
}

// A folder of voucher managers shown as tabs.
class TTestMutiManager : public TMutiVrManager {
public:
    ZELVO_CLASS(TTestMutiManager)
    int LoadData() override
    {
        // Starts from an empty list so that loading again does not double the tabs.
        GetItems()->Clear();
        for (const ComPtr<IInterface>& c : children) GetItems()->Add(c.get());
        return 0;
    }
    QList<ComPtr<IInterface>> children;
};

// A child with a page but no element texts.
class TPageOnly : public Implements<TInterfacedObject, IHtmlAble> {
public:
    ZELVO_CLASS(TPageOnly)
    int GetHtml(IProgressTaskCallback*, QString& html) override
    {
        // Assigned, not appended: a folder that passed one shared string to all its children would
        // lose the earlier pages here.
        html = QStringLiteral("PAGE-ONLY");
        return 0;
    }
};

TEST_F(DBManagers, MultiKindManagerSelectsTheTabUsedLast)
{
    ComPtr<TTestVrManager> first = manager();
    ComPtr<TTestVrManager> second = manager();
    // The second manager has an ID of its own but builds lists with the same two IDs, so both
    // managers can resolve the folder paths used below.
    second->SetID(TGUID::create());
    ComPtr<TPageOnly> pageOnly(new TPageOnly);
    ComPtr<TTestMutiManager> multi(new TTestMutiManager);
    multi->SetID(TGUID::create());
    multi->SetAccountBook(lbook.get());
    multi->children = {ComPtr<IInterface>(asIntf(first.get())), ComPtr<IInterface>(asIntf(second.get())),
                       ComPtr<IInterface>(static_cast<IHtmlAble*>(pageOnly.get()))};

    // Never navigated: the first tab in the bar and in the contents.
    QString page = multi->GetPageData().toString();
    EXPECT_TRUE(page.contains(QStringLiteral("<div class=\"tab_style_menu_Selected\" id=\"tab_menu_1\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("<div class=\"tab_style_main\" id=\"tab_value_1\">")));
    EXPECT_FALSE(page.contains(QStringLiteral("id=\"tab_menu_3\"")));  // no element: no tab
    EXPECT_TRUE(page.contains(QStringLiteral("<div class=\"tab_value\"     id=\"tab_value_3\">PAGE-ONLY</div>")));
    // Three children give a bound of 4, one past the last tab number, and the child without a tab
    // in the bar is counted too.
    EXPECT_TRUE(page.contains(QStringLiteral("i < 4")));  // the script covers every tab
    EXPECT_EQ(first->builds, 1);                           // loaded before its page was asked

    // A path resolved by the second manager selects its tab.
    plat::ManualClock clock(5000);
    // Asked of the second manager directly, not through the folder. With the clock at 5000 its
    // last use is later than that of the first manager, which has resolved nothing so far.
    EXPECT_TRUE(query<ISyntax>(asIntf(second.get()))->Resolve(Format(QStringLiteral("folders[%s]"), {kTodayList.toString()})));
    page = multi->GetPageData().toString();
    EXPECT_TRUE(page.contains(QStringLiteral("<div class=\"tab_style_menu\" id=\"tab_menu_1\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("<div class=\"tab_style_menu_Selected\" id=\"tab_menu_2\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("<div class=\"tab_style_main\" id=\"tab_value_2\">")));

    // The folder asks each child in turn: the first one that knows the part.
    EXPECT_TRUE(multi->Resolve(Format(QStringLiteral("folders[%s]"), {kDraftsList.toString()})));
    // No child knows this part, so the folder goes through all of them and answers null.
    EXPECT_FALSE(multi->Resolve(QStringLiteral("nothing[x]")));

    // The first child's menu is the folder's.
    EXPECT_TRUE(Supports<IContextMenuAble>(static_cast<IViewElement*>(multi.get())));
    for (TTestVrManager* m : {first.get(), second.get()}) {
        for (int i = 0; i < m->GetItems()->Count(); ++i)
            query<IAccountBookSyntax>(m->GetItems()->Get(i))->SetAccountBook(nullptr);
        m->SetAccountBook(nullptr);
    }
}

// Children of a database manager that find what the test tells them.
class TFilterChild : public Implements<TInterfacedObject, IFilterAble> {
public:
    ZELVO_CLASS(TFilterChild)
    int FilterByText(const QString&, ComPtr<IInterface>& result, IProgressTaskCallback*) override
    {
        // A new list for every call, because the database manager appends the rows of other
        // children to the list it gets first; rows itself must not grow.
        ComPtr<IInterfaceList> list = NewInterfaceList();
        for (const ComPtr<IInterface>& r : rows) list->Add(r.get());
        result = list;
        return 0;
    }
    int FilterByState(const TGUID&, ComPtr<IInterface>& result, IProgressTaskCallback* p) override
    {
        return FilterByText(QString(), result, p);
    }
    int FindByID(const TGUID& id, ComPtr<IInterface>& result) override
    {
        // Counted before the search, so a lookup that finds nothing shows as well.
        ++asked;
        result = nullptr;
        // The loop does not stop at a match, so with equal IDs the last row would win; the tests
        // give each row its own ID.
        for (const ComPtr<IInterface>& r : rows)
            if (query<IUniqueObject>(r)->GetID() == id) result = r;
        // The code follows the result: 0 with a row, 1 with null.
        return result ? 0 : 1;
    }
    // Shares FindByID and therefore also raises asked.
    int GetItemByID(const TGUID& id, ComPtr<IInterface>& result) override { return FindByID(id, result); }
    QList<ComPtr<IInterface>> rows;
    int asked = 0;
};

// Loads nothing, so the children are exactly those the test adds to GetItems().
class TTestDbManager : public TDbManager {
public:
    ZELVO_CLASS(TTestDbManager)
    int LoadData() override { return 0; }
};

TEST_F(DBManagers, DatabaseManagerSearchesAllItsChildren)
{
    // Makes a row whose ID is built from n, so the lookups below can name it by number.
    auto row = [](int n) { return ComPtr<IInterface>(static_cast<IPriorityListItem*>(new TPlainRow(TGUID(n, 0, 0, {})))); };
    ComPtr<TFilterChild> a(new TFilterChild), b(new TFilterChild);
    a->rows = {row(1), row(2)};
    b->rows = {row(3)};
    ComPtr<TTestDbManager> m(new TTestDbManager);
    EXPECT_EQ(m->GetCaption(), QStringLiteral("目录"));
    EXPECT_EQ(m->GetPageKind(), 1);
    EXPECT_TRUE(Supports<ICellSet>(m->GetPageData().toInterface()));

    // One child: exactly its list.
    m->GetItems()->Add(static_cast<IFilterAble*>(a.get()));
    ComPtr<IInterface> result;
    EXPECT_EQ(m->FilterByText(QStringLiteral("x"), result, nullptr), 0);
    EXPECT_EQ(query<IInterfaceList>(result)->Count(), 2);

    // Two: the second's rows appended to the first's list.
    m->GetItems()->Add(static_cast<IFilterAble*>(b.get()));
    EXPECT_EQ(m->FilterByState(TGUID(), result, nullptr), 0);
    EXPECT_EQ(query<IInterfaceList>(result)->Count(), 3);

    // FindByID stops at the first child that finds it.
    EXPECT_EQ(m->FindByID(TGUID(2, 0, 0, {}), result), 0);
    EXPECT_EQ(query<IUniqueObject>(result)->GetID(), TGUID(2, 0, 0, {}));
    EXPECT_EQ(b->asked, 0);
    // The first child does not have row 3, so the second is asked for the first time.
    EXPECT_EQ(m->GetItemByID(TGUID(3, 0, 0, {}), result), 0);
    EXPECT_EQ(b->asked, 1);
    // result still holds row 3 from the call before; a lookup that fails everywhere must set it to
    // null as well as return 1.
    EXPECT_EQ(m->FindByID(TGUID(7, 0, 0, {}), result), 1);
    EXPECT_FALSE(result);
}

}  // namespace

}  // namespace DBManagersTestFile
