// The account book's look-ups: the element and folder caches of a session,
// the uncached look-ups by code and number, the default provider, the store
// rooms and the search box.

#include <QComboBox>
#include <QHash>

#include "core/Format.h"
#include "interfaces/KindCatalogue.h"
#include "core/InterfaceList.h"
#include "framework/opclass/LIstItemCollection.h"
#include "app/AccountBookInfo.h"
#include "product/ZelvoAccountBook.h"
#include "data/DBBaseElement.h"
#include "data/opclass/BaseElementOP.h"

// ---------------------------------------------------------------------------
// Registries.

namespace {
// The table is a local static, built on the first call, so a registration that runs during static
// initialisation finds it ready whatever order the translation units start in. listClasses works
// the same way.
QHash<QString, TZelvoElementMaker>& elementClasses()
{
    static QHash<QString, TZelvoElementMaker> classes;
    return classes;
}
QHash<QString, TZelvoListMaker>& listClasses()
{
    static QHash<QString, TZelvoListMaker> classes;
    return classes;
}

// Asks whether an object offers an interface when the pointer itself is not needed. QueryInterface
// hands out a counted reference, so it is released at once; without that each test would keep the
// object alive. A null object, or success with a null pointer, counts as no.
bool supports(IInterface* obj, const TGUID& iid)
{
    void* p = nullptr;
    if (!obj || obj->QueryInterface(iid, &p) != S_OK || !p) return false;
    static_cast<IInterface*>(p)->Release();
    return true;
}

// LookupKindInfo reads this table by int(kind), so the rows must stand in the order of
// TLookupKind. The last field is KeepUnloaded: where it is true, LookupElement answers with an
// empty element instead of null when the record cannot be read.
const TLookupKindInfo kLookupKinds[] = {
    {TLookupKind::Ware, KindID(TKind::Wares), KindRow(TKind::Wares).ElementClass, IWareElement::IID,
     false},
    {TLookupKind::Cust, KindID(TKind::Customers), KindRow(TKind::Customers).ElementClass, ICustElement::IID,
     true},
    {TLookupKind::StoreRoom, KindID(TKind::StoreRooms), KindRow(TKind::StoreRooms).ElementClass,
     IStoreRoomElement::IID, true},
    {TLookupKind::Provider, KindID(TKind::Providers), KindRow(TKind::Providers).ElementClass,
     IProviderElement::IID, false},
    {TLookupKind::AccountHeading, KindID(TKind::AccountHeadings), KindRow(TKind::AccountHeadings).ElementClass,
     IAccountHeadingElement::IID, false},
    {TLookupKind::RefOrgan, KindID(TKind::RefOrgans), KindRow(TKind::RefOrgans).ElementClass,
     IRefOrganElement::IID, false},
    {TLookupKind::Department, KindID(TKind::Departments), KindRow(TKind::Departments).ElementClass,
     IDepartmentElement::IID, true},
    {TLookupKind::Model, KindID(TKind::Models), KindRow(TKind::Models).ElementClass,
     IModelElement::IID, false},
    {TLookupKind::LinkMan, KindID(TKind::LinkMen), KindRow(TKind::LinkMen).ElementClass,
     ILinkManElement::IID, true},
    {TLookupKind::CapitalAccount, KindID(TKind::CapitalAccounts), KindRow(TKind::CapitalAccounts).ElementClass,
     ICapitalAccountElement::IID, false},
};
// Runs parallel to kLookupKinds: both are read at int(kind), so a new kind needs its entry at the
// same place in each. A shifted entry would put the elements of one kind into the cache of
// another.
const TElementCache kLookupCaches[] = {TElementCache::Wares,       TElementCache::Customers,
                                       TElementCache::StoreRooms,  TElementCache::Providers,
                                       TElementCache::AccountHeadings, TElementCache::RefOrgans,
                                       TElementCache::Departments, TElementCache::Models,
                                       TElementCache::LinkMen,     TElementCache::CapitalAccounts};
// Runs parallel to FolderKindInfos: GetFolder finds the position of the class name there and takes
// the cache at the same position here. "TCustFolder" stands at position 3, and so does
// CustomerFolders.
const TElementCache kFolderCaches[] = {
    TElementCache::WareFolders,      TElementCache::ChargeHeadingFolders, TElementCache::IncomeHeadingFolders,
    TElementCache::CustomerFolders,  TElementCache::DepartmentFolders,    TElementCache::ProviderFolders,
    TElementCache::RefOrganFolders,  TElementCache::ModelFolders,         TElementCache::LinkManFolders};

// The kind of an organisation type, as GetOrgan numbers them.
std::optional<TLookupKind> organLookupKind(int organType)
{
    // The numbers have gaps. A type without a case, such as 1, gives no kind, so GetOrgan answers
    // null and LookUpAhead reads nothing for it.
    switch (organType) {
    case 0: return TLookupKind::Cust;
    case 2: return TLookupKind::Provider;
    case 3: return TLookupKind::RefOrgan;
    case 4: return TLookupKind::StoreRoom;
    case 101: return TLookupKind::Department;
    default: return std::nullopt;
    }
}

template <class I>
ComPtr<I> as(const ComPtr<IInterface>& obj)
{
    return query<I>(obj);
}

// The hits of a search, as a list of items.
ComPtr<IInterfaceList> itemsOf(const ComPtr<IInterface>& hits)
{
    // A manager may answer with a plain list or with a collection that holds one; the list is
    // tried first. A result that is neither gives null.
    if (ComPtr<IInterfaceList> list = query<IInterfaceList>(hits)) return list;
    if (ComPtr<ICollection> c = query<ICollection>(hits)) return c->GetItems();
    return nullptr;
}
}  // namespace

