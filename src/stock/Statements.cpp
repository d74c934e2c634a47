/*
 * Turns a customer's or provider's vouchers into one dated account with a running balance.
 * Whatever differs between the two parties (SQL, captions, sort order, hidden columns) sits in a
 * side record built once, and the rows and collections keep references to it. Synchronize first
 * makes the opening row, then reads each source of the side through shared column names, sorts the
 * result and only then works out the balances. The book must be set before that call, because the
 * connection and the store-room limits come from it. The registration at the end lets the lists be
 * created by name, and a separate voucher folder lists one customer's receipts.
 */
#include "stock/Statements.h"

#include <algorithm>

#include "basic/cust/CustElement.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "data/DBVoucher.h"
#include "product/ZelvoLookups.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/money/Receipt.h"

using namespace stock;

// The vouchers of one kind that change the balance. The statement reads, by
// name: IID, SN, VrDate, EstablishTime, ModifiedTime, Status, Amount,
// Description, EmployeeName, Comments, StoredName (the counterpart's name as
// the voucher stored it) and CatalogIID (the movement kind). %0:s is the
// counterpart's literal, %1:s the user's store-room condition.
struct TStatementSource {
    // Besides naming the voucher kind, this forms the path that opens a row's voucher and is
    // compared with the side's FirstKind when two rows share a date.
    TGUID Kind;
    QString TypeCaption;
    // Raises the balance (goods to the counterpart), else lowers it.
    bool Raises;
    // The statement's own order matters only between rows of equal date and kind rank. The later
    // sort is stable and leaves those as they were read, so the one established last comes first.
    QString SQL;
};

// All that Synchronize needs to know about a party. A new voucher kind is one more entry in
// Sources, provided that its SQL yields every column name the reading looks up.
struct TStatementSide {
    QString OpeningText, BalanceCaption;
    // The opening row's record: PartyName, Phone, OpeningAmount,
    // EstablishTime, Comments.
    QString OpeningSQL;
    // The kind that comes first on one day.
    TGUID FirstKind;
    bool Provider;
    QList<TStatementSource> Sources;
    TListColumnTable<TStatementRow> Columns;
};

