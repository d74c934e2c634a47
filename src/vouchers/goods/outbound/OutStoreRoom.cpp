/*
 * Describes outbound vouchers to the voucher engine and adds the rules and figures of their own:
 * what may be posted or voided, and what was earned. OutStoreRoomKind builds and registers the
 * shared description, which the voucher's constructor passes to its base. CheckOutboundLines tests
 * the lines against the user's rights and the stock; both CanPost and the entry form go through
 * it, so the two judge by the same rules. Profit is the one source of cost, margin and rate for
 * the list columns and the message box. A null period id marks a voucher as not yet closed, which
 * decides the cost used and the commands offered.
 */
#include "vouchers/goods/outbound/OutStoreRoom.h"
#include "app/AccountBook.h"

#include <cmath>

#include <QHash>

#include "core/Format.h"
#include "core/MoneyText.h"
#include "interfaces/Program.h"
#include "platform/MsgBox.h"
#include "product/ZelvoAccount.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/goods/outbound/OutStoreRoomPrint.h"
#include "vouchers/goods/outbound/FmOutStoreRoom.h"
#include "interfaces/UserRights.h"
#include "vouchers/goods/FmVoucherAdjust.h"

namespace {

// a / b - 1 as a number; "DIV0" without a divisor.
Variant rateOver(Currency a, Currency b)
{
    // Tested before dividing, since a division of doubles by zero would give infinity or NaN
    // instead of a text the list can show. For 120 over 100 the result is 0.2.
    if (b.isZero()) return QStringLiteral("DIV0");
    return a.toDouble() / b.toDouble() - 1.0;
}


// The list row's own columns: caption, flags, shown (0) or hidden (-1) at
// first, and where the value comes from.
QList<TVoucherListColumn> outStoreRoomListColumns()
{
    using V = TOutStoreRoomElement;
    constexpr quint32 kText = 0x10000000, kMoney = 0x24000000, kNumber = 0x44000000, kRate = 0x40000008,
                      kBool = 0x1000000, kKind = 0x10200000, kDate = 0x80000000;
    // Built apart from the rest of the list because it alone gets a Title of its own, which the
    // braces below do not set. The cell shows the name for the stored movement kind, and stays
    // empty if the look-up leaves name untouched.
    TVoucherListColumn kind{QStringLiteral("出库类型"), {}, kKind, 0, VoucherCell<V>([](V& v) {
                                QString name;
                                GetCatalogName(v.Guid("CatalogIID"), name);
                                return name;
                            })};
    kind.Title = QStringLiteral("现款销售\r\n挂账销售\r\n赠送出库\r\n三包出库");
    return {
        {QStringLiteral("单据编号"), QStringLiteral("SN"), kText, 0},
        {QStringLiteral("库房"), {}, kText, 0, VoucherCell<V>([](V& v) {
             ComPtr<IElement> room = query<IElement>(v.GetStoreRoom());
             return room ? room->GetCaption() : QString();
         })},
        {QStringLiteral("客户"), {}, kText, 0, VoucherCell<V>([](V& v) {
             ComPtr<IElement> cust = query<IElement>(v.GetCust());
             return cust ? cust->GetCaption() : QString();
         })},
        {QStringLiteral("客户电话"), {}, kText, -1, VoucherCell<V>([](V& v) {
             ComPtr<IOrganElement> cust = query<IOrganElement>(v.GetCust());
             return cust ? cust->GetOrganPhone() : QString();
         })},
        // The look-up's customers carry no folder path yet.
        {QStringLiteral("客户路径"), {}, kText, -1, VoucherCell<V>([](V&) { return QString(); })},
        {QStringLiteral("经办人"), QStringLiteral("EmployeeName"), kText, 0},
        {QStringLiteral("配件金额 "), QStringLiteral("WareAmount"), kMoney, 0},
        {QStringLiteral("现结金额"), QStringLiteral("FirstReceived"), kMoney, 0},
        {QStringLiteral("优惠额"), {}, kMoney, -1, VoucherCell<V>([](V& v) {
             return v.Money("WareAmountbeforeDiscount") - v.Money("WareAmount");
         })},
        {QStringLiteral("优惠率"), {}, kRate, -1, VoucherCell<V>([](V& v) {
             return rateOver(v.Money("WareAmountbeforeDiscount"), v.Money("WareAmount"));
         })},
        {QStringLiteral("配件成本 "), {}, kMoney, -1, VoucherCell<V>([](V& v) { return v.Profit().Cost; })},
        {QStringLiteral("毛利"), {}, kMoney, -1, VoucherCell<V>([](V& v) { return v.Profit().Margin; })},
        {QStringLiteral("毛利率"), {}, kRate, -1, VoucherCell<V>([](V& v) {
             // Profit leaves Rate at its initial value when the cost is zero, so the cost is
             // tested here and the text shown in place of a misleading figure. The cost, margin
             // and rate columns each call Profit for themselves, so a costly change there is paid
             // three times a row.
             const TOutStoreRoomElement::TProfit p = v.Profit();
             return p.Cost.isZero() ? Variant(QStringLiteral("DIV0")) : Variant(p.Rate);
         })},
        {QStringLiteral("配件数量"), QStringLiteral("WareNumber"), kNumber, 0},
        {QStringLiteral("清单行数"), {}, kNumber, -1,
         VoucherCell<V>([](V& v) { return v.Field(QStringLiteral("WaresetLineCnt")).toInt(); })},
        {QStringLiteral("配件清单"), QStringLiteral("WareSetSummary"), kText, 0},
        {QStringLiteral("现结"), {}, kBool, 0, VoucherCell<V>([](V& v) { return !v.Money("FirstReceived").isZero(); })},
        kind,
        {QStringLiteral("出库日期"), {}, kDate, 0, VoucherCell<V>([](V& v) { return DateOf(v.GetVrDate()); })},
        {QStringLiteral("账期"), {}, kText, 0, VoucherCell<V>([](V& v) {
             // A voucher without a period has not been through a closing yet, and the column says
             // so instead of staying blank.
             ComPtr<IPeriodElement> period = v.GetPeriod();
             return period ? period->GetMonthCaption() : QStringLiteral("待结帐");
         })},
        {QStringLiteral("备注"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.GetComments(); })},
    };
}

