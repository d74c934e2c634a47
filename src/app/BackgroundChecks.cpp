/*
 * Drives the program's background work as step machines: DoStep receives the current state, does
 * one short piece of work and returns the next state, or -1 to leave. Two of the tasks fetch XML
 * over the web: StartRequest sends without blocking, the reply callback stores the result through
 * OnReply, and later steps poll it with AwaitReply, which feeds the back-off on failure. The
 * upgrade task then writes a file, updates the open book and shows a notice, while the information
 * task shows one notice per step. The password reminder sends no request and reads the open book's
 * current user. Waits are measured on the tick count, and the connection test and random draw can
 * be replaced through a shared environment.
 */
#include "app/BackgroundChecks.h"

#include <algorithm>
#include <utility>

#include <QDir>
#include <QRandomGenerator>

#include "interfaces/Program.h"
#include "app/UpgradeInfo.h"
#include "app/WebSVRConnection.h"
#include "core/Clock.h"
#include "core/Format.h"
#include "core/SystemState.h"
#include "platform/PrivateFolder.h"
#include "interfaces/DataInterfaces.h"

namespace {

// The one environment shared by these checks, created on first use and returned by reference so
// that SetBackgroundEnvironment can swap it in place.
TBackgroundEnvironment& environment()
{
    static TBackgroundEnvironment env;
    return env;
}

// A hook set in the environment takes precedence; an empty one falls back to the platform's own
// connection test.
bool isConnected()
{
    const auto& f = environment().IsConnected;
    return f ? f() : IsInternetConnected();
}

// One to five whole minutes for a negative delay.
uint32_t effectiveDelay(int32_t delay)
{
    // Zero and positive delays pass through as milliseconds.
    if (delay >= 0) return uint32_t(delay);
    const auto& f = environment().Random;
    // The draw is 0 to 4, so adding one gives 60000 to 300000 ms; a draw of 2 gives 180000. A hook
    // in place of the generator has to keep to the same range.
    const int n = f ? f(5) : int(QRandomGenerator::global()->bounded(5));
    return uint32_t(n + 1) * 60000u;
}

// "now - start > wait" on the wrapping tick count.
bool waited(uint32_t start, uint32_t wait) { return GetTickCount() - start > wait; }

// The main window's open account book, when there is one whose session's
// log-in row is known to be written: a window shows a book while its row is
// still being written, and no check may act on that session meanwhile.
ComPtr<ISqlAccountBookElement> openBook()
{
    // Each link of the chain may be null, and a null anywhere ends in a null book, so callers need
    // a single test.
    IProgram* program = Program();
    ComPtr<IAccountBookWindow> window = program ? program->GetMainWindow() : nullptr;
    ComPtr<ISqlAccountBookElement> book = window ? window->GetAccountBook() : nullptr;
    return book && !book->LoginRowPending() ? book : nullptr;
}

// Accepts a null book. A connection whose server kind is 0 counts as no server connection.
bool hasServerConnection(ISqlAccountBookElement* book)
{
    ComPtr<ISqlDataConn> conn = book ? book->GetDataConn() : nullptr;
    return conn && conn->GetServerKind() != 0;
}

// The element's text, or empty when the element is missing.
QString childText(const QDomElement& parent, const QString& name)
{
    return parent.firstChildElement(name).text();
}

// Takes the document itself or a node inside it. A null node ends as a null document, from which
// rootItems returns an empty list.
QDomDocument documentOf(const QDomNode& node)
{
    return node.isDocument() ? node.toDocument() : node.ownerDocument();
}

// The "/root/Item" elements of a node's document, in order.
QList<QDomElement> rootItems(const QDomNode& node)
{
    QList<QDomElement> items;
    const QDomElement root = documentOf(node).documentElement();
    if (root.tagName() != QLatin1String("root")) return items;
    for (QDomElement e = root.firstChildElement(QStringLiteral("Item")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("Item")))
        items << e;
    return items;
}

}  // namespace

