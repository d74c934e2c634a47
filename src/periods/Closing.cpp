#include "periods/Closing.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <QDate>

#include "core/DateTime.h"
#include "core/Format.h"
#include "core/TextUtils.h"
#include "data/VoucherKind.h"
#include "interfaces/KindCatalogue.h"
#include "db/DbTypes.h"
#include "db/Routines.h"

using plat::db::ProcedureArgs;
using plat::db::Session;

namespace {

TGUID guidArg(const ProcedureArgs& args, const char* name)
{
    const Variant v = plat::db::procedureArg(args, QString::fromLatin1(name));
    TGUID id;
    if (v.isNull() || !TryStringToGUID(v.toString(), id) || id.isNull())
        throw plat::db::DbError(QStringLiteral("Pro_Build_Period needs @%1.").arg(QString::fromLatin1(name)));
    return id;
}

double num(const Variant& v) { return v.isNull() ? 0.0 : v.toDouble(); }
double round4(double v) { return std::round(v * 10000.0) / 10000.0; }

// Tables stamped besides the registered voucher kinds' own.
QStringList& extraTables()
{
    static QStringList tables{QStringLiteral("RWareIn"), QStringLiteral("RWareOut")};
    return tables;
}

bool hasPeriodColumn(const TVoucherKind* kind)
{
    return !kind->Table.isEmpty() &&
           std::any_of(kind->Columns.begin(), kind->Columns.end(), [](const TVoucherColumn& c) {
               return c.Name.compare(QLatin1String("PeriodIID"), Qt::CaseInsensitive) == 0;
           });
}

// The stock journal, the tables added by hand, then every registered
// voucher kind's table that carries a PeriodIID.
QStringList stampedTables()
{
    QStringList tables = extraTables();
    for (const TVoucherKind* kind : TKindRegistry<TVoucherKind>::Kinds())
        if (hasPeriodColumn(kind) && !tables.contains(kind->Table, Qt::CaseInsensitive)) tables << kind->Table;
    return tables;
}

// One column of a period balance row: the figure, and whether it adds to
// the balance (a sale, a purchase) or takes from it (a receipt, a payment).
// A figure no registered kind gives stays 0.
struct TBalanceFigure {
    TPeriodFigure figure;
    bool adds;
};

// The valid vouchers of the kinds giving these figures that `where` picks,
// as rows of (counterpart, balance change, then one column per figure,
// whether the row is the counterpart's business of the closed months - then
// it counts in no figure - and 0 as the opening balance).
QString figureRows(const QList<TBalanceFigure>& figures, const QString& where, bool closedMonths)
{
    QString text;
    QStringList seen;
    for (const TVoucherKind* kind : TKindRegistry<TVoucherKind>::Kinds()) {
        const auto of = std::find_if(figures.begin(), figures.end(),
                                     [kind](const TBalanceFigure& f) { return f.figure == kind->PeriodFigure; });
        if (of == figures.end() || !hasPeriodColumn(kind) || seen.contains(kind->Table, Qt::CaseInsensitive)) continue;
        seen << kind->Table;
        const QString a = kind->PeriodAmount;
        QStringList columns{kind->PeriodCounterpart + QStringLiteral(" as K"),
                            (of->adds ? a : QStringLiteral("-") + a) + QStringLiteral(" as R")};
        for (int i = 0; i < figures.size(); ++i)
            columns << QStringLiteral("%1 as F%2").arg(!closedMonths && &figures[i] == &*of ? a : QStringLiteral("0")).arg(i + 1);
        columns << (closedMonths ? QStringLiteral("1 as H") : QStringLiteral("0 as H")) << QStringLiteral("0 as O");
        text += Format(QStringLiteral(" union all select %s From %s where %s and Status>=0 and %s is not NULL"),
                       {columns.join(QStringLiteral(", ")),
                        kind->PeriodFigureSource.isEmpty() ? kind->Table : kind->PeriodFigureSource,
                        QString(where).replace(QLatin1String("${COUNTERPART}"), kind->PeriodCounterpart),
                        kind->PeriodCounterpart});
    }
    return text;
}

// Where a closing's balances are kept: the table, its counterpart and
// balance columns and the opening balance the balance includes; and where
// the counterparts keep their opening balance.
struct TBalanceTables {
    const char* counterparts;
    const char* opening;
    const char* carried;
    const char* carriedKey;
    const char* carriedBalance;
    const char* carriedOpening;
};

// One period balance per counterpart, as of the month's end: the balance
// the prior closing froze plus the month's vouchers, so a closing reads
// one month whatever the book's age (a month of a closed period takes no
// change any more). The opening balance is the counterpart's record and
// may be edited after a closing: the frozen balance gives back the opening
// balance it included (a row of an earlier build kept none: the opening
// balance as it is now) and the current one is added, so the balance stays
// the running one. A counterpart keeps its row from its first one on, so
// one without a row of the prior closing owed nothing at its end and starts
// from its opening balance, as every counterpart does at the first closing;
// where its opening balance is not 0 (set later, or a row left out by a
// closing of an earlier build) its vouchers of the closed months are added
// to it. The month's own figures beside it. Written as (period,
// counterpart, balance, one value per figure, the opening balance included)
// by the insert text; a counterpart that never had anything gets no row.
void writeBalances(Session& s, const TBalanceTables& t, const QList<TBalanceFigure>& figures, const QString& insert,
                   const QString& period, bool hasPrior, const QString& prior)
{
    const auto& L = s.literals();
    QStringList sums{QStringLiteral("K"), QStringLiteral("sum(R)")}, zeros;
    for (int i = 1; i <= figures.size(); ++i) {
        sums << QStringLiteral("sum(F%1)").arg(i);
        zeros << QStringLiteral("0 as F%1").arg(i);
    }
    sums << QStringLiteral("max(H)") << QStringLiteral("sum(O)");
    const QString counterparts = QString::fromLatin1(t.counterparts), opening = QString::fromLatin1(t.opening),
                  carriedKey = QString::fromLatin1(t.carriedKey);
    // Per counterpart: balance, figures, whether it keeps a row, opening.
    std::map<QString, QList<double>> balances;
    const int held = figures.size() + 2;
    auto add = [&](const QString& sql) {
        auto c = s.query(sql);
        while (c->next()) {
            QList<double>& b = balances[c->value(0).toString().toUpper()];
            b.resize(held + 1);
            for (int i = 1; i <= held + 1; ++i)
                b[i - 1] = i == held ? std::max(b[i - 1], num(c->value(i))) : b[i - 1] + num(c->value(i));
        }
    };
    add(Format(QStringLiteral("select %0:s From (select IID as K, coalesce(%1:s,0) as R, %2:s, 0 as H, coalesce(%1:s,0) as O "
                              "From %3:s where coalesce(%1:s,0)<>0%4:s) t group by K;"),
               {sums.join(QStringLiteral(", ")), opening, zeros.join(QStringLiteral(", ")), counterparts,
                figureRows(figures, QStringLiteral("unlikely(PeriodIID=%1)").arg(period), false)}));
    // The prior closing's balances, read on their own off their index rather
    // than joined to the month's rows, where each would be looked up in the
    // counterparts' table and sorted with them: the frozen balance less the
    // opening balance it included - where it kept none, the opening balance
    // as it is now, which the read above gave. A row without a balance adds
    // nothing to it.
    if (hasPrior) {
        auto c = s.query(Format(QStringLiteral("select %s, %s, %s From %s where unlikely(PeriodIID=%s);"),
                                {carriedKey, QString::fromLatin1(t.carriedBalance), QString::fromLatin1(t.carriedOpening),
                                 QString::fromLatin1(t.carried), prior}));
        while (c->next()) {
            QList<double>& b = balances[c->value(0).toString().toUpper()];
            b.resize(held + 1);
            const Variant balance = c->value(1), included = c->value(2);
            if (!balance.isNull()) b[0] += balance.toDouble() - (included.isNull() ? b[held] : included.toDouble());
            b[held - 1] = 1;
        }
    }
    // An opening balance but no row of the prior closing: its closed
    // business, read by counterpart.
    QStringList late;
    for (const auto& [k, b] : balances)
        if (hasPrior && b[held - 1] == 0 && std::abs(b[held]) >= 0.00005) late << L.guid(StringToGUID(k));
    if (!late.isEmpty())
        add(Format(QStringLiteral("select %0:s From (%1:s) t group by K;"),
                   {sums.join(QStringLiteral(", ")),
                    figureRows(figures,
                               Format(QStringLiteral("PeriodIID is not NULL and PeriodIID<>%s and ${COUNTERPART} in (%s)"),
                                      {period, late.join(QLatin1Char(','))}),
                               true)
                        .mid(QStringLiteral(" union all ").size())}));
    for (const auto& [k, b] : balances) {
        QList<Variant> values{period, L.guid(StringToGUID(k))};
        bool any = b[held - 1] > 0;
        for (int i = 0; i < held - 1; ++i) {
            const double v = round4(b[i]);
            any = any || std::abs(v) >= 0.00005;
            values << L.number(v);
        }
        values << L.number(round4(b[held]));
        if (any) s.execute(Format(insert, values));
    }
}

// Key of a result row's first columns as text.
QString key(const plat::db::Cursor& c, int n)
{
    QStringList parts;
    for (int i = 0; i < n; ++i) parts << c.value(i).toString().toUpper();
    return parts.join(QLatin1Char('|'));
}

// Every voucher kind of the catalogue takes part in a closing: one the
// program has not registered would leave its vouchers out of the month
// without a word, so the closing refuses to run.
void requireEveryVoucherKind()
{
    const QList<const TVoucherKind*> kinds = TKindRegistry<TVoucherKind>::Kinds();
    for (const TKindRow& row : KindRows()) {
        if (row.Family != TKindFamily::Voucher || !row.Built) continue;
        const bool registered =
            std::any_of(kinds.begin(), kinds.end(), [&row](const TVoucherKind* k) { return k->KindIID == row.ID; });
        if (!registered)
            throw plat::db::DbError(QStringLiteral("The voucher kind %1 is not registered; the month is not closed.")
                                        .arg(QString::fromUtf8(row.Caption)));
    }
}

void buildPeriod(Session& s, const ProcedureArgs& args)
{
    // A closing is all or nothing and takes as long as the book's months
    // make it: the usual command time-out would undo it at every try once
    // the book has aged past it, and it is the one way to close the month.
    s.liftTimeout();
    requireEveryVoucherKind();
    const auto& L = s.literals();
    const TGUID period = guidArg(args, "PeriodIID");
    const QDate ym = QDate::fromString(plat::db::procedureArg(args, QStringLiteral("YM")).toString().left(10),
                                       QStringLiteral("yyyy-MM-dd"));
    if (!ym.isValid()) throw plat::db::DbError(QStringLiteral("Pro_Build_Period needs @YM."));
    const QDate next = QDate(ym.year(), ym.month(), 1).addMonths(1);
    const QString p = L.guid(period);
    const QString before = L.dateTime(EncodeDate(next.year(), next.month(), 1));
    // Asked inside the closing's own transaction (write transactions take
    // turns on both engines), not only by the wizard before it: of two users
    // closing at once the second finds the first's period here. A month
    // closed already, or one before the newest closed month, has nothing
    // left to take in.
    const QString first = L.dateTime(EncodeDate(ym.year(), ym.month(), 1));
    if (num(s.queryValue(Format(QStringLiteral("select Count(1) From P_Period where YM>=%s;"), {first}))) > 0)
        throw plat::db::DbError(QStringLiteral("该月度 已经结帐。"));
    // The newest period so far (this one's row is inserted after the call).
    const Variant priorValue = s.queryValue(QStringLiteral("select top 1 IID From P_Period order by EstablishTime desc;"));
    TGUID priorID;
    const bool hasPrior = !priorValue.isNull() && TryStringToGUID(priorValue.toString(), priorID);
    const QString prior = L.guid(priorID);

    // The month's rows are found through the tables' PeriodIID indexes
    // (unlikely(): a few rows of many), whatever statistics the book holds:
    // statistics gathered while the book was young, every row unclosed, make
    // those indexes look useless, and the month would be sought in a scan of
    // every row of the book's years instead. So are the prior closing's rows
    // of the period tables: statistics gathered after the first closings
    // give each period half of them, and years later the prior month's
    // stock would be sought in a scan of every month's.
    for (const QString& t : stampedTables())
        s.execute(Format(QStringLiteral("update %s set PeriodIID=%s where unlikely(PeriodIID is NULL) and VrDate<%s;"),
                         {t, p, before}));

    // Period-end stock per store room and ware: carried over, in, out; and
    // of it what the prior closing carried over, with its value, which the
    // cost price per ware starts from. The prior stock is read once for both.
    struct Ware { double priorNum = 0, priorSum = 0, priorPrice = 0, inNum = 0, inSum = 0; QString id; };
    std::map<QString, Ware> wares;
    struct Stock { QString room, ware; double amount; };
    std::vector<Stock> stock;
    {
        auto c = s.query(Format(
            QStringLiteral("select StoreRoomIID, WareIID, sum(Q), sum(P), sum(V), max(H) From ("
                           "select StoreRoomIID, WareIID, Amount as Q, Amount as P, Amount*PeriodPrice as V, 1 as H "
                           "From P_WareStorage where unlikely(PeriodIID=%s) "
                           "union all select StoreRoomIID, WareIID, Amount, 0, 0, 0 From RWareIn where unlikely(PeriodIID=%s) "
                           "union all select StoreRoomIID, WareIID, -Amount, 0, 0, 0 From RWareOut where unlikely(PeriodIID=%s)) t "
                           "group by StoreRoomIID, WareIID order by StoreRoomIID, WareIID;"),
            {prior, p, p}));
        while (c->next()) {
            const QString ware = c->value(1).toString();
            if (num(c->value(5)) > 0) {
                Ware& w = wares[ware.toUpper()];
                w.id = ware;
                w.priorNum += num(c->value(3));
                w.priorSum += num(c->value(4));
            }
            stock.push_back({c->value(0).toString(), ware, num(c->value(2))});
        }
    }
    // Cost price per ware.
    if (hasPrior) {
        auto c = s.query(Format(QStringLiteral("select WareIID, PeriodPrice From P_WarePrice where unlikely(PeriodIID=%s);"), {prior}));
        while (c->next()) {
            Ware& w = wares[key(*c, 1)];
            w.id = c->value(0).toString();
            w.priorPrice = num(c->value(1));
        }
    }
    {
        auto c = s.query(Format(QStringLiteral("select WareIID, sum(Amount), sum(Amount*PerPrice) From RWareIn "
                                               "where unlikely(PeriodIID=%s) group by WareIID;"), {p}));
        while (c->next()) {
            Ware& w = wares[key(*c, 1)];
            w.id = c->value(0).toString();
            w.inNum = num(c->value(1));
            w.inSum = num(c->value(2));
        }
    }
    std::map<QString, double> price;
    // The price rows' keys share one random stem and count up in their last
    // group: the closing's rows stand together in the key's index, where
    // fresh random keys would each change another page of it, more of them
    // the more months the book holds.
    const QString stem = TGUID::create().toString().left(25);
    int row = 0;
    for (auto& [k, w] : wares) {
        const double n = w.priorNum + w.inNum;
        const double cost = std::abs(n) > 1e-9 ? round4((w.priorSum + w.inSum) / n) : w.priorPrice;
        price[k] = cost;
        const TGUID id = StringToGUID(stem + QStringLiteral("%1}").arg(++row, 12, 16, QLatin1Char('0')).toUpper());
        s.execute(Format(QStringLiteral("insert into P_WarePrice(IID,PeriodIID,WareIID,PeriodPrice,InSum,InNum,"
                                        "PriorPeriodStorageNum,PriorPeriodStorageSum) values (%s,%s,%s,%s,%s,%s,%s,%s);"),
                         {L.guid(id), p, L.guid(StringToGUID(w.id)), L.number(cost), L.number(round4(w.inSum)),
                          L.number(w.inNum), L.number(w.priorNum), L.number(round4(w.priorSum))}));
    }

    // An outbound voucher's cost at the period's prices, read by its lists
    // once the voucher is closed: its lines by the voucher, each line's price
    // by its ware (a join leaves the engine free to read every price of the
    // period for each voucher instead).
    if (stampedTables().contains(QStringLiteral("V_OutStoreRoom"), Qt::CaseInsensitive))
        s.execute(Format(QStringLiteral("update V_OutStoreRoom set PeriodAmount=(select coalesce(sum(o.Amount*(select "
                                        "w.PeriodPrice From P_WarePrice w where w.PeriodIID=%0:s and w.WareIID=o.WareIID)),0) "
                                        "From RWareOut o where o.VIID=V_OutStoreRoom.IID) where unlikely(PeriodIID=%0:s);"),
                         {p}));

    // The period-end stock rows, at the period's prices.
    {
        QStringList rows;
        int frequency = 0;
        for (const Stock& r : stock) {
            if (std::abs(r.amount) < 1e-9) continue;
            const QString room = L.guid(StringToGUID(r.room));
            const QString ware = L.guid(StringToGUID(r.ware));
            const auto it = price.find(r.ware.toUpper());
            rows << Format(QStringLiteral("insert into P_WareStorage(PeriodIID,StoreRoomIID,WareIID,Amount,PeriodPrice,"
                                          "Frequency) values (%s,%s,%s,%s,%s,%d);"),
                           {p, room, ware, L.number(r.amount), L.number(it == price.end() ? 0.0 : it->second), ++frequency})
                 << Format(QStringLiteral("insert into LStoreRoomStockDetailLog(PeriodIID,StoreRoomIID,WareIID) "
                                          "values (%s,%s,%s);"), {p, room, ware});
        }
        for (const QString& r : rows) s.execute(r);
    }

    // Receivables per customer: the opening receivable, plus sales and
    // repair charges, less receipts for goods and for service; payables per
    // provider: the opening payable, plus inbound, less payments. Void and
    // draft vouchers owe nothing.
    writeBalances(s, {"ECust", "InitReceiveAble", "P_CustReceiveAble", "CustIID", "PeriodReceiveAble", "InitReceiveAble"},
                  {{TPeriodFigure::CustomerSales, true},
                   {TPeriodFigure::CustomerReceipts, false},
                   {TPeriodFigure::CustomerServiceReceipts, false},
                   {TPeriodFigure::CustomerService, true}},
                  QStringLiteral("insert into P_CustReceiveAble(PeriodIID,CustIID,PeriodReceiveAble,PeriodSaleAmount,"
                                 "PeriodReceiveAmount,PeriodSrvReceiveAmount,PeriodSrvAmount,InitReceiveAble) "
                                 "values (%s,%s,%s,%s,%s,%s,%s,%s);"),
                  p, hasPrior, prior);
    writeBalances(s, {"EProvider", "PayAble", "P_ProviderPayAble", "ProviderIID", "PeriodPayAble", "InitPayAble"},
                  {{TPeriodFigure::ProviderInbound, true}, {TPeriodFigure::ProviderPayments, false}},
                  QStringLiteral("insert into P_ProviderPayAble(PeriodIID,ProviderIID,PeriodPayAble,PeriodInAmount,"
                                 "PeriodPayAmount,InitPayAble) values (%s,%s,%s,%s,%s,%s);"),
                  p, hasPrior, prior);
}

void cancelPeriod(Session& s, const ProcedureArgs&)
{
    // As long as the closing it undoes.
    s.liftTimeout();
    const Variant newest = s.queryValue(QStringLiteral("select top 1 IID From P_Period order by EstablishTime desc;"));
    TGUID id;
    if (newest.isNull() || !TryStringToGUID(newest.toString(), id))
        throw plat::db::DbError(QStringLiteral("There is no closed month to reopen."));
    const QString p = s.literals().guid(id);
    for (const char* t : {"P_WareStorage", "P_WarePrice", "P_CustReceiveAble", "P_ProviderPayAble",
                          "LStoreRoomStockDetailLog"})
        s.execute(Format(QStringLiteral("delete From %s where unlikely(PeriodIID=%s);"), {QString::fromLatin1(t), p}));
    if (stampedTables().contains(QStringLiteral("V_OutStoreRoom"), Qt::CaseInsensitive))
        s.execute(Format(QStringLiteral("update V_OutStoreRoom set PeriodAmount=NULL where unlikely(PeriodIID=%s);"), {p}));
    for (const QString& t : stampedTables())
        s.execute(Format(QStringLiteral("update %s set PeriodIID=NULL where unlikely(PeriodIID=%s);"), {t, p}));
    s.execute(Format(QStringLiteral("delete From P_Period where IID=%s;"), {p}));
}

}  // namespace

void AddPeriodStampedTable(const QString& table)
{
    if (!extraTables().contains(table, Qt::CaseInsensitive)) extraTables() << table;
}

QStringList PeriodStampedTables() { return stampedTables(); }

void RegisterClosingProcedures()
{
    plat::db::registerProcedure(QStringLiteral("Pro_Build_Period"), buildPeriod);
    plat::db::registerProcedure(QStringLiteral("Pro_Cancel_Period"), cancelPeriod);
}

void UnregisterClosingProcedures()
{
    plat::db::unregisterProcedure(QStringLiteral("Pro_Build_Period"));
    plat::db::unregisterProcedure(QStringLiteral("Pro_Cancel_Period"));
}
