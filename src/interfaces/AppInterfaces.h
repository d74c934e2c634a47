#pragma once

// The interfaces and records of the application core that the program object
// and its services share.

#include <array>
#include <cstdint>
#include <functional>

#include <memory>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>

#include "core/Currency.h"
#include "core/DateTime.h"
#include "core/Interfaces.h"

// Declared in full by the column-set and web-client headers.
struct IColumnsAble;
struct IWebSVRConnection;
struct IProgram;  // interfaces/Program.h
class QWidget;

// ---------------------------------------------------------------------------
// Machine information.

// The computer the program runs on (TComputer, app/Computer.h). Every value
// is read from the system anew at each call.
struct IComputer : IInterface {
    ZELVO_INTERFACE(IInterface, "{AC81AF24-E673-48C5-9A8E-7A0B6A121976}");
    // A desktop program is registered for the spreadsheet / document files
    // the program writes.
    virtual bool IsExcelInstalled() = 0;
    virtual bool IsWordInstalled() = 0;
    // The full host name; empty when it cannot be read.
    virtual QString GetComputerName() = 0;
    virtual QString GetUserName() = 0;
    // The processor identification: identification leaf 1's registers laid
    // out as a GUID; null when they could not be read.
    virtual TGUID GetCPUIID() = 0;
    // "eax-ebx-ecx-edx" in lower-case hex, ":count" added with more than one
    // processor.
    virtual QString GetCPUText() = 0;
    virtual int GetCPUNum() = 0;
    // The serial number of the first fixed disk, or empty text.
    virtual QString GetHDSN() = 0;
    // Total physical memory in bytes, wrapped to a signed 32-bit integer.
    virtual int32_t GetRAMSize() = 0;
    // HashText of processor, processor count, disk serial and memory.
    virtual int32_t GetHashCode() = 0;
    // A "Computer" element with "HardWare" and "Windows" children.
    virtual QString GetComputerXml() = 0;
};

// ---------------------------------------------------------------------------
// The account book: one company's database and the session on it.

// Declared in full by their own headers: the object-path resolver
// (interfaces/Syntax.h), the data connection (interfaces/DataInterfaces.h) and the printed
// page.
struct ISyntaxManage;
struct ISqlDataConn;
struct IPagePaper;
struct IAccountElement;
struct IAuthorityELement;
struct IIdleAdviseSink;
namespace plat::db {
class Connection;
}

// One row of the stored-value table DbValue (TVarFiled, data/VarField.h).
// The Get operations give the values read when the object was handed out;
// the Set operations write the row at once and leave those values as they
// were. A Set answers 0 when the row was written, 1 when no row holds the
// object's IID any more, E_FAIL when the database refused the statement.
struct IVarField : IInterface {
    ZELVO_INTERFACE(IInterface, "{3B1F2C64-8E7A-4D15-9C02-6A4B8D9E1F73}");
    // Reads the byte value; false (the value kept) when it is Null or the
    // read failed.
    virtual bool LoadBinValue() = 0;
    virtual QString GetFdName() = 0;
    virtual HRESULT SetIIDValue(const TGUID& value) = 0;
    virtual TGUID GetIIDValue() = 0;
    virtual QString GetStrValue() = 0;
    virtual HRESULT SetStrValue(const QString& value) = 0;
    virtual QString GetXmlValue() = 0;
    virtual HRESULT SetXmlValue(const QString& value) = 0;
    virtual QByteArray GetBinValue() = 0;
    virtual HRESULT SetBinValue(const QByteArray& value) = 0;
};

// Who made, rechecked, voided or reversed a voucher (the log readers of
// data/LogItems.h). The ID (IUniqueObject) is the voucher's.
struct ILogItem : IUniqueObject {
    ZELVO_INTERFACE(IUniqueObject, "{8E42B1D7-5C39-4F6A-A0E8-1D7C3B92F465}");
    virtual TGUID GetUserIID() = 0;
    virtual QString GetUserName() = 0;
    virtual TDateTime GetTime() = 0;
    // The entry as the voucher page shows it ("制单:..." and its likes).
    virtual QString GetHtml() = 0;
};

