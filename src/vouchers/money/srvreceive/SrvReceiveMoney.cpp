/*
 * Describes the service receipt to the shared money-voucher code. One static description names the
 * view, the columns, the customer lookup, the page and the form; a second static set builds the
 * navigator lists on it. Both are made on first request and last until the program ends, so the
 * pointers handed out stay valid. Asking for the folder set also builds and registers the kind.
 */
#include "vouchers/money/srvreceive/SrvReceiveMoney.h"

#include "vouchers/money/srvreceive/FmSrvReceiveMoney.h"

namespace {

TMoneyVoucherKind makeSrvReceiveMoneyKind()
{
    TMoneyVoucherKind k;
    k.Table = QStringLiteral("V_SrvReceiveMoney");
    k.TypeCaption = QStringLiteral("维修收款单");
    k.KindIID = kSrvReceiveMoneyKindIID;
    k.AuthorityIID = kSrvReceiveMoneyKindIID;
    // Called before the fields below, so that what they set for this kind stands over the shared
    // basics.
    SetMoneyKindBasics(k);
    k.PeriodFigure = TPeriodFigure::CustomerServiceReceipts;
    k.PeriodCounterpart = QStringLiteral("Cust_IID");
    k.PeriodAmount = QStringLiteral("Amount");
    k.Columns = CounterpartMoneyColumns("Cust_IID", "CustName", false);
    k.Summary = QStringLiteral("维修收款");
    k.CounterpartColumn = QStringLiteral("Cust_IID");
    k.LookedUpColumns = {{k.CounterpartColumn, kOrganCustomer},
                         {QStringLiteral("CapitalAccountIID"), kLookAheadCapitalAccount}};
    k.CounterpartNameColumn = QStringLiteral("CustName");
    // The type number is ignored: the counterpart is looked up as a customer whatever it says.
    k.Counterpart = [](IZelvoAccountBookElement* book, const TGUID& id, int) {
        return ComPtr<IOrganElement>(book->GetCust(id));
    };
    k.PageTemplate = QStringLiteral("SrvReceiveMoney.htm");
    // Number, date, remarks, customer, account, amount, repair number, two
    // empty places, employee, pay style, bill number, log.
    k.PagePlaces = {0, 1, 2, 3, 4, 5, 6, -1, -1, 7, 8, 9, 10, 11};
    k.Purpose = QStringLiteral("维修");
    k.CounterpartCaption = QStringLiteral("付款单位");
    QList<TVoucherListColumn> columns =
        MoneyListColumns(k.CounterpartCaption, k.Purpose, QStringLiteral("派工单号"), 0x20000000);
    // These changes go by position and so depend on the order in which MoneyListColumns() returns
    // its columns.
    columns[2].Option = 0;
    columns[9].Flags = 0x80000000;
    // Shows the month of the voucher's period, or 待结帐 while it has none.
    columns[10].Value = VoucherCell<TMoneyVoucher>([](TMoneyVoucher& v) {
        ComPtr<IPeriodElement> p = v.GetPeriod();
        return p ? p->GetMonthCaption() : QStringLiteral("待结帐");
    });
    k.ListColumns = columns;
    k.EditForm = [](ISqlAccountBookElement* book) { return NewEditUI(new TFmSrvReceiveMoney(book)); };
    return k;
}

}  // namespace

const TMoneyVoucherKind* SrvReceiveMoneyKind()
{
    static const TMoneyVoucherKind kind = makeSrvReceiveMoneyKind();
    // A static's initialiser runs once, so repeated calls do not register the kind again.
    static const TVoucherKind* registered = RegisterVoucherKind(&kind);
    (void)registered;
    return &kind;
}

const TVoucherFolderSet* SrvReceiveMoneyFolders()
{
    static const TVoucherFolderSet set = [] {
        using F = TVoucherFolderKind;
        TVoucherFolderSet s;
        s.Kind = SrvReceiveMoneyKind();
        s.NewRow = [] { return ComPtr<TDBVoucher>(new TAdVSrvReceiveMoneyElement); };
        s.NewSearchRow = [] { return ComPtr<TDBVoucher>(new TSrchSrvReceiveMoneyElement); };
        // The receipts' IDs: the kind's GUID in the path keeps the two apart.
        s.ThisWeek = TGUID::literal("{2D395868-8F37-4319-A835-BF966861CDAB}");
        s.ThisMonth = TGUID::literal("{C78FB280-8410-4104-889B-027E87EE47A7}");
        s.PriorMonth = TGUID::literal("{715519DE-6CD9-4B69-BA59-AEAD2F02D26A}");
        s.ThisYear = TGUID::literal("{E9E827CE-A248-48C9-A3B2-C274AD895AD9}");
        s.All = TGUID::literal("{6F251A4C-3AE9-4B83-B7F1-997FFEB19E28}");
        s.Folders = {F::ThisWeek, F::ThisMonth, F::PriorMonth, F::ThisYear, F::All};
        s.SortColumn = 9;
        return s;
    }();
    return &set;
}
