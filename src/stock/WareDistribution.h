#pragma once

// Where a ware lies: one row per store room with its stock there, its cost,
// best stock and rating, and a link to its ledger in that store room; its
// text names the store rooms that hold it.

#include "framework/opclass/LIstItemCollection.h"
#include "stock/StockShared.h"

class TWareDistributionElement : public Implements<TInterfacedObject, ITextAble, IRichListItem, IShortCutElement> {
public:
    TWareDistributionElement(IWareElement* ware, IStoreRoomElement* room, ISqlAccountBookElement* book);
    ZELVO_CLASS(TWareDistributionElement)

    // No identity of its own.
    TGUID GetID() override { return TGUID(); }
    QString GetCaption() override { return {}; }
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    ComPtr<IInterface> GetTarget() override { return m_ware; }

    // "name=stock" with the store room's first four characters; empty
    // without stock.
    int GetText(IProgressTaskCallback* progress, QString& text) override;

    ZELVO_RICH_LIST_COLUMNS()
    static const TListColumnTable<TWareDistributionElement>& ListColumns();

    Currency Stock();

private:
    const TListColumnTable<TWareDistributionElement>& columnTable() { return ListColumns(); }
    ISqlAccountBookElement* columnBook() { return m_book.get(); }
    Currency bestStock();
    Currency cost();
    int state();

    ComPtr<IWareElement> m_ware;
    ComPtr<IStoreRoomElement> m_room;
    ComPtr<ISqlAccountBookElement> m_book;
    std::optional<Currency> m_stock, m_cost, m_best;
    std::optional<int> m_state;
};

class TWareDistributionCollection
    : public Implements<TLIstItemCollection, ISynchronizationAble, ITextAble, IAccountBookSyntax> {
public:
    TWareDistributionCollection(IWareElement* ware = nullptr, ISqlAccountBookElement* book = nullptr);
    ZELVO_CLASS(TWareDistributionCollection)
    TGUID GetID() override { return TLIstItemCollection::GetID(); }
    // The list's own answers first (its cell set among them).
    HRESULT QueryInterface(const TGUID& iid, void** out) override { return TLIstItemCollection::QueryInterface(iid, out); }

    QString GetCaption() override;
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override { return QStringLiteral("库存分布"); }
    ComPtr<ISynchronizationAble> GetSynchronization() override { return ComPtr<ISynchronizationAble>(this); }
    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return m_book; }
    void SetAccountBook(ISqlAccountBookElement* book) override { m_book = book; }

    // One row per store room, in the store-room list's order.
    virtual int LoadItems();
    int Synchronize(int direction, IProgressTaskCallback* progress) override;
    int IsSynchronized() override { return m_loaded ? 1 : 0; }
    void SetSynchronized(int value) override { m_loaded = value != 0; }
    bool NeedsRefresh() override { return false; }

    // The rows' texts, one a line; "库存=0" when no store room holds the ware.
    int GetText(IProgressTaskCallback* progress, QString& text) override;

protected:
    bool IsViewList() const override { return true; }

private:
    bool m_loaded = false;
    ComPtr<IWareElement> m_ware;
    ComPtr<ISqlAccountBookElement> m_book;
};

// The distribution text of a ware (loaded at once); empty without a ware.
QString WareDistributionText(IWareElement* ware, ISqlAccountBookElement* book);
