#include "core/ComObject.h"

#include <mutex>
#include <unordered_set>

#include <QDebug>

#include "core/Errors.h"

namespace {
std::mutex g_liveMutex;
std::unordered_set<const TObjectRoot*>& liveSet()
{
    static std::unordered_set<const TObjectRoot*> set;
    return set;
}

void defaultSink(const QString& caption, const QString& text) { qWarning().noquote() << caption << ":" << text; }
std::atomic<plat::DiagnosticSink> g_sink{&defaultSink};
}  // namespace

bool SameObject(IInterface* a, IInterface* b)
{
    if (!a || !b) return a == b;
    return a->Identity() == b->Identity();
}

TObjectRoot::TObjectRoot()
{
    std::lock_guard lock(g_liveMutex);
    liveSet().insert(this);
}

TObjectRoot::~TObjectRoot()
{
    std::lock_guard lock(g_liveMutex);
    liveSet().erase(this);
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

int liveObjectCount()
{
    std::lock_guard lock(g_liveMutex);
    return int(liveSet().size());
}

int liveObjectCount(const QString& className)
{
    std::lock_guard lock(g_liveMutex);
    int n = 0;
    for (const TObjectRoot* o : liveSet())
        if (o->ClassName() == className) ++n;
    return n;
}
}  // namespace plat