// One task bar of the main window's task panel.
struct ITaskBar : IInterface {
    ZELVO_INTERFACE(IInterface, "{5D07C3A1-9B64-4E2F-8F1A-72C6E0B4D938}");
    // Gives the bar's content back to its own frame and lets the window go.
    virtual void Detach() = 0;
    // The bar's settings to and from the user options.
    virtual void SaveState() = 0;
    virtual void RestoreState() = 0;
    // The window now shows another element.
    virtual void CurrentElementChanged() = 0;
    virtual int GetIndex() = 0;
    virtual QString GetCaption() = 0;
    // Puts the bar's content on page as its only control; nothing when it is
    // there already.
    virtual void ShowOn(QWidget* page) = 0;
};

// The task bars of one account-book window (TBarList, app/BarList.h).
struct IBarList : IInterface {
    ZELVO_INTERFACE(IInterface, "{B7E5A9C2-3F16-4D8B-A4E7-0C9D2F65B813}");
    // Detaches every bar, in order; the bars stay in the list.
    virtual void FreeAll() = 0;
    virtual int GetCount() = 0;
    // Null for an index outside the list.
    virtual ComPtr<ITaskBar> GetBar(int index) = 0;
};

// A registered account book as the lists show it: its address without the
// "SRV:" prefix.
struct IUNCElement : IInterface {
    ZELVO_INTERFACE(IInterface, "{9A5C2E71-4D38-4B06-8F1E-3C7B6D0A2E95}");
    virtual QString GetUNC() = 0;
};

// A row that stands for another element (a registered account book, a
// report line): opening the row opens its target. Null when the target
// cannot be reached.
struct IShortCutElement : IElement {
    ZELVO_INTERFACE(IElement, "{4E8B1F36-7A2C-4D95-B0E3-95C1D6F2A874}");
    virtual ComPtr<IInterface> GetTarget() = 0;
};

// What the program knows about one account-book database before anybody
// logs in (TDbValueAccountBookInfo, app/AccountBookInfo.h).
struct IAccountBookInfoElement : IElement {
    ZELVO_INTERFACE(IElement, "{B516A05D-4770-47AB-A707-9C5372452599}");
    // The connection object under the book's data connection; null without one.
    virtual std::shared_ptr<plat::db::Connection> GetADOConnection() = 0;
    // The type the database reports; null when it reports none.
    virtual TGUID GetBookTypeIID() = 0;
    // The book's own IID; null when it has none.
    virtual TGUID GetBookIID() = 0;
    virtual QString GetBookName() = 0;
    // "未知" when the database holds no version.
    virtual QString GetBookVersion() = 0;
    virtual QString GetBookDescription() = 0;
    // The names of the users who may log in (enabled ones), in name order.
    virtual int GetUserNames(QStringList& list) = 0;
    virtual bool CanLogin(QString& message) = 0;
    // The account-book address of the data connection; empty without one.
    virtual QString GetConnectionString() = 0;
};

struct ISimpleAccountBookElement : IElement {
    ZELVO_INTERFACE(IElement, "{2ADA3FCE-6812-4F2F-98CD-514D93B85AEA}");
    virtual bool VerifyAccountBookID() = 0;
    virtual bool VerifyDatabaseKind() = 0;
    // Null until a data connection is attached.
    virtual ComPtr<IAccountBookInfoElement> GetAccountBookInfo() = 0;
    virtual QString GetConnectionString() = 0;
};

// The own company of an account book, as the foot of printed pages shows it.
struct IMyCompanyElement : IInterface {
    ZELVO_INTERFACE(IInterface, "{E3B7D0A6-2C59-4F18-9A4E-61D8F0C53B27}");
    virtual QString GetCompanyName() = 0;
    virtual QString GetAddress() = 0;
    virtual QString GetPhone() = 0;
    virtual QString GetSlogan() = 0;
};

// A marker of the lists whose rows depend on the business date (the
// date-range folders): they read again when the date changes.
struct IDateRelateObject : IInterface {
    ZELVO_INTERFACE(IInterface, "{6C3A9E51-2B84-4F07-9D16-E8A5C0B7F342}");
};

// The right groups of a book, in the book's order.
using TAuthorityElements = QList<ComPtr<IAuthorityELement>>;

// CheckUser's answer for an account whose stored password cannot tell the
// typed one from others: only a reset by the administrator lets it in again.
inline constexpr int kCheckUserNeedsReset = 2;

