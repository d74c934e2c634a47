/*
 * Describes wares to the shared record code and computes what a ware shows beyond its own row:
 * stock, costs, bought and sold prices, stock by store room and proposed serial codes. Most
 * figures are single-value queries on the stock journal that pass through readFigure, which
 * separates "no value" from "could not be read"; callers then fall back to a price of the ware or
 * to zero. Only the stock distribution text is cached, until ResetCachedFigures. Card links lead
 * back into Resolve, and rights are asked wherever prices or stock are shown.
 */
#include "basic/ware/WareElement.h"

#include <QTime>

#include "basic/ware/FmWare.h"
#include "basic/ware/WareFigures.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "core/MoneyText.h"
#include "core/Option.h"
#include "core/Clock.h"
#include "interfaces/DataInterfaces.h"
#include "product/ZelvoInterfaces.h"
#include "product/ZelvoLookups.h"
#include "basic/cust/CustElement.h"
#include "basic/storeroom/StoreRoom.h"
#include "interfaces/Program.h"
#include "platform/MsgBox.h"
#include "product/ZelvoAccount.h"
#include "interfaces/KindCatalogue.h"
#include "interfaces/UserRights.h"

namespace {

TBaseColumn typed(const char* name, TBaseColumnType type) { return TBaseColumn{.Name = QString::fromLatin1(name), .Type = type}; }

// Read by the kind, written only by the commands that own them.
TBaseColumn notWritten(TBaseColumn c, bool insert = false)
{
    // A column can be written on insert yet never on update: BarCode is declared that way, while
    // Frequency and StockPostionXml are left out of both.
    c.Insert = insert;
    c.Update = false;
    return c;
}

// The user is looked up through the record's book on each call and not kept, so a change of user
// takes effect at once. Without a book UserMay is given a null user.
bool userHolds(TDBBaseElement* record, const TGUID& group, int right)
{
    ComPtr<ISqlAccountBookElement> book = record->GetAccountBook();
    ComPtr<IAccountElement> user = book ? book->GetCurrentUser() : nullptr;
    return UserMay(user, group, right);
}

// The kind carries two GUIDs: kWareKindIID is the type, while kWaresIID names the right group and
// the manager. GetHref builds paths from the second.
TBaseElementKind makeWareKind()
{
    TBaseElementKind k;
    k.Table = QStringLiteral("EWare");
    k.TypeCaption = QStringLiteral("配件");
    k.TypeIID = kWareKindIID;
    k.AuthorityIID = kWaresIID;
    k.Columns = RecordColumns();
    // The order is the folder's to save, the bar code the import's to set,
    // the storage positions the position dialog's to write.
    k.Columns << notWritten(typed("Frequency", TBaseColumnType::Integer)) << TextColumn("SerialCode")
              << TextColumn("FactorySN", 0) << TextColumn("WareName") << TextColumn("Manufacturer_Name")
              << TextColumn("ApplyFor", 0) << typed("InPrice", TBaseColumnType::Money)
              << typed("OutPrice", TBaseColumnType::Money) << typed("AgentPrice", TBaseColumnType::Money)
              << TextColumn("UnitName", 10) << typed("UnitisDecimal", TBaseColumnType::Bool)
              << TextColumn("OtherDeploy") << notWritten(TextColumn("BarCode"), true)
              << notWritten(TextColumn("StockPostionXml", 0)) << TextColumn("ImgURL", 0);
    k.CaptionColumn = QStringLiteral("WareName");
    k.FilterOfSeveralColumns = true;
    // These fields survive from one new entry to the next. Purchase price, retail price and unit
    // are not among them; ChangedHook sets those itself.
    k.KeptOnNewEntry = {QStringLiteral("AgentPrice"), QStringLiteral("UnitisDecimal"), QStringLiteral("ImgURL"),
                        QStringLiteral("Comments")};
    k.FolderTable = QStringLiteral("EWareFolder");
    k.ManagerIID = kWaresIID;
    k.ElementOrder = QStringLiteral("Frequency Asc,EstablishTime Asc");
    k.NewElement = [](const TBaseElementKind* kind) { return ComPtr<TDBBaseElement>(new TAdvWareElement(kind)); };
    k.EditForm = [](ISqlAccountBookElement* book) { return NewEditUI(new TFmWare(book)); };
    // The stock journal names its wares.
    k.References = {{QStringLiteral("RWareIn"), QStringLiteral("WareIID")},
                    {QStringLiteral("RWareOut"), QStringLiteral("WareIID")}};

    const quint32 textFlag = 0x10000000, moneyFlag = 0x20000000;
    k.ListColumns = {
        ListColumn(QStringLiteral("编号"), QStringLiteral("SerialCode")),
        ListColumn(QStringLiteral("原厂编号"), QStringLiteral("FactorySN"), false),
        ListColumn(QStringLiteral("配件名称"), QStringLiteral("WareName")),
        ListColumn(QStringLiteral("规格型号"), QStringLiteral("OtherDeploy")),
        ListColumn(QStringLiteral("车型"), QStringLiteral("ApplyFor")),
        ListColumn(QStringLiteral("产地"), QStringLiteral("Manufacturer_Name")),
        ListColumn(QStringLiteral("单位"), QStringLiteral("UnitName")),
        ComputedColumn(QStringLiteral("计量方式"), false, textFlag,
                       [](TDBBaseElement* r) {
                           return Variant(r->Field(QStringLiteral("UnitisDecimal")).toBool()
                                              ? QStringLiteral("小数计量")
                                              : QStringLiteral("整数计量"));
                       }),
        ComputedColumn(QStringLiteral("参考销价"), true, moneyFlag,
                       [](TDBBaseElement* r) {
                           // The same right is asked in GetColumnFlags and GetPageData. All three
                           // have to agree, or a price hidden in one place appears in another.
                           return userHolds(r, kOutPriceRightsIID, 1) ? r->Field(QStringLiteral("OutPrice"))
                                                                      : Variant(QString());
                       }),
        ComputedColumn(QStringLiteral("库存分布"), false, textFlag,
                       [](TDBBaseElement* r) {
                           auto* w = dynamic_cast<TWareElement*>(r);
                           // The text is computed at the first showing of a row and cached in the
                           // ware, as it may take one query for each store room.
                           return Variant(w ? w->GetStockDistributionText() : QString());
                       }),
        LinkColumn(QStringLiteral("库存分布"), QStringLiteral("库存分布..."),
                   [](TDBBaseElement* r) -> ComPtr<IInterface> {
                       // The callback gets the general record type, so the cast can fail; then, or
                       // without a book of the right kind, the link has no target.
                       auto* ware = dynamic_cast<TWareElement*>(r);
                       ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(r->GetAccountBook());
                       return ware && book ? book->GetWareDistribution(ware) : nullptr;
                   }),
        // Prices of every organisation and voucher kind.
        LinkColumn(QStringLiteral("价格参考"), QStringLiteral("价格参考..."),
                   [](TDBBaseElement* r) -> ComPtr<IInterface> {
                       auto* ware = dynamic_cast<TWareElement*>(r);
                       ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(r->GetAccountBook());
                       return ware && book ? book->GetPriceGuide(ware, nullptr, TGUID()) : nullptr;
                   }),
        ComputedColumn(QStringLiteral("配件路径"), false, textFlag, [](TDBBaseElement*) { return Variant(QString()); }),
        ListColumn(QStringLiteral("图释"), QStringLiteral("ImgURL"), false),
        ListColumn(QStringLiteral("备注"), QStringLiteral("Comments")),
        ListColumn(QStringLiteral("建立时间"), QStringLiteral("EstablishTime"), false),
        ListColumn(QStringLiteral("修改时间"), QStringLiteral("ModifiedTime"), false)};
    return k;
}

}  // namespace

