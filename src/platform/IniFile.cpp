/*
 * Reads and writes INI text in two layers. IniDocument holds sections and their entries in order,
 * skips lines it cannot read when parsing, and quotes names and values that would not come back
 * the same as plain text. IniFile keeps no content between calls: each getter parses the file
 * afresh, and each write or delete goes through modify, which edits under a lock file and replaces
 * the file as a whole. Comments and skipped lines have no place in the document, so a write that
 * changes something drops them.
 */
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include "platform/PrivateFolder.h"

namespace plat {

namespace {

// Tab counts here as well as in isBlank, so a value with a tab anywhere in it is quoted, not just
// one with a tab at an end.
bool isControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }
bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

bool hasControl(const QString& s)
{
    for (QChar c : s)
        if (isControl(c)) return true;
    return false;
}

// Windows trims blanks around names and values, so text with blanks at
// either end would not come back unquoted.
bool hasOuterBlanks(const QString& s) { return !s.isEmpty() && (isBlank(s.front()) || isBlank(s.back())); }

QString escaped(const QString& s)
{
    QString out;
    out.reserve(s.size() + 8);
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\': out += u"\\\\"; break;
        case '"': out += u"\\\""; break;
        case '\r': out += u"\\r"; break;
        case '\n': out += u"\\n"; break;
        case '\t': out += u"\\t"; break;
        default:
            // Two hex digits are enough, as no control character here lies above 0x7F: 0x1B is
            // written \x1b.
            if (isControl(c))
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

QString quoted(const QString& s) { return u'"' + escaped(s) + u'"'; }

// Reads a quoted text starting at line[pos] == '"'; pos ends after the
// closing quote. Nothing when the quote is not closed.
std::optional<QString> unquote(const QString& line, qsizetype& pos)
{
    // pos is moved only when the closing quote is found, so the callers can tell from it what
    // follows the quoted text.
    QString out;
    qsizetype i = pos + 1;
    while (i < line.size()) {
        const QChar c = line[i];
        if (c == u'"') {
            pos = i + 1;
            return out;
        }
        if (c == u'\\' && i + 1 < line.size()) {
            const QChar e = line[i + 1];
            switch (e.unicode()) {
            case '\\': out += u'\\'; i += 2; continue;
            case '"': out += u'"'; i += 2; continue;
            case 'r': out += u'\r'; i += 2; continue;
            case 'n': out += u'\n'; i += 2; continue;
            case 't': out += u'\t'; i += 2; continue;
            case 'x': {
                bool ok = false;
                const int code = line.mid(i + 2, 2).toInt(&ok, 16);
                // The length test makes sure two characters really followed the x: at the end of
                // the line mid returns fewer, and a single digit would still convert.
                if (ok && i + 4 <= line.size()) {
                    out += QChar(code);
                    i += 4;
                    continue;
                }
                break;
            }
            default: break;
            }
        }
        // An unknown or incomplete escape ends up here too, its backslash standing for itself:
        // "C:\dir" reads as C:\dir, while the \n in "C:\new" becomes a line break.
        out += c;
        ++i;
    }
    return std::nullopt;
}

QString nameText(const QString& name)
{
    // A plain name must get past the parser's own tests: an = would end the key early, and a
    // leading [, ; or # would turn the entry into a header or a comment.
    const bool plain = !name.isEmpty() && !hasControl(name) && !hasOuterBlanks(name) && !name.contains(u'=') &&
                       !name.startsWith(u'"') && !name.startsWith(u'[') && !name.startsWith(u';') &&
                       !name.startsWith(u'#');
    return plain ? name : quoted(name);
}

QString valueText(const QString& value)
{
    // An = or ; inside a value needs no quotes, because the parser takes everything after the
    // key's = as the value.
    const bool plain = !hasControl(value) && !hasOuterBlanks(value) && !value.startsWith(u'"');
    return plain ? value : quoted(value);
}

QString sectionText(const QString& name)
{
    const bool plain = !name.isEmpty() && !hasControl(name) && !hasOuterBlanks(name) && !name.contains(u']') &&
                       !name.startsWith(u'"');
    return u'[' + (plain ? name : quoted(name)) + u']';
}

// A value written in quotes comes back unescaped; hand-written text stays as
// Windows reads it (trimmed).
QString parseValue(const QString& raw)
{
    const QString v = raw.trimmed();
    if (v.startsWith(u'"')) {
        qsizetype pos = 0;
        // The quotes count only when they enclose the whole value: "a" b stays as written, quotes
        // included.
        if (auto text = unquote(v, pos); text && pos == v.size()) return *text;
    }
    return v;
}

std::optional<int> parseInteger(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    int v = 0;
    // Hex is read as unsigned, so all 32 bits can be given: 0xFFFFFFFF becomes -1. Decimal text
    // must fit an int, or nothing is returned.
    if (t.startsWith(u"0x", Qt::CaseInsensitive))
        v = int(t.mid(2).toUInt(&ok, 16));
    else
        v = t.toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return v;
}

}  // namespace

// ---------------------------------------------------------------------------
// IniDocument

IniDocument IniDocument::parse(const QByteArray& utf8)
{
    IniDocument doc;
    QString text = QString::fromUtf8(utf8);
    // A byte order mark still in front would hide the [ of a header on the first line, and that
    // section's entries would be lost.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    Section* current = nullptr;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r')) line.chop(1);
        qsizetype pos = 0;
        while (pos < line.size() && isBlank(line[pos])) ++pos;
        if (pos == line.size() || line[pos] == u';' || line[pos] == u'#') continue;

        if (line[pos] == u'[') {
            QString name;
            qsizetype p = pos + 1;
            if (p < line.size() && line[p] == u'"') {
                auto text = unquote(line, p);
                if (!text) continue;
                name = *text;
            } else {
                // The last ] on the line closes the name, so [a]b] names a]b, and text after that
                // bracket is ignored.
                const qsizetype close = line.lastIndexOf(u']');
                if (close < p) continue;
                name = line.mid(p, close - p).trimmed();
            }
            doc.addSection(name);
            // Looked up again after every header, since adding a section can move the others in
            // memory. A repeated header finds the section already there, and its entries join that
            // one.
            current = doc.find(name);
            continue;
        }
        if (!current) continue;  // entries before the first section

        QString key;
        qsizetype eq = -1;
        if (line[pos] == u'"') {
            qsizetype p = pos;
            auto text = unquote(line, p);
            if (!text) continue;
            while (p < line.size() && isBlank(line[p])) ++p;
            if (p == line.size() || line[p] != u'=') continue;
            key = *text;
            eq = p;
        } else {
            // The first = ends the key: url=a=b gives the key url and the value a=b.
            eq = line.indexOf(u'=', pos);
            if (eq < 0) continue;
            key = line.mid(pos, eq - pos).trimmed();
        }
        // As Windows: the first of two equal keys counts.
        bool seen = false;
        for (const Entry& e : current->entries)
            if (sameName(e.key, key)) seen = true;
        if (!seen) current->entries.append({key, parseValue(line.mid(eq + 1))});
    }
    return doc;
}

