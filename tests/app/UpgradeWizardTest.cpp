/*
 * Tests the upgrade path end to end against HTTPS servers on the loopback: asking for a newer
 * version, downloading it, checking its SHA-256 and starting it. The base fixture serves a good
 * upgrade by default, and a test changes one route or reply to provoke the outcome it wants. The
 * first group calls the upgrade manager directly, step by step; the second clicks through the
 * wizard, which owns a manager of its own. Program starts and application ends are recorded
 * instead of carried out, and message boxes are answered from a script that must be set before the
 * click that opens them.
 */
#include <QAction>
#include <QApplication>
#include <QTest>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include "UpgradeTestSupport.h"
#include "app/FmUpgradeWizad.h"
#include "app/UpdateManager.h"
#include "app/WebTestServers.h"
#include "platform/MsgBox.h"

namespace UpgradeWizardTestFile {

using upgradetest::NewUpgradeProgram;
using upgradetest::TUpgradeTestProgam;
using upgradetest::WaitUntil;
using webtest::THttpServer;

namespace {

// Goes out in the query and must come back in the reply: a Version element carrying another id
// yields result 1 and no newer version.
const char* const kWizardProgramIID = "{5E1D3C27-9A41-4F0B-8C6E-2D7F90B1A3C4}";  // TestProgConst's
// Served as the download and hashed for the published checksum, so both stay in step when this
// text changes.
const std::string kUpgradeProgram = "#!/bin/sh\necho upgraded\n";

// Gives 64 lowercase hex digits, the form in which the checksum file carries the digest.
std::string sha256Hex(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
}

// Arguments of one call to the StartProgram hook, copied so that a test can look at them after the
// wizard has closed.
struct TStart {
    QString Program;
    QStringList Arguments;
    QString WorkingDir;
};

// The makers' upgrade service on 127.0.0.1, the program with that server as
// its upgrade host, scripted message boxes and a recorded program start.
class UpgradeFixture : public ::testing::Test {
protected:
    // Sets up the case where everything succeeds. The program under test reports version 12.35, so
    // the default reply of 12.36 counts as newer.
    void SetUp() override
    {
        // The port is known only once the server exists, so the upgrade host is set here and not
        // in the program's constants.
        m_program->GetOption()->SetUpdateServer(QStringLiteral("127.0.0.1:%1").arg(m_server.Port()));
        m_server.SetRoute("/files/update.exe", 200, "application/octet-stream", kUpgradeProgram);
        // Digest, two spaces and file name, as sha256sum prints it. A digest with no name after it
        // is read too, as the wizard's mismatch test shows.
        m_server.SetRoute("/files/update.exe.sha256", 200, "text/plain", sha256Hex(kUpgradeProgram) + "  update.exe\n");
        Reply("12.36", DownloadUrl("/files/update.exe"));
    }

    // Uses the server's own address, which matches the configured upgrade host. A URL naming the
    // same server differently is refused by the host check.
    std::string DownloadUrl(const std::string& path) const { return m_server.Url(path); }

    // The customer query's answer: a Version of this program.
    void Reply(const std::string& version, const std::string& downloadUrl, const char* programIID = kWizardProgramIID)
    {
        // The arguments are pasted into the XML unescaped, so they must not contain characters
        // such as & or <. Tests call this again in mid-run to replace the answer, and the next
        // query gets the new one.
        m_server.SetRoute("/Cust_QueryupgradeInfo2.asp", 200, "text/xml",
                          std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Reply><Version ProgramIID=\"") +
                              programIID + "\" VersionNum=\"" + version + "\" VersionTxt=\"" + version +
                              "\" Mustupgrade=\"false\"/><Description>新功能\n修正</Description><DownloadUrl>" +
                              downloadUrl + "</DownloadUrl></Reply>");
    }

    // Matches by prefix, so a query string does not matter. It also means that asking for
    // "/files/update.exe" is answered by a request for "/files/update.exe.sha256": a false result
    // rules out both, while a true one may come from either.
    bool Requested(const std::string& path)
    {
        for (const webtest::TRecordedRequest& r : m_server.Requests()) {
            if (r.Path.rfind(path, 0) == 0) return true;
        }
        return false;
    }

