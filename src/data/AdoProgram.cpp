#include "data/AdoProgram.h"

#include <QApplication>
#include <QComboBox>

#include "app/AccountBookInfo.h"
#include "app/FmUpgradeWizad.h"
#include "app/PrintServices.h"
#include "core/Format.h"
#include "data/ConnectionBuilders.h"
#include "data/FmLogin.h"
#include "data/FmOption.h"
#include "platform/MsgBox.h"
#include "db/Engine.h"
#include "db/Connection.h"

const QString TAdoProgram::kUnsupportedBookText = QStringLiteral("账套不能被该程序解析，请使用其他软件登陆");
const QString TAdoProgram::kInvalidUserText = QStringLiteral("无效的用户名密码");

ComPtr<IAccountBookInfoElement> TAdoProgram::ConnectAccountBookInfo(const QString& address, const QString& server,
                                                                   const QString& port, const QString& database,
                                                                   IProgressTaskCallback* progress)
{
    try {
        TADOConnectionPtr ado;
        // A book file ("LITE:path", no server) opens from its address; a
        // server book through the connection string of the built-in login.
        if (server.isEmpty() && plat::db::findEngineKind(address)) {
            ado = std::make_shared<TADOConnection>(address);
        } else {
            TMsSqlTunnelBuilder tunnel;
            tunnel.Server = server;
            tunnel.Port = port;
            tunnel.Database = database;
            tunnel.AppName = ProgConst().ProductName;
            GetDatabaseLogin(tunnel.UserID, tunnel.Password);
            tunnel.Kind = 0;
            ado = tunnel.Build();
        }
        if (!ado) return nullptr;
        ComPtr<ISqlAdoConn> conn = TAdoMsSqlDataConnBuilder{QString(), ado, address}.Build();
        // The progress task is named after the server (the file of a book
        // that has none).
        conn->SetCaption(server.isEmpty() ? database : server);
        if (!conn->Open(progress)) return nullptr;
        ComPtr<TDbValueAccountBookInfo> info(new TDbValueAccountBookInfo(conn.get()));
        if (!info->IsValid()) return nullptr;
        return ComPtr<IAccountBookInfoElement>(info.get());
    } catch (const std::exception&) {
        // Connecting reports nothing itself; the callers say what failed.
        return nullptr;
    }
}

HRESULT TAdoProgram::ShowLogin(ComPtr<IAccountBookInfoElement>& info, ComPtr<ISqlAccountBookElement>& book,
                               QString& userName, ComPtr<IAccountElement>& user)
{
    try {
        TFmLogin form;
        if (info) {
            form.SetElement(info.get());
            QStringList names;
            info->GetUserNames(names);
            form.EUserName->addItems(names);
            form.setWindowTitle(Format(QStringLiteral("登录-%s-%s"), {info->GetCaption(), GetCaption()}));
        } else {
            form.setWindowTitle(Format(QStringLiteral("登录-%s"), {GetCaption()}));
        }
        form.EUserName->setCurrentText(GetOption()->GetLoginUserName());
        // The account-book panel is open exactly when no book was given.
        form.acOption->setChecked(bool(info));
        form.acOption->trigger();

        int failures = 0;
        while (form.exec() == QDialog::Accepted) {
            ComPtr<IAccountBookInfoElement> shown = query<IAccountBookInfoElement>(form.GetElement());
            if (!shown) continue;
            info = shown;
            if (!IsAccountBookSupported(shown.get())) {
                MessageBox(kUnsupportedBookText, QStringLiteral("登陆"), MB_ICONWARNING | MB_OK);
                user = nullptr;
                continue;
            }
            const QString name = form.UserName();
            const QString password = form.Password();
            book = OpenAccountBook(shown.get(), name, password);
            ComPtr<IAccountElement> found;
            if (book && book->CheckUser(name, password, found) == 0 && found) {
                userName = name;
                user = found;
                break;
            }
            MessageBox(kInvalidUserText, QStringLiteral("登陆"), MB_ICONWARNING | MB_OK);
            user = nullptr;
            if (++failures > 2) break;
        }
        return S_OK;
    } catch (const std::exception&) {
        user = nullptr;
        return E_FAIL;
    }
}

HRESULT TAdoProgram::ShowOptions()
{
    TFmOption form(QApplication::activeWindow());
    form.LoadOptions();
    form.exec();
    return S_OK;
}

HRESULT TAdoProgram::ShowUpgradeWizard() { return ShowUpgradeWizadModal(QApplication::activeWindow()); }

int TAdoProgram::PageSetup(TPageSetupRecord& setup)
{
    const auto show = PrintServices().ShowPageSetup;
    if (!show) return TBrightloomProgam::PageSetup(setup);
    TPageSetupRecord chosen = setup;
    bool asDefault = false;
    if (show(chosen, asDefault) != 0) return 1;
    chosen.AsDefault = setup.AsDefault;
    setup = chosen;
    if (asDefault) SavePrintOption(setup);
    return 0;
}
