#include "db/StatementTranslator.h"

#include <mutex>
#include <optional>

#include <QHash>
#include <QSet>
#include <QVector>

#include "core/Guid.h"
#include "db/DbTypes.h"
#include "db/SqlLexer.h"

namespace plat::db {

namespace {

// The token list of a batch with the questions the rules ask of it.
struct Source {
    QStringView text;
    QList<Token> toks;
    SqlTarget target = SqlTarget::Sqlite;

    bool postgres() const { return target == SqlTarget::Postgres; }

    QStringView at(int i) const { return text.mid(toks[i].pos, toks[i].len); }
    bool valid(int i) const { return i >= 0 && i < toks.size(); }
    bool isWord(int i) const { return valid(i) && toks[i].type == TokenType::Word; }
    // Asked of every token against every keyword: the length and the
    // first letter turn most tokens away before the compare.
    bool word(int i, const char* w) const
    {
        if (!isWord(i)) return false;
        const QLatin1String keyword(w);
        const QStringView token = at(i);
        return token.size() == keyword.size() && token.front().toLower() == QChar(keyword.front()).toLower() &&
               token.compare(keyword, Qt::CaseInsensitive) == 0;
    }
    bool sym(int i, char c) const
    {
        return valid(i) && toks[i].type == TokenType::Symbol && text[toks[i].pos] == QLatin1Char(c);
    }
    bool significant(int i) const
    {
        return toks[i].type != TokenType::Space && toks[i].type != TokenType::Comment;
    }
    int nextSignificant(int i, int end) const
    {
        for (++i; i < end; ++i)
            if (significant(i)) return i;
        return -1;
    }
};

// Batches hold several statements, mostly ended by ";" but not always: the
// transaction wrapper's lines and "Exec" carry none, and SQL Server needs
// none between statements. A statement also starts at a line that opens
// with one of these words (outside parentheses).
bool startsStatement(const Source& s, int i, int end)
{
    if (!s.isWord(i)) return false;
    const bool lineStart = i == 0 || (s.toks[i - 1].type == TokenType::Space &&
                                      (s.at(i - 1).contains(QLatin1Char('\n')) || s.at(i - 1).contains(QLatin1Char('\r'))));
    if (!lineStart) return false;
    for (const char* w : {"exec", "execute", "insert", "update", "delete", "commit", "rollback"})
        if (s.word(i, w)) return true;
    const int next = s.nextSignificant(i, end);
    if (s.word(i, "begin")) return s.word(next, "tran") || s.word(next, "transaction");
    if (s.word(i, "set")) return s.word(next, "xact_abort") || s.word(next, "nocount") || s.word(next, "context_info");
    return false;
}

// The transaction wrapper's statements have a fixed length; whatever
// follows them on the next line is the next statement, whatever its first
// word. The index of a control statement's last token, or -1.
int controlStatementEnd(const Source& s, int i, int end)
{
    const int next = s.nextSignificant(i, end);
    if (s.word(i, "set") && (s.word(next, "xact_abort") || s.word(next, "nocount"))) {
        const int value = s.nextSignificant(next, end);
        return (s.word(value, "on") || s.word(value, "off")) ? value : next;
    }
    if (s.word(i, "set") && s.word(next, "context_info")) {
        const int value = s.nextSignificant(next, end);
        return s.valid(value) && s.toks[value].type == TokenType::HexNumber ? value : next;
    }
    if (s.word(i, "begin")) return (s.word(next, "tran") || s.word(next, "transaction")) ? next : -1;
    if (s.word(i, "commit") || s.word(i, "rollback"))
        return (s.word(next, "tran") || s.word(next, "transaction") || s.word(next, "work")) ? next : i;
    return -1;
}

QList<std::pair<int, int>> splitStatements(const Source& s)
{
    QList<std::pair<int, int>> ranges;
    const int n = int(s.toks.size());
    int start = 0;
    int depth = 0;
    bool seen = false;  // a significant token since start
    int controlEnd = -1;
    // A trigger's head ("AFTER INSERT ON ...") opens no statement, and its
    // body (SQLite's "BEGIN ...; ...; END") holds statements of its own:
    // nothing splits it before the END that closes the body (CASE ... END
    // inside it nests). A trigger without a body ends at its ";".
    enum { Plain, TriggerHead, TriggerBody } trigger = Plain;
    int caseDepth = 0;
    for (int i = 0; i < n; ++i) {
        if (trigger == TriggerHead && s.word(i, "begin")) {
            trigger = TriggerBody;
            caseDepth = 0;
            continue;
        }
        if (trigger == TriggerBody) {
            if (s.word(i, "case")) ++caseDepth;
            else if (s.word(i, "end") && caseDepth-- == 0) trigger = Plain;
            continue;
        }
        if (trigger == TriggerHead && !s.sym(i, ';')) continue;
        if (trigger == TriggerHead) trigger = Plain;
        if (s.sym(i, '(')) {
            ++depth;
        } else if (s.sym(i, ')')) {
            if (depth > 0) --depth;
        } else if (depth == 0) {
            if (s.sym(i, ';')) {
                ranges.append({start, i});
                start = i + 1;
                seen = false;
                controlEnd = -1;
                continue;
            }
            if (seen && startsStatement(s, i, n)) {
                ranges.append({start, i});
                start = i;
                seen = false;
            }
        }
        if (s.significant(i)) {
            if (!seen) {
                controlEnd = controlStatementEnd(s, i, n);
                if (s.word(i, "create")) {
                    int next = s.nextSignificant(i, n);
                    if (s.word(next, "temp") || s.word(next, "temporary")) next = s.nextSignificant(next, n);
                    if (s.word(next, "trigger")) trigger = TriggerHead;
                }
            }
            seen = true;
        }
        if (i == controlEnd) {
            ranges.append({start, i + 1});
            start = i + 1;
            seen = false;
            controlEnd = -1;
        }
    }
    ranges.append({start, n});
    return ranges;
}

QString unquote(QStringView quoted)
{
    // '...' with '' inside; an unterminated literal keeps what it has.
    QStringView body = quoted.mid(1);
    if (body.endsWith(QLatin1Char('\''))) body.chop(1);
    return body.toString().replace(QStringLiteral("''"), QStringLiteral("'"));
}

class Rewriter {
public:
    Rewriter(const Source& s, int b, int e) : s(s), b(b), e(e)
    {
        for (int i = b; i < e; ++i)
            if (s.significant(i)) sig.append(i);
        repl.resize(e - b);
        has.resize(e - b);
        after.resize(e - b);
        // One pass over the parentheses, so that no rule scans the statement
        // again: deeply nested statements translate in linear time.
        closeOf.fill(-1, sig.size());
        openAround.fill(-1, sig.size());
        lastAsIn.fill(-1, sig.size());
        QList<int> open;
        for (int si = 0; si < sig.size(); ++si) {
            openAround[si] = open.isEmpty() ? -1 : open.last();
            if (s.sym(T(si), '(')) {
                open.append(si);
            } else if (s.sym(T(si), ')')) {
                if (!open.isEmpty()) closeOf[open.takeLast()] = si;
            } else if (!open.isEmpty() && s.word(T(si), "as")) {
                lastAsIn[open.last()] = si;
            }
        }
    }

