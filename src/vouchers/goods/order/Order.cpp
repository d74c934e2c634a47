/*
 * Builds and registers the description of purchase orders: their table, list columns, hold
 * options, folders and factories for the form and the row. It also gives the order voucher its
 * reset, look-ups, web page, print header, export head and menu. OrderKind makes the description
 * on first use, and the voucher's constructor hands it to the base class, so list, form and
 * voucher work from one object. Page, print-out and export read the stored columns by name and
 * reach the provider through GetProvider, which looks it up in the account book. From the page
 * menu an order can produce an inbound voucher through the trade voucher's generator.
 */
#include "vouchers/goods/order/Order.h"

#include <QPainter>

#include "core/CellValues.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "interfaces/Program.h"
#include "vouchers/goods/GoodsVoucherLists.h"
#include "vouchers/goods/GoodsVoucherPrint.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "vouchers/goods/order/FmOrder.h"

namespace {

TGoodsPrintKind makeOrderPrintKind()
{
    TGoodsPrintKind p;
    p.ClassName = QStringLiteral("TOrderElement");
    p.OptionsWord = QStringLiteral("Order");
    p.DefaultButton = QStringLiteral("设为订购单打印缺省值");
    return p;
}

// Goes through GetProvider, so an order with no provider id, or one the book cannot resolve, shows
// an empty caption instead of failing. The list column and the "TO:" line of the print header both
// use it.
QString providerCaption(TOrderElement& v)
{
    ComPtr<IElement> e = query<IElement>(v.GetProvider());
    return e ? e->GetCaption() : QString();
}

// The list row's own columns: caption, flags, shown (0) or hidden (-1) at
// first, and where the value comes from. No amount column.
QList<TVoucherListColumn> orderListColumns()
{
    using V = TOrderElement;
    constexpr quint32 kText = 0x10000000, kNumber = 0x40000000;
    // The cell captures the bare pointer to the column's name, not a copy of the text. The name
    // passed in must therefore outlive the list, as the string literals below do.
    auto text = [](const char* column) { return VoucherCell<V>([column](V& v) { return v.Text(column); }); };
    return {
        {QStringLiteral("单号"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.GetSN(); })},
        {QStringLiteral("供货商"), {}, kText, 0, VoucherCell<V>([](V& v) { return providerCaption(v); })},
        {QStringLiteral("联系人"), {}, kText, -1, text("Linkman_Name")},
        {QStringLiteral("联系电话"), {}, kText, -1, text("Linkman_Phone")},
        {QStringLiteral("地址"), {}, kText, -1, text("Address")},
        {QStringLiteral("邮编"), {}, kText, -1, text("Zip")},
        {QStringLiteral("电子邮件"), {}, kText, -1, text("EMail")},
        {QStringLiteral("配件数量"), {}, kNumber, 0, VoucherCell<V>([](V& v) { return v.Money("WareNumber"); })},
        {QStringLiteral("配件清单"), {}, kText, 0, text("WareSetSummary")},
        {QStringLiteral("运输方式"), {}, kText, 0, text("TranportStyle")},
        {QStringLiteral("到站"), {}, kText, 0, text("ToStation")},
        {QStringLiteral("预期到货"), {}, kText, 0,
         VoucherCell<V>([](V& v) { return DayCellOrNone(DateOf(v.Field(QStringLiteral("Plandate")).toDateTime())); })},
        {QStringLiteral("订购日期"), {}, kText, 0, VoucherCell<V>([](V& v) { return DateOf(v.GetVrDate()); })},
        {QStringLiteral("备注"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.GetComments(); })},
        {QStringLiteral("类型"), {}, kText, -1, [](TDBVoucher&) { return Variant(QStringLiteral("配件订购单")); }},
    };
}

