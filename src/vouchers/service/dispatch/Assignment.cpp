/*
 * Defines the repair dispatch: its columns and lists, the lookups over earlier dispatches, the
 * seed for a settlement, the HTML page and the printed work order. The kind is built once as a
 * static, and the folder set refers to that one description. An element reads its own values by
 * column name, takes machine data from its host and finds the customer through the book. The print
 * state is made on demand by PrintOptions(), so the print methods go through it before they touch
 * m_print.
 */
#include "vouchers/service/dispatch/Assignment.h"

#include "core/DateTime.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include <QPainter>
#include "interfaces/Program.h"
#include "product/VoucherFlow.h"
#include "vouchers/service/dispatch/FmAssignment.h"
#include "vouchers/service/dispatch/FrmAssignmentPrintLayer.h"

namespace {

// The list rows' own columns: caption, flags, shown (0) or hidden (-1) at
// first, and the value.
QList<TVoucherListColumn> assignmentListColumns()
{
    using V = TAssignmentElement;
    constexpr quint32 t = kServiceTextCell, n = kServiceNumberCell, d = kServiceDateCell;
    // Takes one of the host's text getters as a member pointer, so the machine columns share one
    // null check: a dispatch without a host shows an empty cell.
    auto host = [](V* v, QString (IHostElement::*text)()) {
        ComPtr<IHostElement> h = v->GetHost();
        return Variant(h ? (h.get()->*text)() : QString());
    };
    return {
        {QStringLiteral("单号"), {}, t, 0, VoucherCell<V>([](V& v) { return Variant(v.GetSN()); })},
        {QStringLiteral("工单状态"), {}, t, 0, VoucherCell<V>([](V& v) { return Variant(v.GetRepairStateText()); })},
        {QStringLiteral("派工类型"), {}, t, 0, VoucherCell<V>([](V& v) { return Variant(v.GetCatalogCaption()); })},
        {QStringLiteral("维修负责人"), {}, t, 0, VoucherCell<V>([](V& v) { return Variant(v.Text("EmployeeName")); })},
        {QStringLiteral("维修地点"), {}, t, 0, VoucherCell<V>([](V& v) { return Variant(v.Text("UseAddess")); })},
        {QStringLiteral("维修里程"), {}, n, 0, VoucherCell<V>([](V& v) { return Variant(v.GetMileage()); })},
        {QStringLiteral("维修车辆"), {}, t, 0, VoucherCell<V>([](V& v) { return Variant(v.GetVehicle()); })},
        {QStringLiteral("主机型号"), {}, t, 0, VoucherCell<V>([](V& v) { return Variant(v.GetHostModelName()); })},
        {QStringLiteral("主机号"), {}, t, 0, VoucherCell<V>([host](V& v) { return host(&v, &IHostElement::GetHostSerialNo); })},
        // The host's configuration and warranty number under their own
        // captions (not the machine number and the configuration again).
        {QStringLiteral("配置"), {}, t, -1, VoucherCell<V>([host](V& v) { return host(&v, &IHostElement::GetHostConfiguration); })},
        {QStringLiteral("发动机型号"), {}, t, -1, VoucherCell<V>([host](V& v) { return host(&v, &IHostElement::GetEngineModel); })},
        {QStringLiteral("发动机号"), {}, t, -1, VoucherCell<V>([host](V& v) { return host(&v, &IHostElement::GetEngineNo); })},
        {QStringLiteral("保修单号"), {}, t, -1, VoucherCell<V>([host](V& v) { return host(&v, &IHostElement::GetGuaranteSn); })},
        {QStringLiteral("客户"), {}, t, -1, VoucherCell<V>([](V& v) { ComPtr<ICustElement> c = v.GetCust(); return Variant(c ? c->GetCaption() : QString()); })},
        {QStringLiteral("联系人"), {}, t, 0, VoucherCell<V>([](V& v) { return Variant(v.Text("Cust_Linkman_Name")); })},
        {QStringLiteral("联系电话"), {}, t, 0, VoucherCell<V>([](V& v) { return Variant(v.Text("Cust_Linkman_Phone")); })},
        {QStringLiteral("使用小时"), {}, n, 0, VoucherCell<V>([](V& v) { return v.Field(QStringLiteral("UsedHours")); })},
        {QStringLiteral("故障描述"), {}, t, 0, VoucherCell<V>([](V& v) { return Variant(v.Text("FaultDescription")); })},
        {QStringLiteral("日期"), {}, d, 0, VoucherCell<V>([](V& v) { return Variant(v.GetVrDate()); })},
        {QStringLiteral("备注"), {}, t, 0, VoucherCell<V>([](V& v) { return Variant(v.GetComments()); })},
    };
}

TVoucherKind makeAssignmentKind()
{
    using T = TBaseColumnType;
    TVoucherKind k;
    k.Table = QStringLiteral("V_Assignment");
    k.TypeCaption = QStringLiteral("维修派工单");
    k.KindIID = kAssignmentKindIID;
    k.AuthorityIID = kAssignmentKindIID;
    auto col = [](const char* name, T type, int width = 0) {
        TVoucherColumn c{QString::fromLatin1(name), type};
        c.Width = width;
        return c;
    };
    // Text() and Field() find these by name, so the spelling here, UseAddess included, must match
    // the names used in the list, the page and the print.
    k.Columns << col("Host_IID", T::Guid) << col("Cust_IID", T::Guid) << col("Cust_Linkman_Name", T::Text)
              << col("Cust_Linkman_Phone", T::Text) << col("EmployeeName", T::Text, 50) << col("UsedHours", T::Integer)
              << col("UseAddess", T::Text) << col("FaultDescription", T::Text) << col("CatalogIID", T::Guid)
              << col("Vehicle", T::Text) << col("Mileage", T::Integer);
    // A posted dispatch stays editable. Delete only where the delete
    // statement removes the row (drafts and void drafts): a posted or voided
    // posted dispatch is not offered a delete that would change nothing.
    k.StatusMasks = {{-1, 0x43}, {0, 0x0B}, {1, 0x10}, {-2, 0x40}};
    // Provider, store room and discount are offered for the run and keep nothing.
    k.HoldOptions = {{QStringLiteral("自动编号"), true},  {QStringLiteral("保持维修派工时间"), true},
                     {QStringLiteral("保持供货商"), false}, {QStringLiteral("保持经办人"), true},
                     {QStringLiteral("保持库房"), true},  {QStringLiteral("保持折扣"), false}};
    // These line up with the options from the second on: the date, an empty name in the provider's
    // place, and the employee.
    k.HoldColumns = {QStringLiteral("VrDate"), QString(), QStringLiteral("EmployeeName")};
    k.EditForm = [](ISqlAccountBookElement* book) { return NewEditUI(new TFmAssignment(book)); };
    k.ListColumns = assignmentListColumns();
    return k;
}

// The work order's options live in the user's "In" value with the inbound
// voucher's: the last kind saved wins for both.
const TGoodsPrintKind& printKind()
{
    // Loading, saving and the layer's frame get this same object, so they agree on the options
    // word and the defaults.
    static const TGoodsPrintKind kind = [] {
        TGoodsPrintKind p;
        p.ClassName = QStringLiteral("TAssignmentElement");
        p.OptionsWord = QStringLiteral("In");
        p.Defaults.bPrintSumPerPage = true;
        p.DefaultButton = QStringLiteral("设为入库单打印缺省值");
        return p;
    }();
    return kind;
}

}  // namespace

