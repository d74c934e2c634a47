/*
 * Describes the general money voucher as data and adds the behaviour that data cannot express. One
 * kind object gathers the table, columns, status masks, lookups, list cells, page and entry form;
 * it is built and registered on first use, and the voucher classes take it as their default
 * constructor argument. The navigator's lists hang on the same kind through the folder set. List
 * cells and the page read a voucher through Field and through looked-up elements, falling back to
 * stored or fixed text where an element is missing, and the stored Direction decides the sign of
 * the sum.
 */
#include "vouchers/money/general/CommJournalAccount.h"

#include "core/DateTime.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "core/MoneyText.h"
#include "interfaces/FolderInterfaces.h"
#include "interfaces/Program.h"
#include "vouchers/money/general/FmCommJournalAccount.h"

namespace {

QString folderPath(IInterface* element)
{
    // An element that gives no IInFolderElement has an empty path, which filedUnder then turns
    // into the bare name without a colon.
    ComPtr<IInFolderElement> f = query<IInFolderElement>(element);
    return f ? f->GetPath() : QString();
}

QList<TVoucherListColumn> journalColumns()
{
    using V = TCommJournalAccountElement;
    constexpr quint32 kText = 0x10000000, kMoney = 0x20000000, kSummed = 0x04000000, kDate = 0x80000000;
    // The cell captures the bare pointer, not a copy of the text, so the column name must outlive
    // the list: pass string literals only.
    auto field = [](const char* column) { return VoucherCell<V>([column](V& v) { return v.Field(QLatin1String(column)); }); };
    return {
        {QStringLiteral("单据编号"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.GetSN(); })},
        {QStringLiteral("往来单位"), {}, kText, 0, VoucherCell<V>([](V& v) {
             ComPtr<IOrganElement> c = v.GetOrgan();
             // The stored name stands in when the book no longer yields the counterpart, so the
             // row still tells whom the money concerned.
             return c ? Variant(c->GetCaption()) : v.Field(QStringLiteral("OrganName"));
         })},
        {QStringLiteral("单位路径"), {}, kText, -1, VoucherCell<V>([](V& v) { return folderPath(v.GetOrgan().get()); })},
        {QStringLiteral("摘要"), {}, kText, 0, field("Summary")},
        {QStringLiteral("绝对金额"), {}, kMoney | kSummed, -1, VoucherCell<V>([](V& v) { return v.GetSum().toDouble(); })},
        {QStringLiteral("金额 "), {}, kMoney, 0, VoucherCell<V>([](V& v) { return v.Field(QStringLiteral("Amount")); })},
        {QStringLiteral("方向"), {}, kText, -1, VoucherCell<V>([](V& v) {
             return v.IsIncome() ? QStringLiteral("收入") : QStringLiteral("支出");
         })},
        {QStringLiteral("科目路径"), {}, kText, 0, VoucherCell<V>([](V& v) { return folderPath(v.GetAccountHeading().get()); })},
        {QStringLiteral("科目名称"), {}, kText, 0, VoucherCell<V>([](V& v) {
             ComPtr<IAccountHeadingElement> h = v.GetAccountHeading();
             return h ? h->GetHeadingName() : QString();
         })},
        {QStringLiteral("经办人"), {}, kText, 0, field("EmployeeName")},
        {QStringLiteral("资金账户"), {}, kText, 0, VoucherCell<V>([](V& v) {
             ComPtr<ICapitalAccountElement> a = v.GetCapitalAccount();
             return a ? a->GetCaption() : QString();
         })},
        {QStringLiteral("支付方式"), {}, kText, 0, field("PayStyle")},
        {QStringLiteral("支付日期"), {}, kDate, 0, VoucherCell<V>([](V& v) { return v.GetVrDate(); })},
        {QStringLiteral("帐期"), {}, kText, 0, VoucherCell<V>([](V& v) {
             ComPtr<IPeriodElement> p = v.GetPeriod();
             // A voucher that belongs to no period yet reads "待结帐" instead of a month.
             return p ? p->GetMonthCaption() : QStringLiteral("待结帐");
         })},
        {QStringLiteral("备注"), {}, kText, -1, VoucherCell<V>([](V& v) { return v.GetComments(); })},
    };
}

