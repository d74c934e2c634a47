/*
 * Reads, clamps and checks whole numbers typed into a line edit. Typed text stays as it is until a
 * caller asks for it; the checks then test it against the bounds and pass a failure to the refuse
 * callback.
 */
#include "controls/SmallEdits/IntEdit.h"

#include <QFocusEvent>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <limits>

TIntEdit::TIntEdit(QWidget* parent) : QLineEdit(parent) {}

int TIntEdit::Value() const { return ReadWholeNumber(text()).value_or(MinValue); }

void TIntEdit::SetValue(int value)
{
    // Equal bounds mean unbounded: clamping to the default 0..0 would turn every value into 0.
    // With 1..31, 40 becomes 31.
    if (MinValue != MaxValue) value = std::clamp(value, MinValue, MaxValue);
    setText(QString::number(value));
}

void TIntEdit::SetNumbersOnly(bool on)
{
    m_numbersOnly = on;
    // The pattern also matches an empty text, so the edit can be cleared, but no minus sign can be
    // typed.
    setValidator(on ? new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this) : nullptr);
}

void TIntEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // A click places the caret; only keyboard entry selects everything.
    if (AutoSelect && event->reason() != Qt::MouseFocusReason) selectAll();
}

bool WholeNumberHeld(QWidget* box, const QString& text, int low, int high, const QString& caption,
                     const TRefuseAt& refuse)
{
    // refuse runs only when the check fails, and its result becomes the answer.
    return WholeNumberWithin(text, low, high) ||
           refuse(box, WholeNumberRefusalTitle(caption), WholeNumberRefusalHint(caption, low, high));
}

bool WholeNumberHeld(TIntEdit* box, const QString& caption, const TRefuseAt& refuse)
{
    if (box->MinValue != box->MaxValue)
        return WholeNumberHeld(box, box->text(), box->MinValue, box->MaxValue, caption, refuse);
    if (box->text().trimmed().isEmpty()) return true;
    return WholeNumberHeld(box, box->text(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), caption,
                           refuse);
}