namespace {

// The amount column shows the negated Effect while the balance column adds Effect as it is. With
// an opening receivable of 100, a sale of 50 shows -50 and balance 150, then a receipt of 80 shows
// 80 and balance 70.
TListColumnTable<TStatementRow> statementColumns(const QString& balanceCaption, bool provider)
{
    using R = TStatementRow;
    using namespace ListCell;
    constexpr int kHidden = ListColumnHidden;
    return TListColumnTable<R>({
        {QStringLiteral("单据编号"), Text, 0, [](R& r) { return Variant(r.Opening ? r.OpeningText() : r.SN); }},
        {QStringLiteral("单据类型"), Text, 0, [](R& r) { return Variant(r.Opening ? r.OpeningText() : r.TypeText); }},
        {QStringLiteral("往来单位"), Text, 0, [](R& r) { return Variant(r.Party); }},
        {QStringLiteral("单位名称"), Text, kHidden, [](R& r) { return Variant(r.Unit); }},
        {QStringLiteral("联系电话 "), Text, kHidden, [](R& r) { return Variant(r.Phone); }},
        {QStringLiteral("金额"), SummedMoney, 0, [](R& r) { return Variant(-r.Effect); }},
        {balanceCaption, Money, 0, [](R& r) { return Variant(r.Balance()); }},
        {QStringLiteral("描述"), Text, 0, [](R& r) { return Variant(r.Opening ? r.OpeningText() : r.Description); }},
        // The provider's statement hides the employee.
        {QStringLiteral("经办人"), Text, provider ? kHidden : 0, [](R& r) { return Variant(r.Employee); }},
        {QStringLiteral("日期"), DateTime, 0, [](R& r) { return Variant(r.Date); }},
        {QStringLiteral("序号"), Number, kHidden, [](R& r) { return Variant(r.Index); }},
        {QStringLiteral("备注"), Text, kHidden, [](R& r) { return Variant(r.Comments); }},
        {QStringLiteral("修改日期"), DateTime, kHidden, [](R& r) { return Variant(r.Modified); }},
        {QStringLiteral("制单日期"), DateTime, kHidden, [](R& r) { return Variant(r.Made); }},
        {QStringLiteral("制单人"), Text, kHidden, [](R&) { return Variant(QString()); }},
        {QStringLiteral("复核人"), Text, kHidden, [](R&) { return Variant(QString()); }},
        {QStringLiteral("单据状态"), Text, kHidden, [](R& r) { return Variant(r.StatusText); }},
    });
}

// The receipts' SQL has no %1:s, so the store-room condition passed to every source simply goes
// unused there. Constant columns such as StoredName in the sales keep all names present for the
// common reading.
TStatementSide custSide()
{
    TStatementSide s;
    s.OpeningText = QStringLiteral("期初应收");
    s.BalanceCaption = QStringLiteral("应收余额");
    // The aliases let one reader, openingRow, serve both sides although the tables name their
    // columns differently.
    s.OpeningSQL = QStringLiteral("select CustName as PartyName,Phone,InitReceiveAble as OpeningAmount,EstablishTime,"
                                  "Comments From ECust where IID=%0:s;");
    s.FirstKind = KindID(TKind::Outbound);
    s.Provider = false;
    // Must follow the two assignments above, since the column table takes over the caption and the
    // provider flag at this moment.
    s.Columns = statementColumns(s.BalanceCaption, s.Provider);
    s.Sources = {
        {KindID(TKind::Outbound), QStringLiteral("配件出库单"), true,
         QStringLiteral("select IID,SN,VrDate,EstablishTime,ModifiedTime,Status,WareAmount as Amount,WareSetSummary as "
                        "Description,EmployeeName,Comments,'' as StoredName,CatalogIID From Fn_SaleOutStoreRoom() Fn_SaleOutStoreRoom Where "
                        "(status in (0,-3,-4,1) and (Cust_IID=%0:s) and (%1:s))  order by VrDate desc ,EstablishTime desc;")},
        // Receipts are not limited by store room.
        {KindID(TKind::Receipts), QStringLiteral("配件收款单"), false,
         QStringLiteral("select IID,SN,VrDate,EstablishTime,ModifiedTime,Status,Amount,PayStyle as Description,EmployeeName,"
                        "Comments,CustName as StoredName,VSourceTypeIID as CatalogIID From V_WareReceiveMoney Where (Cust_IID=%0:s) and (Status>=0) "
                        "order by VrDate desc ,EstablishTime desc;")},
    };
    return s;
}

// Mirrors the customer's side with purchases raising the payable and payments lowering it. The
// payments select a constant CatalogIID, which is not read because only raising sources look up a
// movement kind.
TStatementSide providerSide()
{
    TStatementSide s;
    s.OpeningText = QStringLiteral("期初应付");
    s.BalanceCaption = QStringLiteral("应付余额");
    s.OpeningSQL =
        QStringLiteral("select ProviderName as PartyName,Phone,PayAble as OpeningAmount,EstablishTime,Comments From "
                       "EProvider where IID=%0:s;");
    s.FirstKind = KindID(TKind::Inbound);
    s.Provider = true;
    s.Columns = statementColumns(s.BalanceCaption, s.Provider);
    s.Sources = {
        {KindID(TKind::Inbound), QStringLiteral("配件入库单"), true,
         QStringLiteral("select IID,SN,VrDate,EstablishTime,ModifiedTime,Status,WareAmount as Amount,WareSetSummary as "
                        "Description,EmployeeName,Comments,'' as StoredName,CatalogIID From Fn_OrderInStoreRoom() Fn_OrderInStoreRoom Where "
                        "(status in (0,-3,-4,1) and (Provider_IID=%0:s) and (%1:s))  order by VrDate desc "
                        ",EstablishTime desc;")},
        // Payments are not limited by store room either.
        {KindID(TKind::Payments), QStringLiteral("配件付款单"), false,
         QStringLiteral("select IID,SN,VrDate,EstablishTime,ModifiedTime,Status,Amount,PayStyle as Description,EmployeeName,"
                        "Comments,ProviderName as StoredName,'' as CatalogIID From V_WarePayMoney Where (Provider_IID=%0:s) and (Status>=0) "
                        "order by VrDate desc ,EstablishTime desc;")},
    };
    return s;
}

}  // namespace

