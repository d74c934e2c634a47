/*
 * Fakes wares, organisations and lists so that product tests can run against figures they set
 * themselves. A test creates a Registrations object, which gives the book's registry a creator for
 * each class name, and then fills testWares() or a known() list. Objects start out unloaded, and
 * Synchronize looks their ID up in that shared static data, returning 0 if found and 1 if not. The
 * data is process-wide, so the destructor of Registrations empties it before the next test.
 */
#pragma once

// Stand-ins for the element and list classes that later layers make: wares
// whose figures a test sets, organisations and store rooms, and a list that
// remembers what it was made for. Registered with the book under the class
// names its tables use while a test's Registrations object lives.

#include <QHash>

#include "app/Syntax.h"
#include "core/Format.h"
#include "product/ZelvoAccountBook.h"
#include "product/ZelvoLookups.h"

struct WareFacts {
    QString serial, name, unit, applyFor, barCode;
    Currency inPrice, outPrice, cost, stock;
    // Holds only the periods whose cost differs; a period without an entry is priced at the plain
    // cost.
    QHash<TGUID, Currency> periodCost;
};

// The wares the stand-in class can load, by ID.
inline QHash<TGUID, WareFacts>& testWares()
{
    static QHash<TGUID, WareFacts> wares;
    return wares;
}

// Getters read the copy in f, which stays empty until Synchronize succeeds. A later change to
// testWares() does not reach an existing object until it synchronizes again.
class TTestWare : public Implements<TInterfacedObject, IWareElement, ISynchronizationAble, IAccountBookSyntax> {
public:
    ZELVO_CLASS(TTestWare)
    explicit TTestWare(const TGUID& id) : m_id(id) {}
    TGUID GetID() override { return m_id; }
    // Serial "A1" and name "Filter" give "A1 Filter"; before loading, the caption is a single
    // space.
    QString GetCaption() override { return f.serial + QStringLiteral(" ") + f.name; }
    QString GetDescription() override { return QStringLiteral("说明:") + f.name; }
    QString GetTypeCaption() override { return QStringLiteral("配件"); }
    QString GetSerialCode() override { return f.serial; }
    QString GetWareName() override { return f.name; }
    QString GetUnitName() override { return f.unit; }
    QString GetApplyFor() override { return f.applyFor; }
    QString GetBarCode() override { return f.barCode; }
    QString GetFactorySN() override { return QStringLiteral("F-") + f.serial; }
    QString GetOtherDeploy() override { return QString(); }
    QString GetManufacturerName() override { return QString(); }
    Currency GetInPrice() override { return f.inPrice; }
    Currency GetOutPrice() override { return f.outPrice; }
    Currency GetCostPrice() override
    {
        // Counts direct reads of the current cost, letting a test tell how often it was asked for;
        // GetPeriodCostPrice does not add to it, even when it falls back to the same figure.
        ++costReads;
        return f.cost;
    }
    Currency GetPeriodCostPrice(const TGUID& period) override { return f.periodCost.value(period, f.cost); }
    Currency GetStockAmount() override { return f.stock; }
    // The room is ignored: every store room reports the full stock, so figures summed over rooms
    // multiply it.
    Currency GetStockAmountByStoreRoom(const TGUID&) override { return f.stock; }
    QString GetLinkHtml() override { return Format(QStringLiteral("<a href=\"zizorur:%s\">%s</a>"), {m_id.toString(), f.serial}); }

    int Synchronize(int, IProgressTaskCallback*) override
    {
        // An unknown ID returns before f is touched, so facts from an earlier load survive a
        // failed one.
        if (!testWares().contains(m_id)) return 1;
        f = testWares().value(m_id);
        return 0;
    }
    // Constant, so it does not tell whether f has been filled.
    int IsSynchronized() override { return 1; }
    void SetSynchronized(int) override {}
    bool NeedsRefresh() override { return false; }
    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return m_book; }
    void SetAccountBook(ISqlAccountBookElement* book) override { m_book = book; }

    WareFacts f;
    int costReads = 0;

private:
    TGUID m_id;
    ComPtr<ISqlAccountBookElement> m_book;
};

// An organisation of one kind; loads only the IDs in `known`.
template <class I, int Type>
class TTestOrgan : public Implements<TInterfacedObject, I, ISynchronizationAble, IAccountBookSyntax> {
public:
    ZELVO_CLASS(TTestOrgan)
    explicit TTestOrgan(const TGUID& id) : m_id(id) {}
    // Each instantiation of the template has its own list: an ID added for TTestCust is still
    // unknown to TTestProvider.
    static QList<TGUID>& known()
    {
        static QList<TGUID> ids;
        return ids;
    }
    TGUID GetID() override { return m_id; }
    QString GetCaption() override { return GetOrganName(); }
    QString GetDescription() override { return QString(); }
    QString GetTypeCaption() override { return QString(); }
    // The name is made from the kind: a loaded provider, Type 2, is "单位2" with phone "02-555".
    // Unloaded, both are empty.
    QString GetOrganName() override { return m_loaded ? QStringLiteral("单位%1").arg(Type) : QString(); }
    QString GetOrganPhone() override { return m_loaded ? QStringLiteral("0%1-555").arg(Type) : QString(); }
    int GetOrganType() override { return Type; }
    int Synchronize(int, IProgressTaskCallback*) override
    {
        // Evaluated afresh on each call, so an ID taken out of known() turns a loaded organisation
        // back into an unloaded one.
        m_loaded = known().contains(m_id);
        return m_loaded ? 0 : 1;
    }
    int IsSynchronized() override { return m_loaded ? 1 : 0; }
    void SetSynchronized(int) override {}
    bool NeedsRefresh() override { return false; }
    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return m_book; }
    void SetAccountBook(ISqlAccountBookElement* book) override { m_book = book; }

