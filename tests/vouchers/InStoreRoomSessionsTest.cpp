// Several users of one book saving inbound vouchers at the same moment, each
// in a session of their own as the log-in opens it (a connection, the
// product's book, the user checked by name and password against the book's
// accounts, then logged in), on both engines: no save fails for its number,
// no number is held twice, the numbers are the month's count plus one as
// ever, and a save the database refuses tells its caller the engine's
// reason.

#include <thread>

#include <gtest/gtest.h>

#include "ZelvoKinds.h"
#include "basic/storeroom/StoreRoom.h"
#include "core/Format.h"
#include "data/opclass/SQLVoucherOP.h"
#include "data/opclass/SqlOp.h"
#include "platform/MsgBox.h"
#include "product/ProductSession.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/goods/inbound/InStoreRoom.h"

namespace InStoreRoomSessionsTestFile {

namespace {

constexpr int kUsers = 4;

class InStoreRoomSessions : public ProductSession {
protected:
    struct Session {
        ComPtr<ISqlAdoConn> conn;
        ComPtr<TZelvoAccountBookElement> book;
        QList<ComPtr<TInStoreRoomElement>> vouchers;
    };

    void SetUp() override
    {
        ProductSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterZelvoKinds();
        for (int i = 0; i < 2; ++i) {
            wares[i] = TGUID::create();
            ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,SerialCode,BarCode,WareName) "
                                                          "values (%s,%s,'',%s);"),
                                           {conn->GuidToSQL(wares[i]), conn->StrToSQL(QStringLiteral("F-%1").arg(i)),
                                            conn->StrToSQL(QStringLiteral("滤芯%1").arg(i))})),
                      S_OK);
        }
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EProvider(IID,SerialCode,ProviderName) "
                                                      "values (%s,'P-1','华东配件');"),
                                       {conn->GuidToSQL(provider)})),
                  S_OK);
        // Clerks with the inbound vouchers' rights only and the built-in
        // store room as their range; their log-in names are not the names
        // the made-by log shows.
        for (int u = 0; u < kUsers; ++u) {
            ASSERT_TRUE(account(login(u), {{InStoreRoomKind()->KindIID, 0x7fff}}, {kBuiltInStoreRoomIID}, true));
            ASSERT_EQ(conn->Execute(Format(QStringLiteral("update Audit set NikeName=%s where UserName=%s;"),
                                           {conn->StrToSQL(display(u)), conn->StrToSQL(login(u))})),
                      S_OK);
        }
    }
    void TearDown() override
    {
        for (Session& s : sessions) {
            for (const ComPtr<TInStoreRoomElement>& v : s.vouchers) v->SetAccountBook(nullptr);
            s.vouchers.clear();
            if (s.book) s.book->Logout();
            s.book = nullptr;
        }
        ProductSession::TearDown();
    }

    static QString login(int u) { return QStringLiteral("clerk%1").arg(u + 1); }
    static QString display(int u) { return QStringLiteral("库管%1号").arg(u + 1); }

    // The user's session as the log-in dialog opens it.
    Session open(int u)
    {
        Session s;
        s.conn = connect();
        s.book = new TZelvoAccountBookElement;
        s.book->AttachDataConn(s.conn.get());
        ComPtr<IAccountElement> user;
        EXPECT_EQ(s.book->CheckUser(login(u), QStringLiteral("pw"), user), 0);
        EXPECT_TRUE(user);
        if (user) {
            EXPECT_EQ(s.book->Login(user.get(), window.get()), 0);
        }
        return s;
    }

    // A new voucher of the session, filled as the entry form fills it: the
    // month's number drawn when it is made.
    ComPtr<TInStoreRoomElement> fresh(Session& s, int status)
    {
        ComPtr<TInStoreRoomElement> v(new TInStoreRoomElement);
        v->SetAccountBook(s.book.get());
        v->Reset();
        QString sn;
        EXPECT_EQ(v->NewSN(sn), S_OK);
        v->SetField(QStringLiteral("SN"), sn);
        v->SetField(QStringLiteral("Provider_IID"), provider.toString());
        v->SetField(QStringLiteral("StoreRoomIID"), kBuiltInStoreRoomIID.toString());
        v->SetField(QStringLiteral("EmployeeName"), QStringLiteral("李四"));
        v->SetField(QStringLiteral("CatalogIID"), movement::kCashPurchase.toString());
        v->SetField(QStringLiteral("WareSetXML"),
                    QStringLiteral("<Wareset><WareRow WareIID=\"%1\" Number=\"2\" PerPrice=\"10\"/>"
                                   "<WareRow WareIID=\"%2\" Number=\"3\" PerPrice=\"20\"/></Wareset>")
                        .arg(wares[0].toString(), wares[1].toString()));
        v->SetField(QStringLiteral("WareAmount"), Currency::fromInt(80));
        v->SetField(QStringLiteral("WareAmountbeforeDiscount"), Currency::fromInt(80));
        v->SetField(QStringLiteral("WaresetLineCnt"), 2);
        v->SetField(QStringLiteral("Status"), status);
        s.vouchers << v;
        return v;
    }
    int count(const QString& sql) { return conn->QueryValue(sql).toInt(); }

    TGUID wares[2];
    TGUID provider = TGUID::create();
    Session sessions[kUsers];
};
ZELVO_ON_BOTH_ENGINES(InStoreRoomSessions);

}  // namespace

