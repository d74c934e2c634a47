#pragma once

// The cellset model: the owner's rows and source columns (IDesignAbleCellset)
// seen through its column set as ICellSet, with the sum lines shown under a
// list, and the list functions over source columns (ICellsetFunc).

#include <memory>

#include "framework/opclass/ColumnsAbleOp.h"
#include "core/UniqueElement.h"
#include "interfaces/ListInterfaces.h"

// Aggregated by the list owner, which must answer IDesignAbleCellset. It
// keeps no rows: everything is read from the owner when asked.
class TDesignAbleCellsetOP : public Implements<TAggregatedUniqueElement, ICellSet, ICellsetFunc> {
public:
    explicit TDesignAbleCellsetOP(IInterface* controller);
    ~TDesignAbleCellsetOP() override;
    ZELVO_CLASS(TDesignAbleCellsetOP)

    TGUID GetID() override { return TAggregatedUniqueElement::GetID(); }

    // ICellSet
    QString GetCaption() override;
    ComPtr<IInterfaceList> GetItems() override;
    void GetCellValue(int displayCol, int row, Variant& value) override;
    void GetRichCellValue(int displayCol, int row, Variant& value) override;
    quint32 GetCellFlags(int displayCol, int row) override;
    void GetRowCells(int row, int count, quint32* flags, Variant* values) override;
    // The values of one row's display columns as GetCellValue gives them,
    // read at once where the source can.
    void ReadRowValues(int row, const QList<int>& displayCols, Variant* values);
    // The kind a display column's rows declare, without reading a value;
    // 0 when the source cannot tell (see TCellReader::ColumnKind).
    quint32 DisplayColumnKind(int displayCol);
    QString GetRangeSumText(int first, int last) override;
    QString GetTotalSumText() override;
    bool CanSum() override;
    ComPtr<ICellsetFunc> GetCellsetFunc() override { return ComPtr<ICellsetFunc>(this); }
    ComPtr<IColumnsAble> GetColumnsAble() override;
    ComPtr<ISynchronizationAble> GetSynchronization() override;

    // ICellsetFunc, over the source columns the display columns map to.
    int CalcColumnWidth(const QFont& font, int col) override;
    int CalcColumnWidthMultiLine(const QFont& font, int col) override;
    bool SumColumn(int unused, int col, Variant& sum, IProgressTaskCallback* progress) override;
    bool SumCurrentColumn(int unused, IProgressTaskCallback* progress, Variant& sum) override;
    void SumSelection(const QRect& range, Variant& sum) override;
    quint32 GetCellInteger(const QPoint& cell) override;
    // Columns are source indices here.
    int SortByColumns(const QList<int>& columns, bool descending, IProgressTaskCallback* progress) override;
    int Resort(IProgressTaskCallback* progress) override;
    int Filter(const TCellsetFilterData& filter, IProgressTaskCallback* progress, ComPtr<IInterface>& rows) override;

    // The column set, created on first use.
    TDesignAbleCellsetColumnsAbleOp* ColumnsOp();
    int AddAdviseSink(ICellsetAdviseSink* sink);
    // Clears every entry holding the sink; the entries stay, empty.
    void RemoveAdviseSink(ICellsetAdviseSink* sink);
    const QList<ComPtr<ICellsetAdviseSink>>& AdviseSinks() const { return m_sinks; }

private:
    IDesignAbleCellset* source();
    // The source as a row reader, null when it is none.
    class TLIstItemCollectionOP* rowReader();
    // The amount and label of the sum lines over rows first .. last.
    void sumOf(int first, int last, Currency& amount, QString& label);

    std::unique_ptr<TDesignAbleCellsetColumnsAbleOp> m_columns;
    QList<ComPtr<ICellsetAdviseSink>> m_sinks;
    // The owner's own interface, not counted: the owner outlives this object.
    IDesignAbleCellset* m_source = nullptr;
    class TLIstItemCollectionOP* m_items = nullptr;  // the source as a row reader, once looked up
    bool m_itemsLooked = false;
};
