#pragma once

// Bringing a book made by an earlier build up to the schema of this one.
//
// A book carries the number of its schema (a stored value). Every book of
// an older number is upgraded the same way, in one transaction: the tables
// the schema files make are made where missing and given the columns,
// types, defaults and collations the files give them (a column the files no
// longer name is kept with its data); every index, view, trigger and
// function of the files is made again; then the upgrade steps newer than
// the book's number fill in what structure alone does not (kept counts,
// fixed rows), and the book takes the newest number. A book of a newer
// number than the program's is refused.
//
// A change to the schema files is one more step at the end of
// UpgradeSteps(): its number, what it brings, its statements (none when the
// structure says it all) and the digest of the schema files it describes
// (SchemaDigest(); a test fails while the newest step's digest is not the
// files' own, naming the digest to write).

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/Guid.h"

namespace zelvo::schema {

// The stored value holding a book's schema number (StrValue, decimal).
inline constexpr TGUID kSchemaVersionRow = TGUID::literal("{3B0D2F6E-5C41-4A8E-9F27-7D1C6B9A4E53}");

// What a step is given: the engine ("SQLite", "PostgreSQL") and the voucher
// tables of the schema.
struct UpgradeContext {
    QString engineName;
    QStringList voucherTables;
    bool postgres() const;
};

struct UpgradeStep {
    int version;
    // What the step brings, for the log.
    const char* what;
    // The digest of the schema files the step leaves a book with.
    const char* schemaDigest;
    // Statements run after the structure is in place, in the upgrade's
    // transaction; each runs again harmlessly (a step may meet a book that
    // has part of it already). Null for a step of structure alone.
    std::function<QStringList(const UpgradeContext&)> statements;
};

// The steps, oldest first; the last one's number is the schema number of
// the books this program makes.
const std::vector<UpgradeStep>& UpgradeSteps();
int SchemaVersion();

// A digest of the schema files of both engines as the book applies them
// (comments and blanks aside).
QString SchemaDigest();

// The schema number of the book at `address`: 0 for a book made before
// books carried one. Raises plat::db::DbError.
int BookSchemaVersion(const QString& address);

struct UpgradeResult {
    int from = 0;
    int to = 0;
    // The copy of the book taken before the upgrade (embedded books).
    QString backup;
};

// The statements that sum the stock journal anew into the kept stock
// (RWareStock, RWareOpenIn), as its triggers would have kept it from the
// first row on: upgrade step 19, and a bulk load that wrote the journal
// with its triggers off.
QStringList KeptStockFill();

// Upgrades the book at `address` to SchemaVersion(): an embedded book is
// copied first (the copy's name in the result). Nothing happens to a book
// of the current number. Raises plat::db::DbError for a newer book and
// for any statement that fails; the book is then as it was.
UpgradeResult UpgradeAccountBook(const QString& address);

}  // namespace zelvo::schema