Q_LOGGING_CATEGORY(lcZelvoKinds, "zelvo.kinds")

namespace {
bool g_kindsRegistered = false;

// Puts a maker under a name and returns the one it displaced, so that a caller can put it back
// later. An unknown name yields an empty maker, and passing an empty maker removes the name, so
// handing back the returned value restores either state.
template <class Maker>
Maker replace(QHash<QString, Maker>& classes, const QString& className, Maker maker)
{
    Maker previous = classes.value(className);
    if (maker)
        classes.insert(className, std::move(maker));
    else
        classes.remove(className);
    return previous;
}

// A kind still to come: a row of the catalogue whose classes nobody writes yet.
bool isKindToCome(const QString& className)
{
    // Both tables have to be searched: the catalogue rows name a manager and an element class for
    // a kind, while KindClasses names further classes one by one. Only entries not yet built
    // count.
    for (const TKindRow& row : KindRows())
        if (!row.Built && (className == QLatin1String(row.ManagerClass ? row.ManagerClass : "") ||
                           className == QLatin1String(row.ElementClass ? row.ElementClass : "")))
            return true;
    for (const TKindClass& other : KindClasses())
        if (!other.Built && className == QLatin1String(other.ClassName)) return true;
    return false;
}

// Chooses how loudly a missing class is reported. The registration flag is tested first, because
// before registration the absence of a name says nothing about the name itself. After that, a
// class of an unbuilt kind is expected and goes to debug, and any other name is logged as
// critical.
void missing(const char* what, const QString& className)
{
    if (!g_kindsRegistered) {
        qCWarning(lcZelvoKinds).noquote() << QStringLiteral("%1 class %2 asked for before the kinds were registered")
                                                 .arg(QLatin1String(what), className);
    } else if (isKindToCome(className)) {
        qCDebug(lcZelvoKinds).noquote() << QStringLiteral("%1 class %2 belongs to a kind still to come")
                                               .arg(QLatin1String(what), className);
    } else {
        qCCritical(lcZelvoKinds).noquote()
            << QStringLiteral("no %1 class is registered under the name %2").arg(QLatin1String(what), className);
    }
}
}  // namespace

const QLoggingCategory& ZelvoKindsLog() { return lcZelvoKinds(); }
// Within these look-ups the flag changes only what missing() logs. Makers are found or not found
// the same way before and after it is set.
void MarkZelvoKindsRegistered() { g_kindsRegistered = true; }
bool ZelvoKindsRegistered() { return g_kindsRegistered; }

// A second registration under the same name replaces the first without a message; the maker
// returned is the one that was in force before.
TZelvoElementMaker RegisterZelvoElementClass(const QString& className, TZelvoElementMaker maker)
{
    return replace(elementClasses(), className, std::move(maker));
}

bool IsZelvoElementClass(const QString& className) { return elementClasses().contains(className); }
bool IsZelvoListClass(const QString& className) { return listClasses().contains(className); }

// A QHash gives its keys in no fixed order, so they are sorted to make the answer the same from
// run to run.
QStringList ZelvoListClasses()
{
    QStringList names = listClasses().keys();
    names.sort();
    return names;
}

// Only makes the object: it is neither bound to a book nor loaded. makeBound adds the binding and
// loadNew the load. An unknown name is logged and gives null, which callers must expect.
ComPtr<IInterface> MakeZelvoElement(const QString& className, const TGUID& id)
{
    const auto it = elementClasses().constFind(className);
    if (it == elementClasses().constEnd()) {
        missing("element", className);
        return nullptr;
    }
    return (*it)(id);
}

TZelvoListMaker RegisterZelvoListClass(const QString& className, TZelvoListMaker maker)
{
    return replace(listClasses(), className, std::move(maker));
}

