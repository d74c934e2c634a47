/*
 * Describes the issued invoice to the voucher engine: its columns, page texts, number and reset
 * rules, and how its customer and form are obtained. makeOutInVoiceKind() gathers these into one
 * TInvoiceKind, which OutInVoiceKind() builds and registers on its first call and hands out by
 * pointer from then on. OutInVoiceFolders() builds on that kind and adds the row classes and list
 * ids. The customer is held in two ways: Cust_IID links to the record, while the Cust_ texts keep
 * what was printed.
 */
#include "vouchers/money/issued/OutInVoice.h"

#include "core/DateTime.h"
#include "core/HtmlHelpers.h"
#include "core/MoneyText.h"
#include "vouchers/money/issued/FmOutInVoice.h"

namespace {

QList<TVoucherListColumn> outInVoiceListColumns()
{
    using V = TOutInVoiceElement;
    constexpr quint32 kText = 0x10000000, kMoney = 0x24000000;
    // A row either names a stored column or leaves the name empty and computes its cell through
    // the voucher.
    return {
        {QStringLiteral("发票号"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.GetSN(); })},
        {QStringLiteral("收票单位"), QStringLiteral("Cust_Name"), kText},
        {QStringLiteral("金额"), QStringLiteral("Amount"), kMoney},
        {QStringLiteral("发票类型"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.GetInvoiceTypeText(); })},
        {QStringLiteral("用途"), QStringLiteral("UseFor"), kText},
        {QStringLiteral("地址"), QStringLiteral("Cust_Address"), kText},
        {QStringLiteral("税号"), QStringLiteral("Cust_taxCode"), kText},
        {QStringLiteral("账号"), QStringLiteral("Cust_Acount"), kText},
        {QStringLiteral("开户行"), QStringLiteral("Cust_Bankofdeposit"), kText},
        {QStringLiteral("发票日期"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.GetVrDate(); })},
        {QStringLiteral("备注"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.GetComments(); })},
    };
}

QList<Variant> outInVoicePage(TInvoiceVoucher& invoice)
{
    auto& v = static_cast<TOutInVoiceElement&>(invoice);
    auto text = [&v](const char* column) { return HtmlEscape(v.Field(QString::fromLatin1(column)).toString()); };
    // Each part is escaped on its own and then joined: address "A" and phone "1" give "A、1". The
    // separator stays when either part is empty.
    auto pair = [&text](const char* a, const char* b) { return text(a) + QStringLiteral("、") + text(b); };
    // The customer's link, with the name printed on the invoice beside it
    // once the two differ; nothing when the customer is gone.
    ComPtr<ICustElement> cust = v.GetCust();
    QString log;
    // Fills the string it is given, so it has to run before the list below copies log.
    v.GetLogCaption(log);
    return {HtmlEscape(v.GetSN()),
            DateToStr(v.GetVrDate()),
            HtmlEscape(v.GetComments()),
            cust ? CounterpartAnchor(cust.get(), v.GetCustName()) : QString(),
            text("Cust_taxCode"),
            pair("Cust_Address", "Cust_Phone"),
            pair("Cust_Bankofdeposit", "Cust_Acount"),
            FormatMoneyTenThousands(v.GetSum()),
            text("UseFor"),
            v.GetInvoiceTypeText(),
            log};
}

