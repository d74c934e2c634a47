// An administrator makes a user account from the main window, as a person
// does: the home page's link 用户与密码, the command menu's "新建 账户 (&N)" by
// its key, the form filled by typing and saved with Enter; the account is
// read back from the book, on both engines.

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "controls/FmZelvoAccount/FmZelvoAccount.h"
#include "core/Format.h"
#include "product/ZelvoAccountList.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_Html.h"

namespace NewAccountWindowTestFile {

using namespace uitest;

namespace {

class NewAccountWindow : public LoggedInBookWindow {};

TEST_P(NewAccountWindow, TheListsNewCommandMakesAnAccountTypedIntoItsForm)
{
    TFmMain& w = open();
    ASSERT_TRUE(w.GetAccountBook());
    // The home page's link, as a clerk reaches the user list.
    auto* home = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(home) << "no home page after log-in";
    ClickLink(home->EmbedWB, QStringLiteral("用户与密码"));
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
