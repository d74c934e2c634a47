/*
 * Keeps the program's own settings in two stores, while the object itself holds only the option
 * file's path and the registry root. Account book addresses, the window position and the task
 * panel go through an IniFile built for the call. The default account book and the last user name
 * lie in the current user's hive, the update host in the machine's, and all three pass through one
 * pair of helpers for reading and writing. The login methods hand over to the two free functions,
 * so code without this object reaches the same value.
 */
#include "app/VarnelProgOption.h"

#include <optional>

#include "platform/IniFile.h"
#include "platform/Registry.h"

namespace {

// These three texts are section names in the option file. They must stay spelled as they are, or
// settings already stored under them are no longer found.
const QString kUNCList = QStringLiteral("UNCList");
const QString kMainPosition = QStringLiteral("FmMainPostion");
const QString kTaskBar = QStringLiteral("TastBar");

// Joins with a single backslash, so root must not end in one: "A\B" and "Login" give "A\B\Login".
QString keyPath(const QString& root, const char* sub) { return root + QLatin1Char('\\') + QLatin1String(sub); }

// Reads without creating the key; nothing when the key or value is missing.
std::optional<QString> readRegistryString(plat::RegistryHive hive, const QString& path, const QString& name)
{
    plat::Registry reg(hive);
    if (!reg.openKey(path, false)) return std::nullopt;
    return reg.readString(name);
}

// Creates the key when needed; a key that cannot be opened is left alone.
void writeRegistryString(plat::RegistryHive hive, const QString& path, const QString& name, const QString& value)
{
    plat::Registry reg(hive);
    // A machine value that the machine file refuses is not written at all,
    // so that every user keeps seeing the machine's setting.
    reg.setMachineFallback(false);
    if (reg.openKey(path, true)) reg.writeString(name, value);
}

}  // namespace

QString ReadLastUserName(const QString& registryRoot)
{
    return readRegistryString(plat::RegistryHive::CurrentUser, keyPath(registryRoot, "Login"),
                              QStringLiteral("UserName"))
        .value_or(QStringLiteral("Administrator"));
}

void WriteLastUserName(const QString& registryRoot, const QString& name)
{
    writeRegistryString(plat::RegistryHive::CurrentUser, keyPath(registryRoot, "Login"), QStringLiteral("UserName"),
                        name);
}

TVarnelProgOption::TVarnelProgOption(const QString& iniPath, const QString& registryRoot)
    : m_iniPath(iniPath), m_registryRoot(registryRoot)
{
}

QString TVarnelProgOption::GetDefaultUNC()
{
    // A missing key or value comes back as an empty text, so the caller cannot tell "never set"
    // from "set to nothing".
    return readRegistryString(plat::RegistryHive::CurrentUser, keyPath(m_registryRoot, "Service"),
                              QStringLiteral("defaultUNC"))
        .value_or(QString());
}

void TVarnelProgOption::SetDefaultUNC(const QString& unc)
{
    writeRegistryString(plat::RegistryHive::CurrentUser, keyPath(m_registryRoot, "Service"),
                        QStringLiteral("defaultUNC"), unc);
}

QString TVarnelProgOption::GetUNCList()
{
    // One address per line, each ended by CR LF, as a Windows string list gives its text.
    QString text;
    // In this section the key is the address and the value its caption, so the key names alone
    // make the list. Two entries "a" and "b" give "a", CR LF, "b", CR LF; an empty section gives
    // an empty text.
    for (const QString& key : plat::IniFile(m_iniPath).keyNames(kUNCList)) text += key + QStringLiteral("\r\n");
    return text;
}

TUNCINFO TVarnelProgOption::ReadUNCEntry(const QString& address)
{
    return TUNCINFO{address, plat::IniFile(m_iniPath).readString(kUNCList, address)};
}

void TVarnelProgOption::WriteUNCEntry(const TUNCINFO& info)
{
    // The address is the key, so writing an address that is already listed replaces its caption
    // instead of adding a second entry.
    plat::IniFile(m_iniPath).writeString(kUNCList, info.ConnectionString, info.Caption);
}

