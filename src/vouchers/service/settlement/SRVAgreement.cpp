/*
 * Defines the repair settlement as a goods voucher that has a labour fee and a parts list but
 * moves no stock. The kind built here drives the shared saving, lists, printing and entry form,
 * while the element adds its totals, page and menu. Two paths create vouchers from others:
 * GenerateOutStoreRoom turns a settlement's parts into an outbound draft, and
 * GenerateSettlementFromSeed makes a settlement draft from a caller's data. Both fill a new
 * voucher, give it an ID and pass it to SaveGeneratedVoucher with the log SQL. The outbound path
 * works only after RegisterSettlementOutbound has supplied a maker.
 */
#include "vouchers/service/settlement/SRVAgreement.h"

#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "core/MoneyText.h"
#include "interfaces/Program.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/service/settlement/FmSRVAgreement.h"

// --- repair categories ------------------------------------------------------------------------

namespace repair {
namespace {
// Runs parallel to kCaptions, and the entry form's category box uses the same positions. A new
// category needs an entry in both arrays at the same index, and the literal 3 in the functions
// below raised with them.
const TGUID kCategories[] = {kGeneral, kInspection, kWarranty};
const char* const kCaptions[] = {"一般维修", "点检", "三包维修"};
}  // namespace

// An item outside the table, such as the -1 of a box with nothing chosen, counts as a general
// repair.
TGUID CategoryOfItem(int item) { return item >= 0 && item < 3 ? kCategories[item] : kGeneral; }

// An ID not in the table gives 0, so CategoryCaption shows an unknown category as 一般维修 and never
// reads past the array.
int ItemOfCategory(const TGUID& category)
{
    for (int i = 0; i < 3; ++i)
        if (kCategories[i] == category) return i;
    return 0;
}

QString CategoryCaption(const TGUID& category) { return QString::fromUtf8(kCaptions[ItemOfCategory(category)]); }
}  // namespace repair

// --- the kind ---------------------------------------------------------------------------------

namespace {

// Prints its own pages; the options are the five every kind has, kept in
// the row the inbound voucher and the dispatch use.
TGoodsPrintKind makeAgreementPrintKind()
{
    TGoodsPrintKind p;
    p.ClassName = QStringLiteral("TSRVAgreementElement");
    p.OptionsWord = QStringLiteral("In");
    p.Defaults.bPrintSumPerPage = true;
    p.DefaultButton = QStringLiteral("设为出库单打印缺省值");
    p.SpreadsheetExport = false;
    return p;
}

// The list row's own columns: caption, flags, shown (0) or hidden (-1) at
// first, and where the value comes from.
QList<TVoucherListColumn> agreementListColumns()
{
    using V = TSRVAgreementElement;
    // kSummed is kMoneyCell with one more bit set, so a summed column is still flagged as a money
    // column.
    constexpr quint32 kText = 0x10000000, kMoneyCell = 0x20000000, kSummed = 0x24000000, kNumber = 0x40000000,
                      kDate = 0x80000000;
    // The cell keeps only the pointer to the column name and is used long after this function has
    // returned. Pass string literals, which live as long as the program, and no temporary text.
    auto text = [](const char* column) { return VoucherCell<V>([column](V& v) { return v.Text(column); }); };
    // Also used for WareNumber, because the parts count is stored as a money value like the
    // amounts.
    auto money = [](const char* column) { return VoucherCell<V>([column](V& v) { return v.Money(column); }); };
    // The configuration column shows the serial number, the warranty number
    // column the host's configuration text.
    auto serial = VoucherCell<V>([](V& v) { return v.GetHostSerialNo(); });
    return {
        {QStringLiteral("单号"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.GetSN(); })},
        {QStringLiteral("维修类型"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.GetCatalogName(); })},
        {QStringLiteral("主机型号"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.GetHostModelName(); })},
        {QStringLiteral("主机号"), {}, kText, 0, serial},
        {QStringLiteral("配置"), {}, kText, -1, serial},
        {QStringLiteral("发动机型号"), {}, kText, -1, VoucherCell<V>([](V& v) { return v.GetEngineModel(); })},
        {QStringLiteral("发动机号"), {}, kText, -1, VoucherCell<V>([](V& v) { return v.GetEngineNo(); })},
        {QStringLiteral("保修单号"), {}, kText, -1, VoucherCell<V>([](V& v) { return v.GetHostConfiguration(); })},
        {QStringLiteral("客户"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.GetCustName(); })},
        {QStringLiteral("联系人"), {}, kText, 0, text("Cust_Linkman_Name")},
        {QStringLiteral("联系电话"), {}, kText, 0, text("Cust_Linkman_Phone")},
        {QStringLiteral("维修情况"), {}, kText, 0, text("RepairDesc")},
        {QStringLiteral("工时费"), {}, kMoneyCell, 0, money("HoursFee")},
        {QStringLiteral("配件数量"), {}, kNumber, -1, money("WareNumber")},
        {QStringLiteral("配件清单"), {}, kText, -1, text("WareSetSummary")},
        {QStringLiteral("配件金额 "), {}, kSummed, 0, money("WareAmount")},
        {QStringLiteral("合计金额 "), {}, kSummed, 0,
         VoucherCell<V>([](V& v) { return v.Money("HoursFee") + v.Money("WareAmount"); })},
        {QStringLiteral("日期"), {}, kDate, 0, VoucherCell<V>([](V& v) { return v.GetVrDate(); })},
        {QStringLiteral("帐期"), {}, kText, 0, VoucherCell<V>([](V& v) {
             ComPtr<IPeriodElement> period = v.GetPeriod();
             // A settlement without a period gets an empty cell.
             return period ? period->GetMonthCaption() : QString();
         })},
        {QStringLiteral("备注"), {}, kText, 0, VoucherCell<V>([](V& v) { return v.GetComments(); })},
    };
}

