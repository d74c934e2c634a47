#pragma once

// The rows of a voucher list as plain values. A list of 100,000 vouchers
// cannot afford 100,000 voucher elements: a row keeps its voucher's ID and
// the values of the columns the list reads (the kind's listed columns, in
// one block), and nothing else. Its cells are worked out by one voucher of
// the kind that the list's rows share (the cursor), loaded with the row's
// values when another row asks; the kinds' column functions see a voucher
// of their class as before. The voucher itself, read from the book, comes
// into being only when the row is opened (IShortCutElement's target) or a
// command runs on it (its menu, delete, and every capability asked of the
// row), and the row then takes the voucher's values as they stand after the
// command.

#include <functional>
#include <memory>
#include <vector>

#include <QHash>
#include <QMap>
#include <QSet>

#include "core/ComObject.h"
#include "core/Interfaces.h"
#include "data/RowMemory.h"
#include "data/ValueRows.h"
#include "interfaces/AppInterfaces.h"
#include "interfaces/ElementInterfaces.h"

class TDBVoucher;
struct TVoucherKind;
struct TVoucherListColumn;
struct ILogItem;

// What the rows of one read of a list share: the kind's listed columns and
// how a row keeps them, the cursor, the voucher last opened from a row and
// the log items read for the rows shown. The list that holds the rows is
// named here while it lives (List), so that a deleted row leaves it.
class TVoucherRowSource final : public TRowsShared<TVoucherRowSource> {
public:
    // make: a voucher of the kind (its class), not bound to a book.
    TVoucherRowSource(const TVoucherKind* kind, std::function<ComPtr<TDBVoucher>()> make,
                      ComPtr<ISqlAccountBookElement> book);
    ~TVoucherRowSource();

    const TVoucherKind* Kind() const { return m_kind; }
    // The columns of Kind()->Columns a row keeps, in the order the list's
    // statement selects them after the IID.
    const QList<int>& Listed() const { return m_listed; }
    // "IID," and the listed columns' names: the select list of the rows.
    QString SelectList() const;

    // The list holding the rows: a deleted row takes itself out of it.
    // Cleared by the list when it goes or leaves its book.
    IInterface* List = nullptr;
    // The book is let go: the rows show nothing and open nothing more.
    void Detach();

    // A row's values from a read row (IID first) or from a voucher.
    std::unique_ptr<char[]> Encode(const QList<Variant>& row) const;
    std::unique_ptr<char[]> Encode(TDBVoucher& voucher) const;
    // The same from the engine's fields (IID first), read as their types,
    // kept with the values of the source's other rows read so; the row's ID
    // (its first field) read with them into id.
    const char* Encode(const plat::db::Fields& fields, TGUID& id);
    // The voucher of the kind loaded with the row's values (the cursor), or
    // null once detached.
    TDBVoucher* Show(class TVoucherListRow* row);
    // The row's voucher read from the book, the same one while the same row
    // asks again; null when it cannot be read (deleted meanwhile, detached).
    ComPtr<TDBVoucher> Open(TVoucherListRow* row);
    // The records the kind's looked-up columns name in the rows of items
    // from `from` on (rows of this source), read ahead in one statement a
    // column (IElementLookAhead of the book). The rows read from fields
    // since the last call are those rows when there are as many.
    void LookUpAhead(IInterfaceList* items, int from);
    // The row's values changed (TakeFrom): the cursor loads them again.
    void Changed(const TVoucherListRow* row);
    // The row's voucher left the book: it is not opened again.
    void Forget(TVoucherListRow* row);
    // A cell that shows a header field as it stands (the cursor's rows name
    // the field and work nothing out) is answered from the row's values,
    // with no voucher loaded: a sort or a filter reads a column of every
    // row. False for any other cell.
    bool FieldCell(TVoucherListRow* row, int column, Variant* value, quint32* flags);

private:
    struct TLogPair {
        ComPtr<ILogItem> Made, Rechecked;
    };

