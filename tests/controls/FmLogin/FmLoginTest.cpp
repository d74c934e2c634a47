#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include "interfaces/Program.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "controls/FmAbout/FmAbout.h"
#include "controls/FmLogin/FmLogin.h"
#include "controls/FormControls.h"
#include "data/TestBook.h"
#include "controls/CellView/CellView.h"
#include "controls/FmSelect/FmSelect.h"
#include "controls/FmSelect/SelectionServiceMakers.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"
#include "product/ZelvoProgam.h"
#include "support/Waiting.h"

namespace FmLoginTestFile {

namespace {

// Runs each step on the log-in dialog once it shows modally, in order; a
// step closes the dialog or leaves it to the next one.
class DialogSteps {
public:
    explicit DialogSteps(QList<std::function<void(TFmLogin&)>> steps) : m_steps(std::move(steps))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(10);
    }
    int done = 0;

private:
    void poll()
    {
        auto* form = qobject_cast<TFmLogin*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible() || m_steps.isEmpty() || form == m_last) return;
        m_last = form->isVisible() ? form : nullptr;
        m_steps.takeFirst()(*form);
        ++done;
        // A step stopped by a failed assertion leaves the dialog open; closing
        // it lets the test report the failure instead of waiting forever.
        if (::testing::Test::HasFatalFailure() && form->isVisible()) {
            m_steps.clear();
            form->reject();
            return;
        }
        // The next step waits until the dialog shows again.
        if (!form->isVisible()) m_last = nullptr;
    }
    QList<std::function<void(TFmLogin&)>> m_steps;
    QTimer m_timer;
    TFmLogin* m_last = nullptr;
};

class LoginDialog : public TestBook {
protected:
    void SetUp() override
    {
        TestBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        program = NewProgram<TZelvoProgam>();
        useTestServerLogin(program->GetRegistryRoot());
        if (HasFatalFailure()) return;
        scoped = std::make_unique<TScopedProgram>(program.get());
        InstallFormControls();
        InstallSelectionServices();
        // The settings file is the test program's own, so books that other
        // tests logged in to are remembered in it; the dialog offers this
        // test's books alone, whatever ran before.
        ComPtr<IProgramOption> option = program->GetOption();
        for (const QString& remembered : option->GetUNCList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            option->DeleteUNCEntry(remembered);
        option->SetDefaultUNC(QString());
        info = program->OpenAccountBookInfo(address, nullptr);
        ASSERT_TRUE(info);
    }
    void TearDown() override
    {
        info = nullptr;
        if (program) program->EndRun();
        scoped.reset();
        TestBook::TearDown();
    }

    ComPtr<TZelvoProgam> program;
    std::unique_ptr<TScopedProgram> scoped;
    ComPtr<IAccountBookInfoElement> info;
};

ZELVO_ON_BOTH_ENGINES(LoginDialog);

// No database login is built in: a shared book opens only with the
// machine's setting, and without it the administrator is told which setting
// to make; an embedded book needs none.
TEST_P(LoginDialog, ASharedBookNeedsTheMachinesDatabaseLogin)
{
    plat::Registry machine(plat::RegistryHive::LocalMachine);
    machine.deleteKey(program->GetRegistryRoot() + QStringLiteral("\\Database"));
    plat::ScriptedMessageBoxes boxes;
    ComPtr<IAccountBookInfoElement> again = program->OpenAccountBookInfo(address, nullptr);
    if (!postgres()) {
        EXPECT_TRUE(again);
        EXPECT_EQ(boxes.count(), 0);
        return;
    }
    EXPECT_FALSE(again);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(program->GetRegistryRoot() + QStringLiteral("\\Database\\Login")))
        << boxes.last().text.toStdString();
    // With the setting made again the same book opens.
    useTestServerLogin(program->GetRegistryRoot());
    EXPECT_TRUE(program->OpenAccountBookInfo(address, nullptr));
}