// Runs while the static in SRVAgreementKind is being built, so nothing here may call that
// function. The element's constructor and the entry form both do, which is why they appear only
// inside lambdas that run later.
TGoodsVoucherKind makeAgreementKind()
{
    using T = TBaseColumnType;
    using R = TVoucherColumnRole;
    TGoodsVoucherKind k;
    k.Table = QStringLiteral("V_SRVAgreement");
    k.ListColumns = agreementListColumns();
    k.TypeCaption = QStringLiteral("维修结算单");
    k.KindIID = kSRVAgreementKindIID;
    k.AuthorityIID = kSRVAgreementKindIID;
    // Appended to the columns a goods voucher kind starts with, so the assignment has to stay an
    // addition.
    k.Columns += QList<TVoucherColumn>{{QStringLiteral("Host_IID"), T::Guid},
                                       {QStringLiteral("Cust_IID"), T::Guid},
                                       {QStringLiteral("Cust_Linkman_Name"), T::Text},
                                       {QStringLiteral("Cust_Linkman_Phone"), T::Text},
                                       {QStringLiteral("EmployeeName"), T::Text},
                                       {QStringLiteral("RepairDesc"), T::Text},
                                       {QStringLiteral("HoursFee"), T::Money},
                                       {QStringLiteral("HoursFeeBeforeDiscount"), T::Money},
                                       {QStringLiteral("WareSetXML"), T::Text},
                                       {QStringLiteral("WareSetSummary"), T::Text, R::Own, true, true, 100},
                                       {QStringLiteral("WareAmount"), T::Money},
                                       {QStringLiteral("WareAmountbeforeDiscount"), T::Money},
                                       {QStringLiteral("WareNumber"), T::Money},
                                       {QStringLiteral("WaresetLineCnt"), T::Integer},
                                       {QStringLiteral("CatalogIID"), T::Guid},
                                       {QStringLiteral("PeriodIID"), T::Guid, R::Own, false, false}};
    // No stock table: voiding a posted settlement has no rows to take back.
    k.MonthlyNumbers = false;
    k.StatusMasks = {{-1, 0x47}, {0, 0x0A}, {1, 0x10}, {-2, 0x40}};
    // Each status has its own voided value: -1 becomes -2, 0 becomes -5 and 1 becomes -6. A voided
    // settlement therefore still shows which state it was in before.
    k.InvalidatedStatus = {{-1, -2}, {0, -5}, {1, -6}};
    k.JournalRows = false;
    k.Inbound = false;
    // The customer takes the place of the goods voucher's partner. The same column is named again
    // as the counterpart of the period figure, so both must change together.
    k.OrganColumn = QStringLiteral("Cust_IID");
    k.OrganType = 0;
    // With no column named here, the settlement has no store room for the shared code to read or
    // write.
    k.StoreRoomColumn.clear();
    // What a posted settlement charges its customer, as the running
    // receivables count it.
    k.PeriodFigure = TPeriodFigure::CustomerService;
    k.PeriodCounterpart = QStringLiteral("Cust_IID");
    k.PeriodAmount = QStringLiteral("Amount");
    k.PeriodFigureSource = QStringLiteral("Fn_SrvChargeAgreement");
    k.LinesRowKind = kSRVAgreementRowKind;
    k.HoldOptions = {{QStringLiteral("自动编号"), true},  {QStringLiteral("保持维修结算时间"), true},
                     {QStringLiteral("保持供货商"), false}, {QStringLiteral("保持经办人"), true},
                     {QStringLiteral("保持库房"), true},   {QStringLiteral("保持折扣"), false}};
    // Only the number and the date act; the other options keep nothing.
    k.HoldColumns = {QStringLiteral("VrDate")};
    k.DraftsCaption = QStringLiteral("所有维修结算草稿");
    k.DraftsDescription = QStringLiteral("所有维修结算草稿  ");
    k.Folders = {int(TGoodsFolder::Drafts),    int(TGoodsFolder::ThisWeek), int(TGoodsFolder::ThisMonth),
                 int(TGoodsFolder::PriorMonth), int(TGoodsFolder::ThisYear), int(TGoodsFolder::All)};
    auto id = [](const char* text) { return *TGUID::fromString(QLatin1String(text)); };
    // Has one ID for each folder listed in Folders above, keyed by the same number. A folder added
    // there needs its ID here too.
    k.FolderIDs = {{int(TGoodsFolder::Drafts), id("{82A49161-6C6A-47FE-82E4-571C5A40CD8D}")},
                   {int(TGoodsFolder::ThisWeek), id("{944A27A3-2CA1-496D-9ACC-17C13FA7ECD5}")},
                   {int(TGoodsFolder::ThisMonth), id("{F6713997-35CB-450B-A20D-6274EBC80225}")},
                   {int(TGoodsFolder::PriorMonth), id("{5A704543-2464-4DDC-97FE-60E3B40AB3BE}")},
                   {int(TGoodsFolder::ThisYear), id("{C31F9A33-2B14-4685-953E-94F93A543DD1}")},
                   {int(TGoodsFolder::All), id("{B725B107-6489-41CE-BDED-604ED0F9ADF4}")}};
    k.EditForm = [](ISqlAccountBookElement* book) { return NewSRVAgreementForm(book); };
    k.NewRow = [] { return static_cast<TGoodsVoucher*>(new TSRVAgreementElement); };
    // The kind keeps only the address of the print options, so they must outlive this call; a
    // plain local would leave the pointer dangling.
    static const TGoodsPrintKind print = makeAgreementPrintKind();
    k.Print = &print;
    return k;
}

