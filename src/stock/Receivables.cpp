/*
 * Shows what customers owe and what is owed to providers, as live balances or as those of a closed
 * period. Four TBalanceSide descriptions hold all that differs: statement, captions, columns and
 * the signs of the figures. A TBalanceList runs its side's statement and turns each result row
 * into a TBalanceRow, which computes its cells from up to five figures and fetches the counterpart
 * when a cell needs it. TReceiveAbleManager is the node that offers the two live lists, each under
 * its own report right. Lists and rows share the side objects, which are built once and told apart
 * by address.
 */
#include "stock/Receivables.h"

#include <algorithm>

#include "basic/cust/CustElement.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "product/ZelvoLookups.h"

using namespace stock;

// What a balance cell shows.
// Opening: Figure 0 less the signed movements; Month: the period's month.
enum class TBalanceCell { Name, Phone, Address, Path, Staff, Figure, Difference, Total, Opening, Month };

// One column of a side: Cell says how GetColumnValue() gets the value, Figure which of the row's
// figures it starts from.
struct TBalanceColumn {
    const char* Caption;
    TBalanceCell Cell;
    // Figure: the figure's index; Difference: the first of the two.
    int Figure;
    quint32 Flags;
    // A column not shown keeps its place and value; GetColumnOption() merely answers -1 for it.
    bool Shown;
    // The title of a cell that is no link.
    const char* Title;
};

// Statement, columns and signs belong together: the place of a field in the select list fixes its
// figure index, which the other two refer to. Changing the order of the fields means changing all
// three.
struct TBalanceSide {
    TGUID ID;
    // The number under the report rights that LoadData() checks before it offers the list.
    int Right;
    // A period side's caption and description take the month caption, its
    // statement the period's IID.
    QString Caption, Description, ListSQL;
    // The counterpart's name column in its record.
    QString NameField;
    QList<TBalanceColumn> Columns;
    // The figures' signs in the total.
    int Signs[5];
};

