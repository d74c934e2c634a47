/*
 * Describes the sales quotation to the goods-voucher engine and carries out what is special to it.
 * One record, built and registered on the first call of QuotationKind, names the table, columns,
 * list cells, entry form and print settings, and each TQuotationElement is constructed with it. An
 * element keeps its values in fields addressed by column name, which Reset fills and the list,
 * page, print and export code reads back. The quoted amount is stored in WareAmount, while the
 * lines' total is computed from the ware set. Progress changes go to the database as SQL;
 * generating an outbound voucher is left to the trade-voucher base.
 */
#include "vouchers/goods/quotation/Quotation.h"

#include <QDialog>

#include "core/DateTime.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "interfaces/Program.h"
#include "product/WareSet.h"
#include "vouchers/goods/GoodsVoucherLists.h"
#include "vouchers/goods/GoodsVoucherPrint.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"
#include "vouchers/goods/quotation/FmQuotation.h"

namespace {

// Fields not set here keep the defaults of TGoodsPrintKind.
TGoodsPrintKind makeQuotationPrintKind()
{
    TGoodsPrintKind p;
    p.ClassName = QStringLiteral("TQuotationElement");
    p.OptionsWord = QStringLiteral("Quotation");
    p.DefaultButton = QStringLiteral("设为报价单打印缺省值");
    return p;
}

// The queried element is tested before use, so a quotation without a customer gives an empty list
// cell.
QString customerCaption(TQuotationElement& v)
{
    ComPtr<IElement> e = query<IElement>(v.GetCust());
    return e ? e->GetCaption() : QString();
}

// The list row's own columns: caption, flags, shown (0) or hidden (-1) at
// first, and where the value comes from.
QList<TVoucherListColumn> quotationListColumns()
{
    using V = TQuotationElement;
    constexpr quint32 kText = 0x10000000, kMoney = 0x24000000, kNumber = 0x44000000;
    // The lambda keeps only the pointer to the column name, not a copy. That holds because string
    // literals are passed, which live as long as the program; a temporary buffer would leave the
    // cell with a dangling pointer.
    auto text = [](const char* column) { return VoucherCell<V>([column](V& v) { return v.Text(column); }); };
    return {
        {QStringLiteral("单据编号"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.GetSN(); })},
        {QStringLiteral("工作流"), {}, kText, 0, text("Progress")},
        {QStringLiteral("单位名称"), {}, kText, 0, VoucherCell<V>([](V& v) { return customerCaption(v); })},
        {QStringLiteral("联系人"), {}, kText, 0, text("Cust_Linkman_Name")},
        {QStringLiteral("联系电话"), {}, kText, 0, text("Cust_Linkman_Phone")},
        {QStringLiteral("经办人"), {}, kText, 0, text("EmployeeName")},
        {QStringLiteral("总金额"), {}, kMoney, 0, VoucherCell<V>([](V& v) { return v.Money("WareAmount"); })},
        {QStringLiteral("配件数量"), {}, kNumber, 0, VoucherCell<V>([](V& v) { return v.Money("WareNumber"); })},
        {QStringLiteral("数量行数"), {}, kNumber, -1,
         VoucherCell<V>([](V& v) { return v.Field(QStringLiteral("WaresetLineCnt")).toInt(); })},
        {QStringLiteral("配件清单"), {}, kText, 0, text("WareSetSummary")},
        {QStringLiteral("日期"), {}, kText, 0, VoucherCell<V>([](V& v) { return DateOf(v.GetVrDate()); })},
        {QStringLiteral("备注"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.GetComments(); })},
    };
}

