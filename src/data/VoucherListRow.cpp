/*
 * Serves list cells, menus and deletes for vouchers from packed blocks of values. A read turns
 * each database row into a block through Encode, and LookUpAhead then hands the IDs noted on the
 * way to the book. A cell goes first to FieldCell, which decodes plain fields straight from the
 * block; the others go through Show, which loads the shared cursor, so what Show returns describes
 * a row only until another row is shown. Open reads a real voucher, and TakeFrom carries its state
 * back into the row. Without a book, or after Detach, there is no cursor, and calls that need one
 * give empty results.
 */
#include "data/VoucherListRow.h"

#include <QMap>
#include <QSet>

#include "core/CellValues.h"
#include "data/ColumnValues.h"
#include "data/DBVoucher.h"
#include "data/LogItems.h"
#include "data/VoucherKind.h"
#include "interfaces/DataInterfaces.h"
#include "interfaces/ListInterfaces.h"
#include "interfaces/LookAhead.h"

// --- the rows' source ----------------------------------------------------------------------

TVoucherRowSource::TVoucherRowSource(const TVoucherKind* kind, std::function<ComPtr<TDBVoucher>()> make,
                                     ComPtr<ISqlAccountBookElement> book)
    : m_kind(kind), m_make(std::move(make)), m_book(std::move(book))
{
    // types and m_listed grow together: entry k of both is the k-th value of a row's block, while
    // m_listed[k] is its index in Kind()->Columns. With columns 0, 2 and 5 listed, k = 1 stands
    // for column 2. The two numberings must not be mixed.
    QList<TBaseColumnType> types;
    for (int i = 0; i < m_kind->Columns.size(); ++i) {
        if (!m_kind->Columns[i].Listed) continue;
        m_listed << i;
        types << m_kind->Columns[i].Type;
    }
    m_layout = TValueRowLayout(types);
    // Gives the place in the block, not the index in Columns, and only when the type matches too:
    // a column of the right name but another type gives -1.
    auto listedAt = [&](const QString& column, TBaseColumnType type) {
        for (int k = 0; k < m_listed.size(); ++k)
            if (m_kind->Columns[m_listed[k]].Name.compare(column, Qt::CaseInsensitive) == 0 && types[k] == type)
                return k;
        return -1;
    };
    for (const TLookedUpColumn& c : m_kind->LookedUpColumns) {
        const int at = listedAt(c.Column, TBaseColumnType::Guid);
        const int typeAt = c.TypeColumn.isEmpty() ? -1 : listedAt(c.TypeColumn, TBaseColumnType::Integer);
        // A column the rows do not keep as its type is a fault of the kind's table.
        Q_ASSERT_X(at >= 0 && (c.TypeColumn.isEmpty() || typeAt >= 0), "TVoucherRowSource",
                   "a looked-up column the rows do not keep");
        // Where asserts are compiled out, a column that fails the check is left out, so note never
        // reads a value at place -1.
        if (at >= 0 && (c.TypeColumn.isEmpty() || typeAt >= 0)) m_lookedUp << TLookedUp{at, c.Type, typeAt};
    }
    if (m_book) {
        m_cursor = m_make();
        m_cursor->BindAsListRow(m_book.get());
        // Both callbacks capture a bare this. The destructor and Detach take them back, since a
        // cursor still referenced elsewhere would otherwise call into a source that is gone.
        m_cursor->SetLogItemsAhead([this](const TGUID& id, ComPtr<ILogItem>& made, ComPtr<ILogItem>& rechecked) {
            return logItemsAhead(id, made, rechecked);
        });
        m_cursor->SetLinesAhead(
            [this](const TGUID& id, QString& xml, QStringList& readWith) { return linesAhead(id, xml, readWith); });
        m_cellRows = m_cursor->CellRows();
    }
    // With no cursor there are no cell rows: m_fieldCells stays empty and FieldCell answers false
    // for each column.
    if (!m_cellRows) return;
    for (const TVoucherListColumn& c : *m_cellRows) {
        int at = -1;
        if (!c.Value && !c.FlagsOf && !c.Column.isEmpty()) {
            // The field the voucher's Field finds: the first of that name.
            for (int i = 0; i < m_kind->Columns.size() && at < 0; ++i)
                if (m_kind->Columns[i].Name.compare(c.Column, Qt::CaseInsensitive) == 0) at = int(m_listed.indexOf(i));
        }
        // One entry is added per cell row, -1 included, so a list column number indexes
        // m_fieldCells and *m_cellRows alike.
        m_fieldCells << at;
    }
}

