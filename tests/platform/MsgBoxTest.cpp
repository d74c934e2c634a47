/*
 * Checks message boxes at three levels: the buttons and default worked out from the flags, the
 * scripted boxes that answer in place of a person, and the real modal box. A scripted object takes
 * over the message box call for as long as it lives, so the real box is tested with none alive.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/MsgBox.h"

namespace MsgBoxTestFile {

namespace {

// The buttons are compared as a list, so their order counts as well.
struct ButtonCase {
    int flags;
    QList<int> buttons;
    int defaultAnswer;
};

TEST(MsgBox, FlagsGiveTheWindowsButtonsAndDefault)
{
    const ButtonCase cases[] = {
        {MB_OK, {IDOK}, IDOK},
        {MB_OK | MB_ICONINFORMATION, {IDOK}, IDOK},
        {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDABORT},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
        {52 /* MB_YESNO | MB_ICONWARNING */, {IDYES, IDNO}, IDYES},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO},
        // A default button the box does not have falls back to the first.
        {MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, IDYES},
        {MB_RETRYCANCEL | MB_ICONSTOP, {IDRETRY, IDCANCEL}, IDRETRY},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(plat::messageBoxButtons(c.flags), c.buttons);
        EXPECT_EQ(plat::defaultMessageBoxAnswer(c.flags), c.defaultAnswer);
    }
    // The icon values are fixed as numbers because flags may also be given as a plain number: 52
    // is 4 for yes and no plus 48 for the warning.
    EXPECT_EQ(MB_ICONSTOP, 16);
    EXPECT_EQ(MB_ICONQUESTION, 32);
    EXPECT_EQ(MB_ICONWARNING, 48);
    EXPECT_EQ(MB_ICONINFORMATION, 64);
}

TEST(MsgBox, ScriptAnswersInOrderRecordsAndThenTakesTheDefault)
{
    plat::ScriptedMessageBoxes boxes({IDNO, IDCANCEL});
    EXPECT_EQ(plat::messageBox("删除?\r\n真的?", "确认作废", MB_YESNO | MB_ICONWARNING), IDNO);
    EXPECT_EQ(plat::messageBox("b", "c", MB_OKCANCEL), IDCANCEL);
    // Both scripted answers are used up, so this box takes its default, the second button, No.
    EXPECT_EQ(plat::messageBox("d", "e", MB_YESNO | MB_DEFBUTTON2), IDNO);
    ASSERT_EQ(boxes.count(), 3);
    // The script records the text as passed, line breaks included, while the real box shows \r\n
    // as \n.
    EXPECT_EQ(boxes.asked()[0].text, QString("删除?\r\n真的?"));
    EXPECT_EQ(boxes.asked()[0].caption, QString("确认作废"));
    EXPECT_EQ(boxes.asked()[0].flags, 52);
    EXPECT_EQ(boxes.last().caption, QString("e"));
}

TEST(MsgBox, NestedScriptsGiveTheOuterOneBack)
{
    plat::ScriptedMessageBoxes outer({IDYES});
    {
        plat::ScriptedMessageBoxes inner({IDNO});
        EXPECT_EQ(plat::messageBox("x", "y", MB_YESNO), IDNO);
    }
    EXPECT_EQ(plat::messageBox("x", "y", MB_YESNO), IDYES);
    // The box answered by the inner script is not counted by the outer one.
    EXPECT_EQ(outer.count(), 1);
}

// The real box: shown modally, answered by clicking a button from inside its
// own event loop, so nothing waits on a person.
TEST(MsgBox, RealBoxShowsTheFlagsAndAnswersWithTheClickedButton)
{
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    // Queued before the call that blocks, so it fires inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        QPushButton* no = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            buttons << b->text();
            if (b->text() == QString("否(&N)")) no = qobject_cast<QPushButton*>(b);
        }
        // Without the expected button the box is still closed, so the test fails on its answer
        // instead of hanging.
        if (no) no->click();
        else box->done(0);
    });
    const int answer = plat::messageBox("第一行\r\n第二行", "确认作废", MB_YESNO | MB_ICONWARNING);
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(title, QString("确认作废"));
    EXPECT_EQ(text, QString("第一行\n第二行"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(buttons.size(), 2);
}

}  // namespace

}  // namespace MsgBoxTestFile
