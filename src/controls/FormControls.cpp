#include "controls/FormControls.h"

#include <QApplication>

#include "app/FormServices.h"
#include "controls/FmAbout/FmAbout.h"
#include "controls/FmLogin/FmLogin.h"
#include "controls/FmZelvoAccount/FmZelvoAccount.h"
#include "core/JCalc.h"
#include "product/WareRow.h"

void InstallLineCalculator()
{
    auto wrap = [](bool (*f)(const QString&, QString&)) {
        return [f](const QString& text) -> std::optional<QString> {
            QString result;
            if (!f(text, result)) return std::nullopt;
            return result;
        };
    };
    SetExpressionFunctions(wrap(&CalcExpression), wrap(&EvaluateExpression));
}

void InstallFormControls()
{
    InstallLineCalculator();
    InstallAccountForm();
    TFormServices s = FormServices();
    s.MakeLoginForm = [] { return std::unique_ptr<TLoginForm>(new TFmLogin(QApplication::activeWindow())); };
    s.ShowAbout = [] { return ShowAboutBox(); };
    SetFormServices(s);
}
