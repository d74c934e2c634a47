// Inbound vouchers of two users working in one book at the same moment,
// each with a session of their own (connection, book object, user), on
// both engines: postings land once with their journal rows, a number is
// held by one voucher only, and a closing that settled a voucher after a
// user read it still stops that user's voiding.

#include <thread>

#include "vouchers/InStoreRoomFixture.h"

namespace InStoreRoomUsersTestFile {

namespace {

class InStoreRoomUsers : public InStoreRoom {
protected:
    TProductTestSession session(const QString& name)
    {
        TProductTestSession s;
        s.open(connect(), name);
        return s;
    }
    void TearDown() override
    {
        for (int u = 0; u < 2; ++u) {
            vouchers[u].clear();
            users[u].close();
        }
        InStoreRoom::TearDown();
    }
    // A voucher of the lines bound to the user's book.
    ComPtr<TInStoreRoomElement> freshOf(int u, const QList<Line>& lines, int status)
    {
        ComPtr<TInStoreRoomElement> v = fresh(lines, status);
        v->SetAccountBook(users[u].book.get());
        vouchers[u] << v;
        return v;
    }
    ComPtr<TInStoreRoomElement> readBy(int u, const TGUID& id)
    {
        ComPtr<TInStoreRoomElement> v(new TInStoreRoomElement);
        v->SetID(id);
        v->SetAccountBook(users[u].book.get());
        EXPECT_EQ(v->GetSynchronization()->Synchronize(0, nullptr), 0);
        vouchers[u] << v;
        return v;
    }
    // Runs work(0) and work(1) at the same moment.
    template <typename Work>
    static void atOnce(const Work& work)
    {
        std::thread first(work, 0);
        std::thread second(work, 1);
        first.join();
        second.join();
    }

    TProductTestSession users[2];
    QList<ComPtr<TInStoreRoomElement>> vouchers[2];
};
ZELVO_ON_BOTH_ENGINES(InStoreRoomUsers);

}  // namespace

// Both users post as fast as they can: new vouchers posted at once (each
// draws the month's next number, so the two often draw the same one) and
// drafts posted. Every voucher lands once, posted, under a number of its
// own, with exactly its two journal rows.
TEST_P(InStoreRoomUsers, PostingsAtOnceLandOnceWithTheirRows)
{
    constexpr int kEach = 8;
    users[0] = session(QStringLiteral("zhang"));
    users[1] = session(QStringLiteral("li"));
    const TGUID a = addWare("A-1"), b = addWare("B-2");
    QList<ComPtr<TInStoreRoomElement>> fresh[2], drafts[2];
    for (int u = 0; u < 2; ++u) {
        for (int i = 0; i < kEach; ++i) {
            fresh[u] << freshOf(u, {{a, "1", "2"}, {b, "3", "4"}}, kVoucherPosted);
            ComPtr<TInStoreRoomElement> d = freshOf(u, {{a, "2", "5"}, {b, "1", "1"}}, kVoucherDraft);
            ASSERT_EQ(d->SqlOp()->Save(true), 0);
            drafts[u] << readBy(u, d->GetID());
        }
    }
    QList<int> results[2];
    atOnce([&](int u) {
        for (int i = 0; i < kEach; ++i) {
            ComPtr<TInStoreRoomElement> v = fresh[u][i];
            QString sn;
            if (v->NewSN(sn) == S_OK) v->SetField(QStringLiteral("SN"), sn);
            results[u] << v->SqlOp()->Save(true);
            results[u] << drafts[u][i]->SqlOp()->Post(true);
        }
    });
    for (int u = 0; u < 2; ++u)
        EXPECT_EQ(results[u], QList<int>(2 * kEach, 0)) << u;

    const int vouchersMade = 4 * kEach;
    EXPECT_EQ(count("select Count(1) From V_InStoreRoom;"), vouchersMade);
    EXPECT_EQ(count("select Count(1) From V_InStoreRoom where Status=0;"), vouchersMade);
    EXPECT_EQ(count("select Count(distinct SN) From V_InStoreRoom;"), vouchersMade);
    EXPECT_EQ(count("select Count(1) From RWareIn;"), 2 * vouchersMade);
    EXPECT_EQ(count("select Count(1) From SNGuard;"), 0);
    for (int u = 0; u < 2; ++u) {
        for (const auto& list : {fresh[u], drafts[u]}) {
            for (const ComPtr<TInStoreRoomElement>& v : list) {
                EXPECT_EQ(rows(v->GetID()), 2);
                // The rows carry the number the voucher was stored under.
                EXPECT_EQ(count("select Count(1) From RWareIn r, V_InStoreRoom v where r.VIID=v.IID and r.VSN=v.SN "
                                "and v.IID=" + conn->GuidToSQL(v->GetID())),
                          2);
            }
        }
    }
}

// Both users save a voucher under the same typed number at the same moment:
// one is stored, the other refused with nothing of it written. A saved
// draft cannot take a number another voucher holds either, and keeps its
// own; its own number it keeps on every save.
TEST_P(InStoreRoomUsers, ANumberIsHeldByOneVoucherOnly)
{
    constexpr int kRounds = 6;
    users[0] = session(QStringLiteral("zhang"));
    users[1] = session(QStringLiteral("li"));
    const TGUID a = addWare("A-1");
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const QString sn = QStringLiteral("202608-9%1").arg(round);
        // Posted by one user, a draft by the other: the refused one leaves
        // neither its row nor journal rows.
        ComPtr<TInStoreRoomElement> mine[2] = {freshOf(0, {{a, "1", "2"}}, kVoucherPosted),
                                               freshOf(1, {{a, "5", "1"}}, round % 2 ? kVoucherPosted : kVoucherDraft)};
        for (auto& v : mine) v->SetField(QStringLiteral("SN"), sn);
        int results[2] = {-1, -1};
        atOnce([&](int u) { results[u] = mine[u]->SqlOp()->Save(true); });
        // One stored (0), one refused: never both, never neither.
        ASSERT_EQ(int(results[0] == 0) + int(results[1] == 0), 1) << results[0] << " " << results[1];
        EXPECT_EQ(count("select Count(1) From V_InStoreRoom where SN=" + conn->StrToSQL(sn)), 1);
        const int stored = results[0] == 0 ? 0 : 1;
        EXPECT_EQ(count("select Count(1) From V_InStoreRoom where IID=" + conn->GuidToSQL(mine[1 - stored]->GetID())), 0);
        EXPECT_EQ(rows(mine[1 - stored]->GetID()), 0);
        EXPECT_EQ(rows(mine[stored]->GetID()), mine[stored]->GetStatus() == kVoucherPosted ? 1 : 0);
    }
    EXPECT_EQ(count("select Count(1) From V_InStoreRoom;"), kRounds);
    EXPECT_EQ(count("select Count(1) From SNGuard;"), 0);

