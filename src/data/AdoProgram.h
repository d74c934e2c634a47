#pragma once

// The layer of the program object that knows account books as databases
// reached through the data connection: it connects to a book with the
// built-in database login and reads its information, runs the log-in
// dialog loop and opens the connection options form. The product derives
// its program object from it.

#include "app/BrightloomProgam.h"

class TAdoProgram : public TBrightloomProgam {
public:
    // Connects to the book at the address and reads its information; null
    // when connecting fails or gives up (10,001 ms, or Stop on the progress
    // window), and for a database that names no account-book type. A book
    // file (an address naming its engine, "LITE:path", without a server)
    // opens from its address; a server book through a connection string
    // with the built-in database login.
    ComPtr<IAccountBookInfoElement> ConnectAccountBookInfo(const QString& address, const QString& server,
                                                           const QString& port, const QString& database,
                                                           IProgressTaskCallback* progress) override;
    // The log-in loop: the form again after a book this program cannot use
    // or an empty book field, "无效的用户名密码" for a wrong name or password,
    // and the end after the third such failure. A user comes back only on
    // success; the book of the last attempt comes back in `book`, `info`
    // holds the information the user logged in with. 0, or E_FAIL when an
    // error ended the loop.
    HRESULT ShowLogin(ComPtr<IAccountBookInfoElement>& info, ComPtr<ISqlAccountBookElement>& book, QString& userName,
                      ComPtr<IAccountElement>& user) override;
    // The about box, modal: 0; E_NOTIMPL before start-up installed it.
    HRESULT ShowAbout() override;
    // The connection options form, modal. 0.
    HRESULT ShowOptions() override;
    // The upgrade wizard, modal. 0.
    HRESULT ShowUpgradeWizard() override;
    // The page-setup dialog on the record: 1 when cancelled (the record
    // stays); otherwise the choices are copied in, kept as the user's
    // default when asked, and 0.
    int PageSetup(TPageSetupRecord& setup) override;

protected:
    // The log-in dialog is about to offer the book and the user name: what
    // the log-in will need may begin now (the product checks the offered
    // account's empty password meanwhile). Nothing here.
    virtual void LoginOffered(IAccountBookInfoElement* info, const QString& userName);

public:
    // The texts of the log-in loop's messages.
    static const QString kUnsupportedBookText;
    // An account whose stored password cannot tell the typed one apart.
    static const QString kPasswordNeedsResetText;
    // A shared book asked for while the machine names no database login.
    static const QString kNoDatabaseLoginText;
    static const QString kInvalidUserText;
};
