#pragma once

#include <span>

// The shared behaviour of elements that hold a list of elements, each an
// operation object aggregated by the element and reaching its items through
// the element's ICollection: delete all, HTML page, money sum and search
// (TCollectoinOp), and the cellset model over items that describe their own
// columns (TLIstItemCollectionOP) or over folders (TChildFolderCollectionOP).

#include "core/CellValues.h"
#include "core/UniqueElement.h"
#include "interfaces/ListInterfaces.h"

class TCollectoinOp : public Implements<TAggregatedUniqueElement, IDelAble, IHtmlAble, ISumAble, IFilterAble> {
public:
    using Implements::Implements;
    ZELVO_CLASS(TCollectoinOp)

    // True at the first item that can be asked to delete itself.
    bool CanDelete(QString& reason) override;
    // One confirmation for all, then the items from the last to the first.
    // The first refusal or failure stops the loop and is shown. 0 done (also
    // when stopped), 1 declined, E_FAIL on an unexpected error.
    int Delete(bool silent) override;
    // The document pages of the items that have one, each after a link.
    int GetHtml(IProgressTaskCallback* progress, QString& html) override;
    Currency GetSum() override;
    // Result: an IInterfaceList. Words are cut at every single blank and
    // must all match. A list that could not be read answers its read's
    // failure (and no hits).
    int FilterByText(const QString& text, ComPtr<IInterface>& result, IProgressTaskCallback* progress) override;
    int FilterByState(const TGUID& state, ComPtr<IInterface>& result, IProgressTaskCallback* progress) override;
    // 0 found, 1 not (result null). FindByID loads the list first.
    int FindByID(const TGUID& id, ComPtr<IInterface>& result) override;
    int GetItemByID(const TGUID& id, ComPtr<IInterface>& result) override;

private:
    ComPtr<IInterfaceList> items();
};

// Rows that describe their own columns (IPriorityListItem); the first such
// item is the header row.
class TLIstItemCollectionOP : public Implements<TAggregatedUniqueElement, IDesignAbleCellset> {
public:
    using Implements::Implements;
    ZELVO_CLASS(TLIstItemCollectionOP)

    TGUID GetID() override { return TAggregatedUniqueElement::GetID(); }
    QString GetCaption() override;
    int GetColumnCount() override;
    QString GetColumnCaption(int col) override;
    int GetColumnOption(int col) override;
    ComPtr<IInterfaceList> GetItems() override;
    void GetRichCellValue(int col, int row, Variant& value) override;
    void GetCellValue(int col, int row, Variant& value) override;
    quint32 GetCellFlags(int col, int row) override;
    // The values of one row's columns as GetCellValue gives them, the
    // concealed ones emptied, and with `flags` their flags as GetCellFlags
    // gives them: the row is found and asked once for all.
    void ReadRowValues(int row, std::span<const int> cols, Variant* values, quint32* flags = nullptr);
    int GetDefaultSortColumn() override { return m_defaultSortColumn; }
    quint8 GetDefaultSortDirection() override { return m_defaultSortDirection; }
    ComPtr<ISynchronizationAble> GetSynchronization() override;

    // Set by the owning collection right after creating the operation.
    void SetDefaultSort(int column, quint8 direction)
    {
        m_defaultSortColumn = column;
        m_defaultSortDirection = direction;
    }

private:
    ComPtr<IPriorityListItem> header();
    void cellValue(int col, int row, Variant& value, bool rich);

    int m_defaultSortColumn = -1;
    quint8 m_defaultSortDirection = 0;
};

// A list of folders; the columns come from the first folder.
class TChildFolderCollectionOP : public Implements<TAggregatedUniqueElement, IDesignAbleCellset> {
public:
    using Implements::Implements;
    ZELVO_CLASS(TChildFolderCollectionOP)

    TGUID GetID() override { return TAggregatedUniqueElement::GetID(); }
    QString GetCaption() override;
    int GetColumnCount() override;
    QString GetColumnCaption(int col) override;
    int GetColumnOption(int col) override;
    ComPtr<IInterfaceList> GetItems() override;
    void GetRichCellValue(int col, int row, Variant& value) override;
    void GetCellValue(int col, int row, Variant& value) override;
    quint32 GetCellFlags(int, int) override { return CellFlags::MultiLine; }
    int GetDefaultSortColumn() override { return -1; }
    quint8 GetDefaultSortDirection() override { return 0; }
    ComPtr<ISynchronizationAble> GetSynchronization() override;

private:
    ComPtr<IFolder> header();
};