// A GUID that is neither the inspection's nor the warranty's counts as general repair, so the
// result stays within 0 to 2 and can index an array.
int RepairKindIndex(const TGUID& catalog)
{
    if (catalog == kRepairInspection) return 1;
    if (catalog == kRepairWarranty) return 2;
    return 0;
}

// The way back from the index: 1 is inspection, 2 is warranty, and other numbers, such as -1, give
// general repair. An unknown GUID sent through both functions therefore comes back as
// kRepairGeneral.
TGUID RepairKindOf(int index)
{
    return index == 1 ? kRepairInspection : index == 2 ? kRepairWarranty : kRepairGeneral;
}

QString RepairKindCaption(const TGUID& catalog)
{
    // In the order of RepairKindIndex(); a new kind needs a place here and in both functions
    // above.
    static const QString captions[] = {QStringLiteral("一般维修"), QStringLiteral("点检"), QStringLiteral("三包维修")};
    return captions[RepairKindIndex(catalog)];
}

const TVoucherKind* AssignmentKind()
{
    static const TVoucherKind kind = makeAssignmentKind();
    // Runs once, after the kind is built. RegisterServiceVoucherKinds() relies on this when it
    // calls the function and drops the result.
    static const TVoucherKind* registered = RegisterVoucherKind(&kind);
    (void)registered;
    return &kind;
}

