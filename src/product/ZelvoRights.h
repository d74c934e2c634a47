#pragma once

// The product's rights catalogue: every right group (the kind it guards, its
// caption, its family and its right names) and the right number each
// operation code asks for, as tables; and the few rules that decide a rights
// question. Every kind and every rights check of the product asks here, so a
// rule is decided once:
//   - an operation whose code maps to no right (-1) is refused to everybody
//     (the one rights question answers false for a negative right number);
//   - a kind without a right group is not restricted (the unguarded kinds
//     are the book's top objects of no group);
//   - a rights text that is cut off or garbled grants nothing and is logged.

#include <vector>

#include <QStringList>

#include "interfaces/AppInterfaces.h"
#include "interfaces/KindCatalogue.h"
#include "app/AuthoritySet.h"

// One right group of the catalogue.
struct TRightGroupSpec {
    const char* ClassName;
    TGUID Kind;
    QString Caption;
    QString GroupName;
    QStringList RightNames;
    // HasAnyRight answers true whatever the mask: the group's navigator
    // node is never hidden.
    bool AlwaysShown;
};

// The groups of the kind catalogue in list order (rights grid, stored text,
// the book's list).
const std::vector<TRightGroupSpec>& ZelvoRightGroups();

// The right number an operation code asks for; -1 for none.
int ZelvoRightIndex(TRightMap family, uint8_t operationCode);

// The kinds that no right group guards and that are still open to every
// user: the book's top objects of no group.
const std::vector<TGUID>& ZelvoUnguardedKinds();
bool IsUnguardedKind(const TGUID& kind);

// One right group of the product: the base group with its class name and its
// "always shown" rule.
class TZelvoAuthorityElement : public TAuthorityElement {
public:
    explicit TZelvoAuthorityElement(const TRightGroupSpec& spec);

    QString ClassName() const override { return QString::fromLatin1(m_class.Name); }
    TElementClass ElementClass() const override { return &m_class; }
    bool HasAnyRight() override;

private:
    TElementClassInfo m_class;
    bool m_alwaysShown;
};

// A fresh list of the 33 groups, every mask 0.
void CreateZelvoAuthorityElements(TAuthorityElements& groups);

// The rights test over a user's groups: false for a negative number; true
// for a kind without a group; true beyond the group's
// right names; false above 31; else the mask's bit.
bool ZelvoHasRight(const TAuthorityElements& groups, const TGUID& kind, int right);
// The kind's group holds some right (its own rule for the always-shown
// groups is not asked: this is the mask); false without a group.
bool ZelvoHasAnyRight(const TAuthorityElements& groups, const TGUID& kind);

// Fills the masks from a stored rights text "<__AuthorityElements>..." with
// one "<{GUID}>mask</{GUID}>" per group. A group the text does not name
// keeps mask 0; a text that is cut off or holds anything else (an element
// that is no group tag, a content that is no integer, text outside the
// elements) leaves every mask 0 and logs a warning. Returns false then.
bool ReadZelvoRightsXml(const TAuthorityElements& groups, const QString& xml);
// The stored text of the masks, in list order.
QString WriteZelvoRightsXml(const TAuthorityElements& groups);
