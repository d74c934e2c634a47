#include "controls/FormControls.h"

#include <QApplication>
#include <QMainWindow>

#include "controls/FmAbout/FmAbout.h"
#include "controls/FmLogin/FmLogin.h"
#include "controls/FmZelvoAccount/FmZelvoAccount.h"
#include "core/ComObject.h"
#include "interfaces/FormService.h"

namespace {
class TFormService : public Implements<TInterfacedObject, IFormService> {
public:
    ZELVO_CLASS(TFormService)
    std::unique_ptr<TLoginForm> MakeLoginForm() override
    {
        // Logging on again from the main window's menu, no window may be
        // active just then (the menu has closed, the focus not yet come
        // back): the dialog still stands over the main window, where a
        // window manager shows it, not behind it.
        QWidget* parent = QApplication::activeWindow();
        if (!parent || parent->windowType() == Qt::Popup)
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && qobject_cast<QMainWindow*>(top)) parent = top;
        if (parent && parent->windowType() == Qt::Popup) parent = nullptr;
        return std::unique_ptr<TLoginForm>(new TFmLogin(parent));
    }
    int ShowAbout() override { return ShowAboutBox(); }
    ComPtr<IInterface> MakeAccountForm() override
    {
        return ComPtr<IInterface>(static_cast<IEditUI*>(new TFmZelvoAccount));
    }
};
}  // namespace

void InstallFormControls()
{
    if (dynamic_cast<TFormService*>(RegisteredFormService().get())) return;
    RegisterFormService(ComPtr<IFormService>(new TFormService).get());
}
