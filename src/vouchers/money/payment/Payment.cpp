/*
 * Describes the payment to the voucher engine and gives its lists in the navigator.
 * makePaymentKind() fills one TMoneyVoucherKind from the shared money basics plus the provider's
 * columns, captions and look-ups. PaymentKind() builds and registers it on the first call, and
 * PaymentFolders() builds its set on top of it. Both return pointers to function statics, so
 * callers share one object and must not free it.
 */
#include "vouchers/money/payment/Payment.h"

#include "vouchers/money/payment/FmWarePayMoney.h"

namespace {

TMoneyVoucherKind makePaymentKind()
{
    TMoneyVoucherKind k;
    k.Table = QStringLiteral("V_WarePayMoney");
    k.TypeCaption = QStringLiteral("配件付款单");
    k.KindIID = kPaymentKindIID;
    k.AuthorityIID = kPaymentKindIID;
    // The settings below run after the shared basics and so win where both touch the same member.
    SetMoneyKindBasics(k);
    k.PeriodFigure = TPeriodFigure::ProviderPayments;
    k.PeriodCounterpart = QStringLiteral("Provider_IID");
    k.PeriodAmount = QStringLiteral("Amount");
    k.Columns = CounterpartMoneyColumns("Provider_IID", "ProviderName", false);
    k.Summary = QStringLiteral("配件付款");
    k.CounterpartColumn = QStringLiteral("Provider_IID");
    k.LookedUpColumns = {{k.CounterpartColumn, kOrganProvider},
                         {QStringLiteral("CapitalAccountIID"), kLookAheadCapitalAccount}};
    k.CounterpartNameColumn = QStringLiteral("ProviderName");
    k.PageTemplate = QStringLiteral("WarePayMoney.htm");
    k.Counterpart = [](IZelvoAccountBookElement* book, const TGUID& id, int) {
        return ComPtr<IOrganElement>(book->GetProvider(id));
    };
    // Purpose and CounterpartCaption have to be set before ListColumns, which is built from them.
    k.Purpose = QStringLiteral("配件支出");
    k.CounterpartCaption = QStringLiteral("收款单位");
    // The amount is not summed in the list's footer.
    k.ListColumns = MoneyListColumns(k.CounterpartCaption, k.Purpose, QStringLiteral("订货单号"), 0x20000000);
    // Only a lambda is stored: the form makes a payment, which calls PaymentKind() again, and that
    // must wait until the static there is complete.
    k.EditForm = [](ISqlAccountBookElement* book) { return NewEditUI(new TFmWarePayMoney(book)); };
    return k;
}

}  // namespace

const TMoneyVoucherKind* PaymentKind()
{
    static const TMoneyVoucherKind kind = makePaymentKind();
    static const TVoucherKind* registered = RegisterVoucherKind(&kind);
    (void)registered;
    return &kind;
}

const TVoucherFolderSet* PaymentFolders()
{
    // No last year's list.
    static const TVoucherFolderSet set = [] {
        TVoucherFolderSet s;
        s.Kind = PaymentKind();
        s.NewRow = [] { return ComPtr<TDBVoucher>(new TAdVWarePayMoneyElement); };
        s.NewSearchRow = [] { return ComPtr<TDBVoucher>(new TSrchWarePayMoneyElement); };
        s.Today = TGUID::literal("{644B636A-9047-4949-8A4E-F087CE11CD53}");
        // The ids of this week, this month and all also occur in the invoices' sets, so an id
        // alone does not tell the kind.
        s.ThisWeek = TGUID::literal("{2D395868-8F37-4319-A835-BF966861CDAB}");
        s.ThisMonth = TGUID::literal("{C78FB280-8410-4104-889B-027E87EE47A7}");
        s.PriorMonth = TGUID::literal("{F867CB1E-D0A1-4A50-B83D-0C6046E00F9D}");
        s.ThisYear = TGUID::literal("{F38D96F6-19D4-419A-B9DF-5F4D42E8E173}");
        s.All = TGUID::literal("{6F251A4C-3AE9-4B83-B7F1-997FFEB19E28}");
        s.NoPeriod = TGUID::literal("{0E9D85B5-2903-4CAE-83BF-14E3E7ED0C60}");
        s.SortColumn = 9;
        return s;
    }();
    return &set;
}
