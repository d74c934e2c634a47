// Paths and links reach only the kinds the user may see: one table of
// cases over a book that resolves every path to the element asked for.

#include <gtest/gtest.h>

#include "app/StandInAccountBook.h"
#include "app/StandInUser.h"
#include "interfaces/ElementInterfaces.h"
#include "app/ViewResolver.h"

namespace ViewResolverTestFile {

namespace {

const TGUID kGuarded = TGUID::literal("{1D2C3B4A-0000-4000-8000-000000000001}");

class TElementOfGroup : public Implements<TInterfacedObject, IAuthorityAble> {
public:
    ZELVO_CLASS(TElementOfGroup)
    TGUID GetAuthorityIID() override { return kGuarded; }
    int GetRightIndex(uint8_t) override { return 0; }
};

// Does not implement IAuthorityAble, so it names no kind to check a right against; a logged-in
// user without rights still reaches it.
class TPlainElement : public Implements<TInterfacedObject, IUniqueObject> {
public:
    ZELVO_CLASS(TPlainElement)
    TGUID GetID() override { return {}; }
};

class TUser : public TStandInUser {
public:
    ZELVO_CLASS(TUser)
    bool HasAnyRight(const TGUID& kind) override { return holds && kind == kGuarded; }
    bool holds = false;
};

class TBook : public TStandInAccountBook {
public:
    ZELVO_CLASS(TBook)
    ComPtr<IAccountElement> GetCurrentUser() override { return user; }
    // Matches the bare lower-case name exactly, so "zizorur:guarded" is found only if the scheme
    // is taken off before the book is asked.
    ComPtr<IInterface> ResolvePath(const QString& path) override
    {
        asked << path;
        if (path == QLatin1String("guarded")) return ComPtr<IInterface>(new TElementOfGroup);
        if (path == QLatin1String("plain")) return ComPtr<IInterface>(new TPlainElement);
        return nullptr;
    }
    // Null stands for nobody logged in, and stays so unless a row sets it.
    ComPtr<IAccountElement> user;
    QStringList asked;
};

TEST(ViewResolver, PathsAndLinksResolveOnlyToKindsTheUserMaySee)
{
    // Rows fill these fields by position, so reordering the four flags would still compile but
    // change what every row means.
    struct Case {
        const char* text;
        bool link;
        bool loggedIn;
        bool holds;
        bool found;
    };
    const Case cases[] = {
        {"guarded", false, true, true, true},
        {"guarded", false, true, false, false},  // the navigator hides it; the path does too
        {"plain", false, true, false, true},     // no group guards it
        {"plain", false, false, false, false},   // nobody logged in
        {"missing", false, true, true, false},
        {"  ", false, true, true, false},
        {"zizorur:guarded", true, true, true, true},
        {"ZIZORUR:guarded", true, true, false, false},
        {"http://guarded", true, true, true, false},  // only the program's own links
        {"edown:guarded", true, true, true, false},
    };
    for (const Case& c : cases) {
        ComPtr<TBook> book(new TBook);
        ComPtr<TUser> user(new TUser);
        user->holds = c.holds;
        if (c.loggedIn) book->user = user;
        const QString text = QString::fromUtf8(c.text);
        ComPtr<IInterface> found =
            c.link ? ResolveViewLink(book.get(), text) : ResolveViewPath(book.get(), text);
        EXPECT_EQ(bool(found), c.found) << c.text << " logged in " << c.loggedIn << " holds " << c.holds;
    }
    // Kept out of the table because each row there builds a book; a null book must give null, even
    // for a path that needs no right.
    EXPECT_FALSE(ResolveViewPath(nullptr, QStringLiteral("plain")));
}

}  // namespace

}  // namespace ViewResolverTestFile
