/*
 * Defines the customer record: the kind that describes its table, list columns and dialog, and the
 * element that answers questions about one customer. Stored fields come from the record itself,
 * while sums, machine counts, addresses and sales staff are queried by the customer's ID when
 * asked for. The card page offers links to the customer's lists, and Resolve turns such a link's
 * path part back into the list. Both go through mayOpen or the shared organ list functions with
 * the same rights, so a link and its target follow one rule.
 */
#include "basic/cust/CustElement.h"

#include "basic/cust/FmCust.h"
#include "basic/host/HostElement.h"
#include "data/ColumnValues.h"
#include "core/Clock.h"
#include "core/Format.h"
#include "interfaces/Program.h"
#include "product/ZelvoInterfaces.h"
#include "core/HtmlHelpers.h"
#include "interfaces/DataInterfaces.h"
#include "interfaces/KindCatalogue.h"
#include "interfaces/UserRights.h"

namespace {

// Fills the description through which the general record code handles customers: where they are
// stored, how they are listed and which functions create the element and its dialog.
TBaseElementKind makeCustKind()
{
    TBaseElementKind k;
    k.Table = QStringLiteral("ECust");
    k.TypeCaption = QStringLiteral("客户");
    k.TypeIID = TGUID::literal("{F4BF73ED-BE04-48A5-9A5A-0B2C5F62D044}");
    k.AuthorityIID = kCustKindIID;
    k.Columns = RecordColumns();
    k.Columns << TextColumn("SerialCode") << TBaseColumn{.Name = QStringLiteral("Cust_Type"), .Type = TBaseColumnType::Integer}
              << TextColumn("CustName") << TextColumn("Spokesman_Name") << TextColumn("Address") << TextColumn("Phone")
              << TextColumn("ZIP") << TextColumn("Fax") << TextColumn("Email") << TextColumn("IDCard", 0)
              << TextColumn("HomePage", 0) << TextColumn("TaxCode") << TextColumn("Bankofdeposit")
              << TextColumn("Acount") << TBaseColumn{.Name = QStringLiteral("PriceRate"), .Type = TBaseColumnType::Integer}
              << TBaseColumn{.Name = QStringLiteral("PriceStyle"), .Type = TBaseColumnType::Integer}
              << TBaseColumn{.Name = QStringLiteral("InitReceiveAble"), .Type = TBaseColumnType::Money} << TextColumn("ImgURL", 0);
    k.CaptionColumn = QStringLiteral("CustName");
    k.FilterOfSeveralColumns = true;
    // PriceStyle is named here but PriceRate is not: ChangedHook sets the rate to 120 itself.
    k.KeptOnNewEntry = {QStringLiteral("IDCard"),    QStringLiteral("HomePage"), QStringLiteral("PriceStyle"),
                        QStringLiteral("InitReceiveAble"), QStringLiteral("Cust_Type"), QStringLiteral("ImgURL"),
                        QStringLiteral("Comments")};
    k.FolderTable = QStringLiteral("ECustFolder");
    k.ManagerIID = kCustKindIID;
    // Frequently used customers come first; among equals, the one established earlier.
    k.ElementOrder = QStringLiteral("Frequency DESC, EstablishTime Asc");
    // Creates the TAdvCustElement class, not the plain TCustElement; both cell functions and
    // callers get it as a TDBBaseElement.
    k.NewElement = [](const TBaseElementKind* kind) { return ComPtr<TDBBaseElement>(new TAdvCustElement(kind)); };
    k.EditForm = [](ISqlAccountBookElement* book) { return NewEditUI(new TFmCust(book)); };
    // Quotations and outbound vouchers name their customer; later vouchers
    // add theirs here.
    k.References = {{QStringLiteral("V_Quotation"), QStringLiteral("Cust_IID")},
                    {QStringLiteral("V_OutStoreRoom"), QStringLiteral("Cust_IID")}};

    const quint32 textFlag = 0x10000000, moneyFlag = 0x24000000;
    k.ListColumns = {
        ListColumn(QStringLiteral("客户名称"), QStringLiteral("CustName")),
        ListColumn(QStringLiteral("编号"), QStringLiteral("SerialCode")),
        ListColumn(QStringLiteral("联系人"), QStringLiteral("Spokesman_Name")),
        ListColumn(QStringLiteral("电话"), QStringLiteral("Phone")),
        ListColumn(QStringLiteral("地址"), QStringLiteral("Address")),
        ListColumn(QStringLiteral("邮编"), QStringLiteral("ZIP"), false),
        ListColumn(QStringLiteral("传真"), QStringLiteral("Fax"), false),
        ListColumn(QStringLiteral("邮件"), QStringLiteral("Email"), false),
        ListColumn(QStringLiteral("身份证号"), QStringLiteral("IDCard"), false),
        ListColumn(QStringLiteral("开户行"), QStringLiteral("Bankofdeposit"), false),
        ListColumn(QStringLiteral("账号"), QStringLiteral("Acount"), false),
        ListColumn(QStringLiteral("税号"), QStringLiteral("TaxCode"), false),
        // The customer's outbound vouchers.
        LinkColumn(QStringLiteral("往来明细"), QStringLiteral("往来明细..."),
                   [](TDBBaseElement* r) -> ComPtr<IInterface> {
                       // The cell function gets a general record, so it checks both the customer
                       // type and the book's interface; if either is missing, the link leads
                       // nowhere.
                       auto* cust = dynamic_cast<TCustElement*>(r);
                       ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(r->GetAccountBook());
                       return cust && book ? book->GetOrganStoreRoomVouchers(cust) : nullptr;
                   }),
        ComputedColumn(QStringLiteral("客户类型"), false, textFlag,
                       [](TDBBaseElement* r) {
                           // Zero, which a missing number also converts to, reads as a private
                           // customer; other values read as a company.
                           return Variant(r->Field(QStringLiteral("Cust_Type")).toInt() ? QStringLiteral("企业客户")
                                                                                        : QStringLiteral("个人客户"));
                       }),
        ComputedColumn(QStringLiteral("报价方式"), false, textFlag,
                       [](TDBBaseElement* r) {
                           return Variant(PriceStyleText(r->Field(QStringLiteral("PriceStyle")).toInt(),
                                                         r->Field(QStringLiteral("PriceRate")).toInt()));
                       }),
        ComputedColumn(QStringLiteral("期初应收"), false, moneyFlag,
                       [](TDBBaseElement* r) { return r->Field(QStringLiteral("InitReceiveAble")); }),
        ComputedColumn(QStringLiteral("路径"), false, textFlag, [](TDBBaseElement*) { return Variant(QString()); }),
        ListColumn(QStringLiteral("备注"), QStringLiteral("Comments")),
        ListColumn(QStringLiteral("建立时间"), QStringLiteral("EstablishTime"), false),
        ListColumn(QStringLiteral("修改时间"), QStringLiteral("ModifiedTime"), false)};
    return k;
}

}  // namespace

