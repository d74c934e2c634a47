#pragma once

// Goods-line sets: the ordered lines of one voucher, all of one line kind.
// TWareSet holds what every set does (totals, validation, summary text, XML,
// paste and drop with undo); TWareCellset shows the lines as a list with the
// kind's list columns, TWareRowset is what the goods-line grid edits, and
// TCommWareset a row set of plain lines.

#include <memory>

#include "app/TreeViewControlDropTarget.h"
#include "core/InterfaceList.h"
#include "framework/opclass/CellsetOP.h"
#include "framework/opclass/DesignAbleCellsetOP.h"
#include "framework/opclass/RowsetOP.h"
#include "product/WareRow.h"

// The lines list: counts its changes, so that a set can keep its lines as
// plain pointers between them.
class TWareLineList : public TInterfaceList {
public:
    ZELVO_CLASS(TWareLineList)
    void Put(int index, IInterface* item) override { ++m_version; TInterfaceList::Put(index, item); }
    void Clear() override { ++m_version; TInterfaceList::Clear(); }
    void Delete(int index) override { ++m_version; TInterfaceList::Delete(index); }
    void Exchange(int a, int b) override { ++m_version; TInterfaceList::Exchange(a, b); }
    int Add(IInterface* item) override { ++m_version; return TInterfaceList::Add(item); }
    void Insert(int index, IInterface* item) override { ++m_version; TInterfaceList::Insert(index, item); }
    int Remove(IInterface* item) override { ++m_version; return TInterfaceList::Remove(item); }
    quint64 Version() const { return m_version; }

private:
    quint64 m_version = 0;
};

class TWareSet : public Implements<TAggregateParentUniqueElement, IWareSet, IXmlNodeAble, IHashObject,
                                   IDropTargetContainer, IContextMenuAble, IAccountBookSyntax> {
public:
    explicit TWareSet(const TWareLineKind& kind = AdvCommWareRowKind());
    ~TWareSet() override;
    ZELVO_CLASS(TWareSet)

    const TWareLineKind& LineKind() const { return *m_kind; }
    TGUID GetID() override { return TAggregateParentUniqueElement::GetID(); }
    // The line kind: a list keeps one column layout per kind.
    TElementClass GetElementClass() override { return &m_kind->Class; }

    // IElement
    QString GetCaption() override { return QStringLiteral("配件清单"); }
    // The captions of the first four lines joined by ","; "..." after them
    // when there are more.
    QString GetDescription() override;
    QString GetTypeCaption() override { return QStringLiteral("配件列表"); }
    // ICollection: the lines list itself.
    ComPtr<IInterfaceList> GetItems() override;

    // IWareSet
    Currency GetTotal() override;
    std::optional<Currency> CountedTotal() override;
    Currency GetTotalQuantity() override;
    int GetUsedRowCount() override;
    bool Validate(int& failColumn, int& failRow, QString& message) override;
    void NegateQuantities() override;
    ComPtr<IWareRow> CloneRow(IWareRow* source) override;
    void SetPriceCallback(const TWarePriceCallback& callback) override { m_priceCallback = callback; }
    ComPtr<IWareSet> NewSet() override;
    QString GetSourceXml() override { return m_sourceXml; }

    // IHashObject: the hash of the text the set was read from.
    int32_t GetHash() override { return m_hash; }

    // IXmlNodeAble: the "Wareset" element and back.
    int ReadFromNode(const QDomNode& node) override;
    QDomElement CreateNode() override;
    // The same as text: the lines in use, each a "WareRow" element.
    QString GetXmlText();
    // Appends one line per "WareRow" child of the text's document element;
    // false when the text does not read whole (nothing is added then).
    bool ReadXmlText(const QString& text);
    // The last text read read whole, and so did every line of it.
    bool ReadWhole();
    // Keeps the text (and its hash) the set was made from.
    void SetSourceXml(const QString& text);

    // IDropTargetContainer: lines or wares dragged from a list of this
    // program, written over the set from its first line.
    int GetDropEffect(const QMimeData* data) override;
    HRESULT Drop(const QMimeData* data, int effect) override;
    // IContextMenuAble: copy and the office commands, for the grid's corner
    // and for pages.
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;

    // IAccountBookSyntax: the set and every line it holds.
    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return m_book; }
    void SetAccountBook(ISqlAccountBookElement* book) override;

    // Lines: a new empty line of the kind, bound and given the callback,
    // not added.
    ComPtr<TWareRow> NewLine();
    ComPtr<TWareRow> NewLineForWare(IWareElement* ware);
    ComPtr<IRow> GetRow(int index);
    // Writes the items over the lines from index on (wares and lines; other
    // items are skipped); lines past the end are appended. 0.
    int PasteRows(int index, IInterfaceList* items);
    // Undoes the last paste or drop that changed the set: the lines written
    // over get their contents back and the appended ones go. False when
    // there is nothing to undo.
    bool UndoPaste();
    bool CanUndoPaste() const { return !m_undo.empty(); }

    TGUID PeriodIID() const { return m_periodIID; }
    void SetPeriodIID(const TGUID& period) { m_periodIID = period; }

