#pragma once

// A statement's shape: its text with the literals that stand as operands
// replaced by parameters, and those literals as values. Two saves that
// differ only in their values have one shape, so an engine compiles it once
// and from then on only binds the values.

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include "db/StatementTranslator.h"

namespace plat::db {

struct ShapedValue {
    enum Kind {
        Integer,     // fits 32 bits
        BigInteger,  // fits 64 bits
        Decimal,     // digits with a point (PostgreSQL: also an integer past 64 bits)
        Text,        // a quoted text, its doubled quotes made single
        Timestamp,   // PostgreSQL: the text of TIMESTAMP '...'
        Null,        // SQLite: NULL
        Blob,        // SQLite: X'..', the bytes
    };
    Kind kind;
    // As written (a number), the text or the bytes. Most of them are the
    // statement's own bytes, not copied: valid while the statement's text is.
    QByteArray value;
};

struct StatementShape {
    QByteArray text;  // parameters $1..$n (PostgreSQL) or ?1..?n (SQLite)
    QList<ShapedValue> values;
    bool reads = false;  // a select
};

// The shape of an insert, update, delete or select, as the engine of
// `target` reads it; none for any other statement, for one that already
// carries parameters or several statements, and for one of more than a
// thousand values. A literal becomes a value where it stands as an operand
// (after "(", ",", "=", "<" or ">"), except where a constant means more
// than its value: from ORDER BY, GROUP BY or LIMIT on (a position, a row
// count the plan is made for) to the end of their parentheses. What becomes
// a value is bound with the type the engine gave the literal, so it
// computes and compares as the literal did; a literal whose type a value
// could not keep (a number with an exponent; SQLite: an integer past 64
// bits, a negative sign) stays in the text.
// `literalTokens`, when given, receives for each value the index of the
// token (of the statement's own tokens) its literal was read from.
std::optional<StatementShape> shapeStatement(const QByteArray& sql, SqlTarget target, QList<int>* literalTokens = nullptr);

// The kind a bare number keeps when bound as a value; none when the number
// has a form that only its text keeps.
std::optional<ShapedValue::Kind> shapedNumberKind(QByteArrayView number, SqlTarget target);

}  // namespace plat::db