namespace {

using B = TBalanceCell;

TBalanceSide receivables()
{
    TBalanceSide s;
    s.ID = TGUID::literal("{CBA1C5DE-26EF-42C1-AF50-CB48EF0CDCCE}");
    s.Right = 0;
    s.Caption = QStringLiteral("客户应收账款分析");
    s.Description = QStringLiteral("应收");
    // The first field is the counterpart, the rest become figures from 0 on: InitReceiveAble is
    // figure 0, SaleOutAmount 1 and SrvReceivedAmount 4.
    s.ListSQL = QStringLiteral(
        "select  Cust_IID,InitReceiveAble,SaleOutAmount,SaleReceivedAmount,SrvAmount,SrvReceivedAmount From "
        "R_CustReceiveAble");
    s.NameField = QStringLiteral("CustName");
    s.Columns = {{"客户名称", B::Name, 0, ListCell::Text | ListCell::Link, true, nullptr},
                 {"客户电话", B::Phone, 0, ListCell::Text, false, "客户电话"},
                 {"客户地址", B::Address, 0, ListCell::Text, false, "客户地址"},
                 {"客户路径", B::Path, 0, ListCell::Text, true, "客户路径"},
                 {"销售经办人", B::Staff, 0, ListCell::Text, false, "销售经办人"},
                 {"期初应收", B::Figure, 0, ListCell::SummedMoney, true, "期初应收"},
                 {"销售出库", B::Figure, 1, ListCell::SummedMoney | ListCell::Link, true, nullptr},
                 {"销售收款", B::Figure, 2, ListCell::SummedMoney | ListCell::Link, true, nullptr},
                 {"销售应收", B::Difference, 1, ListCell::SummedMoney, true, "销售应收金额"},
                 {"维修金额", B::Figure, 3, ListCell::SummedMoney, true, "维修单金额"},
                 {"维修收款", B::Figure, 4, ListCell::SummedMoney, true, "维修收款金额"},
                 {"维修应收", B::Difference, 3, ListCell::SummedMoney, true, "维修应收金额"},
                 {"合计应收", B::Total, 0, ListCell::SummedMoney, true, "合计应收"}};
    // Opening balance, sales and repairs add to the debt, receipts lower it: 100 + 300 - 200 + 50
    // - 20 gives a total of 230.
    const int signs[5] = {1, 1, -1, 1, -1};
    std::copy(std::begin(signs), std::end(signs), s.Signs);
    return s;
}

TBalanceSide payables()
{
    TBalanceSide s;
    s.ID = TGUID::literal("{831EADBF-8629-4629-8A9E-379598F9F68B}");
    s.Right = 1;
    s.Caption = QStringLiteral("供货商应付账款分析");
    s.Description = QStringLiteral("应付");
    s.ListSQL = QStringLiteral(
        "select Provider_IID,InitPayAble,OrderInAmount,OrderPayedAmount,InInvoiceAmount From R_ProviderPayAble");
    s.NameField = QStringLiteral("ProviderName");
    // The staff column's figure of -1 makes GetColumnValue() leave the cell empty; only a
    // customer's staff is looked up.
    s.Columns = {{"供货商名称", B::Name, 0, ListCell::Text | ListCell::Link, true, nullptr},
                 {"供货商电话", B::Phone, 0, ListCell::Text, false, "供货商电话"},
                 {"供货商地址", B::Address, 0, ListCell::Text, false, "供货商地址"},
                 {"供货商路径", B::Path, 0, ListCell::Text, true, "供货商路径"},
                 {"订货经办人", B::Staff, -1, ListCell::Text, false, "订货经办人"},
                 {"期初应付", B::Figure, 0, ListCell::SummedMoney, true, "期初应付"},
                 {"订购入库", B::Figure, 1, ListCell::SummedMoney, true, "订货金额"},
                 {"付款金额", B::Figure, 2, ListCell::SummedMoney, true, "付款金额"},
                 {"进项票金额", B::Figure, 3, ListCell::SummedMoney, true, "进项票金额"},
                 {"合计应付", B::Total, 0, ListCell::SummedMoney, true, "合计应付"}};
    // The invoice amount, figure 3, has sign 0: it has a column but does not count in the total.
    // With 100 opening, 500 received, 400 paid and 300 invoiced, the total is 200. The statement
    // yields no figure 4.
    const int signs[5] = {1, 1, -1, 0, 0};
    std::copy(std::begin(signs), std::end(signs), s.Signs);
    return s;
}

// In a period side figure 0 is the balance at the period's end, not its start. The last money
// column shows it as it is, and the opening balance is worked back from it by Opening().
TBalanceSide periodReceivables()
{
    TBalanceSide s;
    s.ID = TGUID::literal("{5C0E7B41-2D8A-4F7B-9E36-8A1F4C2D9B70}");
    s.Right = 0;
    s.Caption = QStringLiteral("客户应收账款分析 (%s)");
    s.Description = s.Caption;
    // GetListSQL() puts the period's IID in the place of %0:s.
    s.ListSQL = QStringLiteral(
        "select  CustIID,PeriodReceiveAble,PeriodSaleAmount,PeriodReceiveAmount,PeriodSrvAmount,PeriodSrvReceiveAmount "
        "From P_CustReceiveAble where PeriodIID=%0:s");
    s.NameField = QStringLiteral("CustName");
    s.Columns = {{"客户名称", B::Name, 0, ListCell::Text, true, "客户名称"},
                 {"客户电话", B::Phone, 0, ListCell::Text, false, "客户电话"},
                 {"客户路径", B::Path, 0, ListCell::Text, true, "客户路径"},
                 {"本期期初应收", B::Opening, 0, ListCell::SummedMoney, true, "期初应收"},
                 {"本期销售金额", B::Figure, 1, ListCell::SummedMoney, true, "销售出库金额"},
                 {"本期销售收款", B::Figure, 2, ListCell::SummedMoney, true, ""},
                 {"本期维修金额", B::Figure, 3, ListCell::SummedMoney, true, "销售应收金额"},
                 {"本期维修收款", B::Figure, 4, ListCell::SummedMoney, true, "帐期"},
                 {"合计应收金额", B::Figure, 0, ListCell::SummedMoney, true, ""},
                 {"帐期", B::Month, 0, ListCell::Text, true, ""}};
    // These signs serve Opening(), which reads them from index 1 on; no column of this side asks
    // for Total().
    const int signs[5] = {1, 1, -1, 1, -1};
    std::copy(std::begin(signs), std::end(signs), s.Signs);
    return s;
}

// Works like the period receivables with three figures: end balance, goods received and payments.
// Figures 3 and 4 are not selected, and their signs are 0.
TBalanceSide periodPayables()
{
    TBalanceSide s;
    s.ID = TGUID::literal("{A83D2F69-6B15-4C8E-B0D7-3E9F5A7C1264}");
    s.Right = 1;
    s.Caption = QStringLiteral("供货商应付账款分析 (%s)");
    s.Description = s.Caption;
    s.ListSQL = QStringLiteral(
        "select  ProviderIID,PeriodPayAble,PeriodInAmount,PeriodPayAmount From P_ProviderPayAble where PeriodIID=%0:s");
    s.NameField = QStringLiteral("ProviderName");
    s.Columns = {{"供货商名称", B::Name, 0, ListCell::Text, true, "供货商名称"},
                 {"供货商电话", B::Phone, 0, ListCell::Text, true, "供货商电话"},
                 {"供货商路径", B::Path, 0, ListCell::Text, false, "供货商路径"},
                 {"本期期初应付", B::Opening, 0, ListCell::SummedMoney, true, "本期期初应付"},
                 {"本期入库金额", B::Figure, 1, ListCell::SummedMoney, true, "本期入库金额"},
                 {"本期付款金额", B::Figure, 2, ListCell::SummedMoney, true, "本期付款金额"},
                 {"合计应付金额", B::Figure, 0, ListCell::SummedMoney, true, "合计应付金额"},
                 {"帐期", B::Month, 0, ListCell::Text, true, "帐期"}};
    const int signs[5] = {1, 1, -1, 0, 0};
    std::copy(std::begin(signs), std::end(signs), s.Signs);
    return s;
}

const TGUID kReceivablesNodeID = KindID(TKind::Receivables);
const TGUID kReportRights = KindID(TKind::Reports);

}  // namespace

