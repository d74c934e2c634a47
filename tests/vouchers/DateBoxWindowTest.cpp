// Dates typed as a clerk types them into the date boxes of every voucher
// form, in the real main window on both engines: with dashes, slashes,
// dots, without marks, with full-width digits, a two-digit year (this
// century's), one-digit months and days. A box holds the day typed or none:
// a day that does not exist (2026-02-30, 2026-02-29, 2026-13-01, 2026-04-31)
// is refused at its box with a balloon naming its field and the box goes
// back to the date it had; the form does not close on it. A receipt whose
// dates are typed so holds those days in the book, never another day and
// never the zero date.

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "app/CtrBalloon.h"
#include "basic/DialogScript.h"
#include "controls/SmallEdits/DateBox.h"
#include "core/Format.h"
#include "interfaces/KindCatalogue.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/TypeKeys.h"
#include "ui/WindowClicks.h"

namespace DateBoxWindowTestFile {

using namespace uitest;

namespace {

class DateBoxWindow : public LoggedInBookWindow {
protected:
    void openWithCustomer()
    {
        open(Admin());
        ASSERT_TRUE(window->GetAccountBook());
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,CustName) values (%s,%s,'东风机械')"),
                                       {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(KindID(TKind::Customers))})),
                  S_OK);
    }
    QString value(const QString& sql) { return conn->QueryValue(sql).toString(); }
};
ZELVO_ON_BOTH_ENGINES(DateBoxWindow);

// The page a box lies on shown, so the box can take the focus.
void bringForward(QWidget* box)
{
    for (QWidget* w = box; w && w->parentWidget(); w = w->parentWidget())
        if (auto* pages = qobject_cast<QStackedWidget*>(w->parentWidget())) pages->setCurrentWidget(w);
}

QString balloonTitle()
{
    TCtrBalloon* b = TCtrBalloon::GlobalBalloon();
    return b && b->Visible() ? b->Title() : QString();
}

void hideBalloon()
{
    if (TCtrBalloon* b = TCtrBalloon::GlobalBalloon()) b->Hide();
}

// The text typed into the box, tabbing in and out as a clerk does: the
// day the box then holds, or "refused <balloon title> <date shown>".
QString typeDate(QDateEdit* box, const QString& text)
{
    bringForward(box);
    box->setDate(QDate(2025, 7, 9));
    hideBalloon();
    box->setFocus(Qt::TabFocusReason);
    TypeKeys(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
    const QString title = balloonTitle();
    const QString shown = box->date().toString(Qt::ISODate);
    if (title.isEmpty()) return shown;
    hideBalloon();
    return QStringLiteral("refused %1 %2").arg(title, shown);
}

struct Typed {
    const char* text;
    const char* day;  // nullptr: refused, the box back at 2025-07-09
};
const Typed kTyped[] = {
    {"2026-12-18", "2026-12-18"},
    {"2026/12/18", "2026-12-18"},
    {"2026.12.18", "2026-12-18"},
    {"20261218", "2026-12-18"},
    {"２０２６－１２－１８", "2026-12-18"},
    {"２０２６．１２．１８", "2026-12-18"},
    {"26-12-18", "2026-12-18"},
    {"2027-1-5", "2027-01-05"},
    {"2028-02-29", "2028-02-29"},
    {"2028/2/29", "2028-02-29"},
    {"2026-2-3", "2026-02-03"},
    {"2026-2-30", nullptr},
    {"2026-02-30", nullptr},
    {"20260230", nullptr},
    {"2026-02-29", nullptr},
    {"2026-13-01", nullptr},
    {"2026-4-31", nullptr},
    {"1899-12-30", nullptr},
};

// What a box should give for each typed text, in typeDate's words.
QStringList expectedOf(const QString& caption)
{
    QStringList out;
    for (const Typed& t : kTyped)
        out << QString::fromUtf8(t.text) + QStringLiteral(" -> ") +
                   (t.day ? QString::fromLatin1(t.day)
                          : QStringLiteral("refused %1 不是合法的日期。 2025-07-09").arg(caption));
    return out << QStringLiteral("emptied -> 2025-07-09");
}

// Every date box of every voucher form the task bar opens takes each typed
// text as its day or refuses it naming its field; none is a plain date
// edit that would make 2026-2-30 the 3rd of February.
TEST_P(DateBoxWindow, EveryVoucherFormsDateBoxHoldsTheDayTypedOrRefusesIt)
{
    ASSERT_NO_FATAL_FAILURE(openWithCustomer());
    const char* forms[] = {"AcHostInCard", "AcAssignment", "AcSrvAgreement", "AcOrder", "AcQuotation",
                           "acInStoreRoom", "acOutStoreRoom", "acMoveWare", "acReceiveMoney", "AcSrvReceiveMoney",
                           "acPayMoney", "acCommJournalAccount", "AcOutInVoice", "AcInInVoice"};
    int boxes = 0;
    for (const char* action : forms) {
        SCOPED_TRACE(action);
        DialogScriptOf<QDialog> script({[&](QDialog* f) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(f));
            const QList<QDateEdit*> dates = f->findChildren<QDateEdit*>();
            EXPECT_FALSE(dates.isEmpty()) << action;
            for (QDateEdit* box : dates) {
                ++boxes;
                auto* ours = qobject_cast<TDateBox*>(box);
                if (!ours) {
                    ADD_FAILURE() << action << ' ' << box->objectName().toStdString() << " is a plain date edit";
                    continue;
                }
                QStringList seen;
                for (const Typed& t : kTyped)
                    seen << QString::fromUtf8(t.text) + QStringLiteral(" -> ") + typeDate(box, QString::fromUtf8(t.text));
                // A box emptied and left keeps the date it had, never the
                // zero date.
                box->setDate(QDate(2025, 7, 9));
                box->setFocus(Qt::TabFocusReason);
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(box, Qt::Key_Delete);
                QTest::keyClick(box, Qt::Key_Backspace);
                QTest::keyClick(box, Qt::Key_Tab);
                seen << QStringLiteral("emptied -> ") + box->date().toString(Qt::ISODate);
                EXPECT_EQ(seen, expectedOf(ours->Caption()))
                    << action << ' ' << box->objectName().toStdString() << ": " << seen.join(u'|').toStdString();
                EXPECT_FALSE(ours->Caption().isEmpty()) << box->objectName().toStdString();
            }
            QTimer::singleShot(0, f, [f] { f->done(QDialog::Rejected); });
        }});
        ASSERT_TRUE(ClickTaskButton(*window, action));
        EXPECT_EQ(script.shown, 1) << action;
    }
    EXPECT_GE(boxes, 16);
}