// Returns the previous environment, so a caller can put it back afterwards.
TBackgroundEnvironment SetBackgroundEnvironment(TBackgroundEnvironment env)
{
    return std::exchange(environment(), std::move(env));
}

// --- back-off --------------------------------------------------------------------------------

void TRequestBackOff::Failed()
{
    // A wait of 0 means no failure is outstanding. The first failure sets kFirstWait and each
    // further one doubles it up to kLongestWait, so the sequence runs once, twice, four times the
    // first wait until capped.
    m_wait = m_wait == 0 ? kFirstWait : std::min(m_wait * 2, kLongestWait);
    m_failedAt = GetTickCount();
}

// The unsigned subtraction stays right when the tick count wraps: a failure at 0xFFFFFF00 seen at
// 0x00000100 gives 0x200, or 512 ms elapsed.
bool TRequestBackOff::MaySend() const { return m_wait == 0 || GetTickCount() - m_failedAt >= m_wait; }

// --- TBackgroundCheck -------------------------------------------------------------------------

TBackgroundCheck::TBackgroundCheck(IInterface* controller)
    : TIdleAdviseSink(controller), m_alive(std::make_shared<TBackgroundCheck*>(this))
{
}

// A reply that comes after the task went finds the token gone.
TBackgroundCheck::~TBackgroundCheck() = default;

// Finding a connection also ends offline mode, so the request that follows isn't held to it.
// Without a connection the offline setting is left as it was.
bool TBackgroundCheck::CheckNetwork()
{
    if (!isConnected()) return false;
    if (IsWorkOffline()) SetWorkOffline(false);
    return true;
}

void TBackgroundCheck::StartRequest(IProgram* program, const QString& url, TThreadPriority priority)
{
    // Both flags are set before the request goes out, so a callback that runs early isn't
    // overwritten. With no web connection both end up false, which AwaitReply treats as a failed
    // request.
    m_received = false;
    m_pending = true;
    ComPtr<IWebSVRConnection> web = program ? program->GetWebConnection() : nullptr;
    if (!web) {
        m_pending = false;
        return;
    }
    // The callback must hold the token weakly: a shared copy would keep the token alive past the
    // task and leave its raw pointer dangling.
    std::weak_ptr<TBackgroundCheck*> alive = m_alive;
    TGUID id;
    web->GetAsync(
        url, TGUID(),
        [alive](IXMLHTTPRequest* request, const TGUID&) {
            std::shared_ptr<TBackgroundCheck*> self = alive.lock();
            if (!self) return;
            (*self)->m_received = (*self)->OnReply(request);
            (*self)->m_pending = false;
        },
        priority, id);
}

// Turns the two request flags into a state. A usable reply clears the back-off and gives
// receivedState; a request still pending stays in state; one that finished without a usable reply
// lengthens the back-off and returns to sendState.
int32_t TBackgroundCheck::AwaitReply(int32_t state, int32_t receivedState, int32_t sendState)
{
    if (m_received) {
        m_backOff.Succeeded();
        return receivedState;
    }
    if (m_pending) return state;
    m_backOff.Failed();
    return sendState;
}

// --- TIdleUpgrade -----------------------------------------------------------------------------

QString TIdleUpgrade::GetCaption()
{
    switch (State()) {
    case 0: return QStringLiteral("检查是否后台升级");
    case 1: return QStringLiteral("检查网络状况");
    case 2: return QStringLiteral("发送升级信息");
    case 3: return QStringLiteral("联网检查升级信息");
    case 4: return QStringLiteral("升级信息检查完毕");
    default: return QStringLiteral("退出");
    }
}

// Queried afresh from the controller at each use; a null result makes DoStep leave.
ComPtr<IProgram> TIdleUpgrade::program() { return query<IProgram>(Controller()); }

