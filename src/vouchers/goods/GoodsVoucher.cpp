#include "vouchers/goods/GoodsVoucher.h"

#include <QXmlStreamWriter>

#include "core/Format.h"
#include "data/ColumnValues.h"
#include "interfaces/Operations.h"
#include "app/AccountBook.h"
#include "product/WareSet.h"

QList<TVoucherColumn> GoodsLineColumns()
{
    using T = TBaseColumnType;
    using R = TVoucherColumnRole;
    return {{QStringLiteral("StoreRoomIID"), T::Guid},
            {QStringLiteral("EmployeeName"), T::Text, R::Own, true, true, 50},
            {QStringLiteral("WareSetXML"), T::Text},
            {QStringLiteral("WareSetSummary"), T::Text, R::Own, true, true, 100},
            {QStringLiteral("WareAmount"), T::Money},
            {QStringLiteral("WareAmountbeforeDiscount"), T::Money},
            {QStringLiteral("WareNumber"), T::Money},
            {QStringLiteral("WaresetLineCnt"), T::Integer}};
}

TGoodsVoucher::TGoodsVoucher(const TGoodsVoucherKind* kind) : Implements(kind), m_goodsKind(kind) {}

TGUID TGoodsVoucher::Guid(const char* column) const { return ColumnGuid(Field(QString::fromLatin1(column))); }

Currency TGoodsVoucher::GetDiscountRate()
{
    const Currency before = Money("WareAmountbeforeDiscount");
    if (before.raw() == 0) return Currency::fromInt(1);
    return Currency::fromDouble(double(float(Money("WareAmount").toDouble()) / float(before.toDouble())));
}

namespace {
bool saved(int status) { return status == kVoucherDraft || status == kVoucherPosted; }
}  // namespace

QString TGoodsVoucher::numberGuarded(const QString& statements)
{
    ComPtr<ISqlDataConn> c = GetConnection();
    if (statements.isEmpty() || !m_goodsKind->UniqueNumbers || GetSN().isEmpty() || !c) return statements;
    return JoinSQL({statements, FreeSNGuardSQL(c.get(), m_goodsKind->Table, GetSN(), GetID())});
}

QString TGoodsVoucher::GetInsertSQL()
{
    if (!saved(GetStatus())) return {};
    QString sql = numberGuarded(TZelvoHostVoucher::GetInsertSQL());
    if (m_insertTail) {
        const QString tail = m_insertTail(*this);
        // Without its tail the insert would be written alone.
        if (tail.isEmpty()) return {};
        sql = JoinSQL({sql, tail});
    }
    return sql;
}
QString TGoodsVoucher::GetUpdateSQL()
{
    return saved(GetStatus()) ? numberGuarded(TZelvoHostVoucher::GetUpdateSQL()) : QString();
}

QString TGoodsVoucher::GetInvalidateSQL()
{
    QString sql = TZelvoHostVoucher::GetInvalidateSQL().trimmed();
    // The status change is the text's last statement, its condition last:
    // on a settled row it changes nothing and the command is refused.
    if (!sql.endsWith(QLatin1Char(';'))) return sql;
    sql.chop(1);
    return sql + QStringLiteral(" and (PeriodIID is NULL);\r\n");
}

QString TGoodsVoucher::GetSummaryXml()
{
    QString xml;
    QXmlStreamWriter w(&xml);
    w.writeStartElement(m_goodsKind->SummaryElement);
    for (const QString& a : m_goodsKind->SummaryAttributes) w.writeAttribute(a, Field(a).toString());
    w.writeEndElement();
    return xml;
}

