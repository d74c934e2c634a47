#include "ProductBookFixture.h"
#include "db/Routines.h"
#include "product/Periods.h"

namespace PeriodsTestFile {

namespace {

// The closing wizard: answers its modal run and the fields from the test.
class TTestWizard : public Implements<TInterfacedObject, IPeriodCloseWizard> {
public:
    ZELVO_CLASS(TTestWizard)
    int ShowModal() override
    {
        ++shown;
        return answer;
    }
    QString GetTitle() override { return QStringLiteral("三月结帐 'A'"); }
    QString GetDescription() override { return description; }
    int GetYear() override { return year; }
    int GetMonth() override { return month; }

    int answer = IDOK;
    int shown = 0;
    QString description;
    int year = 2011;
    int month = 3;
};

// The month-end procedures as the closing relies on them: the closing
// procedure notes the period it was given (or fails), the undo deletes the
// newest period row.
class PeriodBook : public ProductBook {
protected:
    void SetUp() override
    {
        ProductBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        wizard = new TTestWizard;
        RegisterPeriodCloseWizard([this](IInterface*) { return ComPtr<IPeriodCloseWizard>(wizard.get()); });
        plat::db::registerProcedure(QStringLiteral("Pro_Build_Period"),
                                    [this](plat::db::Session&, const plat::db::ProcedureArgs& args) {
                                        if (failBuild) throw plat::db::DbError(QStringLiteral("closing failed"));
                                        built << plat::db::procedureArg(args, QStringLiteral("PeriodIID")).toString();
                                    });
        plat::db::registerProcedure(QStringLiteral("Pro_Cancel_Period"),
                                    [](plat::db::Session& s, const plat::db::ProcedureArgs&) {
                                        const Variant newest = s.queryValue(
                                            QStringLiteral("select top 1 IID From P_Period order by EstablishTime desc;"));
                                        s.execute(QStringLiteral("delete From P_Period where IID=") +
                                                  s.literals().guid(StringToGUID(newest.toString())));
                                    });
    }
    void TearDown() override
    {
        plat::db::unregisterProcedure(QStringLiteral("Pro_Build_Period"));
        plat::db::unregisterProcedure(QStringLiteral("Pro_Cancel_Period"));
        RegisterPeriodCloseWizard({});
        ProductBook::TearDown();
    }
    int periods() { return count(QStringLiteral("select Count(1) From P_Period")); }

