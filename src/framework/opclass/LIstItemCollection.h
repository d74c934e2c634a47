#pragma once

// In-memory lists of elements: one row per element, the columns and cells
// coming from the elements themselves. A list owns, made on first use, the
// cellset model with its column set, the list operation and the collection
// operation, and hands their interfaces out as its own. The descendants are
// the search and filter results, the entries of one run of an entry window
// and the vouchers found for one host.

#include <memory>

#include "core/UniqueElement.h"
#include "interfaces/ListInterfaces.h"

class TCellsetOP;
class TCollectoinOp;
class TDesignAbleCellsetOP;

class TLIstItemCollection
    : public Implements<TAggregateParentUniqueElement, ICollection, IContextMenuAble, IViewElement, IDesignAbleCellset> {
public:
    // A fresh GUID, a connection point for cell views and an empty list.
    TLIstItemCollection();
    ~TLIstItemCollection() override;
    ZELVO_CLASS(TLIstItemCollection)

    // The class's constructor, then the items in their order.
    template <class T>
    static ComPtr<T> CreateWithItems(IInterfaceList* items)
    {
        ComPtr<T> list(new T);
        list->AddItems(items);
        return list;
    }
    // As CreateWithItems, then the column records for the list's column set.
    template <class T>
    static ComPtr<T> CreateWithColumnRecords(IInterfaceList* items, const TCellColumns& columns)
    {
        ComPtr<T> list = CreateWithItems<T>(items);
        list->GetColumnsAble()->SetColumns(columns);
        return list;
    }
    // As CreateWithItems; with a column set given, its records, sort column
    // and sort direction are copied.
    template <class T>
    static ComPtr<T> CreateWithColumns(IInterfaceList* items, IColumnsAble* columns)
    {
        ComPtr<T> list = CreateWithItems<T>(items);
        list->CopyColumnsFrom(columns);
        return list;
    }

    HRESULT QueryInterface(const TGUID& iid, void** out) override;
    TGUID GetID() override { return TAggregateParentUniqueElement::GetID(); }
    TGUID GetTypeID() override;

    // The virtual operations of the list; captions are the descendants'.
    virtual ComPtr<ISynchronizationAble> GetSynchronization() override { return nullptr; }
    virtual int GetViewStyle() { return 1; }
    virtual Variant GetViewContent();
    QString GetCaption() override = 0;
    QString GetDescription() override = 0;
    QString GetTypeCaption() override = 0;

    // ICollection
    ComPtr<IInterfaceList> GetItems() override;

    // IContextMenuAble: the cell view's and the print preview's menus.
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;

    // IViewElement (answered by the descendants)
    int GetPageKind() override { return GetViewStyle(); }
    Variant GetPageData() override { return GetViewContent(); }
    ComPtr<IUIConnectionPoint> GetConnectionPoint() override { return m_connectionPoint; }

    // IDesignAbleCellset (answered by the descendants)
    int GetColumnCount() override;
    QString GetColumnCaption(int col) override;
    int GetColumnOption(int col) override;
    void GetRichCellValue(int col, int row, Variant& value) override;
    void GetCellValue(int col, int row, Variant& value) override;
    quint32 GetCellFlags(int col, int row) override;
    int GetDefaultSortColumn() override { return -1; }
    quint8 GetDefaultSortDirection() override { return 0; }

    void AddItems(IInterfaceList* items);
    int ViewStyle() const { return m_viewStyle; }
    void SetViewStyle(int style) { m_viewStyle = style; }

    // The owned objects, made on first use.
    TDesignAbleCellsetOP* CellsetOp();
    TCellsetOP* ListOp();
    TCollectoinOp* CollectionOp();
    ComPtr<IColumnsAble> GetColumnsAble();

protected:
    // Whether the list answers IViewElement and IDesignAbleCellset.
    virtual bool IsViewList() const { return false; }
    void CopyColumnsFrom(IColumnsAble* columns);

private:
    ComPtr<IPriorityListItem> header();
    void cellValue(int col, int row, Variant& value, bool rich);

    int m_viewStyle = 0;
    TNotifyEvent m_menuClick;
    std::unique_ptr<TDesignAbleCellsetOP> m_cellset;
    std::unique_ptr<TCellsetOP> m_listOp;
    std::unique_ptr<TCollectoinOp> m_collectionOp;
    ComPtr<IUIConnectionPoint> m_connectionPoint;
    std::unique_ptr<TContainedinterfacedList> m_items;
};

