// Numbering, statement dialects and action logs of the account book.

#include <QRegularExpression>

#include "app/AccountBook.h"
#include "core/Format.h"
#include "db/Connection.h"

// The numbering methods and IsSNTaken all count through here, so an unreadable count ends them
// with an exception instead of a number.
int TSqlAccountBookElement::queryCount(const QString& sql)
{
    // A count that cannot be read is Null: it raises instead of passing for
    // 0 and handing out a number that may be taken.
    if (!m_dataConn) throw EVariantError(QStringLiteral("Could not convert variant of type (Null) into type (Integer)"));
    return m_dataConn->QueryValue(sql).toInt();
}

// A null except counts each row with the number, whatever its status. Passing a voucher's own IID
// leaves its row out, so it can be saved again under the number it has.
bool TSqlAccountBookElement::IsSNTaken(const QString& table, const QString& sn, const TGUID& except)
{
    QString sql = Format(QStringLiteral("select Count(1) From %0:s where SN=%1:s"), {table, m_dataConn->StrToSQL(sn)});
    if (!except.isNull()) sql += Format(QStringLiteral(" and IID<>%0:s"), {m_dataConn->GuidToSQL(except)});
    return queryCount(sql + QLatin1Char(';')) > 0;
}

// With prefix "A", the date 5 March 2024 and 4 live rows, the first try is "A2024-3-5-5"; if
// taken, "A2024-3-5-6" follows. Month and day are not padded. The number is not reserved: another
// session may take it before the save, which is what the guard in SaveWithFreeSN catches.
QString TSqlAccountBookElement::NewDailySN(const QString& prefix, const QString& table)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(m_businessDate, y, m, d);
    const QString dayText = Format(QStringLiteral("%s%d-%d-%d"), {prefix, y, m, d});
    // The pattern ends with the separator after the date, so the numbers of
    // the 12th do not count for the 1st; a prefix holding "%" or "_" matches
    // only itself.
    const QString pattern = plat::db::SqlLiterals::likeEscape(dayText) + QStringLiteral("-%");
    // The count is only a starting point: it covers the listed statuses, while IsSNTaken looks at
    // all rows, so the loop below may have to step past numbers of other rows.
    const int count = queryCount(LiveSNCountSQL(m_dataConn.get(), table, pattern));
    int n = count + 1;
    QString sn = Format(QStringLiteral("%s-%d"), {dayText, n});
    while (IsSNTaken(table, sn)) sn = Format(QStringLiteral("%s-%d"), {dayText, ++n});
    return sn;
}

QString LiveSNCountSQL(ISqlDataConn* conn, const QString& table, const QString& pattern)
{
    std::shared_ptr<plat::db::Connection> ado = conn ? conn->GetConnection() : nullptr;
    const plat::db::SqlLiterals& literals = ado ? ado->literals() : plat::db::sqliteLiterals();
    // LIKE minds case in PostgreSQL, so there both the column and the pattern are lowered; the
    // other branch compares them as they are. Without a connection the SQLite literals are used.
    const bool postgres = ado && ado->engineName() == QLatin1String("PostgreSQL");
    const QString text = literals.text(pattern);
    // Arguments 0 to 6 are the statuses, 7 the pattern, 8 the table and 9 the column, so a new
    // status must not shift the last three. SQL sees a single backslash as the escape character,
    // and the pattern must be escaped to match.
    return Format(QStringLiteral("select Count(1) From %8:s Where %9:s like %7:s ESCAPE '\\' and "
                                 "Status in (%0:d,%1:d,%2:d,%3:d,%4:d,%5:d,%6:d);"),
                  {-1, 0, 1, -3, -2, -5, -6, postgres ? QStringLiteral("lower(") + text + QLatin1Char(')') : text, table,
                   postgres ? QStringLiteral("lower(SN::text)") : QStringLiteral("SN")});
}

namespace {
// Day numbers begin with their year and a dash: no count is kept by it.
bool isDayNumberYear(const QString& prefix)
{
    static const QRegularExpression year(QStringLiteral("^[0-9]{4}$"));
    return year.match(prefix).hasMatch();
}
}  // namespace

// Gives up to two keys, in lower case: the first ten characters, then the text before the first
// dash. "AB-0000123" gives "ab-0000123" and "ab", "AB-1" only "ab", and "2024-3-5-1" only itself,
// because its part before the dash is a year.
QStringList NumberCountPrefixes(const QString& sn)
{
    QStringList prefixes;
    if (sn.size() >= 10) prefixes << sn.left(10).toLower();
    const qsizetype dash = sn.indexOf(QLatin1Char('-'));
    if (dash >= 0 && !isDayNumberYear(sn.left(dash))) prefixes << sn.left(dash).toLower();
    return prefixes;
}

QString NumberResource(const QString& table, const QString& prefix)
{
    // Lowering the whole text makes names that differ only in case share one resource: "Sale" and
    // "AB" give "sn|sale|ab".
    return QStringLiteral("sn|%1|%2").arg(table, prefix).toLower();
}

