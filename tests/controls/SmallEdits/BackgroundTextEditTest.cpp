/*
 * Checks when a text edit shows its background hint, using an active window with a second field to
 * move the focus to, and that the edit reports released keys through a signal. The hint needs two
 * conditions at once: no text and no focus.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "controls/SmallEdits/BackgroundTextEdit.h"

namespace BackgroundTextEditTestFile {

namespace {

TEST(BackgroundTextEdit, TheHintShowsWhileEmptyAndUnfocused)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new TBackgroundTextEdit(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    edit->SetBackgroundText(QStringLiteral("搜索"));
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    other->setFocus();
    EXPECT_TRUE(edit->ShowsBackgroundText());
    edit->setFocus();
    EXPECT_FALSE(edit->ShowsBackgroundText());
    QTest::keyClicks(edit, QStringLiteral("x"));
    // With "x" typed, losing the focus alone must not bring the hint back.
    other->setFocus();
    EXPECT_FALSE(edit->ShowsBackgroundText());
    // Emptied and left: the hint is back at once.
    edit->clear();
    edit->setFocus();
    other->setFocus();
    EXPECT_TRUE(edit->ShowsBackgroundText());
    EXPECT_EQ(edit->BackgroundText(), QStringLiteral("搜索"));
}

TEST(BackgroundTextEdit, KeyReleasesAreReported)
{
    TBackgroundTextEdit edit;
    QList<int> keys;
    QObject::connect(&edit, &TBackgroundTextEdit::keyReleased, [&](int key) { keys << key; });
    // keyClick sends a press and a release, so each click adds one entry to the list.
    QTest::keyClick(&edit, Qt::Key_A);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(keys, (QList<int>{Qt::Key_A, Qt::Key_Backspace}));
}

}  // namespace

}  // namespace BackgroundTextEditTestFile
