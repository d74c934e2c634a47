// The log-in history: the lists by period and their rows, on both engines.
#include <gtest/gtest.h>

#include <cmath>

#include <QScopeGuard>

#include "ProductSession.h"
#include "core/Format.h"
#include "product/LoginLog.h"
#include "support/LogLines.h"
#include "support/MachineZone.h"
#include "support/OneDay.h"

namespace LoginLogTestFile {

namespace {

TEST(LoginLogPeriods, EachListCoversItsPeriodAroundTheDate)
{
    struct Case {
        int period;
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {0, "2027-03-31", "2027-03-31"}, {1, "2027-03-29", "2027-04-04"}, {2, "2027-03-01", "2027-03-31"},
        {3, "2027-02-01", "2027-02-28"},  // 31 March: the month before is February
        {4, "2027-01-01", "2027-12-31"}, {5, "2026-01-01", "2026-12-31"},
    };
    plat::setNowSource([] { return EncodeDateTime(2027, 3, 31, 10, 0, 0, 0); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        ComPtr<TzelvoLoginCollection> list(new TzelvoLoginCollection(TGUID::create(), QStringLiteral("x"), c.period));
        const TDateRange r = list->CalcDateRange();
        EXPECT_EQ(DateToStr(r.Begin), QLatin1String(c.from));
        EXPECT_EQ(DateToStr(r.End), QLatin1String(c.to));
        EXPECT_EQ(list->GetDescription(), Format(QStringLiteral("From %s To %s"), {Variant(QString::fromLatin1(c.from)), Variant(QString::fromLatin1(c.to))}));
    }
    plat::setNowSource(nullptr);
}

class LoginLog : public ProductSession {
protected:
    void addRow(const TGUID& id, const QString& name, const QString& action, TDateTime at, std::optional<TDateTime> end,
                std::optional<bool> online)
    {
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into LLoginLog(IID,EstablishTime,LastOnlineTime,UserIID,UserName,"
                                                      "[Action],ComputerCode,Client,Online) values (%s,%s,%s,%s,%s,%s,'PC-1','12.35',%s);"),
                                       {conn->GuidToSQL(id), conn->DateTimeToSQL(at),
                                        end ? conn->DateTimeToSQL(*end) : QStringLiteral("NULL"), conn->GuidToSQL(TGUID::create()),
                                        conn->StrToSQL(name), conn->StrToSQL(action),
                                        online ? conn->BoolToSQL(*online) : QStringLiteral("NULL")})),
                  S_OK);
    }
};
ZELVO_ON_BOTH_ENGINES(LoginLog);

TEST_P(LoginLog, TheNodeListsTheRowsByPeriodWithTheirDurations)
{
    ASSERT_EQ(book->Login(user().get(), window.get()), 0);
    const double today = book->GetBusinessDate().value;
    auto at = [](double day) { return TDateTime(day); };
    const TGUID closed = TGUID::create(), gone = TGUID::create(), logout = TGUID::create();
    addRow(closed, QStringLiteral("wang"), QStringLiteral("登陆成功"), at(today + 0.25), at(today + 0.25 + 90.5 / 1440), false);
    addRow(gone, QStringLiteral("li"), QStringLiteral("登陆成功"), at(today + 0.3), at(today + 0.3 + 10.0 / 1440), true);
    addRow(logout, QStringLiteral("wang"), QStringLiteral("注销登录"), at(today + 0.4), std::nullopt, std::nullopt);
    addRow(TGUID::create(), QStringLiteral("old"), QStringLiteral("登陆成功"), at(today - 400), at(today - 400), false);

    ComPtr<TzelvoLoginManager> node = dynamic_cast<TzelvoLoginManager*>(
        static_cast<ISimpleFolder*>(query<ISimpleFolder>(book->ResolvePath(kZelvoLoginManagerID.toString())).get()));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->GetCaption(), QStringLiteral("登录日志"));
    ASSERT_EQ(node->Reload(), 0);
    QStringList captions;
    for (int i = 0; i < node->GetItems()->Count(); ++i) captions << query<IElement>(node->GetItems()->Get(i))->GetCaption();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("本日登录日志"), QStringLiteral("本周登录日志"), QStringLiteral("本月登录日志"),
                                     QStringLiteral("上月登录日志"), QStringLiteral("本年登录日志"), QStringLiteral("去年登录日志"),
                                     QStringLiteral("所有登录日志")}));

    auto rows = [&](int index) {
        auto* list = dynamic_cast<TzelvoLoginCollection*>(
            static_cast<ISqlReadAbleCollection*>(query<ISqlReadAbleCollection>(node->GetItems()->Get(index)).get()));
        EXPECT_TRUE(list);
        EXPECT_EQ(list->RefreshRows(), 0);
        QList<ComPtr<TAdvzelvoLoginElement>> out;
        ComPtr<IInterfaceList> items = list->GetItems();
        for (int i = 0; i < items->Count(); ++i)
            out << ComPtr<TAdvzelvoLoginElement>(dynamic_cast<TAdvzelvoLoginElement*>(
                static_cast<IPriorityListItem*>(query<IPriorityListItem>(items->Get(i)).get())));
        return out;
    };
    // Today: the three rows and the session's own log-in row, newest first.
    QList<ComPtr<TAdvzelvoLoginElement>> day = rows(0);
    ASSERT_GE(day.size(), 4);
    QStringList names;
    for (auto& r : day) names << r->GetColumnValue(0).toString();
    EXPECT_TRUE(names.contains(QStringLiteral("li")));
    EXPECT_FALSE(names.contains(QStringLiteral("old")));
    EXPECT_EQ(rows(6).size(), day.size() + 1);

    for (auto& r : day) {
        SCOPED_TRACE(r->GetID().toString().toStdString());
        if (r->GetID() == closed) {
            EXPECT_EQ(r->GetColumnValue(3).toInt(), 90);
            EXPECT_EQ(r->GetColumnValue(4).toInt(), 5430);
            EXPECT_FALSE(r->GetColumnValue(5).toBool());
        } else if (r->GetID() == gone) {
            // On line in the table, but no session carries its ID; its
            // duration stays the one it had.
            EXPECT_FALSE(r->GetColumnValue(5).toBool());
            EXPECT_EQ(r->GetColumnValue(3).toInt(), 10);
        } else if (r->GetID() == logout) {
            EXPECT_EQ(r->GetColumnValue(9).toString(), QStringLiteral("注销登录"));
            EXPECT_FALSE(r->GetColumnValue(5).toBool());
            EXPECT_EQ(r->GetColumnValue(3).toString(), QString());
        }
    }
}

