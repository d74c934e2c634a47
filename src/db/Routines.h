#pragma once

// The database's stored procedures and functions that an engine cannot
// express in SQL are written in C++ and registered here once at start-up;
// every connection opened afterwards offers them. "Exec <procedure>
// @Param=value" in a batch calls a registered procedure at its place in the
// batch, inside the caller's transaction; a registered scalar function can
// be called in any statement.

#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QString>

#include "core/Variant.h"
#include "db/Engine.h"

namespace plat::db {

// What a routine may do on the connection that called it. Statements run in
// the caller's transaction and take the system's statement forms.
class Session {
public:
    virtual ~Session() = default;
    virtual int execute(const QString& sql) = 0;
    virtual std::unique_ptr<Cursor> query(const QString& sql) = 0;
    // The first column of the first row; Null when there is no row.
    virtual Variant queryValue(const QString& sql) = 0;
    virtual const SqlLiterals& literals() const = 0;
    // The rest of the running command runs without the caller's time-out: a
    // routine that takes as long as the book is big and is all or nothing
    // (a month-end closing) would otherwise be undone at every try once the
    // book has grown past it, whichever call runs it.
    virtual void liftTimeout() = 0;
};

// One argument of an Exec: "@PeriodIID='{...}'" is the name "PeriodIID"
// and the text value; a positional argument has an empty name.
struct ProcedureArg {
    QString name;
    Variant value;
};
using ProcedureArgs = QList<ProcedureArg>;
// The value of the named argument (without '@', compared without case);
// Unassigned when it was not given.
Variant procedureArg(const ProcedureArgs& args, const QString& name);

// A procedure raises DbError (or any Exception) to fail the batch.
using Procedure = std::function<void(Session& session, const ProcedureArgs& args)>;
// Names compare without case and without a schema prefix ("dbo.").
void registerProcedure(const QString& name, Procedure procedure);
void unregisterProcedure(const QString& name);
std::optional<Procedure> findProcedure(const QString& name);

using ScalarFunction = std::function<Variant(Session& session, const QList<Variant>& args)>;
struct ScalarFunctionEntry {
    QString name;
    int argCount;  // -1: any number
    ScalarFunction function;
};
void registerScalarFunction(const QString& name, int argCount, ScalarFunction function);
QList<ScalarFunctionEntry> scalarFunctions();

}  // namespace plat::db
