/*
 * Checks two holders of counted references: TBuffPool, which finds cached items by their GUID, and
 * TLifeManager, which ends the objects registered with it. Items reach the pool through the list
 * that GetItems returns, so the list can change between look-ups without a call to the pool
 * itself. Objects reach the manager through Register, and EndAll or Unregister later calls their
 * EndLife, once for each registration taken out. TCached and TEnding stand at the two ends: one
 * has only an identity, the other only an ending.
 */
#include <functional>

#include <gtest/gtest.h>

#include "framework/opclass/BuffPool.h"
#include "app/LifeManager.h"

namespace BuffPoolTestFile {

namespace {

// The ID is given from outside, so that two items can share one. It has no ILifeELement and so
// also serves as an object the manager cannot end.
class TCached : public Implements<TInterfacedObject, IUniqueObject> {
public:
    explicit TCached(const TGUID& id) : m_id(id) {}
    ZELVO_CLASS(TCached)
    TGUID GetID() override { return m_id; }

private:
    TGUID m_id;
};

class TEnding : public Implements<TInterfacedObject, ILifeELement> {
public:
    ZELVO_CLASS(TEnding)
    void RegisterLife(ILifeManager* manager) override { manager->Register(AsInterface()); }
    int EndLife() override
    {
        // Counted before the callback runs, so a callback can tell a first ending from a nested
        // one.
        ++ended;
        // Calling an empty std::function would throw.
        if (onEnd) onEnd();
        return result;
    }
    int ended = 0;
    int result = 0;
    std::function<void()> onEnd;
};

}  // namespace

TEST(BuffPool, FirstAppendedWinsAndOthersArePassedOver)
{
    ComPtr<TBuffPool> pool(new TBuffPool);
    const TGUID id = TGUID::create();
    EXPECT_FALSE(pool->FindByID(id));  // empty pool

    ComPtr<IInterface> plain(static_cast<IInterfaceList*>(new TInterfaceList));  // no identity
    ComPtr<TCached> first(new TCached(id));
    ComPtr<TCached> second(new TCached(id));
    ComPtr<TCached> other(new TCached(TGUID::create()));
    // The list becomes plain, other, first, second. The search must step over plain, which has no
    // ID, and stop at index 2, not 3.
    pool->GetItems()->Add(plain.get());
    pool->GetItems()->Add(other.get());
    pool->GetItems()->Add(first.get());
    pool->GetItems()->Add(second.get());

    ComPtr<IInterface> found = pool->FindByID(id);
    EXPECT_TRUE(SameObject(found.get(), static_cast<IUniqueObject*>(first.get())));
    EXPECT_TRUE(SameObject(pool->FindByID(other->GetID()).get(), static_cast<IUniqueObject*>(other.get())));
    EXPECT_FALSE(pool->FindByID(TGUID::create()));
    // The null GUID finds nothing, even with an item in the list that has no ID.
    EXPECT_FALSE(pool->FindByID(TGUID()));
}

// The pool finds its items through an index of their IDs: whatever is done
// to the list between two look-ups (taking items out, putting others in
// their place, reordering, clearing), each ID finds its first item still.
TEST(BuffPool, ItemsAreFoundAfterAnyChangeToTheList)
{
    ComPtr<TBuffPool> pool(new TBuffPool);
    ComPtr<IInterfaceList> items = pool->GetItems();
    QList<ComPtr<TCached>> made;
    auto item = [&] {
        made << ComPtr<TCached>(new TCached(TGUID::create()));
        return made.last();
    };
    const ComPtr<TCached> a = item(), b = item(), c = item(), d = item();
    // Each step works on the list the one before it left, so their order matters: ab, abc, bcd,
    // bca, acb, ab, d. Replacing and exchanging keep the count at 3, so a change of count alone
    // would not reveal that the index is out of date.
    const struct {
        const char* change;
        std::function<void()> run;
        QList<TCached*> present, absent;
    } steps[] = {
        {"appended", [&] { items->Add(a.get()), items->Add(b.get()); }, {a.get(), b.get()}, {c.get()}},
        {"appended after a look-up", [&] { items->Add(c.get()); }, {a.get(), b.get(), c.get()}, {d.get()}},
        {"the first taken out, another appended", [&] { items->Delete(0), items->Add(d.get()); },
         {b.get(), c.get(), d.get()}, {a.get()}},
        {"the last put in another's place", [&] { items->Put(items->Count() - 1, a.get()); },
         {a.get(), b.get(), c.get()}, {d.get()}},
        {"two exchanged", [&] { items->Exchange(0, 2); }, {a.get(), b.get(), c.get()}, {d.get()}},
        {"one taken out from the middle", [&] { items->Delete(1); }, {a.get(), b.get()}, {c.get(), d.get()}},
        {"cleared and filled again", [&] { items->Clear(), items->Add(d.get()); }, {d.get()}, {a.get(), b.get(), c.get()}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.change);
        step.run();
        for (TCached* p : step.present)
            EXPECT_TRUE(SameObject(pool->FindByID(p->GetID()).get(), static_cast<IUniqueObject*>(p)));
        for (TCached* p : step.absent) EXPECT_FALSE(pool->FindByID(p->GetID()));
    }
    // Two items of one ID: the first still wins after the index grew.
    ComPtr<TCached> twin(new TCached(d->GetID()));
    // The last step has already looked up this ID, so the twin meets an existing entry, which it
    // must not replace.
    items->Add(twin.get());
    EXPECT_TRUE(SameObject(pool->FindByID(d->GetID()).get(), static_cast<IUniqueObject*>(d.get())));
}

TEST(BuffPool, IsAnElementOfItsOwn)
{
    ComPtr<TBuffPool> a(new TBuffPool);
    ComPtr<TBuffPool> b(new TBuffPool);
    EXPECT_FALSE(a->GetID().isNull());
    EXPECT_NE(a->GetID(), b->GetID());
    // The query adds a reference to the pool, so both pool and a have to be cleared below before
    // it goes.
    ComPtr<IBuffPool> pool = query<IBuffPool>(static_cast<IBuffPool*>(a.get()));
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->GetCaption(), QStringLiteral("缓冲池"));
    EXPECT_EQ(pool->GetDescription(), QStringLiteral("缓冲池"));
    EXPECT_EQ(pool->GetTypeCaption(), QStringLiteral("缓冲池"));
    EXPECT_TRUE(query<ICollection>(pool));
    EXPECT_EQ(query<IUniqueObject>(pool)->GetID(), a->GetID());

