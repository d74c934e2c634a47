#pragma once

// The reports of a closed month, read from what its closing wrote: the
// period stock over every store room and per store room (rows shaped as the
// live stock report's, fewer columns), the wares whose cost the month could
// not carry by quantity, and the business report whose lines (Fn_Rpt_Period)
// open those lists and the period's receivables and payables.

#include <optional>

#include "stock/StockReport.h"

// A ware of a period stock list: over every store room, or (a store room
// set) in one. The period's figures stand in for the live ones; no commands.
class TPeriodStoreWareRow : public TStoreWareRow {
public:
    ZELVO_CLASS(TPeriodStoreWareRow)

    // The value at a place of RowFields()' select list; NULL is ignored.
    void SetFieldValue(int index, const Variant& value) override { RowFields().Set(*this, index, value); }
    // WareIID, Amount and PeriodPrice (the period cost price, to four places).
    static const TRowFieldTable<TPeriodStoreWareRow>& RowFields();
    // The columns over every store room and in one: the live lists' first
    // ones with the period's figures.
    static const TListColumnTable<TStoreWareRow>& PeriodAllColumns();
    static const TListColumnTable<TStoreWareRow>& PeriodRoomColumns();
    void SetPeriod(IPeriodElement* period) { m_period = period; }


    int GetMenuItems(TMenuItemDynArray&, const TGUID&, const TNotifyEvent&) override { return 0; }

protected:
    const TListColumnTable<TStoreWareRow>& columnTable() override
    {
        return StoreRoom() ? PeriodRoomColumns() : PeriodAllColumns();
    }
    int roomColumnCount() override { return 0; }

private:
    ComPtr<IPeriodElement> m_period;
    std::optional<int> m_roomCount;
};

class TAllPeriodStoreWare : public TStockList {
public:
    // A user limited to some store rooms sees the stock of those alone.
    explicit TAllPeriodStoreWare(IPeriodElement* period);
    ZELVO_CLASS(TAllPeriodStoreWare)
    QString GetCaption() override;
    QString GetDescription() override { return QStringLiteral("配件库存分布"); }
    QString GetListCountSQL() override;
    QString GetListSQL() override;
    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override;

private:
    ComPtr<IPeriodElement> m_period;
};

// The description and link are the live store-room list's.
class TStoreRoomPeriodStoreWare : public TStoreRoomStoreWare {
public:
    TStoreRoomPeriodStoreWare(IPeriodElement* period, IStoreRoomElement* room);
    ZELVO_CLASS(TStoreRoomPeriodStoreWare)
    QString GetCaption() override;
    QString GetListCountSQL() override;
    QString GetListSQL() override;
    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override;

private:
    ComPtr<IPeriodElement> m_period;
};

// One ware of the period's cost table whose quantities add up to 0 while
// its money does not.
class TStockInperPriceInCorrectPeriodWareRow
    : public Implements<TAggregateParentUniqueElement, IPriorityListItem, ITypedElement, ISumAble, IShortCutElement> {
public:
    explicit TStockInperPriceInCorrectPeriodWareRow(ISqlAccountBookElement* book) : m_book(book) {}
    ZELVO_CLASS(TStockInperPriceInCorrectPeriodWareRow)
    TGUID GetID() override { return TAggregateParentUniqueElement::GetID(); }

    // The value at a place of RowFields()' select list; NULL is ignored.
    virtual void SetFieldValue(int index, const Variant& value) { RowFields().Set(*this, index, value); }
    static const TRowFieldTable<TStockInperPriceInCorrectPeriodWareRow>& RowFields();

    ZELVO_LIST_COLUMNS()
    static const TListColumnTable<TStockInperPriceInCorrectPeriodWareRow>& ListColumns();

    TGUID GetTypeIID() override { return kWareKindIID; }
    int GetStatus() override { return 0; }
    // The deviation: the month's inbound money and the money carried over.
    Currency GetSum() override { return InSum + PriorPeriodStorageSum; }
    QString GetCaption() override;
    QString GetDescription() override { return GetCaption(); }
    QString GetTypeCaption() override { return QStringLiteral("库存配件"); }
    ComPtr<IInterface> GetTarget() override { return Ware(); }

    ComPtr<IWareElement> Ware();

    TGUID WareIID;
    Currency PeriodPrice, InSum, InNum, PriorPeriodStorageNum, PriorPeriodStorageSum;

private:
    const TListColumnTable<TStockInperPriceInCorrectPeriodWareRow>& columnTable() { return ListColumns(); }
    ISqlAccountBookElement* columnBook() { return m_book.get(); }

    ComPtr<ISqlAccountBookElement> m_book;
    stock::TWareLookup m_ware;
};