// Starts from the common trade-voucher record and changes or adds to it, so the columns are
// appended to those already there with += and must not be assigned.
TGoodsVoucherKind makeQuotationKind()
{
    using T = TBaseColumnType;
    using R = TVoucherColumnRole;
    TGoodsVoucherKind k = TradeVoucherKind();
    k.Table = QStringLiteral("V_Quotation");
    k.ListColumns = quotationListColumns();
    k.TypeCaption = QStringLiteral("销售报价单");
    k.KindIID = kQuotationKindIID;
    k.AuthorityIID = kQuotationKindIID;
    // The progress is the insert's and the progress command's.
    k.Columns += QList<TVoucherColumn>{{QStringLiteral("Cust_IID"), T::Guid},
                                       {QStringLiteral("Cust_Linkman_Name"), T::Text},
                                       {QStringLiteral("Cust_Linkman_Phone"), T::Text},
                                       {QStringLiteral("EmployeeName"), T::Text, R::Own, true, true, 50},
                                       {QStringLiteral("WareSetXML"), T::Text},
                                       {QStringLiteral("WareSetSummary"), T::Text, R::Own, true, true, 100},
                                       {QStringLiteral("WareAmount"), T::Money},
                                       {QStringLiteral("WareNumber"), T::Money},
                                       {QStringLiteral("WaresetLineCnt"), T::Integer},
                                       {QStringLiteral("Progress"), T::Text, R::Own, true, false}};
    // No PeriodIID: a quotation is no closing's business (the closings
    // stamp every kind that reads one).
    k.MonthlyNumbers = true;
    // OrganColumn and OrganType come before LookedUpColumns, which copies their values; set later,
    // the look-up would be built from whatever the trade record held.
    k.OrganColumn = QStringLiteral("Cust_IID");
    k.OrganType = kOrganCustomer;
    k.LookedUpColumns = {{k.OrganColumn, k.OrganType}};
    k.LinesRowKind = kQuotationRowKind;
    // The entry form works on a list-row voucher, whose class keys the hold set.
    k.HoldClassName = QStringLiteral("TAdVQuotationElement");
    k.HoldOptions = {{QStringLiteral("自动编号"), true}, {QStringLiteral("保持报价时间"), true}, {QStringLiteral("保持报价人"), true}};
    k.HoldColumns = {QStringLiteral("VrDate"), QStringLiteral("EmployeeName")};
    using F = TGoodsFolder;
    k.Folders = {int(F::ThisWeek), int(F::ThisMonth), int(F::PriorMonth), int(F::ThisYear), int(F::PriorYear), int(F::All)};
    k.EditForm = [](ISqlAccountBookElement* book) { return NewGoodsEditUI(new TFmQuotation(book)); };
    // Runs only when a row is asked for, after the record is complete. The constructor calls
    // QuotationKind itself, so making a row while the record is still being built would re-enter
    // the initialisation of its static.
    k.NewRow = [] { return static_cast<TGoodsVoucher*>(new TQuotationElement); };
    // Static because the record keeps only the address, which must stay valid after this function
    // returns.
    static const TGoodsPrintKind print = makeQuotationPrintKind();
    k.Print = &print;
    return k;
}

}  // namespace

const TGoodsVoucherKind* QuotationKind()
{
    // Built once, then registered once by the second static's initialiser, in that order. The
    // registry receives the address of the finished record, and later calls return the same
    // pointer.
    static const TGoodsVoucherKind kind = makeQuotationKind();
    static const bool registered = (RegisterVoucherKind(&kind), true);
    (void)registered;
    return &kind;
}

// The order matters: Reset takes the first item as the progress of a new quotation. The texts
// themselves are stored in the Progress column, so rewording one would leave existing rows with
// the old wording.
QStringList QuotationProgressItems() { return {QStringLiteral("报价"), QStringLiteral("成交"), QStringLiteral("撤销")}; }

TQuotationElement::TQuotationElement() : TTradeVoucher(QuotationKind()) {}

void TQuotationElement::Reset()
{
    // The base goes first, so that its own defaults can't overwrite the values set below.
    TTradeVoucher::Reset();
    // A null GUID written as text; GetCust reads it back as null and answers with no customer.
    SetField(QStringLiteral("Cust_IID"), TGUID().toString());
    SetField(QStringLiteral("WareSetXML"), QString());
    SetField(QStringLiteral("WareSetSummary"), QString());
    SetField(QStringLiteral("WareAmount"), Currency());
    SetField(QStringLiteral("Progress"), QuotationProgressItems().first());
    // Without a book or a current user the employee is left empty.
    ComPtr<IAccountElement> user = m_book ? m_book->GetCurrentUser() : nullptr;
    SetField(QStringLiteral("EmployeeName"), user ? user->GetDisplayName() : QString());
}

// Asks the book on every call and may return null, when there is no book or no customer is set.
// Callers test the result.
ComPtr<ICustElement> TQuotationElement::GetCust()
{
    ComPtr<IZelvoAccountBookElement> book = zelvoBook();
    const TGUID id = Guid("Cust_IID");
    return book && !id.isNull() ? book->GetCust(id) : nullptr;
}

// Zero when there is no ware set, which GetPageData relies on to avoid dividing.
Currency TQuotationElement::LinesBeforeDiscount()
{
    ComPtr<IWareSet> lines = GetWareSet();
    return lines ? lines->GetTotal() : Currency();
}

// --- page, print and export ---------------------------------------------------------------

Variant TQuotationElement::GetPageData()
{
    // The ratio is derived from the stored amount, not from the form's percentage: lines of 200.00
    // quoted at 180.00 give 0.9. The raw value is compared with zero, so the division is reached
    // only with a total other than zero.
    const Currency total = LinesBeforeDiscount(), amount = Money("WareAmount");
    const double ratio = total.raw() == 0 ? 0.0 : amount.toDouble() / total.toDouble();
    const QString totalLine =
        HtmlEscape(Format(QStringLiteral("总金额%0:s =%1:f * %2:s"), {FormatCurr(QStringLiteral(",0.00"), amount), ratio,
                                                                           FormatCurr(QStringLiteral(",0.00"), total)}));
    // The contact is shown as name and telephone, "A(123)", or as the bare name when the telephone
    // is empty. The two are joined first and escaped together.
    const QString name = Text("Cust_Linkman_Name"), phone = Text("Cust_Linkman_Phone");
    QString log;
    GetLogCaption(log);
    return FilledPage(QStringLiteral("Quotation.htm"),
                      {HtmlEscape(GetSN()), HtmlEscape(DateToStr(GetVrDate())), HtmlEscape(GetComments()), CounterpartLink(),
                       HtmlEscape(phone.isEmpty() ? name : Format(QStringLiteral("%s(%s)"), {name, phone})),
                       HtmlEscape(Text("EmployeeName")), HtmlEscape(Text("Progress")), log, StateCaption()},
                      7, totalLine);
}