    QString run()
    {
        for (int si = 0; si < sig.size(); ++si) applyRules(si);
        QString out;
        if (sig.isEmpty()) return out;
        for (int i = sig.first(); i <= sig.last(); ++i) {
            const QString piece = has[i - b] ? repl[i - b] : s.at(i).toString();
            // Two literals that end up side by side would read as one with a
            // quote inside ('a''b'): they stay two tokens.
            if (piece.startsWith(QLatin1Char('\'')) && out.endsWith(QLatin1Char('\''))) out += QLatin1Char(' ');
            if (rowCount.contains(i)) rowCountAt.append(int(out.toUtf8().size()));
            out += piece;
            out += after[i - b];
        }
        return out;
    }

    // Where the engine puts the row count (PostgreSQL), in the text run() made.
    QList<int> rowCountAt;

private:
    int T(int si) const { return si >= 0 && si < sig.size() ? sig[si] : -1; }
    void set(int ti, const QString& text)
    {
        has[ti - b] = true;
        repl[ti - b] = text;
    }
    void drop(int ti) { set(ti, QString()); }
    void dropSpaceAfter(int ti)
    {
        if (ti + 1 < e && s.toks[ti + 1].type == TokenType::Space) drop(ti + 1);
    }
    bool dropped(int ti) const { return has[ti - b] && repl[ti - b].isEmpty(); }
    // Drops every token from..to (token indices) except `keep`.
    void dropRangeExcept(int from, int to, int keep)
    {
        for (int i = from; i <= to; ++i)
            if (i != keep) drop(i);
    }
    // The significant index of the ")" that closes the "(" at si; -1 if none.
    int matchParen(int si) const { return si >= 0 && si < closeOf.size() ? closeOf[si] : -1; }

