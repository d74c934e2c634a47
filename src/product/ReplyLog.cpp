#include "product/ReplyLog.h"

#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "data/opclass/CollectionOP.h"

namespace {
const TVoucherLogKind kSendLog{"Select top 1 UserName,UserIID,EstablishTime From LSendLog Where VIID=%0:s;",
                               "<A style=\"COLOR: Black\" title=\"%0:s\">发送:%1:s</A>", false};

TGUID replyGuidOf(const Variant& value)
{
    try {
        return StringToGUID(value.toString());
    } catch (const Exception&) {
        return TGUID();
    }
}
}  // namespace

// --- one reply -----------------------------------------------------------------------------

void TVReplyLog::SetFieldValue(int column, const Variant& value)
{
    if (value.isNull() || value.isEmpty()) return;
    switch (column) {
    case 0: SetID(replyGuidOf(value)); break;
    case 1: m_voucherIID = replyGuidOf(value); break;
    case 2: m_userName = value.toString(); break;
    case 3: m_userIID = replyGuidOf(value); break;
    case 4: m_time = value.toDateTime(); break;
    case 5: m_handlingStatus = value.toInt(); break;
    case 6: m_title = value.toString(); break;
    case 7: m_infoText = value.toString(); break;
    case 8: m_infoHtml = value.toString(); break;
    case 9: m_remarks = value.toString(); break;
    default: break;
    }
}

QString TVReplyLog::GetHtml()
{
    // Inserted as arguments, never used as formats.
    static const QString format = QStringLiteral(
        "<div style=\"POSITION: relative;background: #bbb;WIDTH: 648px; HEIGHT: 25px;top: 4px;left:4px;\">"
        "<strong>%s:</strong> %s  %s</div><Div style=\"POSITION: relative;WIDTH: 648px; HEIGHT: 30px;top: 4px;"
        "left:4px;\">%s</Div>");
    return Format(format, {HtmlEscape(m_userName), HtmlEscape(m_title), HtmlEscape(DateTimeToStr(m_time)),
                           HtmlAllowListed(m_infoHtml)});
}

// --- the replies of a voucher --------------------------------------------------------------

TVReplyCollection::TVReplyCollection(IInterface* voucher) : m_voucher(query<IUniqueObject>(voucher)) {}

void TVReplyCollection::SetAccountBook(ISqlAccountBookElement* book)
{
    TDBReadAbleCollection::SetAccountBook(book);
    // The voucher keeps its replies: unbound, the collection lets the
    // voucher go, so the two do not hold each other.
    if (!book) m_voucher = nullptr;
}

QString TVReplyCollection::voucherSQL() { return GuidToSQL(m_voucher ? m_voucher->GetID() : TGUID()); }

QString TVReplyCollection::GetListSQL()
{
    return QStringLiteral("Select ") +
           QStringLiteral("IID,VIID,UserName,UserIID,EstablishTime,HandlingStatus,Title,InfoTxt,InfoHtml,Comments") +
           Format(QStringLiteral("  From LVReplyLog where VIID=%0:s order by EstablishTime Asc;"), {voucherSQL()});
}

QString TVReplyCollection::GetListCountSQL()
{
    return Format(QStringLiteral("Select Count(1) From LVReplyLog where VIID=%0:s;"), {voucherSQL()});
}

QString TVReplyCollection::GetLastChangeSQL()
{
    return Format(QStringLiteral("Select Max(EstablishTime) From LVReplyLog where  VIID=%0:s;"), {voucherSQL()});
}

ComPtr<IInterface> TVReplyCollection::ItemFromRow(const QList<Variant>& row)
{
    ComPtr<TVReplyLog> reply(new TVReplyLog);
    for (int i = 0; i < row.size(); ++i) reply->SetFieldValue(i, row[i]);
    return ComPtr<IInterface>(static_cast<ILogItem*>(reply.get()));
}

QString TVReplyCollection::GetInnerHtml() { return SqlOp()->GetInnerHtml(); }

QString TVReplyCollection::GetHtml() { return QStringLiteral("<br>") + GetInnerHtml(); }

// --- the send entry ------------------------------------------------------------------------

TSendLog::TSendLog() : TVoucherLog(kSendLog) {}