// A receipt whose dates are typed: a day that does not exist keeps the form
// open at OK with the balloon naming the field, and nothing is stored; the
// days typed then are the days in the book.
TEST_P(DateBoxWindow, AReceiptTypedWithItsDatesHoldsTheDaysTypedInTheBook)
{
    ASSERT_NO_FATAL_FAILURE(openWithCustomer());
    QStringList seen;
    DialogScriptOf<QDialog> script({[&](QDialog* f) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        {
            SelectLastRow pick;
            PickByName(f->findChild<QWidget*>(QStringLiteral("ECustElement")), QStringLiteral("东风机械"));
            QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("SpeedButton4")), Qt::LeftButton);
        }
        TypeInto(f->findChild<QWidget*>(QStringLiteral("EAmount")), QStringLiteral("120"));
        auto* date = f->findChild<QDateEdit*>(QStringLiteral("EVrDate"));
        auto* from = f->findChild<QDateEdit*>(QStringLiteral("EAcceptDateFrom"));
        auto* too = f->findChild<QDateEdit*>(QStringLiteral("EAcceptDateToo"));
        ASSERT_TRUE(date && from && too);
        auto* ok = f->findChild<QPushButton*>(QStringLiteral("BtOK"));
        ASSERT_TRUE(ok);
        // Refused at the box, then again at OK: the form stays open.
        seen << typeDate(date, QStringLiteral("2026-02-29"));
        hideBalloon();
        QTest::mouseClick(ok, Qt::LeftButton);
        seen << QStringLiteral("OK %1 %2").arg(f->isVisible() ? "open" : "closed", balloonTitle());
        if (!f->isVisible()) return;
        seen << typeDate(date, QStringLiteral("2028-02-29"));
        seen << typeDate(from, QStringLiteral("２０２８．３．１"));
        seen << typeDate(too, QStringLiteral("28/6/30"));
        // The bill's page stays the one shown: the form saves its dates.
        hideBalloon();
        QTest::mouseClick(ok, Qt::LeftButton);
        seen << QStringLiteral("OK %1 %2").arg(f->isVisible() ? "open" : "closed", balloonTitle());
        if (f->isVisible()) QTimer::singleShot(0, f, [f] { f->done(QDialog::Rejected); });
    }});
    ASSERT_TRUE(ClickTaskButton(*window, "acReceiveMoney"));
    EXPECT_EQ(script.shown, 1);
    const QString refused = QStringLiteral("refused 收款日期 不是合法的日期。 2025-07-09");
    EXPECT_EQ(seen, (QStringList{refused, QStringLiteral("OK open 收款日期 不是合法的日期。"), QStringLiteral("2028-02-29"),
                                 QStringLiteral("2028-03-01"), QStringLiteral("2028-06-30"), QStringLiteral("OK closed ")}))
        << seen.join(u'|').toStdString();
    ASSERT_EQ(value(QStringLiteral("select Count(1) from V_WareReceiveMoney")).toStdString(), "1");
    const TDateTime vr = conn->QueryValue(QStringLiteral("select VrDate from V_WareReceiveMoney")).toDateTime();
    const TDateTime issued = conn->QueryValue(QStringLiteral("select AcceptDateFrom from V_WareReceiveMoney")).toDateTime();
    const TDateTime accepted = conn->QueryValue(QStringLiteral("select AcceptDateToo from V_WareReceiveMoney")).toDateTime();
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), vr).toStdString(), "2028-02-29 00:00:00.000");
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), issued).toStdString(), "2028-03-01 00:00:00.000");
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), accepted).toStdString(), "2028-06-30 00:00:00.000");
}

}  // namespace

}  // namespace DateBoxWindowTestFile
