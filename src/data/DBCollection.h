#pragma once

// The bases of every list read from the account book's database:
//   TDBCollection         an editable list of elements (voucher lists, store
//                         rooms, user accounts): rows open as elements, new
//                         ones can be entered from it;
//   TDBVoucherCollection  a TDBCollection of vouchers shown as a list or as
//                         the vouchers' pages one after another;
//   TDBReadAbleCollection a read-only list (reports, journals, log lists).
// The kinds give the statements and the row factory; the rows are read by
// the SQL list operation (data/opclass/CollectionOP.h); everything a list
// does with its rows (columns, sorting, sums, export, printing, clipboard)
// is the list operations' of framework/opclass. The collection decides its
// page, its menus, the rights-guarded "new" command, and tells the bound
// cell views to follow a new row count.

#include <functional>
#include <memory>

#include "app/Syntax.h"
#include "framework/opclass/UIConnectionPoint.h"
#include "core/UniqueElement.h"
#include "interfaces/ElementInterfaces.h"
#include "interfaces/DataInterfaces.h"
#include "interfaces/ListInterfaces.h"

class TSqlListOPBase;
class TSqlCollectionOP;
class TDBVoucher;
class TVoucherRowSource;
struct TVoucherKind;
class TSqlReadAbleCollectionOP;
class TLIstItemCollectionOP;
class TDesignAbleCellsetOP;
class TCellsetOP;
class TCollectoinOp;
class TNoPowerVoucherOP;

// The element kind of every database list, and its picture.
inline constexpr TGUID kDBCollectionKind = TGUID::literal("{202BF6BB-CA50-43A2-9FAB-E5A5DE8CC7CB}");
inline constexpr TGUID kDBCollectionImage = TGUID::literal("{84160F0B-4244-4D50-9A48-3B1037E97C20}");

// Shows an element in the book's window (adding it to the window's history
// makes the window show it); managers and lists open their rows with it.
void ShowInBookWindow(ISqlAccountBookElement* book, IInterface* element);
// Every list the book's window has shown is read again when shown next:
// a command changed rows that lists other than the one on show may hold.
void StaleBookLists(ISqlAccountBookElement* book);

// What the editable and the read-only lists share: the operation objects
// (made on first use, freed with the list), the account book, the view
// connection point and the interfaces handed out for the operations.
class TDBListElement : public Implements<TAggregateParentUniqueElement, IViewElement, IHrefElement, ITypedElement,
                                         IAccountBookSyntax, IContextMenuAble, IBinderElement> {
public:
    TDBListElement();
    ~TDBListElement() override;

    // The list's own interfaces first, then the operations' (the rows' sum
    // only when the first row has an amount). Decided in the interface
    // table, so kinds that add interfaces of their own keep all of these.
    HRESULT LocalQuery(const TGUID& iid, void** out) override;

    TGUID GetID() override { return TAggregateParentUniqueElement::GetID(); }
    TGUID GetTypeID() override { return kDBCollectionKind; }

    // IElement
    QString GetCaption() override { return {}; }
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    // IHrefElement, so that index pages link the list: its ID as GUID text,
    // and "res://<resource library>/FOLDER.BMP".
    QString GetHref() override { return GetID().toString(); }
    QString GetIconURL() override;

    // IViewElement: a cell view of the rows.
    ComPtr<ISynchronizationAble> GetSynchronization() override;
    int GetPageKind() override { return 1; }
    Variant GetPageData() override;
    ComPtr<IUIConnectionPoint> GetConnectionPoint() override { return m_connectionPoint; }

    // ITypedElement
    TGUID GetTypeIID() override { return kDBCollectionImage; }
    int GetStatus() override { return 0; }

    // IBinderElement: cell views bind as advise sinks of the cellset model.
    bool CanBind(const TGUID& sinkKind) override { return sinkKind == ICellsetAdviseSink::IID; }
    int Bind(IInterface* sink) override;
    int Unbind(IInterface* sink) override;

    // The account book: binding puts the list among the book's attached
    // objects (list and book hold each other until unbound).
    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return m_book; }
    void SetAccountBook(ISqlAccountBookElement* book) override;
    ComPtr<IAccountBookSyntax> GetAccountBookSyntax() { return ComPtr<IAccountBookSyntax>(this); }
    ComPtr<ISqlDataConn> GetConnection();
    // Literals of the book's connection; empty without one.
    QString GuidToSQL(const TGUID& id);
    QString BetweenSQL(const QString& column, TDateTime from, TDateTime to);

    // The rows read so far (the SQL operation's items).
    ComPtr<IInterfaceList> GetItems();
    // Reads the rows again and makes every bound cell view follow the new
    // row count. The read's code.
    int RefreshRows();

    // The operation objects, made on first use.
    virtual TSqlListOPBase* SqlListOp() = 0;
    TLIstItemCollectionOP* ListItemOp();
    TDesignAbleCellsetOP* CellsetOp();
    TCellsetOP* ListOp();
    TCollectoinOp* CollectionOp();

