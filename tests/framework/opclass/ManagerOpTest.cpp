#include <gtest/gtest.h>

#include "ListTestSupport.h"
#include "core/Errors.h"
#include "core/Option.h"
#include "interfaces/ElementInterfaces.h"
#include "framework/opclass/HoldMenuOP.h"
#include "framework/opclass/ManagerOP.h"

namespace ManagerOpTestFile {

namespace {

// An element with keep-value options; it owns its hold-menu operation.
class THoldElement : public Implements<TInterfacedObject, IHoldMenuAble> {
public:
    explicit THoldElement(QList<bool> defaults) : m_defaults(std::move(defaults)) {}
    ~THoldElement() override { delete op; }
    ZELVO_CLASS(THoldElement)
    QString GetClassName() override { return QStringLiteral("THoldElement"); }
    QString GetHoldCaption(int index) override { return QStringLiteral("选项%1").arg(index); }
    bool GetHoldDefault(int index) override { return m_defaults.value(index); }
    int GetHoldCount() override { return int(m_defaults.size()); }

    THoldMenuOP* menu()
    {
        if (!op) op = new THoldMenuOP(AsInterface());
        return op;
    }
    THoldMenuOP* op = nullptr;

private:
    QList<bool> m_defaults;
};

QList<bool> checks(const TMenuItemDynArray& items)
{
    QList<bool> list;
    for (const TMenuItem& i : items) list << i.Checked;
    return list;
}

// Clicking as the rendered menu does: the item toggles, then its handler runs.
void click(TMenuItemDynArray& items, int index)
{
    items[index].Checked = !items[index].Checked;
    items[index].OnClick(items[index]);
}

// A voucher found by the search list.
class TFoundVoucher : public Implements<TInterfacedObject, IUniqueObject> {
public:
    explicit TFoundVoucher(TGUID id) : m_id(id) {}
    ZELVO_CLASS(TFoundVoucher)
    TGUID GetID() override { return m_id; }

private:
    TGUID m_id;
};

// The kind's search list: finds the vouchers it was told about, counts the
// look-ups and readings.
class TSearchList : public Implements<TInterfacedObject, ISrchSqlCollection, ISynchronizationAble> {
public:
    ZELVO_CLASS(TSearchList)
    void SetID(const TGUID&) override {}
    ComPtr<IAccountBookSyntax> GetAccountBookSyntax() override { return nullptr; }
    ComPtr<IInterface> ItemFromRow(const QList<Variant>&) override { return nullptr; }
    ComPtr<IInterface> FindItem(const TGUID& id) override
    {
        ++finds;
        return known.contains(id) ? ComPtr<IInterface>(new TFoundVoucher(id)) : nullptr;
    }
    ComPtr<IInterface> NewItem() override { return nullptr; }
    QString GetListSQL() override { return {}; }
    QString GetListCountSQL() override { return {}; }
    QString GetItemKindCaption() override { return {}; }
    void SetSearchText(const QString& text) override { searchText = text; }
    void SetFuzzyMatch(int value) override { fuzzy = value; }
    int Synchronize(int direction, IProgressTaskCallback*) override
    {
        ++reads;
        return direction == 0 ? 0 : 1;
    }
    int IsSynchronized() override { return 0; }
    void SetSynchronized(int) override {}
    bool NeedsRefresh() override { return false; }

    QList<TGUID> known;
    int finds = 0, reads = 0, fuzzy = -1;
    QString searchText;
};

// A voucher manager: its search list, its lists (read when not yet read).
class TManager : public Implements<TInterfacedObject, IVoucherManager, ICollection, ISynchronizationAble> {
public:
    TManager() : items(NewInterfaceList()) {}
    ~TManager() override { delete op; }
    ZELVO_CLASS(TManager)
    HRESULT QueryInterface(const TGUID& iid, void** out) override
    {
        if (iid == ISyntax::IID || iid == IVSearchAble::IID) {
            if (!op) op = new TManagerOP(AsInterface());
            return op->LocalQuery(iid, out);
        }
        return LocalQuery(iid, out);
    }
    QString GetHref() override { return {}; }
    QString GetIconURL() override { return {}; }
    ComPtr<ISrchSqlCollection> GetSearchCollection() override { return search; }
    TGUID GetID() override { return kind; }
    QString GetCaption() override { return QStringLiteral("入库单"); }
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    ComPtr<IInterfaceList> GetItems() override { return items; }
    int Synchronize(int, IProgressTaskCallback*) override
    {
        ++reads;
        synced = 1;
        for (const TGUID& id : lists) items->Add(ComPtr<IInterface>(new TFoundVoucher(id)).get());
        return 0;
    }
    int IsSynchronized() override { return synced; }
    void SetSynchronized(int value) override { synced = value; }
    bool NeedsRefresh() override { return false; }