    // The pool keeps what it caches alive until it goes.
    ComPtr<TCached> item(new TCached(TGUID::create()));
    pool->GetItems()->Add(item.get());
    EXPECT_EQ(item->RefCount(), 2);
    pool = nullptr;
    a = nullptr;
    EXPECT_EQ(item->RefCount(), 1);
}

TEST(LifeManager, EndAllEndsInOrderTwiceRegisteredTwiceAndThenNothing)
{
    ComPtr<TLifeManager> manager(new TLifeManager);
    ComPtr<TEnding> a(new TEnding);
    ComPtr<TEnding> b(new TEnding);
    ComPtr<TCached> notEnding(new TCached(TGUID::create()));
    QList<TEnding*> order;
    // Captured by reference: a counted copy inside its own callback would keep the object alive
    // and upset the counts below.
    a->onEnd = [&] { order.append(a.get()); };
    b->onEnd = [&] { order.append(b.get()); };
    a->RegisterLife(manager.get());
    // Accepted although it cannot be ended; EndAll passes over it and the order below is a, b, a.
    manager->Register(notEnding->AsInterface());
    b->RegisterLife(manager.get());
    a->RegisterLife(manager.get());
    // One reference here and one for each of the two registrations.
    EXPECT_EQ(a->RefCount(), 3);

    manager->EndAll();
    EXPECT_EQ(order, (QList<TEnding*>{a.get(), b.get(), a.get()}));
    EXPECT_EQ(a->ended, 2);
    EXPECT_EQ(manager->Count(), 0);
    EXPECT_EQ(a->RefCount(), 1);  // the manager let go

    manager->EndAll();  // harmless
    EXPECT_EQ(a->ended, 2);
    EXPECT_EQ(b->ended, 1);
}

TEST(LifeManager, UnregisterTakesTheFirstOccurrenceAndEndsIt)
{
    ComPtr<TLifeManager> manager(new TLifeManager);
    ComPtr<TEnding> a(new TEnding);
    a->result = 42;
    a->RegisterLife(manager.get());
    a->RegisterLife(manager.get());
    // Hands on what EndLife returned. Only one of the two registrations goes, so EndAll ends the
    // object once more.
    EXPECT_EQ(manager->Unregister(a.get()), 42);
    EXPECT_EQ(a->ended, 1);
    EXPECT_EQ(manager->Count(), 1);
    manager->EndAll();
    EXPECT_EQ(a->ended, 2);
    EXPECT_EQ(manager->Unregister(nullptr), 0);
}

TEST(LifeManager, AnObjectThatUnregistersItselfWhileEndingDisturbsNothing)
{
    ComPtr<TLifeManager> manager(new TLifeManager);
    ComPtr<TEnding> a(new TEnding);
    ComPtr<TEnding> b(new TEnding);
    a->onEnd = [&] {
        // Only the first ending unregisters. Should that call end the object again, ended is 2 and
        // the recursion stops.
        if (a->ended == 1) manager->Unregister(a.get());
    };
    a->RegisterLife(manager.get());
    b->RegisterLife(manager.get());
    manager->EndAll();
    // Taking a out moves b from index 1 to 0; a loop that simply went on to index 1 would miss it.
    EXPECT_EQ(b->ended, 1);
    EXPECT_EQ(manager->Count(), 0);
}

}  // namespace BuffPoolTestFile