const TBaseElementKind* WareKind()
{
    // Built once on first use; the same pointer is handed out from then on, so elements can hold
    // it for the whole run.
    static const TBaseElementKind kind = makeWareKind();
    return &kind;
}

QString WareNumberText(const QString& prefix, int style, qint64 n)
{
    // Without a usable rule the number stands alone with at least four digits: 7 gives 0007 and
    // 12345 stays 12345. With prefix A and n 13 the styles 0, 1 and 2 give A.13, A13 and A-13,
    // without leading zeros.
    if (prefix.isEmpty() || style < 0 || style > 2) return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
    static const char* const separators[] = {".", "", "-"};
    return prefix + QLatin1String(separators[style]) + QString::number(n);
}

// Turns a prefix into a LIKE pattern for "starts with". The query that uses it must declare '!' as
// the escape character.
QString LikePrefixPattern(const QString& prefix)
{
    QString p;
    for (QChar c : prefix) {
        // The escape character is escaped as well, or one inside the prefix would swallow the
        // character after it. Prefix A_1 becomes A!_1%, so the underscore matches only itself.
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_')) p += QLatin1Char('!');
        p += c;
    }
    return p + QLatin1Char('%');
}

// Empty fields are skipped, so the text has no blank lines; the card link uses it as well as the
// hint.
QString TWareElement::GetDescription()
{
    QStringList parts;
    for (const QString& c : {QStringLiteral("WareName"), QStringLiteral("SerialCode"), QStringLiteral("OtherDeploy"),
                             QStringLiteral("ApplyFor")})
        if (const QString t = FieldText(c); !t.isEmpty()) parts << t;
    return parts.join(QStringLiteral("\r\n"));
}

