/*
 * Runs a notice window through its life with three timers, one phase handing over to the next:
 * scrollIn grows it to full height, displayEnded waits out the reading time, scrollOut shrinks it
 * and ends in Close. The painted face supplies the areas that Click tests, and AreaClick decides
 * where a link may lead. The pop-up component is told once when a counted window closes, and its
 * pointer may become null during the window's life, so it is tested before use. The GIF variant
 * lays a running movie over the same face.
 */
#include "app/FmMSNMsg.h"

#include <algorithm>
#include <climits>

#include <QBuffer>
#include <QCloseEvent>
#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QUrl>

#include "app/MSNPopUp.h"
#include "app/MsnPaintBox.h"

namespace {

constexpr int kScrollInterval = 25;
constexpr int kFirstDisplay = 10000;
constexpr int kDisplayWhileMouseRests = 5000;
constexpr int kStartHeight = 2;

const QString& programScheme()
{
    static const QString scheme = QStringLiteral("zizorur:");
    return scheme;
}

}  // namespace

TFmMSNMsg::TFmMSNMsg(TMSNPopUp* popUp, const TMSNMSG& msg)
    : TFmMSNMsg(popUp, new TMsnPaintBox(msg, QSize(popUp->Width, popUp->Height)))
{
}

// The component must not be null here, since the timers come from it; the later null tests serve
// windows detached afterwards. The face becomes a child of the window, which then owns it.
TFmMSNMsg::TFmMSNMsg(TMSNPopUp* popUp, TMsnPaintBox* face)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_popUp(popUp),
      m_imgInfo(face),
      m_fullHeight(face->height())
{
    setObjectName(QStringLiteral("FmMSNMsg"));
    // A notice must never take the focus from what the user is typing into.
    setAttribute(Qt::WA_ShowWithoutActivating);
    face->setParent(this);
    face->move(0, 0);
    resize(face->width(), m_fullHeight);

    m_tmrExit = popUp->NewTimer();
    m_tmrExit->SetInterval(kFirstDisplay);
    m_tmrExit->OnTimer = [this] { displayEnded(); };
    m_tmrScroll = popUp->NewTimer();
    m_tmrScroll->SetInterval(kScrollInterval);
    m_tmrScroll->OnTimer = [this] { scrollIn(); };
    m_tmrScrollDown = popUp->NewTimer();
    m_tmrScrollDown->SetInterval(kScrollInterval);
    m_tmrScrollDown->OnTimer = [this] { scrollOut(); };
}

TFmMSNMsg::~TFmMSNMsg()
{
    // Freed without being closed (the component going): stop the timers
    // before the callbacks' object goes.
    for (TNoticeTimer* timer : {m_tmrExit.get(), m_tmrScroll.get(), m_tmrScrollDown.get()}) {
        timer->SetEnabled(false);
        timer->OnTimer = nullptr;
    }
    // A window that went through Close has already reported itself, and one never shown was never
    // counted, so neither is reported here.
    if (!m_closed && m_counted && m_popUp) m_popUp->WindowClosed(this);
}

bool TFmMSNMsg::IsScrolling() const { return m_tmrScroll->Enabled() || m_tmrScrollDown->Enabled(); }

void TFmMSNMsg::ShowAt(const QPoint& position)
{
    m_imgInfo->ResetPage();
    m_counted = true;
    m_slotOffset = m_popUp ? m_popUp->StackedHeight() : 0;
    // The bottom edge starts where the full window's will be, so the notice seems to rise out of
    // it.
    setGeometry(position.x(), position.y() + m_fullHeight - kStartHeight, width(), kStartHeight);
    m_tmrScroll->SetEnabled(true);
    show();
}

void TFmMSNMsg::scrollIn()
{
    const QRect g = geometry();
    // Top and height change by the same step, which keeps the bottom edge still. With a full
    // height of 100 the heights run 2, 7, up to 97; 97 + 5 is no longer below 100, so the last
    // step sets the exact size instead.
    if (g.height() + m_scrollStep < m_fullHeight) {
        setGeometry(g.x(), g.y() - m_scrollStep, g.width(), g.height() + m_scrollStep);
        return;
    }
    // In: the full height at the top of the slot, whatever the steps came to.
    const QRect area = m_popUp ? m_popUp->WorkArea() : QRect(g.x(), 0, g.width(), g.bottom() + 1);
    const int startY = m_popUp ? m_popUp->PopupStartY : 0;
    // The slot is measured from the bottom of the work area: with area height 1040, start 0, full
    // height 116 and offset 116, the top is 1040 - 0 - 116 - 116 = 808.
    setGeometry(g.x(), area.y() + area.height() - startY - m_fullHeight - m_slotOffset, g.width(), m_fullHeight);
    m_tmrScroll->SetEnabled(false);
    m_tmrExit->SetEnabled(true);
    m_imgInfo->update();
}

void TFmMSNMsg::displayEnded()
{
    if (m_popUp && geometry().contains(m_popUp->CursorPos())) {
        // The mouse rests on the notice: another five seconds.
        m_tmrExit->SetInterval(kDisplayWhileMouseRests);
        return;
    }
    m_tmrExit->SetEnabled(false);
    m_tmrScrollDown->SetEnabled(true);
    m_imgInfo->update();
}

