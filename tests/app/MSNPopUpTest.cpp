/*
 * Exercises the notice windows that stack up from the bottom right of the work area, from sliding
 * in to freeing themselves. The fixture gives TMSNPopUp an environment of lambdas for work area,
 * cursor, timers, browser and web connection, so a test moves time by firing timers by hand and
 * reads back what was opened. Clicks are synthetic mouse events sent to the painted face, at
 * points taken from its own area rectangles. Text notices open at once, picture notices after
 * their download, so the picture tests wait for a request or deliver a reply themselves. The last
 * test runs notices through a program object.
 */
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPointer>

#include <gtest/gtest.h>

#include "platform/MsgBox.h"
#include "UpgradeTestSupport.h"
#include "app/FmMSNMsg.h"
#include "app/MSNPopUp.h"
#include "app/MsnPaintBox.h"
#include "app/WebTestServers.h"

namespace MSNPopUpTestFile {

using upgradetest::NewUpgradeProgram;
using upgradetest::TUpgradeTestProgam;
using upgradetest::WaitUntil;

namespace {

// Fires only when the test says so.
class TManualTimer : public TNoticeTimer {
public:
    void SetInterval(int ms) override { m_interval = ms; }
    int Interval() const override { return m_interval; }
    void SetEnabled(bool on) override { m_enabled = on; }
    bool Enabled() const override { return m_enabled; }
    void Fire()
    {
        // A stopped timer ignores the call. Firing does not stop the timer, that is left to the
        // handler, and scrollIn relies on it to see the end of the slide.
        if (m_enabled && OnTimer) OnTimer();
    }

private:
    int m_interval = 0;
    bool m_enabled = false;
};

// The cast is unchecked and holds because both environments in these tests create their timers as
// TManualTimer.
TManualTimer* manual(TNoticeTimer* timer) { return static_cast<TManualTimer*>(timer); }

// The classic 1 x 1 transparent GIF.
const QByteArray kGif = QByteArray::fromHex(
    "47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");

TMSNMSG textNotice(const QString& text = QStringLiteral("正文"), int links = 0)
{
    TMSNMSG msg;
    msg.Kind = 1;
    msg.Title = QStringLiteral("标题");
    msg.Text = text;
    msg.LinkCount = links;
    // The three entries are filled whatever the link count says, so a test can raise LinkCount or
    // replace one target without building the rest.
    for (int i = 0; i < 3; ++i) {
        msg.Links[size_t(i)].Caption = QStringLiteral("链接%1").arg(i);
        msg.Links[size_t(i)].Target = QStringLiteral("https://example.com/%1").arg(i);
    }
    return msg;
}

void release(QWidget* widget, const QPoint& at)
{
    // Sends a release without a press before it, which is enough for the click areas. sendEvent
    // delivers directly, so the effect can be checked on the next line.
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

class Notices : public ::testing::Test {
protected:
    Notices()
    {
        TNoticeEnvironment env;
        // The lambdas read the fixture's members at the time of the call, so a test can move the
        // cursor or change the work area between two steps.
        env.WorkArea = [this] { return m_workArea; };
        env.CursorPos = [this] { return m_cursor; };
        env.NewTimer = [] { return std::make_unique<TManualTimer>(); };
        // Notes the address instead of starting a browser and reports success.
        env.OpenUrl = [this](const QUrl& url) {
            m_opened.append(url.toString());
            return true;
        };
        env.WebConnection = [this] { return m_web; };
        m_popUp = std::make_unique<TMSNPopUp>(nullptr, env);
        m_popUp->OnURLClick = [this](QObject* window, const QString& link) {
            m_links.append(link);
            m_linkWindows.append(window);
        };
    }

    // Runs the scroll-in to its end; the number of steps it took.
    int scrollIn(TFmMSNMsg* w)
    {
        int steps = 0;
        // The limit ends the loop if the timer is not switched off, so a broken slide shows up as
        // a wrong step count instead of a hang.
        while (w->tmrScroll()->Enabled() && steps < 1000) {
            manual(w->tmrScroll())->Fire();
            ++steps;
        }
        return steps;
    }

    QRect m_workArea{0, 0, 1024, 768};
    // Far outside the work area, so the mouse does not rest on a notice unless a test puts it
    // there.
    QPoint m_cursor{-1000, -1000};
    QStringList m_opened;
    QStringList m_links;
    QList<QObject*> m_linkWindows;
    ComPtr<IWebSVRConnection> m_web{new TWebSVRConnection(upgradetest::OnLine())};
    // Declared last and therefore destroyed first, while the members that its lambdas read still
    // exist.
    std::unique_ptr<TMSNPopUp> m_popUp;
};

}  // namespace

TEST_F(Notices, FourFitOnA768PixelWorkAreaStackedFromTheBottom)
{
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(m_popUp->ShowPopUp(textNotice())) << i;
    const QList<TFmMSNMsg*> windows = m_popUp->Windows();
    ASSERT_EQ(windows.size(), 4);
    EXPECT_EQ(m_popUp->OpenCount(), 4);
    // A slot is 174 pixels: 172 for the notice and 2 for the gap. Four take 696 of the 768.
    EXPECT_EQ(m_popUp->StackedHeight(), 4 * 174);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // For i = 1 this is 768 - 172 - 2 - 174 = 420, the top the second notice has once it is
        // fully open.
        const int slotTop = 768 - 172 - 2 - 174 * i;
        EXPECT_EQ(windows[i]->SlotOffset(), 174 * i);
        // Starts 2 pixels high at the bottom of its slot.
        EXPECT_EQ(windows[i]->geometry(), QRect(1024 - 260 - 16, slotTop + 170, 260, 2));
        EXPECT_TRUE(windows[i]->isVisible());
        EXPECT_TRUE(windows[i]->testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_TRUE(windows[i]->windowFlags() & Qt::WindowStaysOnTopHint);
    }
    // 768 - 696 - 172 - 2 < 0: a fifth is refused, and nothing is queued.
    EXPECT_FALSE(m_popUp->ShowPopUp(textNotice()));
    EXPECT_EQ(m_popUp->OpenCount(), 4);
    EXPECT_EQ(m_popUp->Windows().size(), 4);

    // A work area that does not start at the top of the screen.
    for (TFmMSNMsg* w : windows) w->Close();
    m_workArea = QRect(100, 50, 800, 400);
    ASSERT_TRUE(m_popUp->ShowPopUp(textNotice()));
    // With these numbers the slot top is 276 and the notice starts at (624, 446), so both the left
    // and the top of the work area must be added in.
    EXPECT_EQ(m_popUp->Windows().last()->geometry(), QRect(100 + 800 - 260 - 16, 50 + 400 - 172 - 2 + 170, 260, 2));
    ASSERT_TRUE(m_popUp->ShowPopUp(textNotice()));
    EXPECT_FALSE(m_popUp->ShowPopUp(textNotice()));  // 450 - 348 - 174 < 0
}

TEST_F(Notices, SlideInStayWhileTheMouseRestsSlideOutAndClose)
{
    ASSERT_TRUE(m_popUp->ShowPopUp(textNotice()));
    ASSERT_TRUE(m_popUp->ShowPopUp(textNotice()));
    // Becomes null when the window is deleted, which the end of this test depends on.
    QPointer<TFmMSNMsg> w = m_popUp->Windows().last();
    EXPECT_EQ(w->tmrScroll()->Interval(), 25);
    EXPECT_TRUE(w->tmrScroll()->Enabled());
    EXPECT_FALSE(w->tmrExit()->Enabled());

    // The second notice is the one watched, so its slot top is 420 and not 594.
    const int slotTop = 768 - 172 - 2 - 174;
    // One step adds 5 pixels at the top while the bottom edge stays: the height goes from 2 to 7
    // and the top from slotTop + 170 to slotTop + 165.
    manual(w->tmrScroll())->Fire();
    EXPECT_EQ(w->geometry(), QRect(748, slotTop + 165, 260, 7));
    // From 2 to 172 pixels are 170, or 34 steps of 5. One was fired above, so scrollIn counts the
    // other 33.
    EXPECT_EQ(scrollIn(w) + 1, 34);
    EXPECT_EQ(w->geometry(), QRect(748, slotTop, 260, 172));
    EXPECT_TRUE(w->tmrExit()->Enabled());
    EXPECT_EQ(w->tmrExit()->Interval(), 10000);

    // The mouse rests on it: five seconds more, as often as it stays.
    m_cursor = w->geometry().center();
    // Fired twice to show that the stay is renewed and not granted a single time.
    manual(w->tmrExit())->Fire();
    manual(w->tmrExit())->Fire();
    EXPECT_TRUE(w->tmrExit()->Enabled());
    EXPECT_EQ(w->tmrExit()->Interval(), 5000);
    EXPECT_FALSE(w->tmrScrollDown()->Enabled());

    m_cursor = QPoint(0, 0);
    manual(w->tmrExit())->Fire();
    EXPECT_FALSE(w->tmrExit()->Enabled());
    ASSERT_TRUE(w->tmrScrollDown()->Enabled());
    // The way out mirrors the way in: the top moves down by 5 and the height falls from 172 to
    // 167, again with the bottom edge fixed.
    manual(w->tmrScrollDown())->Fire();
    EXPECT_EQ(w->geometry(), QRect(748, slotTop + 5, 260, 167));
    int steps = 1;
    // The pointer is tested before IsClosed because the window may be deleted by its own closing.
    // After 34 steps the height is 172 - 170 = 2, and the 35th step closes.
    while (w && !w->IsClosed() && steps < 1000) {
        manual(w->tmrScrollDown())->Fire();
        ++steps;
    }
    EXPECT_EQ(steps, 35);  // down to 2 pixels, then closed
    EXPECT_EQ(m_popUp->OpenCount(), 1);
    EXPECT_FALSE(w->isVisible());
    // No event loop is running here, so the deferred deletion has to be delivered by hand. Until
    // then the closed window still exists and can be asked for its visibility.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());  // freed itself
    EXPECT_EQ(m_popUp->Windows().size(), 1);
}

TEST_F(Notices, TheStackStartsAgainAtTheBottomOnlyWhenAllHaveClosed)
{
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(m_popUp->ShowPopUp(textNotice()));
    QList<TFmMSNMsg*> windows = m_popUp->Windows();
    // The lowest closes: its slot is not handed out again while others stay.
    windows[0]->Close();
    windows[0]->Close();  // closing twice counts once
    EXPECT_EQ(m_popUp->OpenCount(), 2);
    ASSERT_TRUE(m_popUp->ShowPopUp(textNotice()));
    // Two notices are open, yet the new one gets the fourth slot: the offset follows the height
    // stacked so far and not the number of open windows.
    EXPECT_EQ(m_popUp->Windows().last()->SlotOffset(), 3 * 174);

    for (TFmMSNMsg* w : m_popUp->Windows()) w->Close();
    EXPECT_EQ(m_popUp->OpenCount(), 0);
    // With the count back at zero the stacked height starts afresh, so this notice gets offset 0
    // and the height is 174 again.
    ASSERT_TRUE(m_popUp->ShowPopUp(textNotice()));
    EXPECT_EQ(m_popUp->Windows().last()->SlotOffset(), 0);
    EXPECT_EQ(m_popUp->Windows().last()->geometry().top(), 768 - 172 - 2 + 170);
    EXPECT_EQ(m_popUp->StackedHeight(), 174);
}

TEST_F(Notices, ClicksCloseLengthenTheDisplayAndFollowLinks)
{
    TMSNMSG msg = textNotice(QStringLiteral("短"), 3);
    int clicked = 0;
    // The three links cover the three ways a click can go: link 0 opens its web address, link 1
    // has a click method, link 2 carries a program link for OnURLClick.
    msg.Links[1].OnClick = [&] { ++clicked; };
    msg.Links[2].Target = QStringLiteral("zizorur:update");
    msg.DetailsURL = QStringLiteral("https://example.com/details");
    ASSERT_TRUE(m_popUp->ShowPopUp(msg));
    TFmMSNMsg* w = m_popUp->Windows().last();
    scrollIn(w);
    TMsnPaintBox* face = w->ImgInfo();

    // The title area spans the full width and so includes the buttons at its right end; 60 pixels
    // left of the centre keeps the click away from them.
    release(face, face->GetAreaRect(TMsnArea::Title).center() - QPoint(60, 0));
    EXPECT_EQ(w->tmrExit()->Interval(), 30000);
    // The display time was 10 seconds after the slide. A click on the title made it 30, and one on
    // the text makes it 60.
    release(face, face->GetAreaRect(TMsnArea::Text).center());
    EXPECT_EQ(w->tmrExit()->Interval(), 60000);

    release(face, face->GetAreaRect(TMsnArea::Link, 0).center());
    EXPECT_EQ(m_opened, QStringList{QStringLiteral("https://example.com/0")});
    release(face, face->GetAreaRect(TMsnArea::Link, 1).center());  // its click method instead of its target
    EXPECT_EQ(clicked, 1);
    // Still the one address from link 0, so the click method of link 1 replaced its target.
    EXPECT_EQ(m_opened.size(), 1);
    release(face, face->GetAreaRect(TMsnArea::Link, 2).center());
    EXPECT_EQ(m_links, QStringList{QStringLiteral("zizorur:update")});
    EXPECT_EQ(m_linkWindows, QList<QObject*>{w});
    release(face, face->GetAreaRect(TMsnArea::Details).center());
    EXPECT_EQ(m_opened.last(), QStringLiteral("https://example.com/details"));
    EXPECT_EQ(w->tmrExit()->Interval(), 60000);  // links do not lengthen the display
    EXPECT_FALSE(w->IsClosed());                 // and leave the notice open

    release(face, face->GetAreaRect(TMsnArea::Close).center());
    EXPECT_TRUE(w->IsClosed());
    EXPECT_EQ(m_popUp->OpenCount(), 0);
}

TEST_F(Notices, OnlyProgramAndWebLinksAreFollowed)
{
    ASSERT_TRUE(m_popUp->ShowPopUp(textNotice()));
    TFmMSNMsg* w = m_popUp->Windows().last();
    // A null pointer means that nothing may arrive on that side; with both null the link is
    // dropped.
    struct Case {
        const char* link;
        const char* event;   // what reached OnURLClick
        const char* opened;  // what the browser got
    };
    const Case cases[] = {
        {"zizorur:update", "zizorur:update", nullptr},
        {"zizorur:{5E1D3C27-9A41-4F0B-8C6E-2D7F90B1A3C4}.items[1]", "zizorur:{5E1D3C27-9A41-4F0B-8C6E-2D7F90B1A3C4}.items[1]",
         nullptr},
        {"ZIZORUR:update", nullptr, nullptr},
        {" zizorur:update", nullptr, nullptr},
        {"http://example.com/a", nullptr, "http://example.com/a"},
        {"https://example.com/a?b=c", nullptr, "https://example.com/a?b=c"},
        {"HTTPS://example.com/", nullptr, "https://example.com/"},
        {"file:///etc/passwd", nullptr, nullptr},
        {"ftp://example.com/x", nullptr, nullptr},
        {"javascript:alert(1)", nullptr, nullptr},
        {"mailto:someone@example.com", nullptr, nullptr},
        {"/usr/bin/xterm", nullptr, nullptr},
        {"calc.exe", nullptr, nullptr},
        {"http:///no-host", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // Both lists are emptied so that a link followed in one case cannot satisfy the next.
        m_links.clear();
        m_opened.clear();
        w->AreaClick(QString::fromUtf8(c.link));
        EXPECT_EQ(m_links, c.event ? QStringList{QString::fromUtf8(c.event)} : QStringList());
        EXPECT_EQ(m_opened, c.opened ? QStringList{QString::fromUtf8(c.opened)} : QStringList());
    }
    EXPECT_FALSE(w->IsClosed());
}

TEST_F(Notices, LayoutOfStripsLinksAndDetails)
{
    struct Case {
        int links;
        const char* details;
        int expectedLinks;
    };
    // The link count is held between 0 and 3: 7 gives 3 and -1 gives 0.
    const Case cases[] = {{0, "", 0}, {1, "x", 1}, {2, "https://a.example/", 2}, {3, "", 3}, {7, "", 3}, {-1, "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.links);
        TMSNMSG msg = textNotice(QStringLiteral("正文"), c.links);
        msg.DetailsURL = QString::fromUtf8(c.details);
        // The face is built without a notice window, since its layout depends on the message, the
        // size and the font alone.
        TMsnPaintBox face(msg, QSize(260, 172));
        const int strip = face.StripHeight();
        // The strip height follows the font, so the expectations below are worked out from it.
        // With a font height of 16 the strip is 26, Close covers x 234 to 259, Forward 221 to 233,
        // and Back ends at 220.
        EXPECT_EQ(strip, QFontMetrics(face.font()).height() + 10);
        EXPECT_EQ(face.GetAreaRect(TMsnArea::Title), QRect(0, 0, 260, strip));
        EXPECT_EQ(face.GetAreaRect(TMsnArea::Close), QRect(260 - strip, 0, strip, strip));
        // QRect::right() is the last pixel inside the rectangle, so 1 is added to compare it with
        // the left edge of the neighbour.
        EXPECT_EQ(face.GetAreaRect(TMsnArea::Forward).right() + 1, 260 - strip);
        EXPECT_EQ(face.GetAreaRect(TMsnArea::Back).right() + 1, face.GetAreaRect(TMsnArea::Forward).left());
        EXPECT_EQ(face.GetAreaRect(TMsnArea::Forward).width(), strip / 2);
        ASSERT_EQ(face.LinkCount(), c.expectedLinks);
        const QRect body = face.GetAreaRect(TMsnArea::Body);
        EXPECT_EQ(body.top(), strip);
        // The link strip takes its height from the body only if there are links; otherwise the
        // body reaches down to 172.
        EXPECT_EQ(body.bottom() + 1, c.expectedLinks ? 172 - strip : 172);
        int left = 0;
        for (int i = 0; i < c.expectedLinks; ++i) {
            const QRect link = face.GetAreaRect(TMsnArea::Link, i);
            EXPECT_EQ(link.left(), left);
            EXPECT_EQ(link.top(), 172 - strip);
            // 260 does not divide evenly by 3, so a width may differ by one pixel from 86. The
            // running left edge makes sure that no gap or overlap arises, and that the last link
            // ends at 260.
            EXPECT_NEAR(link.width(), 260 / c.expectedLinks, 1);
            left = link.right() + 1;
        }
        if (c.expectedLinks) {
            EXPECT_EQ(left, 260);
        }
        // An index just past the last link gives an empty rectangle, also when there are no links.
        EXPECT_TRUE(face.GetAreaRect(TMsnArea::Link, c.expectedLinks).isEmpty());
        // "详细..." only for an address longer than one character.
        const QRect details = face.GetAreaRect(TMsnArea::Details);
        EXPECT_EQ(!details.isEmpty(), QString::fromUtf8(c.details).size() > 1);
        if (!details.isEmpty()) {
            EXPECT_TRUE(body.contains(details));
            EXPECT_EQ(details.right(), body.right() - 6);
        }
        EXPECT_FALSE(face.grab().isNull());  // paints every part it has
    }
}

TEST_F(Notices, LongTextPagesWithoutLosingACharacter)
{
    QString text;
    // Mixes Chinese with Latin text and both kinds of line ending, so pages break in the middle of
    // paragraphs as well as at their ends.
    for (int i = 0; i < 30; ++i) text += QStringLiteral("第%1段：库存与往来账目的提醒。\r\nline %1 of the notice\n").arg(i);
    QFont font;
    const QSize size(200, 60);
    QString shown;
    int start = 0;
    int pages = 0;
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (;;) {
        ASSERT_LT(++pages, 1000);
        // The break is swapped for the line separator one character for one, so start and Length
        // count the same positions in both strings. A copy is used because replace changes the
        // string it is called on.
        const TNoticePage page = LayoutNoticePage(QString(normalised).replace(QLatin1Char('\n'), QChar::LineSeparator),
                                                  start, font, size);
        // A page of length 0 would leave start where it is, and the loop would lay out the same
        // page again.
        ASSERT_GT(page.Length, 0);
        ASSERT_LE(page.Lines.size(), size.height() / QFontMetrics(font).lineSpacing());
        QStringList lines = page.Lines;
        // The ellipsis is put in by the layout and does not belong to the text, so it is cut off
        // before the pages are joined.
        if (page.More) {
            ASSERT_TRUE(lines.last().endsWith(QChar(0x2026)));
            lines.last().chop(1);
        }
        shown += lines.join(QString());
        start += page.Length;
        if (!page.More) break;
    }
    EXPECT_GT(pages, 2);
    // The lines come without their break characters, so these are taken out of the expected text
    // too.
    EXPECT_EQ(shown, QString(normalised).remove(QLatin1Char('\n')));

    // In the window: arrows once it stands, paging back and forth by click.
    ASSERT_TRUE(m_popUp->ShowPopUp(textNotice(text)));
    TFmMSNMsg* w = m_popUp->Windows().last();
    TMsnPaintBox* face = w->ImgInfo();
    EXPECT_FALSE(face->ForwardShown());  // not while it slides
    scrollIn(w);
    EXPECT_TRUE(face->ForwardShown());
    EXPECT_FALSE(face->BackShown());
    // Kept before the click, because CurrentPage answers for the new page afterwards. The second
    // page has to start right where the first one stopped.
    const int firstLength = face->CurrentPage().Length;
    release(face, face->GetAreaRect(TMsnArea::Forward).center());
    EXPECT_EQ(face->PageIndex(), 1);
    EXPECT_EQ(face->CurrentPage().Start, firstLength);
    EXPECT_TRUE(face->BackShown());
    EXPECT_FALSE(face->grab().isNull());  // both arrows, an ellipsis
    release(face, face->GetAreaRect(TMsnArea::Back).center());
    EXPECT_EQ(face->PageIndex(), 0);
    EXPECT_EQ(w->tmrExit()->Interval(), 10000);  // the arrows are no title-bar clicks

    // A short text has no arrows.
    ASSERT_TRUE(m_popUp->ShowPopUp(textNotice(QStringLiteral("短"))));
    TFmMSNMsg* shortOne = m_popUp->Windows().last();
    scrollIn(shortOne);
    EXPECT_FALSE(shortOne->ImgInfo()->ForwardShown());
    EXPECT_FALSE(shortOne->ImgInfo()->BackShown());
}

TEST_F(Notices, IconsByKind)
{
    for (int kind : {1, 2, 3, 4, 5, 7, 8, 9, 10}) {
        SCOPED_TRACE(kind);
        EXPECT_FALSE(NoticeIcon(kind).isNull());
    }
    // Kind 6 gives the application's window icon; equal cache keys show that it is the same icon
    // and not merely one that looks alike.
    EXPECT_EQ(NoticeIcon(6).cacheKey(), QApplication::windowIcon().cacheKey());
}

TEST_F(Notices, TheTitleBarDragsTheWindow)
{
    ASSERT_TRUE(m_popUp->ShowPopUp(textNotice()));
    TFmMSNMsg* w = m_popUp->Windows().last();
    scrollIn(w);
    TMsnPaintBox* face = w->ImgInfo();
    const QPoint grip = face->GetAreaRect(TMsnArea::Title).center() - QPoint(60, 0);
    const QPoint start = w->pos();
    const QPoint global = face->mapToGlobal(grip);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(grip), QPointF(global), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(face, &press);
    // A move with the button held is reported as NoButton with LeftButton among the pressed ones.
    // The local and global positions shift by the same (-30, -40), as the window has not moved yet
    // when the event is made.
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(-30, -40)), QPointF(global + QPoint(-30, -40)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(face, &move);
    EXPECT_EQ(w->pos(), start + QPoint(-30, -40));

    // Over a link the cursor is a hand, elsewhere an arrow.
    TMSNMSG linked = textNotice(QStringLiteral("正文"), 1);
    ASSERT_TRUE(m_popUp->ShowPopUp(linked));
    TMsnPaintBox* other = m_popUp->Windows().last()->ImgInfo();
    const QPoint onLink = other->GetAreaRect(TMsnArea::Link, 0).center();
    // No button is pressed here, so the move counts as hovering and sets the cursor shape instead
    // of dragging.
    QMouseEvent hover(QEvent::MouseMove, QPointF(onLink), QPointF(other->mapToGlobal(onLink)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(other, &hover);
    EXPECT_EQ(other->cursor().shape(), Qt::PointingHandCursor);
    const QPoint onText = other->GetAreaRect(TMsnArea::Text).center();
    QMouseEvent away(QEvent::MouseMove, QPointF(onText), QPointF(other->mapToGlobal(onText)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(other, &away);
    EXPECT_EQ(other->cursor().shape(), Qt::ArrowCursor);
}

// ---------------------------------------------------------------------------
// Picture notices

namespace {

// A finished request with a chosen status and body, so a test can hand PictureReceived a reply
// without a network. Headers, status text and XML stay empty.
class TFakeRequest : public Implements<TInterfacedObject, IXMLHTTPRequest> {
public:
    ZELVO_CLASS(TFakeRequest)
    TFakeRequest(int status, QByteArray body) : m_status(status), m_body(std::move(body)) {}
    int GetReadyState() override { return 4; }
    int GetStatus() override { return m_status; }
    QString GetStatusText() override { return QString(); }
    QString GetResponseText() override { return QString::fromUtf8(m_body); }
    QByteArray GetResponseBody() override { return m_body; }
    QDomDocument GetResponseXML() override { return QDomDocument(); }
    QString GetResponseHeader(const QString&) override { return QString(); }
    QString GetAllResponseHeaders() override { return QString(); }

private:
    int m_status;
    QByteArray m_body;
};

TGIFMSG pictureNotice(const QString& url)
{
    TGIFMSG msg;
    msg.Kind = 1;
    msg.Title = QStringLiteral("图片");
    msg.PictureURL = url;
    msg.LinkCount = 1;
    msg.Links[0].Caption = QStringLiteral("查看");
    msg.Links[0].Target = QStringLiteral("zizorur:update");
    return msg;
}

}  // namespace

TEST_F(Notices, PictureArrivesOnTheMainThreadAndOpensAWindowInTheStack)
{
    webtest::THttpServer server;
    server.SetRoute("/pic.gif", 200, "image/gif", kGif.toStdString());
    ASSERT_TRUE(m_popUp->ShowPopUp(textNotice()));
    // True means that the request was started; the window follows once the picture has been
    // received.
    ASSERT_TRUE(m_popUp->ShowGIFPopUp(pictureNotice(QString::fromStdString(server.Url("/pic.gif")))));
    EXPECT_EQ(m_popUp->OpenCount(), 1);  // not before the picture is there
    ASSERT_TRUE(WaitUntil([&] { return m_popUp->OpenCount() == 2; }));
    // Gives null if the newest window is a plain text notice, so the check below also proves the
    // kind of window.
    auto* w = qobject_cast<TFmGIFMSG*>(m_popUp->Windows().last());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->SlotOffset(), 174);
    EXPECT_EQ(m_popUp->StackedHeight(), 2 * 174);
    // The slot top of the second notice is 420, and like a text notice it starts 170 pixels below
    // that, 2 pixels high.
    EXPECT_EQ(w->geometry(), QRect(748, 768 - 172 - 2 - 174 + 170, 260, 2));
    EXPECT_TRUE(w->Movie()->isValid());
    EXPECT_EQ(w->GifView()->geometry(), w->ImgInfo()->GetAreaRect(TMsnArea::Body).adjusted(2, 2, -2, -2));
    EXPECT_TRUE(w->ImgInfo()->CurrentPage().Lines.isEmpty());  // no text over the picture
    // Its link works like a text notice's.
    scrollIn(w);
    release(w->ImgInfo(), w->ImgInfo()->GetAreaRect(TMsnArea::Link, 0).center());
    EXPECT_EQ(m_links, QStringList{QStringLiteral("zizorur:update")});
}

TEST_F(Notices, PicturesThatFailAreNotTheLatestOrAreNoGifOpenNothing)
{
    webtest::THttpServer server;
    const QByteArray png = [] {
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }();
    // The PNG is announced as image/gif with status 200, so the picture data itself must be what
    // rules it out.
    server.SetRoute("/pic.png", 200, "image/gif", png.toStdString());
    for (const std::string path : {"/pic.png", "/status/404"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(m_popUp->ShowGIFPopUp(pictureNotice(QString::fromStdString(server.Url(path)))));
        // Taken right after the call, because the next picture request replaces this ID.
        const TGUID id = m_popUp->PictureRequestID();
        // Waits for the request to end, since no window will open that could be waited for.
        ASSERT_TRUE(WaitUntil([&] { return !m_web->IsRequestPending(id); }));
        EXPECT_EQ(m_popUp->OpenCount(), 0);
    }

    // Only the latest request counts, with a status of 200-300.
    ASSERT_TRUE(m_popUp->ShowGIFPopUp(pictureNotice(QStringLiteral("http://127.0.0.1:9/a.gif"))));
    const TGUID older = m_popUp->PictureRequestID();
    ASSERT_TRUE(m_popUp->ShowGIFPopUp(pictureNotice(QStringLiteral("http://127.0.0.1:9/b.gif"))));
    const TGUID latest = m_popUp->PictureRequestID();
    EXPECT_NE(older, latest);
    ComPtr<IXMLHTTPRequest> gif(new TFakeRequest(200, kGif));
    // A good picture under the older ID is dropped, and so are a missing request and status 301
    // under the latest one. These failures do not use up the latest ID, as the reply with status
    // 300 that follows still opens a window.
    m_popUp->PictureReceived(gif.get(), older);
    m_popUp->PictureReceived(nullptr, latest);
    ComPtr<IXMLHTTPRequest> redirect(new TFakeRequest(301, kGif));
    m_popUp->PictureReceived(redirect.get(), latest);
    EXPECT_EQ(m_popUp->OpenCount(), 0);
    ComPtr<IXMLHTTPRequest> edge(new TFakeRequest(300, kGif));
    m_popUp->PictureReceived(edge.get(), latest);
    EXPECT_EQ(m_popUp->OpenCount(), 1);
    m_popUp->PictureReceived(edge.get(), latest);  // the same reply twice opens one window
    EXPECT_EQ(m_popUp->OpenCount(), 1);
    // The two real requests are still on their way while the replies above are delivered by hand.
    // Waiting for both shows that their own outcome opens no further window.
    ASSERT_TRUE(WaitUntil([&] { return !m_web->IsRequestPending(older) && !m_web->IsRequestPending(latest); }));
    EXPECT_EQ(m_popUp->OpenCount(), 1);
}

TEST_F(Notices, NoRoomMeansNoPictureRequest)
{
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(m_popUp->ShowPopUp(textNotice()));
    int requests = 0;
    TNoticeEnvironment env;
    env.WorkArea = [this] { return m_workArea; };
    env.NewTimer = [] { return std::make_unique<TManualTimer>(); };
    env.WebConnection = [&] {
        // Counts how often the connection is asked for, so 0 proves that the room is checked
        // before the web is touched.
        ++requests;
        return m_web;
    };
    // A second object with a stack of its own: the four notices in m_popUp take no room from it,
    // and it has to be filled separately.
    TMSNPopUp full(nullptr, env);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(full.ShowPopUp(textNotice()));
    EXPECT_FALSE(full.ShowGIFPopUp(pictureNotice(QStringLiteral("http://127.0.0.1:9/a.gif"))));
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(full.PictureRequestID().isNull());
}

TEST(NoticeProgram, NoticesOpenThroughTheProgramAndTheirProgramLinksReachIt)
{
    ComPtr<TUpgradeTestProgam> program = NewUpgradeProgram();
    // Declared outside the inner block so that it can still be checked after the program has been
    // released.
    QPointer<TFmMSNMsg> w;
    {
        TScopedProgram scoped(program.get());
        TMSNMSG msg = textNotice();
        msg.LinkCount = 1;
        // Here the part after the prefix is in capitals and still starts the wizard, so case
        // matters for the prefix but not for this command.
        msg.Links[0].Target = QStringLiteral("zizorur:UPDATE");
        ASSERT_TRUE(program->ShowPopUp(msg));
        TMSNPopUp* popUp = program->PopUp();
        ASSERT_EQ(popUp->Windows().size(), 1);
        w = popUp->Windows().first();
        w->AreaClick(msg.Links[0].Target);
        EXPECT_EQ(program->Wizards, 1);
        // A record's link with no account book open says so.
        plat::ScriptedMessageBoxes boxes;
        w->AreaClick(QStringLiteral("zizorur:{5E1D3C27-9A41-4F0B-8C6E-2D7F90B1A3C4}"));
        // Still 1: a link to a record does not start the wizard a second time.
        EXPECT_EQ(program->Wizards, 1);
        ASSERT_EQ(boxes.count(), 1) << "the click said nothing";
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("帐套"))) << qPrintable(boxes.last().text);
        EXPECT_FALSE(w->IsClosed());
    }
    // The notices go with the program object.
    program = nullptr;
    EXPECT_TRUE(w.isNull());
}

}  // namespace MSNPopUpTestFile
