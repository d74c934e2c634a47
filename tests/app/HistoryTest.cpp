/*
 * Exercises the navigation history: a list of visited objects with a current position that adding,
 * going back or forward, menus, removal and clearing act on. The fixture logs the position at each
 * notification, so the tests can check both the moves and the order of the events around them.
 * Small elements with a caption, link and id stand in the list; they count their deactivations,
 * and their live instances show whether the history lets go of them.
 */
#include <gtest/gtest.h>

#include "app/History.h"

namespace HistoryTestFile {

namespace {

// The id defaults to a fresh GUID, so a deactivation by kind can hit only an element that was
// given that kind on purpose.
class TPageElement : public Implements<TInterfacedObject, IHrefElement, IDisActiveAble> {
public:
    ZELVO_CLASS(TPageElement)
    explicit TPageElement(QString caption, QString href = {}, TGUID id = TGUID::create())
        : m_caption(std::move(caption)), m_href(std::move(href)), m_id(id) {}
    TGUID GetID() override { return m_id; }
    QString GetCaption() override { return m_caption; }
    QString GetDescription() override { return m_caption + " page"; }
    QString GetTypeCaption() override { return {}; }
    QString GetHref() override { return m_href; }
    QString GetIconURL() override { return {}; }
    void Deactivate() override { ++Deactivated; }
    int Deactivated = 0;

private:
    QString m_caption;
    QString m_href;
    TGUID m_id;
};

// Something shown that is not an element at all.
class TBareObject : public Implements<TInterfacedObject, IDisActiveAble> {
public:
    ZELVO_CLASS(TBareObject)
    void Deactivate() override {}
};

// An object that does not offer IElement yields an empty string instead of a failure.
QString captionOf(const ComPtr<IInterface>& obj)
{
    ComPtr<IElement> e = query<IElement>(obj);
    return e ? e->GetCaption() : QString();
}

QStringList order(THistory* h)
{
    QStringList out;
    for (int i = 0; i < h->GetEntries()->Count(); ++i) out << captionOf(h->GetEntries()->Get(i));
    return out;
}

// Each event carries the position at the moment of the call, so "changing" shows the old position
// and "change" the new one.
struct Fixture : ::testing::Test {
    ComPtr<THistory> h{new THistory};
    QStringList events;
    void watch()
    {
        h->SetOnChanging([this](IRoute*) { events << QStringLiteral("changing@%1").arg(h->Position()); });
        h->SetOnChange([this](IRoute*) { events << QStringLiteral("change@%1").arg(h->Position()); });
    }
    // The temporary pointer lets go at the end of the statement, so the element lives on only
    // through the reference the history takes.
    void add(const QString& caption) { h->Add(ComPtr<IHrefElement>(new TPageElement(caption)).get()); }
};

using HistoryTest = Fixture;

TEST_F(HistoryTest, AddingAfterGoingBackInsertsAndKeepsTheForwardPart)
{
    watch();
    for (const char* c : {"A", "B", "C"}) add(c);
    EXPECT_EQ(h->Position(), 2);
    // The first add reports 0 twice because an empty history already stands at 0; after that each
    // add moves one on.
    EXPECT_EQ(events, QStringList({"changing@0", "change@0", "changing@0", "change@1", "changing@1", "change@2"}));

    events.clear();
    EXPECT_EQ(captionOf(h->GoBack(1, false)), "B");  // a look, no move, no notice
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(captionOf(h->GoBack(2, true)), "A");
    EXPECT_EQ(events, QStringList({"changing@2", "change@0"}));
    EXPECT_EQ(h->GoBack(1, true), nullptr);
    EXPECT_TRUE(h->IsAtStart());

    add("D");
    // D goes in right after the current entry A at index 0 and becomes current; B and C move up by
    // one.
    EXPECT_EQ(order(h.get()), QStringList({"A", "D", "B", "C"}));
    EXPECT_EQ(h->Position(), 1);
    // From position 1, two steps forward reach index 3, the last of four entries; three steps
    // would reach index 4.
    EXPECT_EQ(captionOf(h->GoForward(2, false)), "C");
    EXPECT_EQ(h->GoForward(3, false), nullptr);
    // Minus five steps back would be index 6.
    EXPECT_EQ(h->GoBack(-5, true), nullptr);  // past the end either way: nothing
    EXPECT_EQ(h->Position(), 1);
    EXPECT_EQ(captionOf(h->GoLast()), "C");
    EXPECT_TRUE(h->IsAtEnd());
}

TEST_F(HistoryTest, AnEmptyHistoryHasNothingToOffer)
{
    watch();
    EXPECT_EQ(h->GetCurrent(), nullptr);
    EXPECT_TRUE(h->IsAtStart());
    EXPECT_TRUE(h->IsAtEnd());
    // Starts with one item, so the empty result shows that the call clears what the caller passed
    // in.
    TMenuItemDynArray items{TMenuItem()};
    EXPECT_TRUE(h->GetBackMenuItems(items));
    EXPECT_TRUE(items.isEmpty());
    EXPECT_TRUE(h->GetForwardMenuItems(items));
    EXPECT_EQ(h->GoLast(), nullptr);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(HistoryTest, MenusShowTenNearestFirstAndMoveOnClick)
{
    for (int i = 0; i < 16; ++i) add(QString::number(i));
    h->Add(ComPtr<IInterface>(new TBareObject).get());
    TMenuItemDynArray back;
    EXPECT_FALSE(h->GetBackMenuItems(back));
    ASSERT_EQ(back.size(), 10);
    EXPECT_EQ(back[0].Caption, "15");
    EXPECT_EQ(back[0].Hint, "15 page");
    EXPECT_EQ(back[0].Tag, 1);
    EXPECT_EQ(back[9].Caption, "6");
    // The third item lies three steps back: 16 - 3 = 13.
    back[2].OnClick(back[2]);
    EXPECT_EQ(h->Position(), 13);

    TMenuItemDynArray forward;
    EXPECT_FALSE(h->GetForwardMenuItems(forward));
    ASSERT_EQ(forward.size(), 3);
    EXPECT_EQ(forward[0].Caption, "14");
    EXPECT_EQ(forward[2].Caption, "未知");  // not an element
    forward[1].OnClick(forward[1]);
    EXPECT_EQ(h->Position(), 15);
}

TEST_F(HistoryTest, RemovingTheCurrentEntryLeavesThePosition)
{
    for (const char* c : {"A", "B", "C"}) add(c);
    h->GoBack(1, true);
    watch();
    h->Remove(h->GetCurrent().get());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(h->Position(), 1);
    // With B gone, C slides into index 1, so the same position now means the next entry.
    EXPECT_EQ(captionOf(h->GetCurrent()), "C");
    h->Remove(h->GetCurrent().get());
    // Only A is left, so position 1 points just past the end and there is no current entry.
    EXPECT_EQ(h->GetCurrent(), nullptr);
    add("E");  // appended after the end
    EXPECT_EQ(order(h.get()), QStringList({"A", "E"}));
    EXPECT_EQ(h->Position(), 1);
}

TEST_F(HistoryTest, DeactivationByLinkKindOrAll)
{
    const TGUID kind = TGUID::create();
    ComPtr<TPageElement> a(new TPageElement("A", "zizorur:a", kind));
    ComPtr<TPageElement> b(new TPageElement("B", "zizorur:b"));
    ComPtr<TPageElement> c(new TPageElement("C", "zizorur:a"));
    for (auto* e : {a.get(), b.get(), c.get()}) h->Add(static_cast<IHrefElement*>(e));
    h->DisActivateByHref("zizorur:a");
    EXPECT_EQ(std::make_tuple(a->Deactivated, b->Deactivated, c->Deactivated), std::make_tuple(1, 0, 1));
    // Links are compared with case: the upper-case form matches neither A nor C, and only the kind
    // call raises A to 2.
    h->DisActivateByHref("ZIZORUR:A");
    h->DisActivateByKind(kind);
    EXPECT_EQ(std::make_tuple(a->Deactivated, b->Deactivated, c->Deactivated), std::make_tuple(2, 0, 1));
    h->DisActivateAll();
    EXPECT_EQ(std::make_tuple(a->Deactivated, b->Deactivated, c->Deactivated), std::make_tuple(3, 1, 2));
}

TEST_F(HistoryTest, ClearAndDestructionReleaseTheElements)
{
    // Counts are compared with this starting value, so elements alive elsewhere do not disturb the
    // test.
    const int before = plat::liveObjectCount("TPageElement");
    add("A");
    add("B");
    watch();
    h->Clear();
    EXPECT_EQ(events, QStringList({"changing@1", "change@0"}));
    EXPECT_EQ(plat::liveObjectCount("TPageElement"), before);
    add("C");
    h = nullptr;
    EXPECT_EQ(plat::liveObjectCount("TPageElement"), before);
}

}  // namespace

}  // namespace HistoryTestFile