TInvoiceKind makeOutInVoiceKind()
{
    using T = TBaseColumnType;
    TInvoiceKind k;
    k.Table = QStringLiteral("V_OutInVoice");
    k.TypeCaption = QStringLiteral("销项发票");
    k.KindIID = kOutInVoiceKindIID;
    k.AuthorityIID = kOutInVoiceKindIID;
    k.MonthlyNumbers = true;
    k.StatusMasks = InvoiceStatusMasks();
    SetInvoiceRedCopy(k);
    // "保持省区时间" keeps the customer's IID only: its texts start empty.
    k.HoldOptions = {{QStringLiteral("自动编号"), true},
                     {QStringLiteral("保持销项时间"), true},
                     {QStringLiteral("保持省区时间"), false}};
    // The last two hold options keep these, in the same order; automatic numbering has no column
    // to keep.
    k.HoldColumns = {QStringLiteral("VrDate"), QStringLiteral("Cust_IID")};
    auto col = [](const char* name, T type) { return TVoucherColumn{QString::fromLatin1(name), type}; };
    TVoucherColumn amount = col("Amount", T::Money);
    // The red copy carries the opposite amount: 500.00 is cancelled by -500.00, and the two sum to
    // zero.
    amount.NegatedOnRed = true;
    k.Columns << col("Cust_IID", T::Guid) << amount << col("Cust_Name", T::Text) << col("Cust_Address", T::Text)
              << col("Cust_Phone", T::Text) << col("Cust_taxCode", T::Text) << col("Cust_Bankofdeposit", T::Text)
              << col("Cust_Acount", T::Text) << col("UseFor", T::Text) << col("InvoiceType", T::Integer)
              << col("EmployeeName", T::Text);
    // Amount, UseFor, InvoiceType and EmployeeName are left out and so carry over to the next
    // invoice.
    k.ClearedOnReset = {QStringLiteral("Cust_IID"),     QStringLiteral("Cust_Name"),
                        QStringLiteral("Cust_Address"), QStringLiteral("Cust_Phone"),
                        QStringLiteral("Cust_taxCode"), QStringLiteral("Cust_Bankofdeposit"),
                        QStringLiteral("Cust_Acount")};
    k.CounterpartColumn = QStringLiteral("Cust_IID");
    // Reads CounterpartColumn, which has to be set first. The IID names a customer in each row, so
    // the type is fixed here and the look-up below ignores its type argument.
    k.LookedUpColumns = {{k.CounterpartColumn, kOrganCustomer}};
    k.CounterpartNameColumn = QStringLiteral("Cust_Name");
    k.Counterpart = [](IZelvoAccountBookElement* book, const TGUID& id, int) {
        return ComPtr<IOrganElement>(book->GetCust(id));
    };
    k.CounterpartCaption = QStringLiteral("收票单位");
    k.PageTemplate = QStringLiteral("OutInVoice.htm");
    k.PageArgs = outInVoicePage;
    k.ListColumns = outInVoiceListColumns();
    // A red invoice and its source read apart by their state.
    k.StatusColumnShown = true;
    // The person in charge is not among the search's columns.
    k.SearchColumns = InvoiceSearchColumns(
        {{QStringLiteral("公司名称"), QStringLiteral("Cust_Name")},
         {QStringLiteral("内容"), QStringLiteral("UseFor")}});
    // The form makes a voucher whose default argument calls OutInVoiceKind(). Inside the lambda
    // that waits until a form is opened; making one here would re-enter the static still being
    // initialised.
    k.EditForm = [](ISqlAccountBookElement* book) { return NewEditUI(new TFmOutInVoice(book)); };
    return k;
}

}  // namespace

const TInvoiceKind* OutInVoiceKind()
{
    static const TInvoiceKind kind = makeOutInVoiceKind();
    // This static exists for its initialiser, which registers the kind once, after the kind is
    // complete and under the same address callers receive.
    static const TVoucherKind* registered = RegisterVoucherKind(&kind);
    (void)registered;
    return &kind;
}

const TVoucherFolderSet* OutInVoiceFolders()
{
    static const TVoucherFolderSet set = [] {
        TVoucherFolderSet s;
        s.Kind = OutInVoiceKind();
        s.NewRow = [] { return ComPtr<TDBVoucher>(new TAdvOutInVoiceElement); };
        s.NewSearchRow = [] { return ComPtr<TDBVoucher>(new TSrchOutInVoiceElement); };
        s.ThisWeek = TGUID::literal("{2D395868-8F37-4319-A835-BF966861CDAB}");
        s.ThisMonth = TGUID::literal("{C78FB280-8410-4104-889B-027E87EE47A7}");
        s.PriorMonth = TGUID::literal("{84E7CE0A-B7FD-4EA4-B1E4-A25224AD83CB}");
        s.ThisYear = TGUID::literal("{E9E827CE-A248-48C9-A3B2-C274AD895AD9}");
        s.PriorYear = TGUID::literal("{8A05D158-C840-45C8-9ABD-9BC7CCC64CF3}");
        s.All = TGUID::literal("{6F251A4C-3AE9-4B83-B7F1-997FFEB19E28}");
        s.Folders = InvoiceFolders();
        // Counted from 0, entry 9 of outInVoiceListColumns() is 发票日期; a column added or removed
        // before it shifts that position.
        s.SortColumn = 9;
        return s;
    }();
    return &set;
}
