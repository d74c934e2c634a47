/*
 * Describes the receipt to the shared voucher code: one kind with its table, columns, texts,
 * counterpart look-up and edit form, and one folder set for its lists. Both are built on the first
 * call and live to the end of the program, so callers may keep the pointers. ReceiptFolders asks
 * for the kind through ReceiptKind, which also registers it.
 */
#include "vouchers/money/Receipt.h"

#include "vouchers/money/FmWareReceiveMoney.h"
#include "interfaces/KindCatalogue.h"

namespace {

TMoneyVoucherKind makeReceiptKind()
{
    TMoneyVoucherKind k;
    k.Table = QStringLiteral("V_WareReceiveMoney");
    k.TypeCaption = QStringLiteral("配件收款单");
    k.KindIID = kReceiptKindIID;
    k.AuthorityIID = kReceiptKindIID;
    k.MonthlyNumbers = true;
    SetMoneyKindBasics(k);
    k.PeriodFigure = TPeriodFigure::CustomerReceipts;
    k.PeriodCounterpart = QStringLiteral("Cust_IID");
    k.PeriodAmount = QStringLiteral("Amount");
    k.Columns = CounterpartMoneyColumns("Cust_IID", "CustName", true);
    k.Summary = QStringLiteral("配件款");
    k.CounterpartColumn = QStringLiteral("Cust_IID");
    // Reads CounterpartColumn from the line before, so that assignment must stay ahead of it;
    // ListColumns likewise needs CounterpartCaption and Purpose to be set first.
    k.LookedUpColumns = {{k.CounterpartColumn, kOrganCustomer},
                         {QStringLiteral("CapitalAccountIID"), kLookAheadCapitalAccount}};
    k.CounterpartNameColumn = QStringLiteral("CustName");
    k.PageTemplate = QStringLiteral("WareReceiveMoney.htm");
    // The type argument is ignored: this kind names no CounterpartTypeColumn, so GetCounterpart
    // passes -1.
    k.Counterpart = [](IZelvoAccountBookElement* book, const TGUID& id, int) {
        return ComPtr<IOrganElement>(book->GetCust(id));
    };
    k.Purpose = QStringLiteral("配件收款");
    k.CounterpartCaption = QStringLiteral("付款单位");
    k.ListColumns = MoneyListColumns(k.CounterpartCaption, k.Purpose, QStringLiteral("出库单号"), 0x24000000);
    // Compared with VSourceTypeIID when a receipt is to be voided, which is why the columns above
    // are made with the source columns. A receipt written by an outbound voucher is refused with
    // the text below.
    k.GeneratedBy = KindID(TKind::Outbound);
    k.GeneratedRefusal = QStringLiteral("该单据由现结生成,建议由出库单弃结");
    k.EditForm = [](ISqlAccountBookElement* book) { return NewEditUI(new TFmWareReceiveMoney(book)); };
    return k;
}

}  // namespace

const TMoneyVoucherKind* ReceiptKind()
{
    static const TMoneyVoucherKind kind = makeReceiptKind();
    // The static initializer makes the registration run once, however often the function is
    // called, and only after kind is complete.
    static const TVoucherKind* registered = RegisterVoucherKind(&kind);
    (void)registered;
    return &kind;
}

const TVoucherFolderSet* ReceiptFolders()
{
    static const TVoucherFolderSet set = [] {
        TVoucherFolderSet s;
        s.Kind = ReceiptKind();
        // List rows are of the same class as the form's working copy, so the form can copy between
        // the two.
        s.NewRow = [] { return ComPtr<TDBVoucher>(new TAdvWareReceiveMoneyElement); };
        s.NewSearchRow = [] { return ComPtr<TDBVoucher>(new TSrchWareReceiveMoneyElement); };
        s.Today = TGUID::literal("{4BDFADBE-BBDC-4BDE-91B8-6B2052A5A523}");
        s.ThisWeek = TGUID::literal("{2D395868-8F37-4319-A835-BF966861CDAB}");
        s.ThisMonth = TGUID::literal("{C78FB280-8410-4104-889B-027E87EE47A7}");
        s.PriorMonth = TGUID::literal("{715519DE-6CD9-4B69-BA59-AEAD2F02D26A}");
        s.ThisYear = TGUID::literal("{E9E827CE-A248-48C9-A3B2-C274AD895AD9}");
        s.PriorYear = TGUID::literal("{CE1B7E2A-3F1A-4ED2-A762-8FE80DFE9247}");
        s.All = TGUID::literal("{6F251A4C-3AE9-4B83-B7F1-997FFEB19E28}");
        s.NoPeriod = TGUID::literal("{B9F03248-1AA0-40AF-BD74-D925B7A06AE0}");
        s.SortColumn = 9;
        return s;
    }();
    return &set;
}
