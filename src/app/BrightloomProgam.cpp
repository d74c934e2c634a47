#include "app/BrightloomProgam.h"

#include <QDir>
#include <QLockFile>
#include <QProgressBar>  // CtrlPTaskCallback.h holds a QPointer to one
#include <QStandardPaths>
#include <QUrl>

#include "app/AccountBookAddress.h"
#include "app/AccountBookShortCut.h"
#include "app/BackgroundChecks.h"
#include "app/IdleScheduler.h"
#include "app/LifeManager.h"
#include "app/MSNPopUp.h"
#include "app/ProgramLink.h"
#include "app/ProgramMessages.h"
#include "app/FmMSNMsg.h"
#include "app/MsnPaintBox.h"
#include "app/ViewResolver.h"
#include "app/Computer.h"
#include "app/CtrlPTaskCallback.h"
#include "app/ProgressTaskCallback.h"
#include "app/UpgradeInfo.h"
#include "app/VarnelProgOption.h"
#include "app/WebSVRConnection.h"
#include "core/Format.h"
#include "framework/opclass/LIstItemCollection.h"
#include "framework/opclass/SelectedRange.h"
#include "interfaces/SelectionService.h"
#include "platform/AppTitle.h"
#include "platform/Desktop.h"
#include "platform/MsgBox.h"
#include "platform/PrivateFolder.h"
#include "platform/Registry.h"

namespace {
// The makers' web address at the end of the program's description.
constexpr const char* kMakersWebAddress = "www.brightloom.example";
}  // namespace

Currency ParseVersionNumber(const QString& text)
{
    Currency value;
    return TryStrToCurr(text, value) ? value : Currency();
}

TBrightloomProgam::TBrightloomProgam() = default;

TBrightloomProgam::~TBrightloomProgam()
{
    // The lists the program made for the views end first: they may still
    // reach program services while they let go of their items.
    if (m_lifeManager) m_lifeManager->EndAll();
    m_idle.reset();
    // The notices still open close with the program object.
    m_popUp.reset();
    // Tray icon, then balloon.
    m_messages.reset();
}

void TBrightloomProgam::AfterConstruction()
{
    LoadProgConst(m_progConst);
    // The identity is the program IID (GetID reads it from the definition).

    // The single-instance marker: a lock file named after the program IID,
    // held for the whole run. Installers and a second start look for it;
    // the program itself runs whether or not it gets it.
    if (!m_progConst.ProgramIID.isNull()) {
        QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (dir.isEmpty()) dir = QDir::tempPath();
        QDir().mkpath(dir);
        auto lock = std::make_unique<QLockFile>(dir + QLatin1Char('/') + m_progConst.ProgramIID.toString() +
                                                QStringLiteral(".lock"));
        // Held for hours: only a dead owner makes it stale, never its age.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) m_instanceLock = std::move(lock);
    }

    // The background upgrade check and the password reminder are queued by
    // StartBackgroundChecks, which the real start-up calls.
}

void TBrightloomProgam::StartBackgroundChecks()
{
    if (!m_backgroundChecks) m_backgroundChecks = std::make_unique<TProgramBackgroundChecks>(this);
}

bool TBrightloomProgam::HoldsInstanceLock() const { return m_instanceLock && m_instanceLock->isLocked(); }

void TBrightloomProgam::EndRun()
{
    // Queued tasks that work for the program count on it; they go first so
    // that releasing the global program reference frees the object.
    if (m_idle) m_idle->Clear();
    // The lists handed out end with the run: they may hold elements that
    // hold the program (the log-in dialog's range of book shortcuts), which
    // would otherwise keep it alive for ever.
    if (m_lifeManager) m_lifeManager->EndAll();
}

// --- identity and product definition -----------------------------------------

QString TBrightloomProgam::GetCaption() { return m_progConst.ProductName; }

QString TBrightloomProgam::GetDescription()
{
    return Format(QStringLiteral("Brightloom管理软件 之 %s， "), {m_progConst.ProductName}) +
           QLatin1String(kMakersWebAddress);
}