    const TVoucherKind* m_kind;
    std::function<ComPtr<TDBVoucher>()> m_make;
    ComPtr<ISqlAccountBookElement> m_book;
    QList<int> m_listed;
    // Per looked-up column: its place among the row's values, the kind of
    // the record it names (TLookedUpColumn::Type) and, for records of
    // several types, the place of the column holding each row's (else -1).
    struct TLookedUp {
        int At;
        int Type;
        int TypeAt;
    };
    QList<TLookedUp> m_lookedUp;
    // Per looked-up column the IDs the rows name by the kind of record,
    // each once, and the row's last ID and kind (neighbouring rows often
    // name the same record).
    struct TIds {
        QMap<int, QList<TGUID>> Of;
        QSet<QPair<int, TGUID>> Seen;
        TGUID Last;
        int LastType = 0;
        // The block last noted: a row whose values of the column (and of
        // its kind's) are that one's bytes names what it named.
        const char* LastValues = nullptr;
    };
    // The IDs named by the rows read from fields since the last look-ahead,
    // noted as each row's block is made (it is then at hand), and how many
    // rows: when those are the rows looked ahead for, they are not gone
    // through again, each row then a trip through the list's interface and
    // two counts of its references.
    std::vector<TIds> m_noted;
    int m_notedRows = 0;
    void note(std::vector<TIds>& columns, const char* values) const;
    std::vector<TIds> emptyIds() const;
    // A row's block: the listed columns in their order.
    TValueRowLayout m_layout;
    // The blocks of the rows read from fields: a read of 100,000 rows
    // allocates chunks, not a block a row.
    TValueArena m_arena;
    ComPtr<TDBVoucher> m_cursor;
    // A copy of the block whose values the cursor holds (empty: none yet):
    // the next row's values are compared with it, and only those that
    // differ are loaded.
    std::vector<char> m_cursorBlock;
    // The cursor's cell rows and, per row, the place among the row's
    // values of the field it shows; -1: worked out on the cursor.
    const QList<TVoucherListColumn>* m_cellRows = nullptr;
    QList<int> m_fieldCells;
    const TVoucherListRow* m_shown = nullptr;
    ComPtr<TDBVoucher> m_opened;
    TGUID m_openedID;
    // The made-by and recheck log items of the rows shown so far: a row
    // shown again does not read them again.
    QHash<TGUID, TLogPair> m_logs;
    // Where in the list the row whose log items were read last stood: the
    // next one asked is most often near it.
    int m_logsAt = 0;
    // The cursor's log items for the row it shows: those of the rows about
    // it in the list are read with them, in one statement a log table.
    bool logItemsAhead(const TGUID& id, ComPtr<ILogItem>& made, ComPtr<ILogItem>& rechecked);
    // The lines' text of the rows shown so far, read a step of rows at a
    // time: a cost cell of each row asks for it, and the list holds no lines.
    QHash<TGUID, QString> m_lines;
    // The cursor's lines' text for the row it shows: those of the rows
    // about it in the list are read with them, in one statement.
    bool linesAhead(const TGUID& id, QString& xml, QStringList& readWith);
    // The IDs of the shown row (first) and of the rows about it in the list
    // that `kept` does not hold yet.
    template <class T>
    QList<TGUID> rowsAboutShown(const TGUID& id, const QHash<TGUID, T>& kept);
};

class TVoucherListRow final : public Implements<TInterfacedObject, IPriorityListItem, IShortCutElement, IVoucherElement,
                                                IContextMenuAble, IDelAble, ISumAble, ITypedElement> {
public:
    // A list of a million rows makes a million of these.
    ZELVO_ROW_SLOTS(TVoucherListRow)
    TVoucherListRow(ComPtr<TVoucherRowSource> source, const TGUID& id, std::unique_ptr<char[]> values);
    // values: a block kept by the source (its arena).
    TVoucherListRow(ComPtr<TVoucherRowSource> source, const TGUID& id, const char* values);
    ~TVoucherListRow() override;
    ZELVO_CLASS(TVoucherListRow)

    // The row's own interfaces; any other but those a list asks of every
    // row is the opened voucher's (its capabilities, printing, its page).
    HRESULT LocalQuery(const TGUID& iid, void** out) override;

    TGUID GetID() override { return m_id; }
    const char* Values() const { return m_values; }

    // IPriorityListItem: the voucher's cells, worked out on the cursor.
    int GetColumnCount() override;
    QString GetColumnCaption(int column) override;
    Variant GetColumnValue(int column) override;
    int GetColumnOption(int column) override;
    quint32 GetColumnFlags(int column) override;

    // IElement, IShortCutElement: the voucher's texts; opening shows the
    // voucher read from the book.
    QString GetCaption() override;
    QString GetDescription() override;
    QString GetTypeCaption() override;
    ComPtr<IInterface> GetTarget() override;

    // ISumAble, for a kind whose vouchers carry an amount the list sums:
    // the voucher's sum, worked out on the cursor. Rows of other kinds do
    // not answer it.
    Currency GetSum() override;

    // ITypedElement, as the voucher answers it, from the row's values: the
    // view asks it of every row it paints (the row's icon), and a voucher
    // read from the book for each would cost a statement a row a paint.
    TGUID GetTypeIID() override;

    // IVoucherElement from the row's values (its status is ITypedElement's too).
    QString GetSN() override;
    TDateTime GetVrDate() override;
    int GetStatus() override;
    QString GetComments() override;
    QString GetMakerName() override;
    TDateTime GetMakeTime() override;
    TGUID GetMakerIID() override;
    TGUID GetVoucherKindIID() override;

    // The opened voucher's row menu; after a command the row shows the
    // voucher as it then stands, and a deleted one leaves its list.
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;
    bool CanDelete(QString& reason) override;
    int Delete(bool silent) override;

    // The opened voucher; null when it cannot be read.
    ComPtr<TDBVoucher> Open();
    // The row's values become the voucher's (after a command on it).
    void TakeFrom(TDBVoucher& voucher);

private:
    TDBVoucher* shown();

    ComPtr<TVoucherRowSource> m_source;
    TGUID m_id;
    // The row's values: its own block (made from a voucher or a row of
    // values), or one the source keeps.
    std::unique_ptr<char[]> m_ownValues;
    const char* m_values;
};

// Takes the row of the ID out of the list (an ICellSet) and makes the
// list's views (its connection point's cell views) follow the new count.
void RemoveRowFromList(IInterface* list, const TGUID& id);
