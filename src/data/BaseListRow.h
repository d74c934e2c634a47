#pragma once

// The rows of a basic-data folder's record list as plain values. A folder
// of 120,000 wares cannot afford 120,000 records, each with its fields,
// operation objects and heap blocks: a row keeps its record's ID and the
// values of the kind's columns (one block, carved with the read's other
// rows from chunks), and nothing else. Its cells are worked out by one
// record of the kind that the rows of a read share (the cursor), loaded
// with the row's values when another row asks; the kinds' column functions
// see a record of their class as before. The record itself comes into
// being when the row is opened or a command runs on it (every interface
// asked of the row but those a list asks of all its rows), made from the
// row's values as the list read them; from then on the row is that
// record's: its cells, its menu, its edits and its delete are the record's,
// and the record knows the list holds it (IInnerELement), so that a delete
// or a move takes the row out of the list.

#include <functional>
#include <memory>

#include "core/ComObject.h"
#include "core/Interfaces.h"
#include "data/BaseElementKind.h"
#include "data/RowMemory.h"
#include "data/ValueRows.h"
#include "interfaces/AppInterfaces.h"

class TDBBaseElement;
class TBaseListRow;

// What the rows of one read of a folder's records share: the kind's columns
// and how a row keeps them, the cursor, and the list that holds the rows.
class TBaseRowSource final : public TRowsShared<TBaseRowSource> {
public:
    // make: the kind's record from a row of values (the IID first, then the
    // kind's columns), bound to the folder's book and marked read.
    TBaseRowSource(const TBaseElementKind* kind, std::function<ComPtr<IInterface>(const QList<Variant>&)> make);
    ~TBaseRowSource();

    const TBaseElementKind* Kind() const { return m_kind; }
    // The list holding the rows (the controller of its items), not counted:
    // an opened row's record names it among its containers. Cleared by that
    // list when it goes or starts another read.
    IInterface* List = nullptr;
    // The list and its folder go: the rows open nothing more.
    void Detach();

    // A row's values from the engine's fields (IID first, then the kind's
    // columns, read as their types), kept with the other rows' of the read;
    // the row's ID (its first field) read with them into id.
    const char* Encode(const plat::db::Fields& fields, TGUID& id);
    // The row's values as the record's select list reads them (IID first).
    QList<Variant> Values(const TBaseListRow* row) const;
    // The record of the kind loaded with the row's values (the cursor), or
    // null once detached.
    TDBBaseElement* Show(const TBaseListRow* row);
    // The row's record made from its values; null once detached.
    ComPtr<IInterface> Make(const TBaseListRow* row) const;
    // A cell that shows one of the kind's columns as it stands is answered
    // from the row's values, with no record loaded: a sort or a filter reads
    // a column of every row. False for any other cell.
    bool FieldCell(const TBaseListRow* row, int column, Variant& value) const;

private:
    const TBaseElementKind* m_kind;
    std::function<ComPtr<IInterface>(const QList<Variant>&)> m_make;
    // The IID, then the kind's columns.
    TValueRowLayout m_layout;
    TValueArena m_arena;
    // Per list column: the place in the layout of the column it shows
    // as it stands, or -1.
    QList<int> m_fieldCells;
    ComPtr<IInterface> m_cursorHeld;
    TDBBaseElement* m_cursor = nullptr;
    const TBaseListRow* m_shown = nullptr;
};

class TBaseListRow final : public Implements<TInterfacedObject, IRichListItem, IFilterObject, ITypedElement,
                                             IShortCutElement> {
public:
    // A folder of a hundred thousand records makes a hundred thousand of these.
    ZELVO_ROW_SLOTS(TBaseListRow)
    // values: a block kept by the source (its arena).
    TBaseListRow(ComPtr<TBaseRowSource> source, const TGUID& id, const char* values);
    ~TBaseListRow() override;
    ZELVO_CLASS(TBaseListRow)

    // The row's own interfaces; IInnerELement only once opened (the
    // record's); any other but those a list asks of every row is the
    // opened record's.
    HRESULT LocalQuery(const TGUID& iid, void** out) override;

    TGUID GetID() override { return m_id; }
    const TGUID& Id() const { return m_id; }
    const char* Values() const { return m_values; }

    // IPriorityListItem, IRichListItem: the record's cells, worked out on the
    // cursor until the row is opened, then the opened record's.
    int GetColumnCount() override;
    QString GetColumnCaption(int column) override;
    Variant GetColumnValue(int column) override;
    int GetColumnOption(int column) override;
    quint32 GetColumnFlags(int column) override;
    // A link column's list names the record: the row is opened for it.
    Variant GetColumnTitle(int column) override;

    // IFilterObject, ITypedElement, IElement as the record answers them.
    bool MatchesFilter(const QString& text) override;
    bool MatchesGUIDFilter(const TGUID& id) override;
    TGUID GetTypeIID() override;
    int GetStatus() override;
    QString GetCaption() override;
    QString GetDescription() override;
    QString GetTypeCaption() override;
    // IShortCutElement: opening the row shows its record.
    ComPtr<IInterface> GetTarget() override;

    // The row's record (made from its values the first time and kept);
    // null when the kind makes none.
    ComPtr<IInterface> Open();
    // The record once opened, else null.
    IInterface* Opened() const { return m_opened.get(); }

private:
    // The record whose answers the row gives now: the opened one, else the
    // cursor loaded with the row's values.
    IInterface* answering();

    ComPtr<TBaseRowSource> m_source;
    TGUID m_id;
    const char* m_values;
    ComPtr<IInterface> m_opened;
};

// The record a list item stands for: the item itself when it is a record,
// the opened record of a light row (opening it), else null.
TDBBaseElement* BaseRecordOf(IInterface* item);