QString TBrightloomProgam::GetTypeCaption() { return QStringLiteral("主程序"); }
QString TBrightloomProgam::GetProductName() { return m_progConst.ProductName; }
QString TBrightloomProgam::GetVersionText() { return m_progConst.VersionText; }
Currency TBrightloomProgam::GetVersionNumber() { return ParseVersionNumber(m_progConst.VersionText); }
TGUID TBrightloomProgam::GetProgramIID() { return m_progConst.ProgramIID; }
QString TBrightloomProgam::GetCompanyText() { return m_progConst.CompanyText; }
QString TBrightloomProgam::GetRegistryRoot() { return m_progConst.RegistryRoot; }
QString TBrightloomProgam::GetResourceLibName() { return m_progConst.ResourceLibName; }

bool TBrightloomProgam::GetDatabaseLogin(QString& login, QString& password)
{
    login.clear();
    password.clear();
    plat::Registry reg(plat::RegistryHive::LocalMachine);
    if (!reg.openKey(m_progConst.RegistryRoot + QStringLiteral("\\Database"), false)) return false;
    if (auto v = reg.readString(QStringLiteral("Login"))) login = *v;
    if (auto v = reg.readString(QStringLiteral("Password"))) password = *v;
    return !login.trimmed().isEmpty();
}

QString TBrightloomProgam::DatabaseLoginSettingText()
{
    return m_progConst.RegistryRoot + QStringLiteral("\\Database\\Login");
}

// --- main window, life manager, options ---------------------------------------

ComPtr<IAccountBookWindow> TBrightloomProgam::GetMainWindow() { return m_mainWindow; }

void TBrightloomProgam::SetMainWindow(IAccountBookWindow* window) { m_mainWindow = window; }

ComPtr<ILifeManager> TBrightloomProgam::GetLifeManager()
{
    if (!m_lifeManager) m_lifeManager = new TLifeManager;
    return m_lifeManager;
}

ComPtr<IProgramOption> TBrightloomProgam::GetOption()
{
    if (!m_option) {
        const QString dir = GetDataDir();
        plat::MakePrivateFolder(dir);
        m_option = new TVarnelProgOption(dir + QStringLiteral("/option.Ini"), GetRegistryRoot());
    }
    return m_option;
}

QString TBrightloomProgam::GetLastUserName() { return ReadLastUserName(GetRegistryRoot()); }

void TBrightloomProgam::SetLastUserName(const QString& name) { WriteLastUserName(GetRegistryRoot(), name); }

// --- idle scheduler -------------------------------------------------------------

TIdleScheduler* TBrightloomProgam::IdleScheduler()
{
    if (!m_idle) m_idle = std::make_unique<TIdleScheduler>();
    return m_idle.get();
}

void TBrightloomProgam::AddIdleTask(IIdleAdviseSink* task) { IdleScheduler()->AddIdleTask(task); }

void TBrightloomProgam::RemoveIdleTask(IIdleAdviseSink* task)
{
    // Nothing to take out before the first task was queued.
    if (m_idle) m_idle->RemoveIdleTask(task);
}

// --- images ---------------------------------------------------------------------

ComPtr<IImageListManager> TBrightloomProgam::GetImageListManagerEx(IInterface*) { return GetImageListManager(); }

ComPtr<IImageListManager> TBrightloomProgam::GetImageListManager() { return nullptr; }

// --- account books ----------------------------------------------------------------
// Addresses (app/AccountBookAddress.h); connecting is the database layer's
// program class's ConnectAccountBookInfo, log-in the session's.

bool TBrightloomProgam::IsAccountBookSupported(IAccountBookInfoElement* info)
{
    return ::IsAccountBookSupported(info, m_progConst.AccountBookTypeIID);
}

ComPtr<IInterface> TBrightloomProgam::CreateAccountBookShortCut(const QString& address)
{
    const QString caption = GetOption()->ReadUNCEntry(address).Caption;
    return ComPtr<IInterface>(static_cast<IShortCutElement*>(new TAccountBookElementShortCut(this, address, caption)));
}

