#include "db/StatementTranslator.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>
#include <vector>

#include <QHash>
#include <QSet>
#include <QVector>

#include "core/Guid.h"
#include "db/DbTypes.h"
#include "db/SqlLexer.h"
#include "db/StatementShape.h"

namespace plat::db {

namespace {

// The words the rules ask about. Every word of a batch is looked up once,
// when the batch is read (Source's constructor); after that a question
// "is token i the word X?" compares two small numbers. Asking it by text
// was most of a translation's time: the splitter and the rules ask it of
// every token against a dozen words.
enum class Kw : uint8_t {
    None,  // not a word, or a word no rule asks about
    FnName,  // a name starting with "fn_": a table function of the book
    RowCount, All, As, Begin, Case, Cast, Char, Commit, ContextInfo, Convert, Create, Cross, Dateadd, Datediff,
    Datetime, Dbo, Delete, Distinct, End, Exec, Execute, From, Full, Group, Guid, Having, Inner, Insert, Isnull,
    Join, LastBatch, Left, Limit, Nchar, Nocount, Now, Ntext, Null, Nvarchar, Off, On, Order, Right, Rollback,
    Select, Set, Sysname, Sysprocesses, Temp, Temporary, Text, Top, Tran, Transaction, Trigger, Uniqueidentifier,
    Union, Unlikely, Update, Varchar, Where, Work, XactAbort,
    Count
};

// The keywords in lower case, in the order of Kw from RowCount on.
constexpr const char* kKeywordText[] = {
    "@@rowcount", "all", "as", "begin", "case", "cast", "char", "commit", "context_info", "convert", "create", "cross",
    "dateadd", "datediff", "datetime", "dbo", "delete", "distinct", "end", "exec", "execute", "from", "full", "group",
    "guid", "having", "inner", "insert", "isnull", "join", "last_batch", "left", "limit", "nchar", "nocount", "now",
    "ntext", "null", "nvarchar", "off", "on", "order", "right", "rollback", "select", "set", "sysname", "sysprocesses",
    "temp", "temporary", "text", "top", "tran", "transaction", "trigger", "uniqueidentifier", "union", "unlikely",
    "update", "varchar", "where", "work", "xact_abort"};
constexpr int kFirstKeyword = int(Kw::RowCount);
static_assert(std::size(kKeywordText) == size_t(Kw::Count) - kFirstKeyword);

// Words of at most this many characters can be keywords ("uniqueidentifier").
constexpr int kMaxKeyword = 16;

// An open-addressing table from a lower-case ASCII word to its keyword,
// made once. The hash reads three characters and the length, not the whole
// word; for the keywords above it happens to give every one a slot of its
// own, so a lookup is one compare (probing keeps it right should a new
// keyword share a slot).
class KeywordTable {
public:
    KeywordTable()
    {
        for (int k = kFirstKeyword; k < int(Kw::Count); ++k) {
            const char* w = kKeywordText[k - kFirstKeyword];
            const int len = int(std::strlen(w));
            uint32_t slot = hash(w, len) & kMask;
            while (m_slots[slot].kw != Kw::None) slot = (slot + 1) & kMask;
            m_slots[slot] = {Kw(k), uint8_t(len), w};
        }
    }
    // `lower`: the word in lower case, `len` characters.
    Kw find(const char* lower, int len) const
    {
        if (len < 2) return Kw::None;
        for (uint32_t slot = hash(lower, len) & kMask; m_slots[slot].kw != Kw::None; slot = (slot + 1) & kMask) {
            const Slot& e = m_slots[slot];
            if (e.len == len && std::memcmp(e.text, lower, size_t(len)) == 0) return e.kw;
        }
        return Kw::None;
    }

private:
    static constexpr uint32_t kMask = 255;  // a quarter full
    // Words of two characters or more.
    static uint32_t hash(const char* w, int len)
    {
        return uint32_t(uint8_t(w[0])) * 7 + uint32_t(uint8_t(w[len - 1])) * 11 + uint32_t(len) * 7 + uint8_t(w[1]);
    }
    struct Slot {
        Kw kw = Kw::None;
        uint8_t len = 0;
        const char* text = nullptr;
    };
    std::array<Slot, kMask + 1> m_slots{};
};

// The keyword a word token is. SQL Server reads keywords regardless of
// case; a word with a character beyond ASCII is compared as a Unicode text
// without case (a Kelvin sign is a "k" then), as it always was here.
Kw classifyWord(QStringView word)
{
    static const KeywordTable table;
    const qsizetype len = word.size();
    const char16_t* w = word.utf16();
    char lower[kMaxKeyword];
    bool ascii = true;
    for (qsizetype i = 0; i < len && ascii; ++i) {
        const char16_t c = w[i];
        ascii = c < 128;
        if (i < kMaxKeyword) lower[i] = char(c >= u'A' && c <= u'Z' ? c + 32 : c);
    }
    if (ascii) {
        if (len <= kMaxKeyword) {
            const Kw kw = table.find(lower, int(len));
            if (kw != Kw::None) return kw;
        }
        return len >= 3 && lower[0] == 'f' && lower[1] == 'n' && lower[2] == '_' ? Kw::FnName : Kw::None;
    }
    for (int k = kFirstKeyword; k < int(Kw::Count); ++k) {
        const QLatin1String keyword(kKeywordText[k - kFirstKeyword]);
        if (word.size() == keyword.size() && word.front().toLower() == QChar(keyword.front()) &&
            word.compare(keyword, Qt::CaseInsensitive) == 0)
            return Kw(k);
    }
    return word.startsWith(QLatin1String("fn_"), Qt::CaseInsensitive) ? Kw::FnName : Kw::None;
}

// The token list of a batch with the questions the rules ask of it.
struct Source {
    QStringView text;
    QList<Token> toks;
    SqlTarget target = SqlTarget::Sqlite;
    std::vector<Kw> kw;  // by token: the keyword a word is (Kw::None for the rest)