// As with elements, the list comes back unbound and unloaded; the account book's makeList binds it
// and, when asked, loads it.
ComPtr<IInterface> MakeZelvoList(const QString& className, const TZelvoListArgs& args)
{
    const auto it = listClasses().constFind(className);
    if (it == listClasses().constEnd()) {
        missing("list", className);
        return nullptr;
    }
    return (*it)(args);
}

// There is no range check: the kind must be one that has a row in kLookupKinds.
const TLookupKindInfo& LookupKindInfo(TLookupKind kind) { return kLookupKinds[int(kind)]; }

// The order is part of the contract, because GetFolder uses a position found here as its index
// into kFolderCaches. Add a folder kind at the same place in both.
const std::vector<TFolderKindInfo>& FolderKindInfos()
{
    static const std::vector<TFolderKindInfo> kinds{
        {"TWareFolder", IWareFolder::IID},           {"TChargeHeadingFolder", IChargeHeadingFolder::IID},
        {"TIncomeHeadingFolder", IIncomeHeadingFolder::IID}, {"TCustFolder", ICustFolder::IID},
        {"TDepartmentFolder", IDepartmentFolder::IID}, {"TProviderFolder", IProviderFolder::IID},
        {"TRefOrganFolder", IRefOrganFolder::IID},   {"TModelFolder", IModelFolder::IID},
        {"TLinkManFolder", ILinkManFolder::IID}};
    return kinds;
}

// The modes are the tags that GetSearchMenuItems gives its items. Mode 3 has no case of its own
// and takes the default caption, as does any number not listed.
QString ZelvoSearchCaption(int mode)
{
    switch (mode) {
    case 0: return QStringLiteral("配件");
    case 1: return QStringLiteral("客户");
    case 2:
    case 4: return QStringLiteral("-");
    case 5: return QStringLiteral("通过主机号搜索");
    case 6: return QStringLiteral("通过三包单号搜索");
    case 7: return QStringLiteral("通过发动机号搜索");
    case 9: return QStringLiteral("通过单据编号搜索");
    default: return QStringLiteral("联系人");
    }
}

// ---------------------------------------------------------------------------
// Cached look-ups.

ComPtr<IInterface> TZelvoAccountBookElement::makeBound(const QString& className, const TGUID& id)
{
    // An element that does not take an account book is returned all the same, just unbound.
    // Binding comes before any load, since the callers synchronise or fill the element only after
    // this returns.
    ComPtr<IInterface> element = MakeZelvoElement(className, id);
    if (!element) return nullptr;
    if (ComPtr<IAccountBookSyntax> bind = query<IAccountBookSyntax>(element))
        bind->SetAccountBook(static_cast<ISqlAccountBookElement*>(this));
    return element;
}

ComPtr<IInterface> TZelvoAccountBookElement::loadNew(const QString& className, const TGUID& id,
                                                     ComPtr<IInterface>* failed, int* code)
{
    // A class without a maker returns here with neither failed nor code written, so callers must
    // give both a starting value.
    ComPtr<IInterface> element = makeBound(className, id);
    if (!element) return nullptr;
    // Starting from failure makes an element that cannot synchronise count as not loaded, rather
    // than pass as an empty but valid one.
    int loaded = E_FAIL;
    try {
        if (ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(element)) loaded = sync->Synchronize(0, nullptr);
    } catch (const std::exception&) {
        // A database error is a failed load: nothing is shown here.
        loaded = E_FAIL;
    }
    // The caller gets the raw result because LookupElement must tell S_FALSE, where no row was
    // found, from a read that failed. An exception arrives as E_FAIL.
    if (code) *code = loaded;
    if (loaded == 0) return element;
    // The failed element is still bound to the book. Whoever asks for it decides whether to show
    // it or to detach it.
    if (failed) *failed = element;
    return nullptr;
}

