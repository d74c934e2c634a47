#pragma once

// The interfaces and records of the application core that the program object
// and its services share.

#include <array>
#include <cstdint>
#include <functional>

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include "core/Currency.h"
#include "core/DateTime.h"
#include "core/Interfaces.h"

// Declared in full by the column-set and web-client headers.
struct IColumnsAble;
struct IWebSVRConnection;

// ---------------------------------------------------------------------------
// Interfaces of the machine information, the account-book
// session and the product's user accounts. Only
// their identity is declared so far; each gains its operations, in slot
// order, when its service is built.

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

struct IAccountBookInfoElement : IElement {
    ZELVO_INTERFACE(IElement, "{B516A05D-4770-47AB-A707-9C5372452599}");
    // (GetADOConnection comes first when the database layer adds it.)
    // The type the database reports; null when it reports none.
    virtual TGUID GetBookTypeIID() = 0;
    // The book's own IID; null when it has none.
    virtual TGUID GetBookIID() = 0;
    virtual QString GetBookName() = 0;
    // "未知" when the database holds no version.
    virtual QString GetBookVersion() = 0;
    virtual QString GetBookDescription() = 0;
};

struct ISimpleAccountBookElement : IElement {
    ZELVO_INTERFACE(IElement, "{2ADA3FCE-6812-4F2F-98CD-514D93B85AEA}");
};

struct IVarnelAccountBookElement : ISimpleAccountBookElement {
    ZELVO_INTERFACE(ISimpleAccountBookElement, "{AE74A35D-C082-49F9-85DE-4042328C8AE1}");
    // (The session's other operations come before this one when it is built.)
    // The objects bound to the book through IAccountBookSyntax, created on
    // first use.
    virtual ComPtr<IInterfaceList> GetAttachedObjects() = 0;
};

struct ISqlAccountBookElement : IVarnelAccountBookElement {
    ZELVO_INTERFACE(IVarnelAccountBookElement, "{1CFE455F-EA19-4718-B63B-8ED39515660A}");
};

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

// A user account of the product, as the log-in hands it back.
struct IAccountElement : IInterface {
    ZELVO_INTERFACE(IInterface, "{434EC953-D928-4D5B-AB16-72AA9ADACCFA}");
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
