#pragma once

// What the voucher engine (TDBVoucher and, through it, TSQLVoucherOP) knows of
// one voucher kind: its table and header columns by name, the status-change
// statements in each dialect, the stock-journal table, which operations each
// status allows, its list columns, its name and right group (the right each
// operation needs is the kind catalogue's). A kind is such a description;
// its class holds only what its own statements spell differently (the stock
// rows it writes, a may-post test of its own). The kinds register their
// description once, so a test can run the statements of every kind there is.

#include <functional>
#include <utility>

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "core/ComObject.h"
#include "core/Guid.h"
#include "data/ColumnValues.h"
#include "data/KindRegistry.h"

struct ISqlAccountBookElement;

// Where a header column's value lives: a field of the shared voucher record
// or the kind's own values.
enum class TVoucherColumnRole { Own, Status, Comments, SN, VrDate, EstablishTime, ModifiedTime };

struct TVoucherColumn {
    QString Name;
    TBaseColumnType Type = TBaseColumnType::Text;
    TVoucherColumnRole Role = TVoucherColumnRole::Own;
    // Written by the insert and the update statement.
    bool Insert = true;
    bool Update = true;
    // Texts are cut to this many characters before saving; 0: not cut.
    int Width = 0;
    // The red-reversal copy carries the value negated (amounts, quantities).
    bool NegatedOnRed = false;
    // Read by the lists: their rows keep it. A column no list cell needs
    // (the goods lines' text) is read only when the voucher is opened.
    bool Listed = true;
};

// The shared header columns every voucher table has, in the order every
// kind's select list starts with: Status, Comments, SN, VrDate,
// EstablishTime, ModifiedTime (the two times are the table's to write).
inline QList<TVoucherColumn> VoucherHeaderColumns()
{
    using R = TVoucherColumnRole;
    using T = TBaseColumnType;
    // The widths the book's columns hold: a number of 50 characters, remarks
    // of 4000 (the widest text the statements ever treat them as).
    return {{QStringLiteral("Status"), T::Integer, R::Status},
            {QStringLiteral("Comments"), T::Text, R::Comments, true, true, 4000},
            {QStringLiteral("SN"), T::Text, R::SN, true, true, 50},
            {QStringLiteral("VrDate"), T::DateTime, R::VrDate},
            {QStringLiteral("EstablishTime"), T::DateTime, R::EstablishTime, false, false},
            {QStringLiteral("ModifiedTime"), T::DateTime, R::ModifiedTime, false, false}};
}

// One statement in the two dialects the book may speak: Jet's (now()) and
// SQL Server's (getdate()); the account book chooses.
struct TDialectSQL {
    QString Jet;
    QString Server;
};

// A column of the kind's list rows, before the five trailing columns every
// voucher list has.
class TDBVoucher;

// One column of a kind's list rows: where its value comes from is the row's
// to say: a header field it names, or a value function that looks the value
// up or works it out. A new column is one row; no code counts positions.
struct TVoucherListColumn {
    QString Caption{};
    // The header column whose value the cell shows (when Value is null).
    QString Column{};
    quint32 Flags = 0x10000000;  // text
    int Option = 0;              // -1: hidden by default
    // The cell's value when it is no header field as it stands.
    std::function<Variant(TDBVoucher& voucher)> Value{};
    // The column header's title when it is not the caption (several lines).
    QString Title{};
    // The cell's flags when they depend on the voucher; null: Flags.
    std::function<quint32(TDBVoucher& voucher)> FlagsOf{};
    // Whether the book's user sees a header field's cell (an amount behind
    // a right); one not seen is empty and concealed (CellFlags::Concealed).
    // Null: always seen.
    // It depends on the user alone, never on the row: a list answers such
    // a cell from the row's own values, with no voucher loaded.
    std::function<bool(ISqlAccountBookElement* book)> SeenBy{};
};

// The rows with each cell put in place of the row of its caption: a kind's
// search row filling the engine's columns. A cell of no row's caption is a
// fault of the kind's table.
inline QList<TVoucherListColumn> WithCells(QList<TVoucherListColumn> rows, const QList<TVoucherListColumn>& cells)
{
    for (const TVoucherListColumn& cell : cells) {
        bool placed = false;
        for (TVoucherListColumn& row : rows) {
            if (row.Caption != cell.Caption) continue;
            row = cell;
            placed = true;
        }
        Q_ASSERT_X(placed, "WithCells", "a cell of no column");
    }
    return rows;
}

// A list cell of the voucher class V: f gets the voucher as V.
template <class V, class F>
std::function<Variant(TDBVoucher&)> VoucherCell(F f)
{
    return [f](TDBVoucher& voucher) -> Variant { return f(static_cast<V&>(voucher)); };
}

// What a valid voucher (Status >= 0) adds, at a month-end closing, to its
// counterpart's balance of the period.
enum class TPeriodFigure {
    None,
    CustomerSales,
    CustomerReceipts,
    CustomerServiceReceipts,
    // What a repair settlement charges (labour, and parts no sale charges).
    CustomerService,
    ProviderInbound,
    ProviderPayments
};

