// 工具 → 调整系统业务日期 in the real main window, as a clerk does it: the
// tool menu's button, the item, the month list and the year's arrows to the
// page, a click on a day of the calendar, 确定. The business date the book
// then holds, and the status bar's, are the day clicked, for every day cell
// of a page, the greyed days of the months before and after included.
// Log-ins stamped around a day's edges, found by the day in the log-in
// lists; log-ins and closings found by a day typed as a list's filter.

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/FmChangeOpNow.h"
#include "core/DateRanges.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "support/MachineZone.h"
#include "ui/WindowClicks.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "support/OneDay.h"
#include "support/Waiting.h"

namespace BusinessDateWindowTestFile {

using namespace uitest;

namespace {

const QString kMonths[] = {QStringLiteral("一月"), QStringLiteral("二月"), QStringLiteral("三月"),
                           QStringLiteral("四月"), QStringLiteral("五月"), QStringLiteral("六月"),
                           QStringLiteral("七月"), QStringLiteral("八月"), QStringLiteral("九月"),
                           QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月")};

class BusinessDateWindow : public LoggedInBookWindow {
protected:
    QDate businessDate() const
    {
        int y = 0, m = 0, d = 0;
        DecodeDate(window->GetAccountBook()->GetBusinessDate(), y, m, d);
        return QDate(y, m, d);
    }

    // The dialog opened from the tool menu's button, step run on it; false
    // (with a failure) when the menu or the dialog did not show.
    bool throughTheMenu(const std::function<void(TFmChangeOpNow&)>& step)
    {
        auto* tools = window->findChild<QToolButton*>(QStringLiteral("TbN1Tool"));
        EXPECT_TRUE(tools) << "no tool menu button";
        if (!tools) return false;
        bool chosen = false, shown = false;
        // Runs inside the menu's own loop, then inside the dialog's.
        QTimer::singleShot(0, window.get(), [&] {
            if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, testsupport::kWaitLimitMs)) {
                ADD_FAILURE() << "the tool menu did not open within five minutes";
                return;
            }
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QAction* item = nullptr;
            for (QAction* a : menu ? menu->actions() : QList<QAction*>())
                if (a->text() == QStringLiteral("调整系统业务日期(&D)")) item = a;
            if (!item) {
                if (menu) menu->close();
                return;
            }
            chosen = true;
            QTimer::singleShot(0, window.get(), [&] {
                TFmChangeOpNow* form = nullptr;
                if (!QTest::qWaitFor([&] {
                        form = dynamic_cast<TFmChangeOpNow*>(QApplication::activeModalWidget());
                        return form && form->isVisible();
                    }, testsupport::kWaitLimitMs))
                    return;
                shown = true;
                step(*form);
                if (form->isVisible()) {
                    ADD_FAILURE() << "the dialog stayed open";
                    form->reject();
                }
            });
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        });
        QTest::mouseClick(tools, Qt::LeftButton);
        EXPECT_TRUE(chosen) << "the tool menu offers no 调整系统业务日期";
        EXPECT_TRUE(shown) << "no business-date dialog";
        return chosen && shown;
    }

    // The calendar shows the page of that month, reached as a person does:
    // the month from the list by keys, the year by the arrows of its box.
    static void turnTo(TFmChangeOpNow& form, int year, int month)
    {
        QTest::keyClick(form.EMonth, Qt::Key_Home);
        for (int i = 1; i < month; ++i) QTest::keyClick(form.EMonth, Qt::Key_Down);
        QSpinBox* arrows = form.UpDown1;
        const QPoint up(arrows->width() / 2, arrows->height() / 4);
        const QPoint down(arrows->width() / 2, arrows->height() * 3 / 4);
        for (int guard = 0; form.EYear->text().toInt() != year && guard < 200; ++guard)
            QTest::mouseClick(arrows, Qt::LeftButton, {}, form.EYear->text().toInt() < year ? up : down);
    }

    // 登录日志 > 本日登录日志 opened in the navigator: each row's 用户名 and
    // 登录日期, once the list is read.
    QStringList todaysLogIns()
    {
        TCellView* view = OpenNodeLink(*window, QStringLiteral("登录日志"), QStringLiteral("本日登录日志"));
        EXPECT_TRUE(view) << "no 本日登录日志";
        if (!view) return {};
        readToItsEnd(view);
        const int user = ColumnWithCaption(view, QStringLiteral("用户名"));
        const int day = ColumnWithCaption(view, QStringLiteral("登录日期"));
        QStringList rows;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            rows << view->model()->index(r, user).data().toString() + QLatin1Char(' ') +
                        view->model()->index(r, day).data().toString();
        return rows;
    }