    TManagerOP* op = nullptr;
    ComPtr<TSearchList> search;
    ComPtr<IInterfaceList> items;
    QList<TGUID> lists;
    TGUID kind = TGUID::create();
    int reads = 0, synced = 0;
};

QString part(const char* word, const TGUID& id) { return QString::fromLatin1(word) + "[" + id.toString() + "]"; }

class NoManager : public Implements<TInterfacedObject, IUniqueObject> {
public:
    ZELVO_CLASS(NoManager)
    TGUID GetID() override { return {}; }
};

}  // namespace

TEST(HoldMenuOP, DefaultsUntilTheFirstClickThenTheStoredMask)
{
    listtest::TScopedOption option;
    ComPtr<THoldElement> element(new THoldElement({true, false, true}));
    TMenuItemDynArray items;
    EXPECT_EQ(element->menu()->GetMenuItems(items, TGUID(), nullptr), 0);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[1].Caption, QStringLiteral("选项1"));
    EXPECT_TRUE(items[1].AutoCheck);
    EXPECT_EQ(items[2].Tag, 2);
    EXPECT_EQ(checks(items), (QList<bool>{true, false, true}));
    int stored = 0;
    EXPECT_FALSE(option.option()->ReadHoldParam(QStringLiteral("THoldElement"), stored));

    click(items, 0);  // off
    EXPECT_TRUE(option.option()->ReadHoldParam(QStringLiteral("THoldElement"), stored));
    EXPECT_EQ(stored, 0b100);

    // Another open form of the class shares the stored choice; the
    // defaults no longer apply.
    ComPtr<THoldElement> other(new THoldElement({true, true, true}));
    TMenuItemDynArray again;
    other->menu()->GetMenuItems(again, TGUID(), nullptr);
    EXPECT_EQ(checks(again), (QList<bool>{false, false, true}));
}

TEST(HoldMenuOP, OptionsBeyondTheThirtySecondAreNeverCheckedNorStored)
{
    listtest::TScopedOption option;
    QList<bool> defaults(34, true);
    ComPtr<THoldElement> element(new THoldElement(defaults));
    TMenuItemDynArray items;
    element->menu()->GetMenuItems(items, TGUID(), nullptr);
    ASSERT_EQ(items.size(), 34);
    EXPECT_TRUE(items[31].Checked);
    EXPECT_FALSE(items[32].Checked);
    EXPECT_FALSE(items[33].Checked);
    EXPECT_EQ(element->menu()->Mask(), 0xFFFFFFFFu);

    click(items, 32);  // checks itself, changes nothing of the mask
    int stored = 0;
    ASSERT_TRUE(option.option()->ReadHoldParam(QStringLiteral("THoldElement"), stored));
    EXPECT_EQ(quint32(stored), 0xFFFFFFFFu);
    click(items, 5);
    ASSERT_TRUE(option.option()->ReadHoldParam(QStringLiteral("THoldElement"), stored));
    EXPECT_EQ(quint32(stored), 0xFFFFFFDFu);
}

TEST(HoldMenuOP, WithoutAnOptionStoreTheDefaultsStand)
{
    ComPtr<THoldElement> element(new THoldElement({false, true}));
    TMenuItemDynArray items;
    element->menu()->GetMenuItems(items, TGUID(), nullptr);
    EXPECT_EQ(checks(items), (QList<bool>{false, true}));
    click(items, 0);  // nowhere to store it
    TMenuItemDynArray again;
    element->menu()->GetMenuItems(again, TGUID(), nullptr);
    EXPECT_EQ(checks(again), (QList<bool>{false, true}));
}