QString TGoodsVoucher::GetStockRowsSQL()
{
    ComPtr<IZelvoAccountBookElement> book = zelvoBook();
    if (!m_goodsKind->JournalRows || !book) return {};
    ComPtr<IInterfaceList> lines = book->CreateWareSet(Text("WareSetXML"));
    if (!lines || lines->Count() == 0) return {};
    TWareIORec r;
    r.StoreRoomIID = (HasField(QStringLiteral("StoreRoomIID")) ? Guid("StoreRoomIID") : TGUID());
    r.OrganIID = ColumnGuid(Field(m_goodsKind->OrganColumn));
    r.OrganType = m_goodsKind->OrganType;
    r.CatalogIID = Guid("CatalogIID");
    r.VrDate = GetVrDate();
    r.Comments = GetComments();
    r.VIID = GetID();
    r.VTypeIID = GetVoucherKindIID();
    r.VDiscount = GetDiscountRate();
    r.VSN = GetSN();
    r.VSummyXML = GetSummaryXml();
    QStringList rows;
    for (int i = 0; i < lines->Count(); ++i) {
        ComPtr<IWareRow> line = query<IWareRow>(lines->Get(i));
        // A line without a ware moves no goods: no journal row names nothing.
        if (!line || line->GetWareIID().isNull()) continue;
        r.WareIID = line->GetWareIID();
        // The ware's display weight is not offered by the ware look-up yet.
        r.Frequency = 0;
        r.Amount = line->GetQuantity();
        r.PerPrice = line->GetPrice();
        QString sql;
        if (m_goodsKind->Inbound) book->GetWareInRowSQL(r, sql);
        else book->GetWareOutRowSQL(r, sql);
        rows << sql;
    }
    return JoinSQL(rows);
}

int TGoodsVoucher::badLine(bool wares)
{
    ComPtr<IZelvoAccountBookElement> book = zelvoBook();
    ComPtr<IWareSet> set = GetWareSet();
    if (!book || !set) return 0;
    auto* read = dynamic_cast<TWareSet*>(set.get());
    ComPtr<IInterfaceList> lines = set->GetItems();
    if (!Text("WareSetXML").trimmed().isEmpty() && (!read || !read->ReadWhole())) {
        // Which line: the first that did not read, when the text did.
        for (int i = 0; lines && i < lines->Count(); ++i)
            if (auto* line = dynamic_cast<TWareRow*>(lines->Get(i).get()); line && !line->ReadWhole()) return i + 1;
        return -1;
    }
    for (int i = 0; wares && lines && i < lines->Count(); ++i) {
        ComPtr<IWareRow> line = query<IWareRow>(lines->Get(i));
        if (!line || line->GetWareIID().isNull() || book->GetWare(line->GetWareIID())) continue;
        return i + 1;
    }
    return 0;
}

bool TGoodsVoucher::CanPost(QString& reason)
{
    if (!TZelvoHostVoucher::CanPost(reason)) return false;
    const int bad = badLine(true);
    if (bad == 0) return true;
    reason = bad < 0 ? QStringLiteral("配件清单无法完整读取,无法过账出库")
                     : Format(QStringLiteral("第 %d 行配件清单无效,无法过账出库"), {bad});
    return false;
}

bool TGoodsVoucher::CanSave(QString& reason)
{
    if (!TZelvoHostVoucher::CanSave(reason)) return false;
    // A draft may name a ware that is gone (its posting is refused); a
    // voucher stored as posted may not.
    const int bad = badLine(GetStatus() == kVoucherPosted);
    if (bad == 0) return true;
    reason = bad < 0 ? QStringLiteral("配件清单无法完整读取") : Format(QStringLiteral("第 %d 行配件清单无效"), {bad});
    return false;
}

ComPtr<IWareSet> TGoodsVoucher::GetWareSet()
{
    const QString xml = Text("WareSetXML");
    if (m_cellset && WareSetMadeFrom(m_cellset.get(), xml)) return m_cellset;
    ComPtr<IZelvoAccountBookElement> book = zelvoBook();
    if (!book) return nullptr;
    m_cellset = book->CreateWareCellset(xml, m_goodsKind->LinesRowKind, GetPeriodIID());
    return m_cellset;
}

ComPtr<IWareSet> TGoodsVoucher::CreateEditRowset()
{
    ComPtr<IZelvoAccountBookElement> book = zelvoBook();
    return book ? book->CreateWareRowset(Text("WareSetXML"), EditRowKind()) : nullptr;
}


Currency TGoodsVoucher::GetLinesCost()
{
    const QString xml = Text("WareSetXML");
    if (m_costOf != xml || xml.isEmpty()) {
        ComPtr<IZelvoAccountBookElement> book = zelvoBook();
        m_cost = book ? book->GetWareSetXmlCost(xml, GetPeriodIID()) : Currency();
        m_costOf = xml;
    }
    return m_cost;
}
