#pragma once

// The goods vouchers' folders and manager, for every kind that has drafts
// and month-end periods: one list class whose folder kind decides its
// caption and its statements, and one manager that builds the folders the
// closings call for. The rows are the kind's vouchers (its NewRow maker).

#include <functional>

#include "core/DateRanges.h"
#include "data/DBCollection.h"
#include "data/DBManagers.h"
#include "data/VoucherListRow.h"
#include "data/opclass/CollectionOP.h"
#include "vouchers/goods/GoodsVoucher.h"

// Provider: the counterpart's vouchers (a provider's or a customer's);
// OrganSales: the counterpart's sales; Host: the vouchers of one host.
enum class TGoodsFolder {
    Drafts, Today, ThisWeek, ThisMonth, PriorMonth, ThisYear, PriorYear, All, NoPeriod, Period, Provider, Search,
    OrganSales, Host
};

class TGoodsVoucherList : public Implements<TDBVoucherCollection, ISrchSqlCollection>, public TFieldsItemSource {
public:
    TGoodsVoucherList(const TGoodsVoucherKind* kind, TGoodsFolder folder);
    ZELVO_CLASS(TGoodsVoucherList)

    // A period folder lists what that closing settled; a provider folder
    // that provider's vouchers.
    void SetPeriod(const ComPtr<IPeriodElement>& period);
    void SetOrgan(const ComPtr<IOrganElement>& organ);
    void SetHost(const TGUID& host) { m_host = host; }
    TGoodsFolder Folder() const { return m_folder; }

    QString GetCaption() override;
    QString GetDescription() override;
    QString GetHref() override;
    QString GetIconURL() override;

    void SetSearchText(const QString& text) override { m_search = text; }
    void SetFuzzyMatch(int value) override { m_fuzzy = value != 0; }

    // ISrchSqlCollection repeats the list interface: the list's own answers.
    void SetID(const TGUID& id) override { TDBVoucherCollection::SetID(id); }
    ComPtr<IAccountBookSyntax> GetAccountBookSyntax() override { return TDBVoucherCollection::GetAccountBookSyntax(); }
    // A light row (data/VoucherListRow.h) of the listed columns.
    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override;
    // The same row read from the engine's fields, as a read makes it.
    ComPtr<IInterface> ItemFromFields(const TFields& fields) override { return ListRowFromFields(fields); }
    bool LastItemIsLightRow() const override { return true; }
    void ItemsRead(IInterfaceList* items, int from) override { ListRowsRead(items, from); }
    // The voucher itself, read from the book (a row's opened voucher when
    // the list shows it).
    ComPtr<IInterface> FindItem(const TGUID& id) override;
    ComPtr<IInterface> NewItem() override;
    // Each read's rows share a new source: the vouchers opened from the
    // rows before and their log items are read again.
    QString GetListSQL() override;
    QString GetListCountSQL() override;
    QString GetItemKindCaption() override { return m_kind->TypeCaption; }

    // The folder's dates from the book's business date (date folders).
    TDateRange Range();

protected:
    // The rows of the read about to run share a new source; its select
    // list (the IID and the kind's listed columns) starts the statement.
    QString NewRowsSelectList();

private:
    // A voucher of the kind bound to the list's book.
    ComPtr<TGoodsVoucher> newRow();
    // The user's store-room condition on the kind's store-room column.
    QString rooms();

    const TGoodsVoucherKind* m_kind;
    TGoodsFolder m_folder;
    ComPtr<IPeriodElement> m_period;
    ComPtr<IOrganElement> m_organ;
    QString m_search;
    bool m_fuzzy = false;
    TGUID m_host;
};

class TGoodsVoucherManager : public TVrManager {
public:
    explicit TGoodsVoucherManager(const TGoodsVoucherKind* kind);
    ZELVO_CLASS(TGoodsVoucherManager)

    ComPtr<ISrchSqlCollection> GetSearchCollection() override;
    // A new list of the vouchers of one host, bound to the manager's book.
    ComPtr<TGoodsVoucherList> SearchByHost(const TGUID& host);
    // Drafts, today; with a closed period the vouchers awaiting closing
    // and the last periods (the kind says how many), else this week, this month and last
    // month; then this year, last year, all.
    int BuildCollections() override;

private:
    const TGoodsVoucherKind* m_kind;
    ComPtr<TGoodsVoucherList> m_search;
};