// Each side is a function's static object, built at the first call and at one address for the rest
// of the run. Organ() compares that address to tell customers from providers, so a copy of a side
// would not be recognised.
const TBalanceSide& ReceivableSide()
{
    static const TBalanceSide s = receivables();
    return s;
}
const TBalanceSide& PayableSide()
{
    static const TBalanceSide s = payables();
    return s;
}
const TBalanceSide& PeriodReceivableSide()
{
    static const TBalanceSide s = periodReceivables();
    return s;
}
const TBalanceSide& PeriodPayableSide()
{
    static const TBalanceSide s = periodPayables();
    return s;
}

// --- rows -----------------------------------------------------------------------

Currency TBalanceRow::Total() const
{
    // Sign 1 adds a figure, -1 subtracts it and 0 leaves it out.
    Currency total;
    for (int i = 0; i < 5; ++i) total += m_side.Signs[i] > 0 ? Figures[i] : m_side.Signs[i] < 0 ? -Figures[i] : Currency();
    return total;
}

// Undoes the period's movements: with an end balance of 500, sales 300, receipts 200, repairs 100
// and repair receipts 50, the movements come to 150 and the opening balance to 350.
Currency TBalanceRow::Opening() const
{
    Currency moved;
    for (int i = 1; i < 5; ++i) moved += m_side.Signs[i] > 0 ? Figures[i] : m_side.Signs[i] < 0 ? -Figures[i] : Currency();
    return Figures[0] - moved;
}