    // Must be called on each manager before a step that could start the upgrade. The hooks capture
    // the fixture, so the manager must not call them once the fixture is gone.
    void Record(TUpdateManager* manager)
    {
        manager->StartProgram = [this](const QString& program, const QStringList& arguments, const QString& dir) {
            m_starts.push_back({program, arguments, dir});
            // Reports a successful start, which lets the manager go on to end the application; a
            // single good run therefore leaves one entry in m_starts and m_ends at 1.
            return true;
        };
        manager->EndApplication = [this] { ++m_ends; };
    }

    // Declaration order matters here: SetUp needs the server's port and the program, and m_scoped
    // takes a pointer to m_program. Members are destroyed in reverse, so m_scoped goes before the
    // program it points to.
    THttpServer m_server{THttpServer::TScheme::Https};
    ComPtr<TUpgradeTestProgam> m_program = NewUpgradeProgram();
    TScopedProgram m_scoped{m_program.get()};
    // Takes the place of real message boxes, which would block the test. It counts them, keeps the
    // last one's text, caption and flags, and gives the answer set with answer().
    plat::ScriptedMessageBoxes m_boxes;
    std::vector<TStart> m_starts;
    int m_ends = 0;
};

}  // namespace

// ---------------------------------------------------------------------------
// The upgrade manager

class UpdateManager : public UpgradeFixture {};

