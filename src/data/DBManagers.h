#pragma once

// The database side of the navigator: the manager of one voucher kind
// (TVrManager), simple folders bound to an account book (TDBSimpleFolder),
// a folder that groups several voucher managers on one tabbed page
// (TMutiVrManager), and a folder over the folder trees of a basic-data area
// (TDbManager).
//
// A voucher kind's manager has the kind's GUID as its ID; the same GUID
// names the kind's right group, so rights are asked of the manager and of
// the kind's vouchers with one group, and a kind the user holds no right on
// is withdrawn from path resolution by its ID.

#include <memory>

#include "app/Syntax.h"
#include "app/VisualSimpleFolder.h"
#include "core/UniqueElement.h"
#include "interfaces/ElementInterfaces.h"
#include "interfaces/ListInterfaces.h"

class TManagerOP;
class TNoPowerVoucherOP;
class TDesignAbleCellsetOP;
class TLIstItemCollectionOP;

// The manager of one voucher kind. Its children are the kind's period lists
// (built by the kind), it owns the kind's search list, offers the
// new-voucher command guarded by the kind's right group, resolves paths to
// the kind's vouchers and lists, and shows an index page of its lists.
class TVrManager : public Implements<TAggregateParentUniqueElement, IViewElement, IHrefElement, ICollection,
                                     IVoucherManager, ISynchronizationAble, IHtmlAble, IContextMenuAble,
                                     IAuthorityAble, ITypedElement> {
public:
    TVrManager();
    ~TVrManager() override;
    ZELVO_CLASS(TVrManager)

    // Path resolution and number search (the manager operation), the
    // account-book binding, and the new command decided per request.
    HRESULT LocalQuery(const TGUID& iid, void** out) override;

    TGUID GetID() override { return TAggregateParentUniqueElement::GetID(); }
    TGUID GetTypeID() override { return TGUID(); }

    // The kind's name, from its search list; "未知" without one.
    QString GetCaption() override;
    QString GetDescription() override { return GetCaption(); }
    QString GetTypeCaption() override { return QStringLiteral("管理器"); }
    QString GetHref() override { return GetID().toString(); }
    QString GetIconURL() override;

    // ICollection: the period lists.
    ComPtr<IInterfaceList> GetItems() override { return m_lists; }

    // The kind's search list, made on first use and bound to the book;
    // null here.
    ComPtr<ISrchSqlCollection> GetSearchCollection() override { return nullptr; }
    // Clears and refills the period lists; 0 on success.
    virtual int BuildCollections() = 0;

    // IViewElement: the index page of the lists under the kind's name.
    ComPtr<ISynchronizationAble> GetSynchronization() override { return ComPtr<ISynchronizationAble>(this); }
    int GetPageKind() override { return 0; }
    Variant GetPageData() override;
    ComPtr<IUIConnectionPoint> GetConnectionPoint() override { return nullptr; }

    // ISynchronizationAble: building the period lists. Writing back is not
    // offered (1); a manager without ID builds nothing (0).
    int Synchronize(int direction, IProgressTaskCallback* progress) override;
    int IsSynchronized() override { return m_loaded ? 1 : 0; }
    void SetSynchronized(int value) override { m_loaded = value == 1; }
    bool NeedsRefresh() override { return false; }

    // IHtmlAble: the lists' table appended to html. 0.
    int GetHtml(IProgressTaskCallback* progress, QString& html) override;

    // The refresh item (always disabled) and the new command, whatever the
    // menu kind. 0.
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;

    // IAuthorityAble: the manager's ID is the kind's right group; operation
    // code 1 (new) is right number 1, nothing else is guarded.
    TGUID GetAuthorityIID() override { return GetID(); }
    int GetRightIndex(uint8_t operationCode) override { return operationCode == 1 ? 1 : -1; }

    TGUID GetTypeIID() override;
    int GetStatus() override { return 0; }

    // The new command: null without a search list that can enter one; the
    // no-right operation's when the user lacks right 1 of the kind; else
    // the search list's.
    ComPtr<INewable> GetNewable();
    // Runs the new command: every period list drops its rows and the new
    // voucher is shown in the book window.
    void NewCommand();

    ComPtr<ISqlAccountBookElement> GetAccountBook();
    void SetAccountBook(ISqlAccountBookElement* book);
    TManagerOP* ManagerOp();

protected:
    // The period lists, for BuildCollections to fill.
    IInterfaceList* PeriodLists() { return m_lists.get(); }

private:
    QString linkRows();

    ComPtr<IInterfaceList> m_lists;
    bool m_loaded = false;
    std::unique_ptr<TManagerOP> m_managerOp;
    std::unique_ptr<TNoPowerVoucherOP> m_noRightOp;
    std::unique_ptr<TAccountBookSyntax> m_bookSyntax;
};