    ComPtr<TTestWizard> wizard;
    bool failBuild = false;
    QStringList built;
};

ZELVO_ON_BOTH_ENGINES(PeriodBook);

TDateTime at(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0)
{
    return EncodeDateTime(y, m, d, h, n, s, ms);
}

}  // namespace

// Every moment of a closed month is closed, whatever the time of day; a
// month before a closed one is closed too; the month after is open.
TEST_P(PeriodBook, EveryMomentOfAClosedMonthIsClosed)
{
    for (TDateTime d : {at(2011, 3, 1), at(2011, 3, 15, 8), at(2000, 1, 1)}) EXPECT_FALSE(book->IsDateClosed(d));
    EXPECT_FALSE(book->GetLastPeriod());

    struct Case {
        TDateTime date;
        bool closed;
    };
    closedMonth(2011, 3, at(2011, 4, 2, 10));
    const Case march[] = {
        {at(2011, 3, 1), true},          {at(2011, 3, 1, 8), true},    {at(2011, 3, 31, 23, 59, 59, 999), true},
        {at(2011, 2, 28, 23, 59), true}, {at(2010, 12, 31, 12), true}, {at(2011, 4, 1), false},
        {at(2011, 4, 1, 0, 0, 0, 1), false}, {at(2011, 4, 30, 18), false}, {at(2012, 1, 15), false},
    };
    for (const Case& c : march) {
        SCOPED_TRACE(DateTimeToStr(c.date).toStdString());
        EXPECT_EQ(book->IsDateClosed(c.date), c.closed);
    }
    // A later closing closes the open month before it as well.
    closedMonth(2011, 5, at(2011, 6, 3, 9));
    const Case may[] = {{at(2011, 4, 15, 9), true}, {at(2011, 5, 31, 23), true}, {at(2011, 6, 1), false}};
    for (const Case& c : may) {
        SCOPED_TRACE(DateTimeToStr(c.date).toStdString());
        EXPECT_EQ(book->IsDateClosed(c.date), c.closed);
    }
}

// Periods are ordered by the time they were closed, not by their month;
// a looked-up period stays in the session's cache, one that names no row
// is handed out unread and read again next time.
TEST_P(PeriodBook, PeriodsFollowTheOrderOfTheirClosings)
{
    const TGUID first = closedMonth(2011, 2, at(2011, 3, 1, 9));
    const TGUID second = closedMonth(2011, 1, at(2011, 3, 1, 9, 0, 0, 1));
    const TGUID third = closedMonth(2011, 3, at(2011, 4, 2, 10, 30));
    EXPECT_EQ(book->GetPriorPeriodIID(TGUID()), third);
    EXPECT_EQ(book->GetPriorPeriodIID(third), second);
    EXPECT_EQ(book->GetPriorPeriodIID(second), first);
    EXPECT_TRUE(book->GetPriorPeriodIID(first).isNull());
    EXPECT_TRUE(book->GetPriorPeriodIID(TGUID::create()).isNull());

    ComPtr<IPeriodElement> last = book->GetLastPeriod();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->GetID(), third);
    EXPECT_EQ(last->GetMonthCaption(), QStringLiteral("2011年 3月"));
    EXPECT_EQ(last->GetHtmlLink(), "<A style=\"COLOR: Green\" title=\"" + DateTimeToStr(at(2011, 4, 2, 10, 30)) +
                                       "\">帐期:2011年 3月</A>");
    ComPtr<IPeriodElement> prior = last->GetPriorPeriod();
    ASSERT_TRUE(prior);
    EXPECT_EQ(prior->GetID(), second);
    EXPECT_EQ(prior->GetPriorPeriod()->GetID(), first);
    EXPECT_FALSE(prior->GetPriorPeriod()->GetPriorPeriod());
    EXPECT_TRUE(SameObject(book->GetPeriod(third).get(), last.get()));
    EXPECT_FALSE(book->GetPeriod(TGUID()));

    const TGUID later = TGUID::create();
    ComPtr<IPeriodElement> missing = book->GetPeriod(later);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->GetID(), later);
    EXPECT_FALSE(SameObject(book->GetPeriod(later).get(), missing.get()));
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into P_Period(IID,Title,YM) values (%s,'补',%s);"),
                                   {conn->GuidToSQL(later), conn->DateTimeToSQL(at(2011, 8, 1))})),
              S_OK);
    ComPtr<IPeriodElement> found = book->GetPeriod(later);
    EXPECT_EQ(found->GetMonthCaption(), QStringLiteral("2011年 8月"));
    EXPECT_TRUE(SameObject(book->GetPeriod(later).get(), found.get()));
}

// The closing runs the procedure and writes the period row in one batch;
// the period's IID is the typed description only when that is a GUID no
// period has.
TEST_P(PeriodBook, ClosingRunsTheProcedureAndWritesThePeriod)
{
    const TGUID existing = closedMonth(2010, 12, at(2011, 1, 2, 9));
    const TGUID fresh = TGUID::create();
    struct Case {
        QString description;
        std::optional<TGUID> expected;  // none: a new GUID
    };
    const Case cases[] = {
        {fresh.toString(), fresh},
        {existing.toString(), std::nullopt},
        {QStringLiteral("备注 ") + TGUID::create().toString(), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("{00000000-0000-0000-0000-000000000000}"), std::nullopt},
    };
    int month = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description.toStdString());
        wizard->description = c.description;
        wizard->month = month++;
        boxes.clear();
        built.clear();
        ASSERT_EQ(book->ClosePeriod(), 0);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("结帐成功"));
        EXPECT_EQ(boxes.last().caption, QStringLiteral("结帐成功"));
        // The newest period is the one just written, with the procedure's IID.
        const TGUID id = book->GetPriorPeriodIID(TGUID());
        ASSERT_EQ(built.size(), 1);
        EXPECT_EQ(StringToGUID(built[0]), id);
        if (c.expected) { EXPECT_EQ(id, *c.expected); }
        else { EXPECT_TRUE(id != existing && !id.isNull() && id != fresh); }
        const QString row = Format(QStringLiteral(" From P_Period where IID=%s"), {conn->GuidToSQL(id)});
        EXPECT_EQ(conn->QueryValue("select Title" + row).toString(), QStringLiteral("三月结帐 'A'"));
        EXPECT_EQ(conn->QueryValue("select Comments" + row).toString(), c.description);
        EXPECT_EQ(conn->QueryValue("select YM" + row).toDateTime().value, at(2011, wizard->month, 1).value);
        EXPECT_EQ(conn->QueryValue("select UserName" + row).toString(), QStringLiteral("zhang.acc"));
        EXPECT_EQ(StringToGUID(conn->QueryValue("select UserIID" + row).toString()), user->id);
        EXPECT_TRUE(book->IsDateClosed(at(2011, wizard->month, 1, 8)));
    }
    EXPECT_EQ(periods(), 6);
}