// Unlike the description, empty fields are kept here, so the text always has six lines in the same
// order.
QString TWareElement::GetFilterText()
{
    QStringList parts;
    for (const QString& c :
         {QStringLiteral("WareName"), QStringLiteral("SerialCode"), QStringLiteral("FactorySN"),
          QStringLiteral("Manufacturer_Name"), QStringLiteral("OtherDeploy"), QStringLiteral("ApplyFor")})
        parts << FieldText(c);
    return parts.join(QStringLiteral("\r\n"));
}

void TWareElement::ChangedHook()
{
    TBasicElement::ChangedHook();
    // The defaults follow the base class's own reset; set before it they could be overwritten.
    SetField(QStringLiteral("InPrice"), Currency());
    SetField(QStringLiteral("OutPrice"), Currency());
    SetField(QStringLiteral("UnitName"), QStringLiteral("件"));
}

void TWareElement::IDChanged()
{
    TBasicElement::IDChanged();
    // Cached figures belong to the ware with the old ID and must not be shown for the new one.
    ResetCachedFigures();
}

// Resets the ware for a new entry and puts back what the user chose to hold. The bits are those of
// GetHoldCaption's indexes: with mask 5 the ware gets a generated number (1) and keeps its vehicle
// models (4), while maker and unit stay as the reset left them.
void TWareElement::PrepareNew(quint32 holdMask)
{
    // Read before the reset, because ChangedHook replaces the unit and the maker and models are
    // not among the fields the kind keeps.
    const Variant maker = Field(QStringLiteral("Manufacturer_Name")), models = Field(QStringLiteral("ApplyFor")),
                  unit = Field(QStringLiteral("UnitName"));
    ChangedHook();
    if (holdMask & 1) SetField(QStringLiteral("SerialCode"), GenerateSerialCode());
    if (holdMask & 2) SetField(QStringLiteral("Manufacturer_Name"), maker);
    if (holdMask & 4) SetField(QStringLiteral("ApplyFor"), models);
    if (holdMask & 8) SetField(QStringLiteral("UnitName"), unit);
}

// Looks for the code in any ware but this one, so saving a ware with its number unchanged is no
// conflict.
bool TWareElement::SerialCodeExists(const QString& code)
{
    ComPtr<ISqlDataConn> conn = GetConnection();
    Variant n;
    const HRESULT r =
        conn->TryQueryValue(Format(QStringLiteral("Select Count(1) From EWare Where SerialCode=%0:s  and IID<>%1:s;"),
                                   {conn->StrToSQL(code), conn->GuidToSQL(GetID())}),
                            n);
    // A failed query, a missing value and a count above zero all answer "exists". An unchecked
    // code is thus never reported as free.
    return r != S_OK || n.isNull() || n.toInt() != 0;
}

// Takes a row count as the first guess and then counts upward until a number is free. The number
// is not reserved: two users can be offered the same one, which is why the form tests it again
// before saving.
QString TWareElement::GenerateSerialCode()
{
    QString prefix;
    int style = 0;
    // The rule is stored under the name the numbering dialog writes, TWareElement. A missing rule,
    // an empty prefix or an unknown style all lead to plain numbers.
    const bool ruled = Option() && Option()->ReadAutoSNRule(QStringLiteral("TWareElement"), prefix, style) &&
                       !prefix.isEmpty() && style >= 0 && style < 3;
    qint64 n = 0;
    if (ruled) {
        ComPtr<ISqlDataConn> conn = GetConnection();
        Variant count;
        conn->TryQueryValue(Format(QStringLiteral("select Count(1) From EWare where SerialCode like %0:s escape '!';"),
                                   {conn->StrToSQL(LikePrefixPattern(prefix))}),
                            count);
        // With 12 codes that start with the prefix the first try is 13. The pattern ignores the
        // separator, so the count is only a starting point. If it could not be read, the hour of
        // the day plus one, 1 to 24, serves instead.
        n = (count.isNull() || !count.isNumeric() ? QTime::currentTime().hour() : count.toInt64()) + 1;
    } else {
        // Here the count itself is the first try: with 12 wares 0012 is tested, then 0013. A
        // negative count is raised to 0.
        n = std::max(0, CountRows(QStringLiteral("EWare")));
    }
    // Each pass tries a higher number, so the loop ends; a failed test counts
    // as taken.
    QString code = WareNumberText(ruled ? prefix : QString(), style, n);
    for (int guard = 0; SerialCodeExists(code) && guard < 100000; ++guard)
        code = WareNumberText(ruled ? prefix : QString(), style, ++n);
    return code;
}