// A static inside a function is constructed on first use, so a maker can be registered at any
// point of the start-up, whatever order the files are initialised in. It stays empty until then,
// and GenerateOutStoreRoom tests for that.
TOutboundMaker& outboundMaker()
{
    static TOutboundMaker maker;
    return maker;
}

}  // namespace

const TGoodsVoucherKind* SRVAgreementKind()
{
    static const TGoodsVoucherKind kind = makeAgreementKind();
    // The comma expression gives the static a value to hold, so the registration runs once, after
    // kind is complete.
    static const bool registered = (RegisterVoucherKind(&kind), true);
    (void)registered;
    return &kind;
}

// A later call replaces the earlier maker. Going through a function keeps this code from naming
// the outbound voucher's class.
void RegisterSettlementOutbound(TOutboundMaker maker) { outboundMaker() = std::move(maker); }

// --- the element ------------------------------------------------------------------------------

TSRVAgreementElement::TSRVAgreementElement() : TGoodsVoucher(SRVAgreementKind()) {}

// Clears the parts list, its summary and its amount after the shared reset. A caller that wants
// other values must set them after this call, as GenerateSettlementFromSeed does with the summary.
void TSRVAgreementElement::Reset()
{
    TGoodsVoucher::Reset();
    SetField(QStringLiteral("WareSetXML"), QString());
    SetField(QStringLiteral("WareSetSummary"), QString());
    SetField(QStringLiteral("WareAmount"), Currency());
}