TGoodsVoucherKind makeOrderKind()
{
    using T = TBaseColumnType;
    using R = TVoucherColumnRole;
    // Starts from the settings shared by the trade vouchers and then overrides or extends them.
    // The columns are appended with +=, so those the shared kind brings stay in front; the list
    // columns, hold options and folders are replaced outright.
    TGoodsVoucherKind k = TradeVoucherKind();
    k.Table = QStringLiteral("V_Order");
    k.ListColumns = orderListColumns();
    k.TypeCaption = QStringLiteral("配件订购单");
    k.KindIID = kOrderKindIID;
    k.AuthorityIID = kOrderKindIID;
    // Nothing writes the line count: the table's default stands.
    k.Columns += QList<TVoucherColumn>{{QStringLiteral("Provider_IID"), T::Guid},
                                       {QStringLiteral("Linkman_Name"), T::Text},
                                       {QStringLiteral("Linkman_Phone"), T::Text},
                                       {QStringLiteral("Address"), T::Text},
                                       {QStringLiteral("Zip"), T::Text},
                                       {QStringLiteral("EMail"), T::Text},
                                       {QStringLiteral("Plandate"), T::DateTime},
                                       {QStringLiteral("ToStation"), T::Text},
                                       {QStringLiteral("TranportStyle"), T::Text},
                                       {QStringLiteral("WareSetXML"), T::Text},
                                       {QStringLiteral("WareSetSummary"), T::Text, R::Own, true, true, 100},
                                       {QStringLiteral("WareAmount"), T::Money},
                                       {QStringLiteral("WareNumber"), T::Money},
                                       {QStringLiteral("WaresetLineCnt"), T::Integer, R::Own, false, false}};
    // Must be set before LookedUpColumns, which copies the column's name and the organ type at
    // that moment; a later change here would not reach the look-up.
    k.OrganColumn = QStringLiteral("Provider_IID");
    k.OrganType = kOrganProvider;
    k.LookedUpColumns = {{k.OrganColumn, k.OrganType}};
    k.LinesRowKind = kOrderRowKind;
    // Option 2 keeps nothing on an order (it has no employee).
    k.HoldOptions = {{QStringLiteral("自动编号"), true}, {QStringLiteral("保持报价时间"), true}, {QStringLiteral("保持报价人"), true}};
    // One entry shorter than HoldOptions, because option 0, the automatic number, keeps no column.
    // Entry 0 thus belongs to option 1, the date, and the empty entry 1 holds the place of option
    // 2.
    k.HoldColumns = {QStringLiteral("VrDate"), QString()};
    using F = TGoodsFolder;
    k.Folders = {int(F::ThisWeek), int(F::ThisMonth), int(F::PriorMonth), int(F::ThisYear), int(F::All)};
    k.EditForm = [](ISqlAccountBookElement* book) { return NewGoodsEditUI(new TFmOrder(book)); };
    k.NewRow = [] { return static_cast<TGoodsVoucher*>(new TOrderElement); };
    // The kind stores just the address, and k itself is returned by value, so the print
    // description is static to remain valid after this function has ended.
    static const TGoodsPrintKind print = makeOrderPrintKind();
    k.Print = &print;
    return k;
}

}  // namespace

// The first call builds the kind and then registers its address; later calls return the same
// object, so its address can stand for the kind. Building it must not create a TOrderElement,
// whose constructor calls back here while the static is still being initialised. The lambdas in
// the kind create rows and forms later, when they are run.
const TGoodsVoucherKind* OrderKind()
{
    static const TGoodsVoucherKind kind = makeOrderKind();
    static const bool registered = (RegisterVoucherKind(&kind), true);
    (void)registered;
    return &kind;
}

QStringList OrderTransportStyles() { return {QStringLiteral("自提"), QStringLiteral("委托代运")}; }

TOrderElement::TOrderElement() : TTradeVoucher(OrderKind()) {}

void TOrderElement::Reset()
{
    // The base reset has to come first: the expected arrival set next is read from the voucher
    // date, and would otherwise take the date from before the reset.
    TTradeVoucher::Reset();
    SetField(QStringLiteral("Plandate"), GetVrDate());
    // Writes the text of a null id, which GetProvider tests for and answers with no provider.
    SetField(QStringLiteral("Provider_IID"), TGUID().toString());
    SetField(QStringLiteral("WareSetXML"), QString());
    SetField(QStringLiteral("WareSetSummary"), QString());
    SetField(QStringLiteral("WareAmount"), Currency());
}

// Gives null without a book or with a null id, so callers must test the result. The book is asked
// again at each call; nothing is cached here.
ComPtr<IProviderElement> TOrderElement::GetProvider()
{
    ComPtr<IZelvoAccountBookElement> book = zelvoBook();
    const TGUID id = Guid("Provider_IID");
    return book && !id.isNull() ? book->GetProvider(id) : nullptr;
}

QStringList TOrderElement::LoadStations()
{
    QStringList stations;
    ComPtr<ISqlDataConn> c = GetConnection();
    // The grouping gives each station once, in ascending order, and rows with a negative status
    // are left out. If the query fails, whatever had already been read is thrown away, so the form
    // gets an empty list and not a partial one.
    if (!c || c->QueryStrings(QStringLiteral("select ToStation From V_Order where (Status>=0) Group by ToStation  "
                                             "order by ToStation asc"),
                              stations) != S_OK)
        stations.clear();
    // Orders without a station yield a blank entry. In Qt a null string equals an empty one, so
    // this removes both forms.
    stations.removeAll(QString());
    return stations;
}

// --- page, print and export ---------------------------------------------------------------


Variant TOrderElement::GetPageData()
{
    // Name and telephone share one field of the page. With name "Li" and telephone "123" it reads
    // "Li(123)"; without a telephone the name stands alone, with no empty brackets.
    const QString name = Text("Linkman_Name"), phone = Text("Linkman_Phone");
    QString log;
    GetLogCaption(log);
    // The values carry no names, just their position in the list, so their order has to be kept in
    // step with the page template. Plain field values are escaped here; the counterpart link, the
    // log and the state caption are passed on as their methods return them.
    return FilledPage(QStringLiteral("Order.htm"),
                      {HtmlEscape(GetSN()), HtmlEscape(DateToStr(GetVrDate())), HtmlEscape(GetComments()), CounterpartLink(),
                       HtmlEscape(phone.isEmpty() ? name : Format(QStringLiteral("%s(%s)"), {name, phone})),
                       HtmlEscape(DayTextOrNone(Field(QStringLiteral("Plandate")).toDateTime())),
                       HtmlEscape(Text("TranportStyle")), log, StateCaption()},
                      7);
}