QByteArray IniDocument::serialize() const
{
    QString out;
    for (const Section& s : m_sections) {
        if (!out.isEmpty()) out += u'\n';
        // Written even when the section has no entries, so an empty section survives a save and
        // the next read.
        out += sectionText(s.name) + u'\n';
        for (const Entry& e : s.entries) out += nameText(e.key) + u'=' + valueText(e.value) + u'\n';
    }
    return out.toUtf8();
}

// The pointer leads into the section list and holds only until a section is added or removed.
IniDocument::Section* IniDocument::find(const QString& section)
{
    for (Section& s : m_sections)
        if (sameName(s.name, section)) return &s;
    return nullptr;
}

const IniDocument::Section* IniDocument::find(const QString& section) const
{
    // The search edits nothing, so the const version can borrow it and hand the result back as
    // const.
    return const_cast<IniDocument*>(this)->find(section);
}

QStringList IniDocument::sectionNames() const
{
    QStringList names;
    for (const Section& s : m_sections) names << s.name;
    return names;
}

bool IniDocument::hasSection(const QString& section) const { return find(section) != nullptr; }

void IniDocument::addSection(const QString& section)
{
    // A section already there keeps its entries, so parse and setValue call this without asking
    // first.
    if (!find(section)) m_sections.append({section, {}});
}

bool IniDocument::removeSection(const QString& section)
{
    for (qsizetype i = 0; i < m_sections.size(); ++i)
        if (sameName(m_sections[i].name, section)) {
            m_sections.removeAt(i);
            return true;
        }
    return false;
}

QStringList IniDocument::keyNames(const QString& section) const
{
    QStringList names;
    if (const Section* s = find(section))
        for (const Entry& e : s->entries) names << e.key;
    return names;
}