// The local static is built on the first call and lives until the program ends, so the references
// held by rows and collections stay valid.
const TStatementSide& CustStatementSide()
{
    static const TStatementSide s = custSide();
    return s;
}
const TStatementSide& ProviderStatementSide()
{
    static const TStatementSide s = providerSide();
    return s;
}

// --- rows -----------------------------------------------------------------------

ComPtr<IInterface> TStatementRow::GetTarget()
{
    // A row without a book has nothing to resolve against and opens nothing.
    if (!m_book) return nullptr;
    if (Opening) {
        // The opening row's IID is that of the counterpart and not of a voucher, so it is looked
        // up among the providers or customers instead of through a voucher path.
        ComPtr<IZelvoAccountBookElement> z = query<IZelvoAccountBookElement>(m_book);
        if (!z) return nullptr;
        return m_side.Provider ? ComPtr<IInterface>(z->GetProvider(IID)) : ComPtr<IInterface>(z->GetCust(IID));
    }
    return m_book->ResolvePath(FormatItemPath(Kind, IID));
}

const TListColumnTable<TStatementRow>& TStatementRow::ListColumns(const TStatementSide& side) { return side.Columns; }

QString TStatementRow::OpeningText() const { return m_side.OpeningText; }

// --- statement ------------------------------------------------------------------

TStatementCollection::TStatementCollection(const TStatementSide& side, IOrganElement* organ)
    : m_side(side), m_organ(organ)
{
}

QString TStatementCollection::GetCaption()
{
    return m_organ ? Format(QStringLiteral("%s往来对帐单"), {m_organ->GetOrganName()}) : QStringLiteral("往来对帐");
}

// Returns a row in every case, even without a connection or counterpart. Synchronize relies on
// this: it takes the counterpart's ID and name from the row and sorts from the second element on.
ComPtr<TStatementRow> TStatementCollection::openingRow()
{
    ComPtr<TStatementRow> row(new TStatementRow(m_side, m_book.get()));
    row->Opening = true;
    row->IID = IdOf(m_organ.get());
    ComPtr<ISqlAdoConn> conn = query<ISqlAdoConn>(m_book ? m_book->GetDataConn() : nullptr);
    if (!conn || row->IID.isNull()) return row;
    // A record that cannot be read gives empty texts and no opening amount.
    conn->ReadFirstRowResult(Format(m_side.OpeningSQL, {conn->GuidToSQL(row->IID)}), [&row](const TFields& f) {
        auto at = [&f](const char* name) { return f.indexOf(QLatin1String(name)); };
        // Unit repeats the name here. On voucher rows it can differ, for example a customer's
        // contact on a sale.
        row->Party = row->Unit = f.text(at("PartyName"));
        row->Phone = f.text(at("Phone"));
        row->Effect = f.money(at("OpeningAmount"));
        row->Date = row->Modified = row->Made = f.dateTime(at("EstablishTime"));
        row->Comments = f.text(at("Comments"));
        return true;
    });
    return row;
}

