/*
 * Keeps a registry of keys and typed values in INI files: a key path is a section name and a value
 * is an entry whose text begins with its type. The user hive uses one file; the machine hive uses
 * a shared file and a per-user fallback that is read first. Value calls work on the key that
 * openKey made current and find nothing while none is open. Nothing is cached: the reads and
 * writes go through rawValue and writeRaw, which open the files anew, and the typed methods only
 * encode or decode the text.
 */
#include "platform/Registry.h"

#include <QStandardPaths>

#include "platform/IniFile.h"

namespace plat {

namespace {

// Typed values are written with the type in front, in the manner of regedit
// exports. A hand-written entry without a known prefix reads as a string.
const QString kString = QStringLiteral("sz:");
const QString kInteger = QStringLiteral("dword:");
const QString kBinary = QStringLiteral("hex:");

// The sub-key path of `section` below `parent` ("" for the parent itself),
// or nothing when it is not below it.
std::optional<QString> below(const QString& section, const QString& parent)
{
    // The section name is normalized here, but parent must already be. Below "A", "A\B\C" gives
    // "B\C", while "AB" gives nothing because the character after the prefix is no backslash.
    const QString s = Registry::normalizedPath(section);
    if (parent.isEmpty()) return s;
    if (sameName(s, parent)) return QString();
    if (s.size() > parent.size() && s[parent.size()] == u'\\' && sameName(s.left(parent.size()), parent))
        return s.mid(parent.size() + 1);
    return std::nullopt;
}

// A key exists when its own section or one further down does: a lone section "A\B" makes "A" exist
// too. The test is whether below gives a result at all, since "" stands for the key itself.
bool docHasKey(const IniDocument& doc, const QString& path)
{
    if (path.isEmpty()) return true;
    for (const QString& section : doc.sectionNames())
        if (below(section, path)) return true;
    return false;
}

// Removes the key with everything below it. The loop runs over a list of names, so sections can go
// meanwhile. An empty path would match every section; deleteKey refuses it beforehand.
void docRemoveKey(IniDocument& doc, const QString& path)
{
    for (const QString& section : doc.sectionNames())
        if (below(section, path)) doc.removeSection(section);
}

// Only the field that belongs to type is filled; the others keep their defaults.
struct Decoded {
    RegistryValueType type = RegistryValueType::None;
    QString text;
    qint32 integer = 0;
    QByteArray bytes;
};

Decoded decode(const QString& raw)
{
    Decoded d;
    if (raw.startsWith(kInteger)) {
        bool ok = false;
        // Parsed unsigned and then reinterpreted, so "dword:ffffffff" becomes -1. Digits that are
        // not hexadecimal or exceed 32 bits leave ok false, and the entire text is then read as a
        // string.
        const quint32 v = raw.mid(kInteger.size()).toUInt(&ok, 16);
        if (ok) {
            d.type = RegistryValueType::Integer;
            d.integer = qint32(v);
            return d;
        }
    } else if (raw.startsWith(kBinary)) {
        const QString hex = raw.mid(kBinary.size());
        // Splitting an empty text would give one empty part, which the loop rejects; the empty
        // list lets "hex:" stand for a binary value of no bytes.
        const QStringList parts = hex.isEmpty() ? QStringList() : hex.split(u',');
        QByteArray bytes;
        bool ok = true;
        for (const QString& p : parts) {
            bool byteOk = false;
            const uint b = p.toUInt(&byteOk, 16);
            // Each part must have exactly two characters: "hex:0a,ff" gives two bytes, but "hex:a"
            // is read as the string "hex:a".
            if (!byteOk || b > 0xFF || p.size() != 2) {
                ok = false;
                break;
            }
            bytes.append(char(b));
        }
        if (ok) {
            d.type = RegistryValueType::Binary;
            d.bytes = bytes;
            return d;
        }
    }
    d.type = RegistryValueType::String;
    // Only one prefix is taken off, so a string that itself looks typed survives: "dword:1" is
    // stored as "sz:dword:1" and comes back unchanged.
    d.text = raw.startsWith(kString) ? raw.mid(kString.size()) : raw;
    return d;
}

}  // namespace

RegistryFiles RegistryFiles::standard()
{
    const QString userDir =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Zelvo");
    // Names the folder of the machine file in place of the default; an empty variable counts as
    // unset.
    QString machineDir = qEnvironmentVariable("ZELVO_MACHINE_CONFIG");
    if (machineDir.isEmpty()) machineDir = QStringLiteral("/etc/xdg/Zelvo");
    return {userDir + QStringLiteral("/registry.ini"), machineDir + QStringLiteral("/registry.ini"),
            userDir + QStringLiteral("/registry-machine.ini")};
}

Registry::Registry(RegistryHive hive) : Registry(hive, RegistryFiles::standard()) {}

Registry::Registry(RegistryHive hive, const RegistryFiles& files) : m_hive(hive), m_files(files) {}

// Drops leading, trailing and doubled backslashes: "\A\\B\" becomes "A\B", and a path of
// backslashes alone becomes "", the root of the hive. Letter case is kept, as comparisons ignore
// it.
QString Registry::normalizedPath(const QString& path)
{
    return path.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

// Makes any text usable as one path segment: "a\b" becomes "a%5Cb", so the backslash no longer
// separates keys. '%' itself becomes "%25", which leaves a lone "%" free to mean the empty text, a
// segment normalizedPath would otherwise drop.
QString Registry::encodeKeySegment(const QString& data)
{
    if (data.isEmpty()) return QStringLiteral("%");
    QString out;
    for (QChar c : data) {
        if (c == u'%' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += u'%' + QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

QString Registry::decodeKeySegment(const QString& segment)
{
    if (segment == u"%") return QString();
    QString out;
    for (qsizetype i = 0; i < segment.size(); ++i) {
        // Needs two characters after the '%'. A sequence that is cut short or not hexadecimal is
        // kept as it stands, so "50%" decodes to "50%".
        if (segment[i] == u'%' && i + 3 <= segment.size()) {
            bool ok = false;
            const int code = segment.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 2;
                continue;
            }
        }
        out += segment[i];
    }
    return out;
}

// The root exists even when no file does. In the machine hive a key in either file is enough.
bool Registry::keyExists(const QString& path) const
{
    const QString p = normalizedPath(path);
    if (m_hive == RegistryHive::CurrentUser) return docHasKey(IniFile(m_files.user).read(), p);
    return docHasKey(IniFile(m_files.machineFallback).read(), p) || docHasKey(IniFile(m_files.machine, IniFile::Access::Shared).read(), p);
}

// Closes the current key first, so a failed call leaves none open. A missing key is created only
// with canCreate; in the machine hive the shared file is tried first and the fallback only if that
// write fails and m_machineFallback is set.
bool Registry::openKey(const QString& path, bool canCreate)
{
    closeKey();
    const QString p = normalizedPath(path);
    if (!keyExists(p)) {
        if (!canCreate) return false;
        const auto create = [&](IniDocument& doc) { doc.addSection(p); };
        bool created = false;
        if (m_hive == RegistryHive::CurrentUser) {
            created = IniFile(m_files.user).modify(create);
        } else {
            created = IniFile(m_files.machine, IniFile::Access::Shared).modify(create);
            if (!created && m_machineFallback) created = IniFile(m_files.machineFallback).modify(create);
        }
        if (!created) return false;
    }
    m_open = true;
    m_current = p;
    return true;
}

// m_open is kept apart from the path because an empty m_current is also the open root.
void Registry::closeKey()
{
    m_open = false;
    m_current.clear();
}

bool Registry::deleteKey(const QString& path)
{
    const QString p = normalizedPath(path);
    if (p.isEmpty()) return false;  // never the whole hive
    const auto remove = [&](IniDocument& doc) { docRemoveKey(doc, p); };
    const auto removeFrom = [&](const QString& file) {
        // The access must follow the file: the machine file stays readable by every account, the
        // other two by their owner alone.
        IniFile ini(file, file == m_files.machine ? IniFile::Access::Shared : IniFile::Access::OwnerOnly);
        if (docHasKey(ini.read(), p)) ini.modify(remove);
    };
    if (m_hive == RegistryHive::CurrentUser) {
        removeFrom(m_files.user);
    } else {
        removeFrom(m_files.machine);
        removeFrom(m_files.machineFallback);
    }
    if (m_open && below(m_current, p)) closeKey();
    // Judged by what is left, so deleting a key that never existed succeeds, while one still in a
    // machine file that could not be written gives false.
    return !keyExists(p);
}

// Lists direct children only: with "A" open, "A\B\C" and "A\B\D" give "B" once. For a name in both
// machine files, the fallback's spelling is kept.
QStringList Registry::keyNames() const
{
    QStringList names;
    if (!m_open) return names;
    QList<QString> files{m_files.user};
    if (m_hive == RegistryHive::LocalMachine) files = {m_files.machineFallback, m_files.machine};
    for (const QString& file : files) {
        for (const QString& section : IniFile(file).read().sectionNames()) {
            const auto rest = below(section, m_current);
            if (!rest || rest->isEmpty()) continue;
            const QString child = rest->section(u'\\', 0, 0);
            if (!names.contains(child, Qt::CaseInsensitive)) names << child;
        }
    }
    return names;
}

QStringList Registry::valueNames() const
{
    QStringList names;
    if (!m_open) return names;
    QList<QString> files{m_files.user};
    if (m_hive == RegistryHive::LocalMachine) files = {m_files.machineFallback, m_files.machine};
    for (const QString& file : files)
        for (const QString& name : IniFile(file).read().keyNames(m_current))
            if (!names.contains(name, Qt::CaseInsensitive)) names << name;
    return names;
}

// The fallback value hides the machine file's value of the same name; writeRaw and deleteValue
// have to keep to this order.
std::optional<QString> Registry::rawValue(const QString& name) const
{
    if (!m_open) return std::nullopt;
    if (m_hive == RegistryHive::CurrentUser) return IniFile(m_files.user).read().value(m_current, name);
    if (auto v = IniFile(m_files.machineFallback).read().value(m_current, name)) return v;
    return IniFile(m_files.machine, IniFile::Access::Shared).read().value(m_current, name);
}

bool Registry::writeRaw(const QString& name, const QString& raw)
{
    if (!m_open) return false;
    const auto set = [&](IniDocument& doc) { doc.setValue(m_current, name, raw); };
    if (m_hive == RegistryHive::CurrentUser) return IniFile(m_files.user).modify(set);

    if (IniFile(m_files.machine, IniFile::Access::Shared).modify(set)) {
        // This user's earlier fallback value would hide the one just written.
        IniFile fallback(m_files.machineFallback);
        if (fallback.read().hasKey(m_current, name))
            fallback.modify([&](IniDocument& doc) { doc.removeKey(m_current, name); });
        return true;
    }
    return m_machineFallback && IniFile(m_files.machineFallback).modify(set);
}

bool Registry::valueExists(const QString& name) const { return rawValue(name).has_value(); }

// An entry with no known prefix, or a malformed number or byte list, counts as String; None means
// there is no such value or no open key.
RegistryValueType Registry::valueType(const QString& name) const
{
    const auto raw = rawValue(name);
    return raw ? decode(*raw).type : RegistryValueType::None;
}

// The typed readers convert nothing: a value of another type gives nothing, just like a missing
// one.
std::optional<QString> Registry::readString(const QString& name) const
{
    const auto raw = rawValue(name);
    if (!raw) return std::nullopt;
    Decoded d = decode(*raw);
    if (d.type != RegistryValueType::String) return std::nullopt;
    return d.text;
}

std::optional<qint32> Registry::readInteger(const QString& name) const
{
    const auto raw = rawValue(name);
    if (!raw) return std::nullopt;
    const Decoded d = decode(*raw);
    if (d.type != RegistryValueType::Integer) return std::nullopt;
    return d.integer;
}

std::optional<bool> Registry::readBool(const QString& name) const
{
    const auto v = readInteger(name);
    if (!v) return std::nullopt;
    return *v != 0;
}

std::optional<QByteArray> Registry::readBinary(const QString& name) const
{
    const auto raw = rawValue(name);
    if (!raw) return std::nullopt;
    Decoded d = decode(*raw);
    if (d.type != RegistryValueType::Binary) return std::nullopt;
    return d.bytes;
}

bool Registry::writeString(const QString& name, const QString& value) { return writeRaw(name, kString + value); }

bool Registry::writeInteger(const QString& name, qint32 value)
{
    // Eight hexadecimal digits of the unsigned form: 5 is stored as "dword:00000005" and -1 as
    // "dword:ffffffff", which decode turns back into -1.
    return writeRaw(name, kInteger + QStringLiteral("%1").arg(quint32(value), 8, 16, QLatin1Char('0')));
}

bool Registry::writeBool(const QString& name, bool value) { return writeInteger(name, value ? 1 : 0); }

bool Registry::writeBinary(const QString& name, const QByteArray& value)
{
    QStringList parts;
    // The cast to uchar keeps bytes from 0x80 up at two digits where char is signed; decode
    // accepts no other length.
    for (char c : value) parts << QStringLiteral("%1").arg(uchar(c), 2, 16, QLatin1Char('0'));
    return writeRaw(name, kBinary + parts.join(u','));
}

// Clears both machine files, as removing just the fallback value would bring the machine file's
// one back into view. True also when the value was not there to begin with.
bool Registry::deleteValue(const QString& name)
{
    if (!m_open) return false;
    const auto removeFrom = [&](const QString& file) {
        IniFile ini(file, file == m_files.machine ? IniFile::Access::Shared : IniFile::Access::OwnerOnly);
        if (ini.read().hasKey(m_current, name))
            ini.modify([&](IniDocument& doc) { doc.removeKey(m_current, name); });
    };
    if (m_hive == RegistryHive::CurrentUser) {
        removeFrom(m_files.user);
    } else {
        removeFrom(m_files.machine);
        removeFrom(m_files.machineFallback);
    }
    return !valueExists(name);
}

}  // namespace plat
