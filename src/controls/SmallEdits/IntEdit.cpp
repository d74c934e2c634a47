#include "controls/SmallEdits/IntEdit.h"

#include <QFocusEvent>
#include <QRegularExpressionValidator>

#include <cmath>
#include <limits>

#include "core/Format.h"

TIntEdit::TIntEdit(QWidget* parent) : QLineEdit(parent) {}

int TIntEdit::Value() const
{
    int whole;
    if (TryStrToInt(text(), whole)) return whole;
    double v;
    // Rounded as the program rounds: a half goes to the even neighbour.
    if (TryStrToFloat(text(), v) && std::isfinite(v)) {
        const double r = std::nearbyint(v);
        if (r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max()) return int(r);
    }
    return MinValue;
}

void TIntEdit::SetValue(int value)
{
    if (MinValue != MaxValue) value = std::clamp(value, MinValue, MaxValue);
    setText(QString::number(value));
}

void TIntEdit::SetNumbersOnly(bool on)
{
    m_numbersOnly = on;
    setValidator(on ? new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this) : nullptr);
}

void TIntEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // A click places the caret; only keyboard entry selects everything.
    if (AutoSelect && event->reason() != Qt::MouseFocusReason) selectAll();
}
