#pragma once

// TDateBox: a date edit that is one stop of the form's Tab order. The plain
// date edit spends Tab on its year, month and day, so a clerk tabbing
// through a voucher's header stops three times on one field; here Tab and
// Shift+Tab leave it, and the arrow keys and typing still move between the
// parts of the date.
// A date is typed as a clerk writes it: "2026-12-18" with its dashes, the
// plain edit having moved on to the month by itself after the year's fourth
// digit, took the dash as a step past the month and put 12 into the day
// (2026-07-12 of a box that showed July); a dash typed right after a part
// filled up is the step already taken. "/" and "." part the date as the
// dash does, and full-width digits and marks are the digits and marks they
// are.

#include <QDateEdit>

class TDateBox : public QDateEdit {
    Q_OBJECT

public:
    explicit TDateBox(QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // The last key typed was a digit that filled its part, the edit then
    // moving on to the next part.
    bool m_movedOn = false;
};