// Tries the cheapest source first: the cache, then the set of IDs known to have no row, then the
// kind's manager, and last the database. What the manager or the database finds goes into the
// cache, so the next call for the same ID ends at the first step.
ComPtr<IInterface> TZelvoAccountBookElement::LookupElement(TLookupKind kind, const TGUID& id)
{
    if (id.isNull()) return nullptr;
    const TLookupKindInfo& info = LookupKindInfo(kind);
    // There may be no cache. The look-up then still works, but nothing is kept and no ID is
    // recorded as absent, so each call asks the manager and the database again.
    ComPtr<IBuffPool> cache = GetCache(kLookupCaches[int(kind)]);
    if (cache)
        if (ComPtr<IInterface> found = cache->FindByID(id); supports(found.get(), info.Interface)) return found;
    // Adds the element to the cache, if there is one, and passes it on, so that every successful
    // way out can end in a single return.
    auto keep = [&](const ComPtr<IInterface>& element) {
        if (cache) cache->GetItems()->Add(element.get());
        return element;
    };
    // Taken by reference, as the load below adds to it. LookUpElements fills the same set, so an
    // ID it found no row for is known here as well.
    QSet<TGUID>& absent = m_absent[int(kind)];
    // Known to name no record, of a kind that shows no unloaded element:
    // nothing, at once. Neither the kind's manager (which searches the
    // folders read so far, row by row) nor the book is asked again, and
    // nothing is made: a sort of a million lines naming wares no longer
    // there asks once per row.
    if (cache && !info.KeepUnloaded && absent.contains(id)) return nullptr;
    // The manager comes before the database so that an element it already holds is shared instead
    // of being made a second time. Its return value is not used; what counts is whether the object
    // it gave has the interface of the kind.
    if (ComPtr<IFilterAble> manager = query<IFilterAble>(ResolvePath(info.ManagerID.toString()))) {
        ComPtr<IInterface> loaded;
        manager->GetItemByID(id, loaded);
        if (supports(loaded.get(), info.Interface)) return keep(loaded);
    }
    const QString className = QString::fromLatin1(info.ClassName);
    ComPtr<IInterface> failed;
    bool noRow = false;
    // Only kinds with KeepUnloaded come this far with an absent ID. It happens after
    // LookUpElements has marked the ID without making an element: the first single look-up makes
    // the empty one here and keeps it, and later ones find it in the cache.
    if (cache && absent.contains(id)) {
        // Known to name no record: what a load that finds no row gives,
        // without asking the book again (a painted row asks at every paint).
        failed = makeBound(className, id);
        noRow = true;
    } else {
        // Starts at 0 so that a class without a maker, for which loadNew writes no code, is not
        // taken for a missing row below.
        int code = 0;
        if (ComPtr<IInterface> element = loadNew(className, id, &failed, &code); supports(element.get(), info.Interface))
            return keep(element);
        // No row, not a failed read: a read that failed may work next time.
        noRow = cache && code == S_FALSE;
        // From now on the ID is answered without the database. A read that failed must not get
        // here, or a passing database error would hide an existing record from later look-ups.
        if (noRow) absent.insert(id);
    }
    // Customers, store rooms, departments and contact persons that cannot be
    // read still show as what was asked for, with empty fields; one that has
    // no row is kept as such, so that each paint does not bind another.
    if (info.KeepUnloaded && supports(failed.get(), info.Interface)) return noRow ? keep(failed) : failed;
    // The element made for the load leaves the book's attached objects again.
    if (ComPtr<IAccountBookSyntax> bound = query<IAccountBookSyntax>(failed)) bound->SetAccountBook(nullptr);
    return nullptr;
}

