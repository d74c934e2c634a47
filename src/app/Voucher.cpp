/*
 * Keeps the voucher's shared record in step with the element's ID and builds caption, description,
 * reset and copy from that record.
 */
#include "app/Voucher.h"

void TVoucher::IDChanged()
{
    // The base goes first; only then is GetID copied into the record.
    TAggregateParentUniqueElement::IDChanged();
    m_prem.ID = GetID();
}

QString TVoucher::GetCaption() { return m_prem.SN; }

QString TVoucher::GetDescription() { return m_prem.SN + QStringLiteral("\r\n") + DateToStr(m_prem.VrDate); }

void TVoucher::Reset()
{
    m_prem.SN.clear();
    m_prem.VrDate = Date();
    m_prem.Status = 0;
}

void TVoucher::CopyTo(TVoucher* target) const
{
    if (!target || target == this) return;
    CopyIDTo(target);
    target->m_prem.ID = m_prem.ID;
    target->m_prem.Comments = m_prem.Comments;
    target->m_prem.EstablishTime = m_prem.EstablishTime;
    target->m_prem.SN = m_prem.SN;
    target->m_prem.VrDate = m_prem.VrDate;
    target->m_prem.Status = m_prem.Status;
}
