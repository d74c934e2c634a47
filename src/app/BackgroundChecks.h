#pragma once

// The background checks: idle tasks that talk to the makers' web services
// or to the user without blocking the user. Each is a small state machine
// that takes one step per turn of the idle scheduler, starts its web request
// asynchronously and looks at the answer on a later turn.
//
//  - TIdleUpgrade: the upgrade check, once per run (program object).
//  - TIdleCheckInfo: the information-centre notices of an account book,
//    hourly while the book is open.
//  - TIdleSmartHelp: the password reminder, once a user is logged in
//    (program object).
//
// A failed request is sent again, but not on the very next turn: the wait
// before the next try doubles from one minute up to an hour, so an
// unreachable service is not asked twice a second.

#include <functional>
#include <memory>

#include <QDomDocument>
#include <QList>
#include <QString>

#include "app/IdleScheduler.h"
#include "app/WebSVRConnection.h"
#include "core/DateTime.h"

struct IProgram;

// What the checks take from the machine; tests put their own in place.
struct TBackgroundEnvironment {
    // The machine has a network connection (default: IsInternetConnected).
    std::function<bool()> IsConnected;
    // A uniform random number 0 <= n < bound (default: the global generator).
    std::function<int(int bound)> Random;
};
// Replaces the environment; members left empty mean the real ones. Returns
// the one before.
TBackgroundEnvironment SetBackgroundEnvironment(TBackgroundEnvironment env);

// The retry wait of a failed request: one minute, doubled at every further
// failure up to an hour; a success starts again at one minute.
class TRequestBackOff {
public:
    static constexpr uint32_t kFirstWait = 60000;
    static constexpr uint32_t kLongestWait = 3600000;
    void Failed();
    void Succeeded() { m_wait = 0; }
    // No failure is waiting out its time.
    bool MaySend() const;
    uint32_t Wait() const { return m_wait; }

private:
    uint32_t m_wait = 0;
    uint32_t m_failedAt = 0;
};

// The base of the three checks: the shared network step and the request
// state (received / pending) with its completion guarded against the task
// going away before the reply comes.
class TBackgroundCheck : public TIdleAdviseSink {
public:
    explicit TBackgroundCheck(IInterface* controller);
    ~TBackgroundCheck() override;

    bool ReplyReceived() const { return m_received; }
    bool RequestPending() const { return m_pending; }
    const TRequestBackOff& BackOff() const { return m_backOff; }

protected:
    // True when the machine is on line; the system's work-offline mode is
    // then switched off.
    static bool CheckNetwork();
    // Starts an asynchronous GET through the program's web client; the
    // completion runs OnReply on the main thread while the task lives.
    void StartRequest(IProgram* program, const QString& url, TThreadPriority priority);
    // Decides about the reply: true when it is usable (then received).
    virtual bool OnReply(IXMLHTTPRequest* request) = 0;
    // The step that waits for the reply: received -> received, pending ->
    // pending, failed -> sendState once the back-off allows.
    int32_t AwaitReply(int32_t state, int32_t receivedState, int32_t sendState);

private:
    bool m_received = false;
    bool m_pending = false;
    TRequestBackOff m_backOff;
    std::shared_ptr<TBackgroundCheck*> m_alive;
};

// The upgrade check. Controller: the program object (IProgram).
class TIdleUpgrade : public TBackgroundCheck {
public:
    ZELVO_CLASS(TIdleUpgrade)
    explicit TIdleUpgrade(IInterface* program) : TBackgroundCheck(program) {}

    QString GetCaption() override;
    uint8_t GetPriorityClass() override { return 3; }
    const TVersionInformation& VersionInformation() const { return m_info; }
    // The replied Version element as XML.
    const QString& VersionXml() const { return m_versionXml; }

protected:
    int32_t DoStep(int32_t state) override;
    bool OnReply(IXMLHTTPRequest* request) override;

private:
    ComPtr<IProgram> program();
    // The reply speaks of this program and of a newer version than its own.
    bool announcesNewVersion();
    // The open book keeps the upgrade information as a stored value.
    void storeInBook(IProgram* program);
    void showNotice(IProgram* program);

    TVersionInformation m_info;
    QString m_versionXml;
};

// One notice of the information centre's list.
struct TInfoItem {
    TGUID IID;
    TDateTime EstablishTime;
    QString Publish;
    QString InfoType;
    QString Catalog;
    QString Title;
    QString Text;
    QString Html;
    QString Xml;
    QString HrefText;
};

// The information-centre notices. Controller: the account book.
class TIdleCheckInfo : public TBackgroundCheck {
public:
    ZELVO_CLASS(TIdleCheckInfo)
    // A negative delay becomes one to five whole minutes. The address is
    // asked of `url` as the first request is sent, and kept: it carries the
    // computer's hash code, which reads the disk and the memory, work a
    // log-in need not wait for.
    TIdleCheckInfo(IInterface* book, std::function<QString()> url, bool once, int32_t delay);

    QString GetCaption() override;
    uint8_t GetPriorityClass() override { return 3; }
    int32_t Delay() const { return m_delay; }

    // The item at the current index; false when none is left.
    bool ReadItem(TInfoItem& item) const;
    // The notices an item makes.
    static TMSNMSG FillNotice(const TInfoItem& item);
    static TGIFMSG FillPictureNotice(const TInfoItem& item);
    // The links of a link text (at most three); the count taken.
    static int FillLinks(const QString& hrefText, std::array<TMSNLink, 3>& links);

protected:
    int32_t DoStep(int32_t state) override;
    bool OnReply(IXMLHTTPRequest* request) override;

private:
    std::function<QString()> m_urlOf;
    QString m_url;
    bool m_once;
    int32_t m_delay;
    uint32_t m_startTick = 0;
    uint32_t m_wait = 0;
    uint32_t m_endTick = 0;
    QDomDocument m_reply;
    int m_index = 0;
};

// The password reminder. Controller: the program object.
class TIdleSmartHelp : public TIdleAdviseSink {
public:
    ZELVO_CLASS(TIdleSmartHelp)
    // A negative delay becomes one to five whole minutes.
    TIdleSmartHelp(IInterface* program, bool once, int32_t delay);

    QString GetCaption() override;
    uint8_t GetPriorityClass() override { return 3; }
    // The reminder's link: the current user's change-password dialog.
    static void ChangePasswordClick();

protected:
    int32_t DoStep(int32_t state) override;

private:
    bool m_once;
    int32_t m_delay;
    uint32_t m_startTick = 0;
    uint32_t m_wait = 0;
    uint32_t m_endTick = 0;
};

// The program's own checks (upgrade and password reminder), made and queued
// at start-up and taken out at the end of the run.
class TProgramBackgroundChecks {
public:
    explicit TProgramBackgroundChecks(IProgram* program);
    ~TProgramBackgroundChecks();
    TIdleUpgrade* Upgrade() const { return m_upgrade.get(); }
    TIdleSmartHelp* SmartHelp() const { return m_smartHelp.get(); }

private:
    std::unique_ptr<TIdleUpgrade> m_upgrade;
    std::unique_ptr<TIdleSmartHelp> m_smartHelp;
};

// The makers' feedback list: the "/root/Item" elements of the node as
// records, in order.
QList<TFeedBackData> ReadFeedBackList(const QDomNode& node);
