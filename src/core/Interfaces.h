#pragma once

// The interfaces of the element object model: identity, the interface list,
// the common element interfaces and the capability (operation) interfaces.
// An operation is offered on an element exactly when the element answers its
// interface; see UniqueElement.h for the bases that implement them.

#include <QString>

#include "core/ComObject.h"
#include "core/Currency.h"
#include "core/Menu.h"
#include "core/Variant.h"

// ---------------------------------------------------------------------------
// The platform's interface list: an ordered list of counted references.

struct IInterfaceList : IInterface {
    ZELVO_INTERFACE(IInterface, "{285DEA8A-B865-11D1-AAA7-00C04FB17A72}");
    virtual ComPtr<IInterface> Get(int index) = 0;
    virtual void Put(int index, IInterface* item) = 0;
    virtual int Count() = 0;
    virtual int Capacity() = 0;
    virtual void SetCapacity(int capacity) = 0;
    virtual void Clear() = 0;
    virtual void Delete(int index) = 0;
    virtual void Exchange(int index1, int index2) = 0;
    virtual ComPtr<IInterface> First() = 0;
    virtual int IndexOf(IInterface* item) = 0;
    virtual int Add(IInterface* item) = 0;
    virtual void Insert(int index, IInterface* item) = 0;
    virtual ComPtr<IInterface> Last() = 0;
    virtual int Remove(IInterface* item) = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // Goes up with every change of the items or of their order: a long loop
    // that lets the window take its events sees whether they changed the
    // list meanwhile.
    virtual quint64 Revision() = 0;
};

// ---------------------------------------------------------------------------
// Identity.

struct IUniqueObject : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0001}");
    virtual TGUID GetID() = 0;
};

struct IParentUniqueElement : IUniqueObject {
    ZELVO_INTERFACE(IUniqueObject, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0002}");
    virtual TElementClass GetElementClass() = 0;
};

struct IInnerELement : IUniqueObject {
    ZELVO_INTERFACE(IUniqueObject, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0003}");
    // The containers that currently hold the element (the list itself).
    virtual ComPtr<IInterfaceList> GetParents() = 0;
};

struct ILifeManager;
struct ILifeELement : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0004}");
    virtual IInterface* AsInterface() = 0;
    virtual void RegisterLife(ILifeManager* manager) = 0;
    virtual int EndLife() = 0;
};

struct ILifeManager : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0005}");
    virtual void Register(IInterface* obj) = 0;
    virtual void EndAll() = 0;
    virtual int Unregister(ILifeELement* obj) = 0;
};

// ---------------------------------------------------------------------------
// Progress of long operations (implemented by the program object's windows).

struct IProgressTaskCallback : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0006}");
    virtual HRESULT BeginTask(const QString& caption) = 0;
    virtual HRESULT SetProgress(int position, int maximum, const QString& text) = 0;
    virtual HRESULT StepText(int unused, const QString& text) = 0;
    virtual HRESULT Step(const QString& text) = 0;
    virtual bool IsStopped() = 0;
    virtual bool IsEnabled() = 0;
    virtual void EndTask() = 0;
};

// ---------------------------------------------------------------------------
// Common element interfaces.

struct IElement : IUniqueObject {
    ZELVO_INTERFACE(IUniqueObject, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0010}");
    virtual QString GetCaption() = 0;
    virtual QString GetDescription() = 0;
    virtual QString GetTypeCaption() = 0;
};

struct ISynchronizationAble;
struct IRefreshElement : IElement {
    ZELVO_INTERFACE(IElement, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0011}");
    virtual ComPtr<ISynchronizationAble> GetSynchronization() = 0;
};

struct IUIConnectionPoint;
struct IViewElement : IRefreshElement {
    ZELVO_INTERFACE(IRefreshElement, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0012}");
    // 0 HTML, 1 cell view, 2 grid view, 3 web page, 5 bar chart, 6 pie chart,
    // 7 trace-to-source; anything else shows no page.
    virtual int GetPageKind() = 0;
    virtual Variant GetPageData() = 0;
    virtual TGUID GetTypeID() = 0;
    virtual ComPtr<IUIConnectionPoint> GetConnectionPoint() = 0;
};

struct IHrefElement : IElement {
    ZELVO_INTERFACE(IElement, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0013}");
    virtual QString GetHref() = 0;
    virtual QString GetIconURL() = 0;
};

struct ICollection : IElement {
    ZELVO_INTERFACE(IElement, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0014}");
    virtual ComPtr<IInterfaceList> GetItems() = 0;
};

struct ITypedElement : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0015}");
    virtual TGUID GetTypeIID() = 0;
    virtual int GetStatus() = 0;
};

