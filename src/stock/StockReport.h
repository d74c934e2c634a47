#pragma once

// The stock report "库存管理": the stock over every store room with a column
// per store room, one list per store room the user may see, the stock-count
// gains and losses and the opening stock. The figures a row cannot take
// from its result row it asks of the ware, once, and keeps.

#include <QElapsedTimer>
#include <QHash>

#include "data/DBCollection.h"
#include "data/DBManagers.h"
#include "stock/WareLedger.h"

// A ware's stock: over every store room (no store room) or in one.
class TStoreWareRow : public Implements<TAggregateParentUniqueElement, IRichListItem, ISumAble, IContextMenuAble,
                                        ITypedElement, IAccountBookSyntax, IShortCutElement> {
public:
    TStoreWareRow();
    ZELVO_CLASS(TStoreWareRow)
    TGUID GetID() override { return TAggregateParentUniqueElement::GetID(); }

    // Opening the row (double click, Enter) opens its ware.
    ComPtr<IInterface> GetTarget() override { return GetWare(); }
    QString GetCaption() override;
    QString GetDescription() override { return GetCaption(); }
    QString GetTypeCaption() override { return QStringLiteral("配件"); }

    // The value at a place of RowFields()' select list; NULL is ignored.
    virtual void SetFieldValue(int index, const Variant& value);
    // WareIID, Amount and InperPrice (the cost price, to the cent).
    static const TRowFieldTable<TStoreWareRow>& RowFields();
    // The columns of the stock over every store room (a column per store
    // room follows them) and of the stock in one store room.
    static const TListColumnTable<TStoreWareRow>& AllColumns();
    static const TListColumnTable<TStoreWareRow>& RoomColumns();
    void SetStoreRoom(IStoreRoomElement* room) { m_room = room; }
    ComPtr<IStoreRoomElement> StoreRoom() const { return m_room; }

    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return m_book; }
    void SetAccountBook(ISqlAccountBookElement* book) override { m_book = book; }

    ComPtr<IWareElement> GetWare();
    // The store rooms that hold the ware, one a line; one store room: the
    // quantity.
    QString GetDistributionText();

    int GetColumnCount() override;
    QString GetColumnCaption(int column) override;
    Variant GetColumnValue(int column) override;
    int GetColumnOption(int column) override;
    quint32 GetColumnFlags(int column) override;
    Variant GetColumnTitle(int column) override;

    // The stock's value at cost.
    Currency GetSum() override { return Amount * InperPrice; }
    // The ware's path.
    QString GetLinkPath();
    // After the items there: edit the ware, set its positions, count it.
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;

    TGUID GetTypeIID() override { return kWareKindIID; }
    int GetStatus() override { return 0; }

    TGUID WareIID;
    Currency Amount, InperPrice;

protected:
    // The row's columns before the store rooms' columns.
    virtual const TListColumnTable<TStoreWareRow>& columnTable() { return m_room ? RoomColumns() : AllColumns(); }
    // The store rooms' columns after the table's: one per store room in the
    // stock over every store room, when the book has several.
    virtual int roomColumnCount();

public:
    // The figures the columns show, each asked of the ware once: its last
    // purchase price and date, this month's inbound (outbound) quantity in
    // the row's store room, its best stock there, its cost price and its
    // stock rating there.
    Currency LastInPrice();
    TDateTime LastInDate();
    Currency MonthFigure(bool in);
    Currency BestStock();
    Currency CostPrice();
    int StockState();
    // Grey for a disabled ware's row.
    quint32 RowGrey();

private:
    const QList<ComPtr<IStoreRoomElement>>& rooms();
    // The quantity of the store room's column i (masked out of the user's range).
    Currency roomAmount(int i);

    ComPtr<ISqlAccountBookElement> m_book;
    stock::TWareLookup m_ware;
    ComPtr<IStoreRoomElement> m_room;
    std::optional<QList<ComPtr<IStoreRoomElement>>> m_rooms;
    QHash<int, Currency> m_roomAmounts;
    std::optional<Currency> m_monthIn, m_monthOut, m_best, m_cost, m_lastInPrice;
    std::optional<TDateTime> m_lastIn;
    std::optional<int> m_state;
    QString m_distribution;
    QElapsedTimer m_distributionAge;
};