TEST(HoldMenuOP, TheControllerMustOfferHoldOptions)
{
    ComPtr<NoManager> plain(new NoManager);
    EXPECT_THROW(THoldMenuOP(plain->AsInterface()), EAssertionFailed);
}

TEST(ManagerOP, ItemsAreReadOnceThenServedFromThePool)
{
    ComPtr<TManager> manager(new TManager);
    manager->search = new TSearchList;
    const TGUID voucher = TGUID::create();
    manager->search->known << voucher;
    ComPtr<ISyntax> syntax = query<ISyntax>(static_cast<IVoucherManager*>(manager.get()));
    ASSERT_TRUE(syntax);
    EXPECT_EQ(syntax->GetLastUseTick(), 0u);

    ComPtr<IInterface> first = syntax->Resolve(part("items", voucher));
    ASSERT_TRUE(first);
    EXPECT_EQ(query<IUniqueObject>(first)->GetID(), voucher);
    EXPECT_EQ(manager->search->finds, 1);
    // Any letter case; the second answer is the pooled one.
    ComPtr<IInterface> second = syntax->Resolve(part("ItEmS", voucher));
    EXPECT_TRUE(SameObject(first.get(), second.get()));
    EXPECT_EQ(manager->search->finds, 1);

    // Unknown vouchers are not kept; bad brackets give nothing.
    const TGUID unknown = TGUID::create();
    EXPECT_FALSE(syntax->Resolve(part("items", unknown)));
    EXPECT_FALSE(syntax->Resolve(part("items", unknown)));
    EXPECT_EQ(manager->search->finds, 3);
    EXPECT_EQ(manager->op->GetPool()->GetItems()->Count(), 1);
    for (const char* bad : {"items[]", "items[not a guid]", "items", "something else"})
        EXPECT_FALSE(syntax->Resolve(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(manager->search->finds, 3);
}

TEST(ManagerOP, FoldersAreTheManagersListsReadWhenNeeded)
{
    ComPtr<TManager> manager(new TManager);
    const TGUID list = TGUID::create();
    manager->lists << TGUID::create() << list;
    ComPtr<ISyntax> syntax = query<ISyntax>(static_cast<IVoucherManager*>(manager.get()));
    ComPtr<IInterface> found = syntax->Resolve(part("FOLDERS", list));
    ASSERT_TRUE(found);
    EXPECT_EQ(query<IUniqueObject>(found)->GetID(), list);
    EXPECT_FALSE(syntax->Resolve(part("folders", TGUID::create())));
    EXPECT_EQ(manager->reads, 1);  // read once, when it was not yet
    EXPECT_NE(syntax->GetLastUseTick(), 0u);
}

TEST(ManagerOP, SearchSetsTheTextAndTheModeAndReads)
{
    ComPtr<TManager> manager(new TManager);
    ComPtr<IVSearchAble> search = query<IVSearchAble>(static_cast<IVoucherManager*>(manager.get()));
    ASSERT_TRUE(search);
    EXPECT_EQ(search->GetSearchCaption(), QStringLiteral("入库单"));
    ComPtr<IInterface> result;
    EXPECT_EQ(search->Search(QStringLiteral("RK"), 1, result, nullptr), 1);  // the kind has no search list
    EXPECT_FALSE(result);

    manager->search = new TSearchList;
    EXPECT_EQ(search->Search(QStringLiteral("RK2011"), 1, result, nullptr), 0);
    EXPECT_TRUE(SameObject(result.get(), manager->search->AsInterface()));
    EXPECT_EQ(manager->search->searchText, QStringLiteral("RK2011"));
    EXPECT_EQ(manager->search->fuzzy, 1);
    EXPECT_EQ(manager->search->reads, 1);
}

TEST(ManagerOP, TheControllerMustBeAVoucherManager)
{
    ComPtr<NoManager> plain(new NoManager);
    try {
        TManagerOP op(plain->AsInterface());
        FAIL() << "constructed";
    } catch (const EAssertionFailed& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("NoManager不支持IVoucherManager"))) << e.message().toStdString();
    }
}

}  // namespace ManagerOpTestFile
