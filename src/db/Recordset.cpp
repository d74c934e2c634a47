/*
 * Turns a cursor's Variants into plain typed values and walks its rows. The typed reads of Cursor
 * go through value() and give the type's default for a Null or Unassigned one, so a caller that
 * must tell Null from 0 asks isNull(). Recordset owns the cursor and stands on the first row once
 * built; its Fields only points at that cursor and must not outlive it. A caller reads fields()
 * while eof() is false and calls moveNext() between rows.
 */
#include "db/Recordset.h"

namespace plat::db {

TGUID readGuid(const Variant& value)
{
    if (value.isNull() || value.isEmpty()) return TGUID();
    // 38 is 32 hex digits, 4 hyphens and 2 braces. Text of that length that fails to parse still
    // gets the trimmed try, and what fails there too gives a default TGUID, not an error.
    const QString text = value.toString();
    // A braced GUID as the engines give it needs no trimming (no copy).
    if (text.size() == 38)
        if (const auto g = TGUID::fromString(text)) return *g;
    return TGUID::fromString(text.trimmed()).value_or(TGUID());
}

// --- typed reads through value() ----------------------------------------------------

namespace {
bool none(const Variant& v) { return v.isNull() || v.isEmpty(); }
}  // namespace

bool Cursor::isNull(int column) const { return none(value(column)); }

QString Cursor::text(int column) const
{
    const Variant v = value(column);
    return none(v) ? QString() : v.toString();
}

TGUID Cursor::guid(int column) const { return readGuid(value(column)); }

Currency Cursor::money(int column) const
{
    const Variant v = value(column);
    return none(v) ? Currency() : v.toCurrency();
}

TDateTime Cursor::dateTime(int column) const
{
    const Variant v = value(column);
    return none(v) ? TDateTime() : v.toDateTime();
}

int Cursor::integer(int column) const
{
    const Variant v = value(column);
    return none(v) ? 0 : v.toInt();
}

// The kind alone decides the cast of r.out, so the variable behind it must have exactly that type;
// a mismatch compiles and corrupts memory.
void Cursor::readRow(const TypedRead* reads, int count) const
{
    const RowRead row(this);
    for (int i = 0; i < count; ++i) {
        const TypedRead& r = reads[i];
        switch (r.kind) {
        case TypedRead::Kind::Text: *static_cast<QString*>(r.out) = text(r.column); break;
        case TypedRead::Kind::Guid: *static_cast<TGUID*>(r.out) = guid(r.column); break;
        case TypedRead::Kind::Money: *static_cast<Currency*>(r.out) = money(r.column); break;
        case TypedRead::Kind::DateTime: *static_cast<TDateTime*>(r.out) = dateTime(r.column); break;
        case TypedRead::Kind::Integer: *static_cast<int*>(r.out) = integer(r.column); break;
        // The text itself goes to r.units, which must be set for this kind; out gets the number
        // append() returned.
        case TypedRead::Kind::Units: *static_cast<int*>(r.out) = int(r.units->append(text(r.column))); break;
        // The target is an int, set to 0 or 1: a bool variable here would be written past its end.
        case TypedRead::Kind::Bool: *static_cast<int*>(r.out) = boolean(r.column); break;
        }
    }
}

int Cursor::boolean(int column) const
{
    const Variant v = value(column);
    return none(v) ? 0 : int(v.toBool());
}

// --- fields ---------------------------------------------------------------------------

void Fields::noSuchColumn(int column)
{
    throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal (%1).")
                      .arg(column));
}

Variant Fields::value(int column) const { return at(column).value(column); }

QString Fields::name(int column) const
{
    if (!m_cursor || column < 0 || column >= m_cursor->columnCount()) return {};
    return m_cursor->columnName(column);
}

int Fields::indexOf(const QString& name) const
{
    // Without a cursor count() is 0, so m_cursor is not touched. Of two columns with the same name
    // the first wins.
    for (int i = 0; i < count(); ++i)
        if (m_cursor->columnName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

Variant Fields::byName(const QString& name) const
{
    const int i = indexOf(name);
    if (i < 0)
        throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal (%1).")
                          .arg(name));
    return m_cursor->value(i);
}

QList<Variant> Fields::values() const
{
    QList<Variant> r;
    const int n = count();
    r.reserve(n);
    const RowRead block(*this);
    for (int i = 0; i < n; ++i) r.append(m_cursor->value(i));
    return r;
}

Recordset::Recordset(std::unique_ptr<Cursor> cursor) : m_cursor(std::move(cursor))
{
    if (!m_cursor) return;
    // Without a cursor the defaults stand: eof, no columns.
    m_columnCount = m_cursor->columnCount();
    m_fields = Fields(m_cursor.get());
    m_eof = !m_cursor->next();
}

Recordset::~Recordset() = default;

void Recordset::moveNext()
{
    // Once at the end, next() is not called again, so a further moveNext() does nothing.
    if (m_eof || !m_cursor) return;
    m_eof = !m_cursor->next();
}

}  // namespace plat::db
