/*
 * Opens notice windows in a stack that grows upward from the lower right corner of the work area.
 * A text notice opens at once when HasRoom agrees; a picture notice first requests its GIF, and
 * PictureReceived opens the window when the matching reply arrives. Both end in open, which raises
 * m_openCount and m_stackedHeight together. WindowClosed lowers only the count, and HasRoom clears
 * the height once that count is zero.
 */
#include "app/MSNPopUp.h"

#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "app/FmMSNMsg.h"
#include "interfaces/Program.h"
#include "app/WebSVRConnection.h"

namespace {

// The lambda looks OnTimer up at each timeout, so it may be set or replaced after the timer is
// made.
class TQtNoticeTimer : public TNoticeTimer {
public:
    TQtNoticeTimer()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (OnTimer) OnTimer();
        });
    }
    void SetInterval(int ms) override { m_timer.setInterval(ms); }
    int Interval() const override { return m_timer.interval(); }
    void SetEnabled(bool on) override
    {
        // Starting a running QTimer would begin its wait again, so switching on twice leaves the
        // current wait alone.
        if (!on) m_timer.stop();
        else if (!m_timer.isActive()) m_timer.start();
    }
    bool Enabled() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

}  // namespace

std::unique_ptr<TNoticeTimer> NewQtNoticeTimer() { return std::make_unique<TQtNoticeTimer>(); }

TMSNPopUp::TMSNPopUp(QObject* owner, TNoticeEnvironment environment) : QObject(owner), m_env(std::move(environment))
{
    setObjectName(QStringLiteral("MSNPopUp"));
}

TMSNPopUp::~TMSNPopUp()
{
    // A QPointer turns null when its window is deleted elsewhere, so no window is deleted twice.
    for (const QPointer<TFmMSNMsg>& window : m_windows) {
        if (!window) continue;
        window->DetachFromPopUp();
        delete window.data();
    }
}

QList<TFmMSNMsg*> TMSNPopUp::Windows() const
{
    QList<TFmMSNMsg*> open;
    for (const QPointer<TFmMSNMsg>& window : m_windows) {
        if (window && !window->IsClosed()) open.append(window.data());
    }
    return open;
}

QRect TMSNPopUp::WorkArea() const
{
    if (m_env.WorkArea) return m_env.WorkArea();
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QPoint TMSNPopUp::CursorPos() const { return m_env.CursorPos ? m_env.CursorPos() : QCursor::pos(); }

std::unique_ptr<TNoticeTimer> TMSNPopUp::NewTimer() const
{
    return m_env.NewTimer ? m_env.NewTimer() : NewQtNoticeTimer();
}

bool TMSNPopUp::OpenUrl(const QUrl& url) const
{
    return m_env.OpenUrl ? m_env.OpenUrl(url) : QDesktopServices::openUrl(url);
}

bool TMSNPopUp::HasRoom()
{
    if (m_openCount == 0) {
        m_stackedHeight = 0;
        return true;
    }
    const QRect area = WorkArea();
    // With a work area 1040 high from y 0 and windows of full height 172, five fit: four take 696
    // and leave 170 after the fifth, while a sixth would give -4.
    return area.y() + area.height() - m_stackedHeight - Height - PopupStartY >= 0;
}

QPoint TMSNPopUp::GetShowPosition()
{
    const QRect area = WorkArea();
    return QPoint(area.x() + area.width() - Width - PopupStartX,
                  area.y() + area.height() - Height - PopupStartY - m_stackedHeight);
}

void TMSNPopUp::open(TFmMSNMsg* window)
{
    ++m_openCount;
    m_windows.removeIf([](const QPointer<TFmMSNMsg>& w) { return w.isNull(); });
    m_windows.append(window);
    // The position depends on the height of the earlier windows, so this window's own height is
    // added only afterwards.
    window->ShowAt(GetShowPosition());
    m_stackedHeight += window->FullHeight() + 2;
}

TNoticeSource TMSNPopUp::currentSource() const { return CurrentSource ? CurrentSource() : TNoticeSource(); }

bool TMSNPopUp::ShowPopUp(const TMSNMSG& msg)
{
    if (!HasRoom()) return false;
    auto* window = new TFmMSNMsg(this, msg);
    window->SetSource(currentSource());
    open(window);
    return true;
}

bool TMSNPopUp::ShowGIFPopUp(const TGIFMSG& msg)
{
    if (!HasRoom()) return false;
    ComPtr<IWebSVRConnection> web =
        m_env.WebConnection ? m_env.WebConnection() : (Program() ? Program()->GetWebConnection() : nullptr);
    if (!web) return false;
    m_pendingPicture = msg;
    m_pendingSource = currentSource();
    // A newer request supersedes one whose reply has not come yet.
    m_pictureRequest = TGUID::create();
    // The reply can outlive the component; the QPointer is then null and the callback does
    // nothing.
    QPointer<TMSNPopUp> self(this);
    TGUID started;
    web->GetAsync(
        msg.PictureURL, m_pictureRequest,
        [self](IXMLHTTPRequest* request, const TGUID& id) {
            if (self) self->PictureReceived(request, id);
        },
        tpNormal, started);
    return true;
}

void TMSNPopUp::PictureReceived(IXMLHTTPRequest* request, const TGUID& requestID)
{
    if (!IsUsableReply(request) || requestID != m_pictureRequest) return;
    const QByteArray picture = request->GetResponseBody();
    if (!IsGifPicture(picture)) return;
    // This reply is used up; a repeated completion opens nothing.
    m_pictureRequest = TGUID();
    auto* window = new TFmGIFMSG(this, m_pendingPicture, picture);
    window->SetSource(m_pendingSource);
    open(window);
}

void TMSNPopUp::WindowClosed(TFmMSNMsg* window)
{
    // The stacked height stays: when the lower of two windows closes, the next one still goes
    // above the upper.
    if (m_openCount > 0) --m_openCount;
    m_windows.removeAll(QPointer<TFmMSNMsg>(window));
}