// A simple folder bound to an account book (setting the book does not put
// the folder among the book's attached objects); its children are bound to
// the same book after each load.
class TDBSimpleFolder : public Implements<TVisualSimpleFolder, IAccountBookSyntax> {
public:
    ZELVO_CLASS(TDBSimpleFolder)
    ~TDBSimpleFolder() override;

    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return m_book; }
    void SetAccountBook(ISqlAccountBookElement* book) override { m_book = book; }
    // Binds every child that answers IAccountBookSyntax to the folder's book.
    int AfterLoad() override;

private:
    ComPtr<ISqlAccountBookElement> m_book;
};

// Several voucher managers shown as one tabbed page; a path part is
// answered by whichever child manager knows it.
class TMutiVrManager : public TDBSimpleFolder {
public:
    ZELVO_CLASS(TMutiVrManager)

    // The context menu is the first child's (none when it has none).
    HRESULT LocalQuery(const TGUID& iid, void** out) override;

    ComPtr<IInterface> Resolve(const QString& part) override;
    QString GetCaption() override { return QStringLiteral("MutiVrManager"); }
    QString GetDescription() override { return QStringLiteral("MutiVrManager"); }
    QString GetHref() override { return GetID().toString(); }
    QString GetIconURL() override { return {}; }
    int GetPageKind() override { return 0; }
    Variant GetPageData() override;
};

// A folder over the folder trees of a basic-data area: a cell view of its
// children, and searching through all of them.
class TDbManager : public Implements<TDBSimpleFolder, ICollection, IFilterAble, IParentUniqueElement> {
public:
    TDbManager();
    ~TDbManager() override;
    ZELVO_CLASS(TDbManager)

    // The rows (ICellSet, IDesignAbleCellset) come from the list operations.
    HRESULT LocalQuery(const TGUID& iid, void** out) override;

    TGUID GetID() override { return TDBSimpleFolder::GetID(); }
    // The class keys the column layout of the children's list.
    TElementClass GetElementClass() override { return ElementClass(); }
    QString GetCaption() override { return QStringLiteral("目录"); }
    QString GetDescription() override { return QStringLiteral("包括：\r\n"); }
    QString GetTypeCaption() override { return TDBSimpleFolder::GetTypeCaption(); }
    ComPtr<IInterfaceList> GetItems() override { return TDBSimpleFolder::GetItems(); }

    int GetPageKind() override { return 1; }
    // The cellset model's ICellSet.
    Variant GetPageData() override;

    // IFilterAble over the children: the first child's result list with
    // the later children's results appended; FindByID and GetItemByID ask
    // the children in order until one finds the item.
    int FilterByText(const QString& text, ComPtr<IInterface>& result, IProgressTaskCallback* progress) override;
    int FilterByState(const TGUID& state, ComPtr<IInterface>& result, IProgressTaskCallback* progress) override;
    int FindByID(const TGUID& id, ComPtr<IInterface>& result) override;
    int GetItemByID(const TGUID& id, ComPtr<IInterface>& result) override;

    TDesignAbleCellsetOP* CellsetOp();
    TLIstItemCollectionOP* ListItemOp();

private:
    int collect(const std::function<int(IFilterAble*, ComPtr<IInterface>&)>& ask, ComPtr<IInterface>& result);
    int findFirst(const std::function<int(IFilterAble*, ComPtr<IInterface>&)>& ask, ComPtr<IInterface>& result);

    std::unique_ptr<TDesignAbleCellsetOP> m_cellsetOp;
    std::unique_ptr<TLIstItemCollectionOP> m_listItemOp;
};