TVoucherRowSource::~TVoucherRowSource()
{
    if (m_cursor) {
        m_cursor->SetLogItemsAhead(nullptr);
        m_cursor->SetLinesAhead(nullptr);
    }
}

QString TVoucherRowSource::SelectList() const
{
    // IID comes first, so value k of a block is field k + 1 of the result. Both Encode overloads
    // that take a read row count on this shift.
    QStringList names{QStringLiteral("IID")};
    for (int i : m_listed) names << m_kind->Columns[i].Name;
    return names.join(QLatin1Char(','));
}

void TVoucherRowSource::Detach()
{
    // The layout and the arena stay, as rows that outlive the detach still point into them.
    // m_openedID may keep its old value, because it counts for nothing while m_opened is null.
    List = nullptr;
    if (m_cursor) {
        m_cursor->SetLogItemsAhead(nullptr);
        m_cursor->SetLinesAhead(nullptr);
    }
    m_cursor = nullptr;
    m_cursorBlock.clear();
    m_shown = nullptr;
    m_opened = nullptr;
    m_logs.clear();
    m_lines.clear();
    m_book = nullptr;
}

std::unique_ptr<char[]> TVoucherRowSource::Encode(const QList<Variant>& row) const
{
    // Static because the lambda returns a reference, which must stay valid while the layout reads
    // it. A short row is padded with it: with 3 entries (IID and two values), k = 2 asks for entry
    // 3 and gets null.
    static const Variant null = Variant::Null();
    return m_layout.Encode([&row](int k) -> const Variant& { return k + 1 < row.size() ? row[k + 1] : null; });
}

std::unique_ptr<char[]> TVoucherRowSource::Encode(TDBVoucher& voucher) const
{
    // FieldAt is asked by the index in Columns, hence the step through m_listed.
    return m_layout.Encode([&](int k) { return voucher.FieldAt(m_listed[k]); });
}

const char* TVoucherRowSource::Encode(const plat::db::Fields& fields, TGUID& id)
{
    const int count = fields.count();
    // The block lies in the arena and is not the caller's to free; it lives as long as this
    // source, which each row keeps alive by its reference. A field missing from the result is
    // passed as -1.
    const char* values = m_layout.EncodeFields(fields, [count](int k) { return k + 1 < count ? k + 1 : -1; }, m_arena, &id);
    if (!m_lookedUp.isEmpty()) {
        // LookUpAhead takes the notes away, so the first row read after it starts a fresh set.
        if (m_noted.empty()) m_noted = emptyIds();
        note(m_noted, values);
        ++m_notedRows;
    }
    return values;
}

std::vector<TVoucherRowSource::TIds> TVoucherRowSource::emptyIds() const
{
    std::vector<TIds> columns(std::size_t(m_lookedUp.size()));
    for (std::size_t j = 0; j < columns.size(); ++j) columns[j].LastType = m_lookedUp[int(j)].Type;
    return columns;
}

