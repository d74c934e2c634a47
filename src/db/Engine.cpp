#include "db/Engine.h"

#include <mutex>

#include <QList>

namespace plat::db {

namespace {
struct EngineKindRegistry {
    std::mutex lock;
    QList<const EngineKind*> kinds;
};
EngineKindRegistry& engineKindRegistry()
{
    static EngineKindRegistry r;
    return r;
}
}  // namespace

void registerEngineKind(const EngineKind* kind)
{
    EngineKindRegistry& r = engineKindRegistry();
    std::lock_guard g(r.lock);
    if (kind && !r.kinds.contains(kind)) r.kinds.prepend(kind);
}

void unregisterEngineKind(const EngineKind* kind)
{
    EngineKindRegistry& r = engineKindRegistry();
    std::lock_guard g(r.lock);
    r.kinds.removeAll(kind);
}

const EngineKind* findEngineKind(const QString& connectionString)
{
    EngineKindRegistry& r = engineKindRegistry();
    std::lock_guard g(r.lock);
    for (const EngineKind* k : r.kinds)
        if (k->target(connectionString)) return k;
    for (const EngineKind* k : {&sqliteEngineKind(), &postgresEngineKind()})
        if (k->target(connectionString)) return k;
    return nullptr;
}

}  // namespace plat::db