// The session's operations (app/AccountBook.h). Every book is reached
// through the child ISqlAccountBookElement.
struct IVarnelAccountBookElement : ISimpleAccountBookElement {
    ZELVO_INTERFACE(ISimpleAccountBookElement, "{AE74A35D-C082-49F9-85DE-4042328C8AE1}");
    // The book stores an upgrade demand for a newer version of this program.
    virtual bool MustUpgradeProgram() = 0;
    virtual void KeepAlive() = 0;
    virtual bool IsSessionValid() = 0;
    virtual HRESULT GetSearchMenuItems(TMenuItemDynArray& items, const TNotifyEvent& onChange) = 0;
    virtual ComPtr<IInterface> Search(const QString& text, IProgressTaskCallback* progress) = 0;
    virtual QString GetSearchCaption() = 0;
    virtual TDateTime GetBusinessDate() = 0;
    virtual int ChangeBusinessDate() = 0;
    // Tasks of the session: queued with the program and removed at log-out.
    virtual void AddIdleTask(IIdleAdviseSink* task) = 0;
    virtual void RemoveIdleTask(IIdleAdviseSink* task) = 0;
    // 0 with the user when the name and password match an enabled account;
    // kCheckUserNeedsReset when the account's stored password cannot tell
    // the typed one apart (the administrator must reset it); 1 otherwise.
    virtual int CheckUser(const QString& userName, const QString& password, ComPtr<IAccountElement>& user) = 0;
    // window: the book's window (IAccountBookWindow). BeginLogin, then
    // EndLogin; a failed end told to the user.
    virtual int Login(IAccountElement* user, IInterface* window) = 0;
    // The session made while the book may still be writing its log-in row
    // in the background, so that a window can make itself ready meanwhile;
    // no session counts as open until EndLogin has said 0.
    virtual int BeginLogin(IAccountElement* user, IInterface* window) = 0;
    // The end of what BeginLogin left running. Not 0: the session has been
    // closed again, and `why` says why for the user (told by the caller).
    virtual int EndLogin(QString& why) = 0;
    // Whether EndLogin would still wait for the log-in row's end. A window
    // may paint the book meanwhile, but nothing of the session may act
    // until EndLogin has said 0.
    virtual bool LoginRowPending() = 0;
    virtual int Logout() = 0;
    // Null outside a session.
    virtual TGUID GetLoginIID() = 0;
    virtual ComPtr<IAccountElement> GetCurrentUser() = 0;
    virtual HRESULT CreateAuthorityElements(TAuthorityElements& elements) = 0;
    // A new authority set (IAuthoritySet) bound to the book, read from the
    // rights text; callers ask it for the interface they need.
    virtual ComPtr<IInterface> CreateAuthoritySet(const QString& xml) = 0;
    virtual ComPtr<IInterface> LoadAuthoritySet(const QString& xml) = 0;
    // Stored values: each call hands out a new object over the book's data
    // connection; null when the row is missing (and not to be created).
    virtual ComPtr<IVarField> GetVarFieldByName(const QString& name, bool create) = 0;
    virtual ComPtr<IVarField> GetVarFieldByIID(const TGUID& id) = 0;
    virtual ComPtr<IVarField> GetVarField(const TGUID& id, const QString& name, bool create) = 0;
    // A voucher's log item of the given kind; null when it has none.
    virtual ComPtr<IInterface> GetElement(const TGUID& id, const TGUID& kind) = 0;
    // Object paths; null outside a session.
    virtual ComPtr<IInterface> ResolvePath(const QString& path) = 0;
    virtual ComPtr<IInterface> ResolvePathFrom(IInterface* start, const QString& path) = 0;
    virtual ComPtr<IInterfaceList> GetTopObjects() = 0;
    virtual ComPtr<IInterface> GetBarList() = 0;
    virtual ComPtr<IInterface> GetBookWindow() = 0;
    // The book itself when it offers a context menu, else null.
    virtual ComPtr<IContextMenuAble> GetContextMenu() = 0;
    // The company line at the foot of a printed page, in the strip `area`
    // (millimetres).
    virtual void PrintPageFoot(IPagePaper* paper, const QRectF& area) = 0;
    // The strip's height (millimetres) that the foot needs on the paper in
    // its current text style: the rule, the company line and the slogan
    // below it. 12 at least, and 12 without a paper.
    virtual int GetPageFootHeight(IPagePaper* paper) = 0;
    virtual ComPtr<IElement> LoadMyCompany() = 0;
    virtual ComPtr<IElement> GetMyCompany() = 0;
    // Objects with pending deferred saves; created on first use.
    virtual ComPtr<IInterfaceList> GetSaveList() = 0;
    // The objects bound to the book through IAccountBookSyntax, created on
    // first use.
    virtual ComPtr<IInterfaceList> GetAttachedObjects() = 0;
};

