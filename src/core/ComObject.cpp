#include "core/ComObject.h"

#include <mutex>
#include <vector>

#include <QDebug>

#include "core/Errors.h"
#include "core/LiveObjects.h"

// The objects alive: a list through the objects themselves, newest first,
// and the pools' counters of the objects made in them.
struct TLiveObjects {
    std::mutex Lock;
    TObjectRoot* First = nullptr;
    int Count = 0;
    std::vector<const plat::liveobjects::TCounter*> Counters;

    void add(TObjectRoot* o)
    {
        std::lock_guard lock(Lock);
        o->m_liveNext = First;
        if (First) First->m_livePrior = o;
        First = o;
        ++Count;
    }
    void remove(TObjectRoot* o)
    {
        std::lock_guard lock(Lock);
        if (o->m_livePrior) o->m_livePrior->m_liveNext = o->m_liveNext;
        else First = o->m_liveNext;
        if (o->m_liveNext) o->m_liveNext->m_livePrior = o->m_livePrior;
        --Count;
    }
    int count(const QString& className)
    {
        std::lock_guard lock(Lock);
        int n = 0;
        for (const TObjectRoot* o = First; o; o = o->m_liveNext)
            if (o->ClassName() == className) ++n;
        for (const plat::liveobjects::TCounter* c : Counters)
            if (className == QLatin1String(c->ClassName())) n += c->Live();
        return n;
    }
    int count()
    {
        std::lock_guard lock(Lock);
        int n = Count;
        for (const plat::liveobjects::TCounter* c : Counters) n += c->Live();
        return n;
    }
};

namespace {
TLiveObjects& liveObjects()
{
    static TLiveObjects* objects = new TLiveObjects;  // outlives every static object
    return *objects;
}

void defaultSink(const QString& caption, const QString& text) { qWarning().noquote() << caption << ":" << text; }
std::atomic<plat::DiagnosticSink> g_sink{&defaultSink};
}  // namespace

bool SameObject(IInterface* a, IInterface* b)
{
    if (!a || !b) return a == b;
    return a->Identity() == b->Identity();
}

namespace {
// The slot a pool has just handed out on this thread (MadeInPool).
thread_local void* t_pooledSlot = nullptr;
}  // namespace

namespace plat::liveobjects {
void MadeInPool(void* slot) { t_pooledSlot = slot; }
void BackToPool(void* slot)
{
    if (t_pooledSlot == slot) t_pooledSlot = nullptr;
}

void AddCounter(const TCounter* counter)
{
    TLiveObjects& objects = liveObjects();
    std::lock_guard lock(objects.Lock);
    objects.Counters.push_back(counter);
}

void RemoveCounter(const TCounter* counter)
{
    TLiveObjects& objects = liveObjects();
    std::lock_guard lock(objects.Lock);
    std::erase(objects.Counters, counter);
}
}  // namespace plat::liveobjects

TObjectRoot::TObjectRoot()
{
    // An object made in a pool's slot begins there (the root is its first
    // base); it is marked by links to itself, which no listed object has.
    if (t_pooledSlot == this) {
        t_pooledSlot = nullptr;
        m_livePrior = m_liveNext = this;
        return;
    }
    liveObjects().add(this);
}

TObjectRoot::~TObjectRoot()
{
    if (m_livePrior != this) liveObjects().remove(this);
}

HRESULT TObjectRoot::QueryInterface(const TGUID& iid, void** out) { return LocalQuery(iid, out); }

HRESULT TObjectRoot::LocalQuery(const TGUID&, void** out)
{
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

int TInterfacedObject::AddRef() { return ++m_refCount; }

int TInterfacedObject::Release()
{
    const int r = --m_refCount;
    if (r == 0) {
        BeforeDestruction();
        delete this;
    }
    return r;
}

void TInterfacedObject::Free()
{
    const int count = m_refCount.load();
    if (count != 0) {
        plat::reportDiagnostic(QStringLiteral("err"), QString::asprintf("%s %d", qPrintable(ClassName()), count));
        throw EInvalidPointer(QStringLiteral("Invalid pointer operation"));
    }
    delete this;
}

HRESULT TAggregatedObject::QueryInterface(const TGUID& iid, void** out)
{
    return m_controller->QueryInterface(iid, out);
}
int TAggregatedObject::AddRef() { return m_controller->AddRef(); }
int TAggregatedObject::Release() { return m_controller->Release(); }

int TContainedObject::AddRef() { return m_controller->AddRef(); }
int TContainedObject::Release() { return m_controller->Release(); }

IInterface* AsInterface(TObjectRoot* obj) { return obj ? obj->AsInterface() : nullptr; }

namespace plat {
void setDiagnosticSink(DiagnosticSink sink) { g_sink.store(sink ? sink : &defaultSink); }
void reportDiagnostic(const QString& caption, const QString& text) { g_sink.load()(caption, text); }

int liveObjectCount() { return liveObjects().count(); }

int liveObjectCount(const QString& className) { return liveObjects().count(className); }
}  // namespace plat