// Tells three results apart: 0 for a usable reply, whether newer or not; 1 for a reply that parses
// but holds no valid version for this program; E_FAIL when there is no XML reply to read or the
// server reports an error.
TEST_F(UpdateManager, QueryResultsByReply)
{
    struct Case {
        const char* name;
        // A function rather than ready data, because every row sets the same route and it has to
        // be in place just before that row's query.
        std::function<void()> serve;
        HRESULT result;
        bool newer;
    };
    // Against 12.35, a reply of 12.3501 is newer although it differs by 0.0001 only, and 12.35
    // itself is not. A row with version 99 shows that a high number does not help when the id is
    // wrong or absent.
    const Case cases[] = {
        {"newer", [&] { Reply("12.36", "x"); }, 0, true},
        {"newer by one ten-thousandth", [&] { Reply("12.3501", "x"); }, 0, true},
        {"equal", [&] { Reply("12.35", "x"); }, 0, false},
        {"older", [&] { Reply("11", "x"); }, 0, false},
        {"another program's", [&] { Reply("99", "x", "{AAAAAAAA-9A41-4F0B-8C6E-2D7F90B1A3C4}"); }, 1, false},
        {"no ProgramIID",
         [&] { m_server.SetRoute("/Cust_QueryupgradeInfo2.asp", 200, "text/xml", "<Reply><Version VersionNum=\"99\"/></Reply>"); },
         1, false},
        {"decimal comma", [&] { Reply("12,99", "x"); }, 1, false},
        {"not XML", [&] { m_server.SetRoute("/Cust_QueryupgradeInfo2.asp", 200, "text/html", "<html><p>busy"); }, E_FAIL,
         false},
        {"server error", [&] { m_server.SetRoute("/Cust_QueryupgradeInfo2.asp", 500, "text/xml", "<Reply/>"); }, E_FAIL,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.serve();
        // A new manager for each row, so that HasNewerVersion cannot be left over from the row
        // before.
        ComPtr<TUpdateManager> manager(new TUpdateManager);
        EXPECT_EQ(manager->QueryUpgrade(nullptr), c.result);
        EXPECT_EQ(manager->HasNewerVersion(), c.newer);
    }

    // Copied from the last row's request. The rows differ in what the server answers and not in
    // what is asked, so any of their requests would do.
    const webtest::TRecordedRequest last = m_server.Requests().back();
    EXPECT_EQ(last.Method, "GET");
    // rfind with position 0 returns 0 exactly when the path begins with the text. The prefix stops
    // at "ComputerHashCode=" because the value after it depends on the machine.
    EXPECT_EQ(last.Path.rfind(std::string("/Cust_QueryupgradeInfo2.asp?ProgramIID=") + kWizardProgramIID +
                                  "&ProgramVersion=12.35&ComputerHashCode=",
                              0),
              0u);
    EXPECT_NE(last.Path.find("&ComputerCode="), std::string::npos);

    // No server at the upgrade host.
    m_program->GetOption()->SetUpdateServer(QStringLiteral("127.0.0.1:%1").arg(THttpServer(THttpServer::TScheme::Https).Port()));
    // The temporary server that supplied the port is destroyed at the end of the statement above,
    // so the connection finds nobody listening.
    ComPtr<TUpdateManager> manager(new TUpdateManager);
    EXPECT_EQ(manager->QueryUpgrade(nullptr), E_FAIL);
}

// Walks the order the manager expects: query, host check, download path, download, verification,
// run. RunUpgrade is tried before, after and once more after a change to the file, and succeeds
// just the once.
TEST_F(UpdateManager, ChecksumAcceptedStartsTheProgramOnlyAfterItIsCheckedAgain)
{
    ComPtr<TUpdateManager> manager(new TUpdateManager);
    Record(manager.get());
    ASSERT_EQ(manager->QueryUpgrade(nullptr), 0);
    QString why;
    ASSERT_TRUE(manager->CheckDownloadHost(why));
    const QString path = manager->PrepareDownloadPath();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("update.exe"));
    // A private folder, not the shared temporary folder.
    EXPECT_NE(QFileInfo(path).absolutePath(), QDir::tempPath());
    // Masks out the read and write bits of group and others and compares with the empty set, so
    // any one of the four fails the test.
    EXPECT_EQ(QFile::permissions(manager->DownloadFolder()) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup |
                                                                 QFile::WriteGroup),
              QFile::Permissions());

    // Not yet downloaded and checked: nothing starts.
    EXPECT_FALSE(manager->RunUpgrade(why));
    EXPECT_TRUE(m_starts.empty());

    // The manager hands out the URL and the path, and the test does the download itself, so that
    // checking can be tested apart from the wizard.
    ASSERT_EQ(m_program->GetWebConnection()->DownloadSync(manager->VersionInformation().DownloadUrl, path, nullptr), 0);
    ASSERT_TRUE(manager->VerifyDownload(nullptr, why)) << why.toStdString();
    EXPECT_TRUE(Requested("/files/update.exe.sha256"));
    ASSERT_TRUE(manager->RunUpgrade(why));
    ASSERT_EQ(m_starts.size(), 1u);
    EXPECT_EQ(m_starts[0].Program, path);
    EXPECT_TRUE(m_starts[0].Arguments.isEmpty());
    EXPECT_EQ(m_starts[0].WorkingDir, manager->DownloadFolder());
    // The recorded start does not run the file, so a missing execute permission would go unnoticed
    // without this.
    EXPECT_TRUE(QFileInfo(path).isExecutable());
    EXPECT_EQ(m_ends, 1);

    // Changed after the check: refused.
    QFile file(path);
    // Appending changes the digest, while the earlier verification still stands. The refusal shows
    // that RunUpgrade hashes the file again on each call instead of relying on the first result.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("rm -rf ~\n");
    file.close();
    EXPECT_FALSE(manager->RunUpgrade(why));
    EXPECT_EQ(why, QStringLiteral("升级程序在校验之后被改动过"));
    EXPECT_EQ(m_starts.size(), 1u);
    QDir(manager->DownloadFolder()).removeRecursively();  // kept for the started program
}

