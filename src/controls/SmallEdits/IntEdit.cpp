#include "controls/SmallEdits/IntEdit.h"

#include <QFocusEvent>
#include <QRegularExpressionValidator>

#include <cmath>
#include <limits>

#include "core/Format.h"
#include "core/JCalc.h"

TIntEdit::TIntEdit(QWidget* parent) : QLineEdit(parent) {}

std::optional<int> ReadWholeNumber(const QString& text)
{
    const QString plain = NormalizeFullWidth(text);
    int whole;
    if (TryStrToInt(plain, whole)) return whole;
    double v;
    // Rounded as the program rounds: a half goes to the even neighbour.
    if (TryStrToFloat(plain, v) && std::isfinite(v)) {
        const double r = std::nearbyint(v);
        if (r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max()) return int(r);
    }
    return std::nullopt;
}

namespace {
// A decimal text with a fraction (12.5), which the reading rounds.
bool hasFraction(const QString& text)
{
    const QString plain = NormalizeFullWidth(text);
    int whole;
    double v;
    return !TryStrToInt(plain, whole) && TryStrToFloat(plain, v) && std::isfinite(v) && v != std::nearbyint(v);
}
}  // namespace

int TIntEdit::Value() const { return ReadWholeNumber(text()).value_or(MinValue); }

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

bool WholeNumberHeld(QWidget* box, const QString& text, int low, int high, const QString& caption,
                     const TRefuseAt& refuse)
{
    const std::optional<int> value = ReadWholeNumber(text);
    // A fraction is refused, not rounded away: 85.5 would be stored as 86.
    if (value && *value >= low && *value <= high && !hasFraction(text)) return true;
    return refuse(box, Format(QStringLiteral("%0:s 不是合法的数值。"), {caption}),
                  Format(QStringLiteral("\r\n\r\n提示:在本系统中,%0:s 需为 %1:d 至 %2:d 之间的整数"), {caption, low, high}));
}

bool WholeNumberHeld(TIntEdit* box, const QString& caption, const TRefuseAt& refuse)
{
    if (box->MinValue != box->MaxValue)
        return WholeNumberHeld(box, box->text(), box->MinValue, box->MaxValue, caption, refuse);
    if (box->text().trimmed().isEmpty()) return true;
    return WholeNumberHeld(box, box->text(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), caption,
                           refuse);
}