const TBaseElementKind* CustKind()
{
    // Built at the first call and kept until the program ends, so callers may hold the pointer,
    // and it is the same for all of them.
    static const TBaseElementKind kind = makeCustKind();
    return &kind;
}

QString PriceStyleText(int style, int rate)
{
    // The rate is a percentage printed before the percent sign: style 2 with rate 120 gives
    // "单价=成本价*加价率120%". Other styles, 0 among them, mean the customer's latest price and leave the
    // rate out.
    switch (style) {
    case 1: return QStringLiteral("单价=零售价*折扣率%1%").arg(rate);
    case 2: return QStringLiteral("单价=成本价*加价率%1%").arg(rate);
    case 3: return QStringLiteral("单价=批发价*加价率%1%").arg(rate);
    default: return QStringLiteral("单价=对该客户最近销价");
    }
}

QString TCustElement::GetDescription()
{
    return FieldText(QStringLiteral("CustName")) + QStringLiteral("\r\n") + FieldText(QStringLiteral("SerialCode"));
}

void TCustElement::ChangedHook()
{
    TBasicElement::ChangedHook();
    // Set after the base's hook, so 120 stands whatever that hook did to the field.
    SetField(QStringLiteral("PriceRate"), 120);
}

void TCustElement::PrepareNew(quint32 holdMask)
{
    // Read before ChangedHook, which overwrites the rate with 120; afterwards the previous values
    // could no longer be restored.
    const Variant style = Field(QStringLiteral("PriceStyle")), rate = Field(QStringLiteral("PriceRate"));
    ChangedHook();
    // The mask's bits follow GetHoldCaption: bit 1 is caption 0, the automatic number, and bit 2
    // is caption 1, the kept price style. A mask of 3 does both, 0 neither.
    if (holdMask & 1) {
        QString code;
        // If no new code can be made, the field stays as ChangedHook left it.
        if (NewSerialCode(QStringLiteral("ECust"), code)) SetField(QStringLiteral("SerialCode"), code);
    }
    if (holdMask & 2) {
        // Style and rate go back together, since the rate has a meaning only with its style: a
        // customer at style 1 and rate 90 passes both on, not 1 with 120.
        SetField(QStringLiteral("PriceStyle"), style);
        SetField(QStringLiteral("PriceRate"), rate);
    }
}

