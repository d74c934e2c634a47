/*
 * Defines the inbound voucher as data plus a few commands. InStoreRoomKind builds and registers
 * one shared description holding the columns, list cells, statuses, print layout and factories,
 * and every TInStoreRoomElement is constructed on it. The element adds its menu commands for the
 * page, list row and print page. The price command runs in two stages: AdjustPrice checks the
 * status and asks the user, then AdjustPriceTo checks again, updates the row and brings the loaded
 * fields into line with it.
 */
#include "vouchers/goods/inbound/InStoreRoom.h"

#include <QApplication>
#include <QDialog>

#include "core/Format.h"
#include "core/MoneyText.h"
#include "data/SqlText.h"
#include "data/opclass/SqlOp.h"
#include "db/Literals.h"
#include "interfaces/Program.h"
#include "platform/MsgBox.h"
#include "vouchers/goods/FmVoucherAdjust.h"
#include "product/WareRow.h"
#include "vouchers/goods/GoodsVoucherPrint.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/goods/inbound/FmInStoreRoom.h"
#include "platform/AppTitle.h"

namespace {

TGoodsPrintKind makeInStoreRoomPrintKind()
{
    // Labels and defaults for printing and export; the export has its own label for the kind,
    // which differs from the printed one.
    TGoodsPrintKind p;
    p.ClassName = QStringLiteral("TInStoreRoomElement");
    p.OptionsWord = QStringLiteral("In");
    p.Defaults.bCompactPageFoot = true;
    p.HasCompactFoot = true;
    p.HasSign = true;
    p.DefaultButton = QStringLiteral("设为入库单打印缺省值");
    p.PageTemplate = QStringLiteral("InStoreRoom.htm");
    p.TotalNeedsInPriceRight = true;
    p.CounterpartLabel = QStringLiteral("供货商:");
    p.KindLabel = QStringLiteral("入库类型:");
    p.SignLabels = {QStringLiteral("部门经理:"), QStringLiteral("入库验货:"), QStringLiteral("制单:"), QStringLiteral("收货:")};
    p.ExportCounterpartLabel = QStringLiteral("供货商:");
    p.ExportKindLabel = QStringLiteral("入库方式:");
    return p;
}

// The caption of the provider or store room the voucher names.
QString organCaption(TInStoreRoomElement& v, bool provider)
{
    ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(v.GetAccountBook());
    const TGUID id = v.Guid(provider ? "Provider_IID" : "StoreRoomIID");
    // A missing ID, a missing book and an element that can't be found all end in an empty caption,
    // so the list cell stays blank rather than failing.
    if (id.isNull() || !book) return {};
    // Both branches are converted to ComPtr<IElement> because the conditional operator needs one
    // common type for the provider and the store room.
    ComPtr<IElement> e = provider ? ComPtr<IElement>(book->GetProvider(id).get())
                                  : ComPtr<IElement>(book->GetStoreRoomElement(id).get());
    return e ? e->GetCaption() : QString();
}

// The list row's own columns: caption, flags, shown (0) or hidden (-1) at
// first, and where the value comes from.
QList<TVoucherListColumn> inStoreRoomListColumns()
{
    using V = TInStoreRoomElement;
    constexpr quint32 kText = 0x10000000, kMoney = 0x24000000, kNumber = 0x44000000, kDate = 0x80000000;
    // An amount the user may not see is an empty, hidden cell.
    TVoucherListColumn amount{QStringLiteral("配件金额 "), QStringLiteral("WareAmount"), kMoney, 0};
    // Attached to the column before it is copied into the list below; the copy carries the check
    // along.
    amount.SeenBy = TGoodsVoucher::SeesInPricesIn;
    return {
        {QStringLiteral("单据编号"), QStringLiteral("SN"), kText, 0},
        {QStringLiteral("库房"), {}, kText, 0, VoucherCell<V>([](V& v) { return organCaption(v, false); })},
        {QStringLiteral("供货商"), {}, kText, 0, VoucherCell<V>([](V& v) { return organCaption(v, true); })},
        {QStringLiteral("供方电话"), {}, kText, -1, VoucherCell<V>([](V& v) {
             ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(v.GetAccountBook());
             const TGUID id = v.Guid("Provider_IID");
             // The lookup is skipped for a null ID or without a book, which leaves the phone cell
             // empty.
             ComPtr<IOrganElement> provider = id.isNull() || !book ? nullptr : book->GetProvider(id);
             return provider ? provider->GetOrganPhone() : QString();
         })},
        {QStringLiteral("经办人"), QStringLiteral("EmployeeName"), kText, 0},
        amount,
        {QStringLiteral("优惠额 "), {}, kMoney, -1, VoucherCell<V>([](V& v) {
             // The discount is derived on display from two stored amounts: 1000.00 before and
             // 950.00 settled show 50.00. AdjustPriceTo changes only WareAmount of the two, so
             // settling at 940.00 afterwards makes the cell show 60.00.
             return v.Money("WareAmountbeforeDiscount") - v.Money("WareAmount");
         })},
        {QStringLiteral("配件数量"), QStringLiteral("WareNumber"), kNumber, 0},
        {QStringLiteral("清单行数"), {}, kNumber, -1,
         VoucherCell<V>([](V& v) { return v.Field(QStringLiteral("WaresetLineCnt")).toInt(); })},
        {QStringLiteral("配件清单"), QStringLiteral("WareSetSummary"), kText, 0},
        {QStringLiteral("入库类别"), {}, kText, 0, VoucherCell<V>([](V& v) {
             QString name;
             GetCatalogName(v.Guid("CatalogIID"), name);
             return name;
         })},
        {QStringLiteral("入库日期"), {}, kDate, 0, VoucherCell<V>([](V& v) { return DateOf(v.GetVrDate()); })},
        {QStringLiteral("帐期"), {}, kText, 0, VoucherCell<V>([](V& v) {
             ComPtr<IPeriodElement> period = v.GetPeriod();
             // A voucher without a period is shown as waiting for the closing instead of with a
             // month.
             return period ? period->GetMonthCaption() : QStringLiteral("待结帐");
         })},
        {QStringLiteral("备注"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.GetComments(); })},
    };
}

