#pragma once

// The operation object of a voucher manager (the manager of one voucher
// kind): it resolves the manager's part of an object path - "items[...]"
// to one voucher, "folders[...]" to one of the manager's lists - and
// searches the kind's vouchers by number. Every voucher found through a path
// stays in the operation's pool, so the next resolution of it reads nothing.

#include "interfaces/AppInterfaces.h"
#include "interfaces/Syntax.h"
#include "core/UniqueElement.h"
#include "interfaces/ListInterfaces.h"

// Aggregated by its manager, which must answer IVoucherManager
// (interfaces/ElementInterfaces.h).
class TManagerOP : public Implements<TAggregatedUniqueElement, ISyntax, IVSearchAble> {
public:
    explicit TManagerOP(IInterface* controller);
    ZELVO_CLASS(TManagerOP)

    TGUID GetID() override { return TAggregatedUniqueElement::GetID(); }

    // A part holding "ITEMS" (any letter case) with a bracketed GUID: the
    // voucher, from the pool or else found by the manager's search list and
    // kept in the pool. "FOLDERS" with a bracketed GUID: the manager's list
    // of that ID, the manager read first when it is not yet. A bracket text
    // that is no GUID gives null, and so does a part with neither word.
    ComPtr<IInterface> Resolve(const QString& part) override;
    uint32_t GetLastUseTick() override { return m_lastUseTick; }

    // The manager's caption.
    QString GetSearchCaption() override;
    // The manager's search list, set to the text and the match mode and
    // read; 1 (and null) when the kind has no search list, else the code of
    // the reading.
    int Search(const QString& text, int fuzzyMatch, ComPtr<IInterface>& result,
               IProgressTaskCallback* progress) override;

    ComPtr<IBuffPool> GetPool() const { return m_pool; }

private:
    ComPtr<IInterface> resolveItem(const TGUID& id);
    ComPtr<IInterface> resolveFolder(const TGUID& id);

    ComPtr<IBuffPool> m_pool;
    uint32_t m_lastUseTick = 0;
};
