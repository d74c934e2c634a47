#include <functional>

#include <gtest/gtest.h>

#include "core/Errors.h"
#include "core/InterfaceList.h"
#include "core/UniqueElement.h"

namespace UniqueElementTestFile {

namespace {
// A loadable element whose load result and hooks are scripted.
class Loadable : public TUniqueElement {
public:
    ZELVO_CLASS(Loadable)
    int loadResult = 0;
    int loads = 0, afterLoads = 0, idChanges = 0;
    int LoadData() override { ++loads; return loadResult; }
    int AfterLoad() override { ++afterLoads; return 0; }
    void IDChanged() override { ++idChanges; }
};

class CountingCollection : public TCommCollection {
public:
    ZELVO_CLASS(CountingCollection)
    static inline int idChanges = 0;
    void IDChanged() override { ++idChanges; }
};

// An element that knows the lists it sits in.
class Inner : public Implements<TAggregateParentUniqueElement, IElement> {
public:
    Inner() : m_op(new TInnerElementOp(static_cast<IElement*>(this))) { SetID(NewID()); }
    ~Inner() override { delete m_op; }
    ZELVO_CLASS(Inner)
    TGUID GetID() override { return TAggregateParentUniqueElement::GetID(); }
    QString GetCaption() override { return {}; }
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    HRESULT QueryInterface(const TGUID& iid, void** out) override
    {
        if (iid == IInnerELement::IID) return m_op->LocalQuery(iid, out);
        return LocalQuery(iid, out);
    }
    TInnerElementOp* m_op;
};

// A container that owns a parent-linked list.
class Holder : public TAggregateParentUniqueElement {
public:
    Holder() : list(new TContainedinterfacedList(static_cast<IParentUniqueElement*>(this))) {}
    ~Holder() override { delete list; }
    ZELVO_CLASS(Holder)
    IInterface* self() { return static_cast<IParentUniqueElement*>(this); }
    TContainedinterfacedList* list;
};

class Op : public TAggregatedUniqueElement {
public:
    using TAggregatedUniqueElement::TAggregatedUniqueElement;
    ZELVO_CLASS(Op)
};

ComPtr<IInterfaceList> parentsOf(IInterface* item) { return query<IInnerELement>(item)->GetParents(); }
}  // namespace

TEST(UniqueElement, LoadStateFollowsTheLoadCycle)
{
    ComPtr<Loadable> e(new Loadable);
    // Null ID: neither Load nor Reload reads anything.
    EXPECT_EQ(e->Load(), 0);
    EXPECT_EQ(e->Reload(), 0);
    EXPECT_EQ(e->loads, 0);
    EXPECT_FALSE(e->Loaded());

    const TGUID a = TGUID::create();
    e->SetID(a);
    e->SetID(a);
    EXPECT_EQ(e->idChanges, 1);
    EXPECT_EQ(e->Load(), 0);
    EXPECT_TRUE(e->Loaded());
    EXPECT_EQ(e->Load(), 0);  // already loaded: no second read
    EXPECT_EQ(e->loads, 1);
    e->SetID(a);               // same ID keeps the state
    EXPECT_TRUE(e->Loaded());

    e->SetID(TGUID::create());  // another ID: the next Load reads again
    EXPECT_FALSE(e->Loaded());
    EXPECT_EQ(e->Load(), 0);
    EXPECT_EQ(e->loads, 2);

    e->Reset();
    EXPECT_FALSE(e->Loaded());

    // A failing read still runs the after-load step and passes its code back.
    e->loadResult = 7;
    const int afterBefore = e->afterLoads;
    EXPECT_EQ(e->Load(), 7);
    EXPECT_EQ(e->afterLoads, afterBefore + 1);
    EXPECT_FALSE(e->Loaded());
    e->loadResult = 0;
    EXPECT_EQ(e->Reload(), 0);
    EXPECT_TRUE(e->Loaded());

    ComPtr<Loadable> copy(new Loadable);
    e->CopyIdentityTo(copy.get());
    EXPECT_EQ(copy->GetID(), e->GetID());
    EXPECT_TRUE(copy->Loaded());
    EXPECT_EQ(copy->idChanges, 0);
}

TEST(UniqueElement, NewCollectionHasIdentityAndEmptyItems)
{
    CountingCollection::idChanges = 0;
    ComPtr<CountingCollection> c(new CountingCollection);
    EXPECT_FALSE(c->IsNullID());
    EXPECT_FALSE(c->Loaded());
    EXPECT_EQ(c->GetItems()->Count(), 0);
    // The identity set at birth is set through SetID; C++ dispatches a hook
    // called from a base constructor to the base, so a subclass sees its
    // hook only for later changes.
    const TGUID birth = c->GetID();
    c->SetID(birth);
    EXPECT_EQ(CountingCollection::idChanges, 0);
    c->SetID(TGUID::create());
    EXPECT_EQ(CountingCollection::idChanges, 1);
    ComPtr<Loadable> item(new Loadable);
    c->GetItems()->Add(static_cast<IUniqueObject*>(item.get()));
    c->Clear();
    EXPECT_EQ(c->GetItems()->Count(), 0);
}

TEST(UniqueElement, ParentLinksFollowAddDeleteAndClear)
{
    ComPtr<Holder> h1(new Holder), h2(new Holder);
    ComPtr<IElement> item(new Inner);
    ComPtr<Loadable> plain(new Loadable);

    h1->list->Add(item.get());
    h2->list->Insert(0, item.get());
    h1->list->Add(static_cast<IUniqueObject*>(plain.get()));  // no IInnerELement: just listed
    auto parents = parentsOf(item.get());
    ASSERT_EQ(parents->Count(), 2);
    EXPECT_EQ(parents->IndexOf(h1->self()), 0);
    EXPECT_EQ(parents->IndexOf(h2->self()), 1);

    h2->list->Delete(0);
    EXPECT_EQ(parents->Count(), 1);
    EXPECT_EQ(parents->IndexOf(h1->self()), 0);

    h2->list->Add(item.get());
    EXPECT_EQ(h2->list->Remove(item.get()), 0);
    EXPECT_EQ(parents->Count(), 1);

    h1->list->Clear();
    EXPECT_EQ(h1->list->Count(), 0);
    EXPECT_EQ(parents->Count(), 0);

    // A dying container takes itself out of its items' parent lists.
    h2->list->Add(item.get());
    h2.reset();
    EXPECT_EQ(parents->Count(), 0);

    // A light row of a long list is listed without the question for a
    // link; an inner element added so would miss its link, and is refused
    // where the checks are built in.
    EXPECT_EQ(h1->list->AddLightRow(static_cast<IUniqueObject*>(plain.get())), 0);
    EXPECT_EQ(h1->list->Count(), 1);
    // A row just made is handed over: the list holds its only count (the
    // row goes with the list's hold, not before), and its revision goes up.
    {
        const int before = plat::liveObjectCount(QStringLiteral("Loadable"));
        const quint64 revision = h1->list->Revision();
        auto* row = new Loadable;
        ComPtr<IInterface> made(static_cast<IUniqueObject*>(row));
        EXPECT_EQ(h1->list->AddLightRow(std::move(made)), 1);
        EXPECT_FALSE(made);
        EXPECT_GT(h1->list->Revision(), revision);
        EXPECT_EQ(row->RefCount(), 1);
        EXPECT_TRUE(SameObject(h1->list->Get(1).get(), static_cast<IUniqueObject*>(row)));
        EXPECT_EQ(plat::liveObjectCount(QStringLiteral("Loadable")), before + 1);
        h1->list->Delete(1);
        EXPECT_EQ(plat::liveObjectCount(QStringLiteral("Loadable")), before);
    }
#ifndef NDEBUG
    EXPECT_THROW(h1->list->AddLightRow(item.get()), Exception);
    EXPECT_EQ(h1->list->Count(), 1);
    EXPECT_EQ(parents->Count(), 0);
#endif
}

// A list's revision goes up with every change of its items or their order
// (a long total that lets the window take its events holds the rows anew
// when one came meanwhile), and stays with a look: on a plain list and on a
// container's parent-linked one alike.
TEST(UniqueElement, ListRevisionCountsEveryChangeAndNoLook)
{
    struct TStep {
        const char* name;
        bool changes;
        std::function<void(IInterfaceList*, IInterface*)> run;
    };
    const TStep steps[] = {
        {"Add", true, [](IInterfaceList* l, IInterface* item) { l->Add(item); }},
        {"Insert", true, [](IInterfaceList* l, IInterface* item) { l->Insert(0, item); }},
        {"Exchange", true, [](IInterfaceList* l, IInterface*) { l->Exchange(0, 1); }},
        {"Put", true, [](IInterfaceList* l, IInterface* item) { l->Put(1, item); }},
        {"Get, Count, IndexOf, First, Last", false,
         [](IInterfaceList* l, IInterface* item) {
             (void)l->Get(0);
             (void)l->Count();
             (void)l->IndexOf(item);
             (void)l->First();
             (void)l->Last();
         }},
        {"Delete", true, [](IInterfaceList* l, IInterface*) { l->Delete(0); }},
        {"Remove", true, [](IInterfaceList* l, IInterface* item) { l->Remove(item); }},
        {"Clear", true, [](IInterfaceList* l, IInterface*) { l->Clear(); }},
    };
    ComPtr<Holder> holder(new Holder);
    ComPtr<IInterfaceList> plain = NewInterfaceList();
    for (IInterfaceList* list : {plain.get(), static_cast<IInterfaceList*>(holder->list)}) {
        ComPtr<IElement> item(new Inner);
        for (const TStep& step : steps) {
            SCOPED_TRACE(step.name);
            const quint64 before = list->Revision();
            step.run(list, item.get());
            if (step.changes) EXPECT_GT(list->Revision(), before);
            else EXPECT_EQ(list->Revision(), before);
        }
    }
}

// A container's list appended to another from a place on (a folder's
// contents taking the rows its records' read added since the last step):
// the items from there in their order, each held once more and listed by
// its identity as Add lists it (IndexOf finds it), the other list's
// revision up when anything came and as it was when nothing did.
TEST(UniqueElement, AppendedListTakesTheItemsFromAPlaceOnEachHeldOnce)
{
    ComPtr<Holder> holder(new Holder);
    QList<ComPtr<Loadable>> rows;
    for (int i = 0; i < 4; ++i) {
        rows.emplace_back(new Loadable);
        holder->list->Add(static_cast<IUniqueObject*>(rows.back().get()));
    }
    const struct {
        int from;
        QList<int> taken;
    } cases[] = {{0, {0, 1, 2, 3}}, {2, {2, 3}}, {3, {3}}, {4, {}}, {9, {}}, {-1, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        ComPtr<TInterfaceList> list(new TInterfaceList);
        TInterfaceList& target = *list;
        ComPtr<Loadable> earlier(new Loadable);
        target.Add(static_cast<IUniqueObject*>(earlier.get()));
        QList<int> counts;
        for (const auto& row : rows) counts << row->RefCount();
        const quint64 revision = target.Revision();
        holder->list->AppendTo(target, c.from);
        ASSERT_EQ(target.Count(), 1 + c.taken.size());
        EXPECT_TRUE(SameObject(target.Get(0).get(), static_cast<IUniqueObject*>(earlier.get())));
        for (int i = 0; i < c.taken.size(); ++i) {
            IInterface* row = static_cast<IUniqueObject*>(rows[c.taken[i]].get());
            EXPECT_TRUE(SameObject(target.Get(1 + i).get(), row));
            EXPECT_EQ(target.IndexOf(row), 1 + i);
        }
        for (int r = 0; r < rows.size(); ++r)
            EXPECT_EQ(rows[r]->RefCount(), counts[r] + (c.taken.contains(r) ? 1 : 0)) << "row " << r;
        if (c.taken.isEmpty()) EXPECT_EQ(target.Revision(), revision);
        else EXPECT_GT(target.Revision(), revision);
        target.Clear();
        for (int r = 0; r < rows.size(); ++r) EXPECT_EQ(rows[r]->RefCount(), counts[r]);
    }
}

TEST(UniqueElement, AggregatedOperationAnswersItsControllersIdentity)
{
    ComPtr<Holder> h(new Holder);
    Op op(h->self());
    EXPECT_TRUE(op.GetID().isNull());  // controller without identity yet
    h->SetID(TGUID::create());
    EXPECT_EQ(op.GetID(), h->GetID());

    // A controller that does not answer IUniqueObject gives the null GUID.
    struct Bare : Implements<TInterfacedObject, ISumAble> {
        ZELVO_CLASS(Bare)
        Currency GetSum() override { return {}; }
    };
    ComPtr<ISumAble> bare(new Bare);
    Op op2(bare.get());
    EXPECT_TRUE(op2.GetID().isNull());
}

TEST(UniqueElement, ClassReferenceCreatesTheSameClass)
{
    ComPtr<Holder> h(new Holder);
    TElementClass cls = h->GetElementClass();
    EXPECT_STREQ(cls->Name, "Holder");
    ASSERT_NE(cls->Create, nullptr);
    ComPtr<IInterface> other(cls->Create()->AsInterface());
    ASSERT_TRUE(other);
    EXPECT_TRUE(Supports<IParentUniqueElement>(other));
    EXPECT_EQ(h->GetClassName(), QStringLiteral("Holder"));
}

TEST(UniqueElement, LiveCountReturnsToZeroAfterReleases)
{
    {
        ComPtr<Holder> h(new Holder);
        ComPtr<IElement> item(new Inner);
        h->list->Add(item.get());
        EXPECT_EQ(plat::liveObjectCount(QStringLiteral("Inner")), 1);
    }
    EXPECT_EQ(plat::liveObjectCount(QStringLiteral("Inner")), 0);
    EXPECT_EQ(plat::liveObjectCount(QStringLiteral("Holder")), 0);
    EXPECT_EQ(plat::liveObjectCount(QStringLiteral("TInnerElementOp")), 0);
}

}  // namespace UniqueElementTestFile
