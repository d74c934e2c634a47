/*
 * Implements the product's vouchers and those that refer to a host. The period and the host are
 * found through GUID columns of the voucher's data and fetched from the account book on demand;
 * the cached object is compared with the column's present value at each access. The reply log is
 * fetched once and kept until the voucher moves to another book. A voucher with a period counts as
 * settled: CanInvalidate refuses it in memory, and GetClosedMonthGuardSQL expresses the closing
 * rule as SQL.
 */
#include "product/ZelvoInterfaces.h"
#include "product/ZelvoVoucher.h"

#include <algorithm>

#include "app/AccountBook.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "data/ColumnValues.h"
#include "product/ZelvoRights.h"

TZelvoVoucher::TZelvoVoucher(const TVoucherKind* kind) : Implements(kind) {}
TZelvoVoucher::~TZelvoVoucher() = default;

// Asks the bound book for the product's interface; callers test the result for null before they
// use it.
ComPtr<IZelvoAccountBookElement> TZelvoVoucher::zelvoBook() { return query<IZelvoAccountBookElement>(m_book); }

// A kind without the column reads Null: the null GUID.
TGUID TZelvoVoucher::GetPeriodIID()
{
    const QString column = QStringLiteral("PeriodIID");
    return HasField(column) ? ColumnGuid(Field(column)) : TGUID();
}

ComPtr<IPeriodElement> TZelvoVoucher::GetPeriod()
{
    const TGUID id = GetPeriodIID();
    // The cached period is used only while its ID equals the column, so a changed PeriodIID leads
    // to a new lookup. A lookup that found nothing is not remembered and runs again at the next
    // call.
    if (m_period && m_period->GetID() == id) return m_period;
    ComPtr<IZelvoAccountBookElement> book = zelvoBook();
    // A null ID never reaches the book; it sets the cache to null, which also drops the period
    // held before.
    m_period = book && !id.isNull() ? book->GetPeriod(id) : nullptr;
    return m_period;
}

void TZelvoVoucher::GetLogCaption(QString& text)
{
    // The base works on a copy so that its result can be placed behind the period's link. Without
    // a period the base's text stands alone.
    QString log = text;
    TDBVoucher::GetLogCaption(log);
    ComPtr<IPeriodElement> period = GetPeriod();
    text = period ? period->GetHtmlLink() + QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;") + log : log;
}

bool TZelvoVoucher::CanInvalidate(QString& reason)
{
    reason.clear();
    // A refusal by the base keeps the base's reason; the period is looked at only when the base
    // agrees.
    if (!TDBVoucher::CanInvalidate(reason)) return false;
    if (GetPeriod()) {
        reason = QStringLiteral("该单据已经结帐,建议红字冲销");
        return false;
    }
    return true;
}

QString TZelvoVoucher::GetClosedMonthGuardSQL()
{
    const TVoucherKind* kind = Kind();
    ComPtr<ISqlDataConn> c = GetConnection();
    // Without a kind, a table name or a connection no guard can be written, and the result is an
    // empty string.
    if (!kind || kind->Table.isEmpty() || !c) return {};
    int y = 0, m = 0, d = 0;
    DecodeDate(GetVrDate(), y, m, d);
    // A period's YM is the first day of its month.
    QString closed = Format(QStringLiteral("(select Count(1) From P_Period where YM>=%s)"),
                            {c->DateTimeToSQL(EncodeDate(y, m, 1))});
    // The column is looked for first because the second count below names PeriodIID, which a table
    // without it could not answer.
    const bool settled = std::any_of(kind->Columns.begin(), kind->Columns.end(), [](const TVoucherColumn& col) {
        return col.Name.compare(QLatin1String("PeriodIID"), Qt::CaseInsensitive) == 0;
    });
    // The first count uses the date held in memory, this one the stored row. A settled voucher
    // whose date was moved to an open month is therefore still counted. The sum is 0 only when
    // neither condition holds; a null ID has no row to look up.
    if (settled && !GetID().isNull())
        closed += Format(QStringLiteral("+(select Count(1) From %s where IID=%s and PeriodIID is not NULL)"),
                         {kind->Table, c->GuidToSQL(GetID())});
    return GuardSQL(QStringLiteral("PeriodGuard"), QStringLiteral("ClosedMonth"), closed);
}

void TZelvoVoucher::LoadReplyLog()
{
    // The log is fetched once. While there is no book, m_replies stays null and the next call
    // tries again.
    if (m_replies) return;
    if (ComPtr<IZelvoAccountBookElement> book = zelvoBook()) m_replies = book->GetReplyLog(Identity());
}

void TZelvoVoucher::GetReplyLogHtml(QString& text)
{
    LoadReplyLog();
    // Without a log the caller's text is left as it came.
    if (!m_replies) return;
    // A log that can synchronize and is out of date is refreshed before its HTML is taken, so the
    // text shows the current replies.
    if (ComPtr<ISynchronizationAble> sync = m_replies->GetSynchronization())
        if (sync->NeedsRefresh()) sync->Synchronize(0, nullptr);
    text = m_replies->GetHtml();
}