// Every user saves as fast as they can, each voucher posted at once or
// saved as a draft and then posted; all drew their numbers before saving,
// so they drew the same ones. Every save succeeds at the first go, and the
// book holds each number once: exactly the month's numbers 1 to n.
TEST_P(InStoreRoomSessions, UsersSavingAtOnceNeverShareANumberNorFailForIt)
{
    constexpr int kEach = 6;
    for (int u = 0; u < kUsers; ++u) sessions[u] = open(u);
    // The saving batch draws the number itself.
    ComPtr<TInStoreRoomElement> probe = fresh(sessions[0], kVoucherPosted);
    EXPECT_TRUE(probe->DrawingBatch([&] { return probe->GetInsertSQL(); }).contains(QLatin1String("with recursive")));
    QList<int> results[kUsers];
    QList<ComPtr<TInStoreRoomElement>> saved[kUsers];
    std::vector<std::thread> users;
    for (int u = 0; u < kUsers; ++u)
        users.emplace_back([&, u] {
            for (int i = 0; i < kEach; ++i) {
                const bool draftFirst = i % 2 == 1;
                ComPtr<TInStoreRoomElement> v = fresh(sessions[u], draftFirst ? kVoucherDraft : kVoucherPosted);
                results[u] << v->SqlOp()->Save(true);
                if (draftFirst) results[u] << v->SqlOp()->Post(true);
                saved[u] << v;
            }
        });
    for (std::thread& t : users) t.join();

    const int made = kUsers * kEach;
    for (int u = 0; u < kUsers; ++u) EXPECT_EQ(results[u], QList<int>(kEach + kEach / 2, S_OK)) << u;
    EXPECT_EQ(count(QStringLiteral("select Count(1) From V_InStoreRoom where Status=0;")), made);
    EXPECT_EQ(count(QStringLiteral("select Count(distinct SN) From V_InStoreRoom;")), made);
    EXPECT_EQ(count(QStringLiteral("select Count(1) From RWareIn;")), 2 * made);
    EXPECT_EQ(count(QStringLiteral("select Count(1) From SNGuard;")), 0);
    int y = 0, m = 0, d = 0;
    DecodeDate(book->GetBusinessDate(), y, m, d);
    const QString prefix = Format(QStringLiteral("%d%.2d"), {y, m});
    QStringList numbers;
    ASSERT_EQ(conn->QueryStrings(QStringLiteral("select SN From V_InStoreRoom;"), numbers), S_OK);
    for (int n = 1; n <= made; ++n) {
        const QString expected = Format(QStringLiteral("%s-%.2d"), {prefix, n});
        EXPECT_TRUE(numbers.contains(expected)) << expected.toStdString();
    }
    for (int u = 0; u < kUsers; ++u) {
        for (const ComPtr<TInStoreRoomElement>& v : saved[u]) {
            const QString id = conn->GuidToSQL(v->GetID());
            // The voucher holds the number it was stored under, its journal
            // rows carry it, and the made-by log names its own user.
            EXPECT_EQ(VarToStr(conn->QueryValue("select SN From V_InStoreRoom where IID=" + id)), v->GetSN());
            EXPECT_EQ(count("select Count(1) From RWareIn r, V_InStoreRoom v where r.VIID=v.IID and r.VSN=v.SN and v.IID=" + id),
                      2);
            EXPECT_EQ(VarToStr(conn->QueryValue("select UserName From LNewlog where VIID=" + id)), display(u));
        }
    }
}

// A save the database refuses for a real reason (a typed number another
// voucher holds) tells the caller why: silent, in the operations' last
// failure; otherwise in the message, after what could not be saved.
TEST_P(InStoreRoomSessions, ARefusedSaveTellsTheEnginesReason)
{
    sessions[0] = open(0);
    sessions[1] = open(1);
    ComPtr<TInStoreRoomElement> first = fresh(sessions[0], kVoucherPosted);
    ASSERT_EQ(first->SqlOp()->Save(true), S_OK);
    ComPtr<TInStoreRoomElement> second = fresh(sessions[1], kVoucherPosted);
    second->SetField(QStringLiteral("SN"), first->GetSN());

    EXPECT_EQ(second->SqlOp()->Save(true), E_FAIL);
    EXPECT_TRUE(sqlop::LastFailure().contains(QLatin1String("taken"), Qt::CaseInsensitive))
        << sqlop::LastFailure().toStdString();

    plat::ScriptedMessageBoxes boxes;
    EXPECT_EQ(second->SqlOp()->Save(false), E_FAIL);
    ASSERT_EQ(boxes.asked().size(), 1);
    const QString lead = Format(QStringLiteral("无法保存%s:"), {second->GetCaption()});
    const QString text = boxes.asked().last().text;
    ASSERT_TRUE(text.startsWith(lead)) << text.toStdString();
    EXPECT_TRUE(text.mid(lead.size()).contains(QLatin1String("taken"), Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_EQ(count("select Count(1) From V_InStoreRoom where SN=" + conn->StrToSQL(first->GetSN())), 1);
    EXPECT_EQ(count("select Count(1) From RWareIn where VIID=" + conn->GuidToSQL(second->GetID())), 0);
}

}  // namespace InStoreRoomSessionsTestFile
