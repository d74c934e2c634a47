#pragma once

// IProgram: the one program object of a run, reached through one global.
// Every part of the system asks it for program-wide services: the product
// definition, messages and balloons, options, folders and resources, idle
// tasks, progress windows, upgrade and the web client.

#include <functional>

#include <QImage>
#include <QString>

#include "interfaces/AppInterfaces.h"
#include "core/Currency.h"
#include "core/Errors.h"
#include "core/Interfaces.h"
#include "core/Variant.h"

class QDomNode;
class QWidget;

// A resource the resource library does not hold ("Resource %s not found").
class EResNotFound : public Exception {
    using Exception::Exception;
};

// Operations in slot order after the inherited ones (GetID = the program IID,
// GetCaption = the product name, GetTypeCaption = "主程序").
struct IProgram : IElement {
    ZELVO_INTERFACE(IElement, "{11F658D7-A206-4807-AEA5-6DB479224EF5}");

    // The per-user data folder (holds "option.Ini" and "upgrade.xml"). Only
    // names it; GetOption creates it.
    virtual QString GetDataDir() = 0;
    // The log-in dialog loop; a user comes back only on success. Result 0.
    virtual HRESULT ShowLogin(ComPtr<IAccountBookInfoElement>& info, ComPtr<ISqlAccountBookElement>& book,
                              QString& userName, ComPtr<IAccountElement>& user) = 0;
    virtual bool ParseUpgradeXml(const QDomNode& doc, TVersionInformation& info) = 0;
    virtual bool ParseFeedBackXml(const QDomNode& node, QList<TFeedBackData>& items) = 0;
    virtual bool HasNewVersion() = 0;
    // "JET4:%0:s" (1), "SRV:%0:s" (2), "LITE:%0:s" (3); empty for other kinds.
    virtual QString FormatConnectionString(const QString& text, int kind) = 0;
    virtual ComPtr<IAccountBookInfoElement> OpenAccountBookInfo(const QString& address,
                                                                IProgressTaskCallback* progress) = 0;
    virtual ComPtr<ISqlAccountBookElement> OpenAccountBook(IAccountBookInfoElement* info, const QString& userName,
                                                           const QString& password) = 0;
    virtual bool IsAccountBookSupported(IAccountBookInfoElement* info) = 0;
    virtual ComPtr<IInterfaceList> GetAccountBookShortCuts() = 0;

    // Messages: Windows MB_* flags in, ID* button values out.
    virtual bool Confirm(const QString& text, const QString& caption, QString& outText) = 0;
    virtual int MessageBox(const QString& text, const QString& caption, unsigned flags) = 0;
    // Balloon at a control, which then gets the focus; the focus step's result.
    virtual bool ShowBalloon(QWidget* control, const QString& title, const QString& text) = 0;
    virtual void ShowTrayBalloon(const QString& title, const QString& text, int unused) = 0;
    // Icon kind 0-3 (none, info, warning, error); anything else the info icon.
    virtual int ShowBalloonAt(int x, int y, const QString& title, const QString& text, int iconKind) = 0;
    virtual bool ShowPopUp(const TMSNMSG& msg) = 0;
    virtual bool ShowGIFPopUp(const TGIFMSG& msg) = 0;

    // 0 accepted, 1 cancelled.
    virtual int PageSetup(TPageSetupRecord& setup) = 0;
    // The display text of a cell value under its column's cell flags.
    virtual QString FormatValue(quint32 flags, const Variant& value) = 0;

    // Selection: null (or an empty result) when nothing was chosen.
    virtual ComPtr<IInterface> SelectElement(IInterface* folderOrCollection, const QString& searchText) = 0;
    virtual ComPtr<IInterfaceList> SelectElements(IInterface* folderOrCollection, const QString& searchText) = 0;
    virtual Variant StrToVariant(const QString& text) = 0;
    virtual ComPtr<IInterfaceList> CreateInterfaceList() = 0;
    // List factories; the lists end with the program object.
    virtual ComPtr<IInterface> CreateSelectedRange(IInterfaceList* items, IColumnsAble* columnSource) = 0;
    virtual ComPtr<IInterface> CreateFilterViewByGridView(const QString& caption, IInterfaceList* items,
                                                          IColumnsAble* columnSource) = 0;
    virtual ComPtr<IInterface> CreateFilterCollection(const QString& caption, IInterfaceList* items,
                                                      IColumnsAble* columnSource) = 0;

