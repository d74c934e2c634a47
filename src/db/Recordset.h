#pragma once

// The rows a statement gave: a forward-only record set with its fields, in
// the manner of an ADO record set (EOF, MoveNext, Fields[i]).

#include <memory>

#include <QList>
#include <QString>

#include "core/Variant.h"
#include "db/Engine.h"

namespace plat::db {

// The field collection of the current row. Values are read from the engine
// when asked for, so a row factory pays only for the columns it reads.
class Fields {
public:
    explicit Fields(const Cursor* cursor = nullptr) : m_cursor(cursor) {}

    int count() const { return m_cursor ? m_cursor->columnCount() : 0; }
    // Raises DbError for a column that does not exist.
    Variant value(int column) const;
    Variant operator[](int column) const { return value(column); }
    QString name(int column) const;
    // -1 when there is no field of that name (compared without case).
    int indexOf(const QString& name) const;
    // Raises DbError for an unknown name.
    Variant byName(const QString& name) const;
    // Every value of the row in select order.
    QList<Variant> values() const;
    // Typed reads (Cursor::text and the rest); raise DbError for a column
    // that does not exist.
    bool isNull(int column) const { return at(column).isNull(column); }
    QString text(int column) const { return at(column).text(column); }
    TGUID guid(int column) const { return at(column).guid(column); }
    Currency money(int column) const { return at(column).money(column); }
    TDateTime dateTime(int column) const { return at(column).dateTime(column); }
    int integer(int column) const { return at(column).integer(column); }
    // Many typed reads of the row in one call (Cursor::readRow); raises
    // DbError for a column that does not exist, before reading any.
    void readRow(const TypedRead* reads, int count) const
    {
        if (count <= 0) return;
        // The row's columns counted once, not a call a value.
        const int columns = this->count();
        for (int i = 0; i < count; ++i)
            if (reads[i].column < 0 || reads[i].column >= columns) [[unlikely]]
                noSuchColumn(reads[i].column);
        m_cursor->readRow(reads, count);
    }
    // The same, the reads' columns checked by the caller against a row of
    // `columns` fields once for all the rows it reads with them (a list's
    // read plans its reads at its first row): only the row's count is
    // compared, and a row of another count has each read's column checked.
    void readRow(const TypedRead* reads, int count, int columns) const
    {
        if (count <= 0) return;
        if (columns != this->count()) [[unlikely]]
            return readRow(reads, count);
        m_cursor->readRow(reads, count);
    }

    // The reads of one row in a block (Cursor::beginRowRead): one guard of
    // the connection taken for all of them.
    class RowRead : public Cursor::RowRead {
    public:
        explicit RowRead(const Fields& fields) : Cursor::RowRead(fields.m_cursor) {}
    };

private:
    // In line: a list's read asks it for every value of every row.
    const Cursor& at(int column) const
    {
        if (!m_cursor || column < 0 || column >= m_cursor->columnCount()) [[unlikely]]
            noSuchColumn(column);
        return *m_cursor;
    }
    [[noreturn]] static void noSuchColumn(int column);
    const Cursor* m_cursor;
};

class Recordset {
public:
    // Takes the cursor and moves to its first row.
    explicit Recordset(std::unique_ptr<Cursor> cursor);
    ~Recordset();

    bool eof() const { return m_eof; }
    // Raises DbError; after the last row eof() turns true (the engine lets
    // its statement go then, so no read snapshot outlives the rows).
    void moveNext();
    // Whether moveNext() answers without waiting for the server, and what
    // to watch until it does (Cursor::nextReady, Cursor::readyHandle).
    bool nextReady() { return m_eof || !m_cursor || m_cursor->nextReady(); }
    int readyHandle() const { return m_cursor ? m_cursor->readyHandle() : -1; }
    const Fields& fields() const { return m_fields; }
    int fieldCount() const { return m_columnCount; }

private:
    std::unique_ptr<Cursor> m_cursor;
    Fields m_fields;
    int m_columnCount = 0;
    bool m_eof = true;
};

}  // namespace plat::db