TMoneyVoucherKind makeJournalKind()
{
    using T = TBaseColumnType;
    TMoneyVoucherKind k;
    k.Table = QStringLiteral("V_CommJournalAccount");
    k.TypeCaption = QStringLiteral("一般资金凭证");
    k.KindIID = kCommJournalAccountKindIID;
    k.AuthorityIID = kCommJournalAccountKindIID;
    // Called before the assignments below, so that the masks, columns and lookups set here stand
    // over whatever it filled in.
    SetMoneyKindBasics(k);
    // A draft is deleted, never voided.
    k.StatusMasks = {{-1, 0x45}, {0, 0x0A}, {1, 0x10}, {-2, 0x40}};
    // With written false, both Insert and Update are off, as for Agreement_SN and PeriodIID: the
    // voucher can read these columns, but this kind does not mark them for writing.
    auto col = [](const char* name, T type, bool written = true) {
        TVoucherColumn c{QString::fromLatin1(name), type};
        c.Insert = c.Update = written;
        return c;
    };
    // These names must match the strings given to Field and SetField here and in the entry form;
    // the compiler does not check that they agree.
    k.Columns << col("Organ_IID", T::Guid) << col("OrganType", T::Integer) << col("OrganName", T::Text)
              << col("CapitalAccountIID", T::Guid) << col("Summary", T::Text) << col("PayStyle", T::Text)
              << col("PayStyleEx", T::Integer) << col("AcceptDateFrom", T::DateTime) << col("AcceptDateToo", T::DateTime)
              << col("BankdraftSN", T::Text) << col("Amount", T::Money) << col("AccountHeadIID", T::Guid)
              << col("Direction", T::Bool) << col("EmployeeName", T::Text) << col("Agreement_SN", T::Text, false)
              << col("PeriodIID", T::Guid, false) << col("OldAmount", T::Money);
    k.CounterpartColumn = QStringLiteral("Organ_IID");
    k.CounterpartNameColumn = QStringLiteral("OrganName");
    k.CounterpartTypeColumn = QStringLiteral("OrganType");
    // The IID alone does not tell which sort of counterpart it names, so the stored OrganType goes
    // to the book with it.
    k.Counterpart = [](IZelvoAccountBookElement* book, const TGUID& id, int organType) {
        return book->GetOrgan(id, organType);
    };
    // Each row names a record of its own type.
    k.LookedUpColumns = {{k.CounterpartColumn, -1, k.CounterpartTypeColumn},
                         {QStringLiteral("CapitalAccountIID"), kLookAheadCapitalAccount}};
    k.SearchShowsCounterpart = false;
    k.PageTemplate = QStringLiteral("JournalAccount.htm");
    k.ListColumns = journalColumns();
    // A lambda, so the form and the voucher it creates come into being only when editing starts,
    // not while the kind is still being built.
    k.EditForm = [](ISqlAccountBookElement* book) { return NewEditUI(new TFmCommJournalAccount(book)); };
    return k;
}

}  // namespace

// Looks the heading up again only when none is held or the stored IID no longer matches the held
// one. A null IID or a voucher without a book drops the held heading and gives null. Since null is
// not remembered as a result, a heading that was not found is asked for again on the next call.
ComPtr<IAccountHeadingElement> TCommJournalAccountElement::GetAccountHeading()
{
    const TGUID id = ColumnGuid(Field(QStringLiteral("AccountHeadIID")));
    if (!m_heading || query<IElement>(m_heading)->GetID() != id) {
        ComPtr<IZelvoAccountBookElement> book = zelvoBook();
        m_heading = book && !id.isNull() ? book->GetAccountHeading(id) : nullptr;
    }
    return m_heading;
}

// Signs the stored Amount by Direction: 120 on an income heading gives 120, on an expense heading
// -120. A negative Amount is not made positive first, so -50 booked as expense counts as +50.
Currency TCommJournalAccountElement::GetSum()
{
    const Currency amount = Field(QStringLiteral("Amount")).toCurrency();
    return IsIncome() ? amount : -amount;
}

// OldAmount is set before the base class prepares the row, so its preparation already sees both
// amounts equal. Doing it here also covers vouchers saved without the entry form.
int TCommJournalAccountElement::PrepareSave()
{
    SetField(QStringLiteral("OldAmount"), Field(QStringLiteral("Amount")));
    return TMoneyVoucher::PrepareSave();
}

namespace {
// "folder:name"; a record filed in no folder is its name alone, without a
// colon standing before it.
QString filedUnder(const QString& folder, const QString& nameHtml)
{
    // Only the folder is escaped here. The name must arrive as finished HTML, since it may be a
    // link, and escaping it again would show the link's markup as text.
    return folder.isEmpty() ? nameHtml : HtmlEscape(folder) + QStringLiteral(":") + nameHtml;
}
}  // namespace

