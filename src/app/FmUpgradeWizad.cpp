/*
 * Runs a three-page upgrade wizard: it queries for a newer version, downloads and verifies the
 * upgrade program, then launches it. The Next button has no logic of its own; it triggers the
 * action in m_nextAction, and each step chooses the following one through setNextAction. Query and
 * download run synchronously inside a click while events may still be pumped, so m_busy stops a
 * second start, and m_cancel, set by reject and polled by the progress callbacks, asks the running
 * work to stop. Once that work returns, m_cancel is looked at before any result is reported.
 */
#include "app/FmUpgradeWizad.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "interfaces/Program.h"
#include "app/UpdateManager.h"
#include "app/WebSVRConnection.h"
#include "core/Format.h"
#include "platform/MsgBox.h"

namespace {

// Page indexes in m_notebook. They must match the order of the addWidget calls in the constructor,
// since showPage passes them on as they are.
enum { kFirst, kMiddle, kEnd };

// Kept as plain UTF-8 bytes, so each use has to go through QString::fromUtf8.
const char* const kRetry = "重试(&R)";
const char* const kDownloadError = "升级程序下载错误";

QLabel* newLabel(const QString& text, QWidget* parent, const char* name = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    if (name) label->setObjectName(QLatin1String(name));
    return label;
}

QAction* newAction(const QString& text, const char* name, QObject* parent)
{
    auto* action = new QAction(text, parent);
    action->setObjectName(QLatin1String(name));
    return action;
}

}  // namespace

