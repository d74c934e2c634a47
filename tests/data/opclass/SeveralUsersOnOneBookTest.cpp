// Two users working in one account book at the same time, each with a
// session of their own (connection, book object, user), on SQLite and on a
// PostgreSQL server: numbers drawn at once stay apart, a change made by one
// stops the other's command on the stale copy, and nothing is lost or
// written twice.

#include <algorithm>
#include <functional>
#include <thread>

#include "data/BaseKindFixture.h"
#include "data/VoucherFixture.h"
#include "data/opclass/SQLVoucherOP.h"

namespace SeveralUsersOnOneBookTestFile {

namespace {

const QString kOtherUserChangedText = QStringLiteral("该单据已被其它操作员更改\r\n操作已被中止!");

class SeveralUsersOnOneBook : public VoucherBook {
protected:
    struct Session {
        ComPtr<ISqlAdoConn> conn;
        ComPtr<TVoucherTestUser> user;
        ComPtr<TVoucherTestBook> book;
    };
    Session session(const QString& userName)
    {
        Session s;
        s.conn = connect();
        s.user = new TVoucherTestUser(userName);
        s.book = newBook(s.conn.get(), s.user.get());
        return s;
    }
    QString storedComments(const TGUID& id)
    {
        return VarToStr(conn->QueryValue("select Comments From V_TestVoucher where IID=" + conn->GuidToSQL(id) + ";"));
    }
};
ZELVO_ON_BOTH_ENGINES(SeveralUsersOnOneBook);

// Both users enter vouchers as fast as they can. Each draws its number
// before saving, so the two often draw the same one: the save draws it
// again under the book's write lock, so every save succeeds at once and the
// later one takes the next free number.
TEST_P(SeveralUsersOnOneBook, VouchersSavedAtOnceGetDifferentNumbers)
{
    constexpr int kSaves = 15;
    Session users[2] = {session(QStringLiteral("zhang")), session(QStringLiteral("li"))};
    QList<ComPtr<TTestVoucher>> saved[2];
    QList<int> results[2];
    auto work = [&](int u) {
        for (int i = 0; i < kSaves; ++i) {
            ComPtr<TTestVoucher> v = NewTestDraft(users[u].book.get());
            results[u] << v->SqlOp()->Save(true);
            saved[u] << v;
        }
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    first.join();
    second.join();

    for (int u = 0; u < 2; ++u) EXPECT_EQ(results[u], QList<int>(kSaves, S_OK)) << u;
    ASSERT_EQ(count("select Count(1) From V_TestVoucher;"), 2 * kSaves);
    EXPECT_EQ(count("select Count(distinct SN) From V_TestVoucher;"), 2 * kSaves);
    EXPECT_EQ(count("select Count(1) From LNewLog;"), 2 * kSaves);
    EXPECT_EQ(count("select Count(distinct VIID) From LNewLog;"), 2 * kSaves);
    EXPECT_EQ(count("select Count(1) From SNGuard;"), 0);
    QStringList numbers;
    conn->QueryStrings(QStringLiteral("select SN From V_TestVoucher;"), numbers);
    for (int n = 1; n <= 2 * kSaves; ++n) EXPECT_TRUE(numbers.contains(Format(QStringLiteral("2011-08-01-%d"), {n}))) << n;
    // Each voucher holds the number that was stored for it.
    for (const auto& list : saved) {
        for (const ComPtr<TTestVoucher>& v : list) {
            EXPECT_EQ(VarToStr(conn->QueryValue("select SN From V_TestVoucher where IID=" + conn->GuidToSQL(v->GetID()) + ";")),
                      v->GetSN());
        }
    }
}

// Both users give the same command on the same vouchers at the same
// moment, each on the copy read before either began: every voucher changes
// once, by one of them; the other is refused and writes nothing (no second
// log row).
TEST_P(SeveralUsersOnOneBook, ACommandOnTheSameVouchersAtOnceTakesEffectOnce)
{
    constexpr int kVouchers = 12;
    struct Case {
        const char* name;
        int before, after;
        int (TSQLVoucherOP::*command)(bool silent);
        const char* logTable;  // one row per voucher afterwards; null: none
    };
    const Case cases[] = {
        {"post", -1, 0, &TSQLVoucherOP::Post, nullptr},
        {"recheck", 0, 1, &TSQLVoucherOP::Recheck, "LRecheckLog"},
        {"invalidate", 0, -5, &TSQLVoucherOP::Invalidate, "LInValidLog"},
    };
    Session users[2] = {session(QStringLiteral("zhang")), session(QStringLiteral("li"))};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<ComPtr<TTestVoucher>> copies[2];
        for (int i = 0; i < kVouchers; ++i) {
            const TGUID id = stored(c.before, Format(QStringLiteral("2011-08-01-%d"), {i + 1}))->GetID();
            for (int u = 0; u < 2; ++u) copies[u] << load(id, users[u].book.get());
        }
        QList<int> results[2];
        auto work = [&](int u) {
            for (const ComPtr<TTestVoucher>& v : copies[u]) results[u] << (v->SqlOp()->*c.command)(true);
        };
        std::thread first(work, 0);
        std::thread second(work, 1);
        first.join();
        second.join();

        for (int i = 0; i < kVouchers; ++i) {
            SCOPED_TRACE(i);
            const TGUID id = copies[0][i]->GetID();
            // One done (0), one refused (1): never two successes, never a failure.
            QList<int> both{results[0][i], results[1][i]};
            std::sort(both.begin(), both.end());
            EXPECT_EQ(both, (QList<int>{0, 1}));
            EXPECT_EQ(rowStatus(id), c.after);
            if (c.logTable) {
                EXPECT_EQ(logRows(c.logTable, id), 1);
            }
            EXPECT_EQ(copies[results[0][i] == 0 ? 0 : 1][i]->GetStatus(), c.after);
        }
        EXPECT_EQ(count("select Count(1) From V_TestVoucher;"), kVouchers);
        EXPECT_EQ(count("select Count(1) From ChangeGuard;"), 0);
        ASSERT_EQ(conn->Execute("delete From V_TestVoucher;"), S_OK);
    }
}

// Two users give the same command on one voucher while the book's clock
// stands still: the second user's copy carries the very stamp the first
// user's command wrote, so the stamp cannot tell that the voucher moved on;
// the command itself finds its voucher no longer as it expects, changes
// nothing, and the batch is undone with its log row (and, for a red
// reversal, with its red copy, written before the status change).
TEST_P(SeveralUsersOnOneBook, AStaleCommandIsRefusedWhenBothStampsFallInOneMillisecond)
{
    struct Case {
        const char* name;
        int before, after;
        int (TSQLVoucherOP::*command)(bool silent);
        const char* logTable;
        int logRows;   // rows of the voucher in logTable afterwards
        int vouchers;  // voucher rows afterwards
    };
    const Case cases[] = {
        {"recheck", 0, 1, &TSQLVoucherOP::Recheck, "LRecheckLog", 1, 1},
        {"uncheck", 1, 0, &TSQLVoucherOP::UnCheck, "LRecheckLog", 0, 1},
        {"red reversal", 0, -3, &TSQLVoucherOP::RedReverse, "LInValidLog", 1, 2},
        {"invalidate", 0, -5, &TSQLVoucherOP::Invalidate, "LInValidLog", 1, 1},
    };
    // The stamp the vouchers are stored with.
    freezeBookClock(QStringLiteral("2011-07-31 08:00:00.000"));
    Session other = session(QStringLiteral("li"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<TTestVoucher> mine = stored(c.before);
        ComPtr<TTestVoucher> theirs = load(mine->GetID(), other.book.get());
        if (c.before == 1) {
            ASSERT_EQ(conn->Execute("insert into LRecheckLog(VIID) values (" + conn->GuidToSQL(mine->GetID()) + ");"),
                      S_OK);
        }
        EXPECT_EQ((mine->SqlOp()->*c.command)(true), 0);
        plat::ScriptedMessageBoxes boxes({IDYES});  // the confirmation
        EXPECT_EQ((theirs->SqlOp()->*c.command)(true), 1);
        EXPECT_EQ(rowStatus(mine->GetID()), c.after);
        EXPECT_EQ(logRows(c.logTable, mine->GetID()), c.logRows);
        EXPECT_EQ(count("select Count(1) From V_TestVoucher;"), c.vouchers);
        EXPECT_EQ(theirs->GetStatus(), c.before);
        // Not silent, the user reads why.
        EXPECT_EQ((theirs->SqlOp()->*c.command)(false), 1);
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, kOtherUserChangedText);
        EXPECT_EQ(logRows(c.logTable, mine->GetID()), c.logRows);
        EXPECT_EQ(count("select Count(1) From V_TestVoucher;"), c.vouchers);
        EXPECT_EQ(count("select Count(1) From ChangeGuard;"), 0);
        ASSERT_EQ(conn->Execute("delete From V_TestVoucher;"), S_OK);
    }
}

// Two users edit the same draft: the first save stands, the second, made
// on the copy read before it, is refused instead of writing over it.
TEST_P(SeveralUsersOnOneBook, TheLaterOfTwoEditsIsRefusedNotWrittenOver)
{
    Session other = session(QStringLiteral("li"));
    ComPtr<TTestVoucher> mine = stored(-1);
    ComPtr<TTestVoucher> theirs = load(mine->GetID(), other.book.get());
    theirs->Prem().Comments = QStringLiteral("他的修改");
    ASSERT_EQ(theirs->SqlOp()->Save(), 0);

    mine->Prem().Comments = QStringLiteral("我的修改");
    plat::ScriptedMessageBoxes boxes;
    EXPECT_EQ(mine->SqlOp()->Save(), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, kOtherUserChangedText);
    EXPECT_EQ(storedComments(mine->GetID()), QStringLiteral("他的修改"));
    EXPECT_EQ(count("select Count(1) From V_TestVoucher;"), 1);

    // Read again, the user's change goes through.
    ASSERT_EQ(mine->GetSynchronization()->Synchronize(0, nullptr), 0);
    mine->Prem().Comments = QStringLiteral("我的修改");
    EXPECT_EQ(mine->SqlOp()->Save(), 0);
    EXPECT_EQ(storedComments(mine->GetID()), QStringLiteral("我的修改"));
}

// One user deletes a draft the other has open. The other's save, when the
// delete lands after it found the row and before its update, is refused and
// stores nothing; posting the deleted draft is refused by the probe.
TEST_P(SeveralUsersOnOneBook, ADraftDeletedByOneUserIsNotSavedOrPostedByTheOther)
{
    Session other = session(QStringLiteral("li"));
    ComPtr<TTestVoucher> mine = stored(-1);
    const TGUID id = mine->GetID();
    ComPtr<TTestVoucher> theirs = load(id, other.book.get());
    int deleted = -1;
    mine->beforeUpdate = [&] { deleted = theirs->SqlOp()->Delete(true); };
    mine->Prem().Comments = QStringLiteral("我的修改");
    {
        plat::ScriptedMessageBoxes boxes;
        EXPECT_EQ(mine->SqlOp()->Save(), 1);
        EXPECT_EQ(deleted, 0);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, kOtherUserChangedText);
    }
    EXPECT_EQ(rowStatus(id), 99);
    EXPECT_EQ(logRows("LNewLog", id), 0);