// Covers a wrong digest, a missing checksum file and one that holds no digest. Each has its own
// reason text, and each leaves RunUpgrade refusing.
TEST_F(UpdateManager, ChecksumRefusedKeepsTheFileForTheUserAndStartsNothing)
{
    struct Case {
        const char* name;
        int status;
        std::string body;
        const char* why;
    };
    const Case cases[] = {
        {"mismatch", 200, sha256Hex("something else") + "  update.exe\n", "升级程序与发布的校验值不符"},
        {"no checksum published", 404, "", "无法取得升级程序的校验值"},
        {"checksum unreadable", 200, "<html>moved</html>", "升级程序的校验值格式不正确"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.SetRoute("/files/update.exe.sha256", c.status, "text/plain", c.body);
        // Declared outside the inner block because it is needed after the manager has been
        // released: the file has to outlive the manager so that the user can still find it.
        QString folder;
        {
            ComPtr<TUpdateManager> manager(new TUpdateManager);
            Record(manager.get());
            ASSERT_EQ(manager->QueryUpgrade(nullptr), 0);
            const QString path = manager->PrepareDownloadPath();
            ASSERT_EQ(m_program->GetWebConnection()->DownloadSync(manager->VersionInformation().DownloadUrl, path, nullptr),
                      0);
            QString why;
            EXPECT_FALSE(manager->VerifyDownload(nullptr, why));
            // Compares the beginning only, since the message may go on with details after the
            // reason.
            EXPECT_TRUE(why.startsWith(QString::fromUtf8(c.why))) << why.toStdString();
            EXPECT_FALSE(manager->RunUpgrade(why));
            folder = manager->DownloadFolder();
        }
        EXPECT_TRUE(m_starts.empty());
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/update.exe")));
        QDir(folder).removeRecursively();
    }
}

// ---------------------------------------------------------------------------
// The wizard

class UpgradeWizard : public UpgradeFixture {
protected:
    // The routes and the upgrade host come first, then the wizard. The hooks are in place before
    // any test can click Next.
    void SetUp() override
    {
        UpgradeFixture::SetUp();
        m_wizard = std::make_unique<TFmUpgradeWizad>();
        Record(m_wizard->UpdateManager());
        m_wizard->show();
    }
    void TearDown() override
    {
        // Read before the wizard is destroyed, since its manager goes with it. The folder is empty
        // if no download was prepared, and the check below is vital then: QDir with an empty path
        // means the working directory, which would be deleted.
        const QString folder = m_wizard->UpdateManager()->DownloadFolder();
        m_wizard.reset();
        if (!folder.isEmpty()) QDir(folder).removeRecursively();
    }

    // Names the page by object name, so the tests do not depend on the order of the pages: First,
    // Middle, End.
    QString Page() const { return m_wizard->findChild<QStackedWidget*>("Notebook")->currentWidget()->objectName(); }
    QPushButton* Button(const char* name) const { return m_wizard->findChild<QPushButton*>(name); }
    QString NextText() const { return Button("btnNext")->text(); }
    // The click returns when the step is over, including any query and download, so tests can
    // check the outcome on the next line.
    void Next() { Button("btnNext")->click(); }
    QString Memo() const { return m_wizard->findChild<QPlainTextEdit*>("Memo1")->toPlainText(); }
    QLabel* Label(const char* name) const { return m_wizard->findChild<QLabel*>(name); }
    // The action is checked in a new wizard. Switched off, it makes the wizard stop on Middle once
    // the version is known.
    void SetAutoDownload(bool on) { m_wizard->findChild<QAction*>("AcAutoDownloadUpdateFile")->setChecked(on); }

    std::unique_ptr<TFmUpgradeWizad> m_wizard;
};

TEST_F(UpgradeWizard, StartsOnTheFirstPage)
{
    EXPECT_EQ(m_wizard->windowTitle(), QStringLiteral("升级向导"));
    EXPECT_EQ(Page(), QStringLiteral("First"));
    EXPECT_EQ(NextText(), QStringLiteral("下一步(&N)"));
    EXPECT_FALSE(Button("btnBack")->isEnabled());
    EXPECT_TRUE(m_wizard->findChild<QAction*>("AcAutoDownloadUpdateFile")->isChecked());
    // The welcome label is looked up by its text among all labels. The trailing space belongs to
    // the text.
    bool welcome = false;
    for (QLabel* label : m_wizard->findChildren<QLabel*>())
        welcome |= label->text() == QStringLiteral("该向导帮助你检查最新的测试产品，帮助你联机升级测试产品 ");
    EXPECT_TRUE(welcome);
}

// With automatic download on, one Next goes from First through query, download and checksum to
// End; the second Next starts the program and closes the wizard.
TEST_F(UpgradeWizard, NewerVersionDownloadsChecksAndRunsOnRun)
{
    Next();
    EXPECT_EQ(Page(), QStringLiteral("End"));
    EXPECT_EQ(NextText(), QStringLiteral("运行"));
    EXPECT_EQ(Label("LbGetVersionInfo")->text(), QStringLiteral("获取版本信息"));
    // The asterisk marks the step reached last: it has moved from the version label to the
    // download label.
    EXPECT_EQ(Label("LbDownLoad")->text(), QStringLiteral("*下载升级程序"));
    EXPECT_EQ(m_boxes.count(), 0);
    // Downloaded and checked, but not started before the user says so.
    EXPECT_TRUE(Requested("/files/update.exe.sha256"));
    EXPECT_TRUE(m_starts.empty());

    Next();
    ASSERT_EQ(m_starts.size(), 1u);
    EXPECT_EQ(m_starts[0].Program, m_wizard->UpdateManager()->DownloadPath());
    EXPECT_EQ(m_ends, 1);
    EXPECT_EQ(m_wizard->result(), QDialog::Accepted);
    EXPECT_FALSE(m_wizard->isVisible());
}

// Splits the same path in two: the first Next queries and shows the reply's description, the
// second downloads and checks. The start still needs a third.
TEST_F(UpgradeWizard, WithoutAutomaticDownloadItWaitsForDownloadFile)
{
    SetAutoDownload(false);
    Next();
    EXPECT_EQ(Page(), QStringLiteral("Middle"));
    EXPECT_EQ(Memo(), QStringLiteral("新功能\n修正"));
    EXPECT_TRUE(Label("LbDownLoad")->isVisible());
    EXPECT_EQ(NextText(), QStringLiteral("下载文件"));
    EXPECT_FALSE(Requested("/files/update.exe"));

    Next();
    EXPECT_EQ(Page(), QStringLiteral("End"));
    EXPECT_TRUE(Requested("/files/update.exe"));
    EXPECT_TRUE(m_starts.empty());
}

// Focus begins on Cancel, yet Return takes the next step. Focus must be on Next after each step,
// or a second Return could end the upgrade.
TEST_F(UpgradeWizard, EnterAfterTheBusyStepGoesOnRatherThanCancels)
{
    SetAutoDownload(false);
    QApplication::setActiveWindow(m_wizard.get());
    // QApplication::focusWidget() is null while no window of the application is active, and the
    // key clicks below need a widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_wizard.get()));
    Button("btnCancel")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(Page(), QStringLiteral("Middle"));
    EXPECT_EQ(NextText(), QStringLiteral("下载文件"));
    EXPECT_EQ(QApplication::focusWidget(), Button("btnNext"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Page(), QStringLiteral("End"));
    EXPECT_TRUE(m_wizard->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), Button("btnNext"));
}

// Neither 12.35 nor 12.3 is above 12.35. Each version gets a wizard of its own, because finishing
// closes it.
TEST_F(UpgradeWizard, SameOrOlderVersionOffersFinish)
{
    for (const char* version : {"12.35", "12.3"}) {
        SCOPED_TRACE(version);
        Reply(version, DownloadUrl("/files/update.exe"));
        TFmUpgradeWizad wizard;
        wizard.findChild<QPushButton*>("btnNext")->click();
        EXPECT_EQ(wizard.findChild<QPlainTextEdit*>("Memo1")->toPlainText(), QStringLiteral("该版本已是最新版本"));
        EXPECT_EQ(wizard.findChild<QPushButton*>("btnNext")->text(), QStringLiteral("完成"));
        wizard.findChild<QPushButton*>("btnNext")->click();
        EXPECT_EQ(wizard.result(), QDialog::Accepted);
    }
    // Nothing was fetched although the replies named a valid URL and automatic download was on.
    EXPECT_FALSE(Requested("/files/update.exe"));
}

// The manager's result 1 is shown to the user just like a failed connection. The asterisk stays on
// the version step and the download label stays hidden.
TEST_F(UpgradeWizard, AReplyWithoutProgramIIDFailsAndRetryAsksAgain)
{
    m_server.SetRoute("/Cust_QueryupgradeInfo2.asp", 200, "text/xml", "<Reply><Version VersionNum=\"99\"/></Reply>");
    Next();
    EXPECT_EQ(Page(), QStringLiteral("Middle"));
    EXPECT_EQ(Memo(), QStringLiteral("连接升级服务器失败"));
    EXPECT_EQ(NextText(), QStringLiteral("重试(&R)"));
    EXPECT_FALSE(Label("LbDownLoad")->isVisible());
    EXPECT_EQ(Label("LbGetVersionInfo")->text(), QStringLiteral("*获取版本信息"));
    EXPECT_TRUE(Button("btnNext")->isEnabled());

    // Back to the first page, and Back is off there.
    Button("btnBack")->click();
    EXPECT_EQ(Page(), QStringLiteral("First"));
    EXPECT_FALSE(Button("btnBack")->isEnabled());

    // Keeps the second attempt on Middle, where the button text shows that the new reply was used;
    // otherwise it would run on to End.
    SetAutoDownload(false);
    Reply("12.36", DownloadUrl("/files/update.exe"));
    Next();
    EXPECT_EQ(NextText(), QStringLiteral("下载文件"));
    EXPECT_EQ(Label("LbGetVersionInfo")->text(), QStringLiteral("获取版本信息"));
}

TEST_F(UpgradeWizard, ChecksumMismatchSaysWhyShowsTheFolderAndStops)
{
    // A well-formed digest of other bytes, without a file name, so the failure is a mismatch and
    // not an unreadable checksum.
    m_server.SetRoute("/files/update.exe.sha256", 200, "text/plain", sha256Hex("tampered") + "\n");
    Next();
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().caption, QStringLiteral("升级程序校验错误"));
    const QString folder = m_wizard->UpdateManager()->DownloadFolder();
    EXPECT_TRUE(m_boxes.last().text.startsWith(QStringLiteral("升级程序与发布的校验值不符")));
    // The folder comes last in the message and also appears in the memo, so the user can find the
    // kept file after closing the box.
    EXPECT_TRUE(m_boxes.last().text.endsWith(folder));
    EXPECT_TRUE(Memo().contains(folder));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/update.exe")));
    EXPECT_EQ(Page(), QStringLiteral("Middle"));
    EXPECT_EQ(NextText(), QStringLiteral("重试(&R)"));
    EXPECT_TRUE(m_starts.empty());
}

