#include "product/ZelvoAccountBook.h"

#include "app/AccountBookInfo.h"
#include "interfaces/Program.h"
#include "core/Format.h"
#include "core/MD5.h"
#include "product/ZelvoAccount.h"
#include "product/ZelvoProgam.h"

namespace {
TGUID storedGuid(ISqlDataConn* conn, const TGUID& row)
{
    const Variant v =
        conn->QueryValue(Format(QStringLiteral("select IIDValue From DbValue where IID=%0:s"), {conn->GuidToSQL(row)}));
    if (v.isNull() || v.isEmpty()) return TGUID();
    return StringToGUID(v.toString());
}

// The columns both log rows begin with: who, where and with which program.
struct LoginRow {
    QStringList names;
    QStringList values;
};
LoginRow loginRow(ISqlDataConn* conn, const TGUID& id, IAccountElement* user, const QString& action)
{
    IProgram* program = Program();
    ComPtr<IComputer> computer = program ? program->GetComputer() : nullptr;
    ComPtr<IUniqueObject> userID = query<IUniqueObject>(user);
    LoginRow row;
    row.names = {QStringLiteral("IID"),    QStringLiteral("Computer_IID"), QStringLiteral("ComputerCode"),
                 QStringLiteral("UserIID"), QStringLiteral("UserName"),     QStringLiteral("HResult"),
                 QStringLiteral("[Action]")};
    row.values = {conn->GuidToSQL(id),
                  conn->GuidToSQL(computer ? computer->GetCPUIID() : TGUID()),
                  conn->StrToSQL(program ? program->GetComputerName() : QString()),
                  conn->GuidToSQL(userID ? userID->GetID() : TGUID()),
                  conn->StrToSQL(user->GetUserName()),
                  QStringLiteral("0"),
                  conn->StrToSQL(action)};
    return row;
}
QString versionText()
{
    IProgram* program = Program();
    return program ? program->GetVersionText() : QString();
}
}  // namespace

ComPtr<IAccountBookInfoElement> TZelvoAccountBookElement::CreateAccountBookInfo()
{
    if (!m_dataConn) return nullptr;
    return ComPtr<IAccountBookInfoElement>(new TDbValueAccountBookInfo(m_dataConn.get()));
}

bool TZelvoAccountBookElement::VerifyAccountBookID()
{
    if (!m_dataConn) return false;
    const TGUID stored = storedGuid(m_dataConn.get(), kBookTypeRowIID);
    return !stored.isNull() && stored == GetID();
}

bool TZelvoAccountBookElement::VerifyDatabaseKind()
{
    if (!m_dataConn) return false;
    const TGUID stored = storedGuid(m_dataConn.get(), kBookVersionRowIID);
    return !stored.isNull() && stored == ZelvoProgConst().ElementKindIID;
}

int TZelvoAccountBookElement::CheckUser(const QString& userName, const QString& password,
                                        ComPtr<IAccountElement>& user)
{
    user = nullptr;
    if (!m_dataConn) return 1;
    // A disabled account (-1) is refused: disabling a user must keep the
    // user out, so both places of the status list hold the enabled status.
    const Variant v = m_dataConn->QueryValue(
        Format(QStringLiteral("Select IID From Audit Where  UserName=%0:s and  (MD5PassWrd=%1:s) and ((status in "
                              "(%2:d,%3:d)) or (Status is Null))"),
               {m_dataConn->StrToSQL(userName), m_dataConn->StrToSQL(MD5Hex(password)), 0, 0}));
    if (v.isNull() || v.isEmpty()) return 1;
    const TGUID id = StringToGUID(v.toString());
    if (id.isNull()) return 1;
    ComPtr<TZelvoAccountElement> account(new TZelvoAccountElement);
    account->SetID(id);
    account->SetAccountBook(this);
    if (account->Load() != 0) return 1;
    user = account.get();
    return 0;
}

int TZelvoAccountBookElement::WriteLoginLog(IAccountElement* user)
{
    if (!user || !m_dataConn) return 1;
    ISqlDataConn* c = m_dataConn.get();
    LoginRow row = loginRow(c, GetLoginIID(), user, QStringLiteral("登陆成功"));
    row.names << QStringLiteral("[Client]") << QStringLiteral("[Online]");
    row.values << c->StrToSQL(versionText()) << c->BoolToSQL(true);
    ComPtr<IUniqueObject> userID = query<IUniqueObject>(user);
    const QString batch =
        c->InsertSQL(QStringLiteral("LLoginLog"), row.names, row.values) + QStringLiteral("\r\n") +
        Format(QStringLiteral("Update Audit set LastOnLineTime=getdate() where IID=%0:s;"),
               {c->GuidToSQL(userID ? userID->GetID() : TGUID())});
    return c->ExecuteTrans(batch);
}

int TZelvoAccountBookElement::WriteLogoutLog()
{
    ComPtr<IAccountElement> user = GetCurrentUser();
    if (!user || !m_dataConn) return 1;
    ISqlDataConn* c = m_dataConn.get();
    LoginRow row = loginRow(c, TGUID::create(), user.get(), QStringLiteral("注销登录"));
    row.names << QStringLiteral("Client");
    row.values << c->StrToSQL(versionText());
    ComPtr<IUniqueObject> userID = query<IUniqueObject>(user);
    const QString batch =
        c->InsertSQL(QStringLiteral("LLoginLog"), row.names, row.values) + QStringLiteral("\r\n") +
        Format(QStringLiteral("update LLoginLog Set Online=0,LastOnlineTime=getdate() Where IID=%0:s;"),
               {c->GuidToSQL(GetLoginIID())}) +
        QStringLiteral("\r\n") +
        Format(QStringLiteral("Update Audit set LastOnLineTime=getdate() where IID=%0:s;"),
               {c->GuidToSQL(userID ? userID->GetID() : TGUID())});
    return c->ExecuteTrans(batch);
}

bool TZelvoAccountBookElement::IsSessionValid()
{
    if (!m_dataConn) return false;
    const Variant v = m_dataConn->QueryValue(
        Format(QStringLiteral("select Count(1) From LLoginLog where IID=%0:s"), {m_dataConn->GuidToSQL(GetLoginIID())}));
    return !v.isNull() && !v.isEmpty() && v.toInt() > 0;
}