QString LiveSNCounterSQL(ISqlDataConn* conn, const QString& table, const QString& prefix, bool beforeDash)
{
    // An empty statement means no counter can answer for this prefix. The conditions mirror the
    // keys of NumberCountPrefixes, ten characters or a dashless text that is no year, so the two
    // must change together.
    if (!conn || (beforeDash ? prefix.contains(QLatin1Char('-')) || isDayNumberYear(prefix) : prefix.size() != 10)) return {};
    // Sum over no rows is Null; coalesce turns that into a count of 0.
    return Format(QStringLiteral("select coalesce(Sum(Live),0) From SNCount where TableName=%0:s and KeyKind=%1:s and "
                                 "Prefix=lower(%2:s);"),
                  {conn->StrToSQL(table), conn->StrToSQL(beforeDash ? QStringLiteral("M") : QStringLiteral("D")),
                   conn->StrToSQL(prefix)});
}

// Counts the whole table, whatever the status or prefix: 41 rows and prefix "K" give "K00042".
// Five digits are a minimum, so 100000 simply takes six.
QString TSqlAccountBookElement::NewSN(const QString& prefix, const QString& table)
{
    const int count = queryCount(Format(QStringLiteral("select Count(1) From %0:s;"), {table}));
    int n = count + 1;
    QString sn = Format(QStringLiteral("%s%.5d"), {prefix, n});
    while (IsSNTaken(table, sn)) sn = Format(QStringLiteral("%s%.5d"), {prefix, ++n});
    return sn;
}

QString FreeSNGuardSQL(ISqlDataConn* conn, const QString& table, const QString& sn, const TGUID& voucher)
{
    // The batch fails when another row holds the number inside this very
    // transaction.
    return GuardSQL(QStringLiteral("SNGuard"), QStringLiteral("Taken"),
                    Format(QStringLiteral("(select Count(1) From %0:s where SN=%1:s and IID<>%2:s)"),
                           {table, conn->StrToSQL(sn), conn->GuidToSQL(voucher)}));
}

QString GuardSQL(const QString& table, const QString& column, const QString& value)
{
    // A value of 0 selects no row and the statement does nothing; any other value tries to insert
    // it, and stopping the batch rests on the table refusing that row. Null needs its own test
    // because Null<>0 is not true.
    return Format(QStringLiteral("insert into %0:s(%1:s) select g.v From (select %2:s as v) g where g.v is null or g.v<>0;"),
                  {table, column, value});
}

QString ResourceLockSQL(ISqlDataConn* conn, const QString& resource, bool shared)
{
    return Format(QStringLiteral("Exec sp_getapplock @Resource=%s, @LockMode='%s';"),
                  {conn->StrToSQL(resource), shared ? QStringLiteral("Shared") : QStringLiteral("Exclusive")});
}

QString TSqlAccountBookElement::FreeSNGuardSQL(const QString& table, const QString& sn, const TGUID& voucher)
{
    // The leading "::" is needed: without it the name finds this member, which takes no
    // connection, and not the free function.
    return ::FreeSNGuardSQL(m_dataConn.get(), table, sn, voucher);
}

HRESULT TSqlAccountBookElement::SaveWithFreeSN(const QString& table, const TGUID& voucher, QString& sn,
                                               const std::function<QString()>& next,
                                               const std::function<QString(const QString& sn)>& batch, int attempts)
{
    if (!m_dataConn) return E_FAIL;
    for (int i = 0; i < attempts; ++i) {
        // The statements are built anew on each try because they contain the number. The guard
        // comes last, so it runs in the same transaction after the batch's own writes.
        const QString statements = batch(sn) + QStringLiteral("\r\n") + FreeSNGuardSQL(table, sn, voucher);
        if (m_dataConn->ExecuteTrans(statements) == S_OK) return S_OK;
        // Another failure than a number taken meanwhile is not retried.
        if (!IsSNTaken(table, sn, voucher)) return E_FAIL;
        // sn is the caller's variable and ends up holding the number saved. It also moves on after
        // the last failed try, so after E_FAIL it may hold a number that was never tried.
        sn = next();
    }
    return E_FAIL;
}

// --- dialects and action logs ---------------------------------------------------------------

QString TSqlAccountBookElement::ChooseByConnKind(const QString& text1, const QString& text2)
{
    // Any other connection kind gets an empty text, not an error.
    switch (GetDataConnKind()) {
    case 1: return text1;
    case 2: return text2;
    default: return QString();
    }
}

QString TSqlAccountBookElement::logSQL(const char* table, const TGUID& voucher)
{
    // Only a session's user can be recorded; without one there is no
    // statement, and the caller's batch stays as it was.
    ComPtr<IAccountElement> user = m_loginData.CurrentUser;
    if (!user || !m_dataConn) return QString();
    ComPtr<IUniqueObject> id = query<IUniqueObject>(user);
    // Only the statement text is returned; the log row appears when the caller runs it. A user
    // object without an identity is recorded with the null GUID.
    return m_dataConn->InsertSQL(
        QString::fromLatin1(table), {QStringLiteral("VIID"), QStringLiteral("UserName"), QStringLiteral("UserIID")},
        {m_dataConn->GuidToSQL(voucher), m_dataConn->StrToSQL(user->GetDisplayName()),
         m_dataConn->GuidToSQL(id ? id->GetID() : TGUID())});
}

QString TSqlAccountBookElement::WriteNewLog(const TGUID& voucher) { return logSQL("LNewlog", voucher); }

QString TSqlAccountBookElement::WriteRecheckLog(const TGUID& voucher) { return logSQL("LRecheckLog", voucher); }

QString TSqlAccountBookElement::WriteInValidLog(const TGUID& voucher, const QString&)
{
    return logSQL("LInValidLog", voucher);
}