int32_t TIdleUpgrade::DoStep(int32_t state)
{
    ComPtr<IProgram> prog = program();
    if (!prog) return -1;
    switch (state) {
    case 0: {
        ComPtr<IProgramOption> option = prog->GetOption();
        return option && option->IsBackgroundUpgradeOn() ? 1 : -1;
    }
    case 1:
        // Stays in state 1 until a connection is found.
        return CheckNetwork() ? 2 : 1;
    case 2:
        // After a failed request the task idles here until the back-off has run out.
        if (!BackOff().MaySend()) return 2;
        StartRequest(prog.get(), prog->GetBackgroundUpgradeURL(), tpNormal);
        return 3;
    case 3: {
        // 3 keeps waiting, 4 means OnReply has filled m_info and m_versionXml, and 2 sends again.
        const int32_t next = AwaitReply(3, 4, 2);
        if (next == 4) {
            const QString dir = prog->GetDataDir();
            // The folder has to exist before the upgrade file is written into it.
            plat::MakePrivateFolder(dir);
            // Replaced as a whole or not at all; a failure leaves the old file.
            WriteUpgradeXml(dir + QLatin1Char('/') + QLatin1String(kUpgradeFileName), m_versionXml);
        }
        return next;
    }
    case 4:
        if (!announcesNewVersion()) return -1;
        // Storing may be skipped, for instance with no book open; the notice in state 5 is shown
        // all the same.
        storeInBook(prog.get());
        return 5;
    case 5:
        if (announcesNewVersion()) showNotice(prog.get());
        return -1;
    default:
        return -1;
    }
}

// Returning false at any point counts as a failed request, so AwaitReply sends again after the
// back-off.
bool TIdleUpgrade::OnReply(IXMLHTTPRequest* request)
{
    if (!IsUsableReply(request)) return false;
    const QDomDocument doc = request->GetResponseXML();
    if (doc.isNull()) return false;
    ComPtr<IProgram> prog = program();
    // Parsed into a local first, so a reply that fails to parse leaves the earlier m_info and
    // m_versionXml untouched.
    TVersionInformation info;
    if (!prog || !prog->ParseUpgradeXml(doc, info)) return false;
    m_info = info;
    m_versionXml = VersionElementXml(doc);
    return true;
}

bool TIdleUpgrade::announcesNewVersion()
{
    ComPtr<IProgram> prog = program();
    // A reply about another program never reaches the book or the user.
    return prog && m_info.ProgramIID == prog->GetProgramIID() && m_info.VersionNum > prog->GetVersionNumber();
}

// Writes the version element into the book's variable field, and does nothing without an open book
// on a server connection.
void TIdleUpgrade::storeInBook(IProgram* prog)
{
    ComPtr<ISqlAccountBookElement> book = openBook();
    if (!book || !hasServerConnection(book.get())) return;
    ComPtr<IVarField> value = book->GetVarField(prog->GetProgramIID(), prog->GetProductName(), true);
    if (!value) return;
    QDomDocument stored;
    // The write is skipped when the stored number equals the announced one, compared as numbers
    // and not as text. Unparsable content, a missing or unreadable VersionNum, or a different
    // number leads to an overwrite.
    if (stored.setContent(value->GetXmlValue())) {
        const QDomElement version = stored.elementsByTagName(QStringLiteral("Version")).item(0).toElement();
        Currency number;
        if (version.hasAttribute(QStringLiteral("VersionNum")) &&
            TryStrToCurr(version.attribute(QStringLiteral("VersionNum")), number) && number == m_info.VersionNum)
            return;
    }
    value->SetXmlValue(m_versionXml);
}

void TIdleUpgrade::showNotice(IProgram* prog)
{
    TMSNMSG msg;
    msg.Kind = 0;
    msg.Title = QStringLiteral("升级") + m_info.VersionTxt;
    msg.Text = m_info.Description;
    msg.DetailsURL = m_info.DescHtmlUrl;
    // Has to match the number of Links entries filled below.
    msg.LinkCount = 1;
    msg.Links[0].Caption = QStringLiteral("在线升级");
    msg.Links[0].Target = QStringLiteral("zizorur:update");
    prog->ShowPopUp(msg);
}

