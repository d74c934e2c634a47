#include "controls/FormControls.h"

#include <QApplication>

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
        return std::unique_ptr<TLoginForm>(new TFmLogin(QApplication::activeWindow()));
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
