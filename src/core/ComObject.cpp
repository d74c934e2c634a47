#include "core/ComObject.h"

#include <mutex>

#include <QDebug>

#include "core/Errors.h"

// The objects alive: a list through the objects themselves, newest first.
struct TLiveObjects {
    std::mutex Lock;
    TObjectRoot* First = nullptr;
    int Count = 0;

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

TObjectRoot::TObjectRoot() { liveObjects().add(this); }

TObjectRoot::~TObjectRoot() { liveObjects().remove(this); }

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

int liveObjectCount()
{
    TLiveObjects& objects = liveObjects();
    std::lock_guard lock(objects.Lock);
    return objects.Count;
}

int liveObjectCount(const QString& className) { return liveObjects().count(className); }
}  // namespace plat
