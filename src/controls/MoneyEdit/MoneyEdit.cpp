#include "controls/MoneyEdit/MoneyEdit.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>

#include "core/Format.h"
#include "core/JCalc.h"
#include "db/Literals.h"

namespace {
// The unit caption's colour (Windows' "money green").
const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);
const Currency kTenThousand = Currency::fromInt(10000);
}  // namespace

TMoneyEdit::TMoneyEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] { textTyped(); });
}

QString TMoneyEdit::UnitCaption() const
{
    return m_unit == Mu_Ten_thousand ? QStringLiteral("万元") : QStringLiteral("元");
}

void TMoneyEdit::SetShowMoneyUnit(bool show)
{
    m_showUnit = show;
    setTextMargins(0, 0, show ? kUnitStripWidth : 0, 0);
    update();
}

QRect TMoneyEdit::UnitStripRect() const
{
    if (!m_showUnit) return {};
    return QRect(width() - kUnitStripWidth, 0, kUnitStripWidth, height());
}

Currency TMoneyEdit::Value() const
{
    if (text() == m_writtenText) return m_value;
    return ReadAmountText(text(), m_unit == Mu_Ten_thousand ? 4 : 0).value_or(Currency());
}

void TMoneyEdit::SetValue(Currency value)
{
    m_value = value;
    m_writtenText = value.isZero() ? QString() : CurrToStr(m_unit == Mu_Ten_thousand ? value / kTenThousand : value);
    setText(m_writtenText);
    setTextColour(false);
    update();
}

void TMoneyEdit::SetMoneyUnit(TMoneyUnit unit)
{
    if (unit == m_unit) return;
    // A typed text that does not read (a word, a figure beyond the book or
    // finer than it keeps) stays as typed, in its unit, for the form to
    // refuse: written back in the other unit it became an empty box.
    if (text() != m_writtenText && !text().trimmed().isEmpty() &&
        !ReadAmountText(text(), m_unit == Mu_Ten_thousand ? 4 : 0))
        return;
    const Currency value = Value();
    m_unit = unit;
    SetValue(value);
    Q_EMIT moneyUnitChanged(unit);
}

bool TMoneyEdit::IsPlainAmount() const
{
    // A plain figure finer than the box keeps does not read either.
    Currency ignored;
    return TryStrToCurr(text(), ignored) && ReadAmountText(text(), m_unit == Mu_Ten_thousand ? 4 : 0);
}

bool TMoneyEdit::IsBeyondBook() const
{
    std::optional<Currency> value = m_value;
    if (text() != m_writtenText) {
        QString number;
        if (!CalcExpression(text(), number)) return false;  // no number at all
        value = ReadAmountText(text(), m_unit == Mu_Ten_thousand ? 4 : 0);  // nothing: beyond Currency's range, or finer
    }
    return !value || !plat::db::SqlLiterals::holdsExactly(*value);
}

bool TMoneyEdit::IsNoNumber() const
{
    if (!IsTyped() || text().trimmed().isEmpty()) return false;
    QString number;
    return !CalcExpression(text(), number);
}

QString TMoneyEdit::DisplayText() const
{
    const Currency value = Value();
    if (m_unit == Mu_Ten_thousand) return CurrToStr(value / kTenThousand);
    // Without the unit strip too: the clerk reads every amount as "1,170.00".
    return FormatCurr(QStringLiteral(",0.00"), value);
}

void TMoneyEdit::textTyped()
{
    setTextColour(hasFocus() && !IsPlainAmount());
}

void TMoneyEdit::setTextColour(bool red)
{
    QPalette p = palette();
    p.setColor(QPalette::Text, red ? QColor(Qt::red) : QColor(Qt::black));
    setPalette(p);
}

void TMoneyEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    setTextColour(!text().isEmpty() && !IsPlainAmount());
}

void TMoneyEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    setTextColour(false);
}

void TMoneyEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter p(this);
    QFont font = this->font();
    if (m_showUnit) {
        p.setFont(font);
        p.setPen(kMoneyGreen);
        p.drawText(UnitStripRect(), Qt::AlignCenter | Qt::TextSingleLine, UnitCaption());
    }
    if (hasFocus()) return;
    // Without the focus the amount is drawn over the text: right-aligned,
    // 2 points larger, black on white.
    QRect area = rect().adjusted(2, 2, -2, -2);
    if (m_showUnit) area.setRight(UnitStripRect().left() - 1);
    p.fillRect(area, Qt::white);
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() + 2);
    else font.setPixelSize(font.pixelSize() + 3);
    font.setBold(false);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(area.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, DisplayText());
}

void TMoneyEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_showUnit && UnitStripRect().contains(event->position().toPoint())) {
        SetMoneyUnit(m_unit == Mu_Default ? Mu_Ten_thousand : Mu_Default);
        return;
    }
    QLineEdit::mouseDoubleClickEvent(event);
}
