#pragma once

// TMoneyEdit: the edit for amounts. It takes plain numbers, full-width
// digits and small formulas, shows the amount formatted and right-aligned
// while it does not have the focus, marks a text that is no plain number in
// red while the user types, and can show its unit, yuan or ten thousand
// yuan, in a strip at its right edge that a double click toggles.
//
// The amount is kept exactly: the text is read back only once it differs
// from what the edit wrote itself, so switching the unit or showing four decimals of ten
// thousand yuan never changes what was set.

#include <QLineEdit>

#include "core/Currency.h"

enum TMoneyUnit { Mu_Default, Mu_Ten_thousand };

class TMoneyEdit : public QLineEdit {
    Q_OBJECT

public:
    static constexpr int kUnitStripWidth = 30;

    explicit TMoneyEdit(QWidget* parent = nullptr);

    TMoneyUnit MoneyUnit() const { return m_unit; }
    // The amount stays; the text is rewritten in the new unit.
    void SetMoneyUnit(TMoneyUnit unit);
    bool ShowMoneyUnit() const { return m_showUnit; }
    void SetShowMoneyUnit(bool show);
    // "元" or "万元".
    QString UnitCaption() const;

    // The amount in yuan: what was set, or what the user typed (a number,
    // full-width digits or a formula, in the edit's unit); 0 for a text
    // that is none of these.
    Currency Value() const;
    // Written in the edit's unit without grouping or trailing zeros; 0
    // leaves the text empty.
    void SetValue(Currency value);

    // What the edit shows while it does not have the focus.
    QString DisplayText() const;
    // The text is a plain amount (no formula, no full-width characters).
    bool IsPlainAmount() const;
    // The text is a number or formula whose amount an account book cannot
    // store exactly (beyond the literal makers' range, see db/Literals.h),
    // for which Value() gives 0.
    bool IsBeyondBook() const;
    // The text is neither empty nor a number or formula: Value() reads it
    // as 0, which the clerk never typed.
    bool IsNoNumber() const;
    // The text differs from what SetValue wrote: the clerk changed it.
    bool IsTyped() const { return text() != m_writtenText; }
    // The strip at the right edge, in the edit's coordinates (empty without it).
    QRect UnitStripRect() const;

Q_SIGNALS:
    void moneyUnitChanged(TMoneyUnit unit);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void setTextColour(bool red);
    void textTyped();

    TMoneyUnit m_unit = Mu_Default;
    bool m_showUnit = false;
    Currency m_value;
    // The text SetValue wrote: while the edit still shows it, the amount is
    // m_value; any other text (typed, or set by a form) is read.
    QString m_writtenText;
};
