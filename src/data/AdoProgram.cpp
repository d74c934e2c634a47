/*
 * Connects to account books, runs the log-in dialog and opens the program's other dialogs.
 * ConnectAccountBookInfo turns an address into a book's information; ShowLogin takes such
 * information from the form, opens the book with the typed name and password and has the book
 * check the user. Dialogs that come from a registered service depend on that service being there,
 * and each method has its own answer when it is not.
 */
#include "data/AdoProgram.h"

#include <QApplication>

#include "app/AccountBookInfo.h"
#include "app/FmUpgradeWizad.h"
#include "core/Format.h"
#include "data/ConnectionBuilders.h"
#include "data/FmOption.h"
#include "platform/MsgBox.h"
#include "platform/PaintThreads.h"
#include "platform/Registry.h"
#include "db/Engine.h"
#include "db/Connection.h"
#include "interfaces/FormService.h"
#include "interfaces/PrintService.h"

const QString TAdoProgram::kNoDatabaseLoginText =
    QStringLiteral("共享帐套的数据库登录未设置，无法连接服务器。\r\n\r\n请管理员在本机设置 %0:s"
                   "（及 Password），设置文件：%1:s");
const QString TAdoProgram::kPasswordNeedsResetText =
    QStringLiteral("该账户的密码按旧的方式保存，只核对前几个字节，无法确认输入的密码。\r\n\r\n"
                   "请管理员在“用户与密码”中对该账户执行“重置用户密码”后再登录。");
const QString TAdoProgram::kUnsupportedBookText = QStringLiteral("账套不能被该程序解析，请使用其他软件登陆");
const QString TAdoProgram::kInvalidUserText = QStringLiteral("无效的用户名密码");