// Builds actions, pages and buttons as Qt children of the dialog, which deletes them with itself;
// only m_manager is held by reference count. The product name stays empty when there is no program
// object.
TFmUpgradeWizad::TFmUpgradeWizad(QWidget* parent) : QDialog(parent), m_manager(new TUpdateManager)
{
    setObjectName(QStringLiteral("FmUpgradeWizad"));
    setWindowTitle(QStringLiteral("升级向导"));
    const QString product = Program() ? Program()->GetProductName() : QString();

    m_acBack = newAction(QStringLiteral("< 上一步(&B)"), "acBack", this);
    m_acCheckNewVersion = newAction(QStringLiteral("下一步(&N)"), "acCheckNewVersion", this);
    m_acAutoDownloadUpdateFile =
        newAction(QStringLiteral("如果有新版本自动下载升级文件"), "AcAutoDownloadUpdateFile", this);
    m_acAutoDownloadUpdateFile->setCheckable(true);
    m_acAutoDownloadUpdateFile->setChecked(true);
    m_acDownUpdateFile = newAction(QStringLiteral("下载文件"), "AcDownUpdateFile", this);
    m_acNoUpdateFinish = newAction(QStringLiteral("完成"), "AcNoUpdateFinish", this);
    m_acFinish = newAction(QStringLiteral("运行"), "acFinish", this);
    connect(m_acBack, &QAction::triggered, this, [this] { back(); });
    connect(m_acCheckNewVersion, &QAction::triggered, this, [this] { checkNewVersion(); });
    connect(m_acDownUpdateFile, &QAction::triggered, this, [this] { downUpdateFile(); });
    connect(m_acNoUpdateFinish, &QAction::triggered, this, [this] { accept(); });
    connect(m_acFinish, &QAction::triggered, this, [this] { finish(); });

    m_notebook = new QStackedWidget(this);
    m_notebook->setObjectName(QStringLiteral("Notebook"));

    auto* first = new QWidget(m_notebook);
    first->setObjectName(QStringLiteral("First"));
    auto* firstLayout = new QVBoxLayout(first);
    firstLayout->addWidget(newLabel(QStringLiteral("欢迎使用“升级”向导"), first));
    firstLayout->addWidget(newLabel(QStringLiteral("要继续,请单击下一步"), first));
    firstLayout->addWidget(
        newLabel(Format(QStringLiteral("该向导帮助你检查最新的%0:s，帮助你联机升级%0:s "), {product}), first));
    firstLayout->addStretch();

    auto* middle = new QWidget(m_notebook);
    middle->setObjectName(QStringLiteral("Middle"));
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->addWidget(newLabel(QStringLiteral("获取程序最新版本"), middle));
    m_lbGetVersionInfo = newLabel(QStringLiteral("获取版本信息"), middle, "LbGetVersionInfo");
    m_lbDownLoad = newLabel(QStringLiteral("下载升级程序"), middle, "LbDownLoad");
    // Stays hidden until checkNewVersion finds a newer version.
    m_lbDownLoad->setVisible(false);
    middleLayout->addWidget(m_lbGetVersionInfo);
    middleLayout->addWidget(m_lbDownLoad);
    m_memo = new QPlainTextEdit(QStringLiteral("获取版本信息中..."), middle);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    middleLayout->addWidget(m_memo, 1);
    m_autoDownloadBox = new QCheckBox(m_acAutoDownloadUpdateFile->text(), middle);
    m_autoDownloadBox->setObjectName(QStringLiteral("CbAutoDownloadUpdateFile"));
    m_autoDownloadBox->setChecked(m_acAutoDownloadUpdateFile->isChecked());
    // The check box and the action mirror each other. This does not loop, because toggled is
    // emitted only when the state really changes.
    connect(m_autoDownloadBox, &QCheckBox::toggled, m_acAutoDownloadUpdateFile, &QAction::setChecked);
    connect(m_acAutoDownloadUpdateFile, &QAction::toggled, m_autoDownloadBox, &QCheckBox::setChecked);
    middleLayout->addWidget(m_autoDownloadBox);
    // An empty strip that hosts the progress display; both the query and the download hand it to
    // CreateCtrlProgressCallback.
    m_plprogress = new QWidget(middle);
    m_plprogress->setObjectName(QStringLiteral("plprogress"));
    m_plprogress->setFixedHeight(18);
    middleLayout->addWidget(m_plprogress);

    auto* end = new QWidget(m_notebook);
    end->setObjectName(QStringLiteral("End"));
    auto* endLayout = new QVBoxLayout(end);
    endLayout->addWidget(newLabel(QStringLiteral("程序下载成功，点击运行按钮执行升级程序。"), end));
    endLayout->addStretch();

    m_notebook->addWidget(first);
    m_notebook->addWidget(middle);
    m_notebook->addWidget(end);

    m_backButton = new QPushButton(m_acBack->text(), this);
    m_backButton->setObjectName(QStringLiteral("btnBack"));
    // Made without a text; setNextAction at the end of the constructor supplies it.
    m_nextButton = new QPushButton(this);
    m_nextButton->setObjectName(QStringLiteral("btnNext"));
    m_nextButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("取消"), this);
    m_cancelButton->setObjectName(QStringLiteral("btnCancel"));
    // Enter goes on with the wizard even while another button has the focus.
    m_backButton->setAutoDefault(false);
    m_cancelButton->setAutoDefault(false);
    connect(m_backButton, &QPushButton::clicked, m_acBack, &QAction::trigger);
    // QPushButton does not follow a QAction by itself, so the enabled state is copied on every
    // change.
    connect(m_acBack, &QAction::changed, this, [this] { m_backButton->setEnabled(m_acBack->isEnabled()); });
    connect(m_nextButton, &QPushButton::clicked, this, [this] {
        if (m_nextAction && m_nextAction->isEnabled()) m_nextAction->trigger();
    });
    // Keeps the Next button in step with its current action. The other actions may change unseen,
    // because setNextAction copies their text and state when their turn comes.
    for (QAction* action : {m_acCheckNewVersion, m_acDownUpdateFile, m_acNoUpdateFinish, m_acFinish}) {
        connect(action, &QAction::changed, this, [this, action] {
            if (action != m_nextAction) return;
            m_nextButton->setText(action->text());
            m_nextButton->setEnabled(action->isEnabled());
            focusNextAfterBusyStep();
        });
    }
    connect(m_cancelButton, &QPushButton::clicked, this, &TFmUpgradeWizad::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_backButton);
    buttons->addWidget(m_nextButton);
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_notebook, 1);
    layout->addLayout(buttons);
    resize(480, 360);

    // Must come after the connections above: disabling m_acBack here reaches the Back button only
    // through the changed signal.
    showPage(kFirst);
    setNextAction(m_acCheckNewVersion);
}

// The header only forward-declares TUpdateManager; releasing m_manager needs the full type, which
// is included here.
TFmUpgradeWizad::~TFmUpgradeWizad() = default;

TUpdateManager* TFmUpgradeWizad::UpdateManager() const { return m_manager.get(); }

TUpdateManager* TFmUpgradeWizad::manager() { return m_manager.get(); }

// Copies text and enabled state at once, since changed fires only for later changes. The action
// must not be null.
void TFmUpgradeWizad::setNextAction(QAction* action)
{
    m_nextAction = action;
    m_nextButton->setText(action->text());
    m_nextButton->setEnabled(action->isEnabled());
    focusNextAfterBusyStep();
}

// Runs after every update of the Next button. Focus on another enabled widget, such as the memo,
// is left alone.
void TFmUpgradeWizad::focusNextAfterBusyStep()
{
    // A busy step disables Next, and the focus moves on to Cancel; once Next
    // is back it takes the focus again, so Enter goes on rather than cancels.
    QWidget* focus = focusWidget();
    if (m_nextButton->isEnabled() && (!focus || focus == m_cancelButton || focus == m_backButton || !focus->isEnabled()))
        m_nextButton->setFocus(Qt::OtherFocusReason);
}