namespace {
// To the cent, an exact half to the even cent.
Currency centsHalfEven(Currency amount)
{
    // In C++ the remainder has the sign of the amount, so down lies toward zero and the step below
    // must go away from zero on either side.
    const qint64 raw = amount.raw(), rest = raw % 100;
    qint64 down = raw - rest;
    const qint64 half = rest < 0 ? -rest : rest;
    // 1.2350 lies halfway above 123 cents, an odd number, and becomes 1.24; 1.2250 lies above 122
    // and stays 1.22. The test against zero also finds odd negative cents, whose remainder is -1.
    if (half > 50 || (half == 50 && (down / 100) % 2 != 0)) down += raw < 0 ? -100 : 100;
    return Currency::fromRaw(down);
}

// The connection whose failed figure read the user was last told of.
const void* g_figureFailureShown = nullptr;
}  // namespace

// Runs a query for one value and returns Null when there is none. Only a real failure, and only
// with report set, raises m_figureFailed; callers that combine several figures look at that flag
// afterwards, because Null alone does not tell the two cases apart.
Variant TWareElement::readFigure(const QString& sql, bool report)
{
    if (!GetAccountBook()) return Variant();
    ComPtr<ISqlDataConn> conn = GetConnection();
    Variant v;
    const HRESULT read = conn->TryQueryValue(sql, v);
    if (read == S_OK) return v;
    // No row is a figure's own default, not a failure.
    if (read == S_FALSE || !report) return Variant();
    // A figure that could not be read is not a zero: the user is told, once
    // per connection (a list of many wares would repeat it for every row).
    if (g_figureFailureShown != conn.get()) {
        g_figureFailureShown = conn.get();
        if (IProgram* program = Program())
            program->MessageBox(Format(QStringLiteral("读取配件 %s 的库存和价格数据失败，显示的数字不可信。\r\n\r\n"
                                                      "请检查数据库连接后刷新。"),
                                       {GetCaption()}),
                                program->GetCaption(), MB_ICONERROR);
    }
    // Set even when the message was held back, so every ware with a failed read knows that its
    // figures are incomplete.
    m_figureFailed = true;
    return Variant();
}

std::optional<Variant> TWareElement::figure(const QString& sql, bool report)
{
    const Variant v = readFigure(sql, report);
    // SQL's Sum, Max and Min over no rows still deliver a row, holding NULL. It arrives here as a
    // successful read and becomes "no figure", so the caller's fallback applies.
    if (v.isNull() || !v.isNumeric()) return std::nullopt;
    return v;
}

Currency TWareElement::GetStockAmount()
{
    // A ware without an ID has no journal lines, so the query is spared.
    if (GetID().isNull() || !GetAccountBook()) return Currency();
    const auto v = figure(WareStockSQL(GuidToSQL(GetID())));
    return v ? v->toCurrency() : Currency();
}

// The moving average price from the database, to two decimals, with the ware's purchase price as
// the fallback. GetCustPrice and GetPeriodCostPrice build on it.
Currency TWareElement::GetCostPrice()
{
    if (GetID().isNull() || !GetAccountBook()) return GetInPrice();
    // NULL: never bought and never closed, so the reference price stands; a
    // read that fails (the book lacks the function) is told like any figure.
    const auto v = figure(Format(QStringLiteral("Select dbo.Fn_QueryWare_MoveAvgPrice(%0:s);"), {GuidToSQL(GetID())}));
    return v ? RoundMoney(2, v->toCurrency()) : GetInPrice();
}

// The price stored when the period was closed; with no period given, or no price stored for it,
// the current cost price takes its place.
Currency TWareElement::GetPeriodCostPrice(const TGUID& period)
{
    if (period.isNull() || !GetAccountBook()) return GetCostPrice();
    const auto v =
        figure(Format(QStringLiteral("select PeriodPrice From P_WarePrice where PeriodIID=%0:s and WareIID=%1:s;"),
                      {GuidToSQL(period), GuidToSQL(GetID())}));
    return v ? v->toCurrency() : GetCostPrice();
}

// An empty date, with value 0, means that nothing was found; GetBestStock relies on that.
TDateTime TWareElement::dateFigure(const QString& sql)
{
    const Variant v = readFigure(sql);
    return v.isNull() ? TDateTime() : v.toDateTime();
}

// Shared path of the price and quantity figures. Placeholder %0 is the ware's ID and the entries
// of others follow from %1. They go into the statement as they are, so each must already be SQL
// text, as GuidToSQL and BetweenSQL deliver it.
Currency TWareElement::moneyFigure(const char* sql, Currency fallback, const QStringList& others)
{
    if (GetID().isNull() || !GetAccountBook()) return fallback;
    QList<Variant> args = {Variant(GuidToSQL(GetID()))};
    for (const QString& other : others) args << Variant(other);
    const auto v = figure(Format(QString::fromLatin1(sql), args));
    return v ? RoundMoney(4, v->toCurrency()) : fallback;
}