bool IniDocument::hasKey(const QString& section, const QString& key) const
{
    return value(section, key).has_value();
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const
{
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (sameName(e.key, key)) return e.value;
    // Nothing, as opposed to an empty text, tells a missing key from one with an empty value.
    return std::nullopt;
}

void IniDocument::setValue(const QString& section, const QString& key, const QString& value)
{
    addSection(section);
    // Cannot be null, as the line before made sure the section exists.
    Section* s = find(section);
    for (Entry& e : s->entries)
        if (sameName(e.key, key)) {
            // Only the value changes; the entry keeps its place and the spelling of its key.
            e.value = value;
            return;
        }
    s->entries.append({key, value});
}

bool IniDocument::removeKey(const QString& section, const QString& key)
{
    if (Section* s = find(section))
        for (qsizetype i = 0; i < s->entries.size(); ++i)
            if (sameName(s->entries[i].key, key)) {
                s->entries.removeAt(i);
                return true;
            }
    return false;
}

// ---------------------------------------------------------------------------
// IniFile

IniDocument IniFile::read() const
{
    QFile f(m_path);
    // A file that is missing or cannot be opened reads as an empty document, so the getters return
    // their defaults.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return IniDocument::parse(f.readAll());
}

// Calls edit twice when there is something to write: first on a copy, to see whether anything
// changes, then on the content read again under the lock, as another program may have written in
// between. An edit must therefore bear being run twice and depend only on the document it is
// given. True also means that nothing needed writing.
bool IniFile::modify(const std::function<void(IniDocument&)>& edit)
{
    // An edit that leaves the content as it is (the same user name or book
    // written back at every log-in) writes nothing: no lock file and no new
    // file, each of which waits for the disk.
    {
        const IniDocument now = read();
        IniDocument edited = now;
        edit(edited);
        // Both sides go through serialize, so differences in spacing or comments in the file
        // itself never cause a write.
        if (edited.serialize() == now.serialize()) return true;
    }
    const QFileInfo info(m_path);
    const bool shared = m_access == Access::Shared;
    // The folder has to exist before the lock is tried, because the lock file lies beside the INI
    // file.
    if (!MakeFolders(info.absolutePath(), shared ? kSharedFolderMode : kPrivateFolderMode)) return false;
    // A short wait covers another program's write in progress; a lock left
    // by a crashed program is taken over after the stale time.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(5000)) return false;

    IniDocument doc = read();
    edit(doc);
    // The mode is set on the new file before its first byte: the user's
    // file (also one an earlier build left open) is the user's alone; the
    // machine's keeps what its administrator gave it but never lets others
    // write.
    const QFileDevice::Permissions mode =
        !shared ? kPrivateFileMode
                : info.exists() ? info.permissions() & ~(QFileDevice::WriteGroup | QFileDevice::WriteOther)
                                : kSharedFileMode;
    // QSaveFile writes to a temporary file and puts it in place at commit. The getters take no
    // lock, and this is why they find either the old content or the new, not half of it.
    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(mode)) return false;
    const QByteArray bytes = doc.serialize();
    if (out.write(bytes) != bytes.size()) {
        // The file on disk keeps its old content, since only commit replaces it.
        out.cancelWriting();
        return false;
    }
    // The lock is still held here and is released as the function returns, after the new file is
    // in place.
    return out.commit();
}

bool IniFile::sectionExists(const QString& section) const { return read().hasSection(section); }

bool IniFile::valueExists(const QString& section, const QString& key) const { return read().hasKey(section, key); }

QStringList IniFile::sectionNames() const { return read().sectionNames(); }

QStringList IniFile::keyNames(const QString& section) const { return read().keyNames(section); }

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    return read().value(section, key).value_or(def);
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    const auto text = read().value(section, key);
    if (!text) return def;
    // Text that is no number counts like a missing key: 12a gives def, while 0x1F gives 31.
    return parseInteger(*text).value_or(def);
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    // Any number but 0 is true. Words are not numbers, so a hand-written yes or true gives def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // Capturing by reference is enough, as modify runs the edit before it returns and does not
    // keep it.
    return modify([&](IniDocument& doc) { doc.setValue(section, key, value); });
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::deleteKey(const QString& section, const QString& key)
{
    // Whether the key was there is not reported: removing a missing one changes nothing, so modify
    // returns true without writing.
    return modify([&](IniDocument& doc) { doc.removeKey(section, key); });
}

bool IniFile::eraseSection(const QString& section)
{
    return modify([&](IniDocument& doc) { doc.removeSection(section); });
}

}  // namespace plat