// --- TIdleCheckInfo ---------------------------------------------------------------------------

TIdleCheckInfo::TIdleCheckInfo(IInterface* book, std::function<QString()> url, bool once, int32_t delay)
    : TBackgroundCheck(book), m_urlOf(std::move(url)), m_once(once), m_delay(int32_t(effectiveDelay(delay)))
{
}

QString TIdleCheckInfo::GetCaption()
{
    switch (State()) {
    case 0: return QStringLiteral("检查是否检查信息");
    case 1: return QStringLiteral("检查网络状况");
    case 2: return QStringLiteral("发送信息");
    case 3: return QStringLiteral("联网检查信息");
    case 4: return QStringLiteral("信息检查完毕");
    default: return QStringLiteral("退出");
    }
}

// States 0 and 1 wait out the delay, 2 and 3 get the request sent, 4 waits for the reply, 5 shows
// its items and 6 rests before the next round. The delay was fixed at construction and applies to
// each round: with 180000 ms, a new round reaches state 2 no sooner than 63 minutes after the last
// one ended.
int32_t TIdleCheckInfo::DoStep(int32_t state)
{
    switch (state) {
    case 0:
        m_startTick = GetTickCount();
        m_wait = uint32_t(m_delay);
        return 1;
    case 1:
        return waited(m_startTick, m_wait) ? 2 : 1;
    case 2:
        return CheckNetwork() ? 3 : 2;
    case 3:
        if (!BackOff().MaySend()) return 3;
        // The address is worked out at the first send, not at construction, and then kept.
        // Exchanging the function for null releases whatever it captured, and retries and later
        // rounds reuse m_url.
        if (m_urlOf) m_url = std::exchange(m_urlOf, nullptr)();
        // The hourly notices wait behind everything else.
        StartRequest(Program(), m_url, tpIdle);
        return 4;
    case 4:
        return AwaitReply(4, 5, 3);
    case 5: {
        TInfoItem item;
        // One item per step; returning 5 comes back for the next until ReadItem finds none left.
        if (!ReadItem(item)) {
            m_endTick = GetTickCount();
            return 6;
        }
        // Advanced before showing, so the step moves on even when there is no program to show the
        // notice.
        ++m_index;
        // A notice that finds no room on the screen is skipped.
        if (IProgram* program = Program()) {
            if (item.InfoType == QLatin1String("6")) program->ShowGIFPopUp(FillPictureNotice(item));
            else program->ShowPopUp(FillNotice(item));
        }
        return 5;
    }
    case 6:
        if (m_once) return -1;
        return waited(m_endTick, 3600000) ? 0 : 6;
    default:
        return -1;
    }
}

bool TIdleCheckInfo::OnReply(IXMLHTTPRequest* request)
{
    if (!IsUsableReply(request)) return false;
    const QDomDocument doc = request->GetResponseXML();
    if (doc.isNull()) return false;
    // The document is kept because ReadItem reads from it step by step; the index goes back to 0
    // so that a new round starts at its first item.
    m_reply = doc;
    m_index = 0;
    return true;
}

