#pragma once

// The program object's dialogs are made of the form controls, which build
// on everything below them; the log-in loop, the about command and the
// account's edit command therefore
// reach them through the service the controls register at start-up. Without
// it the log-in ends with E_FAIL and the about box is not implemented.

#include <memory>

#include <QString>

#include "interfaces/AppInterfaces.h"
#include "interfaces/ServiceSlot.h"

// What the log-in loop asks of the log-in dialog.
class TLoginForm {
public:
    virtual ~TLoginForm() = default;
    // Binds the book and lists its users; null leaves no book chosen.
    virtual void SetAccountBook(IAccountBookInfoElement* info) = 0;
    // The chosen book (an account-book information element), or null.
    virtual ComPtr<IInterface> GetAccountBook() = 0;
    virtual void SetCaption(const QString& caption) = 0;
    virtual void SetUserName(const QString& name) = 0;
    virtual QString GetUserName() = 0;
    virtual QString GetPassword() = 0;
    // Sets the options action's checked state, then executes it once (which
    // toggles it): given a book the dialog opens compact.
    virtual void ExecuteOption(bool checked) = 0;
    // Shows the dialog modally; true when the user confirmed.
    virtual bool Execute() = 0;
};

struct IFormService : IInterface {
    ZELVO_INTERFACE(IInterface, "{B1450A5B-1409-4E6B-AB21-F33C32AD16C4}");
    virtual std::unique_ptr<TLoginForm> MakeLoginForm() = 0;
    // Shows the about box modally; 0.
    virtual int ShowAbout() = 0;
    // A new user-account form (an IEditUI), for the account's edit command.
    virtual ComPtr<IInterface> MakeAccountForm() = 0;
};

inline ComPtr<IFormService> RegisteredFormService() { return RegisteredService<IFormService>(); }
inline void RegisterFormService(IFormService* service) { RegisterService(service); }
