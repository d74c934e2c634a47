#include "core/ComObject.h"

#include <mutex>
#include <vector>

#include <QDebug>

#include "core/Errors.h"
#include "core/LiveObjects.h"

// The objects alive, each knowing its place in the list (a list of a
// million rows adds no entry of its own a row), and the pools' counters of
// the objects made in them. An object that goes leaves its place to the
// last one.
struct TLiveObjects {
    std::mutex Lock;
    std::vector<TObjectRoot*> Objects;
    std::vector<const plat::liveobjects::TCounter*> Counters;

    void add(TObjectRoot* o)
    {
        std::lock_guard lock(Lock);
        o->m_livePlace = uint32_t(Objects.size());
        Objects.push_back(o);
    }
    void remove(TObjectRoot* o)
    {
        std::lock_guard lock(Lock);
        TObjectRoot* last = Objects.back();
        Objects[o->m_livePlace] = last;
        last->m_livePlace = o->m_livePlace;
        Objects.pop_back();
    }
    int count(const QString& className)
    {
        std::lock_guard lock(Lock);
        int n = 0;
        for (const TObjectRoot* o : Objects)
            if (o->ClassName() == className) ++n;
        for (const plat::liveobjects::TCounter* c : Counters)
            if (className == QLatin1String(c->ClassName())) n += c->Live();
        return n;
    }
    int count()
    {
        std::lock_guard lock(Lock);
        int n = int(Objects.size());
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
    // base); it keeps the place no listed object has.
    if (t_pooledSlot == this) {
        t_pooledSlot = nullptr;
        return;
    }
    liveObjects().add(this);
}

TObjectRoot::~TObjectRoot()
{
    if (m_livePlace != kInPool) liveObjects().remove(this);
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