ComPtr<IAccountBookInfoElement> TBrightloomProgam::OpenAccountBookInfo(const QString& address,
                                                                       IProgressTaskCallback* progress)
{
    TAccountBookOpener opener;
    opener.DefaultDatabase = m_progConst.DefaultDatabase;
    opener.ResolveServerName = [this](const QString& name, QString& ip, IProgressTaskCallback* p) {
        return ResolveServerName(name, ip, p);
    };
    opener.ConnectAccountBookInfo = [this](const QString& a, const QString& server, const QString& port,
                                           const QString& database, IProgressTaskCallback* p) {
        return ConnectAccountBookInfo(a, server, port, database, p);
    };
    return ::OpenAccountBookInfo(address, progress, opener);
}

bool TBrightloomProgam::ResolveServerName(const QString& name, QString& ip, IProgressTaskCallback* progress)
{
    // The makers' name service answers on the upgrade host of the [Update]
    // Server setting.
    return ::ResolveServerName(GetWebConnection().get(), GetOption()->GetUpdateServer(), name, ip, progress);
}

bool TBrightloomProgam::ParseServerText(const QString& text, QString& server, QString& port, QString& database)
{
    return ::ParseServerText(text, m_progConst.DefaultDatabase, server, port, database);
}

bool TBrightloomProgam::ParseNamedServerText(const QString& text, QString& server, QString& port,
                                             QString& database)
{
    return ::ParseNamedServerText(text, m_progConst.DefaultDatabase, server, port, database);
}

int TBrightloomProgam::TestAccountBook(const QString& address) { return ::TestAccountBook(this, address); }

QString TBrightloomProgam::FormatConnectionString(const QString& text, int kind)
{
    return ::FormatConnectionString(text, kind);
}

ComPtr<IInterfaceList> TBrightloomProgam::GetAccountBookShortCuts()
{
    ComPtr<IInterfaceList> list = NewInterfaceList();
    for (const QString& address : GetOption()->GetUNCList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (ComPtr<IInterface> shortCut = CreateAccountBookShortCut(address)) list->Add(shortCut.get());
    }
    return list;
}

ComPtr<IInterfaceList> TBrightloomProgam::GetAllAccountBookShortCuts()
{
    ComPtr<IInterfaceList> list = NewInterfaceList();
    for (const QString& address : GetOption()->GetUNCList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        list->Add(CreateAccountBookShortCut(address).get());
    return list;
}

HRESULT TBrightloomProgam::ShowLogin(ComPtr<IAccountBookInfoElement>&, ComPtr<ISqlAccountBookElement>&, QString&,
                                     ComPtr<IAccountElement>& user)
{
    // The log-in dialog belongs to the database layer's program class.
    user = nullptr;
    return S_OK;
}

// --- dialogs of the database layer's program class ----------------------------------

HRESULT TBrightloomProgam::ShowAbout() { return E_NOTIMPL; }
HRESULT TBrightloomProgam::ShowOptions() { return E_NOTIMPL; }
HRESULT TBrightloomProgam::ShowUpgradeWizard() { return E_NOTIMPL; }

int TBrightloomProgam::PageSetup(TPageSetupRecord& setup) { return LoadPrintOption(setup); }

HRESULT TBrightloomProgam::OpenUpgradeLog()
{
    // Only a web address is handed to the desktop, never a program or a file.
    const QUrl url(m_progConst.UpgradeLogURL);
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) return E_FAIL;
    return OpenOnDesktopOrTell(url, QStringLiteral("升级记录")) ? S_OK : E_FAIL;
}

// --- upgrade, feedback ----------------------------------------------------------------------

QString TBrightloomProgam::GetUpgradeQueryURL()
{
    ComPtr<IComputer> computer = GetComputer();
    return UpgradeQueryURL(GetOption()->GetUpdateServer(), GetProgramIID(), GetVersionText(), computer->GetHashCode(),
                           computer->GetComputerName());
}

QString TBrightloomProgam::GetBackgroundUpgradeURL()
{
    return BackgroundUpgradeURL(GetOption()->GetUpdateServer(), GetProgramIID(), GetVersionText(),
                                GetComputer()->GetHashCode());
}

bool TBrightloomProgam::HasNewVersion()
{
    return UpgradeFileAnnouncesNewVersion(GetDataDir() + QLatin1Char('/') + QLatin1String(kUpgradeFileName), this);
}