QString TOrderElement::GetPrintTitle()
{
    // A caption from the print options replaces the whole title. Otherwise the company's caption
    // is joined directly to the type caption, and without a book or company the type caption
    // stands alone.
    const QString own = PrintOptions().PrintCaption;
    if (!own.isEmpty()) return own;
    ComPtr<IElement> company = m_book ? m_book->GetMyCompany() : nullptr;
    return (company ? company->GetCaption() : QString()) + GetTypeCaption();
}

// On entry y is the top of the header and on return the first free position below it, in
// millimetres. The header takes six text rows of h + 1 and two rules of 3, so with h = 4 it moves
// y down by 6 * 5 + 2 * 3 = 36.
void TOrderElement::PrintHeader(IPagePaper* paper, const QRectF& area, double& y)
{
    const double h = paper->TextHeightMM(QStringLiteral("Aa"));
    auto line = [&](const QString& text) {
        QRectF r(area.left(), y, area.width(), h + 1);
        paper->DrawText(text, r, 0);
        y += h + 1;
    };
    auto rule = [&] {
        QRect r;
        // The rule is drawn along the top edge of this rectangle, 1 mm below y; its height has no
        // effect on the line. The position is converted because the canvas draws in its own units.
        // y moves on even without a canvas, so the layout stays the same.
        paper->RectMMToUnits(QRectF(area.left(), y + 1, area.width(), 1), r);
        if (QPainter* canvas = paper->GetCanvas()) canvas->drawLine(r.left(), r.top(), r.right(), r.top());
        y += 3;
    };
    // Both texts share one row: the provider starts at the left edge while date and number are
    // aligned to the right one. That is why y advances once, after both are drawn.
    QRectF left(area.left(), y, area.width(), h + 1), right = left;
    paper->DrawText(QStringLiteral("TO: ") + providerCaption(*this), left, 0);
    paper->DrawTextInRect(Format(QStringLiteral("日期:%0:s 单号:%1:s"), {DateToStr(GetVrDate()), GetSN()}), right, DT_RIGHT);
    y += h + 1;
    rule();
    line(QStringLiteral("收货人: ") + Text("Linkman_Name"));
    line(QStringLiteral("地  址: ") + Text("Address"));
    line(QStringLiteral("电  话: ") + Text("Linkman_Phone"));
    line(QStringLiteral("邮  编: ") + Text("Zip"));
    line(QStringLiteral("到  站: ") + Text("ToStation"));
    rule();
}

QStringList TOrderElement::ExportHeadRows()
{
    // Looked up once for the first row, which needs both name and telephone; without a provider
    // those two cells stay empty.
    ComPtr<IProviderElement> provider = GetProvider();
    // Each row has six cells: a caption, three cells for values, then a second caption with its
    // value. The empty cells are padding that keeps the second caption in the fifth column, so a
    // row that gains a value must lose a blank.
    return {ExportRow({{4, QStringLiteral("供货商:")}, {2, provider ? provider->GetOrganName() : QString()},
                       {2, provider ? provider->GetOrganPhone() : QString()}, {2, {}}, {4, QStringLiteral("单号:")},
                       {2, GetSN()}}),
            ExportRow({{4, QStringLiteral("收货人")}, {2, Text("Linkman_Name")}, {2, Text("Linkman_Phone")}, {2, {}},
                       {4, QStringLiteral("日期:")}, {2, DateToStr(GetVrDate())}}),
            ExportRow({{4, QStringLiteral("收货地址")}, {2, Text("Address")}, {2, {}}, {2, {}}, {4, QStringLiteral("预计到货:")},
                       {2, DayTextOrNone(Field(QStringLiteral("Plandate")).toDateTime())}}),
            ExportRow({{4, QStringLiteral("运输方式")}, {2, Text("TranportStyle")}, {2, {}}, {2, {}},
                       {4, QStringLiteral("到站:")}, {2, Text("ToStation")}})};
}

// Returns 0 for the two menus it fills, print and page, and 1 for other kinds, whose items it
// leaves untouched. The generate command captures this voucher by plain pointer, so the voucher
// must still exist when the command is run.
int TOrderElement::OwnMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange)
{
    if (kind == IPrintAble::IID) {
        items << PartsMenu(kind, onChange);
        return 0;
    }
    if (kind != IHtmlAble::IID) return 1;
    items << TMenuItem::separator() << PartsMenu(kind, onChange) << TMenuItem::separator()
          << CommandItem(QStringLiteral("生成配件入库单"), QStringLiteral("acGenerateInStoreRoom"), true,
                         [this] { return GenerateInStoreRoom(); }, onChange);
    return 0;
}

int TOrderElement::GenerateInStoreRoom(const TEditRun& edit)
{
    // The new voucher is put into a ComPtr at once, so it has an owner while the base class fills
    // and edits it. The generator's result is passed back unchanged.
    return GenerateVoucher(ComPtr<TGoodsVoucher>(new TInStoreRoomElement), edit);
}