const TVoucherFolderSet* AssignmentFolders()
{
    static const TVoucherFolderSet set = [] {
        using K = TVoucherFolderKind;
        TVoucherFolderSet s;
        s.Kind = AssignmentKind();
        s.NewRow = [] { return ComPtr<TDBVoucher>(new TAdVAssignmentElement); };
        s.NewSearchRow = [] { return ComPtr<TDBVoucher>(new TSrchAssignmentElement); };
        s.ThisWeek = TGUID::literal("{944A27A3-2CA1-496D-9ACC-17C13FA7ECD5}");
        s.ThisMonth = TGUID::literal("{F6713997-35CB-450B-A20D-6274EBC80225}");
        s.PriorMonth = TGUID::literal("{5A704543-2464-4DDC-97FE-60E3B40AB3BE}");
        s.ThisYear = TGUID::literal("{C31F9A33-2B14-4685-953E-94F93A543DD1}");
        s.All = TGUID::literal("{B725B107-6489-41CE-BDED-604ED0F9ADF4}");
        s.Folders = {K::ThisWeek, K::ThisMonth, K::PriorMonth, K::ThisYear, K::All};
        // Counted from zero, 18 is the date in assignmentListColumns(); a column inserted before
        // it means this number must change too.
        s.SortColumn = 18;
        return s;
    }();
    return &set;
}

QString TAssignmentElement::GetRepairStateText()
{
    switch (RepairState) {
    case 0: return QStringLiteral("派工");
    case 1: return QStringLiteral("维修中");
    case 2: return QStringLiteral("完工");
    default: return {};
    }
}

void TAssignmentElement::CopyDispatchTo(TAssignmentElement* other)
{
    CopyTo(other);
    // RepairState is a member and not one of the kind's columns, so it is carried over here, after
    // CopyTo().
    other->RepairState = RepairState;
}

// The cache is checked against the Cust_IID column on each call, so changing the customer needs no
// reset of m_cust.
ComPtr<ICustElement> TAssignmentElement::GetCust() { return HostVoucherCust(this, m_cust); }

void TAssignmentElement::Reset()
{
    TZelvoHostVoucher::Reset();
    // Cleared after the base reset, so the name ends up empty whatever the base left there.
    SetField(QStringLiteral("EmployeeName"), QString());
}

// The dispatch's own row is left out of the count, so keeping its number is not reported as a
// clash. The query has no status filter: the number of a voided dispatch still counts as used.
bool TAssignmentElement::IsSNUsed(const QString& sn)
{
    ComPtr<ISqlDataConn> c = GetConnection();
    if (!c) return false;
    Variant count;
    // A number that cannot be tested counts as used: it is never taken twice unseen.
    if (c->TryQueryValue(Format(QStringLiteral("select Count(1) From V_Assignment where SN=%0:s and IID<>%1:s"),
                                {c->StrToSQL(sn), c->GuidToSQL(GetID())}),
                         count) < 0)
        return true;
    return count.toInt64() > 0;
}

// The names used in earlier dispatches, one of each through the grouping and in ascending order.
// Rows with a negative status are left out. A failed query gives an empty list, not a partial one.
QStringList TAssignmentElement::GetEmployeeNames()
{
    ComPtr<ISqlDataConn> c = GetConnection();
    QStringList names;
    if (!c) return names;
    if (c->QueryStrings(QStringLiteral("select EmployeeName From V_Assignment where (Status>=0) Group by "
                                       "EmployeeName  order by EmployeeName asc"),
                        names) < 0)
        names.clear();
    // In Qt a null string equals an empty one, so this drops blank names as well.
    names.removeAll(QString());
    return names;
}

// Works as GetEmployeeNames() does, on the Vehicle column.
QStringList TAssignmentElement::GetVehicles()
{
    ComPtr<ISqlDataConn> c = GetConnection();
    QStringList names;
    if (!c) return names;
    if (c->QueryStrings(QStringLiteral("select Vehicle From V_Assignment where (Status>=0) Group by Vehicle order by Vehicle asc"),
                        names) < 0)
        names.clear();
    names.removeAll(QString());
    return names;
}