TGoodsVoucherKind makeOutStoreRoomKind()
{
    using T = TBaseColumnType;
    using R = TVoucherColumnRole;
    // Starts from a plain goods kind, not from the trade kind that orders use, so stock, journal,
    // numbering and status settings are given here in full.
    TGoodsVoucherKind k;
    k.Table = QStringLiteral("V_OutStoreRoom");
    k.ListColumns = outStoreRoomListColumns();
    k.TypeCaption = QStringLiteral("配件出库单");
    k.KindIID = kOutStoreRoomKindIID;
    k.AuthorityIID = kOutStoreRoomKindIID;
    // The host is set only by the voucher that generated this one; an
    // update never moves it. The movement kind is written by updates too,
    // so that a draft whose kind was changed posts rows of the kind it
    // keeps.
    k.Columns += QList<TVoucherColumn>{{QStringLiteral("Host_IID"), T::Guid, R::Own, true, false},
                                       {QStringLiteral("Cust_IID"), T::Guid}};
    // The shared line columns are appended between the voucher's own ones, and those include the
    // ware amount and summary that the list, the summary and the profit figures name. Names used
    // further down must match columns declared by this point.
    k.Columns += GoodsLineColumns();
    k.Columns += QList<TVoucherColumn>{{QStringLiteral("FirstReceived"), T::Money},
                                       {QStringLiteral("CatalogIID"), T::Guid},
                                       {QStringLiteral("PeriodIID"), T::Guid, R::Own, false, false},
                                       {QStringLiteral("PeriodAmount"), T::Money, R::Own, false, false}};
    k.StockTables = {QStringLiteral("RWareOut")};
    k.MonthlyNumbers = true;
    // "2011008-001": the month and the sequence in three digits.
    k.MonthPrefixForm = QStringLiteral("%d%.3d");
    k.MonthNumberForm = QStringLiteral("%s-%.3d");
    // Drafts are never deleted; no state allows red reversal.
    k.StatusMasks = {{-1, 0x07}, {0, 0x0A}, {1, 0x10}};
    k.InvalidatedStatus = {{-1, -2}, {0, -5}, {1, -5}};
    k.JournalRows = true;
    k.Inbound = false;
    k.GuardsStock = true;
    k.OrganColumn = QStringLiteral("Cust_IID");
    k.OrganType = kOrganCustomer;
    // Copies OrganColumn and OrganType as they are now, so both have to be set above this line.
    k.LookedUpColumns = {{k.OrganColumn, k.OrganType}, {QStringLiteral("StoreRoomIID"), kOrganStoreRoom}};
    k.SummaryElement = QStringLiteral("OutStoreRoom");
    k.SummaryAttributes = {QStringLiteral("EmployeeName")};
    k.LinesRowKind = kOutStoreRoomRowKind;
    k.PeriodFigure = TPeriodFigure::CustomerSales;
    k.PeriodCounterpart = QStringLiteral("Cust_IID");
    k.PeriodAmount = QStringLiteral("WareAmount");
    k.PeriodFigureSource = QStringLiteral("Fn_SaleOutStoreRoom");
    // The entry form works on a list-row voucher, whose class keys the hold set.
    k.HoldClassName = QStringLiteral("TAdVOutStoreRoomElement");
    k.HoldOptions = {{QStringLiteral("自动编号"), true},
                     {QStringLiteral("保持出库日期"), true},
                     {QStringLiteral("保持客户"), false},
                     {QStringLiteral("保持经办人"), true},
                     {QStringLiteral("保持库房"), true}};
    // Entry i belongs to hold option i + 1, because option 0, the automatic number, keeps no
    // column: VrDate goes with option 1 and StoreRoomIID with option 4. A new option must be added
    // to both lists at the same place. The customer is the one option that starts switched off.
    k.HoldColumns = {QStringLiteral("VrDate"), QStringLiteral("Cust_IID"), QStringLiteral("EmployeeName"),
                     QStringLiteral("StoreRoomIID")};
    k.DraftsCaption = QStringLiteral("所有配件出库草稿");
    k.DraftsDescription = QStringLiteral("所有出库草稿  ");
    k.OrganFolderView = QStringLiteral("c_a_v");
    k.SalesSource = QStringLiteral("Fn_SaleOutStoreRoom() Fn_SaleOutStoreRoom");
    k.HostColumn = QStringLiteral("Host_IID");
    k.EditForm = [](ISqlAccountBookElement* book) { return NewGoodsEditUI(new TFmOutStoreRoom(book)); };
    // The cast makes the lambda return the base pointer the engine works with. The row is created
    // when the lambda is run, not while the kind is being built.
    k.NewRow = [] { return static_cast<TGoodsVoucher*>(new TOutStoreRoomElement); };
    k.CatalogDialog = [] { return static_cast<TFmAbjustVrCatalog*>(new TFmAbjustOutVrCatalog); };
    k.CatalogAdjustTitle = QStringLiteral("调整出库类型");
    k.CatalogAdjustLog = QStringLiteral("因 %s 调整出库类型 %s->%s");
    k.Print = OutStoreRoomPrintKind();
    return k;
}

}  // namespace

