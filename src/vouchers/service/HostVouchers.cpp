#include "vouchers/service/HostVouchers.h"

THostVoucherList::THostVoucherList(const TVoucherFolderSet* set, const TGUID& host)
    : TVoucherFolder(set, TVoucherFolderKind::All), m_host(host)
{
    SetID(TGUID::create());
}

ComPtr<IInterface> THostVoucherList::ItemFromRow(const QList<Variant>& row)
{
    return fill(m_set->NewSearchRow ? m_set->NewSearchRow() : m_set->NewRow(), row);
}

QString THostVoucherList::GetListSQL()
{
    return QStringLiteral("select ") + VoucherSelectList(m_set->Kind) + QStringLiteral(" From ") + m_set->Kind->Table +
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