TEST_F(UpgradeWizard, DownloadFromAForeignHostIsRefusedBeforeAnyRequest)
{
    // The same server under another name is another host.
    Reply("12.36", "https://localhost:" + std::to_string(m_server.Port()) + "/files/update.exe");
    Next();
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().caption, QStringLiteral("升级程序下载错误"));
    EXPECT_TRUE(m_boxes.last().text.contains(QStringLiteral("localhost")));
    EXPECT_FALSE(Requested("/files/update.exe"));
    EXPECT_EQ(NextText(), QStringLiteral("重试(&R)"));
    EXPECT_TRUE(m_starts.empty());
}

// Different HTTP failures lead to different codes in the text, while caption, buttons, page and
// the offer to retry are the same.
TEST_F(UpgradeWizard, DownloadErrorsAreReportedWithRetry)
{
    struct Case {
        const char* name;
        std::string url;
        const char* text;
    };
    const Case cases[] = {
        {"not found", DownloadUrl("/files/missing.exe"), "升级程序下载错误 错误码 800C0006"},
        {"server error", DownloadUrl("/status/500"), "升级程序下载错误 错误码 800C0008"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The boxes belong to the fixture and outlast each row's wizard; without this the second
        // row would count two.
        m_boxes.clear();
        Reply("12.36", c.url);
        TFmUpgradeWizad wizard;
        // This wizard has its own manager, which the hooks set in SetUp do not reach.
        Record(wizard.UpdateManager());
        wizard.findChild<QPushButton*>("btnNext")->click();
        ASSERT_EQ(m_boxes.count(), 1);
        EXPECT_EQ(m_boxes.last().text, QString::fromUtf8(c.text));
        EXPECT_EQ(m_boxes.last().caption, QStringLiteral("升级程序下载错误"));
        EXPECT_EQ(m_boxes.last().flags, MB_OK);
        EXPECT_EQ(wizard.findChild<QPushButton*>("btnNext")->text(), QStringLiteral("重试(&R)"));
        EXPECT_EQ(wizard.findChild<QStackedWidget*>("Notebook")->currentWidget()->objectName(), QStringLiteral("Middle"));
    }
    EXPECT_TRUE(m_starts.empty());
}

TEST_F(UpgradeWizard, CancelAsksOnlyWhenANewerVersionIsKnown)
{
    // Nothing known yet: closes at once.
    Button("btnCancel")->click();
    EXPECT_EQ(m_boxes.count(), 0);
    EXPECT_EQ(m_wizard->result(), QDialog::Rejected);
    EXPECT_FALSE(m_wizard->isVisible());

    TFmUpgradeWizad wizard;
    wizard.show();
    // Stops the wizard on Middle with 12.36 known but not downloaded, the state in which Cancel
    // has to ask.
    wizard.findChild<QAction*>("AcAutoDownloadUpdateFile")->setChecked(false);
    wizard.findChild<QPushButton*>("btnNext")->click();
    // Declining the question leaves the wizard open and CancelFlag unset; IDOK below closes it and
    // sets the flag.
    m_boxes.answer(IDCANCEL);
    wizard.findChild<QPushButton*>("btnCancel")->click();
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("确认取消本次升级?"));
    EXPECT_EQ(m_boxes.last().caption, QStringLiteral("在线升级"));
    EXPECT_EQ(m_boxes.last().flags, MB_ICONQUESTION | MB_OKCANCEL);
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_FALSE(wizard.CancelFlag());

    m_boxes.answer(IDOK);
    wizard.findChild<QPushButton*>("btnCancel")->click();
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_TRUE(wizard.CancelFlag());
}

