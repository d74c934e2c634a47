#include <gtest/gtest.h>

#include "framework/opclass/BuffPool.h"
#include "app/LifeManager.h"

namespace BuffPoolTestFile {

namespace {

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
        ++ended;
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
    pool->GetItems()->Add(plain.get());
    pool->GetItems()->Add(other.get());
    pool->GetItems()->Add(first.get());
    pool->GetItems()->Add(second.get());

    ComPtr<IInterface> found = pool->FindByID(id);
    EXPECT_TRUE(SameObject(found.get(), static_cast<IUniqueObject*>(first.get())));
    EXPECT_TRUE(SameObject(pool->FindByID(other->GetID()).get(), static_cast<IUniqueObject*>(other.get())));
    EXPECT_FALSE(pool->FindByID(TGUID::create()));
    EXPECT_FALSE(pool->FindByID(TGUID()));
}

TEST(BuffPool, IsAnElementOfItsOwn)
{
    ComPtr<TBuffPool> a(new TBuffPool);
    ComPtr<TBuffPool> b(new TBuffPool);
    EXPECT_FALSE(a->GetID().isNull());
    EXPECT_NE(a->GetID(), b->GetID());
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
    a->onEnd = [&] { order.append(a.get()); };
    b->onEnd = [&] { order.append(b.get()); };
    a->RegisterLife(manager.get());
    manager->Register(notEnding->AsInterface());
    b->RegisterLife(manager.get());
    a->RegisterLife(manager.get());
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
        if (a->ended == 1) manager->Unregister(a.get());
    };
    a->RegisterLife(manager.get());
    b->RegisterLife(manager.get());
    manager->EndAll();
    EXPECT_EQ(b->ended, 1);
    EXPECT_EQ(manager->Count(), 0);
}

}  // namespace BuffPoolTestFile