protected:
    // A list no view shows any more lets its rows go (once the event that
    // closed the view is over, so a view showing the list again at once
    // keeps them); showing it again reads them again.
    void FreeRowsWhenNotShown();

    // The menu of a cell view: refresh (and what the kind puts after it),
    // then the list operation's items. The print preview's: the column
    // menu, then the list operation's print items. Other kinds: none.
    int BuildMenu(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange,
                  const std::function<void(TMenuItemDynArray&)>& afterRefresh);
    IInterface* Self() { return Identity(); }

    TNotifyEvent m_afterOperation;

private:
    ComPtr<IUIConnectionPoint> m_connectionPoint;
    ComPtr<ISqlAccountBookElement> m_book;
    std::unique_ptr<TLIstItemCollectionOP> m_listItemOp;
    std::unique_ptr<TDesignAbleCellsetOP> m_cellsetOp;
    std::unique_ptr<TCellsetOP> m_listOp;
    std::unique_ptr<TCollectoinOp> m_collectionOp;
    std::unique_ptr<TInnerElementOp> m_innerOp;
};

class TDBCollection : public Implements<TDBListElement, ISqlCollection> {
public:
    TDBCollection();
    ~TDBCollection() override;
    ZELVO_CLASS(TDBCollection)

    // INewable (new entries) decided per request; the rest as the base.
    HRESULT LocalQuery(const TGUID& iid, void** out) override;

    QString GetDescription() override { return QStringLiteral("台帐"); }
    QString GetTypeCaption() override { return QStringLiteral("台帐"); }

    // IContextMenuAble: refresh and new in a cell view; the onChange
    // callback is kept for the commands.
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;

    // ISqlCollection: the kinds' statements and rows.
    void SetID(const TGUID& id) override { TAggregateParentUniqueElement::SetID(id); }
    ComPtr<IAccountBookSyntax> GetAccountBookSyntax() override { return TDBListElement::GetAccountBookSyntax(); }
    // The row's element, bound to the book and marked loaded.
    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override = 0;
    QString GetListSQL() override = 0;
    QString GetListCountSQL() override { return {}; }
    // Null for the null GUID; else the first read row with the ID, null
    // when none (kinds read the element when it is not among the rows).
    ComPtr<IInterface> FindItem(const TGUID& id) override;
    // Null here; kinds give a new empty element bound to the book.
    ComPtr<IInterface> NewItem() override { return nullptr; }
    QString GetItemKindCaption() override { return QStringLiteral("未知"); }
    // True when NewItem gives an element (one is made and dropped).
    virtual bool CanNew();

    // The new command: null without CanNew; the no-right operation's when
    // the list is guarded (IAuthorityAble) and the user lacks the right of
    // operation code 1; else the SQL operation's.
    ComPtr<INewable> GetNewable();
    // Runs the new command: the entered element shown in the book window
    // and the rows dropped, so the next showing reads them again.
    void NewCommand();