int TAssignmentElement::GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange)
{
    TZelvoHostVoucher::GetMenuItems(items, kind, onChange);
    // The items added here are enabled for status 0 or 1; a voided dispatch shows them greyed.
    const bool live = GetStatus() == 0 || GetStatus() == 1;
    auto item = [live](const QString& caption, const char* name) {
        TMenuItem m;
        m.Caption = caption;
        m.Name = QString::fromLatin1(name);
        m.Enabled = live;
        return m;
    };
    // The click handler captures this as a raw pointer. The reference in keep is captured with it,
    // so the element lives as long as the handler does.
    ComPtr<IInterface> keep(Identity());
    TMenuItem generate = item(QStringLiteral("生成维修结算单(&B)..."), "AcGenerateSettlement");
    // Offered where the settlement kind is part of the program.
    generate.Enabled = live && bool(SettlementGenerator());
    // A result other than 0 means nothing to refresh, so onChange is not run.
    generate.OnClick = [this, keep, onChange](TMenuItem&) {
        if (GenerateSettlement() == 0 && onChange) onChange();
    };
    items << TMenuItem::separator() << item(QStringLiteral("报销费用核定(&D)..."), "AcApproveCosts")
          << item(QStringLiteral("客户回访记录(&V)..."), "AcFollowUp") << TMenuItem::separator() << generate;
    return 0;
}

// Returns 1 without a generator or a book, otherwise the generator's own result. The seed carries
// the customer, contact, host and employee over to the settlement.
int TAssignmentElement::GenerateSettlement()
{
    const TSettlementGenerator& generator = SettlementGenerator();
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    if (!generator || !book) return 1;
    TSettlementSeed seed;
    seed.CustIID = ColumnGuid(Field(QStringLiteral("Cust_IID")));
    seed.LinkManName = Text("Cust_Linkman_Name");
    seed.LinkManPhone = Text("Cust_Linkman_Phone");
    seed.HostIID = GetHostIID();
    seed.EmployeeName = Text("EmployeeName");
    const TVoucherFlowEnd source{GetID(), kAssignmentKindIID, GetSN()};
    ComPtr<ISqlDataConn> conn = GetConnection();
    ComPtr<IAccountElement> user = book->GetCurrentUser();
    // A function and not a finished statement, because the settlement's ID and number are not
    // known yet at this point. It captures the connection, the user and the source by value, not
    // this element.
    seed.SourceLogSQL = [conn, user, source](const TGUID& id, const QString& sn) {
        return GeneratedVoucherLogSQL(conn.get(), user.get(), source, TVoucherFlowEnd{id, kSettlementKindIID, sn},
                                      QStringLiteral("维修结算单"));
    };
    return generator(book.get(), seed);
}

QString TAssignmentElement::GetHref()
{
    return Format(QStringLiteral("%s.items[%s]"), {kAssignmentKindIID.toString(), GetID().toString()});
}

Variant TAssignmentElement::GetPageData()
{
    IProgram* program = Program();
    QString page;
    if (program) {
        QString custPart = CustomerLinkHtml(GetCust().get());
        const QString phone = Text("Cust_Linkman_Phone");
        // Gives "name(phone)", or the name alone when no phone is kept.
        custPart += QStringLiteral("  ") +
                    HtmlEscape(phone.isEmpty() ? Text("Cust_Linkman_Name")
                                               : Format(QStringLiteral("%s(%s)"), {Text("Cust_Linkman_Name"), phone}));
        QString log;
        GetLogCaption(log);
        try {
            // The values fill the template by position, so their order must match the places in
            // Assignment.htm. custPart is HTML already and was escaped while it was built;
            // escaping it again would show the link as text.
            page = Format(program->LoadResourceText(QStringLiteral("Assignment.htm")),
                          {HtmlEscape(GetSN()), DayTextOrNone(GetVrDate()), HtmlEscape(GetComments()), custPart,
                           HtmlEscape(GetHostModelName()), HtmlEscape(GetHostSerialNo()), HtmlEscape(Text("EmployeeName")),
                           HtmlEscape(Text("UseAddess")), QString::number(Field(QStringLiteral("UsedHours")).toInt()),
                           HtmlEscape(Text("FaultDescription")), log, HtmlEscape(GetVehicle()),
                           QString::number(GetMileage())});
        } catch (...) {
            // When the template cannot be loaded or filled, the page part stays empty and the
            // replies are still returned.
            page.clear();
        }
    }
    QString replies;
    GetReplyLogHtml(replies);
    return page + replies;
}

