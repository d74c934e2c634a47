#pragma once

// TFmChangeOpNow: the business-date dialog of an account-book session. A
// month list and a year with an up-down steer the calendar; the calendar's
// date is the chosen business date.

#include <functional>

#include <QDate>
#include <QDialog>

#include "core/DateTime.h"

class QCalendarWidget;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

class TFmChangeOpNow : public QDialog {
public:
    explicit TFmChangeOpNow(QWidget* owner = nullptr);

    // The calendar shows the date; the month list and the year follow it.
    void SetDate(TDateTime date);
    // The calendar's date.
    TDateTime GetDate() const;

    // Shows the dialog modally set to date; true, with date the chosen one,
    // when it closes with OK.
    static bool Execute(TDateTime& date);
    // Runs a prepared dialog in place of its modal loop and answers its
    // result (tests drive the controls); returns the runner before. Without
    // one the dialog runs modally.
    using TRunner = std::function<int(TFmChangeOpNow& form)>;
    static TRunner SetRunner(TRunner runner);

    QPushButton* BtOk = nullptr;
    QPushButton* BtCancel = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QComboBox* EMonth = nullptr;
    QLineEdit* EYear = nullptr;
    QSpinBox* UpDown1 = nullptr;
    QCalendarWidget* EOpnow = nullptr;

private:
    void FormCreate();
    void EMonthChange();
    void UpDown1Click();
    void EOpnowClick();
    // Month and year onto the calendar, keeping its day of the month.
    void applyMonthAndYear();
    // The calendar's day of the month in that month, or the month's last.
    QDate sameDayIn(int year, int month) const;
    // The calendar shows another month: its day moves there too.
    void pageTurned(int year, int month);
    // The month list and the year follow the calendar, without running
    // their own handlers.
    void followCalendar();

    bool m_following = false;
};