// Next does not return until the download ends, so Cancel has to be clicked from inside it, by a
// timer that runs while the download serves events.
TEST_F(UpgradeWizard, CancelDuringTheDownloadStopsItAndClosesWithoutFurtherMessages)
{
    // The download announces 10,000 bytes, sends 4,000 and waits.
    Reply("12.36", DownloadUrl("/partial"));
    m_boxes.answer(IDOK);
    QTimer watch;
    // An interval of zero fires on every pass of the event loop, so the click follows soon after
    // the request has reached the server.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!Requested("/partial")) return;
        // Stopped before the click, or the timer could fire again while the click is being handled
        // and cancel twice.
        watch.stop();
        Button("btnCancel")->click();
    });
    watch.start();
    Next();
    // One box, the question itself: the aborted download must not be reported as an error as well.
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("确认取消本次升级?"));
    EXPECT_EQ(m_wizard->result(), QDialog::Rejected);
    EXPECT_FALSE(m_wizard->isVisible());
    // The part already received is removed, unlike a complete file that fails its checksum, which
    // is kept.
    EXPECT_FALSE(QFile::exists(m_wizard->UpdateManager()->DownloadPath()));
    EXPECT_FALSE(Requested("/partial.sha256"));
    EXPECT_TRUE(m_starts.empty());
}