// A listed column naming a record whose name a list cell shows, and what
// kind of record: an organisation type as the book's GetOrgan numbers them
// (0 customer, 2 provider, 3 cooperating unit, 4 store room, 101
// department) or another kind the book reads ahead (interfaces/LookAhead.h).
// A kind whose rows name records of several types names the listed integer
// column that holds each row's type (TypeColumn) instead.
struct TLookedUpColumn {
    TLookedUpColumn(QString column, int type, QString typeColumn = QString())
        : Column(std::move(column)), Type(type), TypeColumn(std::move(typeColumn))
    {
    }
    QString Column;
    int Type;
    QString TypeColumn;
};

struct TVoucherKind {
    QString Table;
    // The kind's name ("配件入库单"), the vouchers' type caption.
    QString TypeCaption;
    // The kind's GUID: its manager's ID and the kind of its comment rows.
    TGUID KindIID;
    // The right group that guards the vouchers (they then answer
    // IAuthorityAble); null: not guarded.
    TGUID AuthorityIID;
    // After the IID, in the order of the read statement.
    QList<TVoucherColumn> Columns = VoucherHeaderColumns();
    // The stock-journal tables whose rows (by VIID) go when a posted voucher
    // is invalidated, in that order; empty: the kind moves no stock.
    QStringList StockTables;
    // Numbers by month ("201108-04") instead of by day ("2011-08-01-4").
    bool MonthlyNumbers = false;
    // A monthly number: the prefix made of year and month, then the number
    // made of the prefix and the month's sequence.
    QString MonthPrefixForm = QStringLiteral("%d%.2d");
    QString MonthNumberForm = QStringLiteral("%s-%.2d");

    // The operation mask of each status; a status not listed allows nothing.
    QList<QPair<int, uint8_t>> StatusMasks = {{-1, 0x47}, {0, 0x2A}, {1, 0x30}, {-2, 0x40}};
    // The status an invalidation writes, by the status before; a status
    // not listed cannot be invalidated (no statement).
    QList<QPair<int, int>> InvalidatedStatus = {{-1, -2}, {0, -5}, {1, -6}};

    // Every status change (recheck, uncheck, invalidation, the red-reversed
    // source): %0:s the IID literal, %1:d the new status, %2:d the status
    // the row must still have, %3:s the table.
    TDialectSQL GuardedStatusSQL = {
        QStringLiteral("update  %3:s set ModifiedTime=now(),Status=%1:d Where IID=%0:s and Status=%2:d;"),
        QStringLiteral("update  %3:s set ModifiedTime=getdate(),Status=%1:d Where IID=%0:s and Status=%2:d;")};
    // The red-reversal copy: the remarks it carries (empty: none written),
    // whether it is dated on the book's business date instead of the
    // source's date, and whether its making is logged as a new voucher's.
    QString RedCopyComments;
    bool RedCopyOnBusinessDate = false;
    bool RedCopyLogged = false;

    // The delete, only in the deletable statuses: %0:s the IID, %1:s the table.
    QString DeleteSQL = QStringLiteral("delete From %1:s where IID=%0:s and Status in (-1,-2);");

    QList<TVoucherListColumn> ListColumns;
    // The listed columns naming a record whose name or phone a list cell
    // shows: the rows of each read step have those records read in one
    // statement a column and record kind, so that painting them asks the
    // book nothing.
    QList<TLookedUpColumn> LookedUpColumns;
    // The trailing 单据状态 column is shown without the clerk choosing it: a
    // kind whose rows pair up by state (red invoices and their sources).
    bool StatusColumnShown = false;

    // A closing stamps the vouchers of every registered kind whose table has
    // a PeriodIID column; the figure, its counterpart column and its amount
    // column go into the period's receivables or payables.
    TPeriodFigure PeriodFigure = TPeriodFigure::None;
    QString PeriodCounterpart;
    QString PeriodAmount;
    // Where the figure's vouchers are read when not every voucher of the
    // table gives it (the sales among the outbound vouchers, the purchases
    // among the inbound ones): the view the running balances read too.
    QString PeriodFigureSource;

    // The entry form's keep-value options (caption, on by default), kept
    // per user under the voucher's class name: option 0 draws a new number,
    // option i > 0 keeps HoldColumns[i - 1] for the next voucher of a run.
    // A kind without options has no hold menu.
    QList<std::pair<QString, bool>> HoldOptions;
    QStringList HoldColumns;
    // The class name the hold set is kept under when it is not the
    // voucher's own (a form that works on a list-row voucher).
    QString HoldClassName;

    // The kind's entry form bound to the book (IEditUI, some also
    // IEditUI2); none when null.
    std::function<ComPtr<IInterface>(ISqlAccountBookElement* book)> EditForm;
};

// The voucher kinds registered so far.
inline const TVoucherKind* RegisterVoucherKind(const TVoucherKind* kind)
{
    return TKindRegistry<TVoucherKind>::Register(kind);
}
inline QList<const TVoucherKind*> VoucherKinds() { return TKindRegistry<TVoucherKind>::Kinds(); }
