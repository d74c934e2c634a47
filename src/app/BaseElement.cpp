/*
 * Keeps the record's ID in step with the element's and searches the filter text together with its
 * cached initials.
 */
#include "app/BaseElement.h"

#include "core/Pinyin.h"

void TBaseElement::IDChanged()
{
    TAggregateParentUniqueElement::IDChanged();
    m_prem.ID = GetID();
}

QString TBaseElement::CalcFilterSpell() { return GetPinyinInitials(GetFilterText()); }

QString TBaseElement::GetFilterSpell() { return SmartBuff()->GetString(&TBaseElement::CalcFilterSpell, this); }

// Must name the same member and object as GetFilterSpell, or the old initials stay cached.
void TBaseElement::InvalidateFilterSpell() { SmartBuff()->InvalidateString(&TBaseElement::CalcFilterSpell, this); }

bool TBaseElement::MatchesFilter(const QString& searchText)
{
    if (searchText.isEmpty()) return true;
    // The line break stops matches running across the join: text "AB" with initials "CD" is not
    // found by "BC".
    const QString text = GetFilterText() + QStringLiteral("\r\n") + GetFilterSpell();
    return text.contains(searchText, Qt::CaseInsensitive);
}

void TBaseElement::CopyTo(TBaseElement* target) const
{
    if (!target || target == this) return;
    CopyIDTo(target);
    target->m_prem = m_prem;
}
