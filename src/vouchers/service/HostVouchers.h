#pragma once

// What the vouchers about a customer's machine share: the search-result row
// with the host-voucher columns, the list of one host's vouchers (every
// status) and the kind's navigator node, which answers the task panel's
// search by host.

#include <functional>

#include "product/ZelvoVoucher.h"
#include "vouchers/VoucherFolders.h"

inline constexpr quint32 kServiceTextCell = 0x10000000;
inline constexpr quint32 kServiceNumberCell = 0x40000000;
inline constexpr quint32 kServiceDateCell = 0x80000000;

// The customer as a link to its page (escaped), its name without one;
// empty without customer.
QString CustomerLinkHtml(ICustElement* cust);
// The customer a host voucher names in its Cust_IID column, kept in cache
// while the IID stays; null when the book has none.
ComPtr<ICustElement> HostVoucherCust(TZelvoHostVoucher* voucher, ComPtr<ICustElement>& cache);

// A kind's list row: its own columns are the kind's list columns (then the
// base columns).
template <class V>
class THostVoucherRow : public V {
public:
    using V::V;
};

// A search result: the fourteen host-voucher columns with the contact person
// as the company, no amount, and the kind's name as the voucher type.
template <class V>
class THostVoucherSearchRow : public V {
public:
    using V::V;
    const QList<TVoucherListColumn>& HostColumns() override
    {
        static const QList<TVoucherListColumn> rows =
            WithCells(V::HostColumns(),
                      {{QStringLiteral("公司名称"), QStringLiteral("Cust_LinkMan_Name")},
                       {QStringLiteral("金额"), {}, 0x20000000, 0, [](TDBVoucher&) { return Variant(QString()); }},
                       {QStringLiteral("单据类型"), {}, 0x10000000, 0, [](TDBVoucher& v) {
                            return Variant(static_cast<THostVoucherSearchRow&>(v).GetTypeCaption());
                        }}});
        return rows;
    }
    int GetColumnCount() override { return this->GetHostColumnCount(); }
    QString GetColumnCaption(int c) override { return this->GetHostColumnCaption(c); }
    Variant GetColumnValue(int c) override { return this->GetHostColumnValue(c); }
    int GetColumnOption(int c) override { return this->GetHostColumnOption(c); }
    quint32 GetColumnFlags(int c) override { return this->GetHostColumnFlags(c); }
    const QList<TVoucherListColumn>* CellRows() override { return &this->HostColumns(); }
};

// Every voucher of the kind about one host, whatever its status, the latest
// first.
class THostVoucherList : public TVoucherFolder {
public:
    THostVoucherList(const TVoucherFolderSet* set, const TGUID& host);
    ZELVO_CLASS(THostVoucherList)

    QString GetCaption() override { return {}; }
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    QString GetListSQL() override;
    QString GetListCountSQL() override { return {}; }
    TGUID GetHostIID() const { return m_host; }

private:
    TGUID m_host;
};

// The navigator node of a host voucher kind.
class THostVoucherManager : public Implements<TVoucherFolderManager, IByHostSearchAble> {
public:
    explicit THostVoucherManager(const TVoucherFolderSet* set) : Implements(set), m_set(set) {}
    ZELVO_CLASS(THostVoucherManager)

    QString GetCaption() override { return TVoucherFolderManager::GetCaption(); }
    ComPtr<IInterface> SearchByHost(IHostElement* host) override;

private:
    const TVoucherFolderSet* m_set;
};