// Fills the cache for many IDs with few statements, so that the LookupElement calls that follow
// need not read one by one. It returns the number of statements opened, not of elements found; 0
// also covers the case where everything was already held.
int TZelvoAccountBookElement::LookUpElements(TLookupKind kind, const QList<TGUID>& ids)
{
    // The IDs are cut into parts of this size to bound the length of a statement. With 1201 IDs to
    // ask, the loop below starts at 0, 500 and 1000 and makes three statements with 500, 500 and
    // 201 IDs.
    constexpr int kIDsAStatement = 500;
    const TLookupKindInfo& info = LookupKindInfo(kind);
    ComPtr<IBuffPool> cache = GetCache(kLookupCaches[int(kind)]);
    ComPtr<ISqlAdoConn> conn = query<ISqlAdoConn>(GetDataConn());
    // Without a cache there is nowhere to keep what is read, so reading ahead would be wasted.
    if (!cache || !conn) return 0;
    QSet<TGUID>& absent = m_absent[int(kind)];
    ComPtr<IFilterAble> manager = query<IFilterAble>(ResolvePath(info.ManagerID.toString()));
    // What the cache or the kind's manager holds already is not read, as
    // LookupElement does not read it.
    QList<TGUID> asked;
    // Drops repeated IDs before the cache and the manager are asked. For the IDs A, B, A the
    // second A is skipped, so it can neither be added to the cache twice nor appear twice in a
    // statement.
    QSet<TGUID> seen;
    for (const TGUID& id : ids) {
        if (id.isNull() || absent.contains(id) || seen.contains(id)) continue;
        seen.insert(id);
        if (supports(cache->FindByID(id).get(), info.Interface)) continue;
        if (manager) {
            ComPtr<IInterface> loaded;
            manager->GetItemByID(id, loaded);
            if (supports(loaded.get(), info.Interface)) {
                cache->GetItems()->Add(loaded.get());
                continue;
            }
        }
        asked << id;
    }
    if (asked.isEmpty()) return 0;
    const QString className = QString::fromLatin1(info.ClassName);
    // The statements, made by a record of the kind that then leaves the
    // book again (a bound element stays among the book's attached objects).
    QList<QList<TGUID>> parts;
    QStringList statementsOf;
    {
        // The probe has a null ID because only its statement text is wanted; it is never loaded or
        // cached. If the class is not a TDBBaseElement, record is null, no parts are made and the
        // method returns 0.
        ComPtr<IInterface> probe = makeBound(className, TGUID());
        auto* record = dynamic_cast<TDBBaseElement*>(probe.get());
        for (qsizetype from = 0; record && from < asked.size(); from += kIDsAStatement) {
            parts << asked.mid(from, kIDsAStatement);
            statementsOf << record->GetSelectManySQL(parts.last());
        }
        if (ComPtr<IAccountBookSyntax> bound = query<IAccountBookSyntax>(probe)) bound->SetAccountBook(nullptr);
    }
    // A kind not kept as records of a table: its single look-ups serve.
    int statements = 0;
    // parts and statementsOf were filled together, so position p means the same group of IDs in
    // both.
    for (qsizetype p = 0; p < parts.size(); ++p) {
        const QList<TGUID>& part = parts[p];
        QSet<TGUID> found;
        try {
            std::unique_ptr<TADORecordset> rows = conn->OpenRecordset(statementsOf[p]);
            // Counted once the statement has opened: one that fails to open does not count, one
            // that breaks off while its rows are read does.
            ++statements;
            for (; !rows->eof(); rows->moveNext()) {
                const TFields& fields = rows->fields();
                // Relies on the statement from GetSelectManySQL giving the record's ID as its
                // first column.
                const TGUID id = fields.guid(0);
                ComPtr<IInterface> element = makeBound(className, id);
                auto* e = dynamic_cast<TDBBaseElement*>(element.get());
                if (!e || !supports(element.get(), info.Interface)) {
                    // An element that will not be kept has to leave the book's attached objects,
                    // just like the probe.
                    if (ComPtr<IAccountBookSyntax> bound = query<IAccountBookSyntax>(element)) bound->SetAccountBook(nullptr);
                    continue;
                }
                // Fills the element from the current row, which takes the place of a Synchronize
                // call and its own statement. It has to happen before moveNext leaves the row.
                e->SqlOp()->TakeRow(fields);
                cache->GetItems()->Add(element.get());
                found.insert(id);
            }
        } catch (const std::exception&) {
            // The single look-ups ask again, each on its own.
            continue;
        }
        // Reached only when the part was read to its end, because the catch above goes on to the
        // next part. Only then does a missing ID prove that there is no usable row; after an error
        // the IDs stay unmarked and can still be looked up singly. Elements cached before the
        // error remain.
        for (const TGUID& id : part)
            if (!found.contains(id)) absent.insert(id);
    }
    return statements;
}

// The type is either one of the two look-ahead constants or an organisation type as in GetOrgan. A
// type that is none of these is ignored, and the statement count is dropped, since reading ahead
// is only a saving and the single look-ups still work.
void TZelvoAccountBookElement::LookUpAhead(int type, const QList<TGUID>& ids)
{
    if (type == kLookAheadCapitalAccount) LookUpElements(TLookupKind::CapitalAccount, ids);
    else if (type == kLookAheadWare) LookUpElements(TLookupKind::Ware, ids);
    else if (const std::optional<TLookupKind> kind = organLookupKind(type)) LookUpElements(*kind, ids);
}

// This and the typed getters below differ only in kind and interface. They share LookupElement's
// cache, so repeated calls for an ID normally give the same object, and a null ID gives null.
ComPtr<IWareElement> TZelvoAccountBookElement::GetWare(const TGUID& id)
{
    return as<IWareElement>(LookupElement(TLookupKind::Ware, id));
}
// A customer is a KeepUnloaded kind, so a non-null answer does not prove that the record exists:
// the element may carry only the ID and empty fields. The same holds for store rooms, departments
// and contact persons.
ComPtr<ICustElement> TZelvoAccountBookElement::GetCust(const TGUID& id)
{
    return as<ICustElement>(LookupElement(TLookupKind::Cust, id));
}
ComPtr<IStoreRoomElement> TZelvoAccountBookElement::GetStoreRoomElement(const TGUID& id)
{
    return as<IStoreRoomElement>(LookupElement(TLookupKind::StoreRoom, id));
}
ComPtr<IInterface> TZelvoAccountBookElement::GetStoreRoom(const TGUID& id)
{
    return LookupElement(TLookupKind::StoreRoom, id);
}
// Providers are not KeepUnloaded: null here means that the record has no row or could not be read.
ComPtr<IProviderElement> TZelvoAccountBookElement::GetProvider(const TGUID& id)
{
    return as<IProviderElement>(LookupElement(TLookupKind::Provider, id));
}
ComPtr<IAccountHeadingElement> TZelvoAccountBookElement::GetAccountHeading(const TGUID& id)
{
    return as<IAccountHeadingElement>(LookupElement(TLookupKind::AccountHeading, id));
}
ComPtr<IRefOrganElement> TZelvoAccountBookElement::GetRefOrgan(const TGUID& id)
{
    return as<IRefOrganElement>(LookupElement(TLookupKind::RefOrgan, id));
}
ComPtr<IDepartmentElement> TZelvoAccountBookElement::GetDepartment(const TGUID& id)
{
    return as<IDepartmentElement>(LookupElement(TLookupKind::Department, id));
}
ComPtr<IModelElement> TZelvoAccountBookElement::GetModel(const TGUID& id)
{
    return as<IModelElement>(LookupElement(TLookupKind::Model, id));
}
ComPtr<ILinkManElement> TZelvoAccountBookElement::GetLinkMan(const TGUID& id)
{
    return as<ILinkManElement>(LookupElement(TLookupKind::LinkMan, id));
}
ComPtr<ICapitalAccountElement> TZelvoAccountBookElement::GetCapitalAccount(const TGUID& id)
{
    return as<ICapitalAccountElement>(LookupElement(TLookupKind::CapitalAccount, id));
}