Currency TWareElement::GetInAmount(TDateTime from, TDateTime to)
{
    return moneyFigure("select Sum(Amount) From RWareIn where WareIID=%0:s and %1:s;", Currency(),
                       {BetweenSQL(QStringLiteral("VrDate"), from, to)});
}

Currency TWareElement::GetOutAmount(TDateTime from, TDateTime to)
{
    return moneyFigure("select Sum(Amount) From RWareOut where WareIID=%0:s and %1:s;", Currency(),
                       {BetweenSQL(QStringLiteral("VrDate"), from, to)});
}

TDateTime TWareElement::GetLastInDateByStoreRoom(const TGUID& storeRoom)
{
    if (!GetAccountBook()) return TDateTime();
    return dateFigure(
        Format(QStringLiteral("Select max(VrDate) From RWareIn Where WareIID=%0:s and StoreRoomIID=%1:s;"),
               {GuidToSQL(GetID()), GuidToSQL(storeRoom)}));
}

// The latest line is the one entered last, by EstablishTime, not the one with the latest voucher
// date. A purchase entered today with an earlier date therefore gives the price.
Currency TWareElement::GetLastInPrice()
{
    return moneyFigure("Select top 1 PerPrice From RWareIn Where WareIID=%0:s order by EstablishTime desc;",
                       GetInPrice());
}

Currency TWareElement::GetMaxInPrice()
{
    return moneyFigure("Select Max(PerPrice) From RWareIn Where WareIID=%0:s;", GetInPrice());
}

Currency TWareElement::GetMinInPrice()
{
    return moneyFigure("Select Min(PerPrice) From RWareIn Where WareIID=%0:s;", GetInPrice());
}

// Weighted by quantity: 2 sold at 10 and 8 sold at 15 give 140 / 10 = 14, where the plain mean of
// the two prices would be 12.5.
Currency TWareElement::GetAvgOutPrice()
{
    return moneyFigure("Select sum(PerPrice*Amount)/sum(Amount) From RWareOut Where WareIID=%0:s;", GetOutPrice());
}

Currency TWareElement::GetMaxOutPrice()
{
    return moneyFigure("Select Max(PerPrice) From RWareOut Where WareIID=%0:s;", GetOutPrice());
}

Currency TWareElement::GetMinOutPrice()
{
    return moneyFigure("Select min(PerPrice) From RWareOut Where WareIID=%0:s;", GetOutPrice());
}

Currency TWareElement::GetLastOutPrice()
{
    return moneyFigure("Select top 1 PerPrice From RWareOut Where WareIID=%0:s order by EstablishTime Desc;",
                       GetOutPrice());
}

// A first sale to this organisation finds no line and gets the retail price.
Currency TWareElement::GetLastOutPriceToOrgan(const TGUID& organ)
{
    return moneyFigure(
        "Select top 1 PerPrice  From RWareOut Where WareIID=%0:s and OrganIID=%1:s order by EstablishTime Desc;",
        GetOutPrice(), {GuidToSQL(organ)});
}

// Works out the price for one customer. PriceStyle picks the base and PriceRate is a percentage of
// it; without a customer the retail price is returned as it is, not rounded to the cent.
Currency TWareElement::GetCustPrice(const TGUID& cust)
{
    ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(GetAccountBook());
    ComPtr<ICustElement> found = book && !cust.isNull() ? book->GetCust(cust) : nullptr;
    auto* c = dynamic_cast<TCustElement*>(found.get());
    if (!c) return GetOutPrice();
    // The whole-number rate is scaled into a Currency so that the product is computed in fixed
    // decimals. A retail price of 200 at rate 85 gives 200 * 85 / 100 = 170.
    const Currency rate = Currency::fromRaw(qint64(c->Field(QStringLiteral("PriceRate")).toInt()) * Currency::kScale);
    const Currency hundred = Currency::fromRaw(100 * Currency::kScale);
    Currency price;
    switch (c->Field(QStringLiteral("PriceStyle")).toInt()) {
        case 1: price = RoundMoney(4, GetOutPrice() * rate / hundred); break;
        case 2: price = RoundMoney(4, GetCostPrice() * rate / hundred); break;
        case 3: price = RoundMoney(4, Field(QStringLiteral("AgentPrice")).toCurrency() * rate / hundred); break;
        // Any other style continues with the last price given to this customer, and the rate plays
        // no part.
        default: price = GetLastOutPriceToOrgan(cust); break;
    }
    // The price above has four decimals. Retail price 12.35 at rate 90 gives 11.1150, which is
    // exactly half a cent and goes to the even cent, 11.12.
    return centsHalfEven(price);
}

// Anything that changes the stock must lead here, or GetStockDistributionText goes on returning
// the old text.
int TWareElement::ResetCachedFigures()
{
    m_distribution.reset();
    m_figureFailed = false;
    return 0;
}