    struct TStamp {
        const char* name;  // the log-in's 用户名
        TDateTime at;
    };
    // Log-ins of those user names written into the book at those stamps.
    void stampLogIns(std::initializer_list<TStamp> stamps)
    {
        ComPtr<ISqlDataConn> c = window->GetAccountBook()->GetDataConn();
        ASSERT_TRUE(c);
        for (const auto& s : stamps)
            ASSERT_EQ(c->Execute(QStringLiteral("insert into LLoginLog(IID,EstablishTime,UserIID,UserName,[Action],ComputerCode,"
                                                "Client,Online) values (%1,%2,%3,%4,'登陆成功','PC-1','12.35',0);")
                                     .arg(c->GuidToSQL(TGUID::create()), c->DateTimeToSQL(s.at), c->GuidToSQL(TGUID::create()),
                                          c->StrToSQL(QLatin1String(s.name)))),
                      S_OK)
                << s.name;
    }

    // The list's rows read to their end; false (with a failure) when the
    // read did not end.
    static bool readToItsEnd(TCellView* view)
    {
        if (ComPtr<IStepwiseRead> reading = query<IStepwiseRead>(view->GetCellSet())) {
            const bool ended = QTest::qWaitFor([&] { return !reading->ReadingOn(); }, testsupport::kWaitLimitMs);
            EXPECT_TRUE(ended) << "the list was still read after five minutes";
            return ended;
        }
        return true;
    }

    // The column's cell menu by a right click on the list's first row, the
    // condition typed into its edit item over the cell's text and Enter;
    // the list the window then shows.
    TCellView* typeFilter(TCellView* view, const QString& caption, const QString& condition)
    {
        const QModelIndex cell = view->model()->index(0, ColumnWithCaption(view, caption));
        view->scrollTo(cell);
        const QPoint at = view->visualRect(cell).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        EXPECT_TRUE(menu) << "no cell menu";
        auto* edit = menu ? menu->findChild<QLineEdit*>(QStringLiteral("MenuEdit")) : nullptr;
        EXPECT_TRUE(edit) << "the cell menu has no edit item";
        if (!edit) {
            if (menu) menu->close();
            return nullptr;
        }
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, condition);
        QTest::keyClick(edit, Qt::Key_Return);
        // The filter runs once the menu is done with the key.
        QApplication::processEvents();
        return ShownList(*window);
    }

    static QTableView* days(TFmChangeOpNow& form)
    {
        return form.EOpnow->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    }

    // The date a day cell of the page stands for, told from what the page
    // shows: its first cell is a day of the month before, the others follow
    // day by day.
    static QDate cellDate(QTableView* view, int year, int month, int row, int column)
    {
        const QDate before = QDate(year, month, 1).addMonths(-1);
        const QDate first(before.year(), before.month(), view->model()->index(1, 1).data().toInt());
        return first.addDays(7 * (row - 1) + column - 1);
    }
};

ZELVO_ON_BOTH_ENGINES(BusinessDateWindow);

// Every day cell of two pages: January 2027, whose first row holds the last
// days of December, and December 2026, whose last rows hold January's.
TEST_P(BusinessDateWindow, EveryDayClickedIsTheBusinessDate)
{
    TFmMain& w = open();
    for (const auto& [year, month] : {std::pair{2027, 1}, std::pair{2026, 12}}) {
        for (int row = 1; row <= 6; ++row)
            for (int column = 1; column <= 7; ++column) {
                QDate expected;
                QString boxes, cellText;
                ASSERT_TRUE(throughTheMenu([&](TFmChangeOpNow& form) {
                    turnTo(form, year, month);
                    QTableView* view = days(form);
                    ASSERT_TRUE(view);
                    ASSERT_EQ(form.EOpnow->yearShown() * 100 + form.EOpnow->monthShown(), year * 100 + month);
                    const QModelIndex cell = view->model()->index(row, column);
                    expected = cellDate(view, year, month, row, column);
                    cellText = cell.data().toString();
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
                    // The month list and the year follow the day clicked.
                    boxes = form.EMonth->currentText() + form.EYear->text();
                    QTest::mouseClick(form.BtOk, Qt::LeftButton);
                }));
                const QString where = QStringLiteral("%1-%2 row %3 column %4").arg(year).arg(month).arg(row).arg(column);
                ASSERT_EQ(cellText, QString::number(expected.day())) << qPrintable(where);
                EXPECT_EQ(businessDate(), expected) << qPrintable(where);
                EXPECT_EQ(w.DatePanelText(), QStringLiteral("业务日期:") + expected.toString(Qt::ISODate))
                    << qPrintable(where);
                EXPECT_EQ(boxes, kMonths[expected.month() - 1] + QString::number(expected.year()))
                    << qPrintable(where);
            }
    }
}