TGoodsVoucherKind makeInStoreRoomKind()
{
    using T = TBaseColumnType;
    using R = TVoucherColumnRole;
    TGoodsVoucherKind k;
    k.Table = QStringLiteral("V_InStoreRoom");
    k.ListColumns = inStoreRoomListColumns();
    k.TypeCaption = QStringLiteral("配件入库单");
    k.KindIID = kInStoreRoomKindIID;
    k.AuthorityIID = kInStoreRoomKindIID;
    // The movement kind is written by updates too: a draft whose kind was
    // changed must post rows of the kind the voucher keeps.
    k.Columns += TVoucherColumn{QStringLiteral("Provider_IID"), T::Guid};
    // Appended to the columns the description starts with, so the shared header columns stay in
    // front of the inbound ones.
    k.Columns += GoodsLineColumns();
    k.Columns += QList<TVoucherColumn>{{QStringLiteral("FirstPayed"), T::Money},
                                       {QStringLiteral("CatalogIID"), T::Guid},
                                       {QStringLiteral("PeriodIID"), T::Guid, R::Own, false, false}};
    k.StockTables = {QStringLiteral("RWareIn")};
    k.MonthlyNumbers = true;
    k.UniqueNumbers = true;
    // A provider's inbound vouchers hang under the provider's page.
    k.OrganFolderView = QStringLiteral("c_a_v");
    // Rechecked vouchers are unchecked before voiding; no red reversal.
    k.StatusMasks = {{-1, 0x47}, {0, 0x0A}, {1, 0x10}, {-2, 0x40}};
    // A voided draft ends at -2, a voided posted or rechecked voucher at -5, so the status still
    // tells afterwards whether the voucher had been posted.
    k.InvalidatedStatus = {{-1, -2}, {0, -5}, {1, -5}};
    k.JournalRows = true;
    k.Inbound = true;
    k.OrganColumn = QStringLiteral("Provider_IID");
    k.OrganType = kOrganProvider;
    // Reads OrganColumn and OrganType back from k, so both must be set before this line.
    k.LookedUpColumns = {{k.OrganColumn, k.OrganType}, {QStringLiteral("StoreRoomIID"), kOrganStoreRoom}};
    k.SummaryElement = QStringLiteral("InStoreRoom");
    k.SummaryAttributes = {QStringLiteral("EmployeeName")};
    k.LinesRowKind = kInStoreRoomRowKind;
    k.PeriodFigure = TPeriodFigure::ProviderInbound;
    k.PeriodCounterpart = QStringLiteral("Provider_IID");
    k.PeriodAmount = QStringLiteral("WareAmount");
    k.PeriodFigureSource = QStringLiteral("Fn_OrderInStoreRoom");
    // The entry form works on a list-row voucher, whose class keys the hold set.
    k.HoldClassName = QStringLiteral("TAdVInStoreRoomElement");
    k.HoldOptions = {{QStringLiteral("自动编号"), true},
                     {QStringLiteral("保持入库时间"), true},
                     {QStringLiteral("保持供货商"), false},
                     {QStringLiteral("保持经办人"), true},
                     {QStringLiteral("保持库房"), true}};
    // The columns whose values the hold options keep: date, provider, employee and store room. The
    // automatic number is an option without a column here.
    k.HoldColumns = {QStringLiteral("VrDate"), QStringLiteral("Provider_IID"), QStringLiteral("EmployeeName"),
                     QStringLiteral("StoreRoomIID")};
    k.DraftsCaption = QStringLiteral("所有配件入库草稿");
    k.DraftsDescription = QStringLiteral("所有入库草稿  ");
    // The factories must stay deferred. The form and the element both call InStoreRoomKind() when
    // constructed, and creating either one here would enter that function's static initialisation
    // a second time while it is still running.
    k.EditForm = [](ISqlAccountBookElement* book) { return NewGoodsEditUI(new TFmInStoreRoom(book)); };
    k.NewRow = [] { return static_cast<TGoodsVoucher*>(new TInStoreRoomElement); };
    k.CatalogDialog = [] { return static_cast<TFmAbjustVrCatalog*>(new TFmAbjustInVrCatalog); };
    k.CatalogAdjustTitle = QStringLiteral("调整入库类型");
    k.CatalogAdjustLog = QStringLiteral("因 %s 调整入库类型 %s->%s");
    // Static because the description keeps only a pointer to it; a local object would be gone once
    // k is returned.
    static const TGoodsPrintKind print = makeInStoreRoomPrintKind();
    k.Print = &print;
    return k;
}

}  // namespace

