/*
 * Keeps one table of procedures and scalar functions for the whole process, behind one mutex.
 * Lookups hand out copies, so a routine runs without the lock and may itself use the registry.
 */
#include "db/Routines.h"

#include <mutex>

#include <QHash>

namespace plat::db {

namespace {
struct RoutineRegistry {
    std::mutex lock;
    QHash<QString, Procedure> procedures;
    QList<ScalarFunctionEntry> functions;
};
RoutineRegistry& routineRegistry()
{
    // Built at the first call, so registering from another file's static initialiser works too.
    static RoutineRegistry r;
    return r;
}
QString procedureKey(const QString& name)
{
    // Cuts at the last dot: "dbo.CloseMonth" and "closemonth" both give "closemonth".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot >= 0 ? name.mid(dot + 1) : name).toLower();
}
}  // namespace

Variant procedureArg(const ProcedureArgs& args, const QString& name)
{
    QString wanted = name;
    if (wanted.startsWith(QLatin1Char('@'))) wanted.remove(0, 1);
    // The first match wins when a name is given twice.
    for (const ProcedureArg& a : args)
        if (a.name.compare(wanted, Qt::CaseInsensitive) == 0) return a.value;
    return Variant();
}

void registerProcedure(const QString& name, Procedure procedure)
{
    RoutineRegistry& r = routineRegistry();
    std::lock_guard g(r.lock);
    // A second registration under the same key replaces the first.
    r.procedures.insert(procedureKey(name), std::move(procedure));
}

void unregisterProcedure(const QString& name)
{
    RoutineRegistry& r = routineRegistry();
    std::lock_guard g(r.lock);
    r.procedures.remove(procedureKey(name));
}

std::optional<Procedure> findProcedure(const QString& name)
{
    RoutineRegistry& r = routineRegistry();
    std::lock_guard g(r.lock);
    auto it = r.procedures.constFind(procedureKey(name));
    if (it == r.procedures.constEnd()) return std::nullopt;
    return *it;
}

void registerScalarFunction(const QString& name, int argCount, ScalarFunction function)
{
    RoutineRegistry& r = routineRegistry();
    std::lock_guard g(r.lock);
    // Name and argument count together identify a function: "f" with 1 and "f" with 2 arguments
    // are two entries, while the same pair again swaps the function in place. Lists handed out
    // earlier keep the old one, since QList detaches before the change.
    for (ScalarFunctionEntry& e : r.functions) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0 && e.argCount == argCount) {
            e.function = std::move(function);
            return;
        }
    }
    r.functions.append(ScalarFunctionEntry{name, argCount, std::move(function)});
}

QList<ScalarFunctionEntry> scalarFunctions()
{
    RoutineRegistry& r = routineRegistry();
    std::lock_guard g(r.lock);
    return r.functions;
}

}  // namespace plat::db