// A search or filter result shown in a cell view ("搜索过滤结果").
class TFilterCollection : public TLIstItemCollection {
public:
    ZELVO_CLASS(TFilterCollection)
    QString GetCaption() override;
    QString GetDescription() override { return QString(); }
    QString GetTypeCaption() override { return QStringLiteral("数据过滤"); }
    const QString& CaptionText() const { return m_captionText; }
    void SetCaptionText(const QString& text) { m_captionText = text; }

protected:
    bool IsViewList() const override { return true; }

private:
    QString m_captionText;
};

// The same for lists shown in a grid view page.
class TFilterViewByGridViewCollection : public TLIstItemCollection {
public:
    ZELVO_CLASS(TFilterViewByGridViewCollection)
    int GetViewStyle() override { return 2; }
    QString GetCaption() override;
    QString GetDescription() override { return m_captionText; }
    QString GetTypeCaption() override { return QString(); }
    const QString& CaptionText() const { return m_captionText; }
    void SetCaptionText(const QString& text) { m_captionText = text; }

protected:
    bool IsViewList() const override { return true; }

private:
    QString m_captionText;
};

// Lists of vouchers shown either as their documents one below the other or
// as a list.
class TDocumentStyleList : public Implements<TLIstItemCollection, IViewStyles> {
public:
    HRESULT QueryInterface(const TGUID& iid, void** out) override;
    Variant GetViewContent() override;
    QString GetDescription() override { return QString(); }
    QString GetTypeCaption() override { return QStringLiteral("单据集合"); }
    // Stored as it is; a style the list does not know shows the list.
    int SetStyle(int index) override;
    int GetStyle() override { return ViewStyle(); }

protected:
    bool IsViewList() const override { return true; }
};

// The elements entered in one run of a new-entry window, in the order saved.
class TRecentElementList : public TDocumentStyleList {
public:
    // Two lists made one after the other never share a GUID.
    TRecentElementList();
    ZELVO_CLASS(TRecentElementList)
    static ComPtr<TRecentElementList> Create();
    int GetViewStyle() override { return ViewStyle() == 0 ? 0 : 1; }
    QString GetCaption() override { return QStringLiteral("当前录入列表"); }
    QString GetStyleNames() override { return QStringLiteral("单据模式\r\n列表模式"); }
};

// The vouchers the task panel found for one host.
class TFilterVoucherElementList : public TDocumentStyleList {
public:
    ZELVO_CLASS(TFilterVoucherElementList)
    int GetViewStyle() override { return ViewStyle() == 1 ? 0 : 1; }
    QString GetCaption() override { return QStringLiteral("单据查询列表"); }
    QString GetStyleNames() override { return QStringLiteral("列表模式\r\n单据模式"); }
};

// The result of a list's filter: a grid-view filter collection when the
// list's owner shows itself in a grid view page, else a filter collection;
// the rows as given, the column set copied.
ComPtr<IInterface> CreateFilterResult(IInterface* owner, IInterfaceList* rows, IColumnsAble* columns);

// A filter collection as the program object makes one on request: with a
// column set its layout is copied, without one the default columns come from
// the items. The caller registers it with the program's life manager.
ComPtr<IInterface> NewFilterCollection(const QString& caption, IInterfaceList* items, IColumnsAble* columns,
                                       bool gridView);
