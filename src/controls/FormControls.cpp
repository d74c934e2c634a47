#include "controls/FormControls.h"

#include <QApplication>

#include "app/FormServices.h"
#include "controls/FmAbout/FmAbout.h"
#include "controls/FmLogin/FmLogin.h"

void InstallFormControls()
{
    TFormServices s = FormServices();
    s.MakeLoginForm = [] { return std::unique_ptr<TLoginForm>(new TFmLogin(QApplication::activeWindow())); };
    s.ShowAbout = [] { return ShowAboutBox(); };
    SetFormServices(s);
}
