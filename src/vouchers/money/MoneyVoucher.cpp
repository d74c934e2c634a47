/*
 * Holds what the money vouchers of different kinds share: column lists, rules for saving and
 * voiding, the page for one voucher, and the columns of lists and search results. The differences
 * are read from a TMoneyVoucherKind, so the methods name no kind. Counterpart and capital account
 * are looked up in the account book on first use and kept in the voucher until the ID in its field
 * changes; page and lists go through the same two getters. Where a kind has source columns, they
 * tell a voucher written by another one from one typed by hand.
 */
#include "vouchers/money/MoneyVoucher.h"

#include "core/DateTime.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "core/MoneyText.h"
#include "interfaces/Operations.h"
#include "interfaces/Program.h"

QList<QPair<int, uint8_t>> MoneyVoucherStatusMasks()
{
    // draft: edit, void, post, delete; posted: void, recheck; rechecked:
    // undo recheck; voided draft: delete; the voided posted ones are final.
    return {{-1, 0x47}, {0, 0x0A}, {1, 0x10}, {-2, 0x40}};
}

// Sets only the shared members and overwrites what they held, so a kind that wants other values
// must assign them after this call.
void SetMoneyKindBasics(TMoneyVoucherKind& k)
{
    k.StatusMasks = MoneyVoucherStatusMasks();
    k.HoldOptions = {{QStringLiteral("自动编号"), true}, {QStringLiteral("保持收款时间"), true}};
    k.HoldColumns = {QStringLiteral("VrDate")};
}

namespace {
TVoucherColumn moneyColumn(const char* name, TBaseColumnType type, bool written = true)
{
    TVoucherColumn c{QString::fromLatin1(name), type};
    // With written false the column is left out of both the insert and the update, so saving this
    // voucher does not set it.
    c.Insert = c.Update = written;
    return c;
}
}  // namespace

// sourced decides whether the VSource columns exist at all. Code that reads them must ask HasField
// first or, as CanInvalidate does, depend on a kind with GeneratedBy set; such a kind therefore
// has to pass true here.
QList<TVoucherColumn> CounterpartMoneyColumns(const char* counterpart, const char* counterpartName, bool sourced)
{
    using T = TBaseColumnType;
    QList<TVoucherColumn> c = VoucherHeaderColumns();
    // The source columns are the writing voucher's; the closing stamps the
    // period.
    if (sourced)
        c << moneyColumn("VSourceSN", T::Text, false) << moneyColumn("VSourceIID", T::Guid, false)
          << moneyColumn("VSourceTypeIID", T::Guid, false);
    c << moneyColumn(counterpart, T::Guid) << moneyColumn(counterpartName, T::Text)
      << moneyColumn("CapitalAccountIID", T::Guid) << moneyColumn("PayStyle", T::Text)
      << moneyColumn("PayStyleEx", T::Integer) << moneyColumn("AcceptDateFrom", T::DateTime)
      << moneyColumn("AcceptDateToo", T::DateTime) << moneyColumn("BankdraftSN", T::Text)
      << moneyColumn("Amount", T::Money) << moneyColumn("EmployeeName", T::Text) << moneyColumn("Agreement_SN", T::Text)
      << moneyColumn("PeriodIID", T::Guid, false) << moneyColumn("Summary", T::Text);
    return c;
}

// Without an element there is only the stored name, escaped and not linked. If the counterpart is
// now called B but the voucher was stored with A, the result is a link on B followed by (A); equal
// names give the link alone.
QString CounterpartAnchor(IOrganElement* c, const QString& storedName)
{
    if (!c) return HtmlEscape(storedName);
    const QString anchor = ElementPageLink(c, c->GetOrganName());
    return c->GetOrganName() == storedName ? anchor : Format(QStringLiteral("%s(%s)"), {anchor, HtmlEscape(storedName)});
}

TMoneyVoucher::TMoneyVoucher(const TMoneyVoucherKind* kind) : Implements(kind), m_kind(kind) {}

void TMoneyVoucher::Reset()
{
    TZelvoVoucher::Reset();
    SetField(QStringLiteral("PayStyle"), QString());
    SetField(QStringLiteral("Amount"), Currency());
}

// The summary is set before the base class prepares the save, so it is in place by then. It
// replaces any earlier value; a kind with an empty Summary leaves the field alone.
int TMoneyVoucher::PrepareSave()
{
    if (!m_kind->Summary.isEmpty()) SetField(QStringLiteral("Summary"), m_kind->Summary);
    return TZelvoVoucher::PrepareSave();
}