    // Numbers compare without case, as the book's number column does.
    ComPtr<TInStoreRoomElement> held = freshOf(0, {{a, "1", "1"}}, kVoucherPosted);
    held->SetField(QStringLiteral("SN"), QStringLiteral("202608-AB"));
    ASSERT_EQ(held->SqlOp()->Save(true), 0);
    ComPtr<TInStoreRoomElement> draft = freshOf(1, {{a, "1", "1"}}, kVoucherDraft);
    ASSERT_EQ(draft->SqlOp()->Save(true), 0);
    ASSERT_EQ(draft->SqlOp()->Save(true), 0);
    const QString own = draft->GetSN();
    for (const char* taken : {"202608-AB", "202608-ab"}) {
        SCOPED_TRACE(taken);
        ComPtr<TInStoreRoomElement> edit = readBy(1, draft->GetID());
        edit->SetField(QStringLiteral("SN"), QString::fromLatin1(taken));
        edit->SetField(QStringLiteral("Status"), kVoucherPosted);
        EXPECT_NE(edit->SqlOp()->Save(true), 0);
        EXPECT_EQ(status(draft->GetID()), kVoucherDraft);
        EXPECT_EQ(rows(draft->GetID()), 0);
        EXPECT_EQ(readBy(1, draft->GetID())->GetSN(), own);
    }
}

// A posted voucher of a month that is closed is not voided, also from a
// copy read before the closing settled it: the closing stamps the voucher
// without touching its modification time. The rows stay as posted.
TEST_P(InStoreRoomUsers, AVoucherOfAClosedMonthRefusesVoiding)
{
    users[0] = session(QStringLiteral("zhang"));
    users[1] = session(QStringLiteral("li"));
    ComPtr<TInStoreRoomElement> v = freshOf(0, {{addWare("A-1"), "1", "2"}, {addWare("B-2"), "2", "2"}}, kVoucherPosted);
    ASSERT_EQ(v->SqlOp()->Save(true), 0);
    ComPtr<TInStoreRoomElement> before = readBy(1, v->GetID());
    // The month is closed as the closing does it: the period row, then its
    // stamp on every voucher and journal row dated before the next month.
    const TGUID period = closedMonth(2026, 8, EncodeDate(2026, 9, 1));
    for (const char* table : {"V_InStoreRoom", "RWareIn"}) {
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("update %s set PeriodIID=%s where PeriodIID is NULL and VrDate<%s;"),
                                       {QString::fromLatin1(table), conn->GuidToSQL(period),
                                        conn->DateTimeToSQL(EncodeDate(2026, 9, 1))})),
                  S_OK);
    }
    QString reason;
    EXPECT_TRUE(before->CanInvalidate(reason)) << "the copy still shows the voucher open";
    EXPECT_NE(before->SqlOp()->Invalidate(true), 0);
    EXPECT_EQ(status(v->GetID()), kVoucherPosted);
    EXPECT_EQ(rows(v->GetID()), 2);

    ComPtr<TInStoreRoomElement> after = readBy(0, v->GetID());
    EXPECT_FALSE(after->CanInvalidate(reason));
    EXPECT_EQ(reason, QStringLiteral("该单据已经结帐,建议红字冲销"));
    EXPECT_NE(after->SqlOp()->Invalidate(true), 0);
    EXPECT_EQ(status(v->GetID()), kVoucherPosted);
    EXPECT_EQ(rows(v->GetID()), 2);

    // An open voucher beside it is still voided, rows and all.
    ComPtr<TInStoreRoomElement> open = freshOf(0, {{addWare("C-3"), "1", "1"}}, kVoucherPosted);
    open->SetField(QStringLiteral("VrDate"), EncodeDate(2026, 9, 2));
    ASSERT_EQ(open->SqlOp()->Save(true), 0);
    EXPECT_EQ(readBy(1, open->GetID())->SqlOp()->Invalidate(true), 0);
    EXPECT_EQ(status(open->GetID()), kVoucherVoidPosted);
    EXPECT_EQ(rows(open->GetID()), 0);
}

}  // namespace InStoreRoomUsersTestFile
