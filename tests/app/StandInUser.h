#pragma once

// A user for tests that only need someone logged in: no rights, no password
// changes, shown by the nick name when it has one. Tests derive from it and
// override what they look at.

#include "interfaces/AppInterfaces.h"

class TStandInUser : public Implements<TInterfacedObject, IAccountElement> {
public:
    explicit TStandInUser(QString userName = QStringLiteral("zhang"), QString nickName = {})
        : userName(std::move(userName)), nickName(std::move(nickName))
    {
    }
    ZELVO_CLASS(TStandInUser)
    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return nullptr; }
    QString GetUserName() override { return userName; }
    QString GetNickName() override { return nickName; }
    QString GetAccountName() override { return {}; }
    TGUID GetLinkManIID() override { return {}; }
    QString GetDisplayName() override { return nickName.isEmpty() ? userName : nickName; }
    int GetStatus() override { return 0; }
    ComPtr<IInterfaceList> GetAuthorityElements() override { return nullptr; }
    bool HasNewRight(const TGUID&) override { return false; }
    bool HasRight(const TGUID&, int) override { return false; }
    bool HasAnyRight(const TGUID&) override { return false; }
    int ShowChangePassword() override { return 1; }
    int ChangePassword(const QString&, const QString&) override { return 1; }
    int SetPlainPassword(const QString&) override { return 1; }
    bool QueryFlag() override { return false; }
    bool CheckPasswordAge(QString&) override { return false; }

    QString userName;
    QString nickName;
};