struct ISqlAccountBookElement : IVarnelAccountBookElement {
    ZELVO_INTERFACE(IVarnelAccountBookElement, "{1CFE455F-EA19-4718-B63B-8ED39515660A}");
    virtual void AttachDataConn(ISqlDataConn* conn) = 0;
    virtual ComPtr<ISqlDataConn> GetDataConn() = 0;
    // Look-up tables: false (text untouched) when the key has no entry.
    virtual bool LookupText3(const TGUID& key, QString& text) = 0;
    virtual bool LookupText2(const TGUID& key, QString& text) = 0;
    virtual bool LookupText1(const TGUID& key, QString& text) = 0;
    virtual bool LookupTable2Text2(const TGUID& key, QString& text) = 0;
    virtual bool LookupTable2Text4(const TGUID& key, QString& text) = 0;
    virtual bool LookupTable2Text1(const TGUID& key, QString& text) = 0;
    virtual bool LookupTable2Text3(const TGUID& key, QString& text) = 0;
    virtual ComPtr<IInterface> GetNilObject2(IInterface* a, IInterface* b, IInterface* c) = 0;
    // The insert of one action-log row for the current user, not run: the
    // caller puts it into the batch that changes the voucher.
    virtual QString WriteNewLog(const TGUID& voucher) = 0;
    virtual QString WriteRecheckLog(const TGUID& voucher) = 0;
    // The reason is not stored.
    virtual QString WriteInValidLog(const TGUID& voucher, const QString& reason) = 0;
    // text1 for the Jet dialect (1), text2 for SQL Server's (2), else empty.
    virtual QString ChooseByConnKind(const QString& text1, const QString& text2) = 0;
    // The trace diagram of an element; null in every book of this system.
    virtual ComPtr<IInterface> GetNilObject(IInterface* element) = 0;
};

// Binds an element (its identity `self`) to another book: it leaves the old
// book's attached objects and joins the new one's. The element is held
// meanwhile, because the old book's list may hold the last other reference.
// False when the book is the one already bound.
inline bool MoveToBook(ComPtr<ISqlAccountBookElement>& bound, ISqlAccountBookElement* book, IInterface* self)
{
    if (SameObject(book, bound.get())) return false;
    ComPtr<IInterface> keep(self);
    if (bound)
        if (ComPtr<IInterfaceList> attached = bound->GetAttachedObjects()) attached->Remove(self);
    bound = book;
    if (bound)
        if (ComPtr<IInterfaceList> attached = bound->GetAttachedObjects()) attached->Add(self);
    return true;
}

// The back-and-forward history of a window (THistory, app/History.h).
struct IRoute;
// OnChanging runs before a change of position or contents, OnChange after.
using TRouteEvent = std::function<void(IRoute* sender)>;

struct IRoute : IInterface {
    ZELVO_INTERFACE(IInterface, "{1777EE42-4105-413E-808D-E24A939A0B05}");
    virtual bool IsAtStart() = 0;
    virtual bool IsAtEnd() = 0;
    // The first occurrence goes; the position stays, without notification.
    virtual void Remove(IInterface* element) = 0;
    virtual void Clear() = 0;
    // The entry steps back (forward), or null when there is none; with move
    // the position goes there.
    virtual ComPtr<IInterface> GoBack(int steps, bool move) = 0;
    virtual ComPtr<IInterface> GoForward(int steps, bool move) = 0;
    virtual ComPtr<IInterface> GoLast() = 0;
    virtual ComPtr<IInterface> GetCurrent() = 0;
    // Inserted right after the current entry; the later entries stay.
    virtual void Add(IInterface* element) = 0;
    virtual void DisActivateAll() = 0;
    virtual void DisActivateByHref(const QString& href) = 0;
    virtual void DisActivateByKind(const TGUID& id) = 0;
    virtual void SetOnChange(const TRouteEvent& event) = 0;
    virtual void SetOnChanging(const TRouteEvent& event) = 0;
    // Up to ten items, nearest first; true (and no items) when there is
    // nothing that way. The caller owns the items.
    virtual bool GetBackMenuItems(TMenuItemDynArray& items) = 0;
    virtual bool GetForwardMenuItems(TMenuItemDynArray& items) = 0;
};