bool TBrightloomProgam::ParseUpgradeXml(const QDomNode& doc, TVersionInformation& info)
{
    return ReadUpgradeXml(doc, info);
}

bool TBrightloomProgam::ParseFeedBackXml(const QDomNode& node, QList<TFeedBackData>& items)
{
    items = ReadFeedBackList(node);
    return true;
}

// --- selection and list factories -------------------------------------------------------
// The selection dialog lives in the controls, above the program object: it
// registers itself (interfaces/SelectionService.h).

namespace {
// The program keeps every list it hands out until it ends: views and menus
// pass them around without an owner of their own.
ComPtr<IInterface> keptByProgram(TBrightloomProgam* program, ComPtr<IInterface> list)
{
    if (!list) return list;
    ComPtr<ILifeManager> manager = program->GetLifeManager();
    if (ComPtr<ILifeELement> life = query<ILifeELement>(list)) life->RegisterLife(manager.get());
    else manager->Register(list.get());
    return list;
}
}  // namespace

ComPtr<IInterface> TBrightloomProgam::SelectElement(IInterface* source, const QString& text)
{
    ComPtr<ISelectionService> select = RegisteredSelectionService();
    return select ? select->SelectElement(this, source, text) : nullptr;
}

ComPtr<IInterfaceList> TBrightloomProgam::SelectElements(IInterface* source, const QString& text)
{
    ComPtr<ISelectionService> select = RegisteredSelectionService();
    return select ? select->SelectElements(this, source, text) : nullptr;
}

ComPtr<IInterfaceList> TBrightloomProgam::CreateInterfaceList() { return NewInterfaceList(); }

ComPtr<IInterface> TBrightloomProgam::CreateSelectedRange(IInterfaceList* items, IColumnsAble* columnSource)
{
    return keptByProgram(this, NewSelectedRange(items, columnSource));
}

ComPtr<IInterface> TBrightloomProgam::CreateFilterViewByGridView(const QString& caption, IInterfaceList* items,
                                                                 IColumnsAble* columnSource)
{
    return keptByProgram(this, NewFilterCollection(caption, items, columnSource, true));
}

ComPtr<IInterface> TBrightloomProgam::CreateFilterCollection(const QString& caption, IInterfaceList* items,
                                                             IColumnsAble* columnSource)
{
    return keptByProgram(this, NewFilterCollection(caption, items, columnSource, false));
}

// --- web client ---------------------------------------------------------------------------

ComPtr<IWebSVRConnection> TBrightloomProgam::GetWebConnection()
{
    if (!m_webConnection) m_webConnection = new TWebSVRConnection;
    return m_webConnection;
}

// --- messages, balloons, notices, links --------------------------------------------------

TProgramMessages* TBrightloomProgam::Messages()
{
    if (!m_messages) m_messages = std::make_unique<TProgramMessages>();
    return m_messages.get();
}

int TBrightloomProgam::MessageBox(const QString& text, const QString& caption, unsigned flags)
{
    return Messages()->MessageBox(text, caption, flags);
}

bool TBrightloomProgam::Confirm(const QString& text, const QString& caption, QString& outText)
{
    return Messages()->Confirm(text, caption, outText);
}

bool TBrightloomProgam::ShowBalloon(QWidget* control, const QString& title, const QString& text)
{
    return Messages()->ShowBalloon(control, title, text);
}

void TBrightloomProgam::ShowTrayBalloon(const QString& title, const QString& text, int)
{
    Messages()->ShowTrayBalloon(title, text, GetImageListManager().get());
}

int TBrightloomProgam::ShowBalloonAt(int x, int y, const QString& title, const QString& text, int iconKind)
{
    return Messages()->ShowBalloonAt(x, y, title, text, iconKind);
}