TGoodsPrintOptions& TAssignmentElement::PrintOptions()
{
    // m_print is null until the first call; the methods below call this first for that reason,
    // even where they ignore the options.
    if (!m_print) m_print = std::make_unique<TGoodsPrintState>();
    return m_print->Options(GetAccountBook().get(), printKind());
}

bool TAssignmentElement::GetPrintLayer(ComPtr<ISynchronizationAble>& layer)
{
    // Called to make sure m_print->frame exists. The cast starts from the member because the
    // returned QWidget pointer no longer shows the interface.
    GetPrintLayerFrame();
    layer = ComPtr<ISynchronizationAble>(static_cast<ISynchronizationAble*>(m_print->frame));
    return bool(layer);
}

QWidget* TAssignmentElement::GetPrintLayerFrame()
{
    // Must come first: it creates m_print, which the next line reads.
    TGoodsPrintOptions& options = PrintOptions();
    if (!m_print->frame) m_print->frame = new TFrmAssignmentPrintLayer(Identity(), this, printKind(), options);
    return m_print->frame;
}

int TAssignmentElement::SavePrintLayer()
{
    PrintOptions();
    return m_print->Save(GetAccountBook().get(), printKind());
}

int TAssignmentElement::PageSetup()
{
    PrintOptions();
    IProgram* program = Program();
    return program ? program->PageSetup(m_print->PageSettings()) : 1;
}

int TAssignmentElement::AssignPageSettings(IPrinter* target)
{
    PrintOptions();
    if (target) target->SetPageSetup(m_print->PageSettings());
    return 0;
}

QString TAssignmentElement::GetPrintTitle()
{
    // A caption set in the options wins. Otherwise the title is the company's name followed by
    // 维修派工单, or that word alone when there is no book or company.
    if (!PrintOptions().PrintCaption.isEmpty()) return PrintOptions().PrintCaption;
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    ComPtr<IElement> company = book ? book->GetMyCompany() : nullptr;
    return (company ? company->GetCaption() : QString()) + QStringLiteral("维修派工单");
}

