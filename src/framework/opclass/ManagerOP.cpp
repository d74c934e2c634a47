/*
 * Answers path parts and searches by asking the controller for its interfaces at the moment of
 * need. Resolve chooses the route by keyword: a voucher is looked for in the pool, then through
 * the controller's search list, and joins the pool once found; a folder is looked up among the
 * controller's items on each call and is not pooled. Search works on the list that
 * GetSearchCollection returns and hands that same list to the caller.
 */
#include "framework/opclass/ManagerOP.h"

#include "framework/opclass/BuffPool.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "interfaces/ElementInterfaces.h"
#include "framework/opclass/ListSupport.h"

namespace {

// The text between the first "[" and the first "]" as a GUID; nothing when
// it is none.
std::optional<TGUID> bracketedGUID(const QString& part)
{
    // Both positions count from the start of the part, so in "a]b[x]" open is 3 and close is 1,
    // and the result is nothing although a later bracket closes the text.
    const qsizetype open = part.indexOf(QLatin1Char('['));
    const qsizetype close = part.indexOf(QLatin1Char(']'));
    if (open < 0 || close <= open) return std::nullopt;
    return TGUID::fromString(part.mid(open + 1, close - open - 1).trimmed());
}

}  // namespace

TManagerOP::TManagerOP(IInterface* controller) : Implements(controller)
{
    // Throws before the pool is made, so a controller of the wrong kind never gets a working
    // operation.
    if (!Supports<IVoucherManager>(controller))
        throw EAssertionFailed(Format(QStringLiteral("%s不支持IVoucherManager"), {ClassNameOf(controller)}) +
                               Format(QStringLiteral(" (ManagerOP.cpp, %d)"), {__LINE__}));
    m_pool = ComPtr<IBuffPool>(new TBuffPool);
}

ComPtr<IInterface> TManagerOP::Resolve(const QString& part)
{
    // Stamped before the part is examined, so a part that leads to nothing counts as a use too.
    m_lastUseTick = GetTickCount();
    const QString p = part.toUpper();
    // Tested first: a part holding both words is taken as a voucher, and a bad GUID here does not
    // fall through to the folders.
    if (p.contains(QLatin1String("ITEMS"))) {
        const std::optional<TGUID> id = bracketedGUID(p);
        return id ? resolveItem(*id) : nullptr;
    }
    if (p.contains(QLatin1String("FOLDERS"))) {
        const std::optional<TGUID> id = bracketedGUID(p);
        return id ? resolveFolder(*id) : nullptr;
    }
    return nullptr;
}

ComPtr<IInterface> TManagerOP::resolveItem(const TGUID& id)
{
    if (ComPtr<IInterface> hit = m_pool->FindByID(id)) return hit;
    ComPtr<IVoucherManager> manager = query<IVoucherManager>(Controller());
    ComPtr<ISrchSqlCollection> list = manager ? manager->GetSearchCollection() : nullptr;
    if (!list) return nullptr;
    ComPtr<IInterface> found = list->FindItem(id);
    // Only a hit is pooled; an ID that was not found is searched for again next time.
    if (found) m_pool->GetItems()->Add(found.get());
    return found;
}

ComPtr<IInterface> TManagerOP::resolveFolder(const TGUID& id)
{
    // A controller that cannot synchronize is taken with the items it has.
    if (ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(Controller()); sync && !sync->IsSynchronized())
        sync->Synchronize(0, nullptr);
    ComPtr<ICollection> manager = query<ICollection>(Controller());
    ComPtr<IInterfaceList> items = manager ? manager->GetItems() : nullptr;
    if (!items) return nullptr;
    for (int i = 0; i < items->Count(); ++i) {
        ComPtr<IInterface> item = items->Get(i);
        ComPtr<IUniqueObject> u = query<IUniqueObject>(item);
        if (u && u->GetID() == id) return item;
    }
    return nullptr;
}

QString TManagerOP::GetSearchCaption()
{
    ComPtr<IElement> manager = query<IElement>(Controller());
    return manager ? manager->GetCaption() : QString();
}

int TManagerOP::Search(const QString& text, int fuzzyMatch, ComPtr<IInterface>& result,
                       IProgressTaskCallback* progress)
{
    result = nullptr;
    ComPtr<IVoucherManager> manager = query<IVoucherManager>(Controller());
    ComPtr<ISrchSqlCollection> list = manager ? manager->GetSearchCollection() : nullptr;
    if (!list) return 1;
    list->SetSearchText(text);
    list->SetFuzzyMatch(fuzzyMatch);
    int code = 0;
    // Text and match mode are set by now, since the reading depends on them. A list that cannot
    // synchronize leaves the code at 0.
    if (ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(list)) code = sync->Synchronize(0, progress);
    // Handed out whatever the code says, so a caller must check the return value and not just the
    // pointer.
    result = list;
    return code;
}