namespace {

// The book as the notices shown for it keep it.
TNoticeSource noticeSourceOf(ISqlAccountBookElement* book)
{
    ComPtr<ISimpleAccountBookElement> simple = query<ISimpleAccountBookElement>(book);
    if (!simple) return {};
    return {simple->GetConnectionString(), book->GetCaption()};
}

// A link naming a record of a book that is not open: the book open now may
// hold another record under the same key.
void TellNotOfOpenBook(const QString& label, const TNoticeSource& from)
{
    const QString text = from.Book.isEmpty()
                             ? Format(QStringLiteral("无法打开“%s”:没有打开它所属的帐套。"), {label})
                             : Format(QStringLiteral("无法打开“%s”:这条通知属于帐套“%s”,该帐套已关闭。"),
                                      {label, from.Caption});
    plat::messageBox(text, plat::AppTitle(), MB_OK | MB_ICONINFORMATION);
}

}  // namespace

TMSNPopUp* TBrightloomProgam::PopUp()
{
    if (!m_popUp) {
        m_popUp = std::make_unique<TMSNPopUp>();
        m_popUp->OnURLClick = [this](QObject* window, const QString& link) { PopUpLinkClick(window, link); };
        m_popUp->CurrentSource = [this] {
            ComPtr<IAccountBookWindow> window = GetMainWindow();
            return noticeSourceOf(window ? window->GetAccountBook().get() : nullptr);
        };
    }
    return m_popUp.get();
}

bool TBrightloomProgam::ShowPopUp(const TMSNMSG& msg) { return PopUp()->ShowPopUp(msg); }
bool TBrightloomProgam::ShowGIFPopUp(const TGIFMSG& msg) { return PopUp()->ShowGIFPopUp(msg); }

void TBrightloomProgam::PopUpLinkClick(QObject* window, const QString& link)
{
    // The notice names the link by its caption.
    QString label;
    auto* notice = qobject_cast<TFmMSNMsg*>(window);
    if (notice && notice->ImgInfo())
        for (const TMSNLink& l : notice->ImgInfo()->Msg().Links)
            if (l.Target == link && !l.Caption.trimmed().isEmpty()) label = l.Caption.trimmed();
    // A record's link belongs to the book the notice was shown for: after
    // another book (or none) is opened, it is told, not opened there.
    if (notice && ParseProgramLink(link).kind == TProgramLink::Path) {
        ComPtr<IAccountBookWindow> main = GetMainWindow();
        const TNoticeSource now = noticeSourceOf(main ? main->GetAccountBook().get() : nullptr);
        if (now.Book.isEmpty() || now.Book != notice->Source().Book) {
            TellNotOfOpenBook(label.isEmpty() ? link : label, notice->Source());
            return;
        }
    }
    HandleLink(link, label);
}

void TBrightloomProgam::HandleLink(const QString& link, const QString& label)
{
    const TProgramLink parsed = ParseProgramLink(link);
    if (parsed.kind == TProgramLink::Upgrade) {
        // Through the global interface, so that the product's wizard opens.
        if (IProgram* program = Program()) program->ShowUpgradeWizard();
        return;
    }
    if (parsed.kind != TProgramLink::Path) return;
    ComPtr<IAccountBookWindow> window = GetMainWindow();
    ComPtr<ISqlAccountBookElement> book = window ? window->GetAccountBook() : nullptr;
    if (!book) {
        TellNotOfOpenBook(label.isEmpty() ? link : label, {});
        return;
    }
    OpenLinkTarget(query<IViewWindow>(window).get(), book.get(), book->ResolvePath(parsed.path.trimmed()).get(),
                   label.isEmpty() ? link : label);
}

// --- progress --------------------------------------------------------------------------------

ComPtr<IProgressTaskCallback> TBrightloomProgam::CreateProgressCallback()
{
    return ComPtr<IProgressTaskCallback>(new TProgressTaskCallback);
}

ComPtr<IProgressTaskCallback> TBrightloomProgam::CreateCtrlProgressCallback(QWidget* host,
                                                                           std::function<bool()> stopQuery)
{
    return ComPtr<IProgressTaskCallback>(new TCtrlPTaskCallback(host, std::move(stopQuery)));
}

// --- machine information -----------------------------------------------------------------------

ComPtr<IComputer> TBrightloomProgam::GetComputer()
{
    if (!m_computer) m_computer = new TComputer;
    return m_computer;
}

QString TBrightloomProgam::GetCPUText() { return GetComputer()->GetCPUText(); }

QString TBrightloomProgam::GetComputerName() { return GetComputer()->GetComputerName(); }