// The opening stock and the stock-count corrections as rows of their lists.
class TInitWareElement : public TC_AWareElement {
public:
    ZELVO_CLASS(TInitWareElement)
    // The value at a place of RowFields()' select list.
    void SetFieldValue(int index, const Variant& value) override { RowFields().Set(*this, index, value); }
    // IID, VrDate, Comments, EstablishTime, WareIID, Amount, PerPrice,
    // StoreRoomIID, PeriodIID (the gains and losses alone read the period).
    static const TRowFieldTable<TC_AWareElement>& RowFields();
    ZELVO_LIST_COLUMNS()
    static const TListColumnTable<TInitWareElement>& ListColumns();

protected:
    virtual bool isGainLoss() const { return false; }

private:
    // A gain or loss names its closed month where the opening stock has its
    // date of entry.
    const TListColumnTable<TInitWareElement>& columnTable() { return isGainLoss() ? gainLossColumns() : ListColumns(); }
    static const TListColumnTable<TInitWareElement>& gainLossColumns();
    ISqlAccountBookElement* columnBook() { return m_book.get(); }
};

class TPlWareElement : public Implements<TInitWareElement, IShortCutElement> {
public:
    ZELVO_CLASS(TPlWareElement)
    TGUID GetID() override { return TInitWareElement::GetID(); }
    QString GetCaption() override { return {}; }
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    ComPtr<IInterface> GetTarget() override { return GetWare(); }

protected:
    bool isGainLoss() const override { return true; }
};

class TStockList : public TDBReadAbleCollection {
public:
    QString GetTypeCaption() override { return QStringLiteral("台帐"); }
    QString GetIconURL() override { return QStringLiteral("res://Zelvoui.dll/FOLDER.BMP"); }
    QString GetHref() override;
    QString GetDescription() override { return GetCaption(); }
};

class TAllStoreWare : public TStockList {
public:
    TAllStoreWare() { SetID(stock::kAllStoreWareID); }
    ZELVO_CLASS(TAllStoreWare)
    QString GetCaption() override { return QStringLiteral("配件库存分布"); }
    QString GetListCountSQL() override;
    QString GetListSQL() override;
    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override;
};

class TStoreRoomStoreWare : public TStockList {
public:
    explicit TStoreRoomStoreWare(IStoreRoomElement* room = nullptr) : m_room(room)
    {
        SetID(stock::KeyedListID(stock::kStoreRoomStoreWareID, room));
    }
    ZELVO_CLASS(TStoreRoomStoreWare)
    QString GetCaption() override;
    QString GetDescription() override;
    QString GetHref() override;
    QString GetListCountSQL() override;
    QString GetListSQL() override;
    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override;
    ComPtr<IStoreRoomElement> StoreRoom() const { return m_room; }

private:
    ComPtr<IStoreRoomElement> m_room;
};

class TPLWareCollection : public TStockList {
public:
    TPLWareCollection() { SetID(stock::kPLWareID); }
    ZELVO_CLASS(TPLWareCollection)
    QString GetCaption() override { return QStringLiteral("配件盘盈盘亏"); }
    QString GetListSQL() override;
    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override;
};

class TInitStockCollection : public TStockList {
public:
    TInitStockCollection() { SetID(stock::kInitStockID); }
    ZELVO_CLASS(TInitStockCollection)
    QString GetCaption() override { return QStringLiteral("结存期初库存"); }
    QString GetListSQL() override;
    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override;
};

class TWareStoreManager : public TDBSimpleFolder {
public:
    TWareStoreManager() { SetID(stock::kStockRightsIID); }
    ZELVO_CLASS(TWareStoreManager)
    QString GetCaption() override { return QStringLiteral("库存管理"); }
    QString GetDescription() override { return QStringLiteral("包括：\r\n"); }
    TGUID GetTypeIID() override { return stock::kWareStoreKindIID; }
    // All stock, the store rooms the user may see (when there are several),
    // gains and losses, opening stock.
    int LoadData() override;
};
