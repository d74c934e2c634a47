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

    // 0 the ware's IID, 1 the quantity, 2 the cost price; NULL is ignored.
    virtual void SetFieldValue(int index, const Variant& value);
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

private:
    const QList<ComPtr<IStoreRoomElement>>& rooms();
    quint32 withGrey(quint32 flags);
    Variant allValue(int column);
    quint32 allFlags(int column);
    Variant roomValue(int column);
    quint32 roomFlags(int column);
    bool holds(const TGUID& group, int right);
    // The ware's figures in this row's store room, asked once.
    Currency bestStock();
    Currency costPrice();
    int stockState();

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
    // IID, VrDate, Comments, EstablishTime, WareIID, Amount, PerPrice,
    // StoreRoomIID (and PeriodIID).
    void SetFieldValue(int index, const Variant& value) override;
    int GetColumnCount() override { return 14; }
    QString GetColumnCaption(int column) override;
    Variant GetColumnValue(int column) override;
    int GetColumnOption(int column) override;
    quint32 GetColumnFlags(int column) override;

protected:
    virtual bool isGainLoss() const { return false; }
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
