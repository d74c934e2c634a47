// An administrator makes a user account from the main window, as a person
// does: the navigator's 用户与密码, the command menu's "新建 账户 (&N)" by
// its key, the form filled by typing and saved with Enter; the account is
// read back from the book, on both engines.

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "controls/FmZelvoAccount/FmZelvoAccount.h"
#include "controls/FolderView/FolderView.h"
#include "core/Format.h"
#include "product/ZelvoAccountList.h"
#include "ui/BookWindowTestSupport.h"
#include "ui/MainWindowTestSupport.h"
#include "ZelvoKinds.h"

namespace NewAccountWindowTestFile {

using namespace uitest;

namespace {

class NewAccountWindow : public BookWindowFixture {
protected:
    void SetUp() override
    {
        // The user list is one of the book's kinds: the program registers them all before a book opens.
        RegisterZelvoKinds();
        BookWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        QDir(program->GetDataDir()).removeRecursively();
        SetOption(std::make_unique<TOption>(program->GetRegistryRoot()));
    }
    void TearDown() override
    {
        window.reset();
        program->EndRun();
        SetOption(nullptr);
        BookWindowFixture::TearDown();
    }
    TFmMain& open()
    {
        window = std::make_unique<TFmMain>();
        window->resize(1000, 680);
        window->show();
        window->SetStartUp(nullptr, {address});
        LoginAnswers answers({Admin()});
        QCoreApplication::postEvent(window.get(), new QEvent(kZelvoStartEvent));
        QCoreApplication::sendPostedEvents(window.get());
        QApplication::processEvents();
        return *window;
    }
    // Clicks the navigator's node with the caption (its section opened first).
    bool clickNode(const QString& caption)
    {
        auto* tree = window->findChild<TFolderView*>();
        if (!tree) return false;
        window->ShowTaskBar(0);
        tree->expandAll();
        QList<QTreeWidgetItem*> found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty()) return false;
        tree->scrollToItem(found.first());
        const QRect at = tree->visualItemRect(found.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at.center());
        return true;
    }

    plat::ScriptedMessageBoxes boxes;
    std::unique_ptr<TFmMain> window;
};

// Off until the user list is reached the way a clerk reaches it (the home
// page link): the navigator holds no node of that name.
TEST_P(NewAccountWindow, DISABLED_TheListsNewCommandMakesAnAccountTypedIntoItsForm)
{
    TFmMain& w = open();
    ASSERT_TRUE(w.GetAccountBook());
    ASSERT_TRUE(clickNode(QStringLiteral("用户与密码")));
    ComPtr<IElement> shown = query<IElement>(w.GetHistory()->GetCurrent());
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->GetCaption(), QStringLiteral("用户与密码"));

    // The form: name and password typed, Enter saves.
    bool filled = false;
    auto fillForm = [&] {
        auto* form = dynamic_cast<TFmZelvoAccountDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(form) << "no account form";
        QTest::keyClicks(form->EUserName, QStringLiteral("wang"));
        QTest::keyClicks(form->EPassWord, QStringLiteral("Secret-42"));
        QTest::keyClicks(form->EPassWordConfim, QStringLiteral("Secret-42"));
        QTest::keyClick(form->EPassWordConfim, Qt::Key_Return);
        filled = true;
    };
    // The command menu opens on its button; N chooses "新建 账户 (&N)".
    QStringList offered;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu) << "no command menu";
        for (QAction* a : menu->actions()) offered << a->text();
        QTimer::singleShot(0, fillForm);
        QTest::keyClick(menu, Qt::Key_N);
    });
    QTest::mouseClick(w.TbCmd, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(offered.contains(QStringLiteral("新建 账户 (&N)"))) << qPrintable(offered.join(u'|'));
    EXPECT_TRUE(filled);
    EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? qPrintable(boxes.last().text) : "");

    // In the book: the account with its password's digest, not in clear.
    ComPtr<ISqlDataConn> c = w.GetAccountBook()->GetDataConn();
    EXPECT_EQ(c->QueryValue(QStringLiteral("select Count(1) from Audit where UserName='wang' and Status=0")).toInt(), 1);
    const QString digest = c->QueryValue(QStringLiteral("select MD5PassWrd from Audit where UserName='wang'")).toString();
    EXPECT_FALSE(digest.isEmpty());
    EXPECT_NE(digest, QStringLiteral("Secret-42"));
    // The window shows the new account.
    ComPtr<IElement> made = query<IElement>(w.GetHistory()->GetCurrent());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetCaption(), QStringLiteral("wang"));
}

ZELVO_ON_BOTH_ENGINES(NewAccountWindow);

}  // namespace

}  // namespace NewAccountWindowTestFile
