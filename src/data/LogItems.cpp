/*
 * Reads who performed an action on a voucher, and when, from the log tables and renders it as an
 * HTML fragment. The subclasses merely bind one TVoucherLogKind each, so one reading path in
 * TVoucherLog serves them all. ReadVoucherLog creates a reader, sets its ID and lets Read run the
 * statement; the ID must come first, because GetSQL puts it in the condition. ReadVoucherLogs
 * fetches many vouchers per statement, yet fills its readers through the same SetFields.
 */
#include "data/LogItems.h"

#include <functional>

#include "core/Format.h"
#include "core/HtmlHelpers.h"

namespace {
// Readers hold a reference to their kind, not a copy, so these descriptions need static lifetime;
// a temporary would leave m_kind dangling.
const TVoucherLogKind kNewLog{"Select top 1 UserName,UserIID,EstablishTime From LNewLog Where VIID=%0:s;", "LNewLog",
                              "<A style=\"COLOR: Black\" title=\"%0:s\">制单:%1:s</A>", false};
const TVoucherLogKind kRedNewLog{"Select top 1 UserName,UserIID,EstablishTime From LNewLog Where VIID=%0:s;",
                                 "LNewLog", "<A style=\"COLOR: Red\" title=\"%0:s\">红票:%1:s</A>", true};
const TVoucherLogKind kRecheckLog{"Select top 1 UserName,UserIID,EstablishTime From LRecheckLog Where VIID=%0:s;",
                                  "LRecheckLog", "<A style=\"COLOR: Green\" title=\"%0:s\">复核:%1:s</A>", false};
const TVoucherLogKind kInvalidLog{"Select top 1 UserName,UserIID,EstablishTime From LInvalidLog Where VIID=%0:s;",
                                  "LInvalidLog", "<A style=\"COLOR: red\" title=\"%0:s\">作废:%1:s</A>", false};
const TVoucherLogKind kRedLog{"Select top 1 UserName,UserIID,EstablishTime From LInvalidLog Where VIID=%0:s;",
                              "LInvalidLog", "<A style=\"COLOR: red\" title=\"%0:s\">冲红:%1:s</A>", false};
}  // namespace

TNewLog::TNewLog() : TVoucherLog(kNewLog) {}
TRedNewLog::TRedNewLog() : TVoucherLog(kRedNewLog) {}
TRecheckLog::TRecheckLog() : TVoucherLog(kRecheckLog) {}
TInvalidLog::TInvalidLog() : TVoucherLog(kInvalidLog) {}
TRedLog::TRedLog() : TVoucherLog(kRedLog) {}

// The markup is decoded as UTF-8 because its labels are Chinese; the statements and table names
// are plain ASCII, so Latin-1 is enough for them.
QString TVoucherLog::GetHtml()
{
    const QString time = m_kind.DateOnly ? DateToStr(m_establishTime) : DateTimeToStr(m_establishTime);
    // The user name is data: it goes into the page escaped.
    return Format(QString::fromUtf8(m_kind.Html), {HtmlEscape(time), HtmlEscape(m_userName)});
}

QString TVoucherLog::GetSQL(ISqlDataConn* conn)
{
    return Format(QString::fromLatin1(m_kind.SQL), {conn->GuidToSQL(GetID())});
}

void TVoucherLog::SetFields(const TFields& fields)
{
    // A name the statement does not select raises DbError: the kind's
    // statement and this reading disagree.
    auto value = [&fields](const char* name) { return fields.byName(QLatin1String(name)); };
    // Null and empty values are skipped before any conversion, and the member keeps what it had.
    auto given = [](const Variant& v) { return !v.isNull() && !v.isEmpty(); };
    if (const Variant v = value("UserName"); given(v)) m_userName = v.toString();
    if (const Variant v = value("UserIID"); given(v)) m_userIID = StringToGUID(v.toString());
    if (const Variant v = value("EstablishTime"); given(v)) m_establishTime = v.toDateTime();
}

