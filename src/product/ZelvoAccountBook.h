#pragma once

// The product's account book: how a database is recognised as one of this
// product's books, how a user name and password are checked, and the
// log-in and log-out rows of the log-in history.

#include "data/AdoAccountBook.h"

class TZelvoAccountBookElement : public TAdoAccountBookElement {
public:
    ZELVO_CLASS(TZelvoAccountBookElement)

    // The book information over the book's data connection.
    ComPtr<IAccountBookInfoElement> CreateAccountBookInfo() override;
    // The stored account-book type equals this book's ID.
    bool VerifyAccountBookID() override;
    // The stored database kind is this product's.
    bool VerifyDatabaseKind() override;
    // The enabled account whose log-in name and password digest (MD5Hex)
    // match; 0 with the account, 1 without.
    int CheckUser(const QString& userName, const QString& password, ComPtr<IAccountElement>& user) override;
    // The own company joins the session once its element is part of the
    // program; null until then.
    ComPtr<IElement> LoadMyCompany() override { return nullptr; }
    // The log-in row (on line) and the user's last on-line time; the
    // transaction's result, 1 without a user.
    int WriteLoginLog(IAccountElement* user) override;
    // The log-out row, the log-in row marked off line, the user's last
    // on-line time; the transaction's result, 1 without a user.
    int WriteLogoutLog() override;
    // The session's log-in row still exists.
    bool IsSessionValid() override;
};
