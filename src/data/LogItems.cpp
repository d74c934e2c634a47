#include "data/LogItems.h"

#include <functional>

#include "core/Format.h"
#include "core/HtmlHelpers.h"

namespace {
const TVoucherLogKind kNewLog{"Select top 1 UserName,UserIID,EstablishTime From LNewLog Where VIID=%0:s;",
                              "<A style=\"COLOR: Black\" title=\"%0:s\">制单:%1:s</A>", false};
const TVoucherLogKind kRedNewLog{"Select top 1 UserName,UserIID,EstablishTime From LNewLog Where VIID=%0:s;",
                                 "<A style=\"COLOR: Red\" title=\"%0:s\">红票:%1:s</A>", true};
const TVoucherLogKind kRecheckLog{"Select top 1 UserName,UserIID,EstablishTime From LRecheckLog Where VIID=%0:s;",
                                  "<A style=\"COLOR: Green\" title=\"%0:s\">复核:%1:s</A>", false};
const TVoucherLogKind kInvalidLog{"Select top 1 UserName,UserIID,EstablishTime From LInvalidLog Where VIID=%0:s;",
                                  "<A style=\"COLOR: red\" title=\"%0:s\">作废:%1:s</A>", false};
const TVoucherLogKind kRedLog{"Select top 1 UserName,UserIID,EstablishTime From LInvalidLog Where VIID=%0:s;",
                              "<A style=\"COLOR: red\" title=\"%0:s\">冲红:%1:s</A>", false};
}  // namespace

TNewLog::TNewLog() : TVoucherLog(kNewLog) {}
TRedNewLog::TRedNewLog() : TVoucherLog(kRedNewLog) {}
TRecheckLog::TRecheckLog() : TVoucherLog(kRecheckLog) {}
TInvalidLog::TInvalidLog() : TVoucherLog(kInvalidLog) {}
TRedLog::TRedLog() : TVoucherLog(kRedLog) {}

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
    return r == S_OK ? 0 : 1;
}

ComPtr<ILogItem> ReadVoucherLog(ISqlDataConn* conn, const TGUID& voucher, const TGUID& kind)
{
    struct Maker {
        TGUID Kind;
        std::function<TVoucherLog*()> Create;
    };
    static const Maker makers[] = {
        {kNewLogKind, [] { return new TNewLog; }},         {kRecheckLogKind, [] { return new TRecheckLog; }},
        {kInvalidLogKind, [] { return new TInvalidLog; }}, {kRedLogKind, [] { return new TRedLog; }},
        {kRedNewLogKind, [] { return new TRedNewLog; }},
    };
    if (!conn) return nullptr;
    for (const Maker& m : makers) {
        if (m.Kind != kind) continue;
        TVoucherLog* reader = m.Create();
        ComPtr<ILogItem> item(reader);
        reader->SetID(voucher);
        return reader->Read(conn) == 0 ? item : nullptr;
    }
    return nullptr;
}
