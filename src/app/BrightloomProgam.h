#pragma once

// TBrightloomProgam: the program object of the application core. The product
// derives its own program class from it and fills in the product definition;
// every other part of the system reaches it through the global IProgram.

#include <memory>
#include <utility>

#include "app/ProgConst.h"
#include "interfaces/Program.h"
#include "core/UniqueElement.h"

class QLockFile;
class QObject;
class TIdleScheduler;
class TMSNPopUp;
class TProgramBackgroundChecks;
class TProgramMessages;

class TBrightloomProgam : public Implements<TInterfacedElement, IProgram> {
public:
    TBrightloomProgam();
    ~TBrightloomProgam() override;

    // The construction steps that need the product's class: C++ cannot call
    // the product's LoadProgConst from this constructor, so NewProgram runs
    // them right after it.
    void AfterConstruction();

    // --- virtual operations, in the order the product classes rely on -----
    // Connects to the server and reads the book's information; nil on failure.
    virtual ComPtr<IAccountBookInfoElement> ConnectAccountBookInfo(const QString& address, const QString& server,
                                                                   const QString& port, const QString& database,
                                                                   IProgressTaskCallback* progress) = 0;
    bool IsAccountBookSupported(IAccountBookInfoElement* info) override;
    virtual ComPtr<IInterface> CreateAccountBookShortCut(const QString& address);
    ComPtr<IAccountBookInfoElement> OpenAccountBookInfo(const QString& address,
                                                        IProgressTaskCallback* progress) override;
    ComPtr<ISqlAccountBookElement> OpenAccountBook(IAccountBookInfoElement* info, const QString& userName,
                                                   const QString& password) override = 0;
    int TestAccountBook(const QString& address) override;
    virtual void LoadProgConst(TProgConst& progConst) = 0;
    QString GetUpgradeQueryURL() override;
    QString GetBackgroundUpgradeURL() override;
    QString GetVersionText() override;
    QString GetRegistryRoot() override;
    QString GetDataDir() override;
    QString GetResourceLibName() override;
    QString LoadResourceText(const QString& name) override;
    QImage LoadResourceBitmap(const QString& name) override;
    TGUID GetProgramIID() override;
    QString GetCompanyText() override;
    bool HasNewVersion() override;
    // A program link from a notice window: "zizorur:update" opens the
    // upgrade wizard; "zizorur:<path>" the element of the main window's open
    // book, or tells the user, naming the link by label (the link itself
    // without one), why it cannot; without an open book, that it has none.
    virtual void HandleLink(const QString& link, const QString& label = QString());
    ComPtr<IImageListManager> GetImageListManagerEx(IInterface* ignored) override;
    ComPtr<IImageListManager> GetImageListManager() override;
    virtual QString GetLastUserName();
    virtual void SetLastUserName(const QString& name);
    ComPtr<IInterfaceList> GetAccountBookShortCuts() override;
    virtual ComPtr<IInterfaceList> GetAllAccountBookShortCuts();
    HRESULT ShowAbout() override;
    HRESULT OpenUpgradeLog() override;
    HRESULT ShowOptions() override;
    HRESULT ShowUpgradeWizard() override;
    QString GetCaption() override;
    QString GetDescription() override;
    QString GetProductName() override;
    ComPtr<IProgressTaskCallback> CreateProgressCallback() override;
    ComPtr<IProgressTaskCallback> CreateCtrlProgressCallback(QWidget* host, std::function<bool()> stopQuery) override;
    int PageSetup(TPageSetupRecord& setup) override;
    HRESULT ShowLogin(ComPtr<IAccountBookInfoElement>& info, ComPtr<ISqlAccountBookElement>& book, QString& userName,
                      ComPtr<IAccountElement>& user) override;
    ComPtr<IInterface> CreateSelectedRange(IInterfaceList* items, IColumnsAble* columnSource) override;

