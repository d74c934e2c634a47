#pragma once

// TDateBox: a date edit that is one stop of the form's Tab order. The plain
// date edit spends Tab on its year, month and day, so a clerk tabbing
// through a voucher's header stops three times on one field; here Tab and
// Shift+Tab leave it, and the arrow keys and typing still move between the
// parts of the date.
// A date is typed as a clerk writes it (TTypedDate): "2026-12-18" with its
// dashes, the plain edit having moved on to the month by itself after the
// year's fourth digit, took the dash as a step past the month and put 12
// into the day (2026-07-12 of a box that showed July); a dash typed right
// after a part filled up is the step already taken. "/" and "." part the
// date as the dash does, and full-width digits and marks are the digits
// and marks they are.
// The box holds the day typed or none: the plain edit made "2026-2-30"
// 2026-02-03 (the 0 refused, the 3 kept), "2026-02-29" 2026-02-28 and
// "26-12-18" a day of the year the box showed. A two-digit year is of this
// century; a day that does not exist is refused at the box, naming its
// field, the box going back to the date it had, and the form does not
// close while the box holds such a refusal (DatesHeld).

#include <optional>

#include <QDate>
#include <QDateEdit>

#include "controls/MoneyEdit/AmountHeld.h"
#include "core/TypedDate.h"

class TDateBox : public QDateEdit {
    Q_OBJECT

public:
    explicit TDateBox(QWidget* parent = nullptr);

    // What was typed for a day that does not exist, until a date is typed
    // or picked or the program sets one; empty when none.
    QString RefusedText() const { return m_refused; }
    // The field's caption: its label in the form.
    QString Caption() const;
    // True without a refused typing; else the refusal at the box.
    bool Held(const TRefuseAt& refuse = RefuseAt);

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // A form closed (cancelled) leaves no refusal for its next showing.
    void hideEvent(QHideEvent* event) override;

private:
    // The typing ends (its day filled up, Tab, Enter, leaving the box): the
    // box takes the date typed, or refuses it (at the box when atBox).
    // False when refused.
    bool finishTyping(bool atBox);
    void setOwnDate(const QDate& date);

    // The last key typed was a digit that filled its part, the edit then
    // moving on to the next part.
    bool m_movedOn = false;
    std::optional<TTypedDate> m_typing;
    QDate m_before;  // the date when the typing began
    QString m_refused;
    bool m_ownChange = false;
};

// Every date box of the form holds a date (TDateBox::Held): false after the
// first refusal at its box.
bool DatesHeld(QWidget* form, const TRefuseAt& refuse = RefuseAt);