const TGoodsVoucherKind* OutStoreRoomKind()
{
    // Registration follows in a second static, so the address goes out after the kind has been
    // filled. Nothing called while building it may create an outbound voucher, since that
    // constructor asks for this very object and would re-enter the unfinished initialisation.
    static TGoodsVoucherKind kind = makeOutStoreRoomKind();
    static const bool registered = (RegisterVoucherKind(&kind), true);
    (void)registered;
    return &kind;
}

// Works in three passes and returns at the first refusal: lines whose ware cannot be found, then
// lines that overdraw the stock, then negative quantities. The later passes depend on the user's
// rights, the first does not. OutboundLineRulesPass relies on the negative pass being last.
// Without a book or a list of lines the result is returned as it was created, with no line looked
// at.
TOutLineRefusal CheckOutboundLines(IZelvoAccountBookElement* book, IAccountElement* user, IWareSet* lines,
                                   const TGUID& storeRoom)
{
    TOutLineRefusal refusal;
    ComPtr<IInterfaceList> rows = lines ? lines->GetItems() : nullptr;
    if (!book || !rows) return refusal;
    // Fills the shared result and returns a copy of it. The ware is null for an invalid line,
    // whose name is then empty, so the message for that case has to go by the row number.
    auto refuse = [&](TOutLineRefusal::Kind what, int row, IWareElement* ware) {
        refusal.What = what;
        refusal.Row = row;
        refusal.WareName = ware ? ware->GetWareName() : QString();
        return refusal;
    };
    struct Line {
        ComPtr<IWareElement> ware;
        Currency quantity;
    };
    QList<Line> used;
    for (int i = 0; i < rows->Count(); ++i) {
        ComPtr<IWareRow> row = query<IWareRow>(rows->Get(i));
        Line line;
        // A row without a ware id is a blank line of the form and not an error; an id that the
        // book cannot resolve is one.
        if (row && !row->GetWareIID().isNull()) {
            line.ware = book->GetWare(row->GetWareIID());
            if (!line.ware) return refuse(TOutLineRefusal::InvalidLine, i, nullptr);
            line.quantity = row->GetQuantity();
        }
        // Blank rows are added too, with a null ware, so that a position in this list equals the
        // row in the form. Skipping them would make later refusals point at the wrong row.
        used << line;
    }
    const bool negativeStock = UserMay(user, kOutWareRulesIID, kRuleNegativeStock);
    const bool negativeQuantity = UserMay(user, kOutWareRulesIID, kRuleNegativeQuantity);
    if (!negativeStock) {
        // Two lines of one ware draw on one stock: what the lines so far
        // issue is compared with it.
        QHash<TGUID, Currency> issued, stock;
        for (int i = 0; i < used.size(); ++i) {
            IWareElement* ware = used[i].ware.get();
            // Negative lines are left out of the sum, so a return on one line does not make room
            // for a larger issue on another. With a stock of 5, lines of -2 and 6 are still
            // refused.
            if (!ware || used[i].quantity.raw() <= 0) continue;
            const TGUID id = ware->GetID();
            // The stock is read once per ware and kept, so the lines of one ware are measured
            // against the same figure and repeated lines cost no further query.
            if (!stock.contains(id)) stock.insert(id, ware->GetStockAmountByStoreRoom(storeRoom));
            issued[id] += used[i].quantity;
            // With a stock of 5 and two lines of 3 and 4, the first passes at 3 and the second is
            // refused at 7. Issuing exactly the stock is allowed.
            if (issued[id] > stock[id]) return refuse(TOutLineRefusal::OverStock, i, ware);
        }
    }
    if (!negativeQuantity)
        for (int i = 0; i < used.size(); ++i)
            if (used[i].ware && used[i].quantity.raw() < 0)
                return refuse(TOutLineRefusal::NegativeQuantity, i, used[i].ware.get());
    return refusal;
}

