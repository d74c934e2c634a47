#pragma once

// TIntEdit: an edit for a whole number with optional bounds (days,
// percentages, page numbers, running hours).

#include <QLineEdit>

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
