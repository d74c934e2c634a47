/*
 * Breaks one ware's stock down by store room and turns the result into text. Synchronize has
 * LoadItems make a row per store room, and each row asks the ware for a figure when a column or
 * its text first needs it, then keeps the answer. The collection's GetText only joins the lines of
 * rows already loaded, so Synchronize must run before it, as WareDistributionText does. Loading
 * again replaces the rows, and the figures they kept go with them.
 */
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
    // The first answer stays for the row's lifetime, so a later stock movement shows only in a
    // newly built row. A row without a room or without ware figures keeps zero.
    if (!m_stock) {
        TWareElement* f = Figures(m_ware.get());
        m_stock = f && m_room ? f->GetStockAmountByStoreRoom(m_room->GetID()) : Currency();
    }
    return *m_stock;
}

Currency TWareDistributionElement::cost()
{
    // The cost belongs to the ware and not to the room, so it is asked without a room ID.
    if (!m_cost) m_cost = m_ware ? m_ware->GetCostPrice() : Currency();
    return *m_cost;
}

int TWareDistributionElement::state()
{
    if (!m_state) {
        TWareElement* f = Figures(m_ware.get());
        // -1 marks a row that has no room or no ware figures to rate.
        m_state = f && m_room ? f->GetStockState(m_room->GetID()) : -1;
    }
    return *m_state;
}

int TWareDistributionElement::GetText(IProgressTaskCallback*, QString& text)
{
    text.clear();
    // The empty text tells the collection to leave this room out. Only exactly zero counts as no
    // stock: a negative amount still gets its line.
    if (Stock() == Currency()) return 0;
    // Columns are found by caption here, so renaming one in ListColumns() means changing the same
    // text in this method.
    const int roomColumn = ListColumns().IndexOf(QStringLiteral("库房名称"));
    const QString room = FormatCellValue(GetColumnFlags(roomColumn), GetColumnValue(roomColumn)).left(4);
    const QString amount = FormatCellValue(GetColumnFlags(ListColumns().IndexOf(QStringLiteral("库存数量"))), Stock());
    // The width of 2 pads a one-character amount: 5 gives "= 5" and 12 gives "=12".
    text = Format(QStringLiteral("%s=%2s"), {room, amount});
    return 0;
}

Currency TWareDistributionElement::bestStock()
{
    if (!m_best) {
        TWareElement* f = Figures(m_ware.get());
        m_best = f && m_room ? f->GetBestStock(m_room->GetID()) : Currency();
    }
    return *m_best;
}

const TListColumnTable<TWareDistributionElement>& TWareDistributionElement::ListColumns()
{
    using D = TWareDistributionElement;
    using namespace ListCell;
    constexpr int kHidden = ListColumnHidden;
    // Built on the first call and shared by all rows; the lambdas therefore hold no row and work
    // on the one passed to them.
    static const TListColumnTable<D> table = [] {
        // The options follow the order of TWareText: Number and Name get 0, the other five start
        // as kHidden.
        QList<TListColumn<D>> c = WareTextColumns<D>([](D& d) { return d.m_ware; }, {0, kHidden, 0, kHidden, kHidden, kHidden, kHidden});
        // Both cost columns carry this right, because the total divided by the quantity would give
        // the unit cost away.
        const TColumnRight cost{kInPriceRightsIID, 2};
        c << TListColumn<D>{QStringLiteral("库房名称"), Text, 0,
                            [](D& d) { return Variant(d.m_room ? d.m_room->GetCaption() : QString()); }}
          << TListColumn<D>{QStringLiteral("配件仓位"), Text, kHidden,
                            [](D& d) {
                                TWareElement* f = Figures(d.m_ware.get());
                                // The field's text covers the ware's positions by store room, so
                                // the room's ID is needed to pick the one for this row.
                                return Variant(f && d.m_room ? StockPositionOf(f->FieldText(QStringLiteral("StockPostionXml")),
                                                                               d.m_room->GetID())
                                                             : QString());
                            }}
          << TListColumn<D>{QStringLiteral("库存数量"), Number | Summed, 0,
                            [](D& d) { return d.m_ware && d.m_room ? Variant(d.Stock()) : Variant(QString()); }}
          << TListColumn<D>{QStringLiteral("单位"), Text, kHidden,
                            [](D& d) { return Variant(d.m_ware ? d.m_ware->GetUnitName() : QString()); }}
          << TListColumn<D>{QStringLiteral("库存成本"), Money, kHidden,
                            [](D& d) { return d.m_ware ? Variant(d.cost()) : Variant(QString()); }, cost}
          << TListColumn<D>{QStringLiteral("成本合计"), SummedMoney, kHidden,
                            [](D& d) { return d.m_ware ? Variant(d.cost() * d.Stock()) : Variant(QString()); }, cost}
          << TListColumn<D>{QStringLiteral("库存评价"), Text, 0, [](D& d) { return Variant(StockStateText(d.state())); },
                            {}, [](D& d) { return Text | RatingColour(d.state()); }}
          << TListColumn<D>{QStringLiteral("最佳库存"), Number, kHidden, [](D& d) { return Variant(d.bestStock()); }}
          << TListColumn<D>{QStringLiteral("往来明细"), Text | Link, 0,
                            [](D&) { return Variant(QStringLiteral("往来明细...")); }, {}, {},
                            [](D& d) {
                                // The cell shows its text in any case; the target stays empty when
                                // the book, the ware or the room is missing.
                                ComPtr<IZelvoAccountBookElement> z = query<IZelvoAccountBookElement>(d.m_book);
                                return z && d.m_ware && d.m_room
                                           ? Variant(z->GetWareLedgerByStoreRoom(d.m_ware.get(), d.m_room.get()))
                                           : Variant();
                            }};
        return TListColumnTable<D>(c);
    }();
    return table;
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
    // Without this, a second load would add another row for every store room.
    items->Clear();
    // A row for every store room, those outside the clerk's range too.
    for (const ComPtr<IStoreRoomElement>& room : AllStoreRooms(m_book.get())) {
        ComPtr<TWareDistributionElement> row(new TWareDistributionElement(m_ware.get(), room.get(), m_book.get()));
        // The element derives from several interfaces, so the cast names the one through which the
        // list receives it.
        items->Add(static_cast<IRichListItem*>(row.get()));
    }
    return 0;
}

int TWareDistributionCollection::Synchronize(int direction, IProgressTaskCallback*)
{
    // Only direction 0 loads; any other value returns 1 and leaves the rows and m_loaded as they
    // were.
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
            // Rooms holding 5, 0 and 12 give two lines, as the middle row's text is empty.
            if (!line.isEmpty()) lines << line;
        }
    // A list that was not loaded also ends up here with "库存=0", the same text as a ware without
    // stock.
    text = lines.isEmpty() ? QStringLiteral("库存=0") : lines.join(QStringLiteral("\r\n"));
    return 0;
}

QString WareDistributionText(IWareElement* ware, ISqlAccountBookElement* book)
{
    if (!ware) return {};
    // The list lives for this call only, so each call builds new rows and reuses no figure an
    // earlier row kept; a caller that needs the text often has to keep it itself.
    ComPtr<TWareDistributionCollection> list(new TWareDistributionCollection(ware, book));
    list->Synchronize(0, nullptr);
    QString text;
    list->GetText(nullptr, text);
    return text;
}
