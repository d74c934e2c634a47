#pragma once

// Windows-style INI files: the program's "option.Ini" and the files that
// stand in for the registry. Section and key names compare without regard to
// case, as Windows does; names and values keep their text exactly (CR LF,
// '=', ';', quotes, leading blanks, Chinese), which a plain Windows INI file
// cannot. Text that needs it is written in double quotes with backslash
// escapes; anything else is written as Windows writes it.

#include <functional>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

namespace plat {

// Section and key names compare without regard to case, in INI files and in
// the registry that is kept in them alike.
inline bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The parsed content of one INI file. Sections and keys keep file order.
class IniDocument {
public:
    static IniDocument parse(const QByteArray& utf8);
    QByteArray serialize() const;

    QStringList sectionNames() const;
    bool hasSection(const QString& section) const;
    // Creates the section (at the end) when missing.
    void addSection(const QString& section);
    bool removeSection(const QString& section);

    QStringList keyNames(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    std::optional<QString> value(const QString& section, const QString& key) const;
    // Creates the section and the key when missing; replaces the value, the
    // key keeps the spelling it had.
    void setValue(const QString& section, const QString& key, const QString& value);
    bool removeKey(const QString& section, const QString& key);

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };
    Section* find(const QString& section);
    const Section* find(const QString& section) const;

    QList<Section> m_sections;
};

// One INI file on disk. Every operation reads the file anew and every change
// is written at once (atomically, under a lock file, so that two programs
// writing the same file lose nothing), so the file is always current and
// several objects may name the same file.
class IniFile {
public:
    // Who may read the file and the folders that writing it makes. The
    // program's own files (the user's settings, the options) hold what one
    // user chose and typed: the user's alone. The machine's settings are
    // read by every local account. Neither is ever writable by others,
    // whatever the umask.
    enum class Access { OwnerOnly, Shared };
    explicit IniFile(const QString& path, Access access = Access::OwnerOnly) : m_path(path), m_access(access) {}
    const QString& path() const { return m_path; }

    // The content now; an empty document when the file is missing or unreadable.
    IniDocument read() const;
    // Reads, lets edit change the content and writes it back, holding the
    // lock throughout. False when the folder or the file cannot be written;
    // the file is then unchanged. An edit that changes nothing writes
    // nothing (edit may then run twice: it only changes the document).
    bool modify(const std::function<void(IniDocument&)>& edit);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sectionNames() const;
    // The keys of a section in file order.
    QStringList keyNames(const QString& section) const;
    QString readString(const QString& section, const QString& key, const QString& def = QString()) const;
    // Decimal (or 0x hexadecimal) integers; def when missing or not a number.
    int readInteger(const QString& section, const QString& key, int def = 0) const;
    // Any integer but 0 is true; def when missing or not a number.
    bool readBool(const QString& section, const QString& key, bool def = false) const;

    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);  // "1" / "0"
    bool deleteKey(const QString& section, const QString& key);
    bool eraseSection(const QString& section);

private:
    QString m_path;
    Access m_access;
};

}  // namespace plat