ComPtr<IInterface> TZelvoAccountBookElement::GetFolder(const QString& folderClass, const TGUID& id,
                                                       IInterface* parent)
{
    // The position k found by class name selects both the interface to test and the cache, so one
    // search serves both tables. An unknown class name or a null ID gives null without a message.
    const std::vector<TFolderKindInfo>& kinds = FolderKindInfos();
    size_t k = 0;
    while (k < kinds.size() && folderClass != QLatin1String(kinds[k].ClassName)) ++k;
    if (k == kinds.size() || id.isNull()) return nullptr;
    ComPtr<IBuffPool> cache = GetCache(kFolderCaches[k]);
    if (cache)
        if (ComPtr<IInterface> found = cache->FindByID(id); supports(found.get(), kinds[k].Interface)) return found;
    // No code is asked for, so a missing folder and a failed read look alike. Neither is
    // remembered, and the next call tries the load again.
    ComPtr<IInterface> folder = loadNew(folderClass, id);
    if (!supports(folder.get(), kinds[k].Interface)) return nullptr;
    // The parent is linked only if the folder's own record names it, so a caller that passes some
    // other folder cannot misplace this one. A folder found in the cache returned earlier and
    // keeps the parent it had.
    ComPtr<IUniqueObject> parentID = query<IUniqueObject>(parent);
    if (ComPtr<IPathFolderElement> path = query<IPathFolderElement>(folder); path && parentID &&
                                                                            path->GetPathIID() == parentID->GetID())
        path->SetParentFolder(parent);
    if (cache) cache->GetItems()->Add(folder.get());
    return folder;
}

// ---------------------------------------------------------------------------
// Uncached look-ups.

std::optional<TGUID> TZelvoAccountBookElement::queryID(const QString& sql)
{
    ComPtr<ISqlDataConn> conn = GetDataConn();
    Variant v;
    // A failed query, no value, an empty value, text that is no GUID and the null GUID all end as
    // no ID. Callers therefore cannot tell an error from a search without a match.
    if (!conn || conn->TryQueryValue(sql, v) < 0 || v.isNull() || v.isEmpty()) return std::nullopt;
    std::optional<TGUID> id = TGUID::fromString(VarToStr(v));
    if (id && id->isNull()) return std::nullopt;
    return id;
}

ComPtr<IInterface> TZelvoAccountBookElement::GetHost(const TGUID& id)
{
    // Hosts are not cached: each call reads the record anew and gives a separate object, so a
    // change made to one is not seen in another.
    return id.isNull() ? nullptr : loadNew(QStringLiteral("THostElement"), id);
}

ComPtr<IInterface> TZelvoAccountBookElement::GetHostInCard(const TGUID& id)
{
    return id.isNull() ? nullptr : loadNew(QStringLiteral("TAdvHostInCardElement"), id);
}

ComPtr<IInterface> TZelvoAccountBookElement::FindHost(const TGUID& model, const QString& machineNumber)
{
    ComPtr<ISqlDataConn> conn = GetDataConn();
    if (!conn) return nullptr;
    // The query fetches only the ID, and GetHost then loads the record. Model and machine number
    // must both match.
    const std::optional<TGUID> id =
        queryID(Format(QStringLiteral("select IID From CHostObject where Host_model_IID=%0:s and Host_serial_number=%1:s;"),
                       {conn->GuidToSQL(model), conn->StrToSQL(machineNumber)}));
    return id ? GetHost(*id) : nullptr;
}