    void applyRules(int si)
    {
        const int t = T(si);
        const Token& tok = s.toks[t];
        if (tok.type == TokenType::HexNumber) {
            QString digits = s.at(t).mid(2).toString();
            if (digits.size() % 2) digits.prepend(QLatin1Char('0'));
            if (s.postgres()) set(t, QStringLiteral("'\\x") + digits.toUpper() + QStringLiteral("'::bytea"));
            else set(t, QStringLiteral("X'") + digits.toUpper() + QLatin1Char('\''));
            return;
        }
        if (tok.type == TokenType::NString) {
            set(t, s.at(t).mid(1).toString());
            return;
        }
        if (s.sym(t, '{') && s.word(T(si + 1), "guid") && s.valid(T(si + 2)) && s.toks[T(si + 2)].type == TokenType::String &&
            s.sym(T(si + 3), '}')) {
            dropRangeExcept(t, T(si + 3), T(si + 2));
            return;
        }
        if (tok.type == TokenType::QuotedName && s.at(t).compare(QLatin1String("[dbo]"), Qt::CaseInsensitive) == 0 &&
            s.sym(T(si + 1), '.')) {
            dropSchema(si);
            return;
        }
        if (tok.type == TokenType::QuotedName && s.postgres() && s.text[tok.pos] == QLatin1Char('[')) {
            // PostgreSQL folds unquoted names to lower case and creates every
            // object so: "[Online]" names the column online.
            QString name = s.at(t).mid(1).toString();
            if (name.endsWith(QLatin1Char(']'))) name.chop(1);
            name.replace(QStringLiteral("]]"), QStringLiteral("]"));
            name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            set(t, QLatin1Char('"') + name.toLower() + QLatin1Char('"'));
            return;
        }
        if (tok.type != TokenType::Word) return;

        if (s.word(t, "@@rowcount")) {
            // SQLite knows the count itself; PostgreSQL has no such function
            // in plain SQL, so its engine writes the number in.
            if (s.postgres()) {
                rowCount.insert(t);
                drop(t);
            } else {
                set(t, QStringLiteral("changes()"));
            }
            return;
        }
        if (s.word(t, "select")) topRule(si);
        else if (s.word(t, "isnull") && s.sym(T(si + 1), '(')) set(t, s.postgres() ? QStringLiteral("coalesce") : QStringLiteral("ifnull"));
        else if ((s.word(t, "datediff") || s.word(t, "dateadd")) && s.sym(T(si + 1), '(') && s.isWord(T(si + 2)) &&
                 s.sym(T(si + 3), ','))
            set(T(si + 2), QLatin1Char('\'') + s.at(T(si + 2)).toString().toLower() + QLatin1Char('\''));
        else if (s.word(t, "dbo") && s.sym(T(si + 1), '.')) dropSchema(si);
        else if (s.word(t, "cast") && s.sym(T(si + 1), '(')) castRule(si);
        else if (s.word(t, "convert") && s.sym(T(si + 1), '(') && s.word(T(si + 2), "datetime") && s.sym(T(si + 3), ',') &&
                 s.valid(T(si + 4)) && s.toks[T(si + 4)].type == TokenType::String && s.sym(T(si + 5), ',') &&
                 s.valid(T(si + 6)) && s.toks[T(si + 6)].type == TokenType::Number && s.sym(T(si + 7), ')')) {
            dropRangeExcept(t, T(si + 7), T(si + 4));
            if (s.postgres()) set(t, QStringLiteral("TIMESTAMP "));
        }
        else if (s.at(t).startsWith(QLatin1String("fn_"), Qt::CaseInsensitive) && s.sym(T(si + 1), '(') &&
                 s.sym(T(si + 2), ')'))
            tableFunctionRule(si);
        else if (s.postgres()) postgresWordRule(si);
    }