// Also sets the Back state from the page: index 0 disables it, 1 and 2 enable it. A caller that
// wants Back off on a later page must disable it after this call.
void TFmUpgradeWizad::showPage(int index)
{
    m_notebook->setCurrentIndex(index);
    m_acBack->setEnabled(index > kFirst);
}

// Changes the page only; the Next button keeps its current action.
void TFmUpgradeWizad::back()
{
    if (m_notebook->currentIndex() > kFirst) showPage(m_notebook->currentIndex() - 1);
}

// Goes through the program object when there is one, else straight to the platform's box. The
// result is the pressed button's code, which reject compares with IDOK.
int TFmUpgradeWizad::message(const QString& text, const QString& caption, int flags)
{
    if (IProgram* program = Program()) return program->MessageBox(text, caption, unsigned(flags));
    return plat::messageBox(text, caption, flags);
}

void TFmUpgradeWizad::checkNewVersion()
{
    // A message pumped during the query must not start it a second time.
    if (m_busy) return;
    showPage(kMiddle);
    // Has to follow showPage, which has just enabled Back for the middle page.
    m_acBack->setEnabled(false);
    m_memo->setPlainText(QStringLiteral("查询新版本..."));
    // The leading asterisk marks the step in progress; it moves to the download label once a newer
    // version is known.
    m_lbGetVersionInfo->setText(QStringLiteral("*获取版本信息"));
    m_cancel = false;

    m_busy = true;
    m_acCheckNewVersion->setEnabled(false);
    // Stays in force when there is no program object, so that case ends in the connection failure
    // branch below.
    HRESULT hr = E_FAIL;
    if (IProgram* program = Program()) {
        ComPtr<IProgressTaskCallback> progress =
            program->CreateCtrlProgressCallback(m_plprogress, [this] { return m_cancel; });
        hr = manager()->QueryUpgrade(progress.get());
    }
    m_busy = false;
    // This action is still the current one, so the change signal re-enables the Next button and
    // may give it back the focus.
    m_acCheckNewVersion->setEnabled(true);
    m_acBack->setEnabled(true);
    // Cancelled while it ran: the wizard is closing, nothing more to do.
    if (m_cancel) return;

    if (hr != 0) {
        m_lbDownLoad->setVisible(false);
        m_lbDownLoad->setText(QStringLiteral("下载升级程序"));
        QString text = QStringLiteral("连接升级服务器失败");
        // A refusal reason from the manager, if there is one, goes on a second line under the
        // general message.
        if (!manager()->Refusal().isEmpty()) text += QStringLiteral("\r\n") + manager()->Refusal();
        m_memo->setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        m_acCheckNewVersion->setText(QString::fromUtf8(kRetry));
        setNextAction(m_acCheckNewVersion);
        return;
    }
    m_lbGetVersionInfo->setText(QStringLiteral("获取版本信息"));
    if (!manager()->HasNewerVersion()) {
        m_memo->setPlainText(QStringLiteral("该版本已是最新版本"));
        setNextAction(m_acNoUpdateFinish);
        return;
    }
    // The memo keeps Qt's line ends; the reply may use either.
    QString description = manager()->VersionInformation().Description;
    // The pair has to be replaced first: "a\r\nb" becomes "a\nb", whereas replacing the lone "\r"
    // first would give "a\n\nb".
    description.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_memo->setPlainText(description);
    m_lbDownLoad->setText(QStringLiteral("*下载升级程序"));
    m_lbDownLoad->setVisible(true);
    // Next offers the download either way, so a failed automatic download
    // leaves "重试" on the button for the download, not for the query.
    setNextAction(m_acDownUpdateFile);
    // m_busy is already false here, so the guard in downUpdateFile lets this direct call through.
    if (m_acAutoDownloadUpdateFile->isChecked()) downUpdateFile();
}

// Blocks until the web client returns. Without a program object or web connection it answers
// E_FAIL, the same code downUpdateFile reports as a plain download error.
HRESULT TFmUpgradeWizad::DownloadFile(const QString& url, const QString& path)
{
    // Drops a cancel left from an earlier run; otherwise the progress callback would stop the new
    // download at once.
    m_cancel = false;
    IProgram* program = Program();
    ComPtr<IWebSVRConnection> web = program ? program->GetWebConnection() : nullptr;
    if (!web) return E_FAIL;
    ComPtr<IProgressTaskCallback> progress =
        program->CreateCtrlProgressCallback(m_plprogress, [this] { return m_cancel; });
    ComPtr<IProgramOption> option = program->GetOption();
    return web->DownloadSyncFrom(option ? option->GetUpdateServer() : QString(), url, path, progress.get());
}

