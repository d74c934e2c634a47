#pragma once

// Row sets: rows a user edits cell by cell in a grid (the goods lines of a
// voucher, the rights of a user). The owner keeps the rows in its item list
// and answers IRowCollection; two operation objects it owns turn it into
// what the views need: the grid's model and cell painter (TRowCollectionOP)
// and an ordinary list of the same rows (TRowsetOP). TFmtHtml wraps HTML
// bodies into pages with the row-set style.

#include <memory>

#include "core/UniqueElement.h"
#include "framework/opclass/CurrencyViewOption.h"
#include "interfaces/ListInterfaces.h"

// Aggregated by the owner, which must answer IRowCollection. Columns come
// from a prototype row the owner makes on first need (and kept for good);
// an owner that makes none leaves 0 columns and is asked again next time.
class TRowCollectionOP : public Implements<TAggregatedUniqueElement, IRowSet, IGridDrawAble> {
public:
    explicit TRowCollectionOP(IInterface* controller);
    ~TRowCollectionOP() override;
    ZELVO_CLASS(TRowCollectionOP)

    TGUID GetID() override { return TAggregatedUniqueElement::GetID(); }
    QString GetCaption() override;
    QString GetDescription() override;
    QString GetTypeCaption() override { return QString(); }
    ComPtr<IInterfaceList> GetItems() override;

    // IRowSet
    ComPtr<IInterfaceList> SelectElements(IInterface* source, const QString& text) override;
    ComPtr<IProgressTaskCallback> CreateProgressCallback() override;
    int GetColumnCount() override;
    QString GetColumnCaption(int col) override;
    // The summable cells ($4000000) that are numbers; the empty text when
    // they add up to 0 or there are none.
    void SumColumn(int col, Variant& sum) override;
    quint32 GetColumnFlags(int col) override;
    void GetCellValue(int col, int row, Variant& value) override;
    void GetCellHtml(int col, int row, Variant& html) override;
    void SetCellValue(int col, int row, const Variant& value) override;
    quint32 GetCellFlags(int col, int row) override;
    QString GetRowErrorText(int col, int row) override;
    ComPtr<IRow> GetRow(int index) override;
    ComPtr<IRow> AddNewRow() override;
    // Appended when index lies outside the rows.
    ComPtr<IRow> InsertNewRow(int index) override;
    int InsertRows(int index, IInterfaceList* rows) override;

    // IGridDrawAble: paints the cell by its flags; 0.
    int DrawCell(QPainter& canvas, int col, const QRect& rect, int row) override;

    // The painting options, made at the first painted cell; null before.
    TCurrencyViewOption* CellOptions() { return m_cellOptions.get(); }

private:
    ComPtr<IRowCollection> owner();
    ComPtr<IRow> prototype();

    ComPtr<IRow> m_prototype;
    std::unique_ptr<TCurrencyViewOption> m_cellOptions;
};

// Contained in the owner (counted through it), whose IRowSet it shows as an
// ordinary list: every column in the default column set, each cell's HTML
// as its rich value.
class TRowsetOP : public Implements<TContainedUniqueElement, IDesignAbleCellset> {
public:
    explicit TRowsetOP(IInterface* controller) : Implements(controller) {}
    ZELVO_CLASS(TRowsetOP)

    TGUID GetID() override { return TContainedUniqueElement::GetID(); }
    QString GetCaption() override;
    int GetColumnCount() override;
    QString GetColumnCaption(int col) override;
    int GetColumnOption(int) override { return 0; }
    ComPtr<IInterfaceList> GetItems() override;
    void GetRichCellValue(int col, int row, Variant& value) override;
    void GetCellValue(int col, int row, Variant& value) override;
    quint32 GetCellFlags(int col, int row) override;
    int GetDefaultSortColumn() override { return m_defaultSortColumn; }
    quint8 GetDefaultSortDirection() override { return m_defaultSortDirection; }
    ComPtr<ISynchronizationAble> GetSynchronization() override;

    void SetDefaultSort(int column, quint8 direction)
    {
        m_defaultSortColumn = column;
        m_defaultSortDirection = direction;
    }

private:
    ComPtr<IRowSet> rowSet();

    int m_defaultSortColumn = -1;
    quint8 m_defaultSortDirection = 0;
};

// HTML pages of row sets and voucher indexes.
class TFmtHtml {
public:
    // The general page style plus the .btn rule.
    static void RowsetHtmlStyle(QString& style);
    static void FormatRowsetHtmlPage(const QString& style, const QString& body, QString& html);
    static void MakeRowsetHtmlPage(const QString& body, QString& html);
};
