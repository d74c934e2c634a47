/*
 * Tests the two password dialogs from the outside: each test builds a dialog, fills its boxes,
 * presses OK, Cancel or Enter, and then reads the dialog result, its visibility and the recorded
 * message boxes. The fixture supplies the application name used in the window titles and a
 * scripted message box recorder. Entry order matters throughout, because a box is emptied when it
 * gains focus, so text has to be set after the focus has moved.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "framework/dialogs/FmChangePass.h"
#include "framework/dialogs/FmResetPass.h"
#include "platform/MsgBox.h"

namespace FmPassDialogTestFile {

namespace {

// The dialogs are shown without exec(): closing with OK hides them with the
// Accepted result, so nothing modal waits in a test.
class PassDialogs : public ::testing::Test {
protected:
    // The expected titles end in this name, so it has to be set before a dialog is constructed.
    void SetUp() override { QApplication::setApplicationDisplayName(QStringLiteral("Zelvo")); }
    // The display name is application-wide and would otherwise carry over into tests outside this
    // fixture.
    void TearDown() override { QApplication::setApplicationDisplayName(QString()); }

    // Focus comes first because gaining it empties the box; with the two steps swapped, the new
    // text could be wiped.
    static void enter(QLineEdit* edit, const QString& text)
    {
        edit->setFocus(Qt::TabFocusReason);
        edit->setText(text);
    }

    // GoogleTest builds a new fixture for each test, so the count starts again with every test,
    // but not with every dialog inside one.
    plat::ScriptedMessageBoxes boxes;
};

TEST_F(PassDialogs, ChangeDialogFormAndFirstFocus)
{
    TFmChangePass dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("密码修改-Zelvo"));
    EXPECT_EQ(dialog.PolicyLevel(), 0);
    for (const char* name : {"EOldPass", "EPassWrd", "ERptPassWrd"}) {
        auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(name));
        // Stops the test here on a missing box, since the next line dereferences the pointer.
        ASSERT_NE(edit, nullptr) << name;
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << name;
    }
    ASSERT_NE(dialog.findChild<QLabel*>(QStringLiteral("Image1")), nullptr);
    EXPECT_FALSE(dialog.Image1->pixmap().isNull());
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("BtOk"))->text(), QStringLiteral("确定"));
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("BtCancel"))->text(), QStringLiteral("取消(&C)"));
    EXPECT_EQ(dialog.findChild<QAction*>(QStringLiteral("acChangOk"))->text(), QStringLiteral("确定"));
    EXPECT_EQ(dialog.focusWidget(), dialog.EOldPass);
    dialog.show();
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());  // fixed size
}

TEST_F(PassDialogs, ResetDialogFormAndFirstFocus)
{
    TFmResetPass dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("密码修改-Zelvo"));
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("EOldPass")), nullptr);
    EXPECT_EQ(dialog.focusWidget(), dialog.EPassWrd);
    EXPECT_FALSE(dialog.Image1->pixmap().isNull());
    // The program's own picture, drawn at twice its size, not a style icon.
    EXPECT_EQ(dialog.Image1->pixmap().devicePixelRatio(), 2.0);
    // At ratio 2.0, a logical size of 48 by 48 means a pixmap of 96 by 96 pixels.
    EXPECT_EQ(dialog.Image1->pixmap().deviceIndependentSize(), QSizeF(48, 48));
}

TEST_F(PassDialogs, PassingCheckClosesWithOkAndKeepsTheEntries)
{
    TFmChangePass dialog;
    dialog.SetPolicyLevel(1);
    dialog.show();
    enter(dialog.EOldPass, QStringLiteral("old"));
    enter(dialog.EPassWrd, QStringLiteral("x7q2m9"));
    enter(dialog.ERptPassWrd, QStringLiteral("x7q2m9"));
    QTest::mouseClick(dialog.BtOk, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    // The caller reads the boxes afterwards.
    EXPECT_EQ(dialog.EOldPass->text(), QStringLiteral("old"));
    EXPECT_EQ(dialog.EPassWrd->text(), QStringLiteral("x7q2m9"));
}

// One refused entry and the warning it must produce; the strings are UTF-8 and are converted with
// fromUtf8 when used.
struct RefusalCase {
    int level;
    const char* password;
    const char* repeated;
    const char* message;
};

TEST_F(PassDialogs, FailingCheckWarnsAndStaysOpen)
{
    // Each row trips a different rule: "Abcd" and "abcd" differ only in case, "x7q" has three
    // characters where four are needed, "2222" is long enough but too simple, and "x7q2m" has five
    // where level 2 needs six.
    const RefusalCase cases[] = {
        {0, "Abcd", "abcd", "密码不一致,请重新输入"},
        {1, "x7q", "x7q", "密码长度过短,至少四位,请重新输入"},
        {1, "2222", "2222", "密码过于简单如1111，2222,请重新输入"},
        {2, "x7q2m", "x7q2m", "密码长度过短,至少六位,请重新输入"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.password);
        // The recorder outlives each pass of the loop, so without this the second row would count
        // two boxes and fail the assertion below.
        boxes.clear();
        TFmChangePass dialog;
        dialog.SetPolicyLevel(c.level);
        dialog.show();
        enter(dialog.EPassWrd, QString::fromUtf8(c.password));
        enter(dialog.ERptPassWrd, QString::fromUtf8(c.repeated));
        // Triggers the action directly, so the check is exercised without a click on the button.
        dialog.acChangOk->trigger();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.message));
        EXPECT_EQ(boxes.last().caption, QStringLiteral("修改密码"));
        EXPECT_EQ(boxes.last().flags, MB_ICONWARNING);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
}

TEST_F(PassDialogs, ResetChecksOnlyTheRepetition)
{
    TFmResetPass dialog;
    dialog.show();
    // The two entries differ, which is the one thing this dialog refuses; the matching single
    // character further down is accepted despite its length.
    enter(dialog.EPassWrd, QStringLiteral("1"));
    enter(dialog.ERptPassWrd, QStringLiteral("2"));
    QTest::mouseClick(dialog.BtOk, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("密码不一致,请重新输入"));
    EXPECT_TRUE(dialog.isVisible());

    enter(dialog.EPassWrd, QStringLiteral("1"));
    enter(dialog.ERptPassWrd, QStringLiteral("1"));
    QTest::mouseClick(dialog.BtOk, Qt::LeftButton);
    // Still the one box from the refused attempt, so the second click raised no new warning.
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(PassDialogs, EnterInTheRepetitionClicksOkOnlyThere)
{
    TFmChangePass dialog;
    dialog.show();
    enter(dialog.EPassWrd, QStringLiteral("abc"));
    enter(dialog.ERptPassWrd, QStringLiteral("abc"));
    dialog.EPassWrd->setFocus(Qt::OtherFocusReason);
    // Refilled after the focus change, so both boxes match again and an OK click set off by Enter
    // would close the dialog and show up in the next check.
    dialog.EPassWrd->setText(QStringLiteral("abc"));
    QTest::keyClick(dialog.EPassWrd, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(boxes.count(), 0);

    dialog.ERptPassWrd->setFocus(Qt::OtherFocusReason);
    dialog.ERptPassWrd->setText(QStringLiteral("abc"));
    QTest::keyClick(dialog.ERptPassWrd, Qt::Key_Return);
    // Accepted although EOldPass was never filled in: at this level the dialog does not insist on
    // the old password.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(PassDialogs, EnteringABoxEmptiesItButTheWindowComingBackDoesNot)
{
    TFmChangePass dialog;
    dialog.show();
    // Qt sends focus events only within the active window; without this, setFocus might merely
    // note the box and the emptying would not run.
    QApplication::setActiveWindow(&dialog);
    enter(dialog.EPassWrd, QStringLiteral("abcdef"));
    enter(dialog.ERptPassWrd, QStringLiteral("abc"));  // partly typed
    dialog.EPassWrd->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(dialog.EPassWrd->text().isEmpty());
    dialog.EPassWrd->setText(QStringLiteral("abcdef"));
    dialog.ERptPassWrd->setFocus(Qt::BacktabFocusReason);
    EXPECT_TRUE(dialog.ERptPassWrd->text().isEmpty());
    dialog.ERptPassWrd->setText(QStringLiteral("abc"));

    // A message box closing gives the focus back with the window.
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    // The box already has the focus, so the event is sent by hand; sendEvent delivers it before
    // returning, which lets it live on the stack.
    QApplication::sendEvent(dialog.ERptPassWrd, &back);
    EXPECT_EQ(dialog.ERptPassWrd->text(), QStringLiteral("abc"));
}

TEST_F(PassDialogs, CancelClosesWithTheCancelResult)
{
    TFmResetPass dialog;
    dialog.show();
    QTest::mouseClick(dialog.BtCancel, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Rejected is also the result of a dialog that was never closed, so this line is what shows
    // that Cancel closed it.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(boxes.count(), 0);
}

}  // namespace

}  // namespace FmPassDialogTestFile
