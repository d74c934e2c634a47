/*
 * Tests how object paths are split and resolved, and how elements are bound to an account book. A
 * path goes to TSynaxManage, which finds a published manager by the first part and passes the next
 * part to the manager's Resolve, which gives the element. TElement and TManager each own a
 * TAccountBookSyntax and hand it out through QueryInterface, which is how the tests reach
 * SetAccountBook. A bound element sits in the book's attached list, which holds a reference, so a
 * test has to unbind what it bound.
 */
#include <gtest/gtest.h>

#include "StandInAccountBook.h"
#include "app/Syntax.h"
#include "core/Clock.h"
#include "core/Format.h"

namespace SyntaxTestFile {

namespace {

// A stand-in account book: only its attached objects matter here.
class TBook : public TStandInAccountBook {
public:
    ZELVO_CLASS(TBook)
};

// An element with an identity and an account-book binding it aggregates.
class TElement : public Implements<TInterfacedObject, IElement> {
public:
    ZELVO_CLASS(TElement)
    explicit TElement(TGUID id = TGUID::create()) : m_id(id), m_binding(new TAccountBookSyntax(static_cast<IElement*>(this))) {}
    // The binding is created and deleted with the element and does not live by a reference count
    // of its own.
    ~TElement() override { delete m_binding; }
    TGUID GetID() override { return m_id; }
    QString GetCaption() override { return m_id.toString(); }
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    HRESULT QueryInterface(const TGUID& iid, void** out) override
    {
        // The class does not list IAccountBookSyntax among its interfaces, so this one ID has to
        // be sent to the binding; all other IDs are looked up in the element itself.
        if (iid == IAccountBookSyntax::IID) return m_binding->LocalQuery(iid, out);
        return LocalQuery(iid, out);
    }

private:
    TGUID m_id;
    TAccountBookSyntax* m_binding;
};

// A manager: its ID is the kind; it resolves "items[{id}]" to its elements.
class TManager : public Implements<TInterfacedObject, IElement, ISyntax> {
public:
    ZELVO_CLASS(TManager)
    explicit TManager(TGUID kind) : m_kind(kind), m_binding(new TAccountBookSyntax(static_cast<IElement*>(this))) {}
    ~TManager() override { delete m_binding; }
    TGUID GetID() override { return m_kind; }
    QString GetCaption() override { return {}; }
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    HRESULT QueryInterface(const TGUID& iid, void** out) override
    {
        if (iid == IAccountBookSyntax::IID) return m_binding->LocalQuery(iid, out);
        return LocalQuery(iid, out);
    }
    // Notes the part before searching, so Parts also shows requests that found nothing. The whole
    // text is compared exactly, so the ID must be spelled as toString writes it, braces and letter
    // case included.
    ComPtr<IInterface> Resolve(const QString& part) override
    {
        Parts << part;
        for (const ComPtr<IElement>& e : Elements)
            if (part == "items[" + e->GetID().toString() + "]") return ComPtr<IInterface>(e.get());
        return nullptr;
    }
    // The manager keeps no time of use. The 4242 that a test below reads comes from the object
    // that GetTopObject returns, not from here.
    uint32_t GetLastUseTick() override { return 0; }
    // Holds a reference to each element, so they live at least as long as they are listed.
    QList<ComPtr<IElement>> Elements;
    QStringList Parts;

private:
    TGUID m_kind;
    TAccountBookSyntax* m_binding;
};

// Goes through IElement, so that TManager, which implements two interfaces, is turned into an
// IInterface by one fixed route.
IInterface* asIntf(IElement* e) { return e; }

TEST(ObjectPath, SplitsAtDotsOutsideQuotesAndAtLineBreaks)
{
    struct Case {
        const char* path;
        QStringList parts;
    };
    // A pair of carriage return and line feed makes one split, and a break at the end adds no
    // empty part. Blanks around a part are trimmed. Quote marks stay in the part, and an
    // apostrophe inside double quotes does not open a quotation of its own.
    const Case cases[] = {
        {"{A}.items[{B}]", {"{A}", "items[{B}]"}},
        {"{A}\r\nitems[{B}]\r\n", {"{A}", "items[{B}]"}},
        {"{A}\nitems[{B}]\rx", {"{A}", "items[{B}]", "x"}},
        {"a.'b.c'.d", {"a", "'bc'", "d"}},          // a quoted dot does not split, and is gone
        {"a.\"it's.x\".b", {"a", "\"it'sx\"", "b"}},
        {"  a \t.\tb  ", {"a", "b"}},
        {"", {}},
        {"single", {"single"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitObjectPath(QString::fromUtf8(c.path)), c.parts) << c.path;
}

class ObjectPathResolution : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_manager->Elements << ComPtr<IElement>(m_element.get());
        // The book comes first because publishing binds an object to the book the resolver holds
        // at that moment.
        m_syntax->SetAccountBook(m_book.get());
        m_syntax->AddObject(asIntf(m_manager.get()), true);
    }
    void TearDown() override
    {
        // Break the element-book pairs the test made.
        for (IElement* e : {static_cast<IElement*>(m_manager.get()), static_cast<IElement*>(m_element.get())})
            query<IAccountBookSyntax>(e)->SetAccountBook(nullptr);
        m_syntax->SetAccountBook(nullptr);
    }
    QString itemsPath() const
    {
        // The kind comes first because it selects the manager; the element's ID is for the
        // manager's own lookup.
        return Format(kItemsPathFormat, {m_kind.toString(), m_element->GetID().toString()});
    }
    // Must stay above m_manager: members are initialized in the order of declaration, and the
    // manager's initializer reads the kind.
    TGUID m_kind = TGUID::create();
    ComPtr<TBook> m_book{new TBook};
    ComPtr<TManager> m_manager{new TManager(m_kind)};
    ComPtr<TElement> m_element{new TElement};
    ComPtr<TSynaxManage> m_syntax{new TSynaxManage};
};

TEST_F(ObjectPathResolution, ItemsPathResolvesInTwoStepsAsOneTextOrTwoLines)
{
    // Set before the path is resolved, so that the recorded time of use is a known number.
    plat::ManualClock clock(4242);
    EXPECT_TRUE(SameObject(m_syntax->ResolvePath(itemsPath()).get(), asIntf(m_element.get())));
    // The manager is asked once and sees the second part alone; the first part was used up in
    // finding it.
    EXPECT_EQ(m_manager->Parts, QStringList({"items[" + m_element->GetID().toString() + "]"}));
    EXPECT_EQ(m_syntax->GetTopObject()->GetLastUseTick(), 4242u);

    // The kind is found in lower case too. The item part keeps its case, since TManager compares
    // it exactly.
    const QString lines = m_kind.toString().toLower() + "\r\nitems[" + m_element->GetID().toString() + "]";
    EXPECT_TRUE(SameObject(m_syntax->ResolvePath(lines).get(), asIntf(m_element.get())));
    EXPECT_EQ(m_syntax->GetResolvedObjects()->Count(), 2);  // duplicates kept
}

TEST_F(ObjectPathResolution, WhatIsNotThereOrCannotGoOnResolvesToNil)
{
    const QString kind = m_kind.toString();
    const QString unknown = TGUID::create().toString();
    const QString item = "items[" + m_element->GetID().toString() + "]";
    // The braced ID has 38 characters, so mid(1, 36) cuts off both braces and leaves the rest
    // intact.
    const QString cases[] = {
        "items[x]",                                     // not a braced GUID
        kind.mid(1, 36) + "." + item,                   // unbraced
        unknown + "." + item,                           // not published
        kind + ".items[" + unknown + "]",               // no such element
        kind + "." + item + ".more",                    // the element has no ISyntax
        unknown + ".a.b",                               // nil stays nil
    };
    for (const QString& path : cases) EXPECT_EQ(m_syntax->ResolvePath(path), nullptr) << path.toStdString();
    // Failed paths record nothing, not even the one that reached the element and then failed at
    // "more".
    EXPECT_EQ(m_syntax->GetResolvedObjects()->Count(), 0);

    // An empty path is the start itself, and it is recorded.
    EXPECT_TRUE(SameObject(m_syntax->ResolvePathFrom(asIntf(m_element.get()), "").get(), asIntf(m_element.get())));
    EXPECT_EQ(m_syntax->GetResolvedObjects()->Count(), 1);
}

TEST_F(ObjectPathResolution, PublishingAndWithdrawing)
{
    // Added twice: listed twice among the managed objects, once at the top.
    m_syntax->AddObject(asIntf(m_manager.get()), true);
    EXPECT_EQ(m_syntax->GetItems()->Count(), 2);
    EXPECT_EQ(m_syntax->GetTopObjects()->Count(), 1);

    ComPtr<TManager> hidden(new TManager(TGUID::create()));
    EXPECT_EQ(m_syntax->AddObject(asIntf(hidden.get()), false), 0);
    EXPECT_EQ(m_syntax->PublishObject(hidden->GetID(), false), 1);  // managed, not published
    EXPECT_EQ(m_syntax->GetTopObjects()->Count(), 1);
    // The same answer 1 for an ID that was never added: publishing works on managed objects.
    EXPECT_EQ(m_syntax->PublishObject(TGUID::create(), true), 1);

    EXPECT_EQ(m_syntax->PublishObject(m_kind, false), 0);
    EXPECT_EQ(m_syntax->ResolvePath(itemsPath()), nullptr);
    // Withdrawing takes the manager off the top but not out of management: it is still listed
    // twice, and hidden makes three.
    EXPECT_EQ(m_syntax->GetItems()->Count(), 3);

    // Published again, and bound again to the manager's current book.
    ComPtr<TBook> other(new TBook);
    m_syntax->SetAccountBook(other.get());
    EXPECT_EQ(m_syntax->PublishObject(m_kind, true), 0);
    EXPECT_TRUE(SameObject(m_syntax->ResolvePath(itemsPath()).get(), asIntf(m_element.get())));
    EXPECT_TRUE(SameObject(query<IAccountBookSyntax>(asIntf(m_manager.get()))->GetAccountBook().get(), other.get()));
    // The binding has moved rather than been doubled: the old book lost its entry and the new one
    // has exactly one.
    EXPECT_EQ(m_book->GetAttachedObjects()->Count(), 0);
    EXPECT_EQ(other->GetAttachedObjects()->Count(), 1);
    // The resolver keeps the book without joining it.
    EXPECT_EQ(other->GetAttachedObjects()->IndexOf(static_cast<ISyntaxManage*>(m_syntax.get())), -1);

    m_syntax->Clear();
    EXPECT_EQ(m_syntax->GetItems()->Count(), 0);
    EXPECT_EQ(m_syntax->GetTopObjects()->Count(), 0);
    EXPECT_EQ(m_syntax->GetResolvedObjects()->Count(), 0);
    // TearDown knows the fixture's manager and element but not this one, so the test unbinds it
    // itself.
    query<IAccountBookSyntax>(asIntf(hidden.get()))->SetAccountBook(nullptr);
}

TEST(AccountBookBinding, BindingJoinsTheBookAndUnbindingLetsGo)
{
    // Compared with a starting count, so that elements still alive from elsewhere do not disturb
    // the result.
    const int before = plat::liveObjectCount("TElement");
    ComPtr<TBook> a(new TBook);
    ComPtr<TBook> b(new TBook);
    {
        // The temporary pointer lets go at the end of this statement; from then on the binding's
        // reference alone has to keep the element alive.
        ComPtr<IAccountBookSyntax> binding = query<IAccountBookSyntax>(asIntf(ComPtr<IElement>(new TElement).get()));
        ASSERT_TRUE(binding);
        binding->SetAccountBook(a.get());
        binding->SetAccountBook(a.get());  // the same book: nothing changes
        EXPECT_EQ(a->GetAttachedObjects()->Count(), 1);
        binding->SetAccountBook(b.get());
        EXPECT_EQ(a->GetAttachedObjects()->Count(), 0);
        EXPECT_EQ(b->GetAttachedObjects()->Count(), 1);
        EXPECT_TRUE(SameObject(binding->GetAccountBook().get(), b.get()));
    }
    // The book's list keeps the element alive until it is unbound.
    EXPECT_EQ(plat::liveObjectCount("TElement"), before + 1);
    // The list holds the last reference here, so unbinding both empties the list and destroys the
    // element.
    query<IAccountBookSyntax>(b->GetAttachedObjects()->Get(0))->SetAccountBook(nullptr);
    EXPECT_EQ(b->GetAttachedObjects()->Count(), 0);
    EXPECT_EQ(plat::liveObjectCount("TElement"), before);
}

}  // namespace

}  // namespace SyntaxTestFile
