#pragma once

// The one interface behind which each database engine sits. The connection
// (Connection.h) speaks only to these classes, so an engine is added by
// registering one EngineKind; nothing above this layer knows which runs.

#include <memory>
#include <optional>
#include <string_view>

#include <QString>

#include "core/Variant.h"
#include "db/DbTypes.h"
#include "db/Literals.h"

namespace plat::db {

// The texts of a row laid one after another as UTF-16 in one buffer that
// the reader keeps from row to row (TypedRead::Kind::Units): a list of a
// million rows reads a few texts a row, and a string made and let go for
// each of them cost it more than the rest of the value's read.
class TextUnits {
public:
    // Empties the buffer, keeping its room.
    void clear() { m_size = 0; }
    const char16_t* data() const { return m_units.get(); }
    qsizetype size() const { return m_size; }
    // Room for at least n units after the last one; the units written
    // there are taken with took(). Moves the buffer.
    char16_t* room(qsizetype n)
    {
        if (m_capacity - m_size < n) grow(m_size + n);
        return m_units.get() + m_size;
    }
    void took(qsizetype n) { m_size += n; }
    // The text appended; its length.
    qsizetype append(QStringView text);
    // The UTF-8 bytes appended as QString::fromUtf8 decodes them; the
    // units appended.
    qsizetype appendUtf8(std::string_view utf8);

private:
    void grow(qsizetype least);
    std::unique_ptr<char16_t[]> m_units;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

// One value of a row read in one call (Cursor::readRow): its column, the
// typed read it goes through, and where the value goes: a QString, TGUID,
// Currency, TDateTime or int, as the kind says. Units: the text appended to
// `units`, its length in UTF-16 units an int at out. Bool: an int, 1 or 0,
// as the general value's toBool() gives it (NULL 0).
struct TypedRead {
    enum class Kind : unsigned char { Text, Guid, Money, DateTime, Integer, Units, Bool };
    int column;
    Kind kind;
    void* out;
    TextUnits* units = nullptr;
};

// A forward-only row source: the rows of one statement.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    // Moves to the next row (the first one on the first call); false after
    // the last. Raises DbError.
    virtual bool next() = 0;
    // The value of a column of the current row. Date-time columns come back
    // as Date values, NULL as Null.
    virtual Variant value(int column) const = 0;

    // Typed reads of a column of the current row, for readers that know what
    // their columns hold (a list of a million rows): the engine hands the
    // text, GUID, amount or stamp over as it stores it, without a general
    // value on the way. NULL reads as the kind's empty value (empty text,
    // the null GUID, 0, the zero date); any other value reads as value()
    // converted through Variant would, raising where that raises. The
    // engines read their usual forms themselves; these bases convert
    // value(). A GUID is the braced form, blanks around it allowed; other
    // text reads as the null GUID.
    virtual bool isNull(int column) const;
    virtual QString text(int column) const;
    virtual TGUID guid(int column) const;
    virtual Currency money(int column) const;
    virtual TDateTime dateTime(int column) const;
    virtual int integer(int column) const;
    // 1 or 0 as the general value's toBool() (NULL 0).
    int boolean(int column) const;

    // A reader about to read many columns of the current row lets the
    // engine take what guards its connection once for the whole row rather
    // than once a column (RowRead). Between the two calls the reader only
    // reads columns of this row: no statement, no other cursor's next().
    virtual void beginRowRead() const {}
    virtual void endRowRead() const {}
    // Holds a row's read open for its scope, closing it however the reads
    // end (a typed read raises on a value it cannot give).
    class RowRead {
    public:
        explicit RowRead(const Cursor* cursor) : m_cursor(cursor)
        {
            if (m_cursor) m_cursor->beginRowRead();
        }
        ~RowRead()
        {
            if (m_cursor) m_cursor->endRowRead();
        }
        RowRead(const RowRead&) = delete;
        RowRead& operator=(const RowRead&) = delete;

    private:
        const Cursor* m_cursor;
    };
    // The typed reads of many columns of the current row in one call, each
    // value as its own typed read gives it (raising where that raises), the
    // row's guard taken once (as beginRowRead): a list of a million rows
    // reads some fifteen values a row, and a call, a guard and a check a
    // value cost it more than some of the values. The columns exist.
    virtual void readRow(const TypedRead* reads, int count) const;

    // Whether next() answers without waiting for the server. A cursor that
    // reads its rows a portion at a time says no while the next portion is
    // still on its way; one holding all its rows is always ready. A reader
    // that must not wait (a list read between the window's events) comes
    // back later: readyHandle() is then a descriptor that turns readable
    // when the cursor may have become ready, or -1 when there is none to
    // watch. Neither raises: a lost connection is next()'s to report.
    virtual bool nextReady() { return true; }
    virtual int readyHandle() const { return -1; }
};

// A GUID column's value as every reader takes it: the braced form, blanks
// around it allowed; Null, empty or other text is the null GUID.
TGUID readGuid(const Variant& value);

// One live session with a database. Calls come from one thread at a time;
// only interrupt() may come from any thread.
class Engine {
public:
    virtual ~Engine() = default;

