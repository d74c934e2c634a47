/*
 * Looks up a host voucher's customer through a one-entry cache, and answers a search by host with
 * a list whose query filters on that host.
 */
#include "vouchers/service/HostVouchers.h"

#include "core/Format.h"
#include "core/HtmlHelpers.h"

QString CustomerLinkHtml(ICustElement* cust)
{
    return ElementPageLink(cust);
}

ComPtr<ICustElement> HostVoucherCust(TZelvoHostVoucher* voucher, ComPtr<ICustElement>& cache)
{
    const TGUID id = ColumnGuid(voucher->Field(QStringLiteral("Cust_IID")));
    // The IID is read afresh on each call, so a changed customer misses the cache. A lookup that
    // finds nothing leaves the cache null and is tried again next time.
    if (cache && cache->GetID() == id) return cache;
    ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(voucher->GetAccountBook());
    cache = book && !id.isNull() ? book->GetCust(id) : nullptr;
    return cache;
}

THostVoucherList::THostVoucherList(const TVoucherFolderSet* set, const TGUID& host)
    : TVoucherFolder(set, TVoucherFolderKind::All), m_host(host)
{
    // Two searches for the same host thus give lists with different IDs.
    SetID(TGUID::create());
}

QString THostVoucherList::GetListSQL()
{
    return QStringLiteral("select ") + NewRowsSelectList(true) + QStringLiteral(" From ") + m_set->Kind->Table +
           QStringLiteral(" Where (Host_IID=") + GuidToSQL(m_host) +
           QStringLiteral(")  order by VrDate desc ,EstablishTime desc;");
}

ComPtr<IInterface> THostVoucherManager::SearchByHost(IHostElement* host)
{
    if (!host) return nullptr;
    ComPtr<THostVoucherList> list(new THostVoucherList(m_set, host->GetID()));
    list->SetAccountBook(GetAccountBook().get());
    return ComPtr<IInterface>(static_cast<ISqlCollection*>(list.get()));
}
