#pragma once

// The small calculator behind every amount and quantity field: a text may
// be a formula ("120*3+15") instead of a number, and full-width digits and
// signs typed with a Chinese input method count as their ASCII forms.
// Arithmetic is decimal, so "0.1+0.2" is 0.3 and "0.1+0.2=0.3" holds.

#include <optional>

#include <QString>
#include <QStringList>

#include "core/Currency.h"

// A stack of texts: Top and Pop of an empty stack give an empty text.
class TJStack {
public:
    void Push(const QString& text) { m_items << text; }
    QString Top() const { return m_items.isEmpty() ? QString() : m_items.last(); }
    QString Pop() { return m_items.isEmpty() ? QString() : m_items.takeLast(); }
    bool IsEmpty() const { return m_items.isEmpty(); }

private:
    QStringList m_items;
};

// The tokenizer: numbers, the operators + - * / ( ) > < >= <= = <> & : , and
// "max(" as one token; a minus sign is always a token of its own. The
// input is read lower-cased with "#" appended as the end mark.
class TJExpr {
public:
    explicit TJExpr(const QString& text);
    // The next token; an empty text, with AtEnd set, past the end.
    QString NextToken();
    bool AtEnd() const { return m_end; }

private:
    QString m_text;
    qsizetype m_pos = 0;
    bool m_end = false;
};

// Full-width space, full stops, * + - / , and digits as their ASCII forms
// (a full-width comma is read, or refused, as the comma it is); every other
// character is kept.
QString NormalizeFullWidth(const QString& text);

// The normalised text itself when it is a plain number, else the value of
// the formula. False when the text is neither.
bool CalcExpression(const QString& text, QString& result);
// The formula's value as text, general format with up to 15 significant
// digits. False for a formula that is not one: no binary operation, a
// non-number operand (inside max( too), a division by zero, an unmatched
// bracket or a stray operator.
bool EvaluateExpression(const QString& text, QString& result);

// A number, a full-width number or a formula as an amount of ten-thousandths,
// the value first multiplied by 10^power (4: a text in ten thousand yuan);
// a formula's result is rounded half away from zero at the fourth decimal.
// Nothing for a text that is none of these, whose amount is out of range,
// or a number typed finer than the ten-thousandth.
std::optional<Currency> ReadAmountText(const QString& text, int power = 0);