    // Opens the database at `target`; never creates one. Waits at most
    // `timeoutSeconds` for a book that another user keeps locked. Raises
    // DbError (NotFound, NotADatabase, Locked, Cancelled).
    virtual void open(const QString& target, int timeoutSeconds) = 0;
    virtual void close() = 0;
    // Stops what runs now (an open, a statement, a wait on a lock), or the
    // command about to start. Any thread.
    virtual void interrupt() = 0;
    // Forgets an earlier stop request; called before each command starts,
    // on the caller's thread, so a stop meant for the coming background
    // command cannot be lost to a late reset.
    virtual void clearInterrupt() = 0;

    // Runs a batch of statements in the system's statement forms; returns
    // the rows changed. On an error the batch stops there and a transaction
    // it began is rolled back. A time-out of 0 means no limit.
    virtual int execute(const QString& batch, int timeoutSeconds) = 0;
    // Runs a batch whose last statement gives rows and returns its cursor.
    virtual std::unique_ptr<Cursor> query(const QString& batch, int timeoutSeconds) = 0;
    // Runs a batch whose last statement gives rows, for a reader that takes
    // them a few at a time between other work (a list shown while the rest
    // of it is read): on a session of its own, so that this engine's other
    // commands (a save among them) neither wait for the reader nor run
    // inside its read. The rows come from the server in portions, so the
    // first ones are there before the last is made. The cursor may outlive
    // this engine; its next() raises DbError.
    // Null when no session apart may be had (the server refused it, or has
    // too few connections left for other users): the reason is logged, and
    // the caller reads on this engine's own session.
    virtual std::unique_ptr<Cursor> queryApart(const QString& batch, int timeoutSeconds) = 0;
    // Gets the session apart ready for the next reader, on a thread of its
    // own, and returns at once: opens it where connecting costs the reader
    // a noticeable wait (a server's new session and its log-in), or opens it
    // anew when the server has dropped it. A reader that comes meanwhile
    // waits for that opening. Nothing where a session apart costs nothing
    // to open. Any thread.
    virtual void prepareApart(int timeoutSeconds) { (void)timeoutSeconds; }
    // Called before queryApart and prepareApart while this engine's own
    // session runs nothing else (on the caller's thread): where a session
    // apart takes one of the server's connections, the server's free ones
    // are counted on the own session first, so that a session apart is not
    // opened only to find that it took a connection other users' log-ins
    // need; queryApart and prepareApart then open none (the reason logged).
    // `forRead`: queryApart follows at once, and the count also takes the
    // turn to open its session, which queryApart gives back once the session
    // is in (only the one look just before may do so: without it, queryApart
    // opens no session of its own). Nothing where a session apart takes
    // nothing from other users.
    virtual void lookAtRoomApart(int timeoutSeconds, bool forRead)
    {
        (void)timeoutSeconds;
        (void)forRead;
    }
    // Closes the session apart kept ready (the end of a log-in); readers
    // reading on one close theirs when they end.
    virtual void closeApart() {}
    // Opens the transaction of the next batch now, the book's write lock
    // first, so that what is read until that batch is sent cannot change
    // before it commits: the next batch's own transaction joins this one and
    // its commit ends it. rollback() undoes it when no batch follows; a batch
    // that fails undoes it as it undoes its own. Raises DbError.
    virtual void beginWrite(int timeoutSeconds) = 0;
    // Undoes the open transaction, if any; never raises.
    virtual void rollback() = 0;
};

// An engine family: which connection strings it serves, its literal forms,
// and how a new database is made.
class EngineKind {
public:
    virtual ~EngineKind() = default;
    virtual QString name() const = 0;
    // The engine's part of a connection string (the file of "LITE:path"),
    // nothing when the string does not name this engine.
    virtual std::optional<QString> target(const QString& connectionString) const = 0;
    virtual std::unique_ptr<Engine> createEngine() const = 0;
    virtual const SqlLiterals& literals() const = 0;
    // A new, empty database; refused (DbError) when one exists at target.
    virtual void createDatabase(const QString& target) const = 0;
    // Removes a database made by createDatabase (used to leave nothing
    // half-made behind when filling it failed).
    virtual void dropDatabase(const QString& target) const = 0;
};

// The engines of the program. SQLite and PostgreSQL are always there;
// others register at start-up. The first kind that recognises a connection
// string serves it (registered kinds first).
void registerEngineKind(const EngineKind* kind);
void unregisterEngineKind(const EngineKind* kind);
const EngineKind* findEngineKind(const QString& connectionString);

// "LITE:<file>" (SqliteEngine.h).
const EngineKind& sqliteEngineKind();
// "SRV:server[,port][|database]" and the server connection strings the
// connection builders make (PostgresEngine.h).
const EngineKind& postgresEngineKind();

}  // namespace plat::db
