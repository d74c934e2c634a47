#pragma once

// The refusal balloon at a box, and the check every form makes of its money
// boxes before it closes: an amount the book cannot store is refused where
// the clerk typed it, with the form still open, rather than the save
// failing (or storing 0) once the form has gone.

#include <functional>

#include <QString>

class QWidget;
class TMoneyEdit;

// The balloon at the box, which takes the focus. Always false.
bool RefuseAt(QWidget* box, const QString& title, const QString& text);
// How a form refuses at a box (RefuseAt, or the form's own balloon).
using TRefuseAt = std::function<bool(QWidget* box, const QString& title, const QString& text)>;
// True when the money box holds an amount the book can store; else refused
// at the box, "%0:s 不是合法的数值。" of the caption with the range as the
// hint: a typed text that is no number (which would read as 0), an
// amount beyond the book's range or typed finer than the ten-thousandth it
// keeps (see TMoneyEdit::IsBeyondBook).
bool AmountHeld(TMoneyEdit* box, const QString& caption, const TRefuseAt& refuse = RefuseAt);
// That refusal at `at` (a box, or a grid whose refuse marks the cell).
// Always false.
bool RefuseAmount(QWidget* at, const QString& caption, const TRefuseAt& refuse = RefuseAt);
