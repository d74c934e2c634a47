/*
 * Turns a money box's own verdict on its text into a yes or no for the form, and hands a refusal
 * to a callback whose result goes straight back to the caller.
 */
#include "controls/MoneyEdit/AmountHeld.h"

#include <QWidget>

#include "controls/MoneyEdit/MoneyEdit.h"
#include "core/Format.h"
#include "core/MoneyText.h"
#include "db/Literals.h"
#include "interfaces/Program.h"

bool RefuseAt(QWidget* box, const QString& title, const QString& text)
{
    if (IProgram* program = Program()) program->ShowBalloon(box, title, text);
    // The focus moves even when there is no program object to show the balloon.
    box->setFocus();
    return false;
}

bool AmountHeld(TMoneyEdit* box, const QString& caption, const TRefuseAt& refuse)
{
    return (!box->IsBeyondBook() && !box->IsNoNumber()) || RefuseAmount(box, caption, refuse);
}

bool RefuseAmount(QWidget* at, const QString& caption, const TRefuseAt& refuse)
{
    return refuse(at, Format(QStringLiteral("%0:s 不是合法的数值。"), {caption}),
                  Format(QStringLiteral("\r\n\r\n提示:在本系统中,%0:s 需在 ±%1:s 之内,小数最多 4 位"),
                         {caption, FormatMoney(Currency::fromRaw(plat::db::SqlLiterals::kExactMoneyRaw))}));
}