TEST_P(LoginDialog, WithABookItOpensCompactAndLogsInByKeyboard)
{
    plat::ScriptedMessageBoxes boxes;
    QList<int> compactHeights;
    DialogSteps steps({
        [&](TFmLogin& f) {
            // Compact, the users of the book listed, the focus in the empty password box.
            EXPECT_FALSE(f.PlMore->isVisible());
            EXPECT_EQ(f.Button1->text(), QStringLiteral("选项(&O)>>"));
            EXPECT_EQ(f.height(), f.FullHeight() - f.PanelHeight());
            EXPECT_GE(f.PanelHeight(), 84);
            EXPECT_GE(f.width(), 420);
            EXPECT_GT(f.EUserName->findText(QStringLiteral("Administrator")), -1);
            EXPECT_EQ(f.focusWidget(), f.EPassWrd);
            EXPECT_TRUE(f.EPassWrd->text().isEmpty());
            EXPECT_TRUE(f.BtOk->isDefault());
            EXPECT_TRUE(f.BtOk->isEnabled());
            f.EUserName->setEditText(QStringLiteral("Administrator"));
            QTest::keyClicks(f.EPassWrd, QStringLiteral("wrong"));
            QTest::keyClick(f.EPassWrd, Qt::Key_Return);
        },
        [&](TFmLogin& f) {
            // Shown again after the refusal: the password box is empty again.
            EXPECT_TRUE(f.EPassWrd->text().isEmpty());
            EXPECT_EQ(f.focusWidget(), f.EPassWrd);
            QTest::keyClick(f.EPassWrd, Qt::Key_Return);  // Administrator has no password yet
        },
    });
    ComPtr<ISqlAccountBookElement> opened;
    QString name;
    ComPtr<IAccountElement> found;
    EXPECT_EQ(program->ShowLogin(info, opened, name, found), S_OK);
    EXPECT_EQ(steps.done, 2);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("无效的用户名密码"));
    ASSERT_TRUE(found);
    EXPECT_EQ(name, QStringLiteral("Administrator"));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->GetConnectionString(), address);
}

// Tab and Shift+Tab walk the fields in the dialog's order, each way round,
// compact and with the options shown: from the password Shift+Tab reaches
// the user name, and no stop is a part of a field, a hidden or a disabled one.
TEST_P(LoginDialog, TabAndShiftTabWalkTheFieldsInOrderBothWays)
{
    struct Case {
        bool options;
        QStringList order;  // from the password box, by Tab
    };
    const QStringList compact{"EPassWrd", "BtOk", "BtCancel", "EUserName", "Button1"};
    const Case cases[] = {
        {false, compact},
        // The address and its test wait for 地址 to be checked.
        {true, compact + QStringList{"SpeedButton1", "EAccoutBook", "CheckBox1"}},
    };
    QList<QStringList> forth, back;
    QList<std::function<void(TFmLogin&)>> steps;
    for (const Case& c : cases)
        steps << [&, c](TFmLogin& f) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
            if (c.options) QTest::mouseClick(f.Button1, Qt::LeftButton);
            f.EPassWrd->setFocus(Qt::OtherFocusReason);
            auto walk = [&f](Qt::Key key, int stops) {
                QStringList seen;
                for (int i = 0; i <= stops; ++i) {
                    QWidget* focused = f.focusWidget();
                    QWidget* at = focused;
                    // A field's own inner edit stands for the field.
                    while (at && at->objectName().isEmpty()) at = at->parentWidget();
                    seen << (at ? at->objectName() : QStringLiteral("(none)"));
                    if (!focused || i == stops) break;
                    QTest::keyClick(focused, key);
                }
                return seen;
            };
            forth << walk(Qt::Key_Tab, int(c.order.size()));
            back << walk(Qt::Key_Backtab, int(c.order.size()));
            f.BtCancel->click();
        };
    DialogSteps script(steps);
    ComPtr<ISqlAccountBookElement> opened;
    QString name;
    ComPtr<IAccountElement> found;
    for (int shown = 0; shown < 2; ++shown) (void)program->ShowLogin(info, opened, name, found);
    ASSERT_EQ(script.done, 2);
    for (int i = 0; i < 2; ++i) {
        QStringList round = cases[i].order;
        round << round.first();
        QStringList reversed{round.first()};
        for (qsizetype k = round.size() - 2; k >= 0; --k) reversed << round[k];
        EXPECT_EQ(forth[i], round) << forth[i].join(u' ').toStdString();
        EXPECT_EQ(back[i], reversed) << back[i].join(u' ').toStdString();
    }
}