// A settlement gives no discount, so the amounts before discount are copies of the amounts
// themselves: a fee of 200 and parts of 350 are stored as 200 and 350 again. The copy comes before
// the shared preparation, which then sees the final values, and it replaces anything set in those
// two columns earlier.
int TSRVAgreementElement::PrepareSave()
{
    SetField(QStringLiteral("HoursFeeBeforeDiscount"), Money("HoursFee"));
    SetField(QStringLiteral("WareAmountbeforeDiscount"), Money("WareAmount"));
    return TGoodsVoucher::PrepareSave();
}

// The customer last fetched is reused while its ID matches the Cust_IID column, so changing the
// column is enough to get the new one. A null ID or a missing book gives null and forgets the old
// customer.
ComPtr<ICustElement> TSRVAgreementElement::GetCust()
{
    const TGUID id = Guid("Cust_IID");
    if (m_cust && m_cust->GetID() == id) return m_cust;
    ComPtr<IZelvoAccountBookElement> book = zelvoBook();
    m_cust = book && !id.isNull() ? book->GetCust(id) : nullptr;
    return m_cust;
}

QString TSRVAgreementElement::GetCustName()
{
    ComPtr<ICustElement> cust = GetCust();
    return cust ? cust->GetCaption() : QString();
}

// --- list rows --------------------------------------------------------------------------------

const QList<TVoucherListColumn>& TSRVAgreementElement::HostColumns()
{
    using V = TSRVAgreementElement;
    // Built once and returned by reference, so the list has to be static.
    static const QList<TVoucherListColumn> rows =
        WithCells(BaseHostColumns(), {{QStringLiteral("公司名称"), QStringLiteral("Cust_Linkman_Name")},
                                      {QStringLiteral("金额"), {}, 0x20000000, 0, VoucherCell<V>([](V& v) {
                                           // The same total as in the settlement list and on the
                                           // page, parts plus labour: 350 and 200 show as 550. A
                                           // change to what counts as the total has to be made in
                                           // all three places.
                                           return v.Money("WareAmount") + v.Money("HoursFee");
                                       })},
                                      {QStringLiteral("单据类型"), {}, 0x10000000, 0, [](TDBVoucher&) {
                                           return Variant(QStringLiteral("维修结算单"));
                                       }}});
    return rows;
}

// --- page -------------------------------------------------------------------------------------

Variant TSRVAgreementElement::GetPageData() { return GetHtml(); }

// Collects the parts table, customer, contact and log first and then fills the template in one
// step. Without a program object the page consists of the replies alone.
QString TSRVAgreementElement::GetHtml()
{
    QString page;
    IProgram* program = Program();
    if (program) {
        QString linesHtml;
        // Stays empty when the settlement has no parts list or the list cannot render itself.
        if (ComPtr<IHtmlAble> lines = query<IHtmlAble>(GetWareSet())) lines->GetHtml(nullptr, linesHtml);
        QString cust;
        if (ComPtr<ICustElement> c = GetCust()) cust = ElementPageLink(c.get());
        const QString name = Text("Cust_Linkman_Name"), phone = Text("Cust_Linkman_Phone");
        // The phone goes in brackets behind the name, as in "Chen(555)", and the brackets are left
        // out when there is no phone. The text is escaped here, while the customer's link before
        // it is markup and must not be.
        cust += QStringLiteral("  ") +
                HtmlEscape(phone.isEmpty() ? name : Format(QStringLiteral("%s(%s)"), {name, phone}));
        QString log;
        GetLogCaption(log);
        // The machine number is printed only when the host's model is found, so a number never
        // stands there without its model.
        const bool hasModel = GetHostModel() != nullptr;
        try {
            // The values are matched to the template by position. Adding, removing or moving one
            // here means changing SRVAgreement.htm in the same way.
            page = Format(program->LoadResourceText(QStringLiteral("SRVAgreement.htm")),
                          {HtmlEscape(GetSN()), DateToStr(GetVrDate()), HtmlEscape(GetComments()), cust,
                           HtmlEscape(GetHostModelName()), hasModel ? HtmlEscape(GetHostSerialNo()) : QString(),
                           HtmlEscape(Text("EmployeeName")), HtmlEscape(FormatMoneyTenThousands(Money("HoursFee"))),
                           HtmlEscape(GetCatalogName()), HtmlEscape(Text("RepairDesc")), linesHtml, log,
                           HtmlEscape(FormatMoney(Money("WareAmount"))),
                           HtmlEscape(FormatMoney(Money("HoursFee") + Money("WareAmount")))});
        } catch (...) {
            // Without its template the page shows the replies alone.
            page.clear();
        }
    }
    QString replies;
    GetReplyLogHtml(replies);
    return page + replies;
}