// Shows the message first, then turns the download action into a retry and puts it on the Next
// button, so the next press starts downUpdateFile again.
void TFmUpgradeWizad::downloadFailed(const QString& text, const QString& caption)
{
    message(text, caption, MB_OK);
    m_acDownUpdateFile->setText(QString::fromUtf8(kRetry));
    setNextAction(m_acDownUpdateFile);
}

// Checks the host, prepares the path, downloads, verifies, and only then opens the last page.
// Every failure that is reported ends in downloadFailed.
void TFmUpgradeWizad::downUpdateFile()
{
    if (m_busy) return;
    const QString downloadError = QString::fromUtf8(kDownloadError);
    QString why;
    // Both checks come before m_busy is set and the actions are disabled, so their early returns
    // have nothing to undo.
    if (!manager()->CheckDownloadHost(why)) {
        m_memo->setPlainText(why);
        downloadFailed(why, downloadError);
        return;
    }
    const QString path = manager()->PrepareDownloadPath();
    if (path.isEmpty()) {
        downloadFailed(downloadError, downloadError);
        return;
    }

    m_busy = true;
    m_acDownUpdateFile->setEnabled(false);
    m_acBack->setEnabled(false);
    const HRESULT hr = DownloadFile(manager()->VersionInformation().DownloadUrl, path);
    bool verified = false;
    // Verification runs only on a complete download that was not cancelled. Program() is not null
    // here, since DownloadFile cannot answer 0 without it.
    if (hr == 0 && !m_cancel) {
        ComPtr<IProgressTaskCallback> progress =
            Program()->CreateCtrlProgressCallback(m_plprogress, [this] { return m_cancel; });
        verified = manager()->VerifyDownload(progress.get(), why);
    }
    m_busy = false;
    m_acDownUpdateFile->setEnabled(true);
    m_acBack->setEnabled(true);
    // Cancelled while it ran: the wizard is closing and says nothing more.
    if (m_cancel) return;

    if (hr == E_FAIL) {
        downloadFailed(downloadError, downloadError);
    } else if (hr == INET_E_REDIRECT_FAILED) {
        // DownloadFile itself makes up no code but E_FAIL, so this one came from the web client
        // and the program object exists.
        ComPtr<IWebSVRConnection> web = Program()->GetWebConnection();
        ComPtr<IProgramOption> option = Program()->GetOption();
        const QString text = RefusedRedirectText(QStringLiteral("升级程序的下载"),
                                                 option ? option->GetUpdateServer() : QString(),
                                                 web ? web->GetLastRefusedUrl() : QString()) +
                             QStringLiteral("\r\n升级程序没有运行。");
        // Works on a copy, because replace edits in place and the message box still gets the text
        // with "\r\n".
        m_memo->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        downloadFailed(text, downloadError);
    } else if (hr != 0) {
        downloadFailed(Format(QStringLiteral("升级程序下载错误 错误码 %x"), {int(hr)}), downloadError);
    } else if (!verified) {
        // The reason filled in by VerifyDownload is followed by the folder, so the user can find
        // the file that was not run.
        const QString text =
            why + QStringLiteral("\r\n升级程序没有运行,下载的文件在:\r\n") + manager()->DownloadFolder();
        m_memo->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        downloadFailed(text, QStringLiteral("升级程序校验错误"));
    } else {
        // Reached only with result 0 and a successful verification; no other path puts m_acFinish
        // on the Next button.
        showPage(kEnd);
        setNextAction(m_acFinish);
    }
}

// Closes the wizard only when the program was started. On failure the page and the Next action
// stay, so the user can press it again.
void TFmUpgradeWizad::finish()
{
    QString why;
    if (manager()->RunUpgrade(why)) {
        accept();
        return;
    }
    message(why, QStringLiteral("升级程序启动错误"), MB_OK | MB_ICONSTOP);
}

// May be called from events pumped during a query or download. Setting m_cancel makes the progress
// callback report the stop, and the interrupted method then returns quietly. If the user declines
// the question, m_cancel is false and the work goes on.
void TFmUpgradeWizad::reject()
{
    if (manager()->HasNewerVersion())
        m_cancel = message(QStringLiteral("确认取消本次升级?"), QStringLiteral("在线升级"), MB_ICONQUESTION | MB_OKCANCEL) ==
                   IDOK;
    else
        m_cancel = true;
    if (m_cancel) QDialog::reject();
}

// The wizard lives on the stack, so it and its reference to the manager go when exec returns. The
// result is 0 whether the user finished or cancelled.
HRESULT ShowUpgradeWizadModal(QWidget* parent)
{
    TFmUpgradeWizad wizard(parent);
    wizard.exec();
    return 0;
}