bool TCustElement::IsNameUsed(const QString& name)
{
    ComPtr<ISqlDataConn> conn = GetConnection();
    Variant n;
    // The customer's own row is excluded, so saving under an unchanged name does not count as a
    // duplicate.
    const HRESULT r =
        conn->TryQueryValue(Format(QStringLiteral("select Count(1) from ECust where CustName=%0:s and IID<>%1:s"),
                                   {conn->StrToSQL(name), conn->GuidToSQL(GetID())}),
                            n);
    // A failed query or a missing count is reported as used, so a doubtful name is refused rather
    // than entered twice.
    return r != S_OK || n.isNull() || n.toInt() != 0;
}

QString TCustElement::GetHref() { return FormatItemPath(kCustKindIID, GetID()); }

QString TCustElement::GetHoldCaption(int index)
{
    switch (index) {
    case 0: return QStringLiteral("自动编号");
    case 1: return QStringLiteral("保持报价方式");
    default: return QString();
    }
}

QString TCustElement::GetContactName()
{
    // Type 1, a company, is reached through its representative; for other types the customer's own
    // name is the contact.
    return FieldText(Field(QStringLiteral("Cust_Type")).toInt() == 1 ? QStringLiteral("Spokesman_Name")
                                                                     : QStringLiteral("CustName"));
}

namespace {
// Turns a NULL or non-numeric result into zero, as for a customer without a receivables row.
Currency moneyOf(const Variant& v) { return v.isNumeric() ? v.toCurrency() : Currency(); }
}  // namespace

// The column name goes into the statement unquoted, so it must be a fixed column name, as in the
// four callers below, and not text from outside. A customer without a book has zero receivables.
Currency TCustElement::receivableFigure(const char* column)
{
    if (!GetAccountBook()) return Currency();
    return moneyOf(GetConnection()->QueryValue(Format(QStringLiteral("select  %1:s From R_CustReceiveAble where Cust_IID=%0:s"),
                                                      {GuidToSQL(GetID()), QString::fromLatin1(column)})));
}

Currency TCustElement::GetSaleOutAmount() { return receivableFigure("SaleOutAmount"); }
Currency TCustElement::GetSaleReceivedAmount() { return receivableFigure("SaleReceivedAmount"); }
Currency TCustElement::GetSrvAmount() { return receivableFigure("SrvAmount"); }
Currency TCustElement::GetSrvReceivedAmount() { return receivableFigure("SrvReceivedAmount"); }