int TStatementCollection::Synchronize(int, IProgressTaskCallback* progress)
{
    // The row list and the item list show the same rows and are emptied together, so a second
    // reading does not add to the first.
    m_rows.clear();
    ComPtr<IInterfaceList> items = GetItems();
    items->Clear();
    if (progress) progress->BeginTask(QString());
    ComPtr<TStatementRow> opening = openingRow();
    m_rows << opening;
    ComPtr<ISqlAdoConn> conn = query<ISqlAdoConn>(m_book ? m_book->GetDataConn() : nullptr);
    const QString range = StoreRoomRange(m_book.get(), QStringLiteral("StoreRoomIID"));
    // The condition is placed inside "and (...)" in the SQL. An empty range would leave empty
    // brackets, which is not valid SQL, so a condition that holds for every row takes its place.
    const QString rooms = range.isEmpty() ? QStringLiteral("1=1") : range;
    // The cast gives null for a provider or a missing counterpart, and the contact is then empty.
    auto* cust = dynamic_cast<TCustElement*>(m_organ.get());
    // Read once for every row of the counterpart.
    const QString contact = cust ? cust->GetContactName() : QString();
    const QString phone = m_organ ? m_organ->GetOrganPhone() : QString();
    // Without a connection the loop ends before its first source, so conn is not used. The opening
    // row is still listed and the caller receives E_FAIL.
    int result = conn ? 0 : E_FAIL;
    for (const TStatementSource& source : m_side.Sources) {
        if (result != 0) break;
        TSqlAdoTaskRec task;
        // The ID comes from the opening row, which holds it even when the counterpart's record
        // could not be read.
        task.SQL = Format(source.SQL, {conn->GuidToSQL(opening->IID), rooms});
        // Runs once per record while ReadRows is working. It captures locals by reference, so it
        // must not be kept beyond this pass of the loop.
        task.Factory = [&](const TFields& f) {
            // A name the statement does not select raises DbError: the
            // source's statement and this reading disagree.
            auto at = [&f](const char* name) { return f.indexOf(QLatin1String(name)); };
            ComPtr<TStatementRow> row(new TStatementRow(m_side, m_book.get()));
            row->Kind = source.Kind;
            row->IID = f.guid(at("IID"));
            row->SN = f.text(at("SN"));
            row->Date = f.dateTime(at("VrDate"));
            row->Made = f.dateTime(at("EstablishTime"));
            row->Modified = f.dateTime(at("ModifiedTime"));
            row->StatusText = VoucherStatusCaption(f[at("Status")].toInt());
            const Currency amount = f.money(at("Amount"));
            // From here on only the sign tells the kinds apart: a sale of 50 gives 50, a receipt
            // of 80 gives -80, and the balance is a plain sum.
            row->Effect = source.Raises ? amount : -amount;
            row->Description = f.text(at("Description"));
            row->Employee = f.text(at("EmployeeName"));
            row->Comments = f.text(at("Comments"));
            const QString stored = f.text(at("StoredName"));
            // The name in the counterpart's present record goes before the one stored in the
            // voucher, which serves when there is no counterpart or its name is empty.
            row->Party = m_organ ? opening->Party : stored;
            if (row->Party.isEmpty()) row->Party = stored;
            if (m_side.Provider) {
                row->TypeText = source.TypeCaption;
                // TypeText already holds the source's caption when it is passed on, and the
                // movement kind's name is asked for on purchases only.
                if (source.Raises) GetCatalogName(f.guid(at("CatalogIID")), row->TypeText);
                row->Unit = source.Raises ? opening->Party : stored;
                row->Phone = source.Raises ? phone : QString();
            } else {
                row->TypeText = source.TypeCaption;
                // Sales carry the customer's contact and phone, receipts the name stored in the
                // voucher and no phone.
                row->Unit = source.Raises ? contact : stored;
                row->Phone = source.Raises ? phone : QString();
            }
            m_rows << row;
            // The row is kept in m_rows and not handed back, because it can be listed only after
            // all sources are read and sorted.
            return ComPtr<IInterface>();
        };
        try {
            result = conn->ReadRows(task, progress);
        } catch (const std::exception&) {
            // An exception from the reading becomes a result code, so the rows read so far are
            // still sorted and listed and the progress task is ended.
            result = E_FAIL;
        }
    }
    // By date; on one day the vouchers that raise the balance first. The
    // opening row (date 0) stays first.
    std::stable_sort(m_rows.begin() + 1, m_rows.end(), [this](const ComPtr<TStatementRow>& a, const ComPtr<TStatementRow>& b) {
        // The sort begins at the second element, so the opening row keeps its place whatever date
        // it bears.
        if (a->Date != b->Date) return a->Date < b->Date;
        // True only if a is of the first kind and b is not. Two rows of the same kind compare as
        // equal, as a strict ordering requires.
        return a->Kind != b->Kind && a->Kind == m_side.FirstKind;
    });
    Currency balance;
    int position = 0;
    for (const ComPtr<TStatementRow>& row : m_rows) {
        row->Index = ++position;
        // Needs the sorted order, since each row starts from the balance of the one before: 100
        // opening, 150 after a sale of 50, 70 after a receipt of 80. A change of order or Effect
        // makes all later balances stale.
        row->PriorBalance = balance;
        balance = row->Balance();
        items->Add(static_cast<IPriorityListItem*>(row.get()));
    }
    if (result == 0) GetColumnsAble()->EnsureColumns();
    if (progress) progress->EndTask();
    m_loaded = true;
    return result;
}