// Fills item from the entry at m_index without moving the index. Returns false past the last
// entry, which is also the result for a reply with no entries.
bool TIdleCheckInfo::ReadItem(TInfoItem& item) const
{
    const QList<QDomElement> items = rootItems(m_reply);
    if (m_index < 0 || m_index >= items.size()) return false;
    const QDomElement e = items[m_index];
    // Reset first, so nothing from an earlier item carries over.
    item = TInfoItem();
    item.IID = TGUID::fromString(e.attribute(QStringLiteral("IID"))).value_or(TGUID());
    if (!TryStrToDateTime(e.attribute(QStringLiteral("EstablishTime")), item.EstablishTime)) item.EstablishTime = Now();
    item.Publish = e.attribute(QStringLiteral("publish"));
    item.InfoType = e.attribute(QStringLiteral("InfoType")).trimmed();
    item.Catalog = e.attribute(QStringLiteral("InfoCatalog"));
    item.Title = childText(e, QStringLiteral("InfoTitle"));
    item.Text = childText(e, QStringLiteral("InfoText"));
    item.Html = childText(e, QStringLiteral("InfoHtml"));
    item.Xml = childText(e, QStringLiteral("InfoXML"));
    item.HrefText = childText(e, QStringLiteral("InfoHref"));
    // When the list element is present it replaces InfoHref, even if it is empty.
    if (!e.firstChildElement(QStringLiteral("InfoHrefList")).isNull())
        item.HrefText = childText(e, QStringLiteral("InfoHrefList"));
    return true;
}

// Returns how many entries of links were filled. Text that isn't well-formed XML becomes a single
// link, used as both caption and target.
int TIdleCheckInfo::FillLinks(const QString& hrefText, std::array<TMSNLink, 3>& links)
{
    QDomDocument doc;
    if (!doc.setContent(hrefText)) {
        links[0].Caption = hrefText;
        links[0].Target = hrefText;
        return 1;
    }
    const QDomNodeList anchors = doc.elementsByTagName(QStringLiteral("a"));
    int count = 0;
    // Stops at the array's three places: five anchors give 3 links, and XML without anchors gives
    // 0.
    for (int i = 0; i < anchors.size() && count < int(links.size()); ++i) {
        const QDomElement a = anchors.item(i).toElement();
        links[count].Caption = a.text();
        links[count].Target = a.attribute(QStringLiteral("href"));
        ++count;
    }
    return count;
}

TMSNMSG TIdleCheckInfo::FillNotice(const TInfoItem& item)
{
    TMSNMSG msg;
    // An InfoType that is no number is an information notice like any other.
    msg.Kind = item.InfoType == QLatin1String("5") ? 5 : 1;
    msg.Title = item.Catalog + QLatin1Char(':') + item.Title;
    msg.Text = item.Text;
    msg.LinkCount = FillLinks(item.HrefText, msg.Links);
    return msg;
}

TGIFMSG TIdleCheckInfo::FillPictureNotice(const TInfoItem& item)
{
    TGIFMSG msg;
    msg.Kind = 1;
    msg.Title = item.Catalog + QLatin1Char(':') + item.Title;
    // For a picture notice the item's text carries the picture's address.
    msg.PictureURL = item.Text;
    msg.LinkCount = FillLinks(item.HrefText, msg.Links);
    return msg;
}

// --- TIdleSmartHelp ---------------------------------------------------------------------------

TIdleSmartHelp::TIdleSmartHelp(IInterface* program, bool once, int32_t delay)
    : TIdleAdviseSink(program), m_once(once), m_delay(int32_t(effectiveDelay(delay)))
{
}

QString TIdleSmartHelp::GetCaption()
{
    switch (State()) {
    case 0:
    case 1: return QStringLiteral("设置时延");
    case 2: return QStringLiteral("检查是否有默认帐套信息");
    case 3: return QStringLiteral("检查登录用户名是否需要更改密码");
    default: return QStringLiteral("退出");
    }
}

namespace {
// Also hands the book back through the parameter, so the caller can test the connection of the
// same book the user came from.
ComPtr<IAccountElement> currentUser(ComPtr<ISqlAccountBookElement>& book)
{
    book = openBook();
    return book ? book->GetCurrentUser() : nullptr;
}
}  // namespace