void TVoucherRowSource::note(std::vector<TIds>& columns, const char* values) const
{
    for (std::size_t j = 0; j < columns.size(); ++j) {
        const TLookedUp& c = m_lookedUp[int(j)];
        TIds& ids = columns[j];
        // LastValues moves on even for rows skipped below, so each row is compared with its direct
        // neighbour. The earlier block must therefore still exist when the next row is noted.
        const char* before = ids.LastValues;
        ids.LastValues = values;
        if (before && m_layout.SameFixed(values, before, c.At) &&
            (c.TypeAt < 0 || m_layout.SameFixed(values, before, c.TypeAt)))
            continue;
        const TGUID id = m_layout.Guid(values, c.At);
        const int type = c.TypeAt < 0 ? c.Type : m_layout.Integer(values, c.TypeAt);
        // For rows naming A, A, B, A of one type, the second stops at the byte comparison, B is
        // added, and the last A passes here but is found in Seen: the list is A, B. A null ID
        // leaves Last alone, so A, null, A stops here at the third row.
        if (id.isNull() || (id == ids.Last && type == ids.LastType)) continue;
        ids.Last = id;
        ids.LastType = type;
        if (!ids.Seen.contains({type, id})) {
            ids.Seen.insert({type, id});
            ids.Of[type] << id;
        }
    }
}

TDBVoucher* TVoucherRowSource::Show(TVoucherListRow* row)
{
    if (!m_cursor || !row) return nullptr;
    // The ID is compared as well as the address, so the cursor is reused only while it really
    // stands for this row.
    if (m_shown == row && m_cursor->GetID() == row->GetID()) return m_cursor.get();
    // The opened voucher may have changed since (its page's commands): the
    // row shows it as it stands.
    if (m_opened && m_openedID == row->GetID()) row->TakeFrom(*m_opened);
    // The log items the cursor read for the row shown before are kept.
    if (m_shown && m_cursor->LogItemsRead()) {
        // Must come before SetID: the items are filed under the ID the cursor still has, which is
        // the earlier row's.
        const auto [made, rechecked] = m_cursor->LogItems();
        m_logs.insert(m_cursor->GetID(), {made, rechecked});
    }
    m_cursor->SetID(row->GetID());
    // A value the cursor holds already (the store room, the clerk, the day
    // of the row before) is not made again: a sort reads every row.
    const char* values = row->Values();
    // An empty block means the cursor has never been loaded, so each value is set. Afterwards only
    // differences are: if just the second of ten values differs, one SetKeptFieldAt call is made.
    const bool filled = !m_cursorBlock.empty();
    for (int k = 0; k < m_listed.size(); ++k) {
        if (filled && m_layout.Same(values, m_cursorBlock.data(), k)) continue;
        m_cursor->SetKeptFieldAt(m_listed[k], m_layout.Value(values, k));
    }
    // A copy rather than a pointer, since TakeFrom may free the row's own block while the cursor
    // still holds its values.
    m_cursorBlock.assign(values, values + m_layout.Size(values));
    m_cursor->SetStored(true);
    if (auto kept = m_logs.constFind(row->GetID()); kept != m_logs.constEnd())
        m_cursor->AdoptLogItems(kept->Made, kept->Rechecked);
    m_shown = row;
    return m_cursor.get();
}

ComPtr<TDBVoucher> TVoucherRowSource::Open(TVoucherListRow* row)
{
    if (!m_book || !row) return nullptr;
    // Matched by ID, not by row object. Only the last voucher opened is remembered; opening
    // another row replaces it here, and the earlier one lives on only through its other holders.
    if (m_opened && m_openedID == row->GetID()) return m_opened;
    ComPtr<TDBVoucher> v = m_make();
    // Held by whoever opened it, not by the book: let go, it is freed.
    v->BindAsListRow(m_book.get());
    v->SetID(row->GetID());
    ComPtr<ISynchronizationAble> sync = v->GetSynchronization();
    // On failure m_opened is left as it was, so a voucher opened before stays available to its own
    // row.
    if (!sync || sync->Synchronize(0, nullptr) != 0) return nullptr;
    m_opened = v;
    m_openedID = row->GetID();
    return v;
}