ComPtr<IWareElement> TZelvoAccountBookElement::FindWareBySerialCode(const QString& code)
{
    ComPtr<ISqlDataConn> conn = GetDataConn();
    if (!conn) return nullptr;
    // Only the ID is queried; the ware itself comes through GetWare, so a search by code gives the
    // cached object where there is one. FindWareByBarCode does the same on its own column.
    const std::optional<TGUID> id =
        queryID(Format(QStringLiteral("select IID  From EWare where SerialCode=%0:s;"), {conn->StrToSQL(code)}));
    return id ? GetWare(*id) : nullptr;
}

ComPtr<IWareElement> TZelvoAccountBookElement::FindWareByBarCode(const QString& code)
{
    ComPtr<ISqlDataConn> conn = GetDataConn();
    if (!conn) return nullptr;
    const std::optional<TGUID> id =
        queryID(Format(QStringLiteral("select IID  From EWare where BarCode=%0:s;"), {conn->StrToSQL(code)}));
    return id ? GetWare(*id) : nullptr;
}

ComPtr<IInterface> TZelvoAccountBookElement::FindQuotationBySN(const QString& number)
{
    ComPtr<ISqlDataConn> conn = GetDataConn();
    if (!conn) return nullptr;
    // Quotations with a negative Status are left out, so a number carried only by such a one finds
    // nothing. The hit is loaded afresh and not cached.
    const std::optional<TGUID> id = queryID(
        Format(QStringLiteral("select IID From V_Quotation Where SN=%0:s and Status>=0;"), {conn->StrToSQL(number)}));
    return id ? loadNew(QStringLiteral("TQuotationElement"), *id) : nullptr;
}

ComPtr<IProviderElement> TZelvoAccountBookElement::GetDefaultProvider()
{
    ComPtr<ISqlDataConn> conn = GetDataConn();
    if (!conn) return nullptr;
    Variant count;
    // A failed count, a value that is no number and an empty table all mean that there is no
    // default.
    if (conn->TryQueryValue(QStringLiteral("Select Count(1) From EProvider;"), count) < 0 || !count.isNumeric() ||
        count.toInt64() < 1)
        return nullptr;
    // One provider is the default whatever its weight; among several, the
    // one marked with the weight 1000.
    const std::optional<TGUID> id =
        queryID(count.toInt64() == 1 ? QStringLiteral("select Top 1 IID From EProvider")
                                     : QStringLiteral("select Top 1 IID From EProvider where Frequency=1000"));
    return id ? GetProvider(*id) : nullptr;
}

ComPtr<IOrganElement> TZelvoAccountBookElement::GetOrgan(const TGUID& id, int organType)
{
    const std::optional<TLookupKind> kind = organLookupKind(organType);
    return kind ? query<IOrganElement>(LookupElement(*kind, id)) : nullptr;
}

ComPtr<IElement> TZelvoAccountBookElement::LoadMyCompany()
{
    // Reads one fixed row and does not go through loadNew: the result of Synchronize is not looked
    // at, so the element comes back even when its row was not found, and an exception from the
    // load reaches the caller.
    ComPtr<IInterface> company = MakeZelvoElement(QStringLiteral("TMyCompanyElement"), kBookNameRowIID);
    if (!company) return nullptr;
    if (ComPtr<IAccountBookSyntax> bind = query<IAccountBookSyntax>(company))
        bind->SetAccountBook(static_cast<ISqlAccountBookElement*>(this));
    if (ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(company)) sync->Synchronize(0, nullptr);
    return query<IElement>(company);
}

ComPtr<IMyCompanyElement> TZelvoAccountBookElement::GetMyCompanyElement()
{
    return query<IMyCompanyElement>(GetMyCompany());
}

// ---------------------------------------------------------------------------
// Store rooms.

namespace {
// The list of every store room of the book, loaded; null when there is none.
ComPtr<ICollection> allStoreRooms(TZelvoAccountBookElement* book)
{
    ComPtr<ICollection> all = query<ICollection>(book->ResolvePath(kAllStoreRoomsID.toString()));
    if (!all) return nullptr;
    // Loads the list only while it reports that it is not synchronised, so later calls reuse what
    // was read.
    if (ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(all); sync && sync->IsSynchronized() == 0)
        sync->Synchronize(0, nullptr);
    return all;
}
}  // namespace

ComPtr<IInterfaceList> TZelvoAccountBookElement::GetStoreRooms()
{
    ComPtr<ICollection> all = allStoreRooms(this);
    if (!all) return nullptr;
    // The rooms go into a new list, so a caller may change it without touching the shared list of
    // all store rooms. Only rooms in normal state are taken, whereas FillStoreRoomList shows every
    // one.
    ComPtr<IInterfaceList> rooms = NewInterfaceList();
    ComPtr<IInterfaceList> items = all->GetItems();
    for (int i = 0; items && i < items->Count(); ++i)
        if (ComPtr<IStoreRoomElement> room = query<IStoreRoomElement>(items->Get(i)); room && room->IsNormalState())
            rooms->Add(room.get());
    return rooms;
}