// Waits out the delay, then for a signed-in user, checks the password's age once per round and
// either ends or rests an hour.
int32_t TIdleSmartHelp::DoStep(int32_t state)
{
    switch (state) {
    case 0:
        m_startTick = GetTickCount();
        m_wait = uint32_t(m_delay);
        return 1;
    case 1:
        return waited(m_startTick, m_wait) ? 2 : 1;
    case 2: {
        ComPtr<ISqlAccountBookElement> book;
        return currentUser(book) ? 3 : 2;
    }
    case 3: {
        ComPtr<ISqlAccountBookElement> book;
        // Looked up again because the book may have closed since state 2; in that case no notice
        // is shown and the round still moves on.
        ComPtr<IAccountElement> user = currentUser(book);
        QString warning;
        if (user && hasServerConnection(book.get()) && user->CheckPasswordAge(warning)) {
            TMSNMSG msg;
            msg.Kind = 3;
            msg.Title = QStringLiteral("Corvane消息: 密码安全提醒");
            msg.Text = Format(QStringLiteral("尊敬的 %s :\r\n\r\n您%s \r\n为保障您系统安全,请及时修改密码"),
                              {user->GetDisplayName(), warning});
            msg.LinkCount = 1;
            msg.Links[0].Caption = QStringLiteral("更改密码");
            // Captures nothing, so the link keeps working after this task is gone.
            msg.Links[0].OnClick = [] { ChangePasswordClick(); };
            if (IProgram* program = Program()) program->ShowPopUp(msg);
        }
        return 4;
    }
    case 4:
        m_endTick = GetTickCount();
        return 5;
    case 5:
        return 6;
    case 6:
        if (m_once) return -1;
        return waited(m_endTick, 3600000) ? 0 : 6;
    default:
        return -1;
    }
}

void TIdleSmartHelp::ChangePasswordClick()
{
    // The notice may outlive the task: the user is looked up again.
    ComPtr<ISqlAccountBookElement> book;
    if (ComPtr<IAccountElement> user = currentUser(book)) user->ShowChangePassword();
}

// --- the program's checks ----------------------------------------------------------------------

TProgramBackgroundChecks::TProgramBackgroundChecks(IProgram* program)
{
    // The program is used without a null test, so it must exist. The reminder runs once with no
    // delay. This object owns both tasks, and the program is handed plain pointers to them.
    m_upgrade = std::make_unique<TIdleUpgrade>(program);
    m_smartHelp = std::make_unique<TIdleSmartHelp>(program, true, 0);
    program->AddIdleTask(m_upgrade.get());
    program->AddIdleTask(m_smartHelp.get());
}

TProgramBackgroundChecks::~TProgramBackgroundChecks() = default;

// --- feedback list -------------------------------------------------------------------------------

QList<TFeedBackData> ReadFeedBackList(const QDomNode& node)
{
    QList<TFeedBackData> list;
    for (const QDomElement& e : rootItems(node)) {
        TFeedBackData d;
        d.IID = TGUID::fromString(e.attribute(QStringLiteral("IID"))).value_or(TGUID());
        d.Title = e.attribute(QStringLiteral("Title"));
        d.Context = childText(e, QStringLiteral("Context"));
        d.SignName = e.attribute(QStringLiteral("SignName"));
        // Keeps the date before the first space and splits it at the dashes: "2024-03-05 10:20"
        // gives 2024, 03 and 05.
        const QStringList ymd =
            e.attribute(QStringLiteral("EstablishTime")).trimmed().section(QLatin1Char(' '), 0, 0).split(QLatin1Char('-'));
        // With other than three parts, EstablishTime keeps its initial value.
        if (ymd.size() == 3) TryEncodeDate(ymd[0].toInt(), ymd[1].toInt(), ymd[2].toInt(), d.EstablishTime);
        bool ok = false;
        const int status = e.attribute(QStringLiteral("ProcessStatus")).trimmed().toInt(&ok);
        // A missing or non-numeric status reads as 0.
        d.ProcessStatus = ok ? status : 0;
        list << d;
    }
    return list;
}