// --- menus and the generated outbound voucher --------------------------------------------------

int TSRVAgreementElement::GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange)
{
    // The shared entries come first and their result is what the method returns; the settlement's
    // entries are added whatever it is.
    const int r = TGoodsVoucher::GetMenuItems(items, kind, onChange);
    items << TMenuItem::separator();
    TMenuItem generate;
    generate.Caption = QStringLiteral("生成出库单(&B)...");
    generate.Name = QStringLiteral("GenerateOutStoreRoom");
    // The menu item holds a counted reference, which keeps the settlement alive for as long as the
    // menu can still be clicked.
    ComPtr<TSRVAgreementElement> self(this);
    generate.OnClick = [self, onChange](TMenuItem&) {
        // The list is told of a change only when the outbound voucher was really created; a result
        // other than 0 leaves it alone.
        if (self->GenerateOutStoreRoom() == 0 && onChange) onChange();
    };
    items << generate << TMenuItem::separator() << PartsMenu(kind, onChange);
    return r;
}

// Builds the log SQL that ties the settlement to the generated voucher. It runs as a callback of
// the save, so it takes the ID and number the voucher has at that moment. Without a connection it
// gives an empty text.
QString TSRVAgreementElement::linkSQL(TGoodsVoucher& out)
{
    ComPtr<ISqlDataConn> c = GetConnection();
    ComPtr<IAccountElement> user = m_book ? m_book->GetCurrentUser() : nullptr;
    if (!c) return {};
    const TVoucherFlowEnd target{out.GetID(), kOutStoreRoomKindIIDForSettlement, out.GetSN()};
    const QString info = Format(QStringLiteral("生成出库单 %s"), {GeneratedVoucherLink(target)});
    return GeneratedVoucherLogSQL(c.get(), user.get(), {GetID(), kSRVAgreementKindIID, GetSN()}, target,
                                  {QStringLiteral("生成出库单"), QStringLiteral("生成出库单"), info, info});
}

// Needs a book, a registered maker and a settlement that has its ID, since the log refers back to
// that ID; otherwise it returns E_FAIL and creates nothing. The result is the one of
// SaveGeneratedVoucher, with 0 for success.
int TSRVAgreementElement::GenerateOutStoreRoom(const TEditRun& edit)
{
    ComPtr<IZelvoAccountBookElement> book = zelvoBook();
    if (!book || !outboundMaker() || GetID().isNull()) return E_FAIL;
    ComPtr<TGoodsVoucher> out = outboundMaker()();
    if (!out) return E_FAIL;
    out->SetAccountBook(m_book.get());
    // The reset must come before the fields are set, or it would wipe some of them again.
    out->Reset();
    out->SetID(TGUID::create());
    // Dated with the book's business date and not with the settlement's own date.
    out->SetField(QStringLiteral("VrDate"), DateOf(m_book->GetBusinessDate()));
    out->SetField(QStringLiteral("Cust_IID"), Guid("Cust_IID").toString());
    out->SetField(QStringLiteral("Status"), kVoucherDraft);
    // Parts and their totals are copied as they stand, so list, count and amount agree on the new
    // voucher. The labour fee is not among them, as it has nothing to do with goods leaving the
    // store.
    for (const char* column : {"WareSetXML", "WareSetSummary", "WareNumber", "WareAmount", "WaresetLineCnt"})
        out->SetField(QString::fromLatin1(column), Field(QString::fromLatin1(column)));
    out->SetField(QStringLiteral("Host_IID"), Guid("Host_IID").toString());
    // Only a general repair uses the parts as repair material; inspections,
    // warranty repairs and unknown categories give them out under warranty.
    out->SetField(QStringLiteral("CatalogIID"),
                  (Guid("CatalogIID") == repair::kGeneral ? movement::kRepairUse : movement::kWarrantyOut).toString());
    ComPtr<IAccountElement> user = m_book->GetCurrentUser();
    // The employee is whoever generates the voucher, not the technician named on the settlement.
    out->SetField(QStringLiteral("EmployeeName"), user ? user->GetDisplayName() : QString());

    ComPtr<TSRVAgreementElement> self(this);
    const int result = SaveGeneratedVoucher(
        *out, [self](TGoodsVoucher& v) { return self->linkSQL(v); }, edit, TGeneratedForm::Edit);
    // Remembers the outbound voucher only after a successful save; after a failure the one
    // generated before, if any, stays.
    if (result == 0) m_generated = out;
    return result;
}

