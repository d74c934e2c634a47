#pragma once

// TIntEdit: an edit for a whole number with optional bounds (days,
// percentages, page numbers, running hours).

#include <optional>

#include <QLineEdit>

#include "controls/MoneyEdit/AmountHeld.h"
#include "core/WholeNumber.h"

class TIntEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TIntEdit(QWidget* parent = nullptr);

    int MinValue = 0;
    int MaxValue = 0;
    // Entering the edit with the keyboard selects its text.
    bool AutoSelect = true;

    // The text as a whole number; a decimal text rounded to the nearest one;
    // anything else MinValue.
    int Value() const;
    // Clamped to MinValue..MaxValue unless the two are equal, then written.
    void SetValue(int value);

    bool NumbersOnly() const { return m_numbersOnly; }
    // Only digits can be typed.
    void SetNumbersOnly(bool on);

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    bool m_numbersOnly = false;
};

// True when the text reads as a whole number from low to high, without a
// fraction (12.0 and 1e3 are whole, 12.5 is not); else refused
// at the box, "%0:s 不是合法的数值。" of the caption with the bounds as the
// hint, the box keeping what was typed.
bool WholeNumberHeld(QWidget* box, const QString& text, int low, int high, const QString& caption,
                     const TRefuseAt& refuse = RefuseAt);
// That check of an integer edit against its own bounds: a box without
// bounds (MinValue = MaxValue) takes any whole number, and an empty text
// as the 0 it shows for nothing typed; a box with bounds refuses the empty
// text, which would read as MinValue.
bool WholeNumberHeld(TIntEdit* box, const QString& caption, const TRefuseAt& refuse = RefuseAt);
