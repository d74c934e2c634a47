#pragma once

// The base of every basic-data element (customer, ware, store room,
// department, account heading...): the shared record, the texts the kinds
// fill, and the search match by text or by the pinyin initials of the text.

#include "app/VarnelDataView.h"
#include "core/UniqueElement.h"

class TBaseElement : public Implements<TAggregateParentUniqueElement, IFilterObject> {
public:
    ZELVO_CLASS(TBaseElement)

    TGUID GetID() override { return TAggregateParentUniqueElement::GetID(); }
    // The base's hook, then the record follows the new ID.
    void IDChanged() override;

    // Texts the kinds fill; empty here.
    virtual QString GetCaption() { return {}; }
    virtual QString GetDescription() { return {}; }
    // The text searches look in.
    virtual QString GetFilterText() { return {}; }
    // An empty search text matches; otherwise the filter text, CR LF and its
    // pinyin initials must contain it, without regard to letter case.
    bool MatchesFilter(const QString& searchText) override;
    bool MatchesGUIDFilter(const TGUID&) override { return false; }
    // 0: an HTML page.
    virtual int GetPageKind() { return 0; }
    virtual void ChangedHook() {}
    virtual QString GetElementCaption() { return GetCaption(); }

    int GetStatus() const { return m_prem.Status; }
    void SetStatus(int status) { m_prem.Status = status; }
    // In use: Status 0 (-1 is taken out of use).
    bool IsNormalState() const { return m_prem.Status == 0; }
    TDateTime GetRecordDate() const { return m_prem.EstablishTime; }
    // The pinyin initials of the filter text, computed on the first request
    // and then kept in the memo cache until InvalidateFilterSpell.
    QString GetFilterSpell();
    // A kind whose filter text changed forgets the kept initials.
    void InvalidateFilterSpell();
    // The ID and the whole record into target; nothing for the element itself.
    void CopyTo(TBaseElement* target) const;

    const TVarnelDataView::TPathBaseElementPrem& Prem() const { return m_prem; }
    TVarnelDataView::TPathBaseElementPrem& Prem() { return m_prem; }

protected:
    TVarnelDataView::TPathBaseElementPrem m_prem;

private:
    // The memo cache's key and computation of GetFilterSpell.
    QString CalcFilterSpell();
};