// The registered book is picked from the selection on a book file.
TEST_F(LoginDialog, WithoutABookOKWaitsForABookPickedOrTested)
{
    plat::ScriptedMessageBoxes boxes;
    // This installation has its database log-in, so a server address is
    // tried (and found wrong) rather than refused for want of the setting.
    plat::Registry machine(plat::RegistryHive::LocalMachine);
    ASSERT_TRUE(machine.openKey(program->GetRegistryRoot() + QStringLiteral("\\Database"), true));
    struct Forget {
        plat::Registry& machine;
        QString key;
        ~Forget() { machine.deleteKey(key); }
    } forget{machine, program->GetRegistryRoot() + QStringLiteral("\\Database")};
    ASSERT_TRUE(machine.writeString(QStringLiteral("Login"), QStringLiteral("zelvo_site")));
    // The book is registered on this computer under a caption of its own.
    program->GetOption()->WriteUNCEntry({address, QStringLiteral("维修账套")});
    auto previous = SetSelectDialogRunner([](TFmSelect& d) {
        d.LView()->selectionModel()->setCurrentIndex(d.LView()->model()->index(0, 0),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        d.UpdateActions();
        d.Action(QStringLiteral("acSelect"))->trigger();
        return QDialog::Accepted;
    });
    DialogSteps steps({
        [&](TFmLogin& f) {
            EXPECT_TRUE(f.PlMore->isVisible());
            EXPECT_EQ(f.Button1->text(), QStringLiteral("选项(&O)<<"));
            EXPECT_EQ(f.height(), f.FullHeight());
            EXPECT_TRUE(f.CheckBox1->isChecked());
            EXPECT_TRUE(f.ESrvIP->isVisible());
            EXPECT_TRUE(f.SpeedButton2->isVisible());
            EXPECT_EQ(f.SpeedButton2->text(), QStringLiteral("检测"));
            EXPECT_FALSE(f.BtOk->isEnabled());

            // An address that is none is refused before anything connects.
            QTest::keyClicks(f.ESrvIP, QStringLiteral("srv;Password=x"));
            QTest::mouseClick(f.SpeedButton2, Qt::LeftButton);
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().caption, QStringLiteral("帐套错误"));
            EXPECT_EQ(boxes.last().flags, MB_ICONSTOP);
            EXPECT_FALSE(f.EAccoutBook->HasElement());
            EXPECT_TRUE(program->GetOption()->GetDefaultUNC().isEmpty());

            // The registered book, picked: OK comes on.
            f.AcSelectAccountBook->trigger();
            ASSERT_TRUE(f.EAccoutBook->HasElement());
            EXPECT_EQ(f.EAccoutBook->text(), QStringLiteral("Test book"));
            EXPECT_EQ(f.windowTitle(), QStringLiteral("登录-Test book-") + program->GetProductName());
            f.UpdateActions();
            EXPECT_TRUE(f.BtOk->isEnabled());

            // A wrong address afterwards takes the book away again, without a message.
            f.ESrvIP->clear();
            QTest::keyClicks(f.ESrvIP, QStringLiteral("127.0.0.1,1|NoSuchBook"));
            boxes.clear();
            f.AccheckIP->trigger();
            EXPECT_EQ(boxes.count(), 0);
            EXPECT_FALSE(f.EAccoutBook->HasElement());
            f.UpdateActions();
            EXPECT_FALSE(f.BtOk->isEnabled());
            f.AcSelectAccountBook->trigger();
            QTest::keyClick(f.EPassWrd, Qt::Key_Return);
        },
    });
    ComPtr<IAccountBookInfoElement> none;
    ComPtr<ISqlAccountBookElement> opened;
    QString name;
    ComPtr<IAccountElement> found;
    EXPECT_EQ(program->ShowLogin(none, opened, name, found), S_OK);
    SetSelectDialogRunner(previous);
    EXPECT_EQ(steps.done, 1);
    EXPECT_TRUE(found);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->GetConnectionString(), address);
}

