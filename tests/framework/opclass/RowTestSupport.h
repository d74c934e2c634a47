/*
 * Keeps rows in memory behind the interfaces that the row-set and list operations work on, so that
 * a test can set up a few rows and drive those operations. The owner hands the same pointer to
 * itself to each of its three operations, and its QueryInterface sends a caller on to the
 * operation that answers the wanted interface. Switches and counters on the owner let a test
 * refuse new rows and see what was asked of it.
 */
#pragma once

// Rows and a row set owner for the row-set and cell-painting tests.

#include <memory>

#include <QList>
#include <QStringList>

#include "core/InterfaceList.h"
#include "core/UniqueElement.h"
#include "framework/opclass/DesignAbleCellsetOP.h"
#include "framework/opclass/RowsetOP.h"

namespace rowtest {

// A row with fixed cells; every row of a test set has the same cells.
class TGridRow : public Implements<TInterfacedObject, IRow> {
public:
    TGridRow(QStringList captions, QList<quint32> flags, QList<Variant> values)
        : m_captions(std::move(captions)), m_flags(std::move(flags)), m_values(std::move(values))
    {
    }
    ZELVO_CLASS(TGridRow)

    TGUID GetID() override { return m_id; }
    QString GetCaption() override { return VarToStr(m_values.value(0)); }
    // The captions alone decide how many cells a row has; where the flags or values list is
    // shorter, QList::value gives 0 or an empty Variant instead of failing.
    int GetCellCount() override { return int(m_captions.size()); }
    QString GetCellCaption(int cell) override { return m_captions.value(cell); }
    quint32 GetCellFlags(int cell) override { return m_flags.value(cell); }
    Variant GetCellHtml(int cell) override
    {
        // The italic tags set the HTML form apart from the plain GetCellValue, so a test can tell
        // which of the two was asked for.
        return Variant(QStringLiteral("<i>%1</i>").arg(VarToStr(m_values.value(cell))));
    }
    Variant GetCellValue(int cell) override { return m_values.value(cell); }
    void SetCellValue(int cell, const Variant& value) override
    {
        // A write outside the values is dropped, because operator[], unlike value(), must not be
        // given a bad index.
        if (cell >= 0 && cell < m_values.size()) m_values[cell] = value;
    }
    bool HasContent() override { return true; }
    bool IsValid() override { return true; }
    void Clear() override {}

private:
    TGUID m_id = TGUID::create();
    QStringList m_captions;
    QList<quint32> m_flags;
    QList<Variant> m_values;
};

// A grid row that explains its cells.
class THintGridRow : public Implements<TGridRow, IHintRow> {
public:
    using Implements::Implements;
    ZELVO_CLASS(THintGridRow)
    QString GetCellHint(int cell) override { return cell < 0 ? QStringLiteral("备注") : QStringLiteral("格%1").arg(cell); }
};

// An owner of rows: the grid model and painter from its row-collection
// operation, the ordinary list from its row-set operation.
class TRowOwner : public Implements<TAggregateParentUniqueElement, IRowCollection> {
public:
    TRowOwner(QStringList captions, QList<quint32> flags)
        : m_captions(std::move(captions)), m_flags(std::move(flags)), m_items(NewInterfaceList())
    {
        SetID(NewID());
        IInterface* self = static_cast<IRowCollection*>(this);
        m_rows = std::make_unique<TRowCollectionOP>(self);
        m_rowset = std::make_unique<TRowsetOP>(self);
        m_cellset = std::make_unique<TDesignAbleCellsetOP>(self);
    }
    ~TRowOwner() override
    {
        // Taken down in reverse order of construction, while m_items and the owner's other members
        // still exist.
        m_cellset.reset();
        m_rowset.reset();
        m_rows.reset();
    }
    ZELVO_CLASS(TRowOwner)

    HRESULT QueryInterface(const TGUID& iid, void** out) override
    {
        // The painted grid and the ordinary list are served by different objects behind one owner:
        // IDesignAbleCellset comes from the row set, ICellSet from the cell set. Whatever is not
        // routed here goes to the owner's own LocalQuery.
        if (iid == IRowSet::IID || iid == IGridDrawAble::IID) return m_rows->LocalQuery(iid, out);
        if (iid == IDesignAbleCellset::IID) return m_rowset->LocalQuery(iid, out);
        if (iid == ICellSet::IID) return m_cellset->LocalQuery(iid, out);
        return LocalQuery(iid, out);
    }

    TGUID GetID() override { return TAggregateParentUniqueElement::GetID(); }
    QString GetCaption() override { return QStringLiteral("货品"); }
    QString GetDescription() override { return QStringLiteral("货品行"); }
    QString GetTypeCaption() override { return QStringLiteral("行集"); }
    ComPtr<IInterfaceList> GetItems() override { return m_items; }

    ComPtr<IRow> NewRow() override
    {
        // Counted before the refusal below, so a request that yields null counts too.
        ++newRows;
        if (!makesRows) return nullptr;
        QList<Variant> values;
        // One empty value for each caption: SetCellValue drops writes past the end of the values,
        // so a row made with an empty list could not be filled.
        for (int i = 0; i < m_captions.size(); ++i) values << Variant();
        return ComPtr<IRow>(new TGridRow(m_captions, m_flags, values));
    }
    int InsertRows(int index, IInterfaceList* rows) override
    {
        // Only notes the call: m_items stays as it is, and a null list counts as 0 rows.
        insertedAt = index;
        inserted = rows ? rows->Count() : 0;
        return 0;
    }

    ComPtr<TGridRow> AddRow(QList<Variant> values, bool hints = false)
    {
        ComPtr<TGridRow> row(hints ? new THintGridRow(m_captions, m_flags, std::move(values))
                                   : new TGridRow(m_captions, m_flags, std::move(values)));
        m_items->Add(static_cast<IRow*>(row.get()));
        return row;
    }
    // Plain pointers to what the owner holds in its unique_ptrs, valid only while the owner lives.
    IRowSet* RowSet() { return m_rows.get(); }
    TRowCollectionOP* RowsOp() { return m_rows.get(); }
    TRowsetOP* RowsetOp() { return m_rowset.get(); }

    bool makesRows = true;
    int newRows = 0;
    // Start values that a real call does not leave behind: -1 is already an index the tests use
    // for appending, and a count is at least 0.
    int insertedAt = -2;
    int inserted = -1;

private:
    QStringList m_captions;
    QList<quint32> m_flags;
    ComPtr<IInterfaceList> m_items;
    std::unique_ptr<TRowCollectionOP> m_rows;
    std::unique_ptr<TRowsetOP> m_rowset;
    std::unique_ptr<TDesignAbleCellsetOP> m_cellset;
};

}  // namespace rowtest