    virtual ComPtr<IImageListManager> GetImageListManagerEx(IInterface* ignored) = 0;
    virtual ComPtr<IImageListManager> GetImageListManager() = 0;
    // Default page set-up in the registry; both answer 0.
    virtual int SavePrintOption(const TPageSetupRecord& setup) = 0;
    virtual int LoadPrintOption(TPageSetupRecord& setup) = 0;
    virtual ComPtr<IWebSVRConnection> GetWebConnection() = 0;
    virtual ComPtr<IProgressTaskCallback> CreateProgressCallback() = 0;
    // A progress bar inside host; stopQuery answers whether the work is to stop.
    virtual ComPtr<IProgressTaskCallback> CreateCtrlProgressCallback(QWidget* host,
                                                                     std::function<bool()> stopQuery) = 0;
    virtual QString GetUpgradeQueryURL() = 0;
    virtual QString GetBackgroundUpgradeURL() = 0;
    virtual void AddIdleTask(IIdleAdviseSink* task) = 0;
    virtual void RemoveIdleTask(IIdleAdviseSink* task) = 0;
    virtual ComPtr<IComputer> GetComputer() = 0;

    // The product definition and the resource library.
    virtual QString GetRegistryRoot() = 0;
    virtual QString GetResourceLibName() = 0;
    // An HTML template of the resource library; EResNotFound for a name it
    // does not hold, an empty text when the library is missing.
    virtual QString LoadResourceText(const QString& name) = 0;
    // A picture of the resource library; a null image when missing.
    virtual QImage LoadResourceBitmap(const QString& name) = 0;
    virtual QString GetProductName() = 0;
    virtual QString GetVersionText() = 0;
    // The version text as a number in the C locale ("12.35"); 0 when it is not one.
    virtual Currency GetVersionNumber() = 0;
    virtual TGUID GetProgramIID() = 0;
    virtual QString GetCompanyText() = 0;
    virtual QString GetCPUText() = 0;
    virtual QString GetComputerName() = 0;
    virtual bool HashEquals(const QString& text, IInterface* obj) = 0;

    // Dialogs of the database layer's program class; E_NOTIMPL below it.
    virtual HRESULT ShowAbout() = 0;
    virtual HRESULT OpenUpgradeLog() = 0;
    virtual HRESULT ShowOptions() = 0;
    virtual HRESULT ShowUpgradeWizard() = 0;
    // 0 when the address opens an account book of this product, else 1.
    virtual int TestAccountBook(const QString& address) = 0;

    // Null until the main window registers itself.
    virtual ComPtr<IAccountBookWindow> GetMainWindow() = 0;
    virtual void SetMainWindow(IAccountBookWindow* window) = 0;
    virtual ComPtr<IProgramOption> GetOption() = 0;
};

// The global program interface. Null before start-up and after finalisation.
// No reference is added: callers that keep it across a call that might end
// the run take their own ComPtr. Defined here, below every layer that asks
// for it; the one slot is shared by all of them.
namespace programslot {
// The one reference the run keeps; cleared at finalisation.
inline ComPtr<IProgram>& Global()
{
    static ComPtr<IProgram> program;
    return program;
}
}  // namespace programslot

inline IProgram* Program() { return programslot::Global().get(); }
// Installs (or, with null, clears) the global program object; the global
// holds one reference. Start-up and tests call it, nothing else.
inline void SetProgram(IProgram* program) { programslot::Global() = program; }

// Installs a program object for the life of a scope and restores the one
// before it afterwards (tests).
class TScopedProgram {
public:
    explicit TScopedProgram(IProgram* program) : m_previous(Program()) { SetProgram(program); }
    ~TScopedProgram() { SetProgram(m_previous.get()); }
    TScopedProgram(const TScopedProgram&) = delete;
    TScopedProgram& operator=(const TScopedProgram&) = delete;

private:
    ComPtr<IProgram> m_previous;
};
