#include "stock/WareDistribution.h"

#include "core/CellValues.h"
#include "core/Format.h"
#include "stock/StockCount.h"

using namespace stock;

TWareDistributionElement::TWareDistributionElement(IWareElement* ware, IStoreRoomElement* room,
                                                   ISqlAccountBookElement* book)
    : m_ware(ware), m_room(room), m_book(book)
{
}

Currency TWareDistributionElement::Stock()
{
    if (!m_stock) {
        TWareElement* f = Figures(m_ware.get());
        m_stock = f && m_room ? f->GetStockAmountByStoreRoom(m_room->GetID()) : Currency();
    }
    return *m_stock;
}

Currency TWareDistributionElement::cost()
{
    if (!m_cost) m_cost = m_ware ? m_ware->GetCostPrice() : Currency();
    return *m_cost;
}

int TWareDistributionElement::state()
{
    if (!m_state) {
        TWareElement* f = Figures(m_ware.get());
        m_state = f && m_room ? f->GetStockState(m_room->GetID()) : -1;
    }
    return *m_state;
}

int TWareDistributionElement::GetText(IProgressTaskCallback*, QString& text)
{
    text.clear();
    if (Stock() == Currency()) return 0;
    const QString room = FormatCellValue(GetColumnFlags(7), GetColumnValue(7)).left(4);
    const QString amount = FormatCellValue(GetColumnFlags(9), Stock());
    text = Format(QStringLiteral("%s=%2s"), {room, amount});
    return 0;
}

QString TWareDistributionElement::GetColumnCaption(int column)
{
    static const char* const captions[] = {"配件编号", "工厂编号", "名称",     "规格型号", "产地",     "车型",
                                           "配件路径", "库房名称", "配件仓位", "库存数量", "单位",     "库存成本",
                                           "成本合计", "库存评价", "最佳库存", "往来明细"};
    return column >= 0 && column < 16 ? QString::fromUtf8(captions[column]) : QString();
}

int TWareDistributionElement::GetColumnOption(int column)
{
    switch (column) {
    case 0: case 2: case 7: case 9: case 13: case 15: return 0;
    default: return -1;
    }
}

quint32 TWareDistributionElement::GetColumnFlags(int column)
{
    switch (column) {
    case 9: return kNumber | kSummed;
    case 11: return UserHolds(m_book.get(), kInPriceRightsIID, 2) ? kMoney : kMasked;
    case 12: return UserHolds(m_book.get(), kInPriceRightsIID, 2) ? kMoney | kSummed : kMasked;
    case 13: return kText | RatingColour(state());
    case 14: return kNumber;
    case 15: return kText | kLink;
    default: return kText;
    }
}

Variant TWareDistributionElement::GetColumnValue(int column)
{
    IWareElement* w = m_ware.get();
    if (column >= 0 && column <= 6) return WareColumnText(w, column);
    switch (column) {
    case 7: return m_room ? m_room->GetCaption() : QString();
    case 8: {
        TWareElement* f = Figures(w);
        return f && m_room ? StockPositionOf(f->FieldText(QStringLiteral("StockPostionXml")), m_room->GetID())
                           : QString();
    }
    case 9: return w && m_room ? Variant(Stock()) : Variant(QString());
    case 10: return w ? w->GetUnitName() : QString();
    case 11:
    case 12: {
        if (!w || !UserHolds(m_book.get(), kInPriceRightsIID, 2)) return QString();
        return column == 11 ? cost() : cost() * Stock();
    }
    case 13: return StockStateText(state());
    case 14: {
        if (!m_best) {
            TWareElement* f = Figures(w);
            m_best = f && m_room ? f->GetBestStock(m_room->GetID()) : Currency();
        }
        return *m_best;
    }
    case 15: return QStringLiteral("往来明细...");
    default: return QString();
    }
}

Variant TWareDistributionElement::GetColumnTitle(int column)
{
    if (column == 15) {
        ComPtr<IZelvoAccountBookElement> z = query<IZelvoAccountBookElement>(m_book);
        return z && m_ware && m_room ? Variant(z->GetWareLedgerByStoreRoom(m_ware.get(), m_room.get())) : Variant();
    }
    return column >= 0 && column < 15 ? Variant(GetColumnCaption(column)) : Variant(QString());
}

// ---------------------------------------------------------------------------

TWareDistributionCollection::TWareDistributionCollection(IWareElement* ware, ISqlAccountBookElement* book)
    : m_ware(ware), m_book(book)
{
}

QString TWareDistributionCollection::GetCaption()
{
    return m_ware ? Format(QStringLiteral("%s库存分布"), {m_ware->GetCaption()}) : QStringLiteral("库存分布");
}

int TWareDistributionCollection::LoadItems()
{
    ComPtr<IInterfaceList> items = GetItems();
    items->Clear();
    // Only the store rooms the user may see: the others' stock is theirs.
    for (const ComPtr<IStoreRoomElement>& room : UserStoreRooms(m_book.get())) {
        ComPtr<TWareDistributionElement> row(new TWareDistributionElement(m_ware.get(), room.get(), m_book.get()));
        items->Add(static_cast<IRichListItem*>(row.get()));
    }
    return 0;
}

int TWareDistributionCollection::Synchronize(int direction, IProgressTaskCallback*)
{
    if (direction != 0) return 1;
    const int r = LoadItems();
    m_loaded = true;
    return r;
}

int TWareDistributionCollection::GetText(IProgressTaskCallback* progress, QString& text)
{
    QStringList lines;
    ComPtr<IInterfaceList> items = GetItems();
    for (int i = 0; i < items->Count(); ++i)
        if (ComPtr<ITextAble> t = query<ITextAble>(items->Get(i))) {
            QString line;
            t->GetText(progress, line);
            if (!line.isEmpty()) lines << line;
        }
    text = lines.isEmpty() ? QStringLiteral("库存=0") : lines.join(QStringLiteral("\r\n"));
    return 0;
}

QString WareDistributionText(IWareElement* ware, ISqlAccountBookElement* book)
{
    if (!ware) return {};
    ComPtr<TWareDistributionCollection> list(new TWareDistributionCollection(ware, book));
    list->Synchronize(0, nullptr);
    QString text;
    list->GetText(nullptr, text);
    return text;
}
