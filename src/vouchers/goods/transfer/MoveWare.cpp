/*
 * Describes the stock transfer to the goods-voucher engine, which does the saving and posting from
 * the record built here. The record names two store-room columns, giving and receiving, with the
 * movement kind booked for each, and the status rules, list, form and print settings. It is built
 * and registered on the first call of MoveWareKind, and each TMoveWareElement is constructed with
 * it. The element itself adds only its reset and its menu items. Amounts in the list depend on the
 * user's right to see purchase prices.
 */
#include "vouchers/goods/transfer/MoveWare.h"

#include "vouchers/goods/GoodsVoucherPrint.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/goods/transfer/FmMoveWare.h"

namespace {

// Stored by address in the voucher record, see makeKind. Unlike the quotation's, it sets its own
// page template, font sizes and compact foot.
TGoodsPrintKind makePrintKind()
{
    TGoodsPrintKind p;
    p.ClassName = QStringLiteral("TMoveWareElement");
    p.OptionsWord = QStringLiteral("Move");
    p.Defaults.bPrintSumPerPage = true;
    p.Defaults.bCompactPageFoot = true;
    p.HasCompactFoot = true;
    p.FontPoints = {12, 11, 10, 9, 8};
    p.DefaultButton = QStringLiteral("设为调拨单打印缺省值");
    p.PageTemplate = QStringLiteral("MoveWare.htm");
    return p;
}

// Empty when the room can't be had as an element, so a draft with no room chosen still lists.
QString roomCaption(IStoreRoomElement* room)
{
    ComPtr<IElement> e = query<IElement>(room);
    return e ? e->GetCaption() : QString();
}

// The list row's own columns: caption, flags, shown (0) or hidden (-1) at
// first, and where the value comes from. The amounts need the right to see
// purchase prices; without it they are masked.
QList<TVoucherListColumn> listColumns()
{
    using V = TMoveWareElement;
    constexpr quint32 kText = 0x10000000, kMoney = 0x24000000, kMasked = 0x02000000, kNumber = 0x44000000,
                      kDate = 0x80000000;
    // Builds a money column guarded twice by the same right: the cell gives an empty value and
    // FlagsOf switches to the masked flags. Keep both tests alike, or a column could show an
    // amount it should hide or mask one it shows. The getter is a plain function pointer, so the
    // lambdas passed in can't capture anything.
    auto amount = [](const char* caption, int shown, Currency (*of)(V&)) {
        TVoucherListColumn c{QString::fromUtf8(caption), {}, kMoney, shown,
                             VoucherCell<V>([of](V& v) { return v.SeesInPrices() ? Variant(of(v)) : Variant(); })};
        // The cast is unchecked; it holds because these columns belong to the transfer's record
        // alone, whose rows NewRow makes as TMoveWareElement.
        c.FlagsOf = [](TDBVoucher& v) { return static_cast<V&>(v).SeesInPrices() ? kMoney : kMasked; };
        return c;
    };
    // The cost difference is the stored amount less the lines' cost, so 500.00 against a cost of
    // 480.00 shows 20.00 and a higher cost shows a negative figure.
    return {
        {QStringLiteral("单号"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.GetSN(); })},
        {QStringLiteral("源库房"), {}, kText, 0, VoucherCell<V>([](V& v) { return roomCaption(v.GetFromStoreRoom().get()); })},
        {QStringLiteral("目的库房"), {}, kText, 0, VoucherCell<V>([](V& v) { return roomCaption(v.GetToStoreRoom().get()); })},
        {QStringLiteral("经办人"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.Text("EmployeeName"); })},
        amount("总金额", 0, [](V& v) { return v.Money("WareAmount"); }),
        amount("成本金额", -1, [](V& v) { return v.GetLinesCost(); }),
        amount("成本差额", -1, [](V& v) { return v.Money("WareAmount") - v.GetLinesCost(); }),
        {QStringLiteral("配件数量"), {}, kNumber, 0, VoucherCell<V>([](V& v) { return v.Money("WareNumber"); })},
        {QStringLiteral("配件清单"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.Text("WareSetSummary"); })},
        {QStringLiteral("调库日期"), {}, kDate, 0, VoucherCell<V>([](V& v) { return DateOf(v.GetVrDate()); })},
        {QStringLiteral("备注"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.GetComments(); })},
        {QStringLiteral("帐期"), {}, kText, -1, VoucherCell<V>([](V& v) {
             // A transfer without a period hasn't been taken into a closing yet and shows the
             // waiting text instead of a month.
             ComPtr<IPeriodElement> period = v.GetPeriod();
             return period ? period->GetMonthCaption() : QStringLiteral("待结帐");
         })},
    };
}