void TQuotationElement::PrintHeader(IPagePaper* paper, const QRectF& area, double& y)
{
    // The customer at the left, date and number at the right.
    const double h = paper->TextHeightMM(QStringLiteral("Aa"));
    // Both rectangles cover the same line, so y must not move until both texts are drawn. The
    // height is measured on a fixed sample, which keeps it independent of the customer's name;
    // with h = 4 the box is 5 high and y advances by 6, leaving a gap of 1 before whatever
    // follows.
    QRectF left(area.left(), y, area.width(), h + 1), right = left;
    ComPtr<IElement> cust = query<IElement>(GetCust());
    paper->DrawText(cust ? cust->GetCaption() : QString(), left, 0);
    paper->DrawTextInRect(Format(QStringLiteral("日期:%0:s 单号:%1:s"), {DateToStr(GetVrDate()), GetSN()}), right, DT_RIGHT);
    y += h + 2;
}

// Each row has six cells, with empty ones as fillers, so that number, date and employee stand
// under each other in the last two columns.
QStringList TQuotationElement::ExportHeadRows()
{
    ComPtr<ICustElement> cust = GetCust();
    return {ExportRow({{4, QStringLiteral("客户:")}, {2, cust ? cust->GetOrganName() : QString()},
                       {2, cust ? cust->GetOrganPhone() : QString()}, {2, {}}, {4, QStringLiteral("单号:")}, {2, GetSN()}}),
            ExportRow({{4, {}}, {2, {}}, {2, {}}, {2, {}}, {4, QStringLiteral("日期:")}, {2, DateToStr(GetVrDate())}}),
            ExportRow({{4, {}}, {2, {}}, {2, {}}, {2, {}}, {4, QStringLiteral("经办人:")}, {2, Text("EmployeeName")}})};
}

// --- commands -----------------------------------------------------------------------------

int TQuotationElement::OwnMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange)
{
    if (kind == IPrintAble::IID) {
        items << PartsMenu(kind, onChange);
        return 0;
    }
    // 0 tells the caller that the kind was handled here, 1 that nothing was added for it.
    if (kind != IHtmlAble::IID) return 1;
    // The commands capture this element by pointer, so it must outlive the menu items.
    items << TMenuItem::separator()
          << CommandItem(QStringLiteral("生成配件出库单(&A)..."), QStringLiteral("acGenerateOutStoreRoom"), true,
                         [this] { return GenerateOutStoreRoom(); }, onChange)
          << CommandItem(QStringLiteral("调整报价单状态(&S)..."), QStringLiteral("acAdjustProgress"), true,
                         [this] { return AdjustProgress(); }, onChange)
          << TMenuItem::separator() << PartsMenu(kind, onChange);
    return 0;
}

int TQuotationElement::AdjustProgress()
{
    // The dialog needs the book before it is run. Cancelling returns before any SQL is built.
    TFmAbjustVrProgress dialog;
    dialog.SetAccountBook(m_book.get());
    if (dialog.exec() != QDialog::Accepted) return 1;
    return AdjustProgressTo(dialog.GetProgress(), false);
}

int TQuotationElement::AdjustProgressTo(const QString& progress, bool silent)
{
    ComPtr<ISqlDataConn> c = GetConnection();
    if (!c) return E_FAIL;
    // The placeholders are numbered: %0 is the quotation's ID and %1 the new progress, though they
    // appear in the other order in the text. Both values pass through the connection's SQL
    // formatting, and the modification time is the server's clock.
    const QString update = Format(QStringLiteral("update  V_Quotation set ModifiedTime=getdate(),Progress =\t%1:s Where IID=%0:s;"),
                                  {c->GuidToSQL(GetID()), c->StrToSQL(progress)});
    // The old progress comes from the element's field, not from the database. As the field isn't
    // changed here, the element has to be re-read before another call, or the next reply would
    // name the same old progress again.
    const QString change = Format(QStringLiteral("%s->%s "), {Text("Progress"), progress});
    return RunCommandBatch({update, ReplyRowSQL(QStringLiteral("调整销售状态"), HtmlEscape(change), change, change)},
                           QStringLiteral("调整销售进度"), silent);
}

// The type of the new object decides what kind of voucher is generated; the base does the rest,
// and its result is returned unchanged.
int TQuotationElement::GenerateOutStoreRoom(const TEditRun& edit)
{
    return GenerateVoucher(ComPtr<TGoodsVoucher>(new TOutStoreRoomElement), edit);
}