struct IContextMenuAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0016}");
    // Kind: the IID of the asking view's interface; onChange: called by the
    // element after a command succeeded. The caller owns the items.
    virtual int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) = 0;
};

struct ISumAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0017}");
    virtual Currency GetSum() = 0;
};

struct IDisActiveAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0018}");
    // The next access reads again.
    virtual void Deactivate() = 0;
};

struct IFilterObject : IUniqueObject {
    ZELVO_INTERFACE(IUniqueObject, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0019}");
    virtual bool MatchesFilter(const QString& text) = 0;
    virtual bool MatchesGUIDFilter(const TGUID& id) = 0;
};

struct IFilterAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C001A}");
    virtual int FilterByText(const QString& text, ComPtr<IInterface>& result, IProgressTaskCallback* progress) = 0;
    virtual int FilterByState(const TGUID& state, ComPtr<IInterface>& result, IProgressTaskCallback* progress) = 0;
    virtual int FindByID(const TGUID& id, ComPtr<IInterface>& result) = 0;
    virtual int GetItemByID(const TGUID& id, ComPtr<IInterface>& result) = 0;
};

// The row contract of every list. Rows answer by source column.
struct IPriorityListItem : IUniqueObject {
    ZELVO_INTERFACE(IUniqueObject, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C001B}");
    virtual int GetColumnCount() = 0;
    virtual QString GetColumnCaption(int column) = 0;
    virtual Variant GetColumnValue(int column) = 0;
    // 0: the column belongs to the default column set; anything else: hidden by default.
    virtual int GetColumnOption(int column) = 0;
    virtual quint32 GetColumnFlags(int column) = 0;
};

struct IRichListItem : IPriorityListItem {
    ZELVO_INTERFACE(IPriorityListItem, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C001C}");
    // The second, rich value of a cell (a link, a caption).
    virtual Variant GetColumnTitle(int column) = 0;
};

// ---------------------------------------------------------------------------
// Capability interfaces. Results follow the operation pattern: 0 done,
// 1 refused or cancelled, E_FAIL failed; Silent suppresses every message and
// confirmation.

struct IDelAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0030}");
    virtual bool CanDelete(QString& reason) = 0;
    virtual int Delete(bool silent) = 0;
};

struct IEditable : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0031}");
    virtual int Edit() = 0;
};

struct INewable : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0032}");
    // The new element, a list of them when several were entered, or null.
    virtual int New(ComPtr<IInterface>& newElement) = 0;
    virtual QString GetItemKindCaption() = 0;
};

struct INewOneAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0033}");
    virtual int NewOneAndSave() = 0;
    virtual int NewOne() = 0;
};

struct IPostAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0034}");
    virtual int Post(bool silent) = 0;
};

struct IRecheckAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0035}");
    virtual bool CanRecheck(QString& reason) = 0;
    virtual int Recheck(bool silent) = 0;
};

struct IUnCheckAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0036}");
    virtual bool CanUnCheck(QString& reason) = 0;
    virtual int UnCheck(bool silent) = 0;
};

struct IInValidAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0037}");
    virtual int Invalidate(bool silent) = 0;
};

struct IRedable : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0038}");
    virtual int RedReverse(bool silent) = 0;
};

struct IHideAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0039}");
    virtual int Hide() = 0;
};

struct IDisHideAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C003A}");
    virtual int DisHide() = 0;
};

struct IAddCommentable : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C003B}");
    virtual bool CanAddComment() = 0;
    virtual int AddComment(bool silent) = 0;
};

struct IChangePassAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C003C}");
    virtual int ChangePassword() = 0;
};

struct IResetPassAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C003D}");
    virtual int ResetPassword() = 0;
};

struct ISynchronizationAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C003E}");
    // Direction 0 loads from the source, 1 writes back.
    virtual int Synchronize(int direction, IProgressTaskCallback* progress) = 0;
    // The load state: 0 not loaded, 1 loaded (database lists: 4 reading, 2 last read failed).
    virtual int IsSynchronized() = 0;
    virtual void SetSynchronized(int value) = 0;
    // The source changed since loading.
    virtual bool NeedsRefresh() = 0;
};

struct IHtmlAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C003F}");
    virtual int GetHtml(IProgressTaskCallback* progress, QString& html) = 0;
};

// Text outputs of a list (tab-separated, comma-separated, Excel-flavoured HTML).
struct ITextAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0040}");
    virtual int GetText(IProgressTaskCallback* progress, QString& text) = 0;
};

struct ICSVAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0041}");
    virtual int GetCSV(IProgressTaskCallback* progress, QString& text) = 0;
};

struct IExcelHtmlAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{7C1A5E0B-2F43-4C4E-9B0D-1E5A3B6C0042}");
    virtual int GetExcelHtml(IProgressTaskCallback* progress, QString& html) = 0;
};
