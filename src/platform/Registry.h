#pragma once

// The registry of the Windows program, kept in INI files: keys such as
// "SOFTWARE\Brightloom\Zelvo\12\PrintOption\MarginMM" are sections, values
// are typed entries (string, 32-bit integer, binary). As on Windows, key and
// value names compare without regard to case, and a key exists once it was
// created, with or without values.
//
// Files:
//  - HKEY_CURRENT_USER: <user config folder>/Zelvo/registry.ini
//  - HKEY_LOCAL_MACHINE: <machine folder>/registry.ini, the machine folder
//    being $ZELVO_MACHINE_CONFIG or /etc/xdg/Zelvo. A user who may not write
//    it gets his machine-wide writes in <user config folder>/Zelvo/
//    registry-machine.ini, which then takes precedence over the machine file
//    for that user only (the program's print switches would otherwise never
//    stick for an ordinary user).

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace plat {

enum class RegistryHive { CurrentUser, LocalMachine };
enum class RegistryValueType { None, String, Integer, Binary };

struct RegistryFiles {
    QString user;             // HKEY_CURRENT_USER
    QString machine;          // HKEY_LOCAL_MACHINE
    QString machineFallback;  // this user's writes to HKEY_LOCAL_MACHINE that the machine file refused
    // The files of the current user and machine, from the environment of now.
    static RegistryFiles standard();
};

// Works like the platform's registry object: open a key, read and write its
// values, close it. Paths are always taken from the hive's root; blank
// segments and a leading backslash are ignored. Reads give nothing for a
// missing key or value or one of another type; writes return false when
// nothing could be written. Nothing raises.
class Registry {
public:
    explicit Registry(RegistryHive hive = RegistryHive::CurrentUser);
    Registry(RegistryHive hive, const RegistryFiles& files);

    RegistryHive hive() const { return m_hive; }
    // Machine-wide writes that the machine file refuses go to the user's
    // fallback file (on by default); off, they fail as on Windows.
    void setMachineFallback(bool on) { m_machineFallback = on; }

    // Opens a key; with canCreate a missing key (and its parents) is created.
    bool openKey(const QString& path, bool canCreate);
    bool openKeyReadOnly(const QString& path) { return openKey(path, false); }
    void closeKey();
    bool hasCurrentKey() const { return m_open; }
    QString currentPath() const { return m_current; }

    bool keyExists(const QString& path) const;
    // Deletes the key with its sub-keys and values.
    bool deleteKey(const QString& path);
    // The sub-keys of the open key (their last segment) and its value names.
    QStringList keyNames() const;
    QStringList valueNames() const;

    bool valueExists(const QString& name) const;
    RegistryValueType valueType(const QString& name) const;
    std::optional<QString> readString(const QString& name) const;
    std::optional<qint32> readInteger(const QString& name) const;
    // Stored as an integer, any value but 0 is true.
    std::optional<bool> readBool(const QString& name) const;
    std::optional<QByteArray> readBinary(const QString& name) const;

    bool writeString(const QString& name, const QString& value);
    bool writeInteger(const QString& name, qint32 value);
    bool writeBool(const QString& name, bool value);
    bool writeBinary(const QString& name, const QByteArray& value);
    bool deleteValue(const QString& name);

    // Data used as a key name (a connection string) becomes one key segment:
    // a backslash inside would otherwise split it into several keys.
    static QString encodeKeySegment(const QString& data);
    static QString decodeKeySegment(const QString& segment);
    // "A\\B\" -> "A\B".
    static QString normalizedPath(const QString& path);

private:
    std::optional<QString> rawValue(const QString& name) const;
    bool writeRaw(const QString& name, const QString& raw);

    RegistryHive m_hive;
    RegistryFiles m_files;
    bool m_machineFallback = true;
    bool m_open = false;
    QString m_current;
};

}  // namespace plat