bool TVoucherRowSource::FieldCell(TVoucherListRow* row, int column, Variant* value, quint32* flags)
{
    // A column out of range counts like one that is worked out: false sends the caller on to the
    // cursor.
    const int k = column >= 0 && column < m_fieldCells.size() ? m_fieldCells[column] : -1;
    if (k < 0) return false;
    // This test also keeps m_cellRows, obtained from the cursor, from being used once the cursor
    // has been let go.
    if (!m_cursor) {
        // Detached: as the cursor's cells then, nothing.
        if (value) *value = Variant();
        if (flags) *flags = 0;
        return true;
    }
    const TVoucherListColumn& c = (*m_cellRows)[column];
    const bool seen = !c.SeenBy || c.SeenBy(m_book.get());
    // value and flags are each optional. A concealed cell still returns true with an empty value;
    // false would send the caller to the cursor for it.
    if (flags) *flags = seen ? c.Flags : CellFlags::Concealed;
    if (!value) return true;
    if (!seen) {
        *value = Variant();
        return true;
    }
    // The opened voucher may have changed since (its page's commands): the
    // row shows it as it stands.
    if (m_opened && m_openedID == row->GetID()) row->TakeFrom(*m_opened);
    *value = m_layout.Value(row->Values(), k);
    return true;
}

void TVoucherRowSource::LookUpAhead(IInterfaceList* items, int from)
{
    // The notes are of the rows read since the last look-ahead, looked for
    // now or not at all.
    std::vector<TIds> columns = std::move(m_noted);
    // Notes and count are reset before the early returns below, so notes of one read cannot be
    // taken for those of the next.
    const int noted = m_notedRows;
    m_noted.clear();
    m_notedRows = 0;
    if (!m_book || !items || m_lookedUp.isEmpty()) return;
    ComPtr<IElementLookAhead> ahead = query<IElementLookAhead>(m_book);
    if (!ahead) return;
    // Only the numbers are compared. With from = 100 and 150 items, 50 noted rows are taken as the
    // new ones; if 30 were noted, the notes are dropped and items 100 to 149 are gone through.
    const int count = items->Count();
    // Rows that came otherwise (made from values, or the list holding others
    // from before) are each found as a row of this source once for all
    // columns.
    if (noted != count - from || columns.empty()) {
        columns = emptyIds();
        for (int i = from; i < count; ++i)
            if (auto* row = ObjectOfClass<TVoucherListRow>(items->Get(i).get())) note(columns, row->Values());
    }
    // One call per column and type: a column whose rows name records of two types makes two calls.
    for (const TIds& ids : columns)
        for (auto it = ids.Of.cbegin(); it != ids.Of.cend(); ++it) ahead->LookUpAhead(it.key(), it.value());
}

bool TVoucherRowSource::logItemsAhead(const TGUID& id, ComPtr<ILogItem>& made, ComPtr<ILogItem>& rechecked)
{
    if (!m_book) return false;
    if (auto kept = m_logs.constFind(id); kept != m_logs.constEnd()) {
        made = kept->Made;
        rechecked = kept->Rechecked;
        return true;
    }
    // The asked ID is always first in the list, so its own logs are among those read even when no
    // neighbour is found.
    const QList<TGUID> ids = rowsAboutShown(id, m_logs);
    QHash<TGUID, ComPtr<ILogItem>> madeBy, recheckedBy;
    try {
        ComPtr<ISqlDataConn> conn = m_book->GetDataConn();
        madeBy = ReadVoucherLogs(conn.get(), ids, kNewLogKind);
        recheckedBy = ReadVoucherLogs(conn.get(), ids, kRecheckLogKind);
    } catch (const std::exception&) {
        // The row reads its own then, as it would alone.
        return false;
    }
    // Reached only after both reads succeeded, so a failure leaves nothing half filled. A voucher
    // without logs is stored as a pair of nulls, which keeps it from being queried again.
    for (const TGUID& v : ids) m_logs.insert(v, {madeBy.value(v), recheckedBy.value(v)});
    made = madeBy.value(id);
    rechecked = recheckedBy.value(id);
    return true;
}