// Creates a settlement draft from the seed's customer, contact, host and technician, with no parts
// and as a general repair. A null book gives E_FAIL before anything is created.
int GenerateSettlementFromSeed(ISqlAccountBookElement* book, const TSettlementSeed& seed,
                               const TSRVAgreementElement::TEditRun& edit)
{
    if (!book) return E_FAIL;
    ComPtr<TSRVAgreementElement> s(new TSRVAgreementElement);
    s->SetAccountBook(book);
    s->Reset();
    s->SetField(QStringLiteral("Status"), kVoucherDraft);
    s->SetField(QStringLiteral("Cust_IID"), seed.CustIID.toString());
    s->SetField(QStringLiteral("Cust_Linkman_Name"), seed.LinkManName);
    s->SetField(QStringLiteral("Cust_Linkman_Phone"), seed.LinkManPhone);
    s->SetField(QStringLiteral("Host_IID"), seed.HostIID.toString());
    s->SetField(QStringLiteral("EmployeeName"), seed.EmployeeName);
    s->SetField(QStringLiteral("CatalogIID"), repair::kGeneral.toString());
    // Set after the reset, which has emptied the summary, to the same text the form writes when it
    // saves without parts.
    s->SetField(QStringLiteral("WareSetSummary"), kNoPartsSummary);
    // Number and remarks stay empty: the form asks for the number.
    s->SetField(QStringLiteral("SN"), QString());
    // The entry form edits a voucher that has its ID; the insert stays the
    // first one, and carries the dispatch's rows.
    s->SetID(TGUID::create());
    // Takes a copy of the function, so the callback does not depend on the caller's seed. If the
    // seed has none, logs stays empty and no log SQL is passed on.
    const auto log = seed.SourceLogSQL;
    std::function<QString(TGoodsVoucher&)> logs;
    if (log) logs = [log](TGoodsVoucher& v) { return log(v.GetID(), v.GetSN()); };
    return SaveGeneratedVoucher(*s, std::move(logs), edit, TGeneratedForm::Edit);
}

// --- settlements of one host -------------------------------------------------------------------

TSettlementsOfHost::TSettlementsOfHost(const TGUID& host) : TGoodsVoucherList(SRVAgreementKind(), TGoodsFolder::Search), m_host(host) {}

// Selects by host alone, with no condition on status or date. The newest settlement comes first,
// and two of the same day are ordered by the time they were recorded, the later one first. Without
// a book or connection the text is empty.
QString TSettlementsOfHost::GetListSQL()
{
    ComPtr<ISqlDataConn> c = GetAccountBook() ? GetAccountBook()->GetDataConn() : nullptr;
    if (!c) return {};
    return "select " + NewRowsSelectList() + " From V_SRVAgreement Where (Host_IID=" + c->GuidToSQL(m_host) +
           ")  order by VrDate desc  ,EstablishTime desc;";
}

ComPtr<TSettlementsOfHost> TSRVAgreementManager::SearchByHost(const TGUID& host)
{
    ComPtr<TSettlementsOfHost> list(new TSettlementsOfHost(host));
    // The list takes its connection from this book when it builds its SQL, so it has to be set
    // before the list is read.
    list->SetAccountBook(GetAccountBook().get());
    return list;
}

ComPtr<IInterface> TSRVAgreementManager::SearchByHost(IHostElement* host)
{
    if (!host) return nullptr;
    ComPtr<TSettlementsOfHost> list = SearchByHost(host->GetID());
    // The casts go through TDBVoucherCollection to ISqlCollection to settle which base supplies
    // the IInterface. The returned pointer holds its own reference, so the list outlives the local
    // one.
    return ComPtr<IInterface>(static_cast<ISqlCollection*>(static_cast<TDBVoucherCollection*>(list.get())));
}
