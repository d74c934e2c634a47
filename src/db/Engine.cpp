#include "db/Engine.h"

#include <mutex>

#include <QList>

namespace plat::db {

namespace {
struct Registry {
    std::mutex lock;
    QList<const EngineKind*> kinds;
};
Registry& registry()
{
    static Registry r;
    return r;
}
}  // namespace

void registerEngineKind(const EngineKind* kind)
{
    Registry& r = registry();
    std::lock_guard g(r.lock);
    if (kind && !r.kinds.contains(kind)) r.kinds.prepend(kind);
}

void unregisterEngineKind(const EngineKind* kind)
{
    Registry& r = registry();
    std::lock_guard g(r.lock);
    r.kinds.removeAll(kind);
}

const EngineKind* findEngineKind(const QString& connectionString)
{
    Registry& r = registry();
    std::lock_guard g(r.lock);
    for (const EngineKind* k : r.kinds)
        if (k->target(connectionString)) return k;
    for (const EngineKind* k : {&sqliteEngineKind(), &postgresEngineKind()})
        if (k->target(connectionString)) return k;
    return nullptr;
}

}  // namespace plat::db