// PeriodIID has both write flags false: it is read with the row, but neither the insert nor an
// edit sets it.
TGoodsVoucherKind makeKind()
{
    using T = TBaseColumnType;
    using R = TVoucherColumnRole;
    TGoodsVoucherKind k;
    k.Table = QStringLiteral("V_MoveWare");
    k.ListColumns = listColumns();
    k.TypeCaption = QStringLiteral("配件调拨单");
    k.KindIID = kMoveWareKindIID;
    k.AuthorityIID = kMoveWareKindIID;
    // The line count is the insert's: an edited draft keeps it.
    k.Columns += QList<TVoucherColumn>{{QStringLiteral("FromStoreRoomIID"), T::Guid},
                                       {QStringLiteral("ToStoreRoomIID"), T::Guid},
                                       {QStringLiteral("EmployeeName"), T::Text, R::Own, true, true, 50},
                                       {QStringLiteral("WareSetXML"), T::Text},
                                       {QStringLiteral("WareSetSummary"), T::Text, R::Own, true, true, 100},
                                       {QStringLiteral("WareAmount"), T::Money},
                                       {QStringLiteral("WareNumber"), T::Money},
                                       {QStringLiteral("WaresetLineCnt"), T::Integer, R::Own, true, false},
                                       {QStringLiteral("PeriodIID"), T::Guid, R::Own, false, false}};
    k.StockTables = {QStringLiteral("RWareIn"), QStringLiteral("RWareOut")};
    // Drafts are deleted only once voided; a rechecked transfer is
    // unchecked before voiding; no red reversal.
    k.StatusMasks = {{-1, 0x07}, {0, 0x0A}, {1, 0x10}, {-2, 0x40}};
    // Pairs of status before and after voiding: -1 becomes -2, while 0 and 1 both become -5. Only
    // -2 has an entry of its own in the masks above, so the two outcomes must stay distinct.
    k.InvalidatedStatus = {{-1, -2}, {0, -5}, {1, -5}};
    k.JournalRows = true;
    // The plain store room is the giving one, whose stock is guarded on posting. Swapping the two
    // columns would reverse the direction of each transfer, as the movement kinds below are tied
    // to these roles.
    k.StoreRoomColumn = QStringLiteral("FromStoreRoomIID");
    k.ReceivingRoomColumn = QStringLiteral("ToStoreRoomIID");
    // Copies the two column names, so it has to follow their assignment.
    k.LookedUpColumns = {{k.StoreRoomColumn, kOrganStoreRoom}, {k.ReceivingRoomColumn, kOrganStoreRoom}};
    k.ReceivingCatalog = movement::kTransferIn;
    k.GivingCatalog = movement::kTransferOut;
    k.GuardsStock = true;
    k.PeriodFolders = 2;
    k.SummaryElement = QStringLiteral("MoveWare");
    k.SummaryAttributes = {QStringLiteral("EmployeeName")};
    k.LinesRowKind = kMoveWareRowKind;
    // The entry form works on a list-row voucher, whose class keys the hold set.
    k.HoldClassName = QStringLiteral("TAdV_MoveWareElement");
    k.HoldOptions = {{QStringLiteral("自动编号"), true}, {QStringLiteral("保持调拨日期"), true}};
    k.HoldColumns = {QStringLiteral("VrDate")};
    k.DraftsCaption = QStringLiteral("所有配件调拨草稿");
    k.DraftsDescription = QStringLiteral("所有调拨草稿  ");
    k.EditForm = [](ISqlAccountBookElement* book) { return NewGoodsEditUI(new TFmMoveWare(book)); };
    k.NewRow = [] { return static_cast<TGoodsVoucher*>(new TMoveWareElement); };
    // Static, since the record holds a pointer to it for the rest of the program.
    static const TGoodsPrintKind print = makePrintKind();
    k.Print = &print;
    return k;
}

}  // namespace

const TGoodsVoucherKind* MoveWareKind()
{
    // The constructor of TMoveWareElement calls this function, so nothing run while the record is
    // being built may create an element.
    static const TGoodsVoucherKind kind = makeKind();
    static const bool registered = (RegisterVoucherKind(&kind), true);
    (void)registered;
    return &kind;
}

TMoveWareElement::TMoveWareElement() : TGoodsVoucher(MoveWareKind()) {}

void TMoveWareElement::Reset()
{
    // The base reset comes first so that the clearing below has the last word. Fields get an empty
    // Variant here, not a typed zero or null GUID; the quantity and the line count aren't in the
    // list and are left to the base.
    TGoodsVoucher::Reset();
    for (const char* c : {"FromStoreRoomIID", "ToStoreRoomIID", "EmployeeName", "WareSetXML", "WareSetSummary", "WareAmount"})
        SetField(QString::fromLatin1(c), Variant());
}

int TMoveWareElement::OwnMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange)
{
    // The box changes nothing: no refresh follows it.
    auto cost = [&] {
        // Capturing by reference is fine for the outer lambda, which is called only inside this
        // function. The inner one outlives the call and therefore captures just the element's
        // pointer, so the element must live as long as the menu.
        return CommandItem(QStringLiteral("成本核算(&R)"), QStringLiteral("acCostChange"), true, [this] {
            ShowCostChange();
            return 1;
        }, onChange);
    };
    // The page gets the goods-line menu, the list row the cost command and the print page both.
    // Any other kind leaves the items untouched and returns 1.
    if (kind == IHtmlAble::IID) items << TMenuItem::separator() << PartsMenu(kind, onChange);
    else if (kind == IPriorityListItem::IID) items << TMenuItem::separator() << cost();
    else if (kind == IPrintAble::IID) items << PartsMenu(kind, onChange) << cost();
    else return 1;
    return 0;
}