    // --- the rest of IProgram ------------------------------------------------
    TGUID GetID() override { return m_progConst.ProgramIID; }
    QString GetTypeCaption() override;
    bool ParseUpgradeXml(const QDomNode& doc, TVersionInformation& info) override;
    bool ParseFeedBackXml(const QDomNode& node, QList<TFeedBackData>& items) override;
    QString FormatConnectionString(const QString& text, int kind) override;
    bool Confirm(const QString& text, const QString& caption, QString& outText) override;
    int MessageBox(const QString& text, const QString& caption, unsigned flags) override;
    bool ShowBalloon(QWidget* control, const QString& title, const QString& text) override;
    void ShowTrayBalloon(const QString& title, const QString& text, int unused) override;
    int ShowBalloonAt(int x, int y, const QString& title, const QString& text, int iconKind) override;
    bool ShowPopUp(const TMSNMSG& msg) override;
    bool ShowGIFPopUp(const TGIFMSG& msg) override;
    QString FormatValue(quint32 flags, const Variant& value) override;
    ComPtr<IInterface> SelectElement(IInterface* folderOrCollection, const QString& searchText) override;
    ComPtr<IInterfaceList> SelectElements(IInterface* folderOrCollection, const QString& searchText) override;
    Variant StrToVariant(const QString& text) override;
    ComPtr<IInterfaceList> CreateInterfaceList() override;
    ComPtr<IInterface> CreateFilterViewByGridView(const QString& caption, IInterfaceList* items,
                                                  IColumnsAble* columnSource) override;
    ComPtr<IInterface> CreateFilterCollection(const QString& caption, IInterfaceList* items,
                                              IColumnsAble* columnSource) override;
    int SavePrintOption(const TPageSetupRecord& setup) override;
    int LoadPrintOption(TPageSetupRecord& setup) override;
    ComPtr<IWebSVRConnection> GetWebConnection() override;
    void AddIdleTask(IIdleAdviseSink* task) override;
    void RemoveIdleTask(IIdleAdviseSink* task) override;
    ComPtr<IComputer> GetComputer() override;
    Currency GetVersionNumber() override;
    QString GetCPUText() override;
    QString GetComputerName() override;
    bool HashEquals(const QString& text, IInterface* obj) override;
    ComPtr<IAccountBookWindow> GetMainWindow() override;
    void SetMainWindow(IAccountBookWindow* window) override;
    ComPtr<IProgramOption> GetOption() override;

    // --- class operations outside IProgram ----------------------------------
    // The one life manager; the lists the program makes for the views end
    // with it when the program object goes.
    ComPtr<ILifeManager> GetLifeManager();
    // Account-book addresses (app/AccountBookAddress.h) with this product's
    // default database and name service.
    bool ResolveServerName(const QString& name, QString& ip, IProgressTaskCallback* progress);
    bool ParseServerText(const QString& text, QString& server, QString& port, QString& database);
    bool ParseNamedServerText(const QString& text, QString& server, QString& port, QString& database);
    // A notice window's link: handed to HandleLink, a record's only while
    // the book the notice was shown for is open (else the user is told).
    void PopUpLinkClick(QObject* window, const QString& link);
    // The database login for the connection builders: the machine setting
    // "<root>\Database" (values "Login" and "Password"), the only source;
    // false when no login is set there (a missing password is an empty one:
    // the server may take it from libpq's password file). Never log or show
    // either value.
    bool GetDatabaseLogin(QString& login, QString& password);
    // The machine setting that holds the shared books' database login, as
    // the message that asks for it names it.
    QString DatabaseLoginSettingText();
    const TProgConst& ProgConst() const { return m_progConst; }
    // The program's idle scheduler, made on first use.
    TIdleScheduler* IdleScheduler();
    // Message box, balloon and tray icon, made on first use.
    TProgramMessages* Messages();
    // The notice component, made on first use; its links come to PopUpLinkClick.
    TMSNPopUp* PopUp();
    // Finalisation, before the global reference goes: lets go of the queued
    // idle tasks, which count on the program object and would keep it alive.
    void EndRun();
    // Makes and queues the program's background checks (the upgrade check
    // and the password reminder). The real start-up calls it right after
    // making the program object; a program object made by anything else
    // never reaches out to the network on its own.
    void StartBackgroundChecks();
    // Whether the single-instance lock file is held (false for a program
    // without an IID, or when another run holds it).
    bool HoldsInstanceLock() const;

protected:
    TProgConst m_progConst;

private:
    std::unique_ptr<QLockFile> m_instanceLock;
    ComPtr<ILifeManager> m_lifeManager;
    ComPtr<IProgramOption> m_option;
    ComPtr<IAccountBookWindow> m_mainWindow;
    std::unique_ptr<TIdleScheduler> m_idle;
    std::unique_ptr<TProgramMessages> m_messages;
    std::unique_ptr<TMSNPopUp> m_popUp;
    std::unique_ptr<TProgramBackgroundChecks> m_backgroundChecks;
    ComPtr<IWebSVRConnection> m_webConnection;
    ComPtr<IComputer> m_computer;
};

// Creates a program object of class T and runs its construction steps.
template <class T, class... A>
ComPtr<T> NewProgram(A&&... args)
{
    ComPtr<T> program(new T(std::forward<A>(args)...));
    program->AfterConstruction();
    return program;
}

// The version text as a number: a plain decimal in the C locale ("12.35"),
// whatever the user's locale says; 0 when the text is not a number.
Currency ParseVersionNumber(const QString& text);
