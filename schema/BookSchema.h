#pragma once

// Making a new account book: the schema files of this folder applied in
// order, then the stored values that mark the database as one of this
// product's account books and the built-in user "Administrator".

#include <QString>
#include <QStringList>

#include "core/Guid.h"

namespace zelvo::schema {

// Fixed identities written into every new book.
inline constexpr TGUID kBookNameRow = TGUID::literal("{44C7E98F-D097-4E9C-9867-E3E38FD59CE0}");
inline constexpr TGUID kBookTypeRow = TGUID::literal("{A588053F-4C4D-4494-BDCD-F2959C497D78}");
inline constexpr TGUID kVersionRow = TGUID::literal("{B79A5687-4689-4283-A571-A08B73391C2A}");
inline constexpr TGUID kAccountBookType = TGUID::literal("{DB2A76CE-F88E-480F-985E-311E20218163}");
inline constexpr TGUID kDatabaseKind = TGUID::literal("{D155AF75-3629-4382-8F26-8D406D527BFC}");
inline constexpr TGUID kAdministratorID = TGUID::literal("{FE1EAC36-498F-4F8C-BF06-47A5D6746E51}");
inline constexpr const char* kAdministratorName = "Administrator";

struct BookOptions {
    // The book's name (shown in the log-in dialog); the file's base name
    // when empty.
    QString name;
};

// Creates the account book at `address` ("LITE:<file>"): refuses when a
// book (or any file) is there already, and leaves nothing behind when any
// step fails. Raises plat::db::DbError with a message for the user.
void CreateAccountBook(const QString& address, const BookOptions& options = {});

// The empty SQLite book (the schema applied, no rows) written to `file`,
// which the build makes once and the program carries as the resource
// kSqliteBookImageResource: every new file book starts as a copy of it.
void WriteSqliteBookImage(const QString& file);
inline constexpr const char* kSqliteBookImageResource = ":/schema-image/sqlite-book";

// The database at `address` opens and holds the stored value that names
// it an account book of this product; opening it changes nothing of a
// database that is none.
bool IsAccountBook(const QString& address);

// One schema file: its name (in messages) and its text.
struct SchemaFile {
    QString name;
    QString text;
};
// Schema files as the book applies them, in this order: directives
// expanded, placeholders filled for the engine ("SQLite", "PostgreSQL").
// Raises plat::db::DbError for a directive out of place.
QString ExpandSchemaFiles(const QString& engineName, const QList<SchemaFile>& files);

// The DDL of the schema for an engine ("SQLite"), placeholders filled and
// folder lines expanded, in the order it is applied.
QString SchemaScript(const QString& engineName);
// What every voucher table has beside its columns (its number indexes and
// the triggers that keep its number counts), for a voucher table `table`
// made outside the schema files, in a book made from them.
QString VoucherTableSQL(const QString& engineName, const QString& table);
// The book's scalar functions that SQLite cannot hold in the database
// (PostgreSQL books hold them as SQL functions of postgresql/), registered
// for every SQLite connection opened afterwards. Each is a one-row read of
// a view of common/, so both engines answer from the same SQL. Call once at
// start-up, before a book is opened.
void RegisterBookFunctions();
// The names of those functions.
QStringList BookFunctionNames();

// The statements that fill a new book's fixed rows.
QString SeedScript(const QString& address, const QString& bookName, const TGUID& bookID);
// The built-in records every book has (the default store room, the cash
// account), each statement adding its row where it is missing.
QStringList FixedRecordRows(const QString& engineName);
// Host models kept before models had folders have none: the statements that
// put them at the top of the model tree, where the tree and the pickers show them.
QStringList FileLooseModels(const QString& engineName);
// The built-in administrator holds every right of the kind catalogue: the
// statement that gives an existing book's administrator the rights the
// catalogue has now (a step that brings new rights runs it again).
QStringList AdministratorRights(const QString& engineName);
// The voucher tables of the schema, in the order the files make them.
QStringList VoucherTables(const QString& engineName);

}  // namespace zelvo::schema