int TCustElement::GetHostCardCount()
{
    if (!GetAccountBook()) return 0;
    Variant n;
    // Counts intake cards with a Status of 0 or more. A failed query gives 0, so callers cannot
    // tell it from a customer without cards.
    if (GetConnection()->TryQueryValue(
            Format(QStringLiteral("Select Count(1) From V_HostInCard Where Status>=0 and Cust_IID=%0:s;"),
                   {GuidToSQL(GetID())}),
            n) < 0)
        return 0;
    return n.isNumeric() ? n.toInt() : 0;
}

ComPtr<IInterface> TCustElement::GetLatestHost()
{
    ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(GetAccountBook());
    if (!book) return nullptr;
    Variant host;
    // The card with the latest Vrdate decides. A failed query, no card, a NULL or a null ID gives
    // no host, and the book is asked for a machine only with a real ID.
    if (GetConnection()->TryQueryValue(
            Format(QStringLiteral("select  top 1 Host_IID From V_HostInCard where Cust_IID=%0:s order by Vrdate Desc;"),
                   {GuidToSQL(GetID())}),
            host) < 0 ||
        host.isNull())
        return nullptr;
    const TGUID id = ColumnGuid(host);
    return id.isNull() ? nullptr : book->GetHost(id);
}

QStringList TCustElement::GetUseAddresses()
{
    QStringList places;
    if (!GetAccountBook()) return places;
    ComPtr<ISqlDataConn> conn = GetConnection();
    // Grouping leaves one entry per place. On failure a fresh empty list is returned instead of
    // places, which may already hold part of the result.
    try {
        // A NULL or empty place is no place (and sorts apart on the two engines).
        if (conn->QueryStrings(Format(QStringLiteral("select UseAddess From V_Assignment where (Status>=0) and "
                                                     "(Cust_IID=%0:s) and (UseAddess<>%1:s) Group by UseAddess  order by "
                                                     "UseAddess asc"),
                                      {GuidToSQL(GetID()), conn->StrToSQL(QString())}),
                               places) != S_OK)
            return {};
    } catch (const std::exception&) {
        return {};
    }
    return places;
}

QString TCustElement::GetSalesEmployees()
{
    if (!GetAccountBook()) return QString();
    ComPtr<ISqlDataConn> conn = GetConnection();
    QStringList names;
    try {
        // At most three different names, and as the query has no order, which three is up to the
        // database.
        if (conn->QueryStrings(Format(QStringLiteral("select  DISTINCT top 3 EmployeeName From  V_OutStoreRoom  where "
                                                     "Cust_IID=%0:s and EmployeeName<>%1:s and Status>=0;"),
                                      {GuidToSQL(GetID()), conn->StrToSQL(QString())}),
                               names) != S_OK)
            return QString();
    } catch (const std::exception&) {
        return QString();
    }
    // Names with a blank, comma or quote are put in quotes and their inner quotes doubled, so the
    // commas between names stay clear. For example Li, Bo becomes "Li, Bo", while Wang stays as it
    // is.
    for (QString& name : names)
        if (name.contains(QLatin1Char(' ')) || name.contains(QLatin1Char(',')) || name.contains(QLatin1Char('"')))
            name = QLatin1Char('"') + name.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
    return names.join(QLatin1Char(','));
}

QString TCustElement::GetPriceStyleText()
{
    return PriceStyleText(Field(QStringLiteral("PriceStyle")).toInt(), Field(QStringLiteral("PriceRate")).toInt());
}

// --- the card and its links ---------------------------------------------------------------