    // `words`: the words are looked up now; otherwise classify() does it
    // before any question about them.
    Source(QStringView text, SqlTarget target, bool words = true)
        : text(text), toks(tokenizeSql(text, target == SqlTarget::Postgres)), target(target)
    {
        if (words) classify();
    }
    void classify()
    {
        classify(0, int(toks.size()));
        classified = true;
    }
    bool classified = false;  // every word looked up
    // Only the tokens b..e (end excluded): no question goes beyond them.
    void classify(int b, int e)
    {
        if (kw.empty()) kw.assign(size_t(toks.size()), Kw::None);
        for (int i = b; i < e; ++i)
            if (toks[i].type == TokenType::Word) kw[size_t(i)] = classifyWord(at(i));
    }

    bool postgres() const { return target == SqlTarget::Postgres; }

    QStringView at(int i) const { return text.mid(toks[i].pos, toks[i].len); }
    bool valid(int i) const { return i >= 0 && i < toks.size(); }
    bool isWord(int i) const { return valid(i) && toks[i].type == TokenType::Word; }
    bool word(int i, Kw w) const { return valid(i) && kw[size_t(i)] == w; }
    bool sym(int i, char c) const
    {
        return valid(i) && toks[i].type == TokenType::Symbol && text[toks[i].pos] == QLatin1Char(c);
    }
    // The character of a symbol token; 0 for any other token.
    char16_t symbol(int i) const { return toks[i].type == TokenType::Symbol ? text.utf16()[toks[i].pos] : 0; }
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
    // Asked of every token: the keyword turns nearly all away first.
    switch (s.kw[size_t(i)]) {
    case Kw::Exec: case Kw::Execute: case Kw::Insert: case Kw::Update: case Kw::Delete: case Kw::Commit:
    case Kw::Rollback: case Kw::Begin: case Kw::Set: break;
    default: return false;
    }
    const bool lineStart = i == 0 || (s.toks[i - 1].type == TokenType::Space &&
                                      (s.at(i - 1).contains(QLatin1Char('\n')) || s.at(i - 1).contains(QLatin1Char('\r'))));
    if (!lineStart) return false;
    for (Kw w : {Kw::Exec, Kw::Execute, Kw::Insert, Kw::Update, Kw::Delete, Kw::Commit, Kw::Rollback})
        if (s.word(i, w)) return true;
    const int next = s.nextSignificant(i, end);
    if (s.word(i, Kw::Begin)) return s.word(next, Kw::Tran) || s.word(next, Kw::Transaction);
    if (s.word(i, Kw::Set)) return s.word(next, Kw::XactAbort) || s.word(next, Kw::Nocount) || s.word(next, Kw::ContextInfo);
    return false;
}

// The transaction wrapper's statements have a fixed length; whatever
// follows them on the next line is the next statement, whatever its first
// word. The index of a control statement's last token, or -1.
int controlStatementEnd(const Source& s, int i, int end)
{
    const int next = s.nextSignificant(i, end);
    if (s.word(i, Kw::Set) && (s.word(next, Kw::XactAbort) || s.word(next, Kw::Nocount))) {
        const int value = s.nextSignificant(next, end);
        return (s.word(value, Kw::On) || s.word(value, Kw::Off)) ? value : next;
    }
    if (s.word(i, Kw::Set) && s.word(next, Kw::ContextInfo)) {
        const int value = s.nextSignificant(next, end);
        return s.valid(value) && s.toks[value].type == TokenType::HexNumber ? value : next;
    }
    if (s.word(i, Kw::Begin)) return (s.word(next, Kw::Tran) || s.word(next, Kw::Transaction)) ? next : -1;
    if (s.word(i, Kw::Commit) || s.word(i, Kw::Rollback))
        return (s.word(next, Kw::Tran) || s.word(next, Kw::Transaction) || s.word(next, Kw::Work)) ? next : i;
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
        const char16_t symbol = s.symbol(i);
        if (trigger == TriggerHead && s.word(i, Kw::Begin)) {
            trigger = TriggerBody;
            caseDepth = 0;
            continue;
        }
        if (trigger == TriggerBody) {
            if (s.word(i, Kw::Case)) ++caseDepth;
            else if (s.word(i, Kw::End) && caseDepth-- == 0) trigger = Plain;
            continue;
        }
        if (trigger == TriggerHead && symbol != u';') continue;
        if (trigger == TriggerHead) trigger = Plain;
        if (symbol == u'(') {
            ++depth;
        } else if (symbol == u')') {
            if (depth > 0) --depth;
        } else if (depth == 0) {
            if (symbol == u';') {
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
                if (s.word(i, Kw::Create)) {
                    int next = s.nextSignificant(i, n);
                    if (s.word(next, Kw::Temp) || s.word(next, Kw::Temporary)) next = s.nextSignificant(next, n);
                    if (s.word(next, Kw::Trigger)) trigger = TriggerHead;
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
            } else if (!open.isEmpty() && s.word(T(si), Kw::As)) {
                lastAsIn[open.last()] = si;
            }
        }
    }

    // `copied`, when given, receives each quoted literal and number the
    // rules left as written: its token and where it stands in the text.
    QString run(QList<std::pair<int, int>>* copied = nullptr)
    {
        for (int si = 0; si < sig.size(); ++si) applyRules(si);
        QString out;
        if (sig.isEmpty()) return out;
        // Rules mostly shorten the text; LIMIT and coalesce add a little.
        out.reserve(s.toks[sig.last()].pos + s.toks[sig.last()].len - s.toks[sig.first()].pos + 32);
        for (int i = sig.first(); i <= sig.last(); ++i) {
            const QStringView piece = has[i - b] ? QStringView(repl[i - b]) : s.at(i);
            // Two literals that end up side by side would read as one with a
            // quote inside ('a''b'): they stay two tokens.
            if (piece.startsWith(QLatin1Char('\'')) && out.endsWith(QLatin1Char('\''))) out += QLatin1Char(' ');
            if (rowCount.contains(i)) rowCountAt.append(int(out.toUtf8().size()));
            if (copied && !has[i - b] && (s.toks[i].type == TokenType::String || s.toks[i].type == TokenType::Number))
                copied->append({i, int(out.size())});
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
        if (s.sym(t, '{') && s.word(T(si + 1), Kw::Guid) && s.valid(T(si + 2)) && s.toks[T(si + 2)].type == TokenType::String &&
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

        if (s.word(t, Kw::RowCount)) {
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
        if (s.word(t, Kw::Select)) topRule(si);
        else if (s.word(t, Kw::Isnull) && s.sym(T(si + 1), '(')) set(t, s.postgres() ? QStringLiteral("coalesce") : QStringLiteral("ifnull"));
        else if ((s.word(t, Kw::Datediff) || s.word(t, Kw::Dateadd)) && s.sym(T(si + 1), '(') && s.isWord(T(si + 2)) &&
                 s.sym(T(si + 3), ','))
            set(T(si + 2), QLatin1Char('\'') + s.at(T(si + 2)).toString().toLower() + QLatin1Char('\''));
        else if (s.word(t, Kw::Dbo) && s.sym(T(si + 1), '.')) dropSchema(si);
        else if (s.word(t, Kw::Cast) && s.sym(T(si + 1), '(')) castRule(si);
        else if (s.word(t, Kw::Convert) && s.sym(T(si + 1), '(') && s.word(T(si + 2), Kw::Datetime) && s.sym(T(si + 3), ',') &&
                 s.valid(T(si + 4)) && s.toks[T(si + 4)].type == TokenType::String && s.sym(T(si + 5), ',') &&
                 s.valid(T(si + 6)) && s.toks[T(si + 6)].type == TokenType::Number && s.sym(T(si + 7), ')')) {
            dropRangeExcept(t, T(si + 7), T(si + 4));
            if (s.postgres()) set(t, QStringLiteral("TIMESTAMP "));
        }
        else if (s.word(t, Kw::FnName) && s.sym(T(si + 1), '(') &&
                 s.sym(T(si + 2), ')'))
            tableFunctionRule(si);
        else if (!s.postgres() && s.word(t, Kw::FnName) && s.sym(T(si + 1), '(') && s.valid(T(si + 2)) &&
                 s.toks[T(si + 2)].type == TokenType::String && s.sym(T(si + 3), ')'))
            periodFunctionRule(si);
        else if (s.word(t, Kw::Sysprocesses) && !s.sym(T(si + 1), '(')) sysprocessesRule(si);
        else if (s.postgres()) postgresWordRule(si);
    }

    // The live sessions of this book. PostgreSQL's server list holds every
    // database's sessions, and every book's built-in Administrator has the
    // same IID: each session's log-in is its application name. SQLite has no
    // session list: a log-in row still marked on line whose keep-alive
    // touched it within two of its intervals stands for a live session; a
    // touch hours ahead of the clock (a row written by hand, a clock set
    // back) is no sign of one.
    void sysprocessesRule(int si)
    {
        const int t = T(si);
        static const Kw kFollowers[] = {Kw::Where, Kw::Order, Kw::Group, Kw::Having, Kw::Join, Kw::Inner, Kw::Left,
                                        Kw::Right, Kw::Full, Kw::Cross, Kw::On, Kw::Union, Kw::Limit, Kw::As};
        const int next = T(si + 1);
        bool aliased = s.isWord(next);
        for (Kw w : kFollowers) aliased = aliased && !s.word(next, w);
        aliased = aliased || s.word(next, Kw::As);
        set(t, (s.postgres() ? QStringLiteral("(SELECT * FROM pg_stat_activity WHERE datname = current_database())")
                             : QStringLiteral("(SELECT IID AS context_info, LastOnlineTime AS last_batch FROM LLoginLog "
                                              "WHERE Online=1 AND LastOnlineTime>=strftime('%Y-%m-%d %H:%M:%f','now',"
                                              "'localtime','-%1 seconds') AND LastOnlineTime<=strftime('%Y-%m-%d "
                                              "%H:%M:%f','now','localtime','+%1 seconds'))")
                                      .arg(2 * kKeepAliveSeconds)) +
                   (aliased ? QString() : QStringLiteral(" sysprocesses")));
    }

    // The forms PostgreSQL spells differently or has under another name.
    void postgresWordRule(int si)
    {
        const int t = T(si);
        // now() of the Jet texts means getdate() here too: PostgreSQL's own
        // now() has a time zone and microseconds.
        if (s.word(t, Kw::Now) && s.sym(T(si + 1), '(') && s.sym(T(si + 2), ')')) {
            set(t, QStringLiteral("getdate"));
        } else if (s.word(t, Kw::LastBatch) && !s.sym(T(si + 1), '(') && !s.sym(T(si - 1), '.')) {
            // Cut, not rounded to the millisecond (a cast to timestamp(3)
            // put a session's last command at 23:59:59.9996 on the next day).
            set(t, QStringLiteral("date_trunc('milliseconds', state_change::timestamp)"));
        } else if (s.word(t, Kw::Unlikely) && s.sym(T(si + 1), '(') && !s.sym(T(si - 1), '.')) {
            // SQLite's word that a condition holds for few rows, whatever
            // statistics were gathered: PostgreSQL takes the condition alone.
            drop(t);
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
        if (s.word(T(k), Kw::Distinct) || s.word(T(k), Kw::All)) ++k;
        if (!s.word(T(k), Kw::Top)) return;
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
        for (Kw w : {Kw::Nvarchar, Kw::Varchar, Kw::Nchar, Kw::Char, Kw::Ntext, Kw::Text, Kw::Sysname})
            if (s.word(T(typeWord), w)) textType = true;
        if (!textType && !s.word(T(typeWord), Kw::Uniqueidentifier)) return;
        int typeEnd = typeWord;
        if (s.sym(T(typeWord + 1), '(')) {
            const int m = matchParen(typeWord + 1);
            if (m < 0 || m >= close) return;
            typeEnd = m;
        }
        if (!textType && s.postgres() && close == si + 5 && s.word(T(si + 2), Kw::ContextInfo)) {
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
        if (p < 0 || !(s.word(T(p), Kw::From) || s.word(T(p), Kw::Join))) return;
        drop(T(si + 1));
        drop(T(si + 2));
    }

    // A table function of one period is a view here whose first column is
    // the period: "from Fn_X('{...}') a" reads that period's rows of it.
    void periodFunctionRule(int si)
    {
        int p = si - 1;
        while (p >= 0 && dropped(T(p))) --p;
        if (p < 0 || !(s.word(T(p), Kw::From) || s.word(T(p), Kw::Join))) return;
        set(T(si), QStringLiteral("(select * from ") + s.at(T(si)).toString() + QStringLiteral(" where PeriodIID="));
        drop(T(si + 1));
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
        } else if (s.word(t, Kw::Null)) {
            arg.value = Variant::Null();
            ++i;
        } else if (s.sym(t, '{') && s.word(T(i + 1), Kw::Guid) && s.valid(T(i + 2)) &&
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

// "Exec sp_getapplock": the resource the transaction holds until it ends,
// exclusively or shared; only a hold of the transaction is known here.
SqlCommand lockCommand(const SqlCommand& call)
{
    QString resource, mode = QStringLiteral("Exclusive"), owner = QStringLiteral("Transaction");
    for (qsizetype i = 0; i < call.args.size(); ++i) {
        const ProcedureArg& a = call.args[i];
        const QString name = a.name.isEmpty() ? (i == 0 ? QStringLiteral("Resource") : i == 1 ? QStringLiteral("LockMode") : QString())
                                              : a.name;
        if (name.compare(QLatin1String("Resource"), Qt::CaseInsensitive) == 0) resource = a.value.toString();
        else if (name.compare(QLatin1String("LockMode"), Qt::CaseInsensitive) == 0) mode = a.value.toString();
        else if (name.compare(QLatin1String("LockOwner"), Qt::CaseInsensitive) == 0) owner = a.value.toString();
        else throw DbError(QStringLiteral("sp_getapplock has no parameter '%1'.").arg(name.isEmpty() ? a.value.toString() : name));
    }
    if (resource.isEmpty()) throw DbError(QStringLiteral("sp_getapplock needs the @Resource it locks."));
    const bool shared = mode.compare(QLatin1String("Shared"), Qt::CaseInsensitive) == 0;
    if ((!shared && mode.compare(QLatin1String("Exclusive"), Qt::CaseInsensitive) != 0) ||
        owner.compare(QLatin1String("Transaction"), Qt::CaseInsensitive) != 0)
        throw DbError(QStringLiteral("sp_getapplock holds a resource only exclusively or shared, for the transaction."));
    SqlCommand c;
    c.kind = SqlCommand::Lock;
    c.sql = resource.toUtf8();
    c.shared = shared;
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
bool needsRewrite(const Source& s, int b, int e)
{
    for (int t = b; t < e; ++t) {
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
        case TokenType::Word:
            switch (s.kw[size_t(t)]) {
            case Kw::Top:
            case Kw::Isnull:
            case Kw::Datediff:
            case Kw::Dateadd:
            case Kw::Dbo:
            case Kw::Cast:
            case Kw::Convert:
            case Kw::RowCount:
            case Kw::FnName: return true;
            case Kw::Sysprocesses: return true;
            case Kw::Now:
            case Kw::LastBatch:
            case Kw::Unlikely:
                if (s.postgres()) return true;
                break;
            default: break;
            }
            break;
        default: break;
        }
    }
    return false;
}

// The significant tokens of b..e; only the statements that read them one
// by one (Exec, SET CONTEXT_INFO) need the list.
QList<int> significantTokens(const Source& s, int b, int e)
{
    QList<int> sig;
    for (int i = b; i < e; ++i)
        if (s.significant(i)) sig.append(i);
    return sig;
}

// What a statement of a batch becomes. Decided from the statement's tokens
// without looking into its literals, so that every batch of the same shape
// (the same text but for the contents of its quoted literals and numbers)
// decides alike: the decisions are kept per shape.
// A statement's shape as read from the first batch of its batch's shape,
// and the tokens of the batch each of its values comes from.
struct StepShape {
    QByteArray text;
    bool reads = false;
    struct From {
        int token;               // -1: a value of the shape's own, `constant`
        ShapedValue::Kind kind;  // Text, Timestamp or a number's
        QByteArray constant;
    };
    QList<From> values;
};

// A statement the rules rewrite, as read from the first batch of its
// batch's shape: the text they made, cut where a quoted literal or number
// they left as written stands (a later batch's own literal goes there), and
// the literals they moved or read, which a later batch must hold alike for
// that text to stand. PostgreSQL: its shape, each value taken from one of
// those literals or a value of the rules' own text; a literal it keeps in
// its text (a number after "+", a position) must also be alike for it to
// stand.
struct RewriteShape {
    QList<QByteArray> fixed;  // UTF-8, one more than `holes`
    QList<int> holes;         // the batch's token written after fixed[k]
    QList<std::pair<int, QString>> pinned;
    std::shared_ptr<const StepShape> shape;
    QList<std::pair<int, QString>> shapePinned;
};

struct Step {
    enum Kind {
        Command,    // the transaction wrapper: `command`, no text
        Plain,      // nothing to rewrite: the text of tokens b..e as it stands
        Translate,  // tokens b..e (end excluded) through the rules
    };
    Kind kind = Plain;
    int b = 0, e = 0;
    SqlCommand::Kind command = SqlCommand::Statement;
    std::shared_ptr<const StepShape> shape;  // Plain, PostgreSQL
    std::shared_ptr<const RewriteShape> rewrite;  // Translate, a statement through the rules
};

std::optional<Step> planStatement(const Source& s, int b, int e)
{
    const int first = s.nextSignificant(b - 1, e);
    if (first < 0) return std::nullopt;
    const int second = s.nextSignificant(first, e);
    if (s.word(first, Kw::Set) && (s.word(second, Kw::XactAbort) || s.word(second, Kw::Nocount))) {
        // XACT_ABORT's effect (the whole batch rolls back on the first
        // error) is how every batch runs here; NOCOUNT has no meaning.
        return std::nullopt;
    }
    if (s.word(first, Kw::Begin) && (second < 0 || s.word(second, Kw::Tran) || s.word(second, Kw::Transaction)))
        return Step{Step::Command, b, e, SqlCommand::Begin, {}, {}};
    if (s.word(first, Kw::Commit)) return Step{Step::Command, b, e, SqlCommand::Commit, {}, {}};
    if (s.word(first, Kw::Rollback)) return Step{Step::Command, b, e, SqlCommand::Rollback, {}, {}};
    // SET CONTEXT_INFO and Exec read their literals.
    if ((s.word(first, Kw::Set) && s.word(second, Kw::ContextInfo)) || s.word(first, Kw::Exec) || s.word(first, Kw::Execute) ||
        needsRewrite(s, b, e))
        return Step{Step::Translate, b, e, SqlCommand::Statement, {}, {}};
    // Most statements: the text from the first significant token to the last.
    int last = e - 1;
    while (!s.significant(last)) --last;
    return Step{Step::Plain, first, last, SqlCommand::Statement, {}, {}};
}

void translateStatement(const Source& s, int b, int e, TranslatedBatch& out)
{
    const int first = s.nextSignificant(b - 1, e);
    const int second = s.nextSignificant(first, e);
    if (s.word(first, Kw::Set) && s.word(second, Kw::ContextInfo)) {
        if (std::optional<SqlCommand> c = contextInfo(s, significantTokens(s, b, e))) out.commands.append(std::move(*c));
        return;
    }
    if (s.word(first, Kw::Exec) || s.word(first, Kw::Execute)) {
        SqlCommand call = parseCall(s, significantTokens(s, b, e));
        if (call.procedure.compare(QLatin1String("sp_getapplock"), Qt::CaseInsensitive) == 0) call = lockCommand(call);
        out.commands.append(std::move(call));
        return;
    }
    Rewriter rewriter(s, b, e);
    SqlCommand c;
    c.sql = rewriter.run().toUtf8();
    c.rowCountAt = rewriter.rowCountAt;
    out.commands.append(std::move(c));
}

// A batch's statements, as the steps that make its commands.
struct Plan {
    QList<Step> steps;
};

Plan planBatch(const Source& s)
{
    Plan plan;
    const QList<std::pair<int, int>> ranges = splitStatements(s);
    plan.steps.reserve(ranges.size());
    for (const auto& [b, e] : ranges)
        if (std::optional<Step> step = planStatement(s, b, e)) plan.steps.append(*step);
    return plan;
}

// Whether a value of that kind can be read from a literal of that type.
bool literalFits(TokenType type, ShapedValue::Kind kind)
{
    const bool quoted = kind == ShapedValue::Text || kind == ShapedValue::Timestamp;
    return (type == TokenType::String && quoted) || (type == TokenType::Number && !quoted);
}

// The shape of a Plain step read once from its text, with each value traced
// to its token of the batch. None where the shape would hold a literal of
// this batch in its text (a position, a number kept as written): a batch of
// the same shape may hold another there.
std::shared_ptr<const StepShape> readStepShape(const Source& s, const Step& step, const QByteArray& sql)
{
    QList<int> literals;
    std::optional<StatementShape> shape = shapeStatement(sql, s.target, &literals);
    if (!shape) return nullptr;
    auto out = std::make_shared<StepShape>();
    out->text = std::move(shape->text);
    out->reads = shape->reads;
    const int base = s.toks[step.b].pos;
    QSet<int> bound;
    for (qsizetype v = 0; v < literals.size(); ++v) {
        const int t = step.b + literals[v];
        if (t > step.e) return nullptr;
        const ShapedValue::Kind kind = shape->values[v].kind;
        if (!literalFits(s.toks[t].type, kind)) return nullptr;
        out->values.append({t, kind, {}});
        bound.insert(t);
    }
    // Every literal a value, and the statement's tokens those of the batch.
    const QList<Token> own = tokenizeSql(QString::fromUtf8(sql), s.postgres());
    if (own.size() != step.e - step.b + 1) return nullptr;
    for (int t = step.b; t <= step.e; ++t) {
        const Token& mine = own[t - step.b];
        if (mine.type != s.toks[t].type || mine.pos != s.toks[t].pos - base || mine.len != s.toks[t].len) return nullptr;
        if ((mine.type == TokenType::String || mine.type == TokenType::Number) && !bound.contains(t)) return nullptr;
    }
    return out;
}

// A quoted literal as a value's text needs both its quotes.
bool closedLiteral(const Source& s, int t)
{
    if (s.toks[t].type != TokenType::String) return true;
    const QStringView literal = s.at(t);
    return literal.size() >= 2 && literal.back() == QLatin1Char('\'');
}

// A statement of a Translate step read through the rules once, for the
// batches of its batch's shape; none for Exec and SET CONTEXT_INFO (they
// read their literals), for a statement whose row count the engine puts in,
// and where a literal is left open.
std::shared_ptr<const RewriteShape> readRewriteShape(const Source& s, const Step& step)
{
    const int first = s.nextSignificant(step.b - 1, step.e);
    const int second = s.nextSignificant(first, step.e);
    if ((s.word(first, Kw::Set) && s.word(second, Kw::ContextInfo)) || s.word(first, Kw::Exec) || s.word(first, Kw::Execute))
        return nullptr;
    Rewriter rewriter(s, step.b, step.e);
    QList<std::pair<int, int>> copied;
    const QString text = rewriter.run(&copied);
    if (!rewriter.rowCountAt.isEmpty()) return nullptr;
    auto out = std::make_shared<RewriteShape>();
    QSet<int> inHoles;
    QHash<int, int> holeAt;  // by where it stands in the text
    int from = 0;
    for (const auto& [token, at] : std::as_const(copied)) {
        if (!closedLiteral(s, token)) return nullptr;
        out->fixed.append(QStringView(text).mid(from, at - from).toUtf8());
        holeAt.insert(at, int(out->holes.size()));
        out->holes.append(token);
        inHoles.insert(token);
        from = at + s.toks[token].len;
    }
    out->fixed.append(QStringView(text).mid(from).toUtf8());
    for (int t = step.b; t < step.e; ++t)
        if ((s.toks[t].type == TokenType::String || s.toks[t].type == TokenType::Number) && !inHoles.contains(t))
            out->pinned.append({t, s.at(t).toString()});
    if (!s.postgres()) return out;
    // The shape: where every literal left as written is a value, the rest
    // of the values are the rules' own and stay as they are.
    QList<int> literals;
    const QByteArray sql = text.toUtf8();  // the values point into it
    std::optional<StatementShape> shape = shapeStatement(sql, s.target, &literals);
    if (!shape) return out;
    auto made = std::make_shared<StepShape>();
    made->text = std::move(shape->text);
    made->reads = shape->reads;
    const QList<Token> own = tokenizeSql(text, true);
    QSet<int> bound;
    for (qsizetype v = 0; v < literals.size(); ++v) {
        const Token& mine = own[literals[v]];
        const ShapedValue& value = shape->values[v];
        const auto hole = holeAt.constFind(mine.pos);
        if (hole == holeAt.constEnd()) {
            made->values.append({-1, value.kind, QByteArray(value.value.constData(), value.value.size())});
            continue;
        }
        const int t = out->holes[*hole];
        if (mine.len != s.toks[t].len || !literalFits(s.toks[t].type, value.kind)) return out;
        made->values.append({t, value.kind, {}});
        bound.insert(t);
    }
    for (int t : std::as_const(out->holes))
        if (!bound.contains(t)) out->shapePinned.append({t, s.at(t).toString()});
    out->shape = std::move(made);
    return out;
}

// The statement's shape with this batch's values; none where a value of
// this batch would not be read as the first one was (a number with an
// exponent, a quote in a time stamp, a literal left open).
std::shared_ptr<const StatementShape> stepShape(const Source& s, const StepShape& from)
{
    auto out = std::make_shared<StatementShape>();
    out->text = from.text;
    out->reads = from.reads;
    out->values.reserve(from.values.size());
    for (const StepShape::From& v : from.values) {
        if (v.token < 0) {
            out->values.append({v.kind, v.constant});
            continue;
        }
        const QStringView literal = s.at(v.token);
        if (s.toks[v.token].type == TokenType::Number) {
            QByteArray number = literal.toLatin1();
            const std::optional<ShapedValue::Kind> kind = shapedNumberKind(number, s.target);
            if (!kind) return nullptr;
            out->values.append({*kind, std::move(number)});
            continue;
        }
        if (literal.size() < 2 || literal.back() != QLatin1Char('\'')) return nullptr;
        const QStringView inner = literal.mid(1, literal.size() - 2);
        if (v.kind == ShapedValue::Timestamp) {
            if (inner.contains(QLatin1Char('\''))) return nullptr;
            out->values.append({v.kind, inner.toUtf8()});
        } else {
            QByteArray value = inner.toUtf8();
            if (value.contains('\'')) value.replace("''", "'");
            out->values.append({v.kind, std::move(value)});
        }
    }
    return out;
}

bool holdsAlike(const Source& s, const QList<std::pair<int, QString>>& literals)
{
    for (const auto& [t, text] : literals)
        if (s.at(t) != text) return false;
    return true;
}

// The statement as the rules made it for the first batch of its shape, with
// this batch's literals; false where this batch holds another literal where
// the rules read or moved one (then the rules read it).
bool rewriteAgain(const Source& s, const RewriteShape& r, TranslatedBatch& out)
{
    if (!holdsAlike(s, r.pinned)) return false;
    qsizetype size = 0;
    for (const QByteArray& f : r.fixed) size += f.size();
    for (int t : r.holes) {
        if (!closedLiteral(s, t)) return false;
        size += 3 * s.toks[t].len;
    }
    SqlCommand c;
    c.sql.reserve(size);
    c.sql += r.fixed[0];
    for (qsizetype k = 0; k < r.holes.size(); ++k) {
        c.sql += s.at(r.holes[k]).toUtf8();
        c.sql += r.fixed[k + 1];
    }
    if (r.shape && holdsAlike(s, r.shapePinned)) c.shape = stepShape(s, *r.shape);
    out.commands.append(std::move(c));
    return true;
}

TranslatedBatch runSteps(Source& s, const Plan& plan)
{
    TranslatedBatch out;
    out.commands.reserve(plan.steps.size());
    for (const Step& step : plan.steps) {
        switch (step.kind) {
        case Step::Command: out.commands.append(SqlCommand{step.command, {}, {}, {}, {}, {}}); break;
        case Step::Plain: {
            SqlCommand c;
            const int from = s.toks[step.b].pos;
            c.sql = s.text.mid(from, s.toks[step.e].pos + s.toks[step.e].len - from).toUtf8();
            if (step.shape) c.shape = stepShape(s, *step.shape);
            out.commands.append(std::move(c));
            break;
        }
        case Step::Translate:
            if (step.rewrite && rewriteAgain(s, *step.rewrite, out)) break;
            // Only the statements the rules read have their words looked up.
            if (!s.classified) s.classify(step.b, step.e);
            translateStatement(s, step.b, step.e, out);
            break;
        }
    }
    return out;
}

// The batch's shape: every token's type, and its text but for the contents
// of quoted literals and numbers. A voucher's save writes a text never seen
// before (new IDs, amounts, times), but of a shape met at every save.
QString shapeOf(const Source& s)
{
    // Written through a pointer: a save's batch has a thousand tokens, and
    // appending them one by one cost more than reading the batch.
    QString key(s.text.size() + s.toks.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(key.data());
    const char16_t* text = s.text.utf16();
    for (const Token& t : s.toks) {
        // A character of the private use area marks where each token
        // starts, and which type it is.
        *out++ = char16_t(0xE000 + int(t.type));
        if (t.type == TokenType::String || t.type == TokenType::Number) continue;
        std::memcpy(out, text + t.pos, size_t(t.len) * sizeof(char16_t));
        out += t.len;
    }
    key.truncate(out - reinterpret_cast<const char16_t*>(key.constData()));
    return key;
}

// Two generations: the entries used since the last turn-over and those
// before it, so an entry in steady use survives a turn-over.
template <class Value>
struct Generations {
    static constexpr int kLimit = 512;
    QHash<QString, Value> current;
    QHash<QString, Value> previous;

    std::optional<Value> find(const QString& key)
    {
        auto it = current.constFind(key);
        if (it != current.constEnd()) return *it;
        auto old = previous.constFind(key);
        if (old == previous.constEnd()) return std::nullopt;
        Value hit = *old;
        current.insert(key, hit);
        return hit;
    }
    void insert(const QString& key, Value value)
    {
        if (current.size() >= kLimit) {
            previous = std::move(current);
            current.clear();
        }
        current.insert(key, std::move(value));
    }
    int size() const { return int(current.size() + previous.size()); }
    void clear()
    {
        current.clear();
        previous.clear();
    }
};

struct Cache {
    std::mutex lock;
    // By batch text, and the steps by the batch's shape.
    Generations<std::shared_ptr<const TranslatedBatch>> batches;
    Generations<std::shared_ptr<const Plan>> shapes;
    // The texts of a shape met before that were met once, by their hash:
    // such a text (a save's batch, new IDs and times each time) is kept
    // only when it comes again.
    QSet<size_t> metOnce;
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
    Source s(QStringView(batch), target);
    return runSteps(s, planBatch(s));
}

std::shared_ptr<const TranslatedBatch> StatementTranslator::cached(SqlTarget target, const QString& batch)
{
    Cache& c = cache(target);
    {
        std::lock_guard g(c.lock);
        if (auto hit = c.batches.find(batch)) return *hit;
    }
    // A text not met before: read it, and split it the way a batch of its
    // shape was split before. Its words are looked up only if the rules or
    // the split ask about them.
    Source s(QStringView(batch), target, false);
    const QString shape = shapeOf(s);
    std::shared_ptr<const Plan> plan;
    {
        std::lock_guard g(c.lock);
        if (auto hit = c.shapes.find(shape)) plan = *hit;
    }
    bool keep = true;
    if (plan) {
        const size_t hash = qHash(batch);
        std::lock_guard g(c.lock);
        if (c.metOnce.size() >= 4096) c.metOnce.clear();
        keep = c.metOnce.remove(hash);
        if (!keep) c.metOnce.insert(hash);
    } else {
        s.classify();
        Plan made = planBatch(s);
        // A save's statements are read for their shapes here, once per
        // batch shape, and those of the rules rewritten once: later batches
        // of it only take their values.
        for (Step& step : made.steps)
            if (step.kind == Step::Plain && s.postgres()) {
                const int from = s.toks[step.b].pos;
                step.shape = readStepShape(s, step, s.text.mid(from, s.toks[step.e].pos + s.toks[step.e].len - from).toUtf8());
            } else if (step.kind == Step::Translate) {
                step.rewrite = readRewriteShape(s, step);
            }
        plan = std::make_shared<const Plan>(std::move(made));
        std::lock_guard g(c.lock);
        c.shapes.insert(shape, plan);
    }
    auto made = std::make_shared<const TranslatedBatch>(runSteps(s, *plan));
    if (!keep) return made;
    std::lock_guard g(c.lock);
    c.batches.insert(batch, made);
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
        case SqlCommand::Lock:
            lines << (c.shared ? QStringLiteral("LOCK SHARED ") : QStringLiteral("LOCK ")) + QString::fromUtf8(c.sql);
            break;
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

namespace {
// The entries of both engines' caches that `of` names.
template <class Of>
int countEntries(Of of)
{
    int n = 0;
    for (SqlTarget target : {SqlTarget::Sqlite, SqlTarget::Postgres}) {
        Cache& c = cache(target);
        std::lock_guard g(c.lock);
        n += of(c).size();
    }
    return n;
}
}  // namespace

int StatementTranslator::cacheSize()
{
    return countEntries([](Cache& c) -> auto& { return c.batches; });
}

int StatementTranslator::shapeCount()
{
    return countEntries([](Cache& c) -> auto& { return c.shapes; });
}

void StatementTranslator::clearCache()
{
    for (SqlTarget target : {SqlTarget::Sqlite, SqlTarget::Postgres}) {
        Cache& c = cache(target);
        std::lock_guard g(c.lock);
        c.batches.clear();
        c.shapes.clear();
        c.metOnce.clear();
    }
}

}  // namespace plat::db