bool TVoucherRowSource::linesAhead(const TGUID& id, QString& xml, QStringList& readWith)
{
    if (!m_book) return false;
    // The voucher opened from the row holds its lines as they stand after
    // its commands (a price adjusted).
    if (m_opened && m_openedID == id) {
        // Not put into m_lines, so the next call reads the voucher's current text again.
        xml = m_opened->Field("WareSetXML").toString();
        return true;
    }
    if (auto kept = m_lines.constFind(id); kept != m_lines.constEnd()) {
        xml = *kept;
        return true;
    }
    const QList<TGUID> ids = rowsAboutShown(id, m_lines);
    QHash<TGUID, QString> read;
    try {
        ComPtr<ISqlAdoConn> ado = query<ISqlAdoConn>(m_book->GetDataConn());
        if (!ado) return false;
        // ids holds at least the asked ID, so the "in" list is never empty.
        QStringList literals;
        for (const TGUID& v : ids) literals << ado->GuidToSQL(v);
        std::unique_ptr<TADORecordset> rows =
            ado->OpenRecordset(QStringLiteral("select IID,WareSetXML From %1 where IID in (%2);")
                                   .arg(m_kind->Table, literals.join(QLatin1Char(','))));
        for (; !rows->eof(); rows->moveNext()) read.insert(rows->fields().guid(0), rows->fields().text(1));
    } catch (const std::exception&) {
        // The row reads its own then, as it would alone.
        return false;
    }
    // A voucher gone from the book meanwhile has no lines.
    for (const TGUID& v : ids) m_lines.insert(v, read.value(v));
    xml = read.value(id);
    // readWith is for the neighbours' texts only; the asked row's own goes out through xml.
    read.remove(id);
    readWith = read.values();
    return true;
}

template <class T>
QList<TGUID> TVoucherRowSource::rowsAboutShown(const TGUID& id, const QHash<TGUID, T>& kept)
{
    // Two screens and more either way: scrolling a screen on asks again
    // only for the rows it brings, about a statement per two screens.
    constexpr int kAbout = 64;
    QList<TGUID> ids{id};
    // The list helper takes the row as a non-const item. If the cursor's row is not the one asked
    // for, there is no place to search around and the ID is read alone.
    auto* shownRow = const_cast<TVoucherListRow*>(m_shown);
    if (!shownRow || shownRow->GetID() != id) return ids;
    // The row has several interface bases, so the cast names the one by which it is looked for.
    // Both look-aheads share m_logsAt, as both ask about the shown row.
    RowsAbout(List, static_cast<IPriorityListItem*>(shownRow), m_logsAt, kAbout, [&](IInterface* item) {
        auto* row = ObjectOfClass<TVoucherListRow>(item);
        if (row && row != m_shown && !kept.contains(row->GetID())) ids << row->GetID();
    });
    return ids;
}

void TVoucherRowSource::Changed(const TVoucherListRow* row)
{
    // m_cursorBlock is kept: the cursor still holds those values, so the next Show loads just the
    // ones that changed.
    if (m_shown == row) m_shown = nullptr;
}

void TVoucherRowSource::Forget(TVoucherListRow* row)
{
    Changed(row);
    // Only this source's reference is dropped; a page or menu holding the voucher keeps it.
    if (row && m_openedID == row->GetID()) m_opened = nullptr;
    if (row) {
        m_logs.remove(row->GetID());
        m_lines.remove(row->GetID());
    }
}

// --- a row ---------------------------------------------------------------------------------

TVoucherListRow::TVoucherListRow(ComPtr<TVoucherRowSource> source, const TGUID& id,
                                 std::unique_ptr<char[]> values)
    : m_source(std::move(source)), m_id(id), m_ownValues(std::move(values)), m_values(m_ownValues.get())
{
}

// m_ownValues stays empty here, so destroying the row does not free the block.
TVoucherListRow::TVoucherListRow(ComPtr<TVoucherRowSource> source, const TGUID& id, const char* values)
    : m_source(std::move(source)), m_id(id), m_values(values)
{
}

TVoucherListRow::~TVoucherListRow()
{
    // The source knows the shown row by a bare pointer, which must not outlive the row: a new row
    // could be made at the same address.
    if (m_source) m_source->Changed(this);
}