// Writes the stock by store room as a short text, a longer hint, or both; either pointer may be
// null. On an early return the outputs may be unset or incomplete, so callers must check
// m_figureFailed before using them.
void TWareElement::stockDistribution(QString* text, QString* hint)
{
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    auto* rooms = book ? dynamic_cast<TAllStoreRoom*>(query<ISqlCollection>(book->ResolvePath(kStoreRoomKindIID.toString())).get())
                       : nullptr;
    if (!rooms) return;
    ComPtr<IInterfaceList> items = rooms->GetItems();
    if (ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(static_cast<ISqlCollection*>(rooms)))
        if (!sync->IsSynchronized()) sync->Synchronize(0, nullptr);
    // The items are fetched again because the synchronisation may just have filled the list; the
    // count must come from after it.
    items = rooms->GetItems();
    const int count = items ? items->Count() : 0;
    // A room's stock is shown to a user who holds the stock right and has
    // the room in the range, as the stock lists are.
    ComPtr<IZelvoAccountElement> user = query<IZelvoAccountElement>(book->GetCurrentUser());
    // Without the stock right the hint shows the same zero line as a ware with no stock in the
    // rooms, and the text stays empty.
    if (!userHolds(this, KindID(TKind::Stock), 0)) {
        if (hint) *hint = Format(QStringLiteral("%s=%2d"), {QStringLiteral("库存*"), 0});
        return;
    }
    // With one room in the book there is nothing to distribute: the total stock is shown without a
    // room name, and a zero is shown as well.
    if (count == 1) {
        ComPtr<IStoreRoomElement> room = query<IStoreRoomElement>(items->Get(0));
        if (!room || (user && !user->IsStoreRoomAllowed(room->GetID()))) {
            if (hint) *hint = Format(QStringLiteral("%s=%2d"), {QStringLiteral("库存*"), 0});
            return;
        }
        const QString total = CurrToStr(GetStockAmount());
        if (text) *text = total;
        if (hint) *hint = Format(QStringLiteral("%s=%2s"), {QStringLiteral("库存"), total});
        return;
    }
    QStringList texts, hints;
    for (int i = 0; i < count; ++i) {
        ComPtr<IStoreRoomElement> room = query<IStoreRoomElement>(items->Get(i));
        // Rooms outside the user's range are left out silently, so the amounts shown need not add
        // up to GetStockAmount.
        if (!room || !user || !user->IsStoreRoomAllowed(room->GetID())) continue;
        const Currency stock = GetStockAmountByStoreRoom(room->GetID());
        // One failed room spoils the whole text: a list lacking a room would read as if that room
        // were empty.
        if (m_figureFailed) return;
        if (stock == Currency()) continue;
        const QString amount = CurrToStr(stock);
        // The text must fit a list cell and takes two characters of the room's name, so rooms that
        // begin alike look the same here.
        texts << Format(QStringLiteral("%s:%2s"), {room->GetCaption().left(2), amount});
        // Four full-width spaces are added before cutting to four characters, so shorter names are
        // padded and the amounts line up: a name of two characters gets two spaces.
        hints << Format(QStringLiteral("%s=%2s"), {(room->GetCaption() + QStringLiteral("　　　　")).left(4), amount});
    }
    if (text) *text = texts.join(QLatin1Char(','));
    if (hint)
        *hint = hints.isEmpty() ? Format(QStringLiteral("%s=%2d"), {QStringLiteral("库存*"), 0})
                                : hints.join(QStringLiteral("\r\n"));
}

QString TWareElement::GetStockDistributionText()
{
    // An empty text is a valid cached result too, which is why the member is optional instead of
    // being tested for emptiness.
    if (m_distribution) return *m_distribution;
    m_figureFailed = false;
    QString text;
    stockDistribution(&text, nullptr);
    // A text read in part is not kept: the next showing tries again.
    if (!m_figureFailed) m_distribution = text;
    return m_figureFailed ? QString() : text;
}

QString TWareElement::GetStockDistributionHint()
{
    // The flag is cleared first so that an earlier failure does not hide a hint that can now be
    // read. The hint is not cached and queries again on each call.
    m_figureFailed = false;
    QString hint;
    stockDistribution(nullptr, &hint);
    return m_figureFailed ? QString() : hint;
}

// The zero returned after a failed read looks like an empty room; stockDistribution tells them
// apart by m_figureFailed.
Currency TWareElement::GetStockAmountByStoreRoom(const TGUID& storeRoom)
{
    if (!GetAccountBook()) return Currency();
    const auto v = figure(WareStockSQL(GuidToSQL(GetID()), GuidToSQL(storeRoom)));
    return v ? v->toCurrency() : Currency();
}