// Fills the kind's page template; without a program or a template text the result is an empty
// string.
Variant TCommJournalAccountElement::GetPageData()
{
    IProgram* program = Program();
    const QString page = program ? program->LoadResourceText(MoneyKind()->PageTemplate) : QString();
    if (page.isEmpty()) return QString();
    auto text = [this](const char* column) { return HtmlEscape(Field(QString::fromLatin1(column)).toString()); };
    // The counterpart's link, the stored name beside it once the name
    // changed, the stored name alone when the counterpart is gone.
    const QString storedName = Field(QStringLiteral("OrganName")).toString();
    // Starts from the escaped stored name, which stays the whole text when no counterpart is
    // found.
    QString counterpart = HtmlEscape(storedName);
    ComPtr<IOrganElement> c = GetOrgan();
    if (c) {
        const QString anchor = ElementPageLink(c.get(), c->GetOrganName());
        // Stored "Alpha" with the counterpart now named "Beta" gives the Beta link followed by
        // (Alpha); an empty stored name gives the link alone rather than empty brackets.
        counterpart = storedName.isEmpty() || c->GetOrganName() == storedName
                          ? anchor
                          : Format(QStringLiteral("%s(%s)"), {anchor, counterpart});
    }
    ComPtr<IAccountHeadingElement> heading = GetAccountHeading();
    ComPtr<ICapitalAccountElement> account = GetCapitalAccount();
    QString log;
    GetLogCaption(log);
    // The template receives these values as one ordered list, so a value inserted in the middle
    // shifts all those after it, and the template has to change along with it.
    return Variant(Format(
        page, {HtmlEscape(GetSN()), DateToStr(GetVrDate()), HtmlEscape(GetComments()),
               filedUnder(folderPath(c.get()), counterpart),
               filedUnder(folderPath(heading.get()), HtmlEscape(heading ? heading->GetHeadingName() : QString())),
               FormatMoneyTenThousands(Field(QStringLiteral("Amount")).toCurrency()),
               text("Summary") + QStringLiteral("  ") + HtmlEscape(account ? account->GetCaption() : QString()),
               text("PayStyle"), text("BankdraftSN"), text("Agreement_SN"), text("EmployeeName"), log,
               VoucherStatusCaption(GetStatus())}));
}

// The function-local statics are initialised on the first call, the kind before its registration,
// and live until the program ends, so the pointer may be kept. makeJournalKind must not create a
// voucher directly: the constructor's default argument would call back in here while the kind is
// still being initialised.
const TMoneyVoucherKind* CommJournalAccountKind()
{
    static const TMoneyVoucherKind kind = makeJournalKind();
    static const TVoucherKind* registered = RegisterVoucherKind(&kind);
    (void)registered;
    return &kind;
}

const TVoucherFolderSet* CommJournalAccountFolders()
{
    static const TVoucherFolderSet set = [] {
        using K = TVoucherFolderKind;
        TVoucherFolderSet s;
        s.Kind = CommJournalAccountKind();
        // The lists get their rows from these factories, with a class of its own for ordinary rows
        // and another for search rows; both rest on the same kind.
        s.NewRow = [] { return ComPtr<TDBVoucher>(new TAdVCommJournalAccountElement); };
        s.NewSearchRow = [] { return ComPtr<TDBVoucher>(new TSrchCommJournalAccountElement); };
        s.ThisWeek = TGUID::literal("{2D395868-8F37-4319-A835-BF966861CDAB}");
        s.ThisMonth = TGUID::literal("{C78FB280-8410-4104-889B-027E87EE47A7}");
        s.PriorMonth = TGUID::literal("{2C25C081-F70B-4C43-9A2F-0AE66C66652F}");
        s.ThisYear = TGUID::literal("{629F2381-9DE5-46F6-8D60-C9302CA3AB63}");
        s.PriorYear = TGUID::literal("{841C72AA-4876-4465-B2B3-6AF1222188A6}");
        s.All = TGUID::literal("{6F251A4C-3AE9-4B83-B7F1-997FFEB19E28}");
        s.SortColumn = 12;
        // A list added here needs its own id among those above.
        s.Folders = {K::ThisWeek, K::ThisMonth, K::PriorMonth, K::ThisYear, K::PriorYear, K::All};
        return s;
    }();
    return &set;
}
