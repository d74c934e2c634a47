/*
 * Tests three small controls: an integer edit that reads and clamps numbers, a label that follows
 * an action and runs it on a click, and a layer that lets handlers order and place its children.
 * Each test builds its own widgets, and those that depend on focus, clicks or resizing show them
 * first.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <QVBoxLayout>

#include "controls/SmallEdits/ActiveLabel.h"
#include "controls/SmallEdits/IntEdit.h"
#include "controls/SmallEdits/Layer.h"

namespace SmallEditsTestFile {

namespace {

TEST(IntEdit, TextsReadAsWholeNumbers)
{
    // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Text that is empty, no
    // number or too large for an int gives 5, the MinValue set below.
    const std::pair<const char*, int> cases[] = {
        {"12", 12}, {" 7 ", 7}, {"-3", -3}, {"12.6", 13}, {"12.4", 12}, {"2.5", 2}, {"3.5", 4},
        {"abc", 5}, {"", 5}, {"99999999999", 5}, {"1e3", 1000}, {"１２", 12}, {"－３", -3},
    };
    TIntEdit edit;
    // The bounds do not clamp what is read: 12 lies above MaxValue and -3 below MinValue, yet both
    // come back as typed.
    edit.MinValue = 5;
    edit.MaxValue = 9;
    for (const auto& [text, value] : cases) {
        edit.setText(QString::fromUtf8(text));
        EXPECT_EQ(edit.Value(), value) << text;
    }
}

TEST(IntEdit, ValuesAreClampedUnlessTheBoundsAreEqual)
{
    TIntEdit edit;
    edit.MinValue = 1;
    edit.MaxValue = 31;
    const std::pair<int, const char*> bounded[] = {{0, "1"}, {15, "15"}, {40, "31"}, {-5, "1"}};
    for (const auto& [value, text] : bounded) {
        edit.SetValue(value);
        EXPECT_EQ(edit.text(), QString::fromUtf8(text)) << value;
    }
    // Equal bounds switch the clamping off; with 1 to 31 still set, -12345 would become 1.
    edit.MinValue = edit.MaxValue = 0;
    edit.SetValue(-12345);
    EXPECT_EQ(edit.text(), QStringLiteral("-12345"));
}

TEST(IntEdit, KeyboardEntrySelectsTheTextAndNumbersOnlyTakesDigits)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    auto* edit = new TIntEdit(&window);
    layout->addWidget(before);
    layout->addWidget(edit);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->SetValue(42);
    before->setFocus();
    // Tab brings the focus in with a keyboard reason, which a plain setFocus() would not carry.
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("42"));

    edit->clear();
    edit->SetNumbersOnly(true);
    // The letter, the minus sign and the dot are dropped while the digits around them stay.
    QTest::keyClicks(edit, QStringLiteral("1a-2.3"));
    EXPECT_EQ(edit->text(), QStringLiteral("123"));
}

TEST(ActiveLabel, ShowsTheActionsPictureBeforeItsCaptionAndRunsIt)
{
    QWidget window;
    QAction action(QStringLiteral("搜索范围"));
    QPixmap picture(16, 16);
    picture.fill(Qt::blue);
    action.setIcon(QIcon(picture));
    int runs = 0;
    QObject::connect(&action, &QAction::triggered, [&] { ++runs; });
    auto* label = new TActiveLabel(&window);
    label->SetAction(&action);
    EXPECT_EQ(label->text(), QStringLiteral("搜索范围"));
    // Right by the picture's width + 3, down by its height - 14.
    EXPECT_EQ(label->CaptionRect(QRect(0, 0, 100, 20)), QRect(19, 2, 81, 20));
    label->resize(label->sizeHint());
    window.show();
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    // Disabling the action must reach the label, so the next click leaves the count at 1.
    action.setEnabled(false);
    EXPECT_FALSE(label->isEnabled());
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    action.setText(QStringLiteral("全部"));
    EXPECT_EQ(label->text(), QStringLiteral("全部"));
}

TEST(Layer, TheHandlersOrderAndPlaceTheChildren)
{
    TLayer layer;
    layer.resize(200, 100);
    auto* a = new QWidget(&layer);
    auto* b = new QWidget(&layer);
    a->setObjectName("a");
    b->setObjectName("b");
    a->setGeometry(0, 0, 10, 10);
    // b goes first; each child takes a 30-pixel column from the left.
    layer.OnCustomAlignInsertBefore = [&](QWidget* first, QWidget*) { return first == b; };
    // The free area comes by reference and each call shrinks it: b takes x 0 to 29, then a starts
    // at 30.
    layer.OnCustomAlignPosition = [](QWidget*, QRect& bounds, QRect& free) {
        bounds = QRect(free.left(), free.top(), 30, free.height());
        free.setLeft(free.left() + 30);
    };
    layer.show();
    // The new height shows that the resize places the children again: both end up 80 high, not
    // 100.
    layer.resize(200, 80);
    EXPECT_EQ(b->geometry(), QRect(0, 0, 30, 80));
    EXPECT_EQ(a->geometry(), QRect(30, 0, 30, 80));

    // Without handlers the children stay where they are.
    TLayer plain;
    auto* c = new QWidget(&plain);
    c->setGeometry(5, 6, 7, 8);
    plain.show();
    plain.resize(100, 100);
    EXPECT_EQ(c->geometry(), QRect(5, 6, 7, 8));
}

}  // namespace

}  // namespace SmallEditsTestFile