    // The forms PostgreSQL spells differently or has under another name.
    void postgresWordRule(int si)
    {
        const int t = T(si);
        // now() of the Jet texts means getdate() here too: PostgreSQL's own
        // now() has a time zone and microseconds.
        if (s.word(t, "now") && s.sym(T(si + 1), '(') && s.sym(T(si + 2), ')')) {
            set(t, QStringLiteral("getdate"));
        } else if (s.word(t, "sysprocesses") && !s.sym(T(si + 1), '(')) {
            // The live sessions of this book: the server's list holds every
            // database's, and every book's built-in Administrator has the same
            // IID. Each session's log-in is its application name.
            static const char* const kFollowers[] = {"where", "order", "group", "having", "join", "inner", "left",
                                                     "right", "full", "cross", "on", "union", "limit", "as"};
            const int next = T(si + 1);
            bool aliased = s.isWord(next);
            for (const char* w : kFollowers) aliased = aliased && !s.word(next, w);
            aliased = aliased || s.word(next, "as");
            set(t, QStringLiteral("(SELECT * FROM pg_stat_activity WHERE datname = current_database())") +
                       (aliased ? QString() : QStringLiteral(" sysprocesses")));
        } else if (s.word(t, "last_batch") && !s.sym(T(si + 1), '(') && !s.sym(T(si - 1), '.')) {
            set(t, QStringLiteral("state_change::timestamp(3)"));
        }
    }

    // "dbo." and "master.dbo." name no schema here.
    void dropSchema(int si)
    {
        const int t = T(si);
        drop(t);
        drop(T(si + 1));
        if (si >= 2 && s.sym(T(si - 1), '.') && T(si - 1) == t - 1 && T(si - 2) == t - 2 &&
            (s.isWord(T(si - 2)) || s.toks[T(si - 2)].type == TokenType::QuotedName)) {
            drop(T(si - 1));
            drop(T(si - 2));
        }
    }

    // "select [distinct] top N ..." -> "select [distinct] ... LIMIT N", the
    // LIMIT at the end of that select: before the ")" closing a sub-query,
    // otherwise at the end of the statement (after any ORDER BY).
    void topRule(int si)
    {
        int k = si + 1;
        if (s.word(T(k), "distinct") || s.word(T(k), "all")) ++k;
        if (!s.word(T(k), "top")) return;
        QString count;
        if (s.valid(T(k + 1)) && s.toks[T(k + 1)].type == TokenType::Number) {
            count = s.at(T(k + 1)).toString();
            for (int j = k; j <= k + 1; ++j) {
                drop(T(j));
                dropSpaceAfter(T(j));
            }
        } else if (s.sym(T(k + 1), '(') && s.valid(T(k + 2)) && s.toks[T(k + 2)].type == TokenType::Number &&
                   s.sym(T(k + 3), ')')) {
            count = s.at(T(k + 2)).toString();
            for (int i = T(k); i <= T(k + 3); ++i) drop(i);
            dropSpaceAfter(T(k + 3));
        } else {
            return;
        }
        // The ")" closing the parenthesis the select stands in, or the end.
        const int around = openAround[si];
        const int end = around >= 0 && closeOf[around] >= 0 ? closeOf[around] : int(sig.size());
        after[T(end - 1) - b] += QStringLiteral(" LIMIT ") + count;
    }

    void castRule(int si)
    {
        const int close = matchParen(si + 1);
        if (close < 0) return;
        const int lastAs = lastAsIn[si + 1];
        if (lastAs < 0) return;
        const int typeWord = lastAs + 1;
        bool textType = false;
        for (const char* w : {"nvarchar", "varchar", "nchar", "char", "ntext", "text", "sysname"})
            if (s.word(T(typeWord), w)) textType = true;
        if (!textType && !s.word(T(typeWord), "uniqueidentifier")) return;
        int typeEnd = typeWord;
        if (s.sym(T(typeWord + 1), '(')) {
            const int m = matchParen(typeWord + 1);
            if (m < 0 || m >= close) return;
            typeEnd = m;
        }
        if (!textType && s.postgres() && close == si + 5 && s.word(T(si + 2), "context_info")) {
            // The session's log-in GUID, which the log-in put into the
            // application name; other sessions' names are no GUIDs.
            set(T(si), QStringLiteral("(CASE WHEN application_name ~ '^\\{[0-9A-Fa-f-]{36}\\}$' THEN application_name::uuid END)"));
            for (int i = T(si) + 1; i <= T(close); ++i) drop(i);
            return;
        }
        set(T(typeWord), textType || !s.postgres() ? QStringLiteral("TEXT") : QStringLiteral("uuid"));
        for (int i = T(typeWord) + 1; i <= T(typeEnd); ++i) drop(i);
        // SQL Server joins texts with "+"; a Null before it would make the
        // whole text Null and lose what is appended.
        if (textType && s.sym(T(close + 1), '+')) {
            set(T(si), QStringLiteral("coalesce(cast"));
            after[T(close) - b] += QStringLiteral(",'')");
            set(T(close + 1), QStringLiteral("||"));
        }
    }