// The calendar's own arrows turn the page and the day with it; the month
// list and the year follow at once, and 确定 takes the day the page shows.
TEST_P(BusinessDateWindow, TheCalendarsArrowsMoveTheDayAndTheBoxesFollow)
{
    open();
    QStringList seen;
    ASSERT_TRUE(throughTheMenu([&](TFmChangeOpNow& form) {
        turnTo(form, 2027, 1);
        QTableView* view = days(form);
        ASSERT_TRUE(view);
        // The 31st: February has none, its last day stands for it.
        QModelIndex cell;
        for (int row = 1; row <= 6; ++row)
            for (int column = 1; column <= 7; ++column)
                if (cellDate(view, 2027, 1, row, column) == QDate(2027, 1, 31)) cell = view->model()->index(row, column);
        ASSERT_TRUE(cell.isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        auto* next = form.EOpnow->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth"));
        auto* prior = form.EOpnow->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth"));
        ASSERT_TRUE(next && prior);
        auto look = [&] {
            seen << form.EOpnow->selectedDate().toString(Qt::ISODate) + u' ' + form.EMonth->currentText() +
                        form.EYear->text();
        };
        look();
        // The year is stepped by its arrows, never typed: a year typed past
        // the range showed in the arrows' box, then went back to the old one
        // without a word.
        form.UpDown1->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(form.UpDown1, QStringLiteral("1600"));
        EXPECT_EQ(form.UpDown1->text(), QStringLiteral("2027"));
        QTest::keyClick(form.UpDown1, Qt::Key_Tab);
        look();
        QTest::mouseClick(next, Qt::LeftButton);
        look();
        QTest::mouseClick(prior, Qt::LeftButton);
        QTest::mouseClick(prior, Qt::LeftButton);
        look();
        QTest::mouseClick(form.BtOk, Qt::LeftButton);
    }));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("2027-01-31 一月2027"), QStringLiteral("2027-01-31 一月2027"),
                                 QStringLiteral("2027-02-28 二月2027"),
                                 QStringLiteral("2026-12-28 十二月2026")}))
        << seen.join(u'|').toStdString();
    EXPECT_EQ(businessDate(), QDate(2026, 12, 28));
}

// The log-in of a moment ago, as the user looks it up in the window: the
// navigator's 登录日志, its 本日登录日志; his row is there, its 登录日期 the
// status bar's business date, today. The server keeps its own zone; the
// machine is in Shanghai or in a zone a day ahead of or behind UTC (one of
// which is on another date than UTC at any hour of a run), or in one whose
// name the server does not know (the log-in goes on with its offset).
TEST_P(BusinessDateWindow, TodaysLogInsShowTheLogInOfNowInEveryZone)
{
    for (const char* zone : {"Asia/Shanghai", MachineZone::kDayAhead, MachineZone::kDayBehind, MachineZone::kUnknownToServers}) {
        SCOPED_TRACE(zone);
        MachineZone machine(zone);
        // Today is read after the log-in: again where the zone's midnight
        // fell between.
        testsupport::withinOneDay([&] {
            const auto closed = qScopeGuard([&] { window.reset(); });
            open(Admin());
            ASSERT_TRUE(window->GetAccountBook());
            const QString today = DateToStr(Date());
            EXPECT_EQ(businessDate().toString(Qt::ISODate), today);
            const QStringList rows = todaysLogIns();
            EXPECT_TRUE(rows.contains(QStringLiteral("Administrator ") + today))
                << "today " << qPrintable(today) << ": " << qPrintable(rows.join(u'|'));
        });
    }
}

// Log-ins stamped at the business day's last milliseconds are among its
// log-ins in the window; the eve's last and the next day's first are not.
TEST_P(BusinessDateWindow, TodaysLogInsHoldTheDaysLastMillisecond)
{
    open(Admin());
    ASSERT_TRUE(window->GetAccountBook());
    const TDateTime today = window->GetAccountBook()->GetBusinessDate();
    const struct {
        const char* name;
        TDateTime at;
        bool listed;
    } stamps[] = {
        {"eve", TDateTime(StoredRangeEnd(EndOfDayTime(today)).value - 1), false},
        {"last-but-one", EndOfDayTime(today), true},
        {"last", StoredRangeEnd(EndOfDayTime(today)), true},
        {"next", TDateTime(today.value + 1), false},
    };
    stampLogIns({{stamps[0].name, stamps[0].at}, {stamps[1].name, stamps[1].at}, {stamps[2].name, stamps[2].at},
                 {stamps[3].name, stamps[3].at}});
    if (HasFatalFailure()) return;
    const QStringList rows = todaysLogIns();
    for (const auto& s : stamps)
        EXPECT_EQ(rows.filter(QRegularExpression(QLatin1Char('^') + QLatin1String(s.name) + QLatin1Char(' '))).join(u'|'),
                  s.listed ? QLatin1String(s.name) + QLatin1Char(' ') + DateToStr(today) : QString())
            << s.name << " stamped " << qPrintable(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), s.at)) << ": "
            << qPrintable(rows.join(u'|'));
}

