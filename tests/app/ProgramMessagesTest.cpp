/*
 * Checks what the program shows its user: message boxes, the pointing balloon and the tray icon,
 * and also how program links are parsed. The message box tests supply the answers in advance and
 * read back what was asked. The first balloon tests go through TProgramMessages, which makes its
 * balloon on first use and then keeps it; the later ones drive a TCtrBalloon directly. Closing is
 * driven by hand, through CloseTimerTimer or through a ManualClock with CheckCloseTimer, so no
 * test waits in real time. The widget tests need a QApplication to exist before they run.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "interfaces/AppInterfaces.h"
#include "app/CtrBalloon.h"
#include "app/ProgramLink.h"
#include "app/ProgramMessages.h"
#include "core/Clock.h"
#include "platform/MsgBox.h"

namespace ProgramMessagesTestFile {

namespace {

TEST(ProgramMessages, MessageBoxPassesFlagsAndAnswersThrough)
{
    // The answer has to be scripted before the call, because MessageBox returns it unchanged.
    plat::ScriptedMessageBoxes boxes({IDCANCEL});
    TProgramMessages m;
    EXPECT_EQ(m.MessageBox("库存不足", "Zelvo", MB_OKCANCEL | MB_ICONSTOP), IDCANCEL);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QString("库存不足"));
    EXPECT_EQ(boxes.last().caption, QString("Zelvo"));
    EXPECT_EQ(boxes.last().flags, MB_OKCANCEL | MB_ICONSTOP);
}

TEST(ProgramMessages, ConfirmIsAWarningYesNoTrueOnlyForYes)
{
    // IDCANCEL is among the answers so that a box closed without a choice counts as a refusal,
    // just like No.
    const std::pair<int, bool> cases[] = {{IDYES, true}, {IDNO, false}, {IDCANCEL, false}};
    for (const auto& [answer, expected] : cases) {
        plat::ScriptedMessageBoxes boxes({answer});
        TProgramMessages m;
        // Confirm must empty this argument whatever the answer is; the filled-in text would show
        // up if it were left untouched.
        QString out = "leftover";
        EXPECT_EQ(m.Confirm("确定作废该单据吗?", "确认作废", out), expected);
        EXPECT_EQ(out, QString());
        // 52 is MB_YESNO (4) plus MB_ICONWARNING (48).
        EXPECT_EQ(boxes.last().flags, 52);
        EXPECT_EQ(boxes.last().caption, QString("确认作废"));
    }
}

TEST(ProgramMessages, NothingIsMadeBeforeFirstUse)
{
    TProgramMessages m;
    // Both getters only report what exists and must not create anything themselves, otherwise
    // asking would put an icon in the tray.
    EXPECT_EQ(m.Balloon(), nullptr);
    EXPECT_EQ(m.TrayIcon(), nullptr);
}

// A form whose field sits on the second, hidden page of a tab widget.
struct Form {
    // The layouts and the tab widget take over everything made with new here, so it all dies with
    // window. The tabs and edit members merely point into that tree and are valid as long as the
    // Form is.
    Form()
    {
        window.resize(300, 200);
        auto* layout = new QVBoxLayout(&window);
        tabs = new QTabWidget;
        layout->addWidget(tabs);
        tabs->addTab(new QWidget, "一般");
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        edit = new QLineEdit;
        pageLayout->addWidget(edit);
        tabs->addTab(page, "地址");
        window.show();
        window.activateWindow();
    }
    QWidget window;
    QTabWidget* tabs;
    QLineEdit* edit;
};

TEST(ProgramMessages, ShowBalloonPointsAtTheControlAndFocusesItOnItsHiddenPage)
{
    Form f;
    ASSERT_EQ(f.tabs->currentIndex(), 0);
    TProgramMessages m;
    // The text arrives as one string; the break between its two lines is what makes Prompt()
    // return two entries below.
    EXPECT_TRUE(m.ShowBalloon(f.edit, "必录项", "第一行\r\n第二行"));
    TCtrBalloon* b = m.Balloon();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->Visible());
    EXPECT_EQ(b->AutoCloseMode, acAction);
    EXPECT_EQ(b->BalloonIcon, bfInfo);
    EXPECT_EQ(b->Title(), QString("必录项"));
    EXPECT_EQ(b->Prompt(), QStringList({"第一行", "第二行"}));
    // Page 0 was in front before the call, so ShowBalloon has to bring the field's page forward
    // before the field can be pointed at.
    EXPECT_EQ(f.tabs->currentIndex(), 1);
    // focusWidget() gives the window's own focus child, which is set even when the desktop has not
    // made the window active.
    EXPECT_EQ(f.window.focusWidget(), f.edit);
    // The centre is computed after the call, when the field's page is in front, so both sides
    // refer to the same layout.
    EXPECT_EQ(b->StemPoint(), f.edit->mapToGlobal(f.edit->rect().center()));
}

TEST(ProgramMessages, ShowBalloonAtTakesTheIconKindAndTimesOut)
{
    // Kinds 0 to 3 each have an icon; a number outside that range, such as 7 or -1, falls back to
    // the info icon.
    const std::pair<int, TBalloonFlags> cases[] = {
        {0, bfNone}, {1, bfInfo}, {2, bfWarning}, {3, bfError}, {7, bfInfo}, {-1, bfInfo}};
    TProgramMessages m;
    for (const auto& [kind, icon] : cases) {
        EXPECT_EQ(m.ShowBalloonAt(100, 120, "提示", "已保存", kind), 0);
        EXPECT_EQ(m.Balloon()->BalloonIcon, icon) << kind;
    }
    // Fetched once after the loop; it carries the settings of the last call, while the mode, point
    // and interval checked below do not depend on the kind.
    TCtrBalloon* b = m.Balloon();
    EXPECT_EQ(b->AutoCloseMode, acTimeOut);
    EXPECT_EQ(b->StemPoint(), QPoint(100, 120));
    EXPECT_EQ(b->CloseInterval(), 5000);
    // Stands in for the timer running out: in time-out mode the first tick closes the balloon at
    // once, unlike in action mode.
    b->CloseTimerTimer();
    EXPECT_FALSE(b->Visible());
}

TEST(ProgramMessages, OneBalloonOnlyANewOneReplacesTheShownOne)
{
    Form f;
    TProgramMessages m;
    m.ShowBalloon(f.edit, "必录项", "请输入名称");
    // The pointer is kept to prove that the second call reuses the object. Title, text and stem
    // must all be replaced, with nothing left over from the field's balloon.
    TCtrBalloon* first = m.Balloon();
    m.ShowBalloonAt(10, 20, "提示", "别的", 1);
    EXPECT_EQ(m.Balloon(), first);
    EXPECT_TRUE(first->Visible());
    EXPECT_EQ(first->Title(), QString("提示"));
    EXPECT_EQ(first->Text(), QString("别的"));
    EXPECT_EQ(first->StemPoint(), QPoint(10, 20));
}

// An image list with a single red 16 by 16 picture, enough to give the tray icon something to
// take.
class OneIcon : public Implements<TInterfacedObject, IImageListManager> {
public:
    ZELVO_CLASS(OneIcon)
    QList<QImage> GetImageList() override
    {
        QImage red(16, 16, QImage::Format_ARGB32);
        red.fill(Qt::red);
        return {red};
    }
    // Whatever object is asked about, the answer is the first and only picture.
    int GetImageIndex(IInterface*) override { return 0; }
};

TEST(ProgramMessages, TrayIconIsMadeOnceWithTheFirstPicture)
{
    TProgramMessages m;
    // The test holds its own reference and only lends the raw pointer to ShowTrayBalloon.
    ComPtr<OneIcon> images(new OneIcon);
    m.ShowTrayBalloon("新版本", "Zelvo 12.36 已发布", images.get());
    QSystemTrayIcon* tray = m.TrayIcon();
    ASSERT_NE(tray, nullptr);
    EXPECT_TRUE(tray->isVisible());
    EXPECT_FALSE(tray->icon().isNull());
    // The second call has no image list and must still reuse the existing icon object instead of
    // adding another one to the tray.
    m.ShowTrayBalloon("again", "text", nullptr);
    EXPECT_EQ(m.TrayIcon(), tray);

    TProgramMessages bare;
    bare.ShowTrayBalloon("t", "x", nullptr);  // no image list: still an icon
    EXPECT_FALSE(bare.TrayIcon()->icon().isNull());
}

// --- the balloon itself ------------------------------------------------------

TEST(CtrBalloon, CloseIntervalByMode)
{
    // CloseInterval depends on the mode, TimeOut and the two texts alone, so it can be checked
    // without showing the balloon.
    TCtrBalloon b;
    b.SetTitle("abcd");
    b.SetPrompt({"0123456789"});
    b.AutoCloseMode = acNone;
    // An interval of 0 means that the balloon does not close by itself.
    EXPECT_EQ(b.CloseInterval(), 0);
    b.AutoCloseMode = acAction;
    // In action mode this is the time during which input is ignored, not the moment of closing.
    EXPECT_EQ(b.CloseInterval(), 2000);
    b.AutoCloseMode = acTimeOut;
    b.TimeOut = 200;
    // A time-out below half a second is raised to 500 ms; the 8000 further down passes unchanged.
    EXPECT_EQ(b.CloseInterval(), 500);
    b.TimeOut = 8000;
    EXPECT_EQ(b.CloseInterval(), 8000);
    b.AutoCloseMode = acAutoCalc;
    // The results fit 100 ms a character with a floor of 2000 ms: 16 characters would give 1600
    // and are raised to 2000, while the 30 characters below give 3000.
    EXPECT_EQ(b.CloseInterval(), 2000);  // 4 + 10 + 2 characters
    b.SetTitle("0123456789");
    b.SetPrompt({"012345678901234567"});
    EXPECT_EQ(b.CloseInterval(), 3000);  // 10 + 18 + 2
}

TEST(CtrBalloon, EmptyTitleOrBlankPromptKeepsThePreviousAndTextIsCut)
{
    TCtrBalloon b;
    b.SetTitle("标题");
    b.SetTitle("");
    EXPECT_EQ(b.Title(), QString("标题"));
    b.SetPrompt({"内容"});
    // A prompt counts as blank when each of its lines is empty or only spaces, and it is then
    // ignored as a whole.
    b.SetPrompt({"  ", ""});
    EXPECT_EQ(b.Prompt(), QStringList({"内容"}));
    // 300 characters go in and 255 are kept.
    b.SetPrompt({QString(300, QChar('x'))});
    EXPECT_EQ(b.Text().size(), 255);
}

// A balloon is whole on the screen and readable wherever it points: moved
// in at the right edge, above its point at the foot, a long text wrapped;
// its stem still at the point. Its shape is a mask, never translucent parts
// a desktop without a compositor would paint black.
TEST(CtrBalloon, ShowsWholeOnTheScreenWithItsStemAtThePoint)
{
    QWidget w;
    w.show();
    // The available geometry leaves out areas such as a task bar, so a balloon inside it is not
    // covered by them.
    const QRect screen = w.screen()->availableGeometry();
    TCtrBalloon b;
    b.SetTitle(QStringLiteral("数据无效"));
    struct Case { const char* where; QPoint at; int promptLength; };
    // The edge points lie five pixels inside the screen, too close for a balloon to fit on its
    // usual side.
    for (const Case& c : {Case{"middle", screen.center(), 10}, Case{"right edge", QPoint(screen.right() - 5, 100), 10},
                          Case{"foot", QPoint(100, screen.bottom() - 5), 10},
                          Case{"corner, long text", screen.bottomRight() - QPoint(5, 5), 200}}) {
        SCOPED_TRACE(c.where);
        // The run has no spaces to break at, so the long case also shows that wrapping works
        // inside such text.
        b.SetPrompt({QString(c.promptLength, QChar(0x5B57))});
        b.ShowAt(c.at.x(), c.at.y());
        QWidget* window = b.Window();
        ASSERT_TRUE(window);
        const QRect shown = window->frameGeometry();
        EXPECT_TRUE(screen.contains(shown)) << shown.x() << ',' << shown.y() << ' ' << shown.width() << 'x' << shown.height();
        EXPECT_FALSE(window->testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_FALSE(window->mask().isEmpty());
        // The stem's tip is the window's pixel at the point.
        const QPoint tip = window->mapFromGlobal(c.at);
        // A tip at the foot has y equal to height(), one row past the last, so a 5 by 5 square
        // around it is tested. With a height of 80 it covers rows 78 to 82 and still meets the
        // last two rows of the window.
        EXPECT_FALSE(window->mask().intersected(QRect(tip - QPoint(2, 2), QSize(5, 5))).isEmpty())
            << tip.x() << ',' << tip.y();
        // The tip is at 0 when the balloon hangs below its point and at the full height when it
        // stands above it.
        EXPECT_TRUE(tip.y() == 0 || tip.y() == window->height()) << tip.y();
        auto* text = window->findChild<QLabel*>(QStringLiteral("BalloonText"));
        ASSERT_TRUE(text);
        // Wrapping must neither drop characters nor insert breaks; 200 also stays below the cut at
        // 255.
        EXPECT_EQ(text->text().size(), c.promptLength);
        b.Hide();
    }
}

TEST(CtrBalloon, AnActionBalloonClosesAtTheFirstKeyOnlyAfterItsTwoSeconds)
{
    QWidget w;
    w.show();
    TCtrBalloon b;
    b.AutoCloseMode = acAction;
    b.ShowAt(50, 50);
    ASSERT_TRUE(b.Visible());
    ASSERT_NE(b.Window(), nullptr);
    EXPECT_TRUE(b.Window()->isVisible());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    // The key is sent to another widget, so the balloon has to notice input that is not addressed
    // to it.
    QCoreApplication::sendEvent(&w, &key);
    EXPECT_TRUE(b.Visible());  // within the first two seconds nothing closes it
    // In action mode the tick only ends the two-second guard; the balloon then waits for input.
    b.CloseTimerTimer();
    EXPECT_TRUE(b.Visible());
    // The last argument marks the event as an auto-repeat.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a", true);
    QCoreApplication::sendEvent(&w, &repeat);
    EXPECT_TRUE(b.Visible());  // a key held down is no fresh press
    QCoreApplication::sendEvent(&w, &key);
    EXPECT_FALSE(b.Visible());
    // Closing hides the window but keeps it, so Window() can still be used afterwards.
    EXPECT_FALSE(b.Window()->isVisible());
}

TEST(CtrBalloon, ClosesByItsModeOnTheTickClock)
{
    struct Case {
        const char* name;
        TAutoCloseMode mode;
        int timeOut;
        const char* title;
        const char* prompt;
        int closesAfter;  // ms; 0 never by itself
    };
    const Case cases[] = {
        {"time-out", acTimeOut, 5000, "t", "p", 5000},
        {"short time-out", acTimeOut, 200, "t", "p", 500},
        {"auto, short texts", acAutoCalc, 0, "abcd", "0123456789", 2000},
        {"auto, longer texts", acAutoCalc, 0, "0123456789", "012345678901234567", 3000},
        {"none", acNone, 0, "t", "p", 0},
        {"action: input closes it later", acAction, 0, "t", "p", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The balloon is not handed this clock, so it must be in place before ShowAt. A new one
        // for each case starts them all at the same tick.
        plat::ManualClock clock(100000);
        TCtrBalloon b;
        b.AutoCloseMode = c.mode;
        b.TimeOut = c.timeOut;
        b.SetTitle(c.title);
        b.SetPrompt({c.prompt});
        b.ShowAt(40, 40);
        // Modes that never close by themselves are watched for a full minute instead.
        const int wait = c.closesAfter ? c.closesAfter : 60000;
        // Checks both sides of the limit: a 500 ms balloon is still there after 499 ms and gone at
        // exactly 500.
        clock.advance(wait - 1);
        b.CheckCloseTimer();
        EXPECT_TRUE(b.Visible());
        clock.advance(1);
        b.CheckCloseTimer();
        EXPECT_EQ(b.Visible(), c.closesAfter == 0);
    }
}

TEST(CtrBalloon, ReportsShowCloseAndClickAndTheLastOneIsTheGlobalOne)
{
    TCtrBalloon first;
    TCtrBalloon b;
    // The balloon constructed last becomes the global one, even though the first still exists.
    EXPECT_EQ(TCtrBalloon::GlobalBalloon(), &b);
    QStringList events;
    QObject::connect(&b, &TCtrBalloon::beforeShow, [&] { events << "before"; });
    QObject::connect(&b, &TCtrBalloon::afterShow, [&] { events << "after"; });
    QObject::connect(&b, &TCtrBalloon::afterClose, [&] { events << "closed"; });
    QObject::connect(&b, &TCtrBalloon::clicked, [&] { events << "click"; });
    b.ShowAt(10, 10);
    // Showing again closes the shown one first.
    b.ShowAt(20, 20);
    // On the second ShowAt the old display is closed after beforeShow and before afterShow, so a
    // beforeShow handler still finds the earlier balloon open.
    EXPECT_EQ(events, (QStringList{"before", "after", "before", "closed", "after"}));
    events.clear();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(30, 30), QPointF(30, 30), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(b.Window(), &press);
    // The click is reported before the closing, so a handler for it runs while the balloon is
    // still up.
    EXPECT_EQ(events, (QStringList{"click", "closed"}));
    EXPECT_FALSE(b.Visible());
}

// --- program links -------------------------------------------------------------

TEST(ProgramLink, SchemeInLowerCaseOnlyWordWithoutCase)
{
    struct Case {
        const char* link;
        TProgramLink::Kind kind;
        const char* path;
    };
    // The scheme must stand at the very start in lower case; a leading space or a capital gives
    // None. After it, only the whole word "update" in whatever case means Upgrade, so "updates" is
    // already a path. A path is returned exactly as written, braces and brackets included, and the
    // other two kinds leave it empty.
    const Case cases[] = {
        {"zizorur:update", TProgramLink::Upgrade, ""},
        {"zizorur:UPDATE", TProgramLink::Upgrade, ""},
        {"zizorur:Update", TProgramLink::Upgrade, ""},
        {"ZIZORUR:update", TProgramLink::None, ""},
        {"Zizorur:{8C9A3A2E-0B1D-4C55-9E1A-2F4B6D8E0A11}", TProgramLink::None, ""},
        {" zizorur:update", TProgramLink::None, ""},
        {"http://www.example.com/", TProgramLink::None, ""},
        {"", TProgramLink::None, ""},
        {"zizorur:updates", TProgramLink::Path, "updates"},
        {"zizorur:{8C9A3A2E-0B1D-4C55-9E1A-2F4B6D8E0A11}.items[{0B5E4E70-2C55-4F0B-8E4A-1B2C3D4E5F60}]",
         TProgramLink::Path,
         "{8C9A3A2E-0B1D-4C55-9E1A-2F4B6D8E0A11}.items[{0B5E4E70-2C55-4F0B-8E4A-1B2C3D4E5F60}]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const TProgramLink l = ParseProgramLink(QString::fromUtf8(c.link));
        EXPECT_EQ(l.kind, c.kind);
        EXPECT_EQ(l.path, QString::fromUtf8(c.path));
    }
}

}  // namespace

}  // namespace ProgramMessagesTestFile
