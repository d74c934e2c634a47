#pragma once

// The base of every voucher: number, date and status in the shared record,
// the caption and description made of them, and the reset for a new entry.

#include "app/VarnelDataView.h"
#include "core/UniqueElement.h"

class TVoucher : public TAggregateParentUniqueElement {
public:
    ZELVO_CLASS(TVoucher)

    // The base's hook, then the record follows the new ID.
    void IDChanged() override;

    // The number.
    virtual QString GetCaption();
    // The number, CR LF, the voucher date ("yyyy-mm-dd").
    virtual QString GetDescription();
    // Prepares a new entry: no number, today's date (no time), status 0. The
    // ID stays.
    virtual void Reset();
    virtual int GetVoucherFlags() { return 0; }
    // 0: an HTML page.
    virtual int GetPageKind() { return 0; }

    void SetStatus(int status) { m_prem.Status = status; }
    QString GetComments() const { return m_prem.Comments; }
    // What the entry forms call before a new entry.
    void DoReset() { Reset(); }
    // ID, Comments, EstablishTime, SN, VrDate and Status into target; the
    // modification stamp stays the target's own. Nothing for the voucher itself.
    void CopyTo(TVoucher* target) const;

    const TVarnelDataView::TVoucherPrem& Prem() const { return m_prem; }
    TVarnelDataView::TVoucherPrem& Prem() { return m_prem; }

protected:
    TVarnelDataView::TVoucherPrem m_prem;
};