TOutStoreRoomElement::TOutStoreRoomElement() : TGoodsVoucher(OutStoreRoomKind()) {}

void TOutStoreRoomElement::Reset()
{
    // The base reset runs first, so the clearing below has the last word on these columns. They
    // are emptied, not set to zero or a null id as an order's reset does.
    TGoodsVoucher::Reset();
    for (const char* c : {"Cust_IID", "StoreRoomIID", "CatalogIID", "EmployeeName", "WareSetXML", "WareSetSummary",
                          "WareAmount", "WareAmountbeforeDiscount", "FirstReceived"})
        SetField(QString::fromLatin1(c), Variant());
}

bool TOutStoreRoomElement::hasRule(int right)
{
    // Asked of the book's current user at each call and not stored, so a change of user takes
    // effect at once.
    ComPtr<IAccountElement> user = m_book ? m_book->GetCurrentUser() : nullptr;
    return UserMay(user, kOutWareRulesIID, right);
}

TGUID TOutStoreRoomElement::EditRowKind()
{
    // Users bound to the fixed price edit their lines with another row kind than the rest. The
    // choice is made from the same right the form uses for its prices, which keeps the two in
    // step.
    return hasRule(kRuleFixedPrice) ? kOutDefaultPriceRowKind : kOutStoreRoomRowKind;
}