namespace {
// Returns a template whose placeholders are ware, store room and date condition, in that order.
// The table name is joined in directly, so it has to be a fixed name from the code.
QString movedSQL(const char* table)
{
    return QStringLiteral("select Sum(Amount) From ") + QLatin1String(table) +
           QStringLiteral(" where WareIID=%0:s and  StoreRoomIID=%1:s and %2:s;");
}
}  // namespace

Currency TWareElement::GetOutAmountByStoreRoom(TDateTime from, TDateTime to, const TGUID& storeRoom)
{
    if (!GetAccountBook()) return Currency();
    const auto v = figure(Format(movedSQL("RWareOut"), {GuidToSQL(GetID()), GuidToSQL(storeRoom),
                                                        BetweenSQL(QStringLiteral("VrDate"), from, to)}));
    return v ? v->toCurrency() : Currency();
}

Currency TWareElement::GetInAmountByStoreRoom(TDateTime from, TDateTime to, const TGUID& storeRoom)
{
    if (!GetAccountBook()) return Currency();
    const auto v = figure(Format(movedSQL("RWareIn"), {GuidToSQL(GetID()), GuidToSQL(storeRoom),
                                                       BetweenSQL(QStringLiteral("VrDate"), from, to)}));
    return v ? v->toCurrency() : Currency();
}

TDateTime TWareElement::GetLastInDate()
{
    if (!GetAccountBook()) return TDateTime();
    return dateFigure(
        Format(QStringLiteral("Select max(VrDate) From RWareIn Where WareIID=%0:s;"), {GuidToSQL(GetID())}));
}

TDateTime TWareElement::GetFirstInDateByStoreRoom(const TGUID& storeRoom)
{
    if (!GetAccountBook()) return TDateTime();
    return dateFigure(
        Format(QStringLiteral("Select min(VrDate) From RWareIn Where WareIID=%0:s and StoreRoomIID=%1:s;"),
               {GuidToSQL(GetID()), GuidToSQL(storeRoom)}));
}

// Derives the advisable stock of a room from what left it during the last kWareStockCycle months,
// counted back from the book's business date.
Currency TWareElement::GetBestStock(const TGUID& storeRoom)
{
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    if (!book) return Currency();
    const TDateTime firstOut =
        dateFigure(Format(QStringLiteral("Select min(VrDate) From RWareOut Where WareIID=%0:s and StoreRoomIID=%1:s;"),
                          {GuidToSQL(GetID()), GuidToSQL(storeRoom)}));
    // Nothing has ever left this room, so there is no consumption to reckon with and the result is
    // zero.
    if (firstOut.value == 0) return Currency();
    const TDateTime end = book->GetBusinessDate();
    const TDateTime start = IncMonthKeepTime(end, -kWareStockCycle);
    return BestStockOf(firstOut, start, end, GetOutAmountByStoreRoom(start, end, storeRoom));
}

// Collects the figures and leaves the judgement to StockStateOf. Each call runs several queries,
// which matters when it is used for every row of a list.
int TWareElement::GetStockState(const TGUID& storeRoom)
{
    return StockStateOf(GetBestStock(storeRoom), GetStockAmountByStoreRoom(storeRoom), GetLastInDate(),
                        GetFirstInDateByStoreRoom(storeRoom), Now());
}

QString TWareElement::GetLinkHtml()
{
    // A ware is named by its serial code; one without (a row written
    // outside the program) by its name.
    const QString code = GetSerialCode();
    return ElementPageLink(static_cast<IHrefElement*>(this), code.trimmed().isEmpty() ? GetCaption() : code,
                           GetDescription());
}

// --- the card and its links ---------------------------------------------------------------

namespace {
constexpr TGUID kInPriceRightsIID = KindID(TKind::InPrices);
constexpr TGUID kOutStoreRoomRights = KindID(TKind::Outbound);
constexpr TGUID kInStoreRoomRights = KindID(TKind::Inbound);
constexpr TGUID kMoveWareRights = KindID(TKind::Transfers);
}  // namespace

// Builds the card from what the current user may see: each price needs its own right and is left
// out, label included, when it is missing.
Variant TWareElement::GetPageData()
{
    QString prices;
    if (userHolds(this, kOutPriceRightsIID, 1))
        prices += Format(QStringLiteral("参考销价:%s"), {FormatMoneyTenThousands(GetOutPrice())});
    if (userHolds(this, kInPriceRightsIID, 1))
        prices += Format(QStringLiteral("参考进价:%s"), {FormatMoneyTenThousands(GetInPrice())});
    QStringList links;
    // The ledger link only for a user who may open a ledger at all.
    if (userHolds(this, kOutStoreRoomRights, 0)) links << CardLink(CardAddress(GetHref(), "C_A"), QStringLiteral("往来明细"));
    // The last parts of these addresses are the words Resolve compares with, in any case of
    // letters.
    links << CardLink(CardAddress(GetHref(), "PRICEGUIDE"), QStringLiteral("价格参考"))
          << CardLink(CardAddress(GetHref(), "Distribution"), QStringLiteral("库存分布"));
    // The card receives the texts by position only. The price text keeps its place even when it is
    // empty, so the fields after it do not move up.
    const QStringList texts = {FieldText(QStringLiteral("SerialCode")),        FieldText(QStringLiteral("WareName")),
                               FieldText(QStringLiteral("Manufacturer_Name")), prices,
                               FieldText(QStringLiteral("OtherDeploy")),       FieldText(QStringLiteral("ApplyFor")),
                               FieldText(QStringLiteral("Comments"))};
    return Variant(FillCard(CardTemplate("Ware.htm"), texts, {links.join(QStringLiteral("  ")), QString()}));
}

