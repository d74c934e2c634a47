#pragma once

// A ware's price reference: one row per kind of price the dealer compares
// when pricing a goods line (retail, wholesale, the sale prices so far, the
// last price to the counterpart, the purchase prices, the stock cost and
// the cost of the closed months). Which rows it holds follows the
// counterpart (a customer gets the sale side) or, without one, the kind of
// voucher that asks. Each price shows only to a user who holds its price
// right; a price that needs the database is asked once per row.

#include "framework/opclass/LIstItemCollection.h"
#include "stock/StockShared.h"

enum class TPriceKind {
    OutStand, Agent, RecentOut, OutPer, MaxOut, MinOut, OrganRecentOut, InStand, RecentIn, MoveInPer, Period, MaxIn,
    MinIn
};

class TPriceGuideElement : public Implements<TInterfacedObject, ITextAble, IPriorityListItem, IShortCutElement> {
public:
    TPriceGuideElement(TPriceKind kind, IWareElement* ware, IInterface* other = nullptr);
    ZELVO_CLASS(TPriceGuideElement)

    // No identity of its own.
    TGUID GetID() override { return TGUID(); }
    QString GetCaption() override { return {}; }
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    ComPtr<IInterface> GetTarget() override { return m_ware; }

    // "description=price" as the list shows the two cells.
    int GetText(IProgressTaskCallback* progress, QString& text) override;

    ZELVO_LIST_COLUMNS()
    static const TListColumnTable<TPriceGuideElement>& ListColumns();

    TPriceKind Kind() const { return m_kind; }

private:
    const TListColumnTable<TPriceGuideElement>& columnTable() { return ListColumns(); }
    ISqlAccountBookElement* columnBook() { return book(); }
    ISqlAccountBookElement* book();
    // The right that shows the row's price; none without a book (the cell
    // is then empty, not masked).
    TColumnRight priceRight();
    QString description();
    Currency price();

    TPriceKind m_kind;
    ComPtr<IWareElement> m_ware;
    // The period of a period row, the counterpart of its last-price row.
    ComPtr<IPeriodElement> m_period;
    ComPtr<IOrganElement> m_organ;
    std::optional<Currency> m_price;
};

class TPriceguideCollection : public Implements<TLIstItemCollection, ISynchronizationAble, ITextAble> {
public:
    TPriceguideCollection(IWareElement* ware = nullptr, IOrganElement* organ = nullptr, const TGUID& voucherKind = TGUID());
    ZELVO_CLASS(TPriceguideCollection)
    TGUID GetID() override { return TLIstItemCollection::GetID(); }
    HRESULT QueryInterface(const TGUID& iid, void** out) override { return TLIstItemCollection::QueryInterface(iid, out); }

    QString GetCaption() override;
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override { return QStringLiteral("价格参考"); }
    ComPtr<ISynchronizationAble> GetSynchronization() override { return ComPtr<ISynchronizationAble>(this); }

    virtual int LoadItems();
    int Synchronize(int direction, IProgressTaskCallback* progress) override;
    int IsSynchronized() override { return m_loaded ? 1 : 0; }
    void SetSynchronized(int value) override { m_loaded = value != 0; }
    bool NeedsRefresh() override { return false; }

    // The rows' texts, one a line.
    int GetText(IProgressTaskCallback* progress, QString& text) override;

protected:
    bool IsViewList() const override { return true; }

private:
    bool m_loaded = false;
    ComPtr<IWareElement> m_ware;
    ComPtr<IOrganElement> m_organ;
    TGUID m_voucherKind;
};

void RegisterPriceGuideKinds();
