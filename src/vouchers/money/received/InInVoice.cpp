/*
 * Describes the received invoice to the voucher engine, from its table columns to its form, and
 * gives its lists. The issuer may be a provider or a cooperating unit, so it is stored as
 * Organ_IID plus Organ_Type and found through the book's GetOrgan(). No name is copied into the
 * invoice: list and page read it from the unit itself. InInVoiceKind() builds and registers the
 * description on its first call, and InInVoiceFolders() builds the lists' set on it.
 */
#include "vouchers/money/received/InInVoice.h"

#include "core/DateTime.h"
#include "core/HtmlHelpers.h"
#include "core/MoneyText.h"
#include "interfaces/FolderInterfaces.h"
#include "vouchers/money/received/FmInInVoice.h"

namespace {

// The caption comes from the unit, so an issuer that is not found gives an empty cell.
QString issuerCaption(TInInVoiceElement& v)
{
    ComPtr<IOrganElement> o = v.GetOrgan();
    return o ? o->GetCaption() : QString();
}

QList<TVoucherListColumn> inInVoiceListColumns()
{
    using V = TInInVoiceElement;
    constexpr quint32 kText = 0x10000000, kMoney = 0x24000000;
    return {
        {QStringLiteral("发票号"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.GetSN(); })},
        {QStringLiteral("收票金额"), QStringLiteral("Amount"), kMoney},
        {QStringLiteral("发票类型"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.GetInvoiceTypeText(); })},
        {QStringLiteral("经办人"), QStringLiteral("EmployeeName"), kText},
        {QStringLiteral("用途"), QStringLiteral("UseFor"), kText},
        {QStringLiteral("出票单位"), {}, kText, 0, VoucherCell<V>([](V& v) { return issuerCaption(v); })},
        {QStringLiteral("单位路径"), {}, kText, 0, VoucherCell<V>([](V& v) {
             // Only a unit that answers IInFolderElement has a path; otherwise the cell stays
             // empty.
             ComPtr<IInFolderElement> filed = query<IInFolderElement>(v.GetOrgan());
             return filed ? filed->GetPath() : QString();
         })},
        {QStringLiteral("日期"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.GetVrDate(); })},
        {QStringLiteral("备注"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.GetComments(); })},
        {QStringLiteral("类型"), {}, kText, -1, VoucherCell<V>([](V& v) { return v.Kind()->TypeCaption; })},
    };
}

QList<Variant> inInVoicePage(TInvoiceVoucher& invoice)
{
    auto& v = static_cast<TInInVoiceElement&>(invoice);
    // With no issuer the page's fourth text is empty but keeps its place, as the template takes
    // the texts by position.
    ComPtr<IOrganElement> issuer = v.GetOrgan();
    QString log;
    v.GetLogCaption(log);
    return {HtmlEscape(v.GetSN()),
            DateToStr(v.GetVrDate()),
            HtmlEscape(v.GetComments()),
            issuer ? CounterpartAnchor(issuer.get(), issuer->GetOrganName()) : QString(),
            FormatMoneyTenThousands(v.GetSum()),
            HtmlEscape(v.Field(QStringLiteral("UseFor")).toString()),
            v.GetInvoiceTypeText(),
            HtmlEscape(v.Field(QStringLiteral("EmployeeName")).toString()),
            log};
}