// A closing whose procedure fails writes no period and says so, with the
// database's reason; a wizard that is cancelled changes nothing; without a
// wizard the command is off.
TEST_P(PeriodBook, AFailedOrCancelledClosingChangesNothing)
{
    failBuild = true;
    EXPECT_EQ(book->ClosePeriod(), E_FAIL);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("结帐失败\r\n\r\nclosing failed"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("结帐失败"));
    EXPECT_EQ(periods(), 0);

    failBuild = false;
    wizard->answer = IDCANCEL;
    EXPECT_EQ(book->ClosePeriod(), 1);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(periods(), 0);
    EXPECT_TRUE(built.isEmpty());

    auto enabled = [this] {
        TMenuItemDynArray items;
        book->GetMenuItems(items, TGUID(), nullptr);
        return std::make_pair(items[2].Enabled, items[3].Enabled);
    };
    EXPECT_EQ(enabled(), std::make_pair(true, true));
    RegisterPeriodCloseWizard({});
    EXPECT_EQ(enabled(), std::make_pair(false, true));
}

// Right 1 of the period group closes, right 2 reopens; without the right
// the user is told and neither the wizard nor the confirmation shows.
TEST_P(PeriodBook, RightsDecideWhoClosesAndWhoReopens)
{
    user->allRights = false;
    EXPECT_EQ(book->ClosePeriod(), 1);
    EXPECT_EQ(wizard->shown, 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("无权进行该项操作,请联系系统管理员调整相关权限。"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("权限不足"));
    EXPECT_EQ(boxes.last().flags, 48);

    user->rights = {{kPeriodRightsIID, 1}};
    EXPECT_EQ(book->ClosePeriod(), 0);
    EXPECT_EQ(periods(), 1);
    boxes.clear();
    EXPECT_EQ(book->CancelPeriodClose(), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("权限不足"));
    EXPECT_EQ(periods(), 1);
}

// Reopening asks first; on OK the undo procedure takes the newest closing.
TEST_P(PeriodBook, ReopeningAsksFirstAndUndoesTheNewestClosing)
{
    const TGUID older = closedMonth(2011, 2, at(2011, 3, 1, 9));
    closedMonth(2011, 3, at(2011, 4, 1, 9));
    boxes.answer(IDCANCEL);
    EXPECT_EQ(book->CancelPeriodClose(), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, Format(QStringLiteral("确实要反结帐 %s吗!"), {book->GetCaption()}));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("确认反结帐"));
    EXPECT_EQ(boxes.last().flags, 33);
    EXPECT_EQ(periods(), 2);

    boxes.answer(IDOK);
    EXPECT_EQ(book->CancelPeriodClose(), 0);
    EXPECT_EQ(boxes.last().text, QStringLiteral("反结帐成功"));
    EXPECT_EQ(periods(), 1);
    EXPECT_EQ(book->GetPriorPeriodIID(TGUID()), older);
    EXPECT_FALSE(book->IsDateClosed(at(2011, 3, 10)));
}

}  // namespace PeriodsTestFile
