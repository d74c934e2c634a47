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

// The vouchers of one kind that change the balance. The statement reads, in
// this order: IID, SN, VrDate, EstablishTime, ModifiedTime, Status, the
// amount, the description, EmployeeName, Comments, the counterpart's name as
// the voucher stored it, the movement kind. %0:s is the counterpart's
// literal, %1:s the user's store-room condition.
struct TStatementSource {
    TGUID Kind;
    QString TypeCaption;
    // Raises the balance (goods to the counterpart), else lowers it.
    bool Raises;
    QString SQL;
};

struct TStatementSide {
    QString OpeningText, BalanceCaption;
    // The opening row's record: name, phone, opening amount, record date,
    // remarks.
    QString OpeningSQL;
    // The kind that comes first on one day.
    TGUID FirstKind;
    bool Provider;
    QList<TStatementSource> Sources;
};

namespace {

TStatementSide custSide()
{
    TStatementSide s;
    s.OpeningText = QStringLiteral("期初应收");
    s.BalanceCaption = QStringLiteral("应收余额");
    s.OpeningSQL = QStringLiteral("select CustName,Phone,InitReceiveAble,EstablishTime,Comments From ECust where IID=%0:s;");
    s.FirstKind = KindID(TKind::Outbound);
    s.Provider = false;
    s.Sources = {
        {KindID(TKind::Outbound), QStringLiteral("配件出库单"), true,
         QStringLiteral("select IID,SN,VrDate,EstablishTime,ModifiedTime,Status,WareAmount,WareSetSummary,EmployeeName,"
                        "Comments,'' as StoredName,CatalogIID From Fn_SaleOutStoreRoom() Fn_SaleOutStoreRoom Where "
                        "(status in (0,-3,-4,1) and (Cust_IID=%0:s) and (%1:s))  order by VrDate desc ,EstablishTime desc;")},
        // Receipts are not limited by store room.
        {KindID(TKind::Receipts), QStringLiteral("配件收款单"), false,
         QStringLiteral("select IID,SN,VrDate,EstablishTime,ModifiedTime,Status,Amount,PayStyle,EmployeeName,Comments,"
                        "CustName,VSourceTypeIID From V_WareReceiveMoney Where (Cust_IID=%0:s) and (Status>=0) "
                        "order by VrDate desc ,EstablishTime desc;")},
    };
    return s;
}

TStatementSide providerSide()
{
    TStatementSide s;
    s.OpeningText = QStringLiteral("期初应付");
    s.BalanceCaption = QStringLiteral("应付余额");
    s.OpeningSQL =
        QStringLiteral("select ProviderName,Phone,PayAble,EstablishTime,Comments From EProvider where IID=%0:s;");
    s.FirstKind = KindID(TKind::Inbound);
    s.Provider = true;
    s.Sources = {
        {KindID(TKind::Inbound), QStringLiteral("配件入库单"), true,
         QStringLiteral("select IID,SN,VrDate,EstablishTime,ModifiedTime,Status,WareAmount,WareSetSummary,EmployeeName,"
                        "Comments,'' as StoredName,CatalogIID From Fn_OrderInStoreRoom() Fn_OrderInStoreRoom Where "
                        "(status in (0,-3,-4,1) and (Provider_IID=%0:s) and (%1:s))  order by VrDate desc "
                        ",EstablishTime desc;")},
        // Payments are not limited by store room either.
        {KindID(TKind::Payments), QStringLiteral("配件付款单"), false,
         QStringLiteral("select IID,SN,VrDate,EstablishTime,ModifiedTime,Status,Amount,PayStyle,EmployeeName,Comments,"
                        "ProviderName,'' as Unused From V_WarePayMoney Where (Provider_IID=%0:s) and (Status>=0) "
                        "order by VrDate desc ,EstablishTime desc;")},
    };
    return s;
}

}  // namespace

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
    if (!m_book) return nullptr;
    if (Opening) {
        ComPtr<IZelvoAccountBookElement> z = query<IZelvoAccountBookElement>(m_book);
        if (!z) return nullptr;
        return m_side.Provider ? ComPtr<IInterface>(z->GetProvider(IID)) : ComPtr<IInterface>(z->GetCust(IID));
    }
    return m_book->ResolvePath(FormatItemPath(Kind, IID));
}

QString TStatementRow::GetColumnCaption(int column)
{
    static const char* const captions[] = {"单据编号", "单据类型", "往来单位", "单位名称", "联系电话 ", "金额",
                                           nullptr,    "描述",     "经办人",   "日期",     "序号",     "备注",
                                           "修改日期", "制单日期", "制单人",   "复核人",   "单据状态"};
    if (column == 6) return m_side.BalanceCaption;
    return column >= 0 && column < 17 ? QString::fromUtf8(captions[column]) : QString();
}

int TStatementRow::GetColumnOption(int column)
{
    // The provider's statement hides the employee.
    if (column == 8) return m_side.Provider ? -1 : 0;
    return (column >= 0 && column <= 2) || (column >= 5 && column <= 9) ? 0 : -1;
}

quint32 TStatementRow::GetColumnFlags(int column)
{
    switch (column) {
    case 5: return kMoney | kSummed;
    case 6: return kMoney;
    case 9: case 12: case 13: return kDateTime;
    case 10: return kNumber;
    default: return column >= 0 && column < 17 ? kText : 0;
    }
}