    // The table functions without arguments are views here.
    void tableFunctionRule(int si)
    {
        int p = si - 1;
        while (p >= 0 && dropped(T(p))) --p;
        if (p < 0 || !(s.word(T(p), "from") || s.word(T(p), "join"))) return;
        drop(T(si + 1));
        drop(T(si + 2));
    }

    const Source& s;
    int b, e;
    QSet<int> rowCount;  // the @@ROWCOUNT tokens (PostgreSQL)
    QList<int> sig;
    // By significant index: the ")" closing a "(", the "(" a token stands
    // in, and the last "as" directly inside a "(" (-1: none).
    QVector<int> closeOf, openAround, lastAsIn;
    QVector<QString> repl;
    QVector<bool> has;
    QVector<QString> after;
};

[[noreturn]] void syntaxError(const Source& s, int t)
{
    throw DbError(QStringLiteral("Incorrect syntax near '%1'.").arg(t >= 0 ? s.at(t).toString() : QStringLiteral("Exec")));
}

SqlCommand parseCall(const Source& s, const QList<int>& sig)
{
    SqlCommand c;
    c.kind = SqlCommand::Call;
    int i = 1;
    auto T = [&](int k) { return k < sig.size() ? sig[k] : -1; };
    // The procedure name, possibly schema-qualified.
    while (i < sig.size() && (s.isWord(T(i)) || s.toks[T(i)].type == TokenType::QuotedName)) {
        QString part = s.at(T(i)).toString();
        if (s.toks[T(i)].type == TokenType::QuotedName) part = part.mid(1, part.size() - 2);
        c.procedure = part;
        if (s.sym(T(i + 1), '.')) {
            i += 2;
            continue;
        }
        ++i;
        break;
    }
    if (c.procedure.isEmpty()) syntaxError(s, T(i));
    while (i < sig.size()) {
        ProcedureArg arg;
        if (s.isWord(T(i)) && s.at(T(i)).startsWith(QLatin1Char('@')) && s.sym(T(i + 1), '=')) {
            arg.name = s.at(T(i)).mid(1).toString();
            i += 2;
        }
        const int t = T(i);
        if (t < 0) syntaxError(s, T(i - 1));
        const TokenType type = s.toks[t].type;
        if (type == TokenType::String) {
            arg.value = unquote(s.at(t));
            ++i;
        } else if (type == TokenType::NString) {
            arg.value = unquote(s.at(t).mid(1));
            ++i;
        } else if (type == TokenType::Number || (s.sym(t, '-') && s.valid(T(i + 1)) && s.toks[T(i + 1)].type == TokenType::Number)) {
            const bool negative = s.sym(t, '-');
            const QString digits = s.at(negative ? T(i + 1) : t).toString();
            bool ok = false;
            const qint64 whole = digits.toLongLong(&ok);
            if (ok) arg.value = Variant(negative ? -whole : whole);
            else arg.value = Variant((negative ? -1.0 : 1.0) * digits.toDouble());
            i += negative ? 2 : 1;
        } else if (s.word(t, "null")) {
            arg.value = Variant::Null();
            ++i;
        } else if (s.sym(t, '{') && s.word(T(i + 1), "guid") && s.valid(T(i + 2)) &&
                   s.toks[T(i + 2)].type == TokenType::String && s.sym(T(i + 3), '}')) {
            arg.value = unquote(s.at(T(i + 2)));
            i += 4;
        } else {
            syntaxError(s, t);
        }
        c.args.append(arg);
        if (i < sig.size()) {
            if (!s.sym(T(i), ',')) syntaxError(s, T(i));
            ++i;
        }
    }
    return c;
}

// "SET CONTEXT_INFO 0x<bytes>" marks the session with its log-in's GUID (the
// first 16 bytes, as SQL Server casts them to uniqueidentifier), for the
// live-session query. PostgreSQL keeps the mark as the session's
// application name, which pg_stat_activity shows; SQLite has no session
// list and keeps no mark.
std::optional<SqlCommand> contextInfo(const Source& s, const QList<int>& sig)
{
    if (sig.size() != 3 || s.toks[sig[2]].type != TokenType::HexNumber) syntaxError(s, sig.size() > 2 ? sig[2] : sig.last());
    if (!s.postgres()) return std::nullopt;
    SqlCommand c;
    QByteArray bytes = QByteArray::fromHex(s.at(sig[2]).mid(2).toLatin1());
    bytes = bytes.leftJustified(16, '\0', true);
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData());
    TGUID g;
    g.D1 = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    g.D2 = uint16_t(b[4] | b[5] << 8);
    g.D3 = uint16_t(b[6] | b[7] << 8);
    for (int i = 0; i < 8; ++i) g.D4[i] = b[8 + i];
    c.sql = QStringLiteral("SET application_name = '%1'").arg(g.toString()).toUtf8();
    return c;
}

// Whether any rule of the Rewriter can act on the statement: most
// statements (inserts and updates of plain values) have nothing to rewrite
// and go out as written, without the Rewriter's per-token copies.
bool needsRewrite(const Source& s, const QList<int>& sig)
{
    static const char* const kWords[] = {"top", "isnull", "datediff", "dateadd", "dbo", "cast", "convert", "@@rowcount"};
    static const char* const kPostgresWords[] = {"now", "sysprocesses", "last_batch"};
    for (qsizetype k = 0; k < sig.size(); ++k) {
        const int t = sig[k];
        switch (s.toks[t].type) {
        case TokenType::HexNumber:
        case TokenType::NString:
        case TokenType::QuotedName: return true;
        case TokenType::String:
            // Two literals side by side are kept apart by the Rewriter.
            if (t + 1 < s.toks.size() && s.toks[t + 1].type == TokenType::String) return true;
            break;
        case TokenType::Symbol:
            if (s.sym(t, '{')) return true;
            break;
        case TokenType::Word: {
            for (const char* w : kWords)
                if (s.word(t, w)) return true;
            if (s.at(t).startsWith(QLatin1String("fn_"), Qt::CaseInsensitive)) return true;
            if (s.postgres())
                for (const char* w : kPostgresWords)
                    if (s.word(t, w)) return true;
            break;
        }
        default: break;
        }
    }
    return false;
}

void translateStatement(const Source& s, int b, int e, TranslatedBatch& out)
{
    QList<int> sig;
    for (int i = b; i < e; ++i)
        if (s.significant(i)) sig.append(i);
    if (sig.isEmpty()) return;
    const int first = sig[0];
    const int second = sig.size() > 1 ? sig[1] : -1;
    if (s.word(first, "set") && (s.word(second, "xact_abort") || s.word(second, "nocount"))) {
        // XACT_ABORT's effect (the whole batch rolls back on the first
        // error) is how every batch runs here; NOCOUNT has no meaning.
        return;
    }
    if (s.word(first, "set") && s.word(second, "context_info")) {
        if (std::optional<SqlCommand> c = contextInfo(s, sig)) out.commands.append(*c);
        return;
    }
    if (s.word(first, "begin") && (second < 0 || s.word(second, "tran") || s.word(second, "transaction"))) {
        out.commands.append(SqlCommand{SqlCommand::Begin, {}, {}, {}});
        return;
    }
    if (s.word(first, "commit")) {
        out.commands.append(SqlCommand{SqlCommand::Commit, {}, {}, {}});
        return;
    }
    if (s.word(first, "rollback")) {
        out.commands.append(SqlCommand{SqlCommand::Rollback, {}, {}, {}});
        return;
    }
    if (s.word(first, "exec") || s.word(first, "execute")) {
        out.commands.append(parseCall(s, sig));
        return;
    }
    SqlCommand c;
    if (!needsRewrite(s, sig)) {
        const Token& last = s.toks[sig.last()];
        c.sql = s.text.mid(s.toks[first].pos, last.pos + last.len - s.toks[first].pos).toUtf8();
        out.commands.append(c);
        return;
    }
    Rewriter rewriter(s, b, e);
    c.sql = rewriter.run().toUtf8();
    c.rowCountAt = rewriter.rowCountAt;
    out.commands.append(c);
}

struct Cache {
    static constexpr int kLimit = 512;
    std::mutex lock;
    // Two generations: the entries used since the last turn-over and those
    // before it, so a statement in steady use survives a turn-over.
    QHash<QString, std::shared_ptr<const TranslatedBatch>> current;
    QHash<QString, std::shared_ptr<const TranslatedBatch>> previous;
};
Cache& cache(SqlTarget target)
{
    static Cache sqlite;
    static Cache postgres;
    return target == SqlTarget::Postgres ? postgres : sqlite;
}

QString describeValue(const Variant& v)
{
    if (v.isNull()) return QStringLiteral("NULL");
    if (v.type() == VarType::String) return QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    return VarToStr(v);
}

}  // namespace