TEST(LoginDialogForm, TheDesignedPasswordIsASettingAndNeverShown)
{
    TFmLogin form;
    EXPECT_EQ(form.EPassWrd->text(), DefaultLoginPassword());
    EXPECT_EQ(DefaultLoginPassword(), QStringLiteral("000000"));
    form.show();
    EXPECT_TRUE(form.EPassWrd->text().isEmpty());
    EXPECT_EQ(form.EPassWrd->echoMode(), QLineEdit::Password);
}

// Looked at as a person would: the title is read whole, the book row starts
// where the user name and password start, typing goes to the password and
// Enter is OK. Run it under Xvfb (QT_QPA_PLATFORM=xcb, QT_SCALE_FACTOR=2) too.
TEST(LoginDialogForm, OpensOnThePasswordWithOKAsDefaultAndFitsItsTitleAndRows)
{
    for (const QString& title : {QStringLiteral("登录--Zelvo"),
                                 QStringLiteral("登录-华东区第二维修服务中心二零二六年度正式帐套-Zelvo 汽配维修管理")}) {
        TFmLogin form;
        form.setWindowTitle(title);
        form.show();
        QApplication::setActiveWindow(&form);
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.focusWidget() == form.EPassWrd; }, testsupport::kWaitLimitMs))
            << "the password box did not take the focus within five minutes";
        // The options open with the button, as a person opens them.
        if (!form.PlMore->isVisible()) QTest::mouseClick(form.Button1, Qt::LeftButton);
        const QFontMetrics metrics(QApplication::font());
        EXPECT_GE(form.width(), metrics.horizontalAdvance(title) + 4 * metrics.height()) << qPrintable(title);
        EXPECT_GE(form.width(), 420);
        EXPECT_TRUE(form.BtOk->isDefault());
        EXPECT_FALSE(form.BtCancel->isDefault());
        ASSERT_TRUE(form.PlMore->isVisible());
        const int userLeft = form.EUserName->mapTo(&form, QPoint(0, 0)).x();
        EXPECT_EQ(form.EPassWrd->mapTo(&form, QPoint(0, 0)).x(), userLeft);
        EXPECT_EQ(form.EAccoutBook->mapTo(&form, QPoint(0, 0)).x(), userLeft);
        EXPECT_EQ(form.EAccoutBook->mapTo(&form, QPoint(form.EAccoutBook->width(), 0)).x(),
                  form.EUserName->mapTo(&form, QPoint(form.EUserName->width(), 0)).x());
        const QString shots = qEnvironmentVariable("ZELVO_SHOT_DIR");
        if (!shots.isEmpty()) form.grab().save(shots + QStringLiteral("/login-%1.png").arg(title.size()));
    }
}

TEST(AboutBox, ShowsTheProductLineAndVersion)
{
    ComPtr<TZelvoProgam> program = NewProgram<TZelvoProgam>();
    TScopedProgram scoped(program.get());
    TFmAbout about;
    EXPECT_EQ(about.LbVersion->text(), QStringLiteral("Version  ") + program->GetVersionText());
    EXPECT_EQ(about.ProductName->text(), QStringLiteral("Brightloom for ") + program->GetCaption());
    EXPECT_EQ(about.Label3->text(), QStringLiteral("基于CorvaneBrightloom RidaZada 3.0 用户交互框架。"));
    EXPECT_FALSE(about.ProgImage->pixmap().isNull());
    EXPECT_TRUE(about.OKButton->isDefault());
    EXPECT_GE(about.width(), 462);
    program->EndRun();
}

}  // namespace

}  // namespace FmLoginTestFile