TInvoiceKind makeInInVoiceKind()
{
    using T = TBaseColumnType;
    TInvoiceKind k;
    k.Table = QStringLiteral("V_InInVoice");
    k.TypeCaption = QStringLiteral("进项发票");
    k.KindIID = kInInVoiceKindIID;
    k.AuthorityIID = kInInVoiceKindIID;
    // Numbered by day, unlike the issued invoices.
    k.MonthlyNumbers = false;
    k.StatusMasks = InvoiceStatusMasks();
    SetInvoiceRedCopy(k);
    // "保持省区时间" keeps the issuing unit: its IID, and its type, which no
    // reset clears.
    k.HoldOptions = {{QStringLiteral("自动编号"), false},
                     {QStringLiteral("保持收票时间"), true},
                     {QStringLiteral("保持省区时间"), false}};
    k.HoldColumns = {QStringLiteral("VrDate"), QStringLiteral("Organ_IID")};
    auto col = [](const char* name, T type) { return TVoucherColumn{QString::fromLatin1(name), type}; };
    TVoucherColumn amount = col("Amount", T::Money);
    // The red copy of an invoice for 800.00 carries -800.00, so the pair cancels out.
    amount.NegatedOnRed = true;
    k.Columns << col("Organ_IID", T::Guid) << col("Organ_Type", T::Integer) << amount << col("UseFor", T::Text)
              << col("InvoiceType", T::Integer) << col("EmployeeName", T::Text);
    // With the IID empty the entry form offers the default provider. Amount, UseFor, InvoiceType
    // and EmployeeName carry over.
    k.ClearedOnReset = {QStringLiteral("Organ_IID")};
    k.CounterpartColumn = QStringLiteral("Organ_IID");
    // Names the column behind the organType passed to the look-up below. The issued invoices set
    // none, having customers only.
    k.CounterpartTypeColumn = QStringLiteral("Organ_Type");
    k.Counterpart = [](IZelvoAccountBookElement* book, const TGUID& id, int organType) {
        return book->GetOrgan(id, organType);
    };
    // Each row names a record of its own type.
    k.LookedUpColumns = {{k.CounterpartColumn, -1, k.CounterpartTypeColumn}};
    k.CounterpartCaption = QStringLiteral("出票单位");
    k.PageTemplate = QStringLiteral("InInVoice.htm");
    k.PageArgs = inInVoicePage;
    k.ListColumns = inInVoiceListColumns();
    // A red invoice and its source read apart by their state.
    k.StatusColumnShown = true;
    k.SearchColumns = InvoiceSearchColumns(
        {{QStringLiteral("经办人"), QStringLiteral("EmployeeName")},
         {QStringLiteral("内容"), QStringLiteral("UseFor")}});
    // The form is made when it is opened, not here, because its voucher asks for InInVoiceKind(),
    // whose static is still being built at this point.
    k.EditForm = [](ISqlAccountBookElement* book) { return NewEditUI(new TFmInInVoice(book)); };
    return k;
}

}  // namespace

const TInvoiceKind* InInVoiceKind()
{
    static const TInvoiceKind kind = makeInInVoiceKind();
    // Declared after kind, so the registration gets a finished description; it runs once however
    // often the function is called.
    static const TVoucherKind* registered = RegisterVoucherKind(&kind);
    (void)registered;
    return &kind;
}

const TVoucherFolderSet* InInVoiceFolders()
{
    static const TVoucherFolderSet set = [] {
        TVoucherFolderSet s;
        s.Kind = InInVoiceKind();
        s.NewRow = [] { return ComPtr<TDBVoucher>(new TAdvInInVoiceElement); };
        s.NewSearchRow = [] { return ComPtr<TDBVoucher>(new TSrchInInVoiceElement); };
        // Five of these six ids equal those of the issued invoices' set; only PriorMonth differs.
        // An id therefore does not tell by itself which kind's list it names.
        s.ThisWeek = TGUID::literal("{2D395868-8F37-4319-A835-BF966861CDAB}");
        s.ThisMonth = TGUID::literal("{C78FB280-8410-4104-889B-027E87EE47A7}");
        s.PriorMonth = TGUID::literal("{19989785-E5A9-4561-AA68-188DB6A93333}");
        s.ThisYear = TGUID::literal("{E9E827CE-A248-48C9-A3B2-C274AD895AD9}");
        s.PriorYear = TGUID::literal("{8A05D158-C840-45C8-9ABD-9BC7CCC64CF3}");
        s.All = TGUID::literal("{6F251A4C-3AE9-4B83-B7F1-997FFEB19E28}");
        s.Folders = InvoiceFolders();
        // Entry 7 of inInVoiceListColumns(), counted from 0, is 日期; keep the number in step when
        // columns move.
        s.SortColumn = 7;
        return s;
    }();
    return &set;
}