void TVarnelProgOption::DeleteUNCEntry(const QString& address)
{
    plat::IniFile(m_iniPath).deleteKey(kUNCList, address);
}

void TVarnelProgOption::SetLoginUserName(const QString& name) { WriteLastUserName(m_registryRoot, name); }

QString TVarnelProgOption::GetLoginUserName() { return ReadLastUserName(m_registryRoot); }

bool TVarnelProgOption::ReadMainFormPosition(bool& maximized, QRect& rect)
{
    plat::IniFile ini(m_iniPath);
    // Without the section both outputs keep what the caller put in them. Once it exists, a single
    // missing value falls back to its own default, such as maximized for IsMax.
    if (!ini.sectionExists(kMainPosition)) return false;
    maximized = ini.readBool(kMainPosition, QStringLiteral("IsMax"), true);
    // QRect counts its right and bottom edge as inside, the file does not, hence the - 1. The
    // defaults 0, 0, 800, 480 become the coordinates 0, 0, 799, 479, which QRect reports as 800
    // wide and 480 high.
    rect.setCoords(ini.readInteger(kMainPosition, QStringLiteral("Left"), 0),
                   ini.readInteger(kMainPosition, QStringLiteral("Top"), 0),
                   ini.readInteger(kMainPosition, QStringLiteral("Right"), 800) - 1,
                   ini.readInteger(kMainPosition, QStringLiteral("Bottom"), 480) - 1);
    return true;
}

bool TVarnelProgOption::WriteMainFormPosition(bool maximized, const QRect& rect)
{
    // All five in one write, so a reader never sees half a position.
    return plat::IniFile(m_iniPath).modify([&](plat::IniDocument& doc) {
        doc.setValue(kMainPosition, QStringLiteral("IsMax"), maximized ? QStringLiteral("1") : QStringLiteral("0"));
        doc.setValue(kMainPosition, QStringLiteral("Left"), QString::number(rect.left()));
        doc.setValue(kMainPosition, QStringLiteral("Top"), QString::number(rect.top()));
        // The reverse of the - 1 in ReadMainFormPosition: a right edge of 799 is stored as 800.
        // Change both together, or the window shrinks or grows by a pixel with every save and
        // load.
        doc.setValue(kMainPosition, QStringLiteral("Right"), QString::number(rect.right() + 1));
        doc.setValue(kMainPosition, QStringLiteral("Bottom"), QString::number(rect.bottom() + 1));
    });
}

bool TVarnelProgOption::ReadTaskBar(int& width, bool& hidden)
{
    plat::IniFile ini(m_iniPath);
    // As with the window position, a missing section leaves width and hidden untouched.
    if (!ini.sectionExists(kTaskBar)) return false;
    width = ini.readInteger(kTaskBar, QStringLiteral("Width"), 0);
    hidden = ini.readBool(kTaskBar, QStringLiteral("isHide"), false);
    return true;
}

bool TVarnelProgOption::WriteTaskBar(int width, bool hidden)
{
    return plat::IniFile(m_iniPath).modify([&](plat::IniDocument& doc) {
        doc.setValue(kTaskBar, QStringLiteral("Width"), QString::number(width));
        doc.setValue(kTaskBar, QStringLiteral("IsHide"), hidden ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

QString TVarnelProgOption::GetUpdateServer()
{
    // Read from the machine's hive, so the host is a setting of the computer and not of one user.
    // The built-in host steps in only when the read yields nothing.
    return readRegistryString(plat::RegistryHive::LocalMachine, keyPath(m_registryRoot, "Update"),
                              QStringLiteral("Server"))
        .value_or(QString::fromLatin1(kDefaultUpdateServer));
}

void TVarnelProgOption::SetUpdateServer(const QString& host)
{
    writeRegistryString(plat::RegistryHive::LocalMachine, keyPath(m_registryRoot, "Update"), QStringLiteral("Server"),
                        host);
}
