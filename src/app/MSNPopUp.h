#pragma once

// TMSNPopUp: the notice component. Text notices (TFmMSNMsg) and picture
// notices (TFmGIFMSG) slide up from the lower right corner of the work area,
// stack above each other while any is open, stay about ten seconds (longer
// while the mouse rests on them or after a click) and slide away.
//
// Links: "zizorur:" links go to OnURLClick (the program object), http and
// https links to the browser; any other text is ignored - a notice comes from
// the web and must not open files or start programs.
//
// Picture notices fetch their GIF through the program's web client, whose
// worker thread only waits for the reply; every window is made and driven on
// the main thread.

#include <functional>
#include <memory>

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QUrl>

#include "interfaces/AppInterfaces.h"
#include "core/ComObject.h"

class TFmMSNMsg;
struct IXMLHTTPRequest;

// A timer as the windows use it: an interval that stays when the timer is
// off, and changing it while the timer runs starts the wait again. Tests
// drive timers of their own by hand instead of waiting.
class TNoticeTimer {
public:
    virtual ~TNoticeTimer() = default;
    virtual void SetInterval(int ms) = 0;
    virtual int Interval() const = 0;
    virtual void SetEnabled(bool on) = 0;
    virtual bool Enabled() const = 0;
    std::function<void()> OnTimer;
};

// What the notices take from their surroundings; an empty member means the
// real one.
struct TNoticeEnvironment {
    // The screen area not covered by the task bar (the primary screen's
    // available geometry).
    std::function<QRect()> WorkArea;
    std::function<QPoint()> CursorPos;
    std::function<std::unique_ptr<TNoticeTimer>()> NewTimer;
    // The browser, for http and https links.
    std::function<bool(const QUrl&)> OpenUrl;
    // The web client of picture requests (the program's).
    std::function<ComPtr<IWebSVRConnection>()> WebConnection;
};

// The account book a notice was shown for: its links name records of that
// book alone. Empty when no book was open.
struct TNoticeSource {
    // The book's address (its connection string) and caption.
    QString Book;
    QString Caption;
};

class TMSNPopUp : public QObject {
    Q_OBJECT
public:
    explicit TMSNPopUp(QObject* owner = nullptr, TNoticeEnvironment environment = {});
    // Closes the notices still open; a picture arriving later is dropped.
    ~TMSNPopUp() override;

    // Window size and the distances from the work area's right and bottom
    // edges. TimeOut and ScrollSpeed are kept for their callers; the windows
    // scroll every 25 ms and stay 10 s whatever they say.
    int Width = 260;
    int Height = 172;
    int PopupStartX = 16;
    int PopupStartY = 2;
    int TimeOut = 20;
    int ScrollSpeed = 9;
    // A "zizorur:" link was clicked in a notice window.
    std::function<void(QObject* window, const QString& link)> OnURLClick;
    // The book open now; a notice keeps the one it was shown for (a picture
    // notice the one its picture was asked for). None: no book.
    std::function<TNoticeSource()> CurrentSource;

    // False, and nothing shown or queued, when no further notice fits.
    bool ShowPopUp(const TMSNMSG& msg);
    // False when no notice fits or there is no web client; otherwise the
    // picture is requested and the window opens when it arrives.
    bool ShowGIFPopUp(const TGIFMSG& msg);
    // The picture request's completion: only the latest request counts, with
    // a status of 200-300 and a GIF body; room is not tested again.
    void PictureReceived(IXMLHTTPRequest* request, const TGUID& requestID);

    // With no notice open the stack starts again at the bottom.
    bool HasRoom();
    QPoint GetShowPosition();

    int OpenCount() const { return m_openCount; }
    int StackedHeight() const { return m_stackedHeight; }
    TGUID PictureRequestID() const { return m_pictureRequest; }
    // The windows not yet closed, oldest first.
    QList<TFmMSNMsg*> Windows() const;

    // For the windows.
    QRect WorkArea() const;
    QPoint CursorPos() const;
    std::unique_ptr<TNoticeTimer> NewTimer() const;
    bool OpenUrl(const QUrl& url) const;
    void WindowClosed(TFmMSNMsg* window);

private:
    void open(TFmMSNMsg* window);

    TNoticeEnvironment m_env;
    int m_openCount = 0;
    int m_stackedHeight = 0;
    TNoticeSource currentSource() const;

    TGIFMSG m_pendingPicture;
    TNoticeSource m_pendingSource;
    TGUID m_pictureRequest;
    QList<QPointer<TFmMSNMsg>> m_windows;
};

// A timer over QTimer (the real one).
std::unique_ptr<TNoticeTimer> NewQtNoticeTimer();