// A day typed as a list's filter of stamps is the whole day: a row of its
// first and of its last millisecond is on it, the eve's last and the next
// day's first are not, across a year's end. In 所有登录日志 by 登录时间 (a
// column of texts holding the stamps) and in the closing records by 结帐日期
// (a date column). A day as the upper bound held only its 00:00 before.
TEST_P(BusinessDateWindow, ADayTypedAsAListsFilterIsTheWholeDay)
{
    open(Admin());
    ASSERT_TRUE(window->GetAccountBook());
    const TStamp stamps[] = {{"eve", EncodeDateTime(2026, 12, 30, 23, 59, 59, 999)},
                             {"first", EncodeDate(2026, 12, 31)},
                             {"last", EncodeDateTime(2026, 12, 31, 23, 59, 59, 999)},
                             {"next", EncodeDate(2027, 1, 1)}};
    stampLogIns({stamps[0], stamps[1], stamps[2], stamps[3]});
    if (HasFatalFailure()) return;
    // Closings of four months, each made at one of the stamps.
    ComPtr<ISqlDataConn> c = window->GetAccountBook()->GetDataConn();
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(c->Execute(Format(QStringLiteral("insert into P_Period(IID,Title,YM,EstablishTime,UserName) values "
                                                   "(%s,%s,%s,%s,'Administrator');"),
                                    {c->GuidToSQL(TGUID::create()), c->StrToSQL(QLatin1String(stamps[i].name)),
                                     c->DateTimeToSQL(EncodeDate(2026, 8 + i, 1)), c->DateTimeToSQL(stamps[i].at)})),
                  S_OK)
            << stamps[i].name;
    const struct {
        const char* list;
        std::function<TCellView*()> open;
        const char* name;  // the column of the stamps' names
        const char* time;  // the column filtered
    } lists[] = {
        {"log-ins", [&] { return OpenNodeLink(*window, QStringLiteral("登录日志"), QStringLiteral("所有登录日志")); },
         "用户名", "登录时间"},
        {"closings",
         [&] {
             if (!ClickNavigatorNode(*window, QStringLiteral("期末结帐日志")) ||
                 !ClickNavigatorNode(*window, QStringLiteral("所有   结帐记录 ")))
                 return static_cast<TCellView*>(nullptr);
             return ShownList(*window);
         },
         "标题", "结帐日期"},
    };
    const struct {
        const char* typed;
        const char* listed;
    } cases[] = {
        {"<=2026-12-31", "eve first last"},
        {"2026-12-01..2026-12-31", "eve first last"},
        {"between 2026-12-31 and 2026-12-31", "first last"},
        {"=2026.12.31", "first last"},
        {"<2026-12-31", "eve"},
        {">20261231", "next"},
        {">=2026-12-31", "first last next"},
        {"<>2026-12-31", "eve next"},
        {"in (2026-12-30, 2027-01-01)", "eve next"},
        // A time typed with the day is that moment.
        {"<=2026-12-31 00:00", "eve first"},
    };
    for (const auto& l : lists) {
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(l.list) + ": " + k.typed);
            TCellView* all = l.open();
            ASSERT_TRUE(all);
            ASSERT_TRUE(readToItsEnd(all));
            TCellView* shown = typeFilter(all, QString::fromUtf8(l.time), QString::fromUtf8(k.typed));
            ASSERT_TRUE(shown);
            ASSERT_TRUE(readToItsEnd(shown));
            const int name = ColumnWithCaption(shown, QString::fromUtf8(l.name));
            QStringList names;
            for (int r = 0; r < shown->model()->rowCount(); ++r) names << shown->model()->index(r, name).data().toString();
            QStringList listed;
            for (const TStamp& s : stamps)
                if (names.contains(QLatin1String(s.name))) listed << QLatin1String(s.name);
            EXPECT_EQ(listed.join(u' ').toStdString(), k.listed);
        }
    }
}

}  // namespace

}  // namespace BusinessDateWindowTestFile