bool TOutStoreRoomElement::SNExists(const QString& sn)
{
    ComPtr<ISqlDataConn> c = GetConnection();
    // Every failure here, be it no connection, a failed query or an answer that is no number,
    // counts as "exists". A number is thus called free only when the database has said so.
    if (!c) return true;
    // A voided voucher keeps its number: it is never given twice.
    Variant count;
    // The voucher's own id is excluded, so saving it again under its number is no clash. Rows with
    // the deleted status are excluded too, and their numbers can be used again.
    if (c->TryQueryValue(Format(QStringLiteral("select Count(1) From V_OutStoreRoom where SN=%0:s and IID<>%1:s and "
                                               "Status<>%2:d"),
                                {c->StrToSQL(sn), c->GuidToSQL(GetID()), kVoucherDeleted}),
                         count) != S_OK ||
        !count.isNumeric())
        return true;
    return count.toInt64() > 0;
}

bool TOutStoreRoomElement::CanPost(QString& reason)
{
    // The general conditions come first, and their reason is kept when they fail. The lines are
    // read again from the voucher itself, with its stored store room, so posting does not depend
    // on the form having checked them.
    if (!TZelvoVoucher::CanPost(reason)) return false;
    ComPtr<IZelvoAccountBookElement> book = zelvoBook();
    ComPtr<IAccountElement> user = m_book ? m_book->GetCurrentUser() : nullptr;
    const TOutLineRefusal r = CheckOutboundLines(book.get(), user.get(), GetWareSet().get(), Guid("StoreRoomIID"));
    switch (r.What) {
    case TOutLineRefusal::None: return true;
    case TOutLineRefusal::InvalidLine:
        reason = Format(QStringLiteral("第 %d 行配件清单无效,无法过账出库"), {r.Row + 1});
        return false;
    case TOutLineRefusal::OverStock:
        reason = Format(QStringLiteral("配件 %s 库存不足,无法出库过账"), {r.WareName});
        return false;
    case TOutLineRefusal::NegativeQuantity:
        reason = Format(QStringLiteral("配件 %s 数量不能小于0,无法负数出库过账"), {r.WareName});
        return false;
    }
    // Reached only with a value outside the cases above. It refuses, so a new kind of refusal
    // without a case here blocks posting, though with no reason filled in.
    return false;
}

bool TOutStoreRoomElement::CanInvalidate(QString& reason)
{
    if (!TZelvoVoucher::CanInvalidate(reason)) return false;
    // Cash already taken has to be undone before the voucher can be voided. UndoCashSettle is the
    // command for that, and the page menu offers it in place of the settle command while this
    // amount is not zero.
    if (!Money("FirstReceived").isZero()) {
        reason = QStringLiteral("该单据已经现结,建议先弃结");
        return false;
    }
    return true;
}

ComPtr<ICustElement> TOutStoreRoomElement::GetCust()
{
    // Needs both a book and an id, and gives null otherwise. The list cells, the form and the
    // menus therefore have to allow for a voucher without a customer.
    ComPtr<IZelvoAccountBookElement> book = zelvoBook();
    const TGUID id = Guid("Cust_IID");
    return book && !id.isNull() ? book->GetCust(id) : nullptr;
}

ComPtr<IStoreRoomElement> TOutStoreRoomElement::GetStoreRoom()
{
    ComPtr<IZelvoAccountBookElement> book = zelvoBook();
    const TGUID id = Guid("StoreRoomIID");
    // Follows the same rule as GetCust: null without a book or a store room id, which the list
    // shows as an empty cell.
    return book && !id.isNull() ? book->GetStoreRoomElement(id) : nullptr;
}

// --- list rows -----------------------------------------------------------------------------

Variant TOutStoreRoomElement::GetOwnColumnTitle(int column)
{
    // Every column's title is its caption unless the kind gives another.
    const Variant title = TGoodsVoucher::GetOwnColumnTitle(column);
    // The kind column fills its Title with the list of movement kinds, and such a title is passed
    // through unchanged; an empty one is replaced by the caption.
    return title.toString().isEmpty() ? Variant(GetOwnColumnCaption(column)) : title;
}

// --- menus ---------------------------------------------------------------------------------