private:
    TGUID m_id;
    bool m_loaded = false;
    ComPtr<ISqlAccountBookElement> m_book;
};
using TTestCust = TTestOrgan<ICustElement, 0>;
using TTestProvider = TTestOrgan<IProviderElement, 2>;

// A list that remembers its class, what it was made for, its book and
// whether it was loaded.
class TTestList : public Implements<TInterfacedObject, IUniqueObject, ISynchronizationAble, IAccountBookSyntax> {
public:
    ZELVO_CLASS(TTestList)
    TTestList(QString cls, TZelvoListArgs a) : className(std::move(cls)), args(std::move(a)) {}
    TGUID GetID() override { return m_id; }
    int Synchronize(int, IProgressTaskCallback*) override
    {
        // Set even when the load is told to fail, so it records that a load was attempted, not
        // that it succeeded.
        loaded = true;
        return failLoad ? 1 : 0;
    }
    int IsSynchronized() override { return loaded ? 1 : 0; }
    void SetSynchronized(int) override {}
    bool NeedsRefresh() override { return false; }
    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return book; }
    void SetAccountBook(ISqlAccountBookElement* b) override { book = b; }

    QString className;
    TZelvoListArgs args;
    bool loaded = false;
    // Shared by all lists, because the book creates them itself and a test may need the failure
    // set before the list exists.
    static inline bool failLoad = false;
    ComPtr<ISqlAccountBookElement> book;

private:
    TGUID m_id = TGUID::create();
};

// Every stand-in class registered for the life of the object.
class Registrations {
public:
    Registrations()
    {
        // The class implements several interfaces, so the cast picks the one through which the
        // object becomes an IInterface.
        RegisterZelvoElementClass(QStringLiteral("TAdvWareElement"),
                                  [](const TGUID& id) { return ComPtr<IInterface>(static_cast<IWareElement*>(new TTestWare(id))); });
        RegisterZelvoElementClass(QStringLiteral("TAdvCustElement"),
                                  [](const TGUID& id) { return ComPtr<IInterface>(static_cast<ICustElement*>(new TTestCust(id))); });
        RegisterZelvoElementClass(QStringLiteral("TProviderElement"), [](const TGUID& id) {
            return ComPtr<IInterface>(static_cast<IProviderElement*>(new TTestProvider(id)));
        });
        for (const char* cls : kLists)
            RegisterZelvoListClass(QLatin1String(cls), [cls](const TZelvoListArgs& a) {
                // The lambda keeps a copy of the pointer, which stays valid after the loop because
                // it points to a string literal.
                return ComPtr<IInterface>(static_cast<IUniqueObject*>(new TTestList(QLatin1String(cls), a)));
            });
    }
    ~Registrations()
    {
        // These names must match the ones registered in the constructor, or a creator would
        // outlive the test.
        for (const char* cls : {"TAdvWareElement", "TAdvCustElement", "TProviderElement"})
            RegisterZelvoElementClass(QLatin1String(cls), nullptr);
        for (const char* cls : kLists) RegisterZelvoListClass(QLatin1String(cls), nullptr);
        testWares().clear();
        TTestCust::known().clear();
        TTestProvider::known().clear();
        TTestList::failLoad = false;
    }

    // Both constructor and destructor walk this array, so a list class added here is registered
    // and withdrawn together.
    static constexpr const char* kLists[] = {
        "TPriceguideCollection", "TWareDistributionCollection", "TC_AWare_ByStoreRoomCollection", "TC_AWareCollection",
        "TStoreRoomStoreWare", "TAllPeriodStoreWare", "TStoreRoomPeriodStoreWare", "TCustOutStoreRoom",
        "TProviderInStoreRoom", "TCustOutWare", "TProviderInWare", "TCustWareReceiveMoney", "TCustSaleOutStoreRoom",
        "TCustCACollection", "TProviderCACollection"};
};

inline TTestList* asTestList(const ComPtr<IInterface>& obj)
{
    // Gives null for an object of another class, so a test can check the type with the result.
    return dynamic_cast<TTestList*>(obj.get());
}

// A ware the stand-in class loads, with its ID.
inline TGUID addTestWare(WareFacts f)
{
    // The entry lasts until a Registrations object is destroyed, so add wares while the test's own
    // one is alive.
    const TGUID id = TGUID::create();
    testWares().insert(id, std::move(f));
    return id;
}