ComPtr<IAccountBookInfoElement> TAdoProgram::ConnectAccountBookInfo(const QString& address, const QString& server,
                                                                   const QString& port, const QString& database,
                                                                   IProgressTaskCallback* progress)
{
    // Null stands for every kind of failure here, exceptions included. The missing database login
    // is the one case that shows its own message.
    try {
        TADOConnectionPtr ado;
        // A book file ("LITE:path", no server) opens from its address; a
        // server book through the connection string of the built-in login.
        if (server.isEmpty() && plat::db::findEngineKind(address)) {
            ado = std::make_shared<TADOConnection>(address);
        } else {
            // An empty server whose address names no known engine comes this way too.
            TMsSqlTunnelBuilder tunnel;
            tunnel.Server = server;
            tunnel.Port = port;
            tunnel.Database = database;
            tunnel.AppName = ProgConst().ProductName;
            // No login is built in: without the machine's setting the book
            // is not opened, and the administrator is told which one.
            if (!GetDatabaseLogin(tunnel.UserID, tunnel.Password)) {
                MessageBox(Format(kNoDatabaseLoginText, {DatabaseLoginSettingText(), plat::RegistryFiles::standard().machine}),
                           QStringLiteral("登陆"), MB_ICONWARNING | MB_OK);
                return nullptr;
            }
            tunnel.Kind = 0;
            ado = tunnel.Build();
        }
        if (!ado) return nullptr;
        ComPtr<ISqlAdoConn> conn = TAdoMsSqlDataConnBuilder{QString(), ado, address}.Build();
        // The progress task is named after the server (the file of a book
        // that has none).
        conn->SetCaption(server.isEmpty() ? database : server);
        // The caption has to be set before this call, because the progress shown while opening
        // uses it.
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
        const ComPtr<IFormService> forms = RegisteredFormService();
        // Fails before any of the caller's variables is touched.
        if (!forms) return E_FAIL;
        std::unique_ptr<TLoginForm> form = forms->MakeLoginForm();
        form->SetAccountBook(info.get());
        if (info) form->SetCaption(Format(QStringLiteral("登录-%s-%s"), {info->GetCaption(), GetCaption()}));
        else form->SetCaption(Format(QStringLiteral("登录-%s"), {GetCaption()}));
        form->SetUserName(GetOption()->GetLoginUserName());
        // Given a book the dialog opens compact, without one with its panel.
        form->ExecuteOption(bool(info));

        // The name is read back from the form, so the hook gets what the dialog holds. Without a
        // book there is nothing to prepare and the hook is not called.
        if (info) LoginOffered(info.get(), form->GetUserName());
        // The window's first paint with the book needs the painter's threads:
        // made once the dialog has painted.
        plat::MakePaintThreadsAfterNextPaint();
        // Counts failed log-ins. An empty book field or an unsupported book goes round the loop
        // without counting.
        int failures = 0;
        while (form->Execute()) {
            ComPtr<IAccountBookInfoElement> shown = query<IAccountBookInfoElement>(form->GetAccountBook());
            if (!shown) continue;
            // Set before the checks below, so after an unsuccessful log-in info names the last
            // book tried.
            info = shown;
            if (!IsAccountBookSupported(shown.get())) {
                MessageBox(kUnsupportedBookText, QStringLiteral("登陆"), MB_ICONWARNING | MB_OK);
                user = nullptr;
                continue;
            }
            const QString name = form->GetUserName();
            const QString password = form->GetPassword();
            book = OpenAccountBook(shown.get(), name, password);
            ComPtr<IAccountElement> found;
            // A book that did not open gives 1 and so takes the same path as a failed check.
            // Success needs both a result of 0 and an account.
            const int checked = book ? book->CheckUser(name, password, found) : 1;
            if (checked == 0 && found) {
                userName = name;
                user = found;
                break;
            }
            MessageBox(checked == kCheckUserNeedsReset ? kPasswordNeedsResetText : kInvalidUserText, QStringLiteral("登陆"),
                       MB_ICONWARNING | MB_OK);
            user = nullptr;
            // The counter goes 1, 2, 3, and 3 > 2 ends the loop: the third failure still shows its
            // message, but the form does not come back.
            if (++failures > 2) break;
        }
        // Also the result when the dialog is cancelled or the failures run out, so a caller has to
        // look at user and not at the result alone.
        return S_OK;
    } catch (const std::exception&) {
        // Only the user is cleared; info and book may still hold what the last attempt put there.
        user = nullptr;
        return E_FAIL;
    }
}

void TAdoProgram::LoginOffered(IAccountBookInfoElement*, const QString&) {}

HRESULT TAdoProgram::ShowAbout()
{
    const ComPtr<IFormService> forms = RegisteredFormService();
    if (!forms) return E_NOTIMPL;
    return forms->ShowAbout();
}

HRESULT TAdoProgram::ShowOptions()
{
    TFmOption form(QApplication::activeWindow());
    // The form is filled before exec shows it. The result is S_OK however the form is closed.
    form.LoadOptions();
    form.exec();
    return S_OK;
}

HRESULT TAdoProgram::ShowUpgradeWizard() { return ShowUpgradeWizadModal(QApplication::activeWindow()); }

int TAdoProgram::PageSetup(TPageSetupRecord& setup)
{
    const ComPtr<IPrintService> printing = RegisteredPrintService();
    // Without a print service the base class handles the page setup.
    if (!printing) return TBrightloomProgam::PageSetup(setup);
    // The dialog works on a copy, so cancelling leaves the caller's record as it was.
    TPageSetupRecord chosen = setup;
    bool asDefault = false;
    if (printing->ShowPageSetup(chosen, asDefault) != 0) return 1;
    // The dialog reports the wish for a new default through asDefault; the record's own AsDefault
    // keeps the value the caller gave it.
    chosen.AsDefault = setup.AsDefault;
    setup = chosen;
    // Saved after the copy above, so the stored default holds the new choices.
    if (asDefault) SavePrintOption(setup);
    return 0;
}