// A user account of the product (a row of Audit), as the log-in hands it
// back and the session keeps it. Its ID (IUniqueObject) is the row's IID.
struct IAccountElement : IInterface {
    ZELVO_INTERFACE(IInterface, "{434EC953-D928-4D5B-AB16-72AA9ADACCFA}");
    virtual ComPtr<ISqlAccountBookElement> GetAccountBook() = 0;
    // The log-in name.
    virtual QString GetUserName() = 0;
    virtual QString GetNickName() = 0;
    virtual QString GetAccountName() = 0;
    virtual TGUID GetLinkManIID() = 0;
    // The nickname, or the log-in name when there is none.
    virtual QString GetDisplayName() = 0;
    virtual int GetStatus() = 0;
    // The account's right groups (IAuthorityELement).
    virtual ComPtr<IInterfaceList> GetAuthorityElements() = 0;
    virtual bool HasNewRight(const TGUID& kind) = 0;
    virtual bool HasRight(const TGUID& kind, int right) = 0;
    virtual bool HasAnyRight(const TGUID& kind) = 0;
    virtual int ShowChangePassword() = 0;
    virtual int ChangePassword(const QString& oldPassword, const QString& newPassword) = 0;
    virtual int SetPlainPassword(const QString& text) = 0;
    virtual bool QueryFlag() = 0;
    // True, with a warning text, when the password is due to be changed.
    virtual bool CheckPasswordAge(QString& text) = 0;
};

// One right group of a user (TAuthorityElement): its ID is the element kind
// (and manager) GUID the group guards.
struct IAuthorityELement : IElement {
    ZELVO_INTERFACE(IElement, "{C0A4E6B9-7D21-4F3C-8E5A-9B1D3F7260C4}");
    virtual int GetMask() = 0;
    virtual void SetMask(int value) = 0;
    virtual QStringList GetRightNames() = 0;
    virtual bool HasAnyRight() = 0;
    virtual QString GetGroupName() = 0;
};

// The right groups of one user as a set, read from and written to the
// rights text "<__AuthorityElements>...</__AuthorityElements>".
struct IAuthoritySet : IInterface {
    ZELVO_INTERFACE(IInterface, "{2F6D8B14-A3C5-4E97-B1D0-5E8A7C3F9264}");
    virtual QString GetXml() = 0;
    virtual void SetXml(const QString& text) = 0;
};

// An object that keeps the hash (HashText) of the text it was made from, so
// that a caller can tell whether the text changed since.
struct IHashObject : IInterface {
    ZELVO_INTERFACE(IInterface, "{769EA762-6C6D-4431-9906-A3FC6537BC69}");
    virtual int32_t GetHash() = 0;
};

// ---------------------------------------------------------------------------
// Business objects: edit forms and simple folders.

// The edit form of an element (an entry form, an edit dialog). The modal runs
// answer a set of flags: kEditUISaved when the form closed with OK, plus
// kEditUIGoOn when the user asked to add another one after it; 0 cancelled.
inline constexpr int kEditUIGoOn = 1;
inline constexpr int kEditUISaved = 2;

struct IEditUI : IInterface {
    ZELVO_INTERFACE(IInterface, "{35FE8586-026A-4BDD-9064-FF3207D8B0E0}");
    // E_FAIL for an element of another class; otherwise prepares a new entry
    // when the element has no ID yet, shows its fields and answers 0.
    virtual HRESULT SetEditElement(IInterface* element) = 0;
    // Writes the form's fields into the element; E_FAIL for another class.
    virtual HRESULT SaveToElement(IInterface* element) = 0;
    virtual int EditModal() = 0;
    virtual int NewModal() = 0;
};

