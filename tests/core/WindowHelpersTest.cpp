/*
 * Exercises the window helpers on live Qt widgets, an image and lists of strings, and ends with
 * the offline flag and the data folder. The widget tests build their own small window, call a
 * helper and read the outcome back from Qt: geometry, focus, parents and places in a layout. Tests
 * that look at visibility show their window first, because a widget in a hidden window never
 * counts as visible. The offline flag belongs to no test object, so its test puts it back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCompleter>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/SystemState.h"
#include "core/WindowHelpers.h"

namespace WindowHelpersTestFile {

namespace {

TEST(WindowHelpersTest, ARectangleIsBroughtIntoTheArea)
{
    // The area starts at y = 30, so a clamp that took the top edge as zero would fail. Its right
    // edge lies at 1280 and its bottom at 30 + 770 = 800.
    const QRect area(0, 30, 1280, 770);
    struct Case {
        const char* name;
        QRect wanted, expected;
    };
    const Case cases[] = {
        {"inside stays", QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},
        {"too large shrinks", QRect(0, 0, 1920, 1080), QRect(0, 30, 1280, 770)},
        {"past the right and bottom moves in", QRect(1000, 700, 400, 300), QRect(880, 500, 400, 300)},
        {"left and above moves in", QRect(-500, -40, 400, 300), QRect(0, 30, 400, 300)},
        {"wide and off to the left", QRect(-100, 50, 1500, 200), QRect(0, 50, 1280, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The size is cut to the area first and the position moved after. For the third case
        // 400x300 fits, so x becomes 1280 - 400 = 880 and y becomes 800 - 300 = 500.
        EXPECT_EQ(ClampToArea(c.wanted, area), c.expected);
    }
}

// A form taller than its screen: the content scrolls, the buttons below it
// stay in the window, and the window fits the screen.
TEST(WindowHelpersTest, AFormTallerThanTheScreenScrollsInsideIt)
{
    QWidget window;
    auto* outer = new QVBoxLayout(&window);
    auto* content = new QWidget;
    auto* boxes = new QVBoxLayout(content);
    QList<QLineEdit*> edits;
    for (int i = 0; i < 80; ++i) boxes->addWidget(edits.emplace_back(new QLineEdit(content)));
    outer->addWidget(NewFittingScrollArea(content, &window, 120), 1);
    auto* button = new QLineEdit(&window);
    outer->addWidget(button);
    const QRect desk = window.screen()->availableGeometry();
    // Without this the test would prove nothing: content that fits needs no scrolling.
    ASSERT_GT(content->sizeHint().height(), desk.height()) << "the content is taller than the screen";
    EXPECT_GE(window.sizeHint().height(), content->sizeHint().height()) << "it asks for all of it";
    FitWindowToScreen(&window);
    window.show();
    QApplication::processEvents();
    EXPECT_LE(window.height(), desk.height());
    EXPECT_LE(window.width(), desk.width());
    // The button's geometry is relative to its parent, the window, so it can be compared with the
    // window's own rectangle.
    EXPECT_TRUE(window.rect().contains(button->geometry()));
    // Focus on a box below the fold scrolls it into view.
    edits.last()->setFocus();
    QApplication::setActiveWindow(&window);
    edits.last()->setFocus();
    QApplication::processEvents();
    // The position is mapped through the scrolled content into window coordinates, so it shows
    // where the box ended up after scrolling.
    const QPoint at = edits.last()->mapTo(&window, QPoint(0, 0));
    EXPECT_GE(at.y(), 0);
    EXPECT_LE(at.y() + edits.last()->height(), window.height());
}

TEST(WindowHelpersTest, FocusBringsTheTabPageForward)
{
    QWidget window;
    auto* tabs = new QTabWidget(&window);
    auto* first = new QWidget;
    auto* second = new QWidget;
    tabs->addTab(first, "1");
    tabs->addTab(second, "2");
    auto* frame = new QFrame(second);  // the edit sits in a container on the page
    auto* edit = new QLineEdit(frame);
    window.show();
    ASSERT_EQ(tabs->currentWidget(), first);
    // The second page is not current, so Qt hides it with all it holds; the focus call has to
    // change that.
    ASSERT_FALSE(edit->isVisible());

    FocusWinControl(edit);
    EXPECT_EQ(tabs->currentWidget(), second);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(window.focusWidget(), edit);  // the window's focus, active or not

    edit->setEnabled(false);  // cannot take the focus: nothing happens
    FocusWinControl(edit);
    FocusWinControl(nullptr);
}

TEST(WindowHelpersTest, WaveLine)
{
    QImage image(20, 5, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::blue, 1));
    DrawWaveLine(p, Qt::red, QRect(0, 0, 20, 4));
    EXPECT_EQ(p.pen().color(), QColor(Qt::blue));  // the pen comes back
    // Painting must be finished before the pixels are read.
    p.end();
    // Five points: (0,0) (4,4) (8,0) (12,4) (16,0); nothing after x = 16.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(4, 4), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(16, 0), QColor(Qt::red));
    // A further stroke from (16,0) to (20,4) would cross this pixel; x = 20 is already outside the
    // 20 wide rectangle.
    EXPECT_EQ(image.pixelColor(18, 2), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(2, 0), QColor(Qt::white));
}

TEST(WindowHelpersTest, SoleChild)
{
    QWidget container;
    auto* layout = new QVBoxLayout(&container);
    auto* a = new QWidget(&container);
    auto* b = new QWidget(&container);
    layout->addWidget(a);
    layout->addWidget(b);
    container.show();

    SetSoleChildControl(&container, b);
    // The displaced child loses its parent but is not deleted, so from here on the test owns it.
    EXPECT_EQ(a->parentWidget(), nullptr);
    EXPECT_EQ(b->parentWidget(), &container);

    QWidget* c = new QWidget;
    SetSoleChildControl(&container, c);
    EXPECT_EQ(b->parentWidget(), nullptr);
    EXPECT_EQ(c->parentWidget(), &container);
    // Qt leaves a widget hidden when it joins a parent already on screen, so the helper has to
    // show it.
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(layout->indexOf(c), 0);

    SetSoleChildControl(&container, nullptr);
    EXPECT_EQ(c->parentWidget(), nullptr);
    delete a;
    delete b;
    delete c;
}

TEST(WindowHelpersTest, StringEnumerator)
{
    ComPtr<IEnumString> e(new TEnumString({"a", "b", "c"}));
    QStringList items;
    quint32 fetched = 0;
    EXPECT_EQ(e->Next(2, items, &fetched), S_OK);
    EXPECT_EQ(items, QStringList({"a", "b"}));
    ComPtr<IEnumString> clone;
    // The clone takes over the current position, after "b", and moves on its own from there: it
    // still yields "c" once the first enumerator is used up.
    EXPECT_EQ(e->Clone(clone), S_OK);
    // One string is left of the two asked for, so the result is S_FALSE, and the list is replaced,
    // not appended to.
    EXPECT_EQ(e->Next(2, items, &fetched), S_FALSE);
    EXPECT_EQ(items, QStringList({"c"}));
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(clone->Next(1, items, nullptr), S_OK);
    EXPECT_EQ(items, QStringList({"c"}));
    EXPECT_EQ(e->Reset(), S_OK);
    // Skipping exactly to the end still succeeds; only a step past it gives S_FALSE.
    EXPECT_EQ(e->Skip(3), S_OK);
    EXPECT_EQ(e->Skip(1), S_FALSE);
    EXPECT_EQ(e->Next(1, items, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
}

TEST(WindowHelpersTest, AutoComplete)
{
    EXPECT_EQ(SetAutoComplete(nullptr, {"x"}, 33), 0);
    QLineEdit edit;
    EXPECT_EQ(SetAutoComplete(&edit, {"bj2011-8-29", "sh1"}, ACO_AUTOSUGGEST | ACO_UPDOWNKEYDROPSLIST), 0);
    QCompleter* completer = edit.completer();
    ASSERT_NE(completer, nullptr);
    EXPECT_EQ(completer->completionMode(), QCompleter::PopupCompletion);
    completer->setCompletionPrefix("BJ");  // without case
    EXPECT_EQ(completer->completionCount(), 1);
    EXPECT_EQ(completer->currentCompletion(), "bj2011-8-29");
    // A second call on the same edit replaces the earlier completion mode.
    SetAutoComplete(&edit, {"a"}, ACO_AUTOAPPEND);
    EXPECT_EQ(edit.completer()->completionMode(), QCompleter::InlineCompletion);
}

TEST(SystemStateTest, WorkOfflineAndDataFolder)
{
    EXPECT_FALSE(IsWorkOffline());
    SetWorkOffline(true);
    EXPECT_TRUE(IsWorkOffline());
    SetWorkOffline(false);
    EXPECT_FALSE(IsWorkOffline());
    EXPECT_FALSE(GetAppDataFolder().isEmpty());
}

}  // namespace

}  // namespace WindowHelpersTestFile