TranslatedBatch StatementTranslator::translate(SqlTarget target, const QString& batch)
{
    const bool postgres = target == SqlTarget::Postgres;
    Source s{QStringView(batch), tokenizeSql(batch, postgres), target};
    TranslatedBatch out;
    for (const auto& [b, e] : splitStatements(s)) translateStatement(s, b, e, out);
    return out;
}

std::shared_ptr<const TranslatedBatch> StatementTranslator::cached(SqlTarget target, const QString& batch)
{
    Cache& c = cache(target);
    {
        std::lock_guard g(c.lock);
        auto it = c.current.constFind(batch);
        if (it != c.current.constEnd()) return *it;
        auto old = c.previous.constFind(batch);
        if (old != c.previous.constEnd()) {
            auto hit = *old;
            c.current.insert(batch, hit);
            return hit;
        }
    }
    auto made = std::make_shared<const TranslatedBatch>(translate(target, batch));
    std::lock_guard g(c.lock);
    if (c.current.size() >= Cache::kLimit) {
        c.previous = std::move(c.current);
        c.current.clear();
    }
    c.current.insert(batch, made);
    return made;
}

QString StatementTranslator::describe(const TranslatedBatch& batch, SqlTarget target)
{
    const bool postgres = target == SqlTarget::Postgres;
    QStringList lines;
    for (const SqlCommand& c : batch.commands) {
        switch (c.kind) {
        case SqlCommand::Statement: {
            // Where the engine puts the row count, as "<rows>".
            QByteArray text = c.sql;
            for (qsizetype i = c.rowCountAt.size() - 1; i >= 0; --i) text.insert(c.rowCountAt[i], "<rows>");
            lines << QString::fromUtf8(text);
            break;
        }
        case SqlCommand::Begin: lines << (postgres ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")); break;
        case SqlCommand::Commit: lines << QStringLiteral("COMMIT"); break;
        case SqlCommand::Rollback: lines << QStringLiteral("ROLLBACK"); break;
        case SqlCommand::Call: {
            QStringList args;
            for (const ProcedureArg& a : c.args)
                args << (a.name.isEmpty() ? QString() : QLatin1Char('@') + a.name + QLatin1Char('=')) + describeValue(a.value);
            lines << QStringLiteral("CALL %1(%2)").arg(c.procedure, args.join(QStringLiteral(", ")));
            break;
        }
        }
    }
    return lines.join(QLatin1Char('\n'));
}

int StatementTranslator::cacheSize()
{
    int n = 0;
    for (SqlTarget target : {SqlTarget::Sqlite, SqlTarget::Postgres}) {
        Cache& c = cache(target);
        std::lock_guard g(c.lock);
        n += int(c.current.size() + c.previous.size());
    }
    return n;
}

void StatementTranslator::clearCache()
{
    for (SqlTarget target : {SqlTarget::Sqlite, SqlTarget::Postgres}) {
        Cache& c = cache(target);
        std::lock_guard g(c.lock);
        c.current.clear();
        c.previous.clear();
    }
}

}  // namespace plat::db
