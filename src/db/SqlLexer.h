#pragma once

// Splits statement text into tokens. The statement translator works on
// tokens, never on raw text, so nothing inside a quoted literal, a quoted
// name or a comment is ever taken for SQL.

#include <QList>
#include <QStringView>

namespace plat::db {

enum class TokenType {
    Space,       // blanks and line breaks
    Comment,     // -- to the end of the line, or /* ... */
    String,      // '...' ('' inside)
    NString,     // N'...'
    QuotedName,  // "...", [...] or `...`
    DollarString,  // $$...$$ or $tag$...$tag$ (PostgreSQL function bodies)
    Word,        // names and keywords, also @Param and #temp
    Number,      // 12, 1.5, 1E-3
    HexNumber,   // 0x0A1B
    Symbol,      // any other single character
};

struct Token {
    TokenType type;
    int pos;
    int len;
};

// An unterminated literal, name or comment runs to the end of the text.
// The text is read as the engine that runs it reads it: for PostgreSQL
// (`postgres`) dollar-quoted strings are one token, and a "--" comment ends
// at a line feed or a carriage return; SQLite knows no dollar quotes and
// ends such a comment at a line feed only (a carriage return alone leaves
// the rest of the line, and what follows it, in the comment).
QList<Token> tokenizeSql(QStringView text, bool postgres = false);

// The token of `text` is the word (a keyword or name), in any case.
bool wordIs(QStringView text, const Token& t, const char* word);

}  // namespace plat::db