class TPeriodStockInperPriceInCorrectList : public TStockList {
public:
    explicit TPeriodStockInperPriceInCorrectList(IPeriodElement* period);
    ZELVO_CLASS(TPeriodStockInperPriceInCorrectList)
    QString GetCaption() override;
    QString GetHref() override { return GetID().toString(); }
    QString GetListSQL() override;
    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override;

private:
    ComPtr<IPeriodElement> m_period;
};

// One line of the business report.
class TPeriodRptElement : public Implements<TInterfacedObject, IRichListItem, ITypedElement> {
public:
    TPeriodRptElement(ISqlAccountBookElement* book, IPeriodElement* period) : m_book(book), m_period(period) {}
    ZELVO_CLASS(TPeriodRptElement)

    TGUID GetID() override { return TGUID(); }
    TGUID GetTypeIID() override { return TGUID(); }
    int GetStatus() override { return 0; }

    // The value at a place of RowFields()' select list; NULL is ignored.
    void SetFieldValue(int index, const Variant& value) { RowFields().Set(*this, index, value); }
    static const TRowFieldTable<TPeriodRptElement>& RowFields();

    // The amount's title of a line that opens a list: a new list of it at
    // each ask.
    ZELVO_RICH_LIST_COLUMNS()
    static const TListColumnTable<TPeriodRptElement>& ListColumns();

    // Stock lines and the receivables' and payables' lines open a list.
    bool OpensList() const;
    // The user may see the line's amount (else it is concealed).
    bool AmountShown() const;

    TGUID CatalogTypeIID, CatalogIID;
    QString CatalogName, Comments;
    Currency Amount;
    int Level = 0;

private:
    const TListColumnTable<TPeriodRptElement>& columnTable() { return ListColumns(); }
    ISqlAccountBookElement* columnBook() { return m_book.get(); }
    ComPtr<IInterface> listBehind();
    ComPtr<ISqlAccountBookElement> m_book;
    ComPtr<IPeriodElement> m_period;
};

class TPeriodRpt : public TDBReadAbleCollection {
public:
    explicit TPeriodRpt(IPeriodElement* period);
    ZELVO_CLASS(TPeriodRpt)
    QString GetCaption() override;
    QString GetDescription() override { return GetCaption(); }
    QString GetTypeCaption() override { return QStringLiteral("台帐"); }
    // A grid view.
    int GetPageKind() override { return 2; }
    QString GetListSQL() override;
    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override;

private:
    ComPtr<IPeriodElement> m_period;
};

// The catalog identities of the business report's lines.
namespace periodrpt {
inline constexpr TGUID kPeriodEndStock = TGUID::literal("{6E450995-4EC9-4A83-8EAA-B602B955BF74}");
inline constexpr TGUID kOpeningStock = TGUID::literal("{F237DE65-F219-4007-8CE7-5503B4AA1E97}");
inline constexpr TGUID kCostCorrection = TGUID::literal("{18595C29-5481-4A43-A70C-D5931B6F54A3}");
inline constexpr TGUID kPayables = TGUID::literal("{D13BE700-5A98-478C-84CA-A0A86EAAEE55}");
}  // namespace periodrpt