int TOutStoreRoomElement::OwnMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange)
{
    const bool page = kind == IHtmlAble::IID, print = kind == IPrintAble::IID;
    // Returns 1 and adds nothing for a kind it does not serve; 0 means the items were added.
    if (!page && !print && kind != IPriorityListItem::IID) return 1;
    auto command = [&](const QString& caption, const char* name, bool enabled, std::function<int()> run) {
        return CommandItem(caption, QString::fromLatin1(name), enabled, std::move(run), onChange);
    };
    // Made before the branches because the print page and the list row both offer it, while the
    // web page's menu does not. Like the other commands it holds a plain pointer to this voucher,
    // which must outlive the menu.
    TMenuItem profit = command(QStringLiteral("利润核算(&R)"), "acProfit", true, [this] {
        ShowProfit();
        return 1;
    });
    if (print) {
        items << PartsMenu(kind, onChange) << TMenuItem::separator() << profit;
        return 0;
    }
    if (!page) {
        items << TMenuItem::separator() << profit;
        return 0;
    }
    const int status = GetStatus();
    // Closing gives the voucher a period, after which neither its price nor its movement kind may
    // be adjusted from the menu.
    const bool open = GetPeriodIID().isNull();
    // The menu offers what the voucher's state in memory allows; each
    // command's own statement checks the state again as it writes.
    TMenuItem cash = Money("FirstReceived").isZero()
                         ? command(QStringLiteral("现结(&S)..."), "acCashSettle",
                                   status == kVoucherPosted || status == kVoucherRechecked, [this] { return CashSettle(); })
                         : command(QStringLiteral("弃结(&L)..."), "acUndoCashSettle", true, [this] { return UndoCashSettle(); });
    // Exactly one of settling and undoing appears, chosen by whether cash was taken. Adjusting the
    // price needs a voucher that is posted and still open, whereas the movement kind can be
    // changed in any state as long as the period is open.
    items << TMenuItem::separator() << cash << TMenuItem::separator()
          << command(QStringLiteral("调整结算价格(&A)..."), "acAdjustPrice", status == kVoucherPosted && open,
                     [this] { return AdjustPrice(); })
          << command(QStringLiteral("调整出库类型(&T)..."), "acAdjustCatalog", open, [this] { return AdjustCatalog(); })
          << TMenuItem::separator() << PartsMenu(kind, onChange);
    return 0;
}

TOutStoreRoomElement::TProfit TOutStoreRoomElement::Profit()
{
    TProfit p;
    // A closed voucher's cost is the one its closing stamped.
    p.Cost = GetPeriodIID().isNull() ? GetCost() : Money("PeriodAmount");
    // Margin is the amount less the cost, and Rate relates it to the cost, not to the sale. An
    // amount of 250 with a cost of 150 gives a margin of 100 and a rate of 0.667, rounded from
    // 0.6667. With no cost, Rate keeps its initial value, so readers have to test Cost first.
    p.Margin = Money("WareAmount") - p.Cost;
    // As a percentage shows it: to a tenth of a per cent, ties to even.
    if (!p.Cost.isZero()) p.Rate = std::nearbyint((Money("WareAmount").toDouble() / p.Cost.toDouble() - 1.0) * 1000) / 1000;
    return p;
}

QString TOutStoreRoomElement::ProfitText()
{
    // The list's figures, to the cent.
    static const TCostTexts texts{QStringLiteral("成本%0:f 毛利%1:f 毛利率%2:s"),
                                  QStringLiteral("%3:s成本%0:f 毛利%1:f 毛利率%2:s"),
                                  QStringLiteral("平均成本%0:f 毛利%1:f 毛利率%2:s")};
    const TProfit p = Profit();
    // A closed voucher has a stamped cost, while its lines may cost something else today, so the
    // present cost is worked out as well and both are shown when they differ. For an open voucher
    // the two are the same by definition, and the second calculation is spared.
    const Currency present = GetPeriodIID().isNull() ? p.Cost : GetPresentLinesCost();
    if (present != p.Cost) return CostComparisonText(texts, Money("WareAmount"), p.Cost, present);
    // The placeholders name their argument by position from 0: cost, margin, rate. A cost of zero
    // or below has no meaningful rate, and a fixed text stands in its place.
    return Format(texts.Short, {p.Cost.toDouble(), p.Margin.toDouble(),
                                p.Cost.raw() > 0 ? FormatPercent(p.Rate) : QStringLiteral("*0%")});
}

int TOutStoreRoomElement::ShowProfit()
{
    // Without a running program object nothing is shown, and the result is 0 either way.
    if (IProgram* p = Program())
        p->MessageBox(ProfitText(), Format(QStringLiteral("%s利润核算"), {GetSN()}), MB_ICONINFORMATION);
    return 0;
}