// Draws the work order downwards in millimetres, with top as the next free position. Returns 1
// without a printer or page paper, otherwise 0.
int TAssignmentElement::PrintTo(IPrinter* dest)
{
    if (!dest) return 1;
    // Applied before BeginDoc(), so the document starts with this dispatch's page settings.
    AssignPageSettings(dest);
    const TGoodsPrintOptions& options = PrintOptions();
    dest->BeginDoc();
    ComPtr<IPagePaper> paper;
    dest->GetPagePaper(paper);
    if (!paper) {
        // BeginDoc() has already run, so the document is closed before leaving.
        dest->EndDoc();
        return 1;
    }
    // Set before the line height is measured below, so the row steps fit the size that is drawn.
    paper->SetBaseFontSize(GoodsGridFontPoints(printKind(), options.GrideFontSize));
    QRectF area;
    paper->GetMarginRectMM(area);
    double top = area.top() + 2;
    // From y to the bottom margin over the full width: with the bottom at 277, y = 50 gives a
    // height of 227.
    auto at = [&](double y) { return QRectF(area.left(), y, area.width(), area.bottom() - y); };
    paper->SetTextStyle(1);
    QRectF titleRect = at(top);
    paper->DrawText(GetPrintTitle(), titleRect, DT_CENTER);
    // The title gets a fixed 10 mm: with a top margin of 15 it starts at 17 and the next line at
    // 27.
    top += 10;
    paper->SetTextStyle(2);
    const double line = paper->TextHeightMM(QStringLiteral("Aa"));
    // A line of bold captions and plain values, left to right.
    auto pairs = [&](const QList<std::pair<QString, QString>>& parts) {
        // x moves right by the measured width of what was drawn: from a left margin of 20, a
        // caption 18 wide puts its value at 38. top is not moved here, so the caller steps down
        // and can first draw more on the same line.
        double x = area.left();
        for (const auto& [caption, value] : parts) {
            QRectF c(x, top, area.right() - x, line);
            paper->DrawStyledText(caption, c, DT_LEFT | DT_SINGLELINE, 4);
            x += paper->TextWidthMM(caption);
            QRectF v(x, top, area.right() - x, line);
            paper->DrawStyledText(value, v, DT_LEFT | DT_SINGLELINE, 2);
            x += paper->TextWidthMM(value);
        }
    };
    auto rule = [&] {
        QRect units;
        // The painter works in canvas units, so the position is converted from millimetres first.
        paper->RectMMToUnits(QRectF(area.left(), top, area.width(), 0), units);
        paper->GetCanvas()->drawLine(units.left(), units.top(), units.right(), units.top());
    };
    ComPtr<ICustElement> cust = GetCust();
    // Without a customer in the book, the contact's name stands in.
    pairs({{QStringLiteral("用户(单位):"), cust ? cust->GetCaption() : Text("Cust_Linkman_Name")}});
    // Taken before top moves on, so date and number share the customer's line, set to the right.
    QRectF right = at(top);
    paper->DrawText(Format(QStringLiteral("日期: %s  单号: %s"), {DayTextOrNone(GetVrDate()), GetSN()}), right,
                    DT_RIGHT | DT_SINGLELINE);
    top += line + 2;
    rule();
    top += 2;
    pairs({{QStringLiteral("联系人:"), Text("Cust_Linkman_Name")}, {QStringLiteral("  联系电话:"), Text("Cust_Linkman_Phone")}});
    top += line + 3;
    // The purchase date is the date of the host's current intake card; without a host or card the
    // text stays 未知.
    QString bought = QStringLiteral("未知");
    if (ComPtr<IHostElement> host = GetHost())
        if (ComPtr<IVoucherElement> card = query<IVoucherElement>(host->GetCurrentInCard()))
            bought = DayTextOrNone(card->GetVrDate());
    pairs({{QStringLiteral("产品型号:"), GetHostModelName()},
           {QStringLiteral("  产品编号:"), GetHostSerialNo()},
           {QStringLiteral("  使用小时:"), QString::number(Field(QStringLiteral("UsedHours")).toInt())},
           {QStringLiteral("  购买日期:"), bought}});
    top += line + 3;
    pairs({{QStringLiteral("维修车辆:"), GetVehicle()}, {QStringLiteral("  维修里程:"), QString::number(GetMileage())}});
    top += line + 3;
    // The dispatch time is EstablishTime with hours and minutes, while the date at the head is
    // VrDate.
    pairs({{QStringLiteral("维修主管:"), Text("EmployeeName")},
           {QStringLiteral("  派工时间:"), FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"),
                                                       Field(QStringLiteral("EstablishTime")).toDateTime())},
           {QStringLiteral("  打印时间:"), FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), Now())}});
    top += line + 3;
    rule();
    top += 4;
    // DT_CALCRECT measures without drawing, and the text is then drawn in a fresh rectangle. A
    // measured bottom of 140 puts the next block at 143.
    auto wrapped = [&](const QString& text) {
        QRectF measured = at(top);
        paper->DrawText(text, measured, DT_CALCRECT | DT_WORDBREAK);
        QRectF drawn = at(top);
        paper->DrawText(text, drawn, DT_WORDBREAK);
        top = measured.bottom() + 3;
    };
    if (!Text("FaultDescription").isEmpty()) wrapped(Text("FaultDescription"));
    if (options.bPrintFoot) {
        if (ComPtr<ISqlAccountBookElement> book = GetAccountBook()) {
            // A rectangle of its own, placed up from the bottom margin: with the bottom at 277 and
            // a foot 12 high it starts at 265. top is not changed, so the comments still follow
            // the fault description.
            QRectF foot;
            paper->GetMarginRectMM(foot);
            foot.setTop(foot.bottom() - book->GetPageFootHeight(paper.get()));
            book->PrintPageFoot(paper.get(), foot);
        }
    }
    if (options.bPrintComments && !GetComments().isEmpty()) wrapped(GetComments());
    // One page: what runs past the bottom is not carried over.
    dest->EndDoc();
    return 0;
}

