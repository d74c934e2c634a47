/*
 * Loads the replies to a voucher from LVReplyLog and renders them as HTML, oldest first. The
 * collection supplies the list, count and last-change statements, all limited to its voucher's ID,
 * and turns each row into a reply through the field table that also wrote the select list. The
 * send entry at the end is a voucher log set up by its kind record.
 */
#include "product/ReplyLog.h"

#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "data/opclass/CollectionOP.h"

namespace {
const TVoucherLogKind kSendLog{"Select top 1 UserName,UserIID,EstablishTime From LSendLog Where VIID=%0:s;", "LSendLog",
                               "<A style=\"COLOR: Black\" title=\"%0:s\">发送:%1:s</A>", false};

TGUID replyGuidOf(const Variant& value)
{
    try {
        return StringToGUID(value.toString());
    } catch (const Exception&) {
        // Text that is no GUID becomes the null GUID, so one bad value does not stop the remaining
        // replies from loading.
        return TGUID();
    }
}
}  // namespace

// --- one reply -----------------------------------------------------------------------------

const TRowFieldTable<TVReplyLog>& TVReplyLog::RowFields()
{
    using R = TVReplyLog;
    using V = const Variant&;
    // ItemFromRow() stores values by position, so this order serves both the select list and the
    // row.
    static const TRowFieldTable<R> fields{
        {QStringLiteral("IID"), [](R& r, V v) { r.SetID(replyGuidOf(v)); }},
        {QStringLiteral("VIID"), [](R& r, V v) { r.m_voucherIID = replyGuidOf(v); }},
        {QStringLiteral("UserName"), [](R& r, V v) { r.m_userName = v.toString(); }},
        {QStringLiteral("UserIID"), [](R& r, V v) { r.m_userIID = replyGuidOf(v); }},
        {QStringLiteral("EstablishTime"), [](R& r, V v) { r.m_time = v.toDateTime(); }},
        {QStringLiteral("HandlingStatus"), [](R& r, V v) { r.m_handlingStatus = v.toInt(); }},
        {QStringLiteral("Title"), [](R& r, V v) { r.m_title = v.toString(); }},
        {QStringLiteral("InfoTxt"), [](R& r, V v) { r.m_infoText = v.toString(); }},
        {QStringLiteral("InfoHtml"), [](R& r, V v) { r.m_infoHtml = v.toString(); }},
        {QStringLiteral("Comments"), [](R& r, V v) { r.m_remarks = v.toString(); }},
    };
    return fields;
}

QString TVReplyLog::GetHtml()
{
    // Inserted as arguments, never used as formats.
    static const QString format = QStringLiteral(
        "<div style=\"POSITION: relative;background: #bbb;WIDTH: 648px; HEIGHT: 25px;top: 4px;left:4px;\">"
        "<strong>%s:</strong> %s  %s</div><Div style=\"POSITION: relative;WIDTH: 648px; HEIGHT: 30px;top: 4px;"
        "left:4px;\">%s</Div>");
    // Name, title and time are plain text and are escaped. The body is markup already, and
    // escaping it would show its tags as text, so it goes through the allow list instead.
    return Format(format, {HtmlEscape(m_userName), HtmlEscape(m_title), HtmlEscape(DateTimeToStr(m_time)),
                           HtmlAllowListed(m_infoHtml)});
}

// --- the replies of a voucher --------------------------------------------------------------

TVReplyCollection::TVReplyCollection(IInterface* voucher) : m_voucher(query<IUniqueObject>(voucher)) {}

void TVReplyCollection::SetAccountBook(ISqlAccountBookElement* book)
{
    // Binding a book again later does not bring back a voucher that was let go; the statements
    // then use the null GUID.
    TDBReadAbleCollection::SetAccountBook(book);
    // The voucher keeps its replies: unbound, the collection lets the
    // voucher go, so the two do not hold each other.
    if (!book) m_voucher = nullptr;
}

// Falls back to the null GUID when there is no voucher, which keeps the three statements below
// well formed.
QString TVReplyCollection::voucherSQL() { return GuidToSQL(m_voucher ? m_voucher->GetID() : TGUID()); }

QString TVReplyCollection::GetListSQL()
{
    return QStringLiteral("Select ") + TVReplyLog::RowFields().SelectList() +
           Format(QStringLiteral("  From LVReplyLog where VIID=%0:s order by EstablishTime Asc;"), {voucherSQL()});
}

QString TVReplyCollection::GetListCountSQL()
{
    // The condition must stay the same as in GetListSQL(), or the count would not fit the list.
    return Format(QStringLiteral("Select Count(1) From LVReplyLog where VIID=%0:s;"), {voucherSQL()});
}

QString TVReplyCollection::GetLastChangeSQL()
{
    // For a voucher without replies Max yields an SQL null, not a date.
    return Format(QStringLiteral("Select Max(EstablishTime) From LVReplyLog where  VIID=%0:s;"), {voucherSQL()});
}

ComPtr<IInterface> TVReplyCollection::ItemFromRow(const QList<Variant>& row)
{
    // The local reference keeps the reply alive while its fields are filled; the returned pointer
    // then holds it for the caller.
    ComPtr<TVReplyLog> reply(new TVReplyLog);
    TVReplyLog::RowFields().SetAll(*reply, row);
    return ComPtr<IInterface>(static_cast<ILogItem*>(reply.get()));
}

QString TVReplyCollection::GetInnerHtml() { return SqlOp()->GetInnerHtml(); }

QString TVReplyCollection::GetHtml() { return QStringLiteral("<br>") + GetInnerHtml(); }

// --- the send entry ------------------------------------------------------------------------

TSendLog::TSendLog() : TVoucherLog(kSendLog) {}
