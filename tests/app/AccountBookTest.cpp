/*
 * Checks what an account book answers without a session or connection, how its two lookup tables
 * treat a repeated key, and how the idle task calls KeepAlive on its book. The books are test
 * doubles, so no database is needed. The task is driven by calling Execute directly, as an idle
 * loop would.
 */
#include <gtest/gtest.h>

#include "BareAccountBook.h"
#include "StandInAccountBook.h"
#include "app/AccountBook.h"
#include "support/FixedNow.h"

namespace AccountBookTestFile {

namespace {

// Counts the keep-alives it is asked for.
class TKeptBook : public TStandInAccountBook {
public:
    ZELVO_CLASS(TKeptBook)
    void KeepAlive() override { ++kept; }
    int kept = 0;
};

// Offers only IUniqueObject, so a task made for it finds no account book to keep alive.
class TNoBook : public Implements<TInterfacedObject, IUniqueObject> {
public:
    ZELVO_CLASS(TNoBook)
    TGUID GetID() override { return TGUID(); }
};

}  // namespace

TEST(AccountBook, WithoutASessionPathsLeadNowhere)
{
    // The business date is the day the book was made, made in that day's
    // last millisecond.
    const FixedNow madeAt(EncodeDateTime(2026, 3, 9, 23, 59, 59, 999));
    // The book must be made while the fixed time is in force. With 23:59:59.999 a date that was
    // rounded instead of cut would come out as 10 March.
    ComPtr<TBareBook> book(new TBareBook);
    EXPECT_EQ(book->GetBusinessDate(), EncodeDate(2026, 3, 9));
    EXPECT_TRUE(book->GetLoginIID().isNull());
    EXPECT_FALSE(book->GetCurrentUser());
    EXPECT_FALSE(book->ResolvePath(QStringLiteral("{A9591F87-BA0C-4079-8BF7-F3AA60981B84}")));
    EXPECT_FALSE(book->ResolvePathFrom(book->AsInterface(), QString()));
    EXPECT_FALSE(book->GetTopObjects());
    EXPECT_FALSE(book->GetContextMenu());  // the bare book has no menu
    EXPECT_EQ(book->Login(nullptr, nullptr), 1);
    EXPECT_EQ(book->Logout(), 1);
    EXPECT_EQ(book->GetCaption(), QString());
    EXPECT_EQ(book->GetSearchCaption(), QStringLiteral("智能搜索"));
    EXPECT_EQ(book->GetPageFootHeight(nullptr), 12);
    // The save and attached lists are made on first use and kept.
    EXPECT_TRUE(SameObject(book->GetSaveList().get(), book->GetSaveList().get()));
    EXPECT_TRUE(SameObject(book->GetAttachedObjects().get(), book->GetAttachedObjects().get()));
    // No connection: no dialect, so neither text.
    EXPECT_EQ(book->ChooseByConnKind(QStringLiteral("now()"), QStringLiteral("getdate()")), QString());
}

TEST(AccountBook, LookupsFindTheFirstEntryOfOneTableAndTheLastOfTheOther)
{
    ComPtr<TBareBook> book(new TBareBook);
    const TGUID key = TGUID::create();
    // Both tables hold the same key twice, which shows the search direction: the first table
    // answers from row a, giving "a3", the second from row b, giving "b4".
    book->Table1() = {{key, "a1", "a2", "a3"}, {key, "b1", "b2", "b3"}};
    book->Table2() = {{key, "a1", "a2", "a3", "a4"}, {key, "b1", "b2", "b3", "b4"}};
    QString text = QStringLiteral("untouched");
    // A failed lookup returns false and leaves the caller's text alone, so a default set
    // beforehand survives.
    EXPECT_FALSE(book->LookupText1(TGUID::create(), text));
    EXPECT_EQ(text, QStringLiteral("untouched"));
    EXPECT_TRUE(book->LookupText3(key, text));
    EXPECT_EQ(text, QStringLiteral("a3"));
    EXPECT_TRUE(book->LookupTable2Text4(key, text));
    EXPECT_EQ(text, QStringLiteral("b4"));
}

TEST(AccountBook, TheKeepAliveTaskKeepsItsBookAliveAndEndsWithoutOne)
{
    ComPtr<TKeptBook> book(new TKeptBook);
    TIdleUpdateOnlineStatus task(book.get());
    EXPECT_EQ(task.GetCaption(), QStringLiteral("更新在线信息"));
    EXPECT_EQ(task.GetPriorityClass(), 0);
    task.Execute();
    task.Execute();
    EXPECT_EQ(book->kept, 2);
    // The task stays unfinished after running, so it can be executed again and again.
    EXPECT_FALSE(task.IsFinished());

    ComPtr<TNoBook> other(new TNoBook);
    TIdleUpdateOnlineStatus orphan(other.get());
    // The missing book shows only at Execute, which then marks the task finished.
    orphan.Execute();
    EXPECT_TRUE(orphan.IsFinished());
}

}  // namespace AccountBookTestFile