const TGoodsVoucherKind* InStoreRoomKind()
{
    static const TGoodsVoucherKind kind = makeInStoreRoomKind();
    // Registers the kind once, at the first call and after it is fully built. The comma expression
    // only gives the static a value to hold; as a static, kind has a fixed address that the
    // registry can keep.
    static const bool registered = (RegisterVoucherKind(&kind), true);
    (void)registered;
    return &kind;
}

TInStoreRoomElement::TInStoreRoomElement() : TGoodsVoucher(InStoreRoomKind()) {}

void TInStoreRoomElement::Reset()
{
    TGoodsVoucher::Reset();
    // Runs after the base reset and empties the listed columns with a null Variant. A column added
    // to the voucher keeps its value for the next one unless it is named here.
    for (const char* c : {"Provider_IID", "StoreRoomIID", "EmployeeName", "WareSetXML", "WareSetSummary", "WareAmount",
                          "WareAmountbeforeDiscount", "FirstPayed"})
        SetField(QString::fromLatin1(c), Variant());
}


// --- commands on a posted voucher --------------------------------------------------------

int TInStoreRoomElement::OwnMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange)
{
    const bool page = kind == IHtmlAble::IID, print = kind == IPrintAble::IID;
    // For any other interface nothing is added and 1 is returned; 0 means that items were
    // appended.
    if (!page && !print && kind != IPriorityListItem::IID) return 1;
    // Captures onChange by reference, which is enough because the lambda is used only during this
    // call; the action itself is moved into the item.
    auto command = [&](const QString& caption, const char* name, bool enabled, std::function<int()> run) {
        return CommandItem(caption, QString::fromLatin1(name), enabled, std::move(run), onChange);
    };
    // The box changes nothing: no refresh follows it.
    TMenuItem cost = command(page ? QStringLiteral("配件成本变动(&R)...") : QStringLiteral("配件成本变动(&R)"), "acCostChange",
                             true, [this] {
                                 ShowCostChange();
                                 return 1;
                             });
    if (print) {
        items << PartsMenu(kind, onChange) << TMenuItem::separator() << cost;
        return 0;
    }
    if (!page) {
        items << TMenuItem::separator() << cost;
        return 0;
    }
    // Only the page gets the two adjustments. The price item is enabled by the status at the time
    // the menu is built, and AdjustPrice tests the status again when it runs.
    items << TMenuItem::separator()
          << command(QStringLiteral("调整结算价格(&A)..."), "acAdjustPrice", GetStatus() == kVoucherPosted,
                     [this] { return AdjustPrice(); })
          << cost
          << command(QStringLiteral("调整入库类型(&T)..."), "acAdjustCatalog", true, [this] { return AdjustCatalog(); })
          << TMenuItem::separator() << PartsMenu(kind, onChange);
    return 0;
}