HRESULT TVoucherListRow::LocalQuery(const TGUID& iid, void** out)
{
    // The list asks each row it takes in whether it is inside it; a row
    // never is. Answered first: a list takes in a million.
    if (iid == IInnerELement::IID) {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    // The class implements ISumAble for all kinds, so the base query would always say yes. The
    // cursor's voucher decides instead.
    if (iid == ISumAble::IID && !Supports<ISumAble>(shown())) {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    if (Implements::LocalQuery(iid, out) == S_OK) return S_OK;
    // Must stand before Open: a list's routine questions would otherwise read a voucher from the
    // book for each row.
    if (AskedOfEveryListRow(iid)) return E_NOINTERFACE;
    ComPtr<TDBVoucher> v = Open();
    return v ? v->QueryInterface(iid, out) : E_NOINTERFACE;
}

TDBVoucher* TVoucherListRow::shown() { return m_source->Show(this); }

Currency TVoucherListRow::GetSum()
{
    ComPtr<ISumAble> sum = query<ISumAble>(shown());
    return sum ? sum->GetSum() : Currency();
}

ComPtr<TDBVoucher> TVoucherListRow::Open() { return m_source->Open(this); }

void TVoucherListRow::TakeFrom(TDBVoucher& voucher)
{
    if (voucher.GetID() != m_id) return;
    // Frees the row's earlier own block, so a pointer taken from Values() before this call must
    // not be used after it. A block in the arena is merely left behind.
    m_ownValues = m_source->Encode(voucher);
    m_values = m_ownValues.get();
    m_source->Changed(this);
}

int TVoucherListRow::GetColumnCount()
{
    TDBVoucher* v = shown();
    return v ? v->GetColumnCount() : 0;
}

QString TVoucherListRow::GetColumnCaption(int column)
{
    TDBVoucher* v = shown();
    return v ? v->GetColumnCaption(column) : QString();
}

Variant TVoucherListRow::GetColumnValue(int column)
{
    // Plain fields are answered without touching the cursor, so sorting by one does not reload it
    // for each row.
    if (Variant value; m_source->FieldCell(this, column, &value, nullptr)) return value;
    TDBVoucher* v = shown();
    return v ? v->GetColumnValue(column) : Variant();
}

int TVoucherListRow::GetColumnOption(int column)
{
    // Options have no shortcut through FieldCell: asking for one makes this the cursor's row.
    TDBVoucher* v = shown();
    return v ? v->GetColumnOption(column) : -1;
}

quint32 TVoucherListRow::GetColumnFlags(int column)
{
    if (quint32 flags = 0; m_source->FieldCell(this, column, nullptr, &flags)) return flags;
    TDBVoucher* v = shown();
    return v ? v->GetColumnFlags(column) : 0;
}

QString TVoucherListRow::GetCaption()
{
    ComPtr<IElement> e = query<IElement>(shown());
    return e ? e->GetCaption() : QString();
}

QString TVoucherListRow::GetDescription()
{
    ComPtr<IElement> e = query<IElement>(shown());
    return e ? e->GetDescription() : QString();
}

QString TVoucherListRow::GetTypeCaption() { return m_source->Kind()->TypeCaption; }

ComPtr<IInterface> TVoucherListRow::GetTarget()
{
    ComPtr<TDBVoucher> v = Open();
    return v ? ComPtr<IInterface>(static_cast<IVoucherElement*>(v.get())) : nullptr;
}

QString TVoucherListRow::GetSN()
{
    TDBVoucher* v = shown();
    return v ? v->GetSN() : QString();
}

TDateTime TVoucherListRow::GetVrDate()
{
    TDBVoucher* v = shown();
    return v ? v->GetVrDate() : TDateTime();
}

TGUID TVoucherListRow::GetTypeIID()
{
    TDBVoucher* v = shown();
    return v ? v->GetTypeIID() : TGUID();
}

int TVoucherListRow::GetStatus()
{
    TDBVoucher* v = shown();
    return v ? v->GetStatus() : 0;
}

QString TVoucherListRow::GetComments()
{
    TDBVoucher* v = shown();
    return v ? v->GetComments() : QString();
}

QString TVoucherListRow::GetMakerName()
{
    TDBVoucher* v = shown();
    return v ? v->GetMakerName() : QString();
}

TDateTime TVoucherListRow::GetMakeTime()
{
    TDBVoucher* v = shown();
    return v ? v->GetMakeTime() : TDateTime();
}

TGUID TVoucherListRow::GetMakerIID()
{
    TDBVoucher* v = shown();
    return v ? v->GetMakerIID() : TGUID();
}

TGUID TVoucherListRow::GetVoucherKindIID() { return m_source->Kind()->KindIID; }

int TVoucherListRow::GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange)
{
    ComPtr<TDBVoucher> v = Open();
    if (!v) return 1;
    // The voucher keeps the after-command call: it holds neither the row
    // nor the voucher (that would keep both for good). It runs inside an
    // item's click, and the items hold both.
    TVoucherListRow* row = this;
    // A bare pointer is enough because the rewired handlers hold v; a handler kept without them
    // would not protect it.
    TDBVoucher* opened = v.get();
    const TNotifyEvent changed = [row, opened, onChange] {
        row->TakeFrom(*opened);
        if (onChange) onChange();
    };
    const int r = v->GetMenuItems(items, kind, changed);
    ComPtr<IInterface> keep(Identity());
    // A named std::function, so that it can call itself for submenus. Children are handled before
    // the OnClick test, as a parent item may have no handler of its own.
    std::function<void(TMenuItemDynArray&)> rewire = [&](TMenuItemDynArray& menu) {
        for (TMenuItem& item : menu) {
            rewire(item.Items);
            if (!item.OnClick) continue;
            // The voucher's delete does not know the list: the row's does.
            if (item.Name == QLatin1String("miDelete")) {
                item.OnClick = [row, keep](TMenuItem&) { row->Delete(false); };
                continue;
            }
            // The capture copies the old handler before the assignment replaces it, so the new one
            // calls the original and not itself.
            item.OnClick = [keep, v, click = item.OnClick](TMenuItem& sender) { click(sender); };
        }
    };
    rewire(items);
    return r;
}

bool TVoucherListRow::CanDelete(QString& reason)
{
    reason.clear();
    ComPtr<IDelAble> del = query<IDelAble>(Open());
    if (!del) {
        reason = QStringLiteral("无可删除的数据");
        return false;
    }
    return del->CanDelete(reason);
}

int TVoucherListRow::Delete(bool silent)
{
    ComPtr<TDBVoucher> v = Open();
    if (!v) return 1;
    // Leaving the list may drop the last other reference.
    ComPtr<IInterface> keep(Identity());
    // A nonzero result is passed on and the row stays in its list with its caches intact. Only 0
    // goes on to forget and remove it.
    const int r = v->Delete(silent);
    if (r != 0) return r;
    m_source->Forget(this);
    // List is null once the list has gone or left its book; the voucher is deleted all the same.
    if (m_source->List) RemoveRowFromList(m_source->List, m_id);
    return 0;
}

void RemoveRowFromList(IInterface* list, const TGUID& id)
{
    if (ComPtr<ICellSet> cellset = query<ICellSet>(list)) {
        if (ComPtr<IInterfaceList> items = cellset->GetItems()) {
            for (int i = 0; i < items->Count(); ++i) {
                ComPtr<IUniqueObject> row = query<IUniqueObject>(items->Get(i));
                if (row && row->GetID() == id) {
                    // Stops at the first match, since the removal shifts the items after it. With
                    // a duplicate ID only the first row goes.
                    items->Delete(i);
                    break;
                }
            }
        }
    }
    // Comes after the removal so that the views see the new count. It runs even when no row
    // matched, and sinks that are not cell views are passed over.
    if (ComPtr<IUIConnectionPoint> point = query<IUIConnectionPoint>(list)) {
        ComPtr<IInterfaceList> sinks = point->GetSinks();
        for (int i = 0; sinks && i < sinks->Count(); ++i)
            if (ComPtr<ICellView> view = query<ICellView>(sinks->Get(i))) view->SyncItemCount();
    }
}