// Fetches the counterpart at the first need and keeps it while its ID equals Counterpart. A lookup
// that found nothing is not remembered and is repeated at the next call.
ComPtr<IOrganElement> TBalanceRow::Organ()
{
    if (!m_organ || m_organ->GetID() != Counterpart) {
        ComPtr<IZelvoAccountBookElement> z = query<IZelvoAccountBookElement>(m_book);
        if (!z || Counterpart.isNull()) m_organ = nullptr;
        else if (&m_side == &ReceivableSide() || &m_side == &PeriodReceivableSide()) m_organ = ComPtr<IOrganElement>(z->GetCust(Counterpart));
        else m_organ = ComPtr<IOrganElement>(z->GetProvider(Counterpart));
    }
    return m_organ;
}

int TBalanceRow::GetColumnCount() { return int(m_side.Columns.size()); }

QString TBalanceRow::GetColumnCaption(int column)
{
    return column >= 0 && column < GetColumnCount() ? QString::fromUtf8(m_side.Columns[column].Caption) : QString();
}

// 0 shows a column, -1 hides it; a column out of range counts as hidden.
int TBalanceRow::GetColumnOption(int column)
{
    return column >= 0 && column < GetColumnCount() && m_side.Columns[column].Shown ? 0 : -1;
}

quint32 TBalanceRow::GetColumnFlags(int column)
{
    return column >= 0 && column < GetColumnCount() ? m_side.Columns[column].Flags : 0;
}

Variant TBalanceRow::GetColumnValue(int column)
{
    if (column < 0 || column >= GetColumnCount()) return QString();
    const TBalanceColumn& c = m_side.Columns[column];
    switch (c.Cell) {
    case B::Name: case B::Phone: case B::Address: case B::Path: case B::Staff: {
        ComPtr<IOrganElement> organ = Organ();
        auto* record = dynamic_cast<TDBBaseElement*>(organ.get());
        // Must come before the inner switch, whose cases use the counterpart without a check.
        if (!organ || c.Figure < 0) return QString();
        switch (c.Cell) {
        case B::Name: {
            const QString name = record ? record->FieldText(m_side.NameField) : organ->GetOrganName();
            // The cell is the link to the counterpart: one without a name
            // (a row written outside the program) still needs a text to click.
            return name.trimmed().isEmpty() ? UnnamedLinkText() : name;
        }
        case B::Phone: return organ->GetOrganPhone();
        case B::Address: return record ? record->FieldText(QStringLiteral("Address")) : QString();
        case B::Path: {
            ComPtr<IInFolderElement> filed = query<IInFolderElement>(organ);
            return filed ? filed->GetPath() : QString();
        }
        default: {
            // Kept for the row's life: it reads the customer's vouchers.
            if (!m_sales) {
                // A counterpart that is no TCustElement gets an empty text, which is kept like a
                // found one.
                auto* cust = dynamic_cast<TCustElement*>(organ.get());
                m_sales = cust ? cust->GetSalesEmployees() : QString();
            }
            return *m_sales;
        }
        }
        return QString();
    }
    case B::Figure: return Figures[c.Figure];
    // An amount less the receipts that follow it in the figures: Figure 1 gives figure 1 - figure
    // 2, Figure 3 gives figure 3 - figure 4.
    case B::Difference: return Figures[c.Figure] - Figures[c.Figure + 1];
    case B::Total: return Total();
    case B::Opening: return Opening();
    case B::Month: return m_period ? m_period->GetMonthCaption() : QString();
    }
    return QString();
}