// Narrows the base class's update to a row that is still a draft in the database: "where IID= X"
// becomes "where IID= X and Status=" with the draft's value, and the rest of the statement follows
// unchanged. If the stored row has meanwhile been posted, the statement matches nothing and
// changes nothing.
QString TMoneyVoucher::GetUpdateSQL()
{
    const QString update = TZelvoVoucher::GetUpdateSQL();
    if (update.isEmpty()) return update;
    // Must match the base class's text exactly, including the blank after the equals sign.
    const QString row = QStringLiteral(" where IID= ") + GuidToSQL(GetID());
    const qsizetype at = update.indexOf(row);
    // If the condition is not found, an empty statement is returned rather than one without the
    // status test.
    if (at < 0) return {};
    return update.left(at + row.size()) + Format(QStringLiteral(" and Status=%d"), {kVoucherDraft}) +
           update.mid(at + row.size());
}

// The base class's refusal comes first and keeps its own reason. After that, a voucher whose
// source type is the kind's GeneratedBy is refused with the kind's text; the same voucher typed by
// hand passes.
bool TMoneyVoucher::CanInvalidate(QString& reason)
{
    if (!TZelvoVoucher::CanInvalidate(reason)) return false;
    if (!m_kind->GeneratedBy.isNull() &&
        ColumnGuid(Field(QStringLiteral("VSourceTypeIID"))) == m_kind->GeneratedBy) {
        reason = m_kind->GeneratedRefusal;
        return false;
    }
    return true;
}

ComPtr<IOrganElement> TMoneyVoucher::GetCounterpart()
{
    const TGUID id = ColumnGuid(Field(m_kind->CounterpartColumn));
    // -1 stands for a kind without a type column and switches off the type comparison below.
    const int type = m_kind->CounterpartTypeColumn.isEmpty() ? -1 : Field(m_kind->CounterpartTypeColumn).toInt();
    // The kept element is used again only while its ID, and its type where there is one, match the
    // fields. After the field changes from customer A to B, the next call fetches B. A null result
    // is not remembered: each later call tries again, for instance once a book is set.
    if (!m_counterpart || m_counterpart->GetID() != id || (type >= 0 && m_counterpart->GetOrganType() != type)) {
        ComPtr<IZelvoAccountBookElement> book = zelvoBook();
        m_counterpart = book && !id.isNull() && m_kind->Counterpart ? m_kind->Counterpart(book.get(), id, type) : nullptr;
    }
    return m_counterpart;
}

ComPtr<ICapitalAccountElement> TMoneyVoucher::GetCapitalAccount()
{
    const TGUID id = ColumnGuid(Field(QStringLiteral("CapitalAccountIID")));
    // Same rule as for the counterpart, by ID alone.
    if (!m_account || m_account->GetID() != id) {
        ComPtr<IZelvoAccountBookElement> book = zelvoBook();
        m_account = book && !id.isNull() ? book->GetCapitalAccount(id) : nullptr;
    }
    return m_account;
}

Variant TMoneyVoucher::GetPageData()
{
    IProgram* program = Program();
    const QString page = program && !m_kind->PageTemplate.isEmpty() ? program->LoadResourceText(m_kind->PageTemplate)
                                                                     : QString();
    if (page.isEmpty()) return QString();
    // Escapes a column's text, since the pieces go into HTML. The links, built as markup already,
    // must not pass through it.
    auto text = [this](const char* column) { return HtmlEscape(Field(QString::fromLatin1(column)).toString()); };
    const QString counterpart =
        CounterpartAnchor(GetCounterpart().get(), Field(m_kind->CounterpartNameColumn).toString());
    ComPtr<ICapitalAccountElement> account = GetCapitalAccount();
    // A kind no other voucher writes has no source columns.
    const TGUID source = HasField(QStringLiteral("VSourceIID")) ? ColumnGuid(Field(QStringLiteral("VSourceIID"))) : TGUID();
    // A voucher with a source shows a link to it under the source's number; otherwise the number
    // typed by the user is shown as text.
    const QString settled = source.isNull() ? text("Agreement_SN")
                                            : FormatElementLink(Field(QStringLiteral("VSourceSN")).toString(),
                                                                ColumnGuid(Field(QStringLiteral("VSourceTypeIID"))), source);
    QString log;
    GetLogCaption(log);
    // The order is fixed: templates without PagePlaces take the pieces in this order, and
    // PagePlaces refers to them by index from 0. A new piece belongs at the end, or the indexes
    // after it shift.
    const QList<Variant> pieces{HtmlEscape(GetSN()),
                                DateToStr(GetVrDate()),
                                HtmlEscape(GetComments()),
                                counterpart,
                                HtmlEscape(account ? account->GetCaption() : QString()),
                                FormatMoneyTenThousands(GetSum()),
                                settled,
                                text("EmployeeName"),
                                text("PayStyle"),
                                text("BankdraftSN"),
                                log,
                                VoucherStatusCaption(GetStatus())};
    if (m_kind->PagePlaces.isEmpty()) return Variant(Format(page, pieces));
    QList<Variant> placed;
    // Each entry fills one place of the template. {3, -1, 0} would give the counterpart, a blank
    // and the number.
    for (int i : m_kind->PagePlaces) placed << (i < 0 ? Variant(QString()) : pieces.value(i));
    return Variant(Format(page, placed));
}