// A basic-data element (customer, ware, ...), as selections see it.
struct IBaseElement : IInterface {
    ZELVO_INTERFACE(IInterface, "{F79A265F-F63B-4FD1-8DCC-EF2AE5862F79}");
    // -1 when the element is disabled.
    virtual int GetStatus() = 0;
};

// An element with a picture of itself.
struct IThumbViewElement : IInterface {
    ZELVO_INTERFACE(IInterface, "{3C0E7FD1-6A61-4E63-9610-CB47F2301AC7}");
    virtual QString GetImgURL() = 0;
};

// A folder as a tree node: the navigator shows its children beneath it.
struct ISimpleFolder : IRefreshElement {
    ZELVO_INTERFACE(IRefreshElement, "{8204F22D-BA7D-4F21-9D78-3EAF52873CFD}");
    // The child list itself, not a copy.
    virtual ComPtr<IInterfaceList> GetChildren() = 0;
    virtual bool HasChildren() = 0;
};

// ---------------------------------------------------------------------------
// Windows as the program object sees them. The main window implements both.

struct IAccountBookWindow : IInterface {
    ZELVO_INTERFACE(IInterface, "{6A7687EC-200E-4583-8EEC-B5AD1B3E9B12}");
    // The open account book; null when none is open.
    virtual ComPtr<ISqlAccountBookElement> GetAccountBook() = 0;
};

struct IViewWindow : IInterface {
    ZELVO_INTERFACE(IInterface, "{DA2DBBA8-C678-48E3-9661-E0302C2DB0EF}");
    // Adding an element to the history makes the window show it.
    virtual ComPtr<IRoute> GetHistory() = 0;
    // The history of focused elements; null when the window has none.
    virtual ComPtr<IRoute> GetAuxHistory() = 0;
    virtual void RefreshCurrent() = 0;
    // Shows the current element of the window's history again.
    virtual void UpdateView() = 0;
    virtual ComPtr<IProgram> GetProgram() = 0;
    // The window's own progress display.
    virtual ComPtr<IProgressTaskCallback> GetProgressCallback() = 0;
    virtual void SetStatusText(const QString& text) = 0;
    virtual void SetSumText(const QString& text) = 0;
};

// ---------------------------------------------------------------------------
// Element pictures: one 16 x 16 icon strip per program.

struct IImageListManager : IInterface {
    ZELVO_INTERFACE(IInterface, "{AA9440B0-85CD-4942-A328-32E255AF9928}");
    // The icons in strip order (index = icon index); empty when the resource
    // library holds no strip.
    virtual QList<QImage> GetImageList() = 0;
    // The icon index of an element; -1 (255 in the base) when it has none.
    virtual int GetImageIndex(IInterface* element) = 0;
};

// ---------------------------------------------------------------------------
// Idle tasks: one step per call, driven by the program's idle scheduler.

struct IIdleAdviseSink : IInterface {
    ZELVO_INTERFACE(IInterface, "{DA56C3E3-9025-4BF2-B715-28607AFC637C}");
    virtual void Execute() = 0;
    virtual QString GetCaption() = 0;
    // Tick counts (ms) when the last step began and ended; 0 before the first.
    virtual uint32_t GetStartTick() = 0;
    virtual uint32_t GetEndTick() = 0;
    virtual uint8_t GetPriorityClass() = 0;  // 0-6
    virtual bool IsFinished() = 0;           // the state went negative
};

// ---------------------------------------------------------------------------
// Caches of elements and the program's life manager.

struct IBuffPool : ICollection {
    ZELVO_INTERFACE(ICollection, "{01FC4A90-8A13-46F7-B2B4-0D581C793BD0}");
    // The first cached element whose ID is id; null when there is none.
    virtual ComPtr<IInterface> FindByID(const TGUID& id) = 0;
};

// ---------------------------------------------------------------------------
// Program options: registered account books, window layout, registry values.

// A registered account book: its address and caption.
struct TUNCINFO {
    QString ConnectionString;
    QString Caption;
};

