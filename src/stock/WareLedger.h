#pragma once

// A ware's ledger: its stock-journal movements in date order with the stock
// left after each, over every store room the user may use, in one store
// room, or its outbound movements only. Each row is one journal row and
// knows the voucher it came from.

#include "data/DBCollection.h"
#include "framework/opclass/ListColumns.h"
#include "stock/StockShared.h"

class TC_AWareElement : public Implements<TAggregateParentUniqueElement, IPriorityListItem, ISumAble, ITypedElement,
                                          IAccountBookSyntax> {
public:
    ZELVO_CLASS(TC_AWareElement)
    TGUID GetID() override { return TAggregateParentUniqueElement::GetID(); }

    // The value at a place of RowFields()' select list; NULL leaves the field.
    virtual void SetFieldValue(int index, const Variant& value);
    // The fields of a ledger row by name.
    static const TRowFieldTable<TC_AWareElement>& RowFields();
    // Every field of a stock-journal row; each list of journal rows picks
    // those its statement selects.
    static const TRowFieldTable<TC_AWareElement>& JournalFields();

    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return m_book; }
    void SetAccountBook(ISqlAccountBookElement* book) override { m_book = book; }

    // The movement's direction by its kind; counts, transfers out and
    // sales go out, everything else (stock counts, unknown kinds) comes in.
    static bool IsInbound(const TGUID& catalog);
    bool IsInbound() const { return IsInbound(CatalogIID); }
    Currency SignedAmount() const { return IsInbound() ? Amount : -Amount; }

    ComPtr<IWareElement> GetWare();
    ComPtr<IStoreRoomElement> GetStoreRoom();
    ComPtr<IOrganElement> GetOrgan();
    ComPtr<IPeriodElement> GetPeriod();
    // The voucher's path.
    QString GetLinkPath();

    // IPriorityListItem: the ledger's columns.
    ZELVO_LIST_COLUMNS()
    static const TListColumnTable<TC_AWareElement>& ListColumns();

    // ISumAble: the signed quantity (the foot sums the net movement).
    Currency GetSum() override { return SignedAmount(); }
    TGUID GetTypeIID() override { return kWareKindIID; }
    int GetStatus() override { return 0; }

    TGUID IID, StoreRoomIID, OrganIID, CatalogIID, VIID, VTypeIID, PeriodIID, WareIID;
    TDateTime VrDate, EstablishTime;
    QString Comments, VSN, VSummyXML;
    Currency Amount, PerPrice, VDiscount;
    int OrganType = 0;
    // The stock left after this row; 0 where no balance is kept.
    Currency Balance;

protected:
    // The right that shows the row's price: a sale price on an outbound
    // voucher, a purchase price on the others.
    TColumnRight priceRight() const;
    Currency rowCost();
    const TListColumnTable<TC_AWareElement>& columnTable() { return ListColumns(); }
    ISqlAccountBookElement* columnBook() { return m_book.get(); }

    ComPtr<ISqlAccountBookElement> m_book;
    ComPtr<IWareElement> m_ware;
    ComPtr<IStoreRoomElement> m_room;
    ComPtr<IOrganElement> m_organ;
    ComPtr<IPeriodElement> m_period;
    std::optional<Currency> m_cost;
};

// The three ledgers: 0 every store room the user may use, 1 one store room,
// 2 the outbound movements.
class TC_AWareCollection : public TDBReadAbleCollection {
public:
    explicit TC_AWareCollection(IWareElement* ware = nullptr, const QString& roomFilter = QString());
    ZELVO_CLASS(TC_AWareCollection)

    QString GetCaption() override;
    QString GetDescription() override;
    QString GetTypeCaption() override { return QStringLiteral("台帐"); }
    QString GetIconURL() override { return QStringLiteral("res://ZelvoUI.dll/FOLDER.BMP"); }
    QString GetHref() override;

    QString GetListSQL() override;
    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override;

    ComPtr<IWareElement> Ware() const { return m_ware; }

protected:
    virtual QString where();
    virtual bool keepsBalance() const { return true; }

    ComPtr<IWareElement> m_ware;
    QString m_roomFilter;
    Currency m_total;
};

class TC_AWare_ByStoreRoomCollection : public TC_AWareCollection {
public:
    TC_AWare_ByStoreRoomCollection(IWareElement* ware, IStoreRoomElement* room);
    ZELVO_CLASS(TC_AWare_ByStoreRoomCollection)
    QString GetCaption() override;

protected:
    QString where() override;
    ComPtr<IStoreRoomElement> m_room;
};

class TC_AOutWareCollection : public TC_AWareCollection {
public:
    explicit TC_AOutWareCollection(IWareElement* ware = nullptr);
    ZELVO_CLASS(TC_AOutWareCollection)
    QString GetListSQL() override;

protected:
    bool keepsBalance() const override { return false; }
};
