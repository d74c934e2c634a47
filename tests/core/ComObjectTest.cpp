#include <gtest/gtest.h>

#include "core/ComObject.h"
#include "core/Errors.h"

#include <vector>

#include <QStringList>

namespace ComObjectTestFile {

namespace {
struct IFoo : IInterface {
    ZELVO_INTERFACE(IInterface, "{3F1C2A10-0000-4000-8000-000000000001}");
    virtual int Foo() = 0;
};
struct IBar : IFoo {
    ZELVO_INTERFACE(IFoo, "{3F1C2A10-0000-4000-8000-000000000002}");
    virtual int Bar() = 0;
};
struct IBaz : IInterface {
    ZELVO_INTERFACE(IInterface, "{3F1C2A10-0000-4000-8000-000000000003}");
    virtual int Baz() = 0;
};

class FooOp : public Implements<TAggregatedObject, IBaz> {
public:
    using Implements::Implements;
    ZELVO_CLASS(FooOp)
    int Baz() override { return 3; }
};

class Thing : public Implements<TInterfacedObject, IBar> {
public:
    Thing() : m_op(new FooOp(static_cast<IBar*>(this))) {}
    ~Thing() override { delete m_op; }
    ZELVO_CLASS(Thing)
    int Foo() override { return 1; }
    int Bar() override { return 2; }
    bool offerBaz = true;
    HRESULT QueryInterface(const TGUID& iid, void** out) override
    {
        // The capability is decided per request, as elements do.
        if (iid == IBaz::IID) {
            *out = nullptr;
            if (!offerBaz) return E_NOINTERFACE;
            return m_op->LocalQuery(iid, out);
        }
        return LocalQuery(iid, out);
    }
    FooOp* m_op;
};
}  // namespace

TEST(ComObject, QueriesFollowTheInterfaceChainAndRequest)
{
    ComPtr<IBar> bar(new Thing);
    EXPECT_EQ(bar->Bar(), 2);
    auto foo = query<IFoo>(bar);
    ASSERT_TRUE(foo);
    EXPECT_EQ(foo->Foo(), 1);
    auto baz = query<IBaz>(bar);
    ASSERT_TRUE(baz);
    EXPECT_EQ(baz->Baz(), 3);
    static_cast<Thing*>(bar.get())->offerBaz = false;
    EXPECT_FALSE(Supports<IBaz>(bar));
}

TEST(ComObject, AggregatedOperationKeepsItsControllerAliveAndSharesIdentity)
{
    const int before = plat::liveObjectCount(QStringLiteral("Thing"));
    ComPtr<IBaz> baz;
    {
        ComPtr<IBar> bar(new Thing);
        baz = query<IBaz>(bar);
        EXPECT_TRUE(SameObject(baz.get(), bar.get()));
        // The operation answers queries through its element.
        EXPECT_TRUE(Supports<IBar>(baz));
    }
    EXPECT_EQ(plat::liveObjectCount(QStringLiteral("Thing")), before + 1);
    EXPECT_EQ(baz->Baz(), 3);
    baz.reset();
    EXPECT_EQ(plat::liveObjectCount(QStringLiteral("Thing")), before);
    EXPECT_EQ(plat::liveObjectCount(QStringLiteral("FooOp")), 0);
}

namespace {
QStringList g_reports;
void recordSink(const QString& caption, const QString& text) { g_reports << caption + "|" + text; }
}  // namespace

TEST(ComObject, FreeWhileReferencedIsReportedAndRefused)
{
    plat::setDiagnosticSink(&recordSink);
    g_reports.clear();
    ComPtr<IBar> bar(new Thing);
    auto* thing = static_cast<Thing*>(bar.get());
    EXPECT_THROW(thing->Free(), EInvalidPointer);
    ASSERT_EQ(g_reports.size(), 1);
    EXPECT_EQ(g_reports[0], QStringLiteral("err|Thing 1"));
    bar.reset();  // released normally: silent
    EXPECT_EQ(g_reports.size(), 1);
    plat::setDiagnosticSink(nullptr);
}

namespace {
class Other : public Implements<TInterfacedObject, IBaz> {
public:
    ZELVO_CLASS(Other)
    int Baz() override { return 4; }
};
}  // namespace

// Objects going in any order leave the others counted, in all and by
// class: the last, the first, one in the middle, and every other one, with
// objects of another class among them.
TEST(ComObject, LiveObjectsCountWhateverOrderTheyGoIn)
{
    const int all = plat::liveObjectCount();
    const int othersBefore = plat::liveObjectCount(QStringLiteral("Other"));
    std::vector<ComPtr<IBaz>> made;
    for (int i = 0; i < 12; ++i) made.emplace_back(new Other);
    // Each Thing is two objects: itself and its operation.
    std::vector<ComPtr<IBar>> things;
    for (int i = 0; i < 3; ++i) things.emplace_back(new Thing);
    auto expect = [&](const char* step) {
        SCOPED_TRACE(step);
        int live = 0;
        for (const ComPtr<IBaz>& m : made) live += m ? 1 : 0;
        EXPECT_EQ(plat::liveObjectCount(QStringLiteral("Other")), othersBefore + live);
        EXPECT_EQ(plat::liveObjectCount(), all + live + 2 * int(things.size()));
        for (const ComPtr<IBaz>& m : made) {
            if (m) {
                EXPECT_EQ(m->Baz(), 4);
            }
        }
    };
    expect("all made");
    made.back().reset();
    expect("the last gone");
    made.front().reset();
    expect("the first gone");
    made[5].reset();
    expect("one in the middle gone");
    things.erase(things.begin());
    expect("a thing gone");
    for (std::size_t i = 1; i < made.size(); i += 2) made[i].reset();
    expect("every other one gone");
    made.clear();
    things.clear();
    EXPECT_EQ(plat::liveObjectCount(QStringLiteral("Other")), othersBefore);
    EXPECT_EQ(plat::liveObjectCount(), all);
}

namespace {
class FinalThing final : public Implements<TInterfacedObject, IBar, IBaz> {
public:
    ZELVO_CLASS(FinalThing)
    int Foo() override { return 5; }
    int Bar() override { return 6; }
    int Baz() override { return 7; }
};
}  // namespace

// The object of a final class behind any of its interfaces is found as
// dynamic_cast finds it; an object of another class, with the same
// interfaces or not, and no object are not.
TEST(ComObject, ObjectOfAFinalClassIsFoundBehindEachOfItsInterfaces)
{
    ComPtr<IBar> finalThing(new FinalThing);
    ComPtr<IBar> thing(new Thing);
    ComPtr<IBaz> other(new Other);
    auto* expected = static_cast<FinalThing*>(finalThing.get());
    struct TCase {
        const char* name;
        IInterface* pointer;
        FinalThing* found;
    };
    const TCase cases[] = {
        {"its first interface", finalThing.get(), expected},
        {"its second interface", query<IBaz>(finalThing).get(), expected},
        {"its identity", finalThing->Identity(), expected},
        {"an object with the same interfaces", thing.get(), nullptr},
        {"its aggregated operation", query<IBaz>(thing).get(), nullptr},
        {"an object of another class", other.get(), nullptr},
        {"no object", nullptr, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ObjectOfClass<FinalThing>(c.pointer), c.found);
        EXPECT_EQ(ObjectOfClass<FinalThing>(c.pointer), dynamic_cast<FinalThing*>(c.pointer));
    }
    EXPECT_EQ(ObjectOfClass<FinalThing>(finalThing.get())->Baz(), 7);
}

TEST(Guid, TextFormIsBracedUpperCaseAndParserIsStrict)
{
    constexpr TGUID g = TGUID::literal("{3f1c2a10-abcd-4000-8000-00000000000f}");
    EXPECT_EQ(g.toString(), QStringLiteral("{3F1C2A10-ABCD-4000-8000-00000000000F}"));
    EXPECT_EQ(TGUID::fromString(g.toString()), g);
    EXPECT_EQ(TGUID::fromQUuid(g.toQUuid()), g);
    for (const char* bad : {"3F1C2A10-ABCD-4000-8000-00000000000F", "{3F1C2A10-ABCD-4000-8000-00000000000G}",
                            "{3F1C2A10-ABCD-4000-8000-00000000000F} ", "", "{3F1C2A10ABCD-4000-8000-00000000000FF}"})
        EXPECT_FALSE(TGUID::fromString(QString::fromLatin1(bad))) << bad;
    EXPECT_FALSE(TGUID::fromString(QStringLiteral("{3F1C2A10-ABCD-4000-8000-00000000000Ｆ}")));
    EXPECT_TRUE(TGUID().isNull());
    EXPECT_NE(TGUID::create(), TGUID::create());
}

// Every character in every digit's place: a hexadecimal digit of either case
// gives its value there, and nothing else makes a GUID, at run time (digits
// read many at a time) as in a literal (one by one).
TEST(Guid, EveryDigitPlaceTakesHexadecimalDigitsOnly)
{
    constexpr TGUID literal = TGUID::literal("{01234567-89AB-CDEF-0123-456789ABCDEF}");
    const QByteArray base = "{01234567-89AB-CDEF-0123-456789ABCDEF}";
    EXPECT_EQ(TGUID::parseAscii(base.constData(), std::size_t(base.size())), literal);
    EXPECT_EQ(literal.toString(), QString::fromLatin1(base));
    int places = 0;
    for (int at = 0; at < 38; ++at) {
        const bool digitPlace = at > 0 && at < 37 && base[at] != '-';
        places += digitPlace ? 1 : 0;
        for (int c = 0; c < 256; ++c) {
            QByteArray text = base;
            text[at] = char(c);
            const int digit = c >= '0' && c <= '9' ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            const bool same = c == static_cast<unsigned char>(base[at]);
            const std::optional<TGUID> g = TGUID::parseAscii(text.constData(), std::size_t(text.size()));
            ASSERT_EQ(g.has_value(), same || (digitPlace && digit >= 0)) << "character " << c << " at " << at;
            if (!g) continue;
            QByteArray want = base;
            if (digitPlace) want[at] = "0123456789ABCDEF"[digit];
            ASSERT_EQ(g->toString(), QString::fromLatin1(want)) << "character " << c << " at " << at;
        }
    }
    EXPECT_EQ(places, 32);
}

// The same at compile time, where the digits go through the table (as they
// do at run time on a processor without SSSE3): every character in every
// place, a digit of either case reading as the upper-case one.
consteval bool tableTakesHexadecimalDigitsOnly()
{
    constexpr char base[] = "{01234567-89AB-CDEF-0123-456789ABCDEF}";
    constexpr std::optional<TGUID> want = TGUID::parseAscii(base, 38);
    char text[38] = {};
    for (int i = 0; i < 38; ++i) text[i] = base[i];
    for (int at = 0; at < 38; ++at) {
        const bool digitPlace = at > 0 && at < 37 && base[at] != '-';
        for (int c = 0; c < 256; ++c) {
            const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            const bool same = c == static_cast<unsigned char>(base[at]);
            text[at] = char(c);
            const std::optional<TGUID> g = TGUID::parseAscii(text, 38);
            if (g.has_value() != (same || (digitPlace && digit))) return false;
            if (!g || same) continue;
            // Another digit makes another GUID, a letter of either case the same.
            const bool sameDigit = (c | 0x20) == (base[at] | 0x20);
            if ((*g == *want) != sameDigit) return false;
            if (c >= 'a' && c <= 'f') {
                text[at] = char(c - 'a' + 'A');
                if (TGUID::parseAscii(text, 38) != g) return false;
            }
        }
        text[at] = base[at];
    }
    return true;
}
static_assert(tableTakesHexadecimalDigitsOnly());

}  // namespace ComObjectTestFile