    TSqlListOPBase* SqlListOp() override;
    TSqlCollectionOP* SqlOp();

private:
    std::unique_ptr<TSqlCollectionOP> m_sqlOp;
    std::unique_ptr<TNoPowerVoucherOP> m_noRightOp;
};

// Vouchers, shown as a list (style 0) or as their pages (style 1).
class TDBVoucherCollection : public Implements<TDBCollection, IViewStyles> {
public:
    // Voucher lists are the long ones: not shown, they hold no rows.
    TDBVoucherCollection();
    ~TDBVoucherCollection() override;
    ZELVO_CLASS(TDBVoucherCollection)

    // Leaving the book, the rows read so far let it go too.
    void SetAccountBook(ISqlAccountBookElement* book) override;

    int GetPageKind() override { return m_viewStyle == 1 ? 0 : 1; }
    // Style 1: the collection operation's HTML (IHtmlAble) of the vouchers.
    Variant GetPageData() override;

    QString GetStyleNames() override { return QStringLiteral("列表模式\r\n单据模式"); }
    int SetStyle(int index) override
    {
        m_viewStyle = index;
        return 0;
    }
    int GetStyle() override { return m_viewStyle; }

    // Operation code 1 (new) is right number 1; nothing else is guarded.
    int GetRightIndex(uint8_t operationCode) { return operationCode == 1 ? 1 : -1; }

protected:
    // The rows of a list of vouchers are light rows (data/VoucherListRow.h)
    // of the kind's listed columns, each read's rows sharing a new source
    // (the vouchers opened from the rows before are read again). Starts a
    // read with vouchers of make; the statement's select list ("IID," and
    // the listed columns).
    QString NewListRows(const TVoucherKind* kind, std::function<ComPtr<TDBVoucher>()> make);
    // A row of the read; null outside a read.
    ComPtr<IInterface> ListRowFromRead(const QList<Variant>& row);
    // The same from the fields themselves (IID first, then the listed
    // columns, read as their types), its values kept with the read's: the
    // lists whose rows are light rows make them so (TFieldsItemSource).
    ComPtr<IInterface> ListRowFromFields(const TFields& fields);
    // The rows of items from `from` on were read: the records they name are
    // read ahead (TVoucherRowSource::LookUpAhead).
    void ListRowsRead(IInterfaceList* items, int from);
    // The voucher of a row the list holds, opened (read from the book);
    // null when no row has the ID or it cannot be read.
    ComPtr<IInterface> OpenListedVoucher(const TGUID& id);

private:
    void retireRows();
    int m_viewStyle = 0;
    ComPtr<TVoucherRowSource> m_rows;
};

class TDBReadAbleCollection : public Implements<TDBListElement, ISqlReadAbleCollection> {
public:
    TDBReadAbleCollection();
    ~TDBReadAbleCollection() override;
    ZELVO_CLASS(TDBReadAbleCollection)

    // IChartSeriesElement comes from the SQL operation; the rest as the base.
    HRESULT LocalQuery(const TGUID& iid, void** out) override;

    // IContextMenuAble: refresh in a cell view.
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;

    // ISqlReadAbleCollection
    void SetID(const TGUID& id) override { TAggregateParentUniqueElement::SetID(id); }
    ComPtr<IAccountBookSyntax> GetAccountBookSyntax() override { return TDBListElement::GetAccountBookSyntax(); }
    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override = 0;
    QString GetListSQL() override = 0;
    QString GetListCountSQL() override { return {}; }
    QString GetLastChangeSQL() override { return {}; }
    QString GetItemKindCaption() override { return QStringLiteral("未知"); }

    TSqlListOPBase* SqlListOp() override;
    TSqlReadAbleCollectionOP* SqlOp();

private:
    std::unique_ptr<TSqlReadAbleCollectionOP> m_sqlOp;
};
