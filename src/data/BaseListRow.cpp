/*
 * Serves the rows of a record list from packed blocks of values and puts off building a record
 * until one is needed. The source works out where each list column's value lies, encodes the
 * fields of a read and keeps one cursor record that it reloads as different rows ask. An unopened
 * row answers from its block where it can and otherwise through the cursor; after Open() its own
 * record answers. Since the cursor is shared, what it answers for one row holds just until another
 * row asks. Detach() ends both ways of getting a record, though rows already opened keep theirs.
 */
#include "data/BaseListRow.h"

#include "data/DBBaseElement.h"

// --- the rows' source ----------------------------------------------------------------------

TBaseRowSource::TBaseRowSource(const TBaseElementKind* kind,
                               std::function<ComPtr<IInterface>(const QList<Variant>&)> make)
    : m_kind(kind), m_make(std::move(make))
{
    // The ID takes place 0, so the kind's column i lies at layout place i + 1; Values, Show and
    // the field cells all count this way.
    QList<TBaseColumnType> types{TBaseColumnType::Guid};
    for (const TBaseColumn& c : m_kind->Columns) types << c.Type;
    // The IIDs are each row's own: kept whole, not by place.
    m_layout = TValueRowLayout(types, {0});
    for (const TBaseListColumn& c : m_kind->ListColumns) {
        // Stays -1 for a column worked out by a Value function or naming no column of the kind,
        // which makes FieldCell decline it. A list column showing Columns[2] gets 3.
        int at = -1;
        if (!c.Value && !c.Column.isEmpty())
            for (int i = 0; i < m_kind->Columns.size(); ++i)
                if (m_kind->Columns[i].Name.compare(c.Column, Qt::CaseInsensitive) == 0) at = i + 1;
        m_fieldCells << at;
    }
}

TBaseRowSource::~TBaseRowSource() = default;

const char* TBaseRowSource::Encode(const plat::db::Fields& fields, TGUID& id)
{
    const int count = fields.count();
    // A place at or past the field count maps to -1, so a short read is not asked for a field it
    // lacks: with 3 fields, place 2 gives 2 and place 3 gives -1.
    return m_layout.EncodeFields(fields, [count](int k) { return k < count ? k : -1; }, m_arena, &id);
}

QList<Variant> TBaseRowSource::Values(const TBaseListRow* row) const
{
    QList<Variant> values;
    values.reserve(m_layout.Count());
    for (int k = 0; k < m_layout.Count(); ++k) values << m_layout.Value(row->Values(), k);
    return values;
}

ComPtr<IInterface> TBaseRowSource::Make(const TBaseListRow* row) const
{
    return m_make ? m_make(Values(row)) : nullptr;
}

void TBaseRowSource::Detach()
{
    List = nullptr;
    // Without the maker both Show and Make return null, so an unopened row falls back to empty
    // answers.
    m_make = nullptr;
    m_cursor = nullptr;
    m_cursorHeld = nullptr;
    m_shown = nullptr;
}

TDBBaseElement* TBaseRowSource::Show(const TBaseListRow* row)
{
    if (!row || !m_make) return nullptr;
    // m_shown holds no reference, so the address alone could belong to a newer row; the ID must
    // agree too before the loaded cursor is reused.
    if (m_shown == row && m_cursor && m_cursor->GetID() == row->Id()) return m_cursor;
    if (!m_cursor) {
        // The first row shown pays for making the cursor, which comes already loaded with its
        // values. m_cursor is a plain pointer into what m_cursorHeld keeps alive.
        m_cursorHeld = Make(row);
        m_cursor = dynamic_cast<TDBBaseElement*>(m_cursorHeld.get());
    } else {
        m_cursor->SetID(row->Id());
        // Starts at 1 because place 0 is the ID set above; SetFieldValue counts from the same
        // base.
        for (int k = 1; k < m_layout.Count(); ++k) m_cursor->SetFieldValue(k, m_layout.Value(row->Values(), k));
    }
    m_shown = m_cursor ? row : nullptr;
    return m_cursor;
}

bool TBaseRowSource::FieldCell(const TBaseListRow* row, int column, Variant& value) const
{
    if (column < 0 || column >= m_fieldCells.size() || m_fieldCells[column] < 0) return false;
    value = m_layout.Value(row->Values(), m_fieldCells[column]);
    return true;
}

// --- the rows ------------------------------------------------------------------------------

TBaseListRow::TBaseListRow(ComPtr<TBaseRowSource> source, const TGUID& id, const char* values)
    : m_source(std::move(source)), m_id(id), m_values(values)
{
}

TBaseListRow::~TBaseListRow() = default;