// --- a customer's receipts ------------------------------------------------------

TCustReceiptList::TCustReceiptList(ICustElement* cust) : TVoucherFolder(ReceiptFolders(), TVoucherFolderKind::All), m_cust(cust)
{
    // The ID is fixed, so the lists of different customers share it.
    SetID(TGUID::literal("{6D423519-0AF7-4A76-8390-EE560F2E1FB7}"));
}

QString TCustReceiptList::GetListSQL()
{
    return QStringLiteral("select ") + NewRowsSelectList() +
           Format(QStringLiteral(" From V_WareReceiveMoney Where (Cust_IID=%0:s) and (Status>=0) order by VrDate desc "
                                 ",EstablishTime desc;"),
                  {GuidToSQL(IdOf(m_cust.get()))});
}

QString TCustReceiptList::GetListCountSQL()
{
    // The condition must stay the same as in GetListSQL, or the count would not match the rows
    // listed.
    return Format(QStringLiteral("select Count(1) From V_WareReceiveMoney Where Cust_IID=%0:s and (Status>=0) ;"),
                  {GuidToSQL(IdOf(m_cust.get()))});
}

void RegisterStatementKinds()
{
    // The string is the key under which the list is created. The queried pointer is a temporary
    // that lasts until the constructor has taken its own reference. The new statement has no book
    // yet; it needs SetAccountBook before it can read.
    RegisterZelvoListClass(QStringLiteral("TCustCACollection"), [](const TZelvoListArgs& a) {
        ComPtr<TStatementCollection> s(new TStatementCollection(CustStatementSide(), query<IOrganElement>(a.Organ).get()));
        return ComPtr<IInterface>(static_cast<ICollection*>(s.get()));
    });
    RegisterZelvoListClass(QStringLiteral("TProviderCACollection"), [](const TZelvoListArgs& a) {
        ComPtr<TStatementCollection> s(
            new TStatementCollection(ProviderStatementSide(), query<IOrganElement>(a.Organ).get()));
        return ComPtr<IInterface>(static_cast<ICollection*>(s.get()));
    });
    RegisterZelvoListClass(QStringLiteral("TCustWareReceiveMoney"), [](const TZelvoListArgs& a) {
        ComPtr<TCustReceiptList> list(new TCustReceiptList(query<ICustElement>(a.Organ).get()));
        return ComPtr<IInterface>(list->Identity());
    });
}
