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

TDbValueAccountBookInfo::TDbValueAccountBookInfo(ISqlDataConn* conn) : m_conn(conn) {}

Variant TDbValueAccountBookInfo::rowValue(const char* templ, const TGUID& row)
{
    // QueryValue gives Null for a missing row, a missing table and any
    // database error alike, so a database that is no account book reads as
    // one without values.
    if (!m_conn) return Variant::Null();
    return m_conn->QueryValue(Format(QString::fromLatin1(templ), {m_conn->GuidToSQL(row)}));
}

TGUID TDbValueAccountBookInfo::rowGuid(const char* templ, const TGUID& row)
{
    const Variant v = rowValue(templ, row);
    if (v.isNull() || v.isEmpty()) return TGUID();
    return StringToGUID(v.toString());
}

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
    if (m_bookIID.isNull()) m_bookIID = rowGuid(kOwnIIDSQL, kBookNameRowIID);
    return m_bookIID;
}

QString TDbValueAccountBookInfo::GetBookName() { return VarToStr(rowValue(kNameSQL, kBookNameRowIID)); }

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
