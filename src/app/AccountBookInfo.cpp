#include "app/AccountBookInfo.h"

#include "core/Format.h"

namespace {
// The templates of the rows (the first two with two blanks after "From", as
// the book has always sent them).
const char* const kNameSQL = "select StrValue From  DbValue where IID=%0:s";
const char* const kOwnIIDSQL = "select IIDValue From  DbValue where IID=%0:s";
const char* const kTypeSQL = "select IIDValue From DbValue where IID=%0:s";
const char* const kVersionSQL = "select StrValue From DbValue where IID=%0:s";
const char* const kUsersSQL =
    "Select UserName From Audit Where (status=0) or (Status is Null) Order by UserName asc";
}  // namespace

TDbValueAccountBookInfo::TDbValueAccountBookInfo(ISqlDataConn* conn, QList<TGUID> loginRows)
    : m_conn(conn), m_loginRows(std::move(loginRows))
{
}

TDateTime ServerClockOf(const Variant& read)
{
    if (read.isNull() || read.isEmpty()) return Now();
    try {
        return read.toDateTime();
    } catch (const Exception&) {
        return Now();
    }
}

std::optional<TDateTime> TDbValueAccountBookInfo::ReadLoginRows()
{
    m_ahead.clear();
    m_riderRow.reset();
    ComPtr<ISqlAdoConn> ado = query<ISqlAdoConn>(m_conn);
    if (!ado || m_loginRows.isEmpty()) return std::nullopt;
    QStringList ids;
    for (const TGUID& row : std::as_const(m_loginRows)) ids << m_conn->GuidToSQL(row);
    // The one row of the outer select carries the clock even where none of
    // the rows is found, and the rider's row (the same on each row read)
    // even where it finds none.
    const auto read = [&](bool rider, QHash<TGUID, AheadRow>& rows, Variant& clock, std::optional<QList<Variant>>& riderRow) {
        std::unique_ptr<TADORecordset> set = ado->OpenRecordset(
            Format(QStringLiteral("select getdate(),d.IID,d.IIDValue,d.StrValue,d.XmlValue%1:s From (select 1 as One) o "
                                  "left join DbValue d on d.IID in (%0:s)%2:s"),
                   {ids.join(QLatin1Char(',')), rider ? QStringLiteral(",") + m_riderColumns : QString(),
                    rider ? QStringLiteral(" ") + m_riderJoin : QString()}));
        for (; !set->eof(); set->moveNext()) {
            const TFields& fields = set->fields();
            clock = fields.value(0);
            if (rider && !riderRow) {
                QList<Variant> values;
                for (int c = 5; c < fields.count(); ++c) values << fields.value(c);
                riderRow = values.isEmpty() || values.first().isNull() || values.first().isEmpty() ? QList<Variant>() : values;
            }
            const Variant id = fields.value(1);
            if (id.isNull() || id.isEmpty()) continue;
            AheadRow& row = rows[StringToGUID(id.toString())];
            row.found = true;
            for (int c = 0; c < 3; ++c) row.values[size_t(c)] = fields.value(2 + c);
        }
    };
    QHash<TGUID, AheadRow> rows;
    Variant clock;
    std::optional<QList<Variant>> riderRow;
    const bool rider = !m_riderColumns.isEmpty();
    try {
        read(rider, rows, clock, riderRow);
    } catch (const std::exception&) {
        if (!rider) return std::nullopt;
        // A book of an earlier build may lack a column the rider names: its
        // question reads the book itself and meets that there.
        rows.clear();
        riderRow.reset();
        try {
            read(false, rows, clock, riderRow);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    // A row not found answers as a missing row.
    for (const TGUID& row : std::as_const(m_loginRows)) {
        AheadRow& ahead = rows[row];
        if (!ahead.found) ahead.values.fill(Variant::Null());
    }
    m_ahead = std::move(rows);
    m_riderRow = std::move(riderRow);
    return ServerClockOf(clock);
}

std::optional<TDbValueAccountBookInfo::LoginValue> TDbValueAccountBookInfo::TakeLoginValue(const TGUID& row,
                                                                                           Column column)
{
    const auto found = m_ahead.find(row);
    if (found == m_ahead.end()) return std::nullopt;
    std::optional<Variant>& value = found->values[size_t(column)];
    if (!value) return std::nullopt;
    LoginValue taken{found->found, std::move(*value)};
    value.reset();
    return taken;
}

Variant TDbValueAccountBookInfo::rowValue(const char* templ, const TGUID& row)
{
    // QueryValue gives Null for a missing row, a missing table and any
    // database error alike, so a database that is no account book reads as
    // one without values.
    if (!m_conn) return Variant::Null();
    return m_conn->QueryValue(Format(QString::fromLatin1(templ), {m_conn->GuidToSQL(row)}));
}

namespace {
TGUID guidOf(const Variant& v)
{
    if (v.isNull() || v.isEmpty()) return TGUID();
    return StringToGUID(v.toString());
}
}  // namespace

TGUID TDbValueAccountBookInfo::rowGuid(const char* templ, const TGUID& row) { return guidOf(rowValue(templ, row)); }

std::shared_ptr<plat::db::Connection> TDbValueAccountBookInfo::GetADOConnection()
{
    return m_conn ? m_conn->GetConnection() : nullptr;
}

TGUID TDbValueAccountBookInfo::GetBookTypeIID()
{
    if (m_bookType.isNull()) m_bookType = rowGuid(kTypeSQL, kBookTypeRowIID);
    return m_bookType;
}

TGUID TDbValueAccountBookInfo::GetBookIID()
{
    if (!m_bookIID.isNull()) return m_bookIID;
    const std::optional<LoginValue> ahead = TakeLoginValue(kBookNameRowIID, Column::IIDValue);
    m_bookIID = ahead ? guidOf(ahead->value) : rowGuid(kOwnIIDSQL, kBookNameRowIID);
    return m_bookIID;
}

QString TDbValueAccountBookInfo::GetBookName()
{
    if (const std::optional<LoginValue> ahead = TakeLoginValue(kBookNameRowIID, Column::StrValue))
        return VarToStr(ahead->value);
    return VarToStr(rowValue(kNameSQL, kBookNameRowIID));
}

QString TDbValueAccountBookInfo::GetBookVersion()
{
    const Variant v = rowValue(kVersionSQL, kBookVersionRowIID);
    if (v.isNull() || v.isEmpty()) return QStringLiteral("未知");
    return v.toString();
}

int TDbValueAccountBookInfo::GetUserNames(QStringList& list)
{
    list.clear();
    if (m_conn) m_conn->QueryStrings(QString::fromLatin1(kUsersSQL), list);
    return 0;
}

bool TDbValueAccountBookInfo::CanLogin(QString& message)
{
    message.clear();
    return true;
}

QString TDbValueAccountBookInfo::GetConnectionString()
{
    return m_conn ? m_conn->GetConnectionString() : QString();
}