QString TZelvoVoucher::GetItemPath() { return FormatItemPath(GetVoucherKindIID(), GetID()); }

void TZelvoVoucher::SetAccountBook(ISqlAccountBookElement* book)
{
    // Setting the same book again must not throw away the period and the reply log.
    if (SameObject(book, m_book.get())) return;
    // The replies hold the voucher while bound to the former book.
    if (ComPtr<IAccountBookSyntax> replies = query<IAccountBookSyntax>(std::exchange(m_replies, nullptr)))
        replies->SetAccountBook(nullptr);
    // The period belongs to the former book. With it and the replies cleared before the base takes
    // the new book, the next access asks the new one.
    m_period = nullptr;
    TDBVoucher::SetAccountBook(book);
}

// --- host vouchers -------------------------------------------------------------------------

TGUID TZelvoHostVoucher::GetHostIID()
{
    // A kind without the column gives the null GUID, which GetHost treats as no host.
    const QString column = QStringLiteral("Host_IID");
    return HasField(column) ? ColumnGuid(Field(column)) : TGUID();
}

ComPtr<IHostElement> TZelvoHostVoucher::GetHost()
{
    const TGUID id = GetHostIID();
    // Works as in GetPeriod: the cached host holds only while its ID matches the column.
    if (m_host && m_host->GetID() == id) return m_host;
    ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(m_book);
    // What the book returns is asked for IHostElement, so an element that does not offer it counts
    // as no host.
    m_host = book && !id.isNull() ? query<IHostElement>(book->GetHost(id)) : nullptr;
    return m_host;
}

ComPtr<IElement> TZelvoHostVoucher::GetHostModel()
{
    ComPtr<IHostElement> host = GetHost();
    return host ? host->GetHostModel() : nullptr;
}

QString TZelvoHostVoucher::GetHostModelName()
{
    ComPtr<IElement> model = GetHostModel();
    return model ? model->GetCaption() : QString();
}

QString TZelvoHostVoucher::hostText(QString (IHostElement::*text)())
{
    // Calls the given interface method on the host, held here for the length of the call. The four
    // getters below differ only in the method they pass, and each gives an empty string without a
    // host.
    ComPtr<IHostElement> host = GetHost();
    return host ? (host.get()->*text)() : QString();
}

QString TZelvoHostVoucher::GetHostSerialNo() { return hostText(&IHostElement::GetHostSerialNo); }

QString TZelvoHostVoucher::GetEngineModel() { return hostText(&IHostElement::GetEngineModel); }

QString TZelvoHostVoucher::GetEngineNo() { return hostText(&IHostElement::GetEngineNo); }

QString TZelvoHostVoucher::GetHostConfiguration() { return hostText(&IHostElement::GetHostConfiguration); }

// The list is built once and shared, so a kind that fills in the open columns must work on its own
// copy. Those are the entries without a cell function, at indexes 6, 7 and 9; inserting a row
// before them shifts these places. The cell functions capture nothing and get the voucher as their
// argument, which lets one list serve all vouchers.
const QList<TVoucherListColumn>& TZelvoHostVoucher::BaseHostColumns()
{
    using V = TZelvoHostVoucher;
    constexpr quint32 kTextFlag = 0x10000000, kMoney = 0x20000000;
    // Company, amount and voucher type are the kind's to fill.
    static const QList<TVoucherListColumn> rows{
        {QStringLiteral("单据号"), {}, kTextFlag, 0, VoucherCell<V>([](V& v) { return v.GetSN(); })},
        {QStringLiteral("机型"), {}, kTextFlag, 0, VoucherCell<V>([](V& v) { return v.GetHostModelName(); })},
        {QStringLiteral("机号"), {}, kTextFlag, 0, VoucherCell<V>([](V& v) { return v.GetHostSerialNo(); })},
        {QStringLiteral("发动机型号"), {}, kTextFlag, -1, VoucherCell<V>([](V& v) { return v.GetEngineModel(); })},
        {QStringLiteral("发动机号"), {}, kTextFlag, -1, VoucherCell<V>([](V& v) { return v.GetEngineNo(); })},
        {QStringLiteral("配置"), {}, kTextFlag, -1, VoucherCell<V>([](V& v) { return v.GetHostConfiguration(); })},
        {QStringLiteral("公司名称")},
        {QStringLiteral("金额"), {}, kMoney},
        {QStringLiteral("单据日期"), {}, kTextFlag, 0, VoucherCell<V>([](V& v) { return v.GetVrDate(); })},
        {QStringLiteral("单据类型")},
        {QStringLiteral("备注"), {}, kTextFlag, 0, VoucherCell<V>([](V& v) { return v.GetComments(); })},
        {QStringLiteral("制单日期"), {}, kTextFlag, 0, VoucherCell<V>([](V& v) { return v.GetMakeTime(); })},
        {QStringLiteral("制单人"), {}, kTextFlag, -1, VoucherCell<V>([](V& v) { return v.GetMakerName(); })},
        {QStringLiteral("单据状态"), {}, kTextFlag, 0, VoucherCell<V>([](V& v) {
             return VoucherStatusCaption(v.GetStatus());
         })},
    };
    return rows;
}