// storeRoom works both ways: it names the room to select and, if that room is not in the list,
// receives the ID of the first one. When there are no rooms it keeps its value.
void TZelvoAccountBookElement::FillStoreRoomList(QComboBox* list, TGUID& storeRoom)
{
    if (!list) return;
    list->clear();
    ComPtr<ICollection> all = allStoreRooms(this);
    ComPtr<IInterfaceList> items = all ? all->GetItems() : nullptr;
    int found = -1;
    for (int i = 0; items && i < items->Count(); ++i) {
        ComPtr<IInterface> item = items->Get(i);
        ComPtr<IElement> element = query<IElement>(item);
        // An item that is no element still gets a row, so that row i of the box stays item i of
        // the list. The selection below depends on that.
        list->addItem(element ? element->GetCaption() : QStringLiteral("未知"), QVariant::fromValue(Variant(item)));
        if (found < 0 && element && element->GetID() == storeRoom) found = i;
    }
    // The caller's ID has to follow the selection: the box will show row 0, so storeRoom must name
    // that room and not the one that was not found.
    if (found < 0 && list->count() > 0) {
        ComPtr<IUniqueObject> first = query<IUniqueObject>(items->Get(0));
        storeRoom = first ? first->GetID() : TGUID();
    }
    list->setCurrentIndex(found < 0 ? 0 : found);
}

// ---------------------------------------------------------------------------
// Search box.

HRESULT TZelvoAccountBookElement::GetSearchMenuItems(TMenuItemDynArray& items, const TNotifyEvent& onChange)
{
    // The callback is kept in the book and read at the time of the click. A later call replaces it
    // for the items of earlier menus too.
    m_searchCallback = onChange;
    // Each item's handler captures this counted reference along with the bare pointer, so the book
    // cannot be destroyed while a menu item could still call into it.
    ComPtr<IInterface> keep(AsInterface());
    const int tags[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Indexed by tag, so the order is fixed by the modes that Search switches on: tag 1 is the
    // customer search and tag 9 the search by voucher number. Moving a caption would make the menu
    // start a different search than it names.
    const QStringList captions{QStringLiteral("配件"),           QStringLiteral("客户"),
                               QStringLiteral("-"),              QStringLiteral("联系人"),
                               QStringLiteral("-"),              QStringLiteral("通过主机号搜索"),
                               QStringLiteral("通过三包单号搜索"), QStringLiteral("通过发动机号搜索"),
                               QStringLiteral("-"),              QStringLiteral("通过单据编号搜索")};
    for (int tag : tags) {
        TMenuItem item;
        item.Caption = captions[tag];
        item.Tag = tag;
        item.Checked = m_searchMode < 10 && tag == m_searchMode;
        item.OnClick = [this, keep, tag](TMenuItem&) {
            m_searchMode = tag;
            if (m_searchCallback) m_searchCallback();
        };
        items.append(item);
    }
    return 0;
}

// Runs the search chosen in the menu. The answer is a titled list of hits, the list that could not
// be read, or null for a mode without a search and for a failed read that the user stopped.
ComPtr<IInterface> TZelvoAccountBookElement::Search(const QString& text, IProgressTaskCallback* progress)
{
    ComPtr<IInterfaceList> hits;
    ComPtr<IInterface> unread;
    // Searches one kind through its manager. A failure is noted by keeping the manager's list in
    // unread, which takes precedence over any hits when the result is put together below.
    auto byManager = [&](TLookupKind kind) {
        ComPtr<IInterface> list = ResolvePath(LookupKindInfo(kind).ManagerID.toString());
        ComPtr<IFilterAble> manager = query<IFilterAble>(list);
        ComPtr<IInterface> result;
        if (manager && Failed(manager->FilterByText(text, result, progress))) unread = list;
        hits = itemsOf(result);
    };
    switch (m_searchMode) {
    // Mode 2 is a separator in the menu and shares the ware search.
    case 0:
    case 2: byManager(TLookupKind::Ware); break;
    case 1: byManager(TLookupKind::Cust); break;
    case 3: byManager(TLookupKind::LinkMan); break;
    case 9: hits = SearchAll(text, progress, unread); break;
    // The host, warranty and engine searches of the menu find nothing.
    default: return nullptr;
    }
    // The hits of a search that could not read its list are not all there
    // are: the list is answered, to be named with why it failed.
    if (unread) return progress && progress->IsStopped() ? nullptr : unread;
    // The hits are copied into a list made for this search, so the caption can carry the search
    // text without changing the manager's own list.
    ComPtr<TFilterCollection> list(new TFilterCollection);
    list->AddItems(hits.get());
    list->SetCaptionText(Format(QStringLiteral("%s (%s)"), {GetSearchCaption(), text}));
    return ComPtr<IInterface>(static_cast<ICollection*>(list.get()));
}