struct IProgramOption : IInterface {
    ZELVO_INTERFACE(IInterface, "{CB255361-C239-4F5E-B13C-8142F64ADD3D}");
    virtual QString GetDefaultUNC() = 0;
    virtual void SetDefaultUNC(const QString& unc) = 0;
    // The registered addresses, one per line, in file order.
    virtual QString GetUNCList() = 0;
    virtual TUNCINFO ReadUNCEntry(const QString& address) = 0;
    virtual void WriteUNCEntry(const TUNCINFO& info) = 0;
    virtual void DeleteUNCEntry(const QString& address) = 0;
    virtual void SetLoginUserName(const QString& name) = 0;
    virtual QString GetLoginUserName() = 0;
    virtual bool IsBackgroundUpgradeOn() = 0;
    virtual IInterface* GetImplementingObject() = 0;
    // False, with the outputs untouched, when the file has no such section.
    virtual bool ReadMainFormPosition(bool& maximized, QRect& rect) = 0;
    virtual bool WriteMainFormPosition(bool maximized, const QRect& rect) = 0;
    virtual bool ReadTaskBar(int& width, bool& hidden) = 0;
    virtual bool WriteTaskBar(int width, bool hidden) = 0;
    virtual QString GetUpdateServer() = 0;
    virtual void SetUpdateServer(const QString& host) = 0;
};

// ---------------------------------------------------------------------------
// Page set-up.

enum TPaperType : uint8_t {
    pLetter, pLetterSmall, pTabloid, pLedger, pLegal, pStatement, pExecutive, pA3, pA4, pA4Small, pA5, pB4,
    pB5, pFolio, pQuatro, p10x14, p11x17, pNote, pEnv9, pEnv10, pEnv11, pEnv12, pEnv14, pCSheet, pDSheet,
    pESheet, pEnvDL, pEnvC5, pEnvC3, pEnvC4, pEnvC6, pEnvC65, pEnvB4, pEnvB5, pEnvB6, pEnvItaly,
    pEnvMonarch, pEnvPersonal, pFanfoldUSStd, pFanfoldGermanStd, pFanfoldGermanLegal, pB4ISO,
    pJapanesePostcard, p9x11, p10x11, p15x11, pEnvInvite, pLetterExtra, pLegalExtra, pTabloidExtra,
    pA4Extra, pLetterTransverse, pA4Transverse, pLetterExtraTransverse, pAPlus, pBPlus, pLetterPlus,
    pA4Plus, pA5Transverse, pB5Transverse, pA3Extra, pA5Extra, pB5Extra, pA2, pA3Transverse,
    pA3ExtraTransverse, pCustom
};
static_assert(pCustom == 66);

// Paper and margins in millimetres; Orientation 0 portrait, 1 landscape.
struct TPageSetupRecord {
    TPaperType PaperType = pA4;
    int32_t PaperWidthMM = 0;
    int32_t PaperHeightMM = 0;
    int32_t Orientation = 0;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    // The user asked to keep these settings as the default.
    bool AsDefault = false;
    friend bool operator==(const TPageSetupRecord&, const TPageSetupRecord&) = default;
};

// ---------------------------------------------------------------------------
// Notices, upgrade information and feedback entries.

// One link of a notice; a link with a click method runs it instead of
// following its target.
struct TMSNLink {
    QString Caption;
    QString Target;
    std::function<void()> OnClick;
};

// A text notice.
struct TMSNMSG {
    int32_t Kind = 0;
    QString Title;
    QString Text;
    QString DetailsURL;
    int32_t LinkCount = 0;
    std::array<TMSNLink, 3> Links;
};

// A picture notice: the picture comes from PictureURL.
struct TGIFMSG {
    int32_t Kind = 0;
    QString Title;
    QString Text;
    QString PictureURL;
    QString DetailsURL;
    int32_t LinkCount = 0;
    std::array<TMSNLink, 3> Links;
};

// Parsed upgrade information.
struct TVersionInformation {
    TGUID ProgramIID;
    Currency VersionNum;
    QString VersionTxt;
    TGUID AcBookVersionIID;
    bool Mustupgrade = false;
    QString Description;
    QString Reserved;  // left empty by the reader
    QString DownloadUrl;
    QString DescHtmlUrl;
};

// One entry of the makers' feedback list.
struct TFeedBackData {
    TGUID IID;
    QString Title;
    QString Context;
    QString SignName;
    TDateTime EstablishTime;
    int32_t ProcessStatus = 0;
};