// Two hosts on the loopback, both serving a program and its checksum: the
// upgrade host (127.0.0.1) sends one step of the upgrade to the other one
// (127.0.0.2), or down to plain http. Nothing is fetched from there, nothing
// starts, and the user is told where the request was sent.
TEST_F(UpgradeWizard, ARedirectAwayFromTheUpgradeHostStartsNothingAndSaysWhy)
{
    THttpServer other(THttpServer::TScheme::Https, "127.0.0.2");
    THttpServer plain(THttpServer::TScheme::Http, "127.0.0.1");
    const std::string otherProgram = "#!/bin/sh\necho other\n";
    // Both targets offer a complete upgrade with a matching checksum and a higher version, 13.
    // Following a redirect would therefore succeed, and only the refusal can account for nothing
    // being started.
    for (THttpServer* s : {&other, &plain}) {
        s->SetRoute("/files/update.exe", 200, "application/octet-stream", otherProgram);
        s->SetRoute("/files/update.exe.sha256", 200, "text/plain", sha256Hex(otherProgram) + "  update.exe\n");
        s->SetRoute("/Cust_QueryupgradeInfo2.asp", 200, "text/xml",
                    std::string("<Reply><Version ProgramIID=\"") + kWizardProgramIID +
                        "\" VersionNum=\"13\" VersionTxt=\"13\" Mustupgrade=\"false\"/><DownloadUrl>" +
                        s->Url("/files/update.exe") + "</DownloadUrl></Reply>");
    }
    struct Case {
        const char* name;
        std::string path;  // the upgrade host's path that redirects
        THttpServer* target;
        const char* where;  // what the user reads it about
        const char* caption;  // of the message box; none for the query
    };
    const Case cases[] = {
        {"query to another host", "/Cust_QueryupgradeInfo2.asp", &other, "升级查询", nullptr},
        {"query down to http", "/Cust_QueryupgradeInfo2.asp", &plain, "升级查询", nullptr},
        {"download to another host", "/files/update.exe", &other, "升级程序的下载", "升级程序下载错误"},
        {"download down to http", "/files/update.exe", &plain, "升级程序的下载", "升级程序下载错误"},
        {"checksum to another host", "/files/update.exe.sha256", &other, "升级程序的校验值", "升级程序校验错误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also undoes the setup made by the test framework, which calls TearDown once more after
        // the last row; the pair must therefore be repeatable within one test.
        TearDown();  // a fresh wizard and fresh routes for every case
        SetUp();
        m_server.SetRedirect(c.path, c.target->Url(c.path));
        m_boxes.clear();
        // The targets are shared between rows, so the count is compared with its value before this
        // row and not with zero.
        const size_t before = c.target->Requests().size();
        Next();
        const QString refused = QString::fromStdString(c.target->Url(c.path));
        // The expected sentence joins what was redirected, the configured upgrade host with its
        // port, and the refusal. The address it was sent to is checked separately.
        const QString said = QString::fromUtf8(c.where) + QStringLiteral("被转到了升级服务器") +
                             m_program->GetOption()->GetUpdateServer() + QStringLiteral("以外的地址,已拒绝");
        // A refused query is reported in the memo without a box; a refused download or checksum
        // opens a box with the caption of its step.
        if (c.caption) {
            ASSERT_EQ(m_boxes.count(), 1);
            EXPECT_EQ(m_boxes.last().caption, QString::fromUtf8(c.caption));
            EXPECT_TRUE(m_boxes.last().text.contains(said)) << m_boxes.last().text.toStdString();
            EXPECT_TRUE(m_boxes.last().text.contains(refused));
            EXPECT_EQ(NextText(), QStringLiteral("重试(&R)"));
        } else {
            EXPECT_EQ(m_boxes.count(), 0);
            EXPECT_TRUE(Memo().startsWith(QStringLiteral("连接升级服务器失败\n") + said)) << Memo().toStdString();
            EXPECT_TRUE(Memo().contains(refused));
        }
        EXPECT_EQ(c.target->Requests().size(), before);
        EXPECT_NE(Page(), QStringLiteral("End"));
        // The redirect is still in place, so a second attempt must end the same way, again without
        // a request to the target.
        Next();  // retry: refused again
        EXPECT_TRUE(m_starts.empty());
        EXPECT_EQ(m_ends, 0);
        EXPECT_EQ(c.target->Requests().size(), before);
    }
}

}  // namespace UpgradeWizardTestFile