protected:
    // A new empty set of the same class and kind.
    virtual ComPtr<TWareSet> makeEmpty() const { return ComPtr<TWareSet>(new TWareSet(*m_kind)); }
    // The list operation of the variants that show as lists.
    virtual TCellsetOP* listOp() { return nullptr; }
    // The lines as plain pointers (null for an item that is no goods line),
    // rebuilt when the list changed.
    const std::vector<TWareRow*>& lines();
    ComPtr<TWareLineList> m_lines;

private:
    struct Undo {
        int countBefore = 0;
        QList<std::pair<int, ComPtr<TWareRow>>> overwritten;
    };

    const TWareLineKind* m_kind;
    ComPtr<ISqlAccountBookElement> m_book;
    int32_t m_hash = 0;
    QString m_sourceXml;
    bool m_readWhole = true;
    TGUID m_periodIID;
    TWarePriceCallback m_priceCallback;
    std::vector<TWareRow*> m_raw;
    quint64 m_rawVersion = ~quint64(0);
    std::vector<Undo> m_undo;
};

// A set that is also a list with its kind's list columns.
class TWareCellset : public Implements<TWareSet, IDesignAbleCellset> {
public:
    using Implements::Implements;
    ~TWareCellset() override;
    ZELVO_CLASS(TWareCellset)
    HRESULT QueryInterface(const TGUID& iid, void** out) override;

    TGUID GetID() override { return TWareSet::GetID(); }
    QString GetCaption() override { return TWareSet::GetCaption(); }
    ComPtr<IInterfaceList> GetItems() override { return TWareSet::GetItems(); }
    // IDesignAbleCellset
    int GetColumnCount() override { return LineKind().ColumnCount; }
    QString GetColumnCaption(int col) override;
    int GetColumnOption(int col) override;
    void GetRichCellValue(int col, int row, Variant& value) override;
    void GetCellValue(int col, int row, Variant& value) override;
    quint32 GetCellFlags(int col, int row) override;
    int GetDefaultSortColumn() override { return -1; }
    quint8 GetDefaultSortDirection() override { return 0; }
    ComPtr<ISynchronizationAble> GetSynchronization() override { return nullptr; }

    TDesignAbleCellsetOP* CellsetOp();

protected:
    ComPtr<TWareSet> makeEmpty() const override { return ComPtr<TWareSet>(new TWareCellset(LineKind())); }
    TCellsetOP* listOp() override;

private:
    TWareRow* row(int index);

    std::unique_ptr<TDesignAbleCellsetOP> m_cellset;
    std::unique_ptr<TCellsetOP> m_listOp;
};

// A set the goods-line grid edits.
class TWareRowset : public Implements<TWareSet, IRowCollection> {
public:
    using Implements::Implements;
    ~TWareRowset() override;
    ZELVO_CLASS(TWareRowset)
    HRESULT QueryInterface(const TGUID& iid, void** out) override;
    // A row set keeps one layout under its own class name.
    TElementClass GetElementClass() override { return ElementClass(); }

    TGUID GetID() override { return TWareSet::GetID(); }
    QString GetCaption() override { return TWareSet::GetCaption(); }
    QString GetDescription() override { return TWareSet::GetDescription(); }
    QString GetTypeCaption() override { return TWareSet::GetTypeCaption(); }
    ComPtr<IInterfaceList> GetItems() override { return TWareSet::GetItems(); }
    // IRowCollection
    ComPtr<IRow> NewRow() override;
    int InsertRows(int index, IInterfaceList* rows) override { return PasteRows(index, rows); }

protected:
    ComPtr<TWareSet> makeEmpty() const override { return ComPtr<TWareSet>(new TWareRowset(LineKind())); }
    TCellsetOP* listOp() override;
    TRowCollectionOP* rowCollectionOp();
    TRowsetOP* rowsetOp();

private:
    std::unique_ptr<TRowCollectionOP> m_rowCollection;
    std::unique_ptr<TRowsetOP> m_rowset;
    std::unique_ptr<TDesignAbleCellsetOP> m_cellset;
    std::unique_ptr<TCellsetOP> m_listOp;
};

// A row set of plain lines.
class TCommWareset : public TWareRowset {
public:
    TCommWareset() : TWareRowset(AdvCommWareRowKind()) {}
    ZELVO_CLASS(TCommWareset)

protected:
    ComPtr<TWareSet> makeEmpty() const override { return ComPtr<TWareSet>(new TCommWareset); }
};
