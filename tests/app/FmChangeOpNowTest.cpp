/*
 * Checks the date dialog in two ways: first by moving its month list, year spinner and calendar
 * directly, then through an account book that opens the dialog itself. In the second case a
 * replaced runner receives the form, plays the user by clicking a button and returns the form's
 * result. The book's date and its notification count then tell whether the choice was taken over.
 */
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "BareAccountBook.h"
#include "app/AccountBook.h"
#include "app/FmChangeOpNow.h"

namespace FmChangeOpNowTestFile {

namespace {

QDate shown(const TFmChangeOpNow& form) { return form.EOpnow->selectedDate(); }

// Installs a runner for the life of a test and puts the previous one back.
class TScopedRunner {
public:
    // SetRunner hands back the runner it replaces. Keeping that one lets scopes follow one another
    // without leaving a test's lambda installed after the variables it captured are gone.
    explicit TScopedRunner(TFmChangeOpNow::TRunner r) : m_previous(TFmChangeOpNow::SetRunner(std::move(r))) {}
    ~TScopedRunner() { TFmChangeOpNow::SetRunner(m_previous); }

private:
    TFmChangeOpNow::TRunner m_previous;
};

// A book without a database that counts the date notifications.
class TDateBook : public TBareBook {
public:
    ZELVO_CLASS(TDateBook)
    void NotifyDateChanged() override { ++notified; }
    int notified = 0;
};

}  // namespace

TEST(FmChangeOpNow, MonthListAndYearSteerTheCalendarAndFollowIt)
{
    // The expected title ends with this display name, so it is set before the form is built.
    QApplication::setApplicationDisplayName(QStringLiteral("测试程序"));
    TFmChangeOpNow form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("业务时间修改-测试程序"));
    EXPECT_EQ(form.EMonth->count(), 12);
    EXPECT_FALSE(form.EMonth->isEditable());
    EXPECT_TRUE(form.EYear->isReadOnly());

    form.SetDate(EncodeDate(2011, 3, 15));
    EXPECT_EQ(form.EMonth->currentText(), QStringLiteral("三月"));
    EXPECT_EQ(form.EYear->text(), QStringLiteral("2011"));
    EXPECT_EQ(shown(form), QDate(2011, 3, 15));

    // The list counts from 0, so index 4 is May; the day stays 15 because May has one.
    form.EMonth->setCurrentIndex(4);
    EXPECT_EQ(shown(form), QDate(2011, 5, 15));
    form.UpDown1->stepUp();
    EXPECT_EQ(shown(form), QDate(2012, 5, 15));
    EXPECT_EQ(form.EYear->text(), QStringLiteral("2012"));
    EXPECT_EQ(form.GetDate(), EncodeDate(2012, 5, 15));

    // The calendar leads: the list and the year follow without moving it.
    form.EOpnow->setSelectedDate(QDate(2009, 12, 31));
    EXPECT_EQ(form.EMonth->currentText(), QStringLiteral("十二月"));
    EXPECT_EQ(form.EYear->text(), QStringLiteral("2009"));
    EXPECT_EQ(shown(form), QDate(2009, 12, 31));

    // A day the chosen month lacks becomes its last day (2009 and 2012).
    form.EMonth->setCurrentIndex(1);
    EXPECT_EQ(shown(form), QDate(2009, 2, 28));
    form.SetDate(EncodeDate(2012, 1, 31));
    form.EMonth->setCurrentIndex(1);
    EXPECT_EQ(shown(form), QDate(2012, 2, 29));
}

TEST(FmChangeOpNow, TheBookTakesTheDateOnlyOnOk)
{
    ComPtr<TDateBook> book(new TDateBook);
    const TDateTime today = book->GetBusinessDate();
    QDate seen;

    {
        TScopedRunner runner([&](TFmChangeOpNow& form) {
            seen = form.EOpnow->selectedDate();
            // Picks January, or February when January is already shown, so the calendar has really
            // left the business date before Cancel. Otherwise the unchanged date below would prove
            // nothing.
            form.EMonth->setCurrentIndex(form.EMonth->currentIndex() == 0 ? 1 : 0);
            form.BtCancel->click();
            return form.result();
        });
        // The call gives 1 after Cancel as well as after OK, so only the date and the counter tell
        // the two apart.
        EXPECT_EQ(book->ChangeBusinessDate(), 1);
    }
    int y = 0, m = 0, d = 0;
    DecodeDate(today, y, m, d);
    EXPECT_EQ(seen, QDate(y, m, d));  // the dialog opens on the business date
    EXPECT_EQ(book->GetBusinessDate(), today);
    EXPECT_EQ(book->notified, 0);

    {
        TScopedRunner runner([](TFmChangeOpNow& form) {
            form.EOpnow->setSelectedDate(QDate(2011, 3, 15));
            form.BtOk->click();
            return form.result();
        });
        EXPECT_EQ(book->ChangeBusinessDate(), 1);
    }
    EXPECT_EQ(book->GetBusinessDate(), EncodeDate(2011, 3, 15));
    EXPECT_EQ(book->notified, 1);
}

}  // namespace FmChangeOpNowTestFile