// Answers the part of a path that follows the ware. The words are searched for inside the part, in
// this order, so a part holding several of them goes to the first match.
ComPtr<IInterface> TWareElement::Resolve(const QString& part)
{
    m_lastUse = GetTickCount();
    ComPtr<ISqlAccountBookElement> sqlBook = GetAccountBook();
    ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(sqlBook);
    if (!book) return nullptr;
    const QString p = part.toUpper();
    IWareElement* self = this;
    if (p.contains(QLatin1String("PRICEGUIDE"))) return book->GetPriceGuide(self, nullptr, TGUID());
    if (p.contains(QLatin1String("DISTRIBUTION"))) return book->GetWareDistribution(self);
    if (!p.contains(QLatin1String("C_A"))) return nullptr;
    // The card hides this link without the right, but a path can also be typed or stored, so the
    // right is asked again here.
    if (!userHolds(this, kOutStoreRoomRights, 0)) return nullptr;
    // The full ledger mixes purchases, sales and transfers, so it takes all three rights. A user
    // with the outbound right alone gets the list of outbound lines instead.
    if (userHolds(this, kInStoreRoomRights, 0) && userHolds(this, kMoveWareRights, 0)) return book->GetWareLedger(self);
    TZelvoListArgs args;
    args.Ware = self;
    ComPtr<IInterface> outbound = MakeZelvoList(QStringLiteral("TC_AOutWareCollection"), args);
    // The list is made by name and does not know the book yet; it has to be given one before it is
    // returned.
    if (ComPtr<IAccountBookSyntax> bind = query<IAccountBookSyntax>(outbound)) bind->SetAccountBook(sqlBook.get());
    return outbound;
}

quint32 TWareElement::GetColumnFlags(int column)
{
    const quint32 flags = TBasicElement::GetColumnFlags(column);
    // Without the retail-price right the price cell is empty and says so.
    if (column == kPriceListColumn && !userHolds(this, kOutPriceRightsIID, 1))
        return kMaskedPriceFlag | (flags & kDisabledCellFlag);
    return flags;
}

namespace {
// A static inside the function exists from the first call on, so commands can be registered during
// program start-up whatever the order of initialisation.
TWareStockCommands& stockCommands()
{
    static TWareStockCommands commands;
    return commands;
}
}  // namespace

void RegisterWareStockCommands(TWareStockCommands commands) { stockCommands() = std::move(commands); }

int TWareElement::GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange)
{
    const int r = TBasicElement::GetMenuItems(items, kind, onChange);
    const TWareStockCommands& commands = stockCommands();
    // The commands come as a pair: unless both are registered, the menu stays as the base class
    // built it.
    if (!commands.SetStockPositions || !commands.AdjustStock) return r;
    // The click handlers hold this pointer instead of a bare this, so the ware is still there when
    // the item is clicked later.
    ComPtr<TWareElement> self(this);
    auto command = [&](const char* caption, const std::function<int(TWareElement*)>& run) {
        TMenuItem item;
        item.Caption = QString::fromUtf8(caption);
        item.OnClick = [self, run, onChange](TMenuItem&) {
            // Result 0 means the command went through; after any other result the list is not told
            // to refresh.
            if (run(self.get()) == 0 && onChange) onChange();
        };
        return item;
    };
    items << TMenuItem::separator() << TMenuItem::separator()
          << command("设置仓位(&L)", commands.SetStockPositions) << command("调整库存数量(&A)", commands.AdjustStock);
    return r;
}

// The path begins with the wares' manager, not with the ware's type GUID.
QString TWareElement::GetHref() { return FormatItemPath(kWaresIID, GetID()); }

// Index n stands for bit n of the hold mask that PrepareNew reads, so the order here must not
// change on its own.
QString TWareElement::GetHoldCaption(int index)
{
    switch (index) {
    case 0: return QStringLiteral("自动生成配件编号");
    case 1: return QStringLiteral("保持产地");
    case 2: return QStringLiteral("保持车型");
    case 3: return QStringLiteral("保持单位");
    default: return QString();
    }
}