void TFmMSNMsg::scrollOut()
{
    const QRect g = geometry();
    // The height must stay above zero: at 5 with a step of 5 the window closes rather than taking
    // an empty size.
    if (g.height() - m_scrollStep > 0) {
        setGeometry(g.x(), g.y() + m_scrollStep, g.width(), g.height() - m_scrollStep);
        return;
    }
    Close();
}

void TFmMSNMsg::lengthenDisplay(int factor)
{
    // Factors build on the current interval: a title click makes 10000 into 30000, and a click
    // elsewhere then makes 60000. The product is taken in 64 bits and capped, so repeated clicks
    // can't overflow the int.
    const qint64 longer = qint64(m_tmrExit->Interval()) * factor;
    m_tmrExit->SetInterval(int(std::min<qint64>(longer, INT_MAX)));
}

void TFmMSNMsg::Close()
{
    if (m_closed) return;
    // Set before anything else is called, so a call that comes back into Close returns at once and
    // the count can't drop twice.
    m_closed = true;
    for (TNoticeTimer* timer : {m_tmrExit.get(), m_tmrScroll.get(), m_tmrScrollDown.get()}) timer->SetEnabled(false);
    hide();
    if (m_counted) {
        m_counted = false;
        if (m_popUp) m_popUp->WindowClosed(this);
    }
    // Deletion waits for the event loop because Close also runs inside this window's own timer
    // callbacks and click handling.
    deleteLater();
}

void TFmMSNMsg::closeEvent(QCloseEvent* event)
{
    event->accept();
    Close();
}

void TFmMSNMsg::Click(const QPoint& point)
{
    TMsnPaintBox* face = m_imgInfo;
    if (face->GetAreaRect(TMsnArea::Close).contains(point)) {
        Close();
        return;
    }
    // A hidden arrow doesn't take the click; the point goes on to the later tests and may end up
    // lengthening the display.
    if (face->ForwardShown() && face->GetAreaRect(TMsnArea::Forward).contains(point)) {
        face->NextPage();
        return;
    }
    if (face->BackShown() && face->GetAreaRect(TMsnArea::Back).contains(point)) {
        face->PriorPage();
        return;
    }
    if (face->GetAreaRect(TMsnArea::Title).contains(point)) {
        lengthenDisplay(3);
        return;
    }
    for (int i = 0; i < face->LinkCount(); ++i) {
        if (!face->GetAreaRect(TMsnArea::Link, i).contains(point)) continue;
        // A copy: the click method may do anything, this window's end included.
        const TMSNLink link = face->Msg().Links[size_t(i)];
        // A link's own method takes precedence over its target. Return right after it, without
        // touching members, as the window may be gone.
        if (link.OnClick) link.OnClick();
        else AreaClick(link.Target);
        return;
    }
    if (face->GetAreaRect(TMsnArea::Details).contains(point)) {
        AreaClick(face->Msg().DetailsURL);
        return;
    }
    lengthenDisplay(2);
}

void TFmMSNMsg::AreaClick(const QString& text)
{
    if (!m_popUp || text.isEmpty()) return;
    if (text.startsWith(programScheme(), Qt::CaseSensitive)) {
        // A copy keeps the callable alive even if the handler replaces the component's own.
        const auto handler = m_popUp->OnURLClick;
        if (handler) handler(this, text);
        return;
    }
    // Notices come from the web: only web pages may open from them, never a
    // file, a program or another scheme's handler.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The host test turns away addresses such as "http:page", which have an accepted scheme but
    // name no server.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    m_popUp->OpenUrl(url);
}

// --- picture notices ----------------------------------------------------------------

bool IsGifPicture(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return false;
    // The format test looks at the content's signature; the read below also decodes a frame, so
    // data with a GIF header but no loadable picture is refused.
    if (QImageReader::imageFormat(&buffer) != "gif") return false;
    // The second reader must start at the first byte, wherever the format test left the buffer.
    buffer.seek(0);
    QImageReader reader(&buffer, "gif");
    return !reader.read().isNull();
}

TFmGIFMSG::TFmGIFMSG(TMSNPopUp* popUp, const TGIFMSG& msg, const QByteArray& picture)
    : TFmMSNMsg(popUp, new TGIFPaintBox(msg, QSize(popUp->Width, popUp->Height)))
{
    setObjectName(QStringLiteral("FmGIFMSG"));
    m_buffer = new QBuffer(this);
    m_buffer->setData(picture);
    m_buffer->open(QIODevice::ReadOnly);
    // The movie reads from the buffer as it plays, so the buffer has to be filled, open and alive
    // for as long as the movie is.
    m_movie = new QMovie(m_buffer, "gif", this);
    m_gifView = new QLabel(ImgInfo());
    m_gifView->setObjectName(QStringLiteral("GifView"));
    // Clicks on the picture count as clicks on the notice.
    m_gifView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_gifView->setAlignment(Qt::AlignCenter);
    m_gifView->setGeometry(ImgInfo()->GetAreaRect(TMsnArea::Body).adjusted(2, 2, -2, -2));
    m_gifView->setMovie(m_movie);
    m_movie->start();
}

TFmGIFMSG::~TFmGIFMSG()
{
    // The movie reads from the buffer: it goes first.
    m_movie->stop();
    m_gifView->setMovie(nullptr);
    // Deleting the movie here also takes it off the window's child list, so QObject won't delete
    // it again.
    delete m_movie;
}