namespace {
QString counterpartCaption(TMoneyVoucher& v)
{
    ComPtr<IOrganElement> c = v.GetCounterpart();
    return c ? c->GetCaption() : QString();
}
}  // namespace

// The first parameter hides the function of the same name, which is why the cell below calls it
// with a leading "::". The purpose is captured by value and is the same text in every row.
QList<TVoucherListColumn> MoneyListColumns(const QString& counterpartCaption, const QString& purpose,
                                           const QString& settledCaption, quint32 amountFlags)
{
    using V = TMoneyVoucher;
    constexpr quint32 kText = 0x10000000;
    // The cell keeps the bare pointer, so column must be a string literal or something else that
    // lives as long as the list.
    auto field = [](const char* column) { return VoucherCell<V>([column](V& v) { return v.Field(QLatin1String(column)); }); };
    // "金额 " keeps its trailing blank.
    return {
        {QStringLiteral("单据编号"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.GetSN(); })},
        {counterpartCaption, {}, kText, 0, VoucherCell<V>([](V& v) { return ::counterpartCaption(v); })},
        {QStringLiteral("单位电话"), {}, kText, -1, VoucherCell<V>([](V& v) {
             ComPtr<IOrganElement> c = v.GetCounterpart();
             return c ? c->GetOrganPhone() : QString();
         })},
        {QStringLiteral("金额 "), {}, amountFlags, 0, VoucherCell<V>([](V& v) { return v.GetSum(); })},
        {QStringLiteral("用途"), {}, kText, 0, VoucherCell<V>([purpose](V&) { return purpose; })},
        {settledCaption, {}, kText, 0, VoucherCell<V>([](V& v) {
             // The same choice as on the voucher's page, but as plain text: the typed number when
             // the source is absent or null, otherwise the source's number.
             const bool typed = !v.HasField(QStringLiteral("VSourceIID")) ||
                                ColumnGuid(v.Field(QStringLiteral("VSourceIID"))).isNull();
             return typed ? v.Field(QStringLiteral("Agreement_SN")) : v.Field(QStringLiteral("VSourceSN"));
         })},
        {QStringLiteral("经办人"), {}, kText, 0, field("EmployeeName")},
        {QStringLiteral("资金账户"), {}, kText, 0, VoucherCell<V>([](V& v) {
             ComPtr<ICapitalAccountElement> a = v.GetCapitalAccount();
             return a ? a->GetCaption() : QString();
         })},
        {QStringLiteral("付款方式"), {}, kText, 0, field("PayStyle")},
        {QStringLiteral("付款日期"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.GetVrDate(); })},
        {QStringLiteral("帐期"), {}, kText, 0, VoucherCell<V>([](V& v) {
             // A voucher without a period shows "未结帐".
             ComPtr<IPeriodElement> p = v.GetPeriod();
             return p ? p->GetMonthCaption() : QStringLiteral("未结帐");
         })},
        {QStringLiteral("备注"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.GetComments(); })},
    };
}

// Built once, on the first call, and shared by rows of different kinds. Whatever depends on the
// kind must therefore be asked of the row inside the cell, not captured when the list is built.
const QList<TVoucherListColumn>& TMoneySearchRow::columns()
{
    using V = TMoneySearchRow;
    constexpr quint32 kText = 0x10000000, kMoney = 0x20000000;
    // The pay style stands in the content column.
    static const QList<TVoucherListColumn> rows = WithCells(
        SearchBaseColumns(),
        {{QStringLiteral("公司名称"), {}, kText, 0, VoucherCell<V>([](V& v) {
              return v.MoneyKind()->SearchShowsCounterpart ? counterpartCaption(v) : QString();
          })},
         {QStringLiteral("经办人"), QStringLiteral("EmployeeName")},
         {QStringLiteral("内容"), QStringLiteral("PayStyle")},
         {QStringLiteral("金额"), {}, kMoney, 0, VoucherCell<V>([](V& v) { return v.GetSum(); })},
         {QStringLiteral("单据类型"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.Kind()->TypeCaption; })}});
    return rows;
}