int TInStoreRoomElement::AdjustPrice()
{
    QString refusal;
    switch (GetStatus()) {
    case kVoucherPosted: break;
    case kVoucherRechecked: refusal = QStringLiteral("已复核配件入库单不能调整结算价"); break;
    case kVoucherRedSource:
    case kVoucherRedCopy: refusal = QStringLiteral("已冲红的配件入库单不能调整结算价"); break;
    case kVoucherDraft: refusal = QStringLiteral("配件入库单草稿不能调整结算价"); break;
    // Takes the voided statuses such as -2 and -5, and with them any status not named above.
    default: refusal = QStringLiteral("已作废的配件入库单不能调整结算价"); break;
    }
    if (!refusal.isEmpty()) {
        if (IProgram* p = Program()) p->MessageBox(refusal, plat::AppTitle(), MB_ICONEXCLAMATION);
        // Returns 1 even when there is no program object to show the message.
        return 1;
    }
    // Opens with the current settled amount as the old price. Cancelling returns 1 with nothing
    // written.
    TFmAbjustVrPrice dialog;
    dialog.SetAccountBook(m_book.get());
    dialog.SetOldPrice(Money("WareAmount"));
    if (dialog.exec() != QDialog::Accepted) return 1;
    ComPtr<IAccountElement> user = m_book ? m_book->GetCurrentUser() : nullptr;
    return AdjustPriceTo(dialog.GetNewPrice(), dialog.GetAdjustText(user ? user->GetUserName() : QString()), false);
}

int TInStoreRoomElement::AdjustPriceTo(Currency amount, const QString& explanation, bool silent)
{
    ComPtr<ISqlDataConn> c = GetConnection();
    if (!c) return E_FAIL;
    const QString caption = QStringLiteral("调整结算价格");
    // Repeated here because this method is public and can be called without AdjustPrice and its
    // dialog.
    if (GetStatus() != kVoucherPosted) return sqlop::Refuse(silent, QStringLiteral("只能调整已过账入库单的结算价"), caption);
    // An amount the SQL literal can't hold exactly is refused, since the row would otherwise
    // receive a different amount from the one set in memory below.
    if (!plat::db::SqlLiterals::holdsExactly(amount))
        return sqlop::Refuse(silent, plat::db::SqlLiterals::beyondText(amount), caption);
    // Remarks without text take the explanation alone.
    const QString sql = Format(QStringLiteral("update  V_InStoreRoom set ModifiedTime=getdate(),WareAmount =\t%1:s,"
                                              "Comments =coalesce(Comments,'')||\t%2:s Where IID=%0:s%3:s;"),
                               {c->GuidToSQL(GetID()), CurrToSQL(amount), c->StrToSQL(explanation), AsReadCondition()});
    // The status test above sees only the loaded voucher. AsReadCondition() puts the condition
    // into the update's where clause as well, so a row that has changed since it was read isn't
    // overwritten.
    const int r = RunCommandBatch({sql}, caption, silent);
    // The loaded fields follow only after a successful update, so a refused one leaves them as
    // read. Remarks "A" with the explanation "B" become "AB" in the row and in memory alike; no
    // separator is added, so the explanation has to bring its own.
    if (r == 0) {
        SetField(QStringLiteral("WareAmount"), amount);
        SetField(QStringLiteral("Comments"), GetComments() + explanation);
    }
    return r;
}