    ComPtr<TTestVoucher> draft = stored(-1, QStringLiteral("2011-08-01-2"));
    ComPtr<TTestVoucher> theirDraft = load(draft->GetID(), other.book.get());
    ASSERT_EQ(theirDraft->SqlOp()->Delete(true), 0);
    plat::ScriptedMessageBoxes boxes({IDYES});
    EXPECT_EQ(draft->SqlOp()->Post(false), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, kOtherUserChangedText);
    EXPECT_EQ(draft->GetStatus(), -1);
    EXPECT_EQ(rowStatus(draft->GetID()), 99);
    EXPECT_EQ(count("select Count(1) From V_TestVoucher;"), 0);
}

// One user deletes a voucher the other has open: the other's later save
// finds the row gone. A voucher that was read from the book or stored
// before is refused and not stored again (the delete stands); only a
// voucher never stored, even one whose ID was made beforehand, is inserted.
TEST_P(SeveralUsersOnOneBook, AVoucherDeletedByOneUserIsNotStoredAgainByTheOther)
{
    enum class Open { ReadFromBook, StoredBefore, NewWithID };
    struct Case {
        const char* name;
        Open open;
        bool silent;
        int result;
    };
    const Case cases[] = {
        {"read from the book", Open::ReadFromBook, false, 1},
        {"read from the book, silent", Open::ReadFromBook, true, 1},
        {"stored by the user before", Open::StoredBefore, false, 1},
        {"new with its ID made beforehand", Open::NewWithID, false, 0},
    };
    Session other = session(QStringLiteral("li"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(conn->Execute("delete From V_TestVoucher;"), S_OK);
        ComPtr<TTestVoucher> theirs;
        if (c.open == Open::ReadFromBook) {
            theirs = load(stored(-1)->GetID(), other.book.get());
        } else {
            theirs = NewTestDraft(other.book.get());
            if (c.open == Open::NewWithID) theirs->SetID(TGUID::create());
            else { ASSERT_EQ(theirs->SqlOp()->Save(), 0); }
        }
        const TGUID id = theirs->GetID();
        if (c.open != Open::NewWithID) {
            ASSERT_EQ(load(id)->SqlOp()->Delete(true), 0);
            ASSERT_EQ(rowStatus(id), 99);
        }

        // The test kind's delete leaves the made-by log; a save adds one.
        const int logsBefore = logRows("LNewLog", id);
        theirs->Prem().Comments = QStringLiteral("他的修改");
        plat::ScriptedMessageBoxes boxes;
        EXPECT_EQ(theirs->SqlOp()->Save(c.silent), c.result);
        EXPECT_EQ(theirs->GetID(), id);
        if (c.result == 0) {
            EXPECT_EQ(boxes.count(), 0);
            EXPECT_EQ(storedComments(id), QStringLiteral("他的修改"));
            EXPECT_EQ(logRows("LNewLog", id), logsBefore + 1);
            continue;
        }
        ASSERT_EQ(boxes.count(), c.silent ? 0 : 1);
        if (!c.silent) {
            EXPECT_EQ(boxes.last().text, kOtherUserChangedText);
        }
        EXPECT_EQ(rowStatus(id), 99);
        EXPECT_EQ(logRows("LNewLog", id), logsBefore);
        EXPECT_EQ(count("select Count(1) From V_TestVoucher;"), 0);
        // Asked again, the save is refused again.
        EXPECT_EQ(theirs->SqlOp()->Save(true), 1);
        EXPECT_EQ(rowStatus(id), 99);
    }
}

// The same for a basic-data record: a save whose row the other user deletes
// under it is refused and does not store the record again.
class SeveralUsersOnOneBasicDataTable : public basekind::BaseKindTest {};
ZELVO_ON_BOTH_ENGINES(SeveralUsersOnOneBasicDataTable);

TEST_P(SeveralUsersOnOneBasicDataTable, ARecordDeletedByOneUserIsNotSavedByTheOther)
{
    using namespace basekind;
    ComPtr<ISqlAdoConn> otherConn = connect();
    ComPtr<TTestBook> otherBook(new TTestBook);
    otherBook->conn = otherConn;
    otherBook->user = user;
    const TGUID id = insertRow("0001", "螺丝");
    ComPtr<TTestKindElement> mine = element(id);
    ComPtr<TTestKindElement> theirs(new TTestKindElement);
    theirs->SetAccountBook(otherBook.get());
    theirs->SetID(id);
    ASSERT_EQ(theirs->GetSynchronization()->Synchronize(0, nullptr), 0);

    int deleted = -1;
    mine->beforeUpdate = [&] { deleted = theirs->SqlOp()->Delete(true); };
    mine->SetField(cName, QStringLiteral("螺栓"));
    plat::ScriptedMessageBoxes boxes;
    EXPECT_EQ(mine->SqlOp()->Save(), 1);
    EXPECT_EQ(deleted, 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, kOtherUserChangedText);
    EXPECT_EQ(rows(), 0);
    otherBook->GetAttachedObjects()->Clear();
}

// The same for a basic-data record the other user has open when it is
// deleted: read or stored before, the later save is refused (with the
// message: saving a record is never silent) and the record stays deleted;
// a new record whose ID was made beforehand is inserted.
TEST_P(SeveralUsersOnOneBasicDataTable, ARecordDeletedByOneUserIsNotStoredAgainByTheOther)
{
    using namespace basekind;
    ComPtr<ISqlAdoConn> otherConn = connect();
    ComPtr<TTestBook> otherBook(new TTestBook);
    otherBook->conn = otherConn;
    otherBook->user = user;
    enum class Open { ReadFromBook, StoredBefore, NewWithID };
    struct Case {
        const char* name;
        Open open;
        int result;
    };
    const Case cases[] = {
        {"read from the book", Open::ReadFromBook, 1},
        {"stored by the user before", Open::StoredBefore, 1},
        {"new with its ID made beforehand", Open::NewWithID, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(conn->Execute(QStringLiteral("delete From ETestKind;")), S_OK);
        ComPtr<TTestKindElement> theirs(new TTestKindElement);
        theirs->SetAccountBook(otherBook.get());
        if (c.open == Open::ReadFromBook) {
            theirs->SetID(insertRow("0001", "螺丝"));
            ASSERT_EQ(theirs->GetSynchronization()->Synchronize(0, nullptr), 0);
        } else {
            theirs->SetField(cSN, QStringLiteral("0001"));
            theirs->SetField(cName, QStringLiteral("螺丝"));
            if (c.open == Open::NewWithID) theirs->SetID(TGUID::create());
            else { ASSERT_EQ(theirs->SqlOp()->Save(), 0); }
        }
        const TGUID id = theirs->GetID();
        if (c.open != Open::NewWithID) {
            ASSERT_EQ(element(id)->SqlOp()->Delete(true), 0);
            ASSERT_EQ(rows(), 0);
        }

        theirs->SetField(cName, QStringLiteral("螺栓"));
        plat::ScriptedMessageBoxes boxes;
        EXPECT_EQ(theirs->SqlOp()->Save(), c.result);
        EXPECT_EQ(theirs->GetID(), id);
        if (c.result == 0) {
            EXPECT_EQ(boxes.count(), 0);
            EXPECT_EQ(rows(), 1);
            EXPECT_EQ(column(id, QStringLiteral("KindName")), QStringLiteral("螺栓"));
            continue;
        }
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, kOtherUserChangedText);
        EXPECT_EQ(rows(), 0);
    }
    book->GetAttachedObjects()->Clear();
    otherBook->GetAttachedObjects()->Clear();
}

// Two users store records with the same number (a unique value) at the
// same moment: both pass the duplicate check before either stores; the
// later save is refused with the duplicate message and nothing is stored
// twice.
TEST_P(SeveralUsersOnOneBasicDataTable, AUniqueValueSavedByBothAtOnceIsStoredOnce)
{
    using namespace basekind;
    ComPtr<ISqlAdoConn> otherConn = connect();
    ComPtr<TTestBook> otherBook(new TTestBook);
    otherBook->conn = otherConn;
    otherBook->user = user;
    struct Case {
        const char* name;
        bool stored;  // the later save is an update of a stored record
    };
    for (const Case c : {Case{"new record", false}, Case{"stored record", true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(conn->Execute(QStringLiteral("delete From ETestKind;")), S_OK);
        ComPtr<TTestKindElement> mine = c.stored ? element(insertRow("0009", "垫片")) : element();
        mine->SetField(cSN, QStringLiteral("0001"));
        mine->SetField(cName, QStringLiteral("螺丝"));
        ComPtr<TTestKindElement> theirs(new TTestKindElement);
        theirs->SetAccountBook(otherBook.get());
        theirs->SetField(cSN, QStringLiteral("0001"));
        theirs->SetField(cName, QStringLiteral("螺母"));
        int theirSave = -1;
        mine->beforeInsert = mine->beforeUpdate = [&] { theirSave = theirs->SqlOp()->Save(); };
        plat::ScriptedMessageBoxes boxes;
        EXPECT_EQ(mine->SqlOp()->Save(), 1);
        EXPECT_EQ(theirSave, 0);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("编号 不能重复。"));
        EXPECT_EQ(count("select Count(1) From ETestKind where SN='0001';"), 1);
        EXPECT_EQ(column(theirs->GetID(), QStringLiteral("KindName")), QStringLiteral("螺母"));
        EXPECT_EQ(rows(), c.stored ? 2 : 1);
        EXPECT_EQ(count("select Count(1) From ChangeGuard;"), 0);
    }
    otherBook->GetAttachedObjects()->Clear();
}

// On a shared book a change of a stored voucher claims that voucher (and
// the numbers it moves) instead of the whole book: while another session
// holds a change of one voucher, or a new voucher's number of one day,
// changes of other vouchers of the same kind and day, and new vouchers of
// another day, go on at once; the same voucher, and a number of the same
// day, wait for the holder and then find what it did.
TEST_P(SeveralUsersOnOneBook, ChangesWaitOnlyForTheirOwnVoucherAndDay)
{
    if (!postgres()) GTEST_SKIP() << "SQLite holds one writer at a time.";
    Session holder = session(QStringLiteral("li"));
    Session actor = session(QStringLiteral("wang"));
    // The holder's transaction stays open after its claims until the
    // actor's action has ended or waits for a lock.
    const int actorProcess = backendOf(actor.conn);
    auto held = [&](const QString& batch, const std::function<int()>& act) {
        THeldTransaction hold(*this, holder.conn, batch);
        EXPECT_TRUE(hold.holding());
        const THeldTransaction::TActed acted = hold.act(actorProcess, act);
        EXPECT_EQ(hold.end(), S_OK);
        return std::make_pair(acted.result, acted.waited);
    };
    struct Case {
        const char* name;
        bool holdsNewVoucher;  // the holder draws a new voucher's number; else changes voucher A
        int holderDay;         // of August 2011
        // What the actor does: on A, or on B (another voucher of the same day).
        std::function<int(TTestVoucher* a, TTestVoucher* b)> act;
        bool waits;
        int result;
    };
    const auto edit = [](TTestVoucher* v) {
        v->Prem().Comments = QStringLiteral("改过");
        return v->SqlOp()->Save(true);
    };
    const Case cases[] = {
        {"edit of another voucher", false, 1, [&](TTestVoucher*, TTestVoucher* b) { return edit(b); }, false, 0},
        {"post of another voucher", false, 1, [](TTestVoucher*, TTestVoucher* b) { return b->SqlOp()->Post(true); }, false, 0},
        {"invalidation of another voucher", false, 1,
         [](TTestVoucher*, TTestVoucher* b) { return b->SqlOp()->Invalidate(true); }, false, 0},
        {"delete of another voucher", false, 1, [](TTestVoucher*, TTestVoucher* b) { return b->SqlOp()->Delete(true); },
         false, 0},
        {"edit of the held voucher", false, 1, [&](TTestVoucher* a, TTestVoucher*) { return edit(a); }, true, 1},
        {"number moved to the held day", true, 2,
         [](TTestVoucher*, TTestVoucher* b) {
             b->Prem().SN = QStringLiteral("2011-08-02-77");
             return b->SqlOp()->Save(true);
         },
         true, 0},
        {"new voucher of the held day", true, 1,
         [&](TTestVoucher*, TTestVoucher*) { return NewTestDraft(actor.book.get())->SqlOp()->Save(true); }, true, 0},
        {"new voucher of another day", true, 2,
         [&](TTestVoucher*, TTestVoucher*) { return NewTestDraft(actor.book.get())->SqlOp()->Save(true); }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TGUID a = stored(-1, QStringLiteral("2011-08-01-1"))->GetID();
        const TGUID b = stored(-1, QStringLiteral("2011-08-01-2"))->GetID();
        // The actor's copies are read before the holder begins.
        ComPtr<TTestVoucher> actorsA = load(a, actor.book.get()), actorsB = load(b, actor.book.get());
        QString batch;
        if (c.holdsNewVoucher) {
            holder.book->SetBusinessDate(EncodeDate(2011, 8, c.holderDay));
            ComPtr<TTestVoucher> fresh = NewTestDraft(holder.book.get());
            batch = fresh->DrawingBatch([&] { return fresh->GetInsertSQL(); });
            holder.book->SetBusinessDate(EncodeDate(2011, 8, 1));
        } else {
            ComPtr<TTestVoucher> held = load(a, holder.book.get());
            held->Prem().Comments = QStringLiteral("他的修改");
            batch = held->GetChangeClaimsSQL(TVoucherChange::Save) + QStringLiteral("\r\n") + held->GetUpdateSQL();
        }
        ASSERT_TRUE(batch.startsWith(QLatin1String("Exec sp_getapplock"))) << batch.toStdString();
        const auto [result, waited] = held(batch, [&] { return c.act(actorsA.get(), actorsB.get()); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(waited, c.waits);
        // Nothing lost or doubled: the holder's change and the actor's both stand.
        if (!c.holdsNewVoucher) {
            EXPECT_EQ(storedComments(a), QStringLiteral("他的修改"));
        }
        EXPECT_EQ(count("select Count(distinct SN) From V_TestVoucher;"), count("select Count(SN) From V_TestVoucher;"));
        EXPECT_EQ(count("select Count(1) From ChangeGuard;"), 0);
        EXPECT_EQ(count("select Count(1) From SNGuard;"), 0);
        ASSERT_EQ(conn->Execute("delete From V_TestVoucher;"), S_OK);
    }
}

}  // namespace

}  // namespace SeveralUsersOnOneBookTestFile