namespace {
// The card's lists belong to the receipts and the outbound vouchers.
const TOrganCardRights kCustCardRights = {KindID(TKind::Receipts),
                                      KindID(TKind::Outbound)};
// The customer's machines are recorded by the intake cards.
constexpr TGUID kHostInCardRights = KindID(TKind::HostInCards);
// Its contact persons are the address book's.
constexpr TGUID kLinkManRights = KindID(TKind::LinkMen);

struct CustLink {
    const char* view;
    const char* label;
};
// The view names are also what mayOpen compares and Resolve searches for, so a new name must be
// changed in all three places. The order here is the order on the card.
const CustLink kCardLinks[] = {
    {"c_a_v", "往来对账"}, {"c_a_w", "购货清单"}, {"hostlist", "主机列表"}, {"linkman", "通讯录"}};
}  // namespace

// Machines and contacts have rights groups of their own; the two account views fall to the shared
// organ list check. Without a book there is no user, and UserMayAny gets null.
bool TCustElement::mayOpen(const char* view)
{
    const bool hosts = qstrcmp(view, "hostlist") == 0, contacts = qstrcmp(view, "linkman") == 0;
    if (!hosts && !contacts) return MayOpenOrganList(this, kCustCardRights, view);
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    ComPtr<IAccountElement> user = book ? book->GetCurrentUser() : nullptr;
    return UserMayAny(user, hosts ? kHostInCardRights : kLinkManRights);
}

Variant TCustElement::GetPageData()
{
    QStringList links;
    // A list the user may not open gets no link at all. The labels are stored as UTF-8 bytes,
    // hence fromUtf8.
    for (const CustLink& link : kCardLinks)
        if (mayOpen(link.view)) links << CardLink(CardAddress(GetHref(), link.view), QString::fromUtf8(link.label));
    QStringList texts;
    // The order in which FillCard receives the texts; it has to match the places in Cust.htm.
    for (const QString& column :
         {QStringLiteral("CustName"), QStringLiteral("Spokesman_Name"), QStringLiteral("Address"),
          QStringLiteral("Phone"), QStringLiteral("Email"), QStringLiteral("ZIP"), QStringLiteral("Comments")})
        texts << FieldText(column);
    return Variant(FillCard(CardTemplate("Cust.htm"), texts, {links.join(QStringLiteral("  ")), QString()}));
}

ComPtr<IInterface> TCustElement::Resolve(const QString& part)
{
    m_lastUse = GetTickCount();
    ICustElement* self = this;
    // The part is searched, not compared, so it may carry more than the view's name, in either
    // case. The right is checked again because a path can arrive without the card having offered
    // its link.
    if (part.contains(QLatin1String("hostlist"), Qt::CaseInsensitive)) {
        if (!mayOpen("hostlist")) return nullptr;
        ComPtr<TCustHostList> hosts(new TCustHostList(GetID(), GetOrganName()));
        // The list is created with the customer's ID and name alone, so it needs the book before
        // it is handed out.
        hosts->SetAccountBook(GetAccountBook().get());
        // Going through ISqlCollection settles which of the list's interfaces becomes the returned
        // IInterface.
        return ComPtr<IInterface>(static_cast<ISqlCollection*>(hosts.get()));
    }
    if (part.contains(QLatin1String("linkman"), Qt::CaseInsensitive)) {
        ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(GetAccountBook());
        // Without a suitable book the answer is null before rights are even looked at.
        return book && mayOpen("linkman") ? book->GetAddressBookDetail(self) : nullptr;
    }
    // What is neither machines nor contacts goes to the shared resolver; the function passed along
    // supplies the customer's current account when the resolver asks for it.
    return ResolveOrganList(this, self, kCustCardRights, part,
                            [self](IZelvoAccountBookElement* book) { return book->GetCustCurrentAccount(self); });
}

// Comes from the customer's own record, not from R_CustReceiveAble like the four figures above, so
// it needs no query.
Currency TCustElement::GetInitReceiveAble() { return Field(QStringLiteral("InitReceiveAble")).toCurrency(); }