// A column with a title text, even an empty one, returns that text. A null title marks a link: the
// name opens the counterpart, the other linked cells a list of vouchers.
Variant TBalanceRow::GetColumnTitle(int column)
{
    if (column < 0 || column >= GetColumnCount()) return QString();
    const TBalanceColumn& c = m_side.Columns[column];
    if (c.Title) return QString::fromUtf8(c.Title);
    if (c.Cell == B::Name) return Variant(ComPtr<IInterface>(Organ().get()));
    // A customer's sales and receipts, made anew at each click.
    ComPtr<IZelvoAccountBookElement> z = query<IZelvoAccountBookElement>(m_book);
    ComPtr<ICustElement> cust = query<ICustElement>(Organ());
    if (!z || !cust) return QString();
    // Two columns get here, both of the live receivables: figure 1 opens the sales, figure 2 the
    // receipts.
    return Variant(c.Figure == 1 ? z->GetCustSaleOutVouchers(cust.get()) : z->GetCustReceipts(cust.get()));
}

// --- lists ----------------------------------------------------------------------

TBalanceList::TBalanceList(const TBalanceSide& side, IPeriodElement* period) : m_side(side), m_period(period)
{
    // The side's ID is the list's identity, and GetHref() uses it to address the list below its
    // node.
    SetID(side.ID);
}

QString TBalanceList::GetCaption()
{
    // Only a period side's caption has a %s to fill, so a period must come with a period side and
    // a live side without one.
    return m_period ? Format(m_side.Caption, {m_period->GetMonthCaption()}) : m_side.Caption;
}
QString TBalanceList::GetDescription()
{
    return m_period ? Format(m_side.Description, {m_period->GetMonthCaption()}) : m_side.Description;
}

QString TBalanceList::GetHref()
{
    return Format(QStringLiteral("%s.folders[%s]"), {kReceivablesNodeID.toString(), GetID().toString()});
}

QString TBalanceList::GetListSQL()
{
    return m_period ? Format(m_side.ListSQL, {GuidToSQL(m_period->GetID())}) : m_side.ListSQL;
}

ComPtr<IInterface> TBalanceList::ItemFromRow(const QList<Variant>& row)
{
    // The row gets the list's own side, so both read the same columns and signs, and the period
    // for its month cell.
    ComPtr<TBalanceRow> r(new TBalanceRow(m_side, GetAccountBook().get(), m_period.get()));
    if (!row.isEmpty()) r->Counterpart = GuidValue(row[0]);
    // Field i goes to figure i - 1, at most five of them. A NULL or empty field leaves its figure
    // as constructed, as do figures the statement does not select: the live payables stop at
    // figure 3.
    for (int i = 1; i < row.size() && i <= 5; ++i)
        if (!row[i].isNull() && !row[i].isEmpty()) r->Figures[i - 1] = row[i].toCurrency();
    return ComPtr<IInterface>(static_cast<IRichListItem*>(r.get()));
}

// --- node -----------------------------------------------------------------------

TReceiveAbleManager::TReceiveAbleManager() { SetID(kReceivablesNodeID); }

TGUID TReceiveAbleManager::GetTypeIID() { return TGUID::literal("{97B353D6-EB72-4B9D-9D7C-7A9D54D16FEC}"); }

int TReceiveAbleManager::LoadData()
{
    ComPtr<IInterfaceList> children = GetItems();
    // Cleared first, so that a second load does not add the lists twice.
    children->Clear();
    for (const TBalanceSide* side : {&ReceivableSide(), &PayableSide()}) {
        // A side whose right the user lacks is left out of the node altogether: right 0 opens the
        // receivables, right 1 the payables.
        if (!UserHolds(GetAccountBook().get(), kReportRights, side->Right)) continue;
        ComPtr<TBalanceList> list(new TBalanceList(*side));
        // The list hands this book on to its rows, which look up counterparts and vouchers through
        // it.
        list->SetAccountBook(GetAccountBook().get());
        children->Add(list->Identity());
    }
    return 0;
}

void RegisterReceivableKinds()
{
    // The ID argument is ignored: the node sets its own fixed ID in its constructor, the one the
    // lists' links begin with.
    RegisterZelvoElementClass(QStringLiteral("TReceiveAbleManager"), [](const TGUID&) {
        ComPtr<TReceiveAbleManager> m(new TReceiveAbleManager);
        return ComPtr<IInterface>(m->Identity());
    });
}