HRESULT TBaseListRow::LocalQuery(const TGUID& iid, void** out)
{
    // The list asks each row it takes in or lets go whether it is inside
    // it: a row is not, its opened record is. Answered first: a list takes
    // in a hundred thousand.
    if (iid == IInnerELement::IID) {
        if (m_opened) return m_opened->QueryInterface(iid, out);
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    if (Implements::LocalQuery(iid, out) == S_OK) return S_OK;
    // Refused without opening: a list asking this of all its rows would otherwise build a record
    // for each.
    if (AskedOfEveryListRow(iid)) return E_NOINTERFACE;
    ComPtr<IInterface> record = Open();
    return record ? record->QueryInterface(iid, out) : E_NOINTERFACE;
}

ComPtr<IInterface> TBaseListRow::Open()
{
    if (m_opened) return m_opened;
    // Make gives null once the source is detached; nothing is kept then, and a later call tries
    // again.
    m_opened = m_source->Make(this);
    // The record is in the list as the row: a delete or a move of it takes
    // the row out (its containers find the row by the record's ID).
    if (m_source->List)
        if (ComPtr<IInnerELement> inner = query<IInnerELement>(m_opened)) inner->GetParents()->Add(m_source->List);
    return m_opened;
}

// The pointer is not counted, and the cursor behind it is reloaded when another row asks, so use
// it at once and do not store it.
IInterface* TBaseListRow::answering()
{
    if (m_opened) return m_opened.get();
    TDBBaseElement* cursor = m_source->Show(this);
    return cursor ? cursor->Identity() : nullptr;
}

int TBaseListRow::GetColumnCount() { return int(m_source->Kind()->ListColumns.size()); }

QString TBaseListRow::GetColumnCaption(int column)
{
    const QList<TBaseListColumn>& columns = m_source->Kind()->ListColumns;
    return column >= 0 && column < columns.size() ? columns[column].Caption : QString();
}

int TBaseListRow::GetColumnOption(int column)
{
    const QList<TBaseListColumn>& columns = m_source->Kind()->ListColumns;
    return column >= 0 && column < columns.size() && columns[column].Shown ? 0 : -1;
}

Variant TBaseListRow::GetColumnValue(int column)
{
    // Skipped once opened: the block keeps the values as read, while the record may have been
    // edited since.
    if (Variant value; !m_opened && m_source->FieldCell(this, column, value)) return value;
    ComPtr<IPriorityListItem> cells = query<IPriorityListItem>(answering());
    return cells ? cells->GetColumnValue(column) : Variant();
}

quint32 TBaseListRow::GetColumnFlags(int column)
{
    ComPtr<IPriorityListItem> cells = query<IPriorityListItem>(answering());
    return cells ? cells->GetColumnFlags(column) : 0;
}

Variant TBaseListRow::GetColumnTitle(int column)
{
    const QList<TBaseListColumn>& columns = m_source->Kind()->ListColumns;
    if (column < 0 || column >= columns.size()) return Variant(QString());
    if (!columns[column].Target) return Variant(columns[column].Caption);
    // The title needs the row's own record, as the shared cursor would soon stand for another row.
    ComPtr<IRichListItem> cells = query<IRichListItem>(Open());
    return cells ? cells->GetColumnTitle(column) : Variant();
}

bool TBaseListRow::MatchesFilter(const QString& text)
{
    ComPtr<IFilterObject> filter = query<IFilterObject>(answering());
    return filter && filter->MatchesFilter(text);
}

bool TBaseListRow::MatchesGUIDFilter(const TGUID& id)
{
    ComPtr<IFilterObject> filter = query<IFilterObject>(answering());
    return filter && filter->MatchesGUIDFilter(id);
}

TGUID TBaseListRow::GetTypeIID()
{
    ComPtr<ITypedElement> typed = query<ITypedElement>(answering());
    return typed ? typed->GetTypeIID() : TGUID();
}

int TBaseListRow::GetStatus()
{
    ComPtr<ITypedElement> typed = query<ITypedElement>(answering());
    return typed ? typed->GetStatus() : 0;
}

QString TBaseListRow::GetCaption()
{
    ComPtr<IElement> e = query<IElement>(answering());
    return e ? e->GetCaption() : QString();
}

QString TBaseListRow::GetDescription()
{
    ComPtr<IElement> e = query<IElement>(answering());
    return e ? e->GetDescription() : QString();
}

QString TBaseListRow::GetTypeCaption() { return m_source->Kind()->TypeCaption; }

ComPtr<IInterface> TBaseListRow::GetTarget() { return Open(); }

TDBBaseElement* BaseRecordOf(IInterface* item)
{
    // The pointer outlives the temporary reference because the row keeps its opened record; it is
    // good as long as the row is.
    if (auto* row = dynamic_cast<TBaseListRow*>(item)) return dynamic_cast<TDBBaseElement*>(row->Open().get());
    return dynamic_cast<TDBBaseElement*>(item);
}