Variant TStatementRow::GetColumnValue(int column)
{
    switch (column) {
    case 0: return Opening ? m_side.OpeningText : SN;
    case 1: return Opening ? m_side.OpeningText : TypeText;
    case 2: return Party;
    case 3: return Unit;
    case 4: return Phone;
    case 5: return -Effect;
    case 6: return Balance();
    case 7: return Opening ? m_side.OpeningText : Description;
    case 8: return Employee;
    case 9: return Date;
    case 10: return Index;
    case 11: return Comments;
    case 12: return Modified;
    case 13: return Made;
    case 14: case 15: return QString();
    case 16: return StatusText;
    default: return Variant();
    }
}

// --- statement ------------------------------------------------------------------

TStatementCollection::TStatementCollection(const TStatementSide& side, IOrganElement* organ)
    : m_side(side), m_organ(organ)
{
}

QString TStatementCollection::GetCaption()
{
    return m_organ ? Format(QStringLiteral("%s往来对帐单"), {m_organ->GetOrganName()}) : QStringLiteral("往来对帐");
}

ComPtr<TStatementRow> TStatementCollection::openingRow()
{
    ComPtr<TStatementRow> row(new TStatementRow(m_side, m_book.get()));
    row->Opening = true;
    row->IID = IdOf(m_organ.get());
    ComPtr<ISqlAdoConn> conn = query<ISqlAdoConn>(m_book ? m_book->GetDataConn() : nullptr);
    if (!conn || row->IID.isNull()) return row;
    // A record that cannot be read gives empty texts and no opening amount.
    conn->ReadFirstRowResult(Format(m_side.OpeningSQL, {conn->GuidToSQL(row->IID)}), [&row](const TFields& f) {
        row->Party = row->Unit = f.text(0);
        row->Phone = f.text(1);
        row->Effect = f.money(2);
        row->Date = row->Modified = row->Made = f.dateTime(3);
        row->Comments = f.text(4);
        return true;
    });
    return row;
}

int TStatementCollection::Synchronize(int, IProgressTaskCallback* progress)
{
    m_rows.clear();
    ComPtr<IInterfaceList> items = GetItems();
    items->Clear();
    if (progress) progress->BeginTask(QString());
    ComPtr<TStatementRow> opening = openingRow();
    m_rows << opening;
    ComPtr<ISqlAdoConn> conn = query<ISqlAdoConn>(m_book ? m_book->GetDataConn() : nullptr);
    const QString range = StoreRoomRange(m_book.get(), QStringLiteral("StoreRoomIID"));
    const QString rooms = range.isEmpty() ? QStringLiteral("1=1") : range;
    auto* cust = dynamic_cast<TCustElement*>(m_organ.get());
    // Read once for every row of the counterpart.
    const QString contact = cust ? cust->GetContactName() : QString();
    const QString phone = m_organ ? m_organ->GetOrganPhone() : QString();
    int result = conn ? 0 : E_FAIL;
    for (const TStatementSource& source : m_side.Sources) {
        if (result != 0) break;
        TSqlAdoTaskRec task;
        task.SQL = Format(source.SQL, {conn->GuidToSQL(opening->IID), rooms});
        task.Factory = [&](const TFields& f) {
            ComPtr<TStatementRow> row(new TStatementRow(m_side, m_book.get()));
            row->Kind = source.Kind;
            row->IID = f.guid(0);
            row->SN = f.text(1);
            row->Date = f.dateTime(2);
            row->Made = f.dateTime(3);
            row->Modified = f.dateTime(4);
            row->StatusText = VoucherStatusCaption(f[5].toInt());
            row->Effect = source.Raises ? f.money(6) : -f.money(6);
            row->Description = f.text(7);
            row->Employee = f.text(8);
            row->Comments = f.text(9);
            const QString stored = f.text(10);
            row->Party = m_organ ? opening->Party : stored;
            if (row->Party.isEmpty()) row->Party = stored;
            if (m_side.Provider) {
                row->TypeText = source.TypeCaption;
                if (source.Raises) GetCatalogName(f.guid(11), row->TypeText);
                row->Unit = source.Raises ? opening->Party : stored;
                row->Phone = source.Raises ? phone : QString();
            } else {
                row->TypeText = source.TypeCaption;
                row->Unit = source.Raises ? contact : stored;
                row->Phone = source.Raises ? phone : QString();
            }
            m_rows << row;
            return ComPtr<IInterface>();
        };
        try {
            result = conn->ReadRows(task, progress);
        } catch (const std::exception&) {
            result = E_FAIL;
        }
    }
    // By date; on one day the vouchers that raise the balance first. The
    // opening row (date 0) stays first.
    std::stable_sort(m_rows.begin() + 1, m_rows.end(), [this](const ComPtr<TStatementRow>& a, const ComPtr<TStatementRow>& b) {
        if (a->Date != b->Date) return a->Date < b->Date;
        return a->Kind != b->Kind && a->Kind == m_side.FirstKind;
    });
    Currency balance;
    int position = 0;
    for (const ComPtr<TStatementRow>& row : m_rows) {
        row->Index = ++position;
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
    return Format(QStringLiteral("select Count(1) From V_WareReceiveMoney Where Cust_IID=%0:s and (Status>=0) ;"),
                  {GuidToSQL(IdOf(m_cust.get()))});
}

void RegisterStatementKinds()
{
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