int TVoucherLog::Read(ISqlDataConn* conn)
{
    ComPtr<ISqlAdoConn> ado = query<ISqlAdoConn>(conn);
    if (!ado) return 1;
    const HRESULT r = ado->ReadFirstRowResult(GetSQL(conn), [this](const TFields& fields) {
        SetFields(fields);
        return true;
    });
    // Only S_OK counts as a row read; a different success code, such as S_FALSE, also gives 1.
    return r == S_OK ? 0 : 1;
}

namespace {
// A new reader of the kind, or null for an unknown kind.
TVoucherLog* newVoucherLog(const TGUID& kind)
{
    struct Maker {
        TGUID Kind;
        std::function<TVoucherLog*()> Create;
    };
    // Both reading functions create their readers through this table, so a new kind needs an entry
    // here or it is treated as unknown.
    static const Maker makers[] = {
        {kNewLogKind, [] { return new TNewLog; }},         {kRecheckLogKind, [] { return new TRecheckLog; }},
        {kInvalidLogKind, [] { return new TInvalidLog; }}, {kRedLogKind, [] { return new TRedLog; }},
        {kRedNewLogKind, [] { return new TRedNewLog; }},
    };
    for (const Maker& m : makers)
        if (m.Kind == kind) return m.Create();
    return nullptr;
}
}  // namespace

// The list must not be empty, since "in ()" is not valid SQL; the loop in ReadVoucherLogs does not
// run for an empty list.
QString TVoucherLog::GetManySQL(ISqlDataConn* conn, const QList<TGUID>& vouchers) const
{
    QStringList ids;
    for (const TGUID& id : vouchers) ids << conn->GuidToSQL(id);
    return Format(QStringLiteral("Select VIID,UserName,UserIID,EstablishTime From %s Where VIID in (%s)"),
                  {QString::fromLatin1(m_kind.Table), ids.join(QLatin1Char(','))});
}

ComPtr<ILogItem> ReadVoucherLog(ISqlDataConn* conn, const TGUID& voucher, const TGUID& kind)
{
    if (!conn) return nullptr;
    TVoucherLog* reader = newVoucherLog(kind);
    if (!reader) return nullptr;
    // The smart pointer holds the reader from here on, so a failed read or an exception does not
    // leak it.
    ComPtr<ILogItem> item(reader);
    reader->SetID(voucher);
    return reader->Read(conn) == 0 ? item : nullptr;
}

QHash<TGUID, ComPtr<ILogItem>> ReadVoucherLogs(ISqlDataConn* conn, const QList<TGUID>& vouchers, const TGUID& kind)
{
    constexpr qsizetype kVouchersAStatement = 500;
    QHash<TGUID, ComPtr<ILogItem>> found;
    ComPtr<ISqlAdoConn> ado = query<ISqlAdoConn>(conn);
    // The statement is the kind's: a reader that stays unread makes it.
    TVoucherLog* maker = newVoucherLog(kind);
    ComPtr<ILogItem> probe(maker);
    if (!ado || !maker) return found;
    // mid cuts the last block short by itself: 1200 vouchers are read from 0, 500 and 1000, in
    // blocks of 500, 500 and 200.
    for (qsizetype from = 0; from < vouchers.size(); from += kVouchersAStatement) {
        std::unique_ptr<TADORecordset> rows =
            ado->OpenRecordset(maker->GetManySQL(conn, vouchers.mid(from, kVouchersAStatement)));
        // The advance sits in the loop header so that the continue below moves on too; otherwise a
        // voucher's second row would repeat forever.
        for (; !rows->eof(); rows->moveNext()) {
            const TFields& fields = rows->fields();
            // Read by position: GetManySQL selects VIID first. SetFields goes by name, so the
            // extra leading column does not disturb it.
            const TGUID voucher = fields.guid(0);
            // The first row of a voucher, as the read of one takes it.
            if (found.contains(voucher)) continue;
            // Each voucher gets a fresh reader, so a member kept because of a Null cannot carry
            // over another voucher's value.
            TVoucherLog* reader = newVoucherLog(kind);
            ComPtr<ILogItem> item(reader);
            reader->SetID(voucher);
            reader->SetFields(fields);
            found.insert(voucher, item);
        }
    }
    return found;
}