// The server stamps a log-in's row; the program's today list is the
// business date's day on this machine. Whatever the machine's zone and
// whatever the server's own, a session's log-in is today's: in the zones
// of a day before and a day after UTC (so the table shows it at any hour
// of a run) and in Shanghai and UTC, each read by a book opened there; and
// in a zone the server knows no name of, where the log-in goes on with the
// zone's offset.
TEST_P(LoginLog, TheSessionsOwnLogInIsTodaysInEveryZone)
{
    for (const char* zone : {"Asia/Shanghai", MachineZone::kDayAhead, MachineZone::kDayBehind, "UTC", MachineZone::kUnknownToServers}) {
        SCOPED_TRACE(zone);
        MachineZone machine(zone);
        testsupport::LogLines log;
        // Today is read after the log-in: again where the zone's midnight
        // fell between.
        testsupport::withinOneDay([&] {
            // A book opened in the zone, on a connection of its own, as a
            // program started there opens it.
            ComPtr<IAccountBookInfoElement> there = program->OpenAccountBookInfo(address, nullptr);
            ASSERT_TRUE(there);
            ComPtr<ISqlAccountBookElement> here = program->OpenAccountBook(there.get(), QStringLiteral("Administrator"), QString());
            ASSERT_TRUE(here);
            ComPtr<IAccountElement> admin;
            here->CheckUser(QStringLiteral("Administrator"), QString(), admin);
            ASSERT_EQ(here->Login(admin.get(), window.get()), 0);
            const auto out = qScopeGuard([&] { here->Logout(); });
            EXPECT_EQ(here->GetBusinessDate(), Date());
            // The server's clock as the session reads it is this machine's.
            const TDateTime server = here->GetDataConn()->GetServerTime();
            EXPECT_LT(std::fabs(server.value - Now().value), 10.0 / 1440) << qPrintable(DateTimeToStr(server)) << " against "
                                                                         << qPrintable(DateTimeToStr(Now()));

            ComPtr<TzelvoLoginManager> node = dynamic_cast<TzelvoLoginManager*>(
                static_cast<ISimpleFolder*>(query<ISimpleFolder>(here->ResolvePath(kZelvoLoginManagerID.toString())).get()));
            ASSERT_TRUE(node);
            ASSERT_EQ(node->Reload(), 0);
            auto* today = dynamic_cast<TzelvoLoginCollection*>(
                static_cast<ISqlReadAbleCollection*>(query<ISqlReadAbleCollection>(node->GetItems()->Get(0)).get()));
            ASSERT_TRUE(today);
            ASSERT_EQ(today->RefreshRows(), 0);
            bool listed = false;
            ComPtr<IInterfaceList> items = today->GetItems();
            for (int i = 0; i < items->Count(); ++i)
                if (ComPtr<IUniqueObject> u = query<IUniqueObject>(items->Get(i)))
                    listed = listed || u->GetID() == here->GetLoginIID();
            EXPECT_TRUE(listed) << "the log-in is not among today's (" << qPrintable(today->GetDescription()) << ")";
        });
        // The server is told the zone's offset instead of its name, and why.
        if (postgres() && qstrcmp(zone, MachineZone::kUnknownToServers) == 0) {
            EXPECT_EQ(log.lines().filter(QStringLiteral("不认识本机的时区 Zelvo/DayAhead")).filter(QStringLiteral("<+14>-14")).size(), 1)
                << qPrintable(log.lines().join(u'\n'));
        }
    }
}

}  // namespace

}  // namespace LoginLogTestFile
