#pragma once

// The settings that belong to the program rather than to an account book:
// the registered account books, the main window's position and the task
// panel in "option.Ini" in the data folder; the default account book, the
// last user name and the host of the makers' web services in the registry.

#include "interfaces/AppInterfaces.h"

// The host of the makers' web services when the machine names none.
inline constexpr const char* kDefaultUpdateServer = "update.brightloom.example";

class TVarnelProgOption : public Implements<TInterfacedObject, IProgramOption> {
public:
    // iniPath: the option file; registryRoot: the program's key path below
    // both registry hives.
    TVarnelProgOption(const QString& iniPath, const QString& registryRoot);
    ZELVO_CLASS(TVarnelProgOption)

    QString GetDefaultUNC() override;
    void SetDefaultUNC(const QString& unc) override;
    QString GetUNCList() override;
    TUNCINFO ReadUNCEntry(const QString& address) override;
    void WriteUNCEntry(const TUNCINFO& info) override;
    void DeleteUNCEntry(const QString& address) override;
    void SetLoginUserName(const QString& name) override;
    QString GetLoginUserName() override;
    bool IsBackgroundUpgradeOn() override { return true; }
    IInterface* GetImplementingObject() override { return AsInterface(); }
    // The rectangle's edges as stored: Right and Bottom lie just outside it,
    // as on Windows, so the stored 0, 0, 800, 480 is an 800 x 480 rectangle.
    bool ReadMainFormPosition(bool& maximized, QRect& rect) override;
    bool WriteMainFormPosition(bool maximized, const QRect& rect) override;
    bool ReadTaskBar(int& width, bool& hidden) override;
    bool WriteTaskBar(int width, bool hidden) override;
    QString GetUpdateServer() override;
    void SetUpdateServer(const QString& host) override;

    QString IniPath() const { return m_iniPath; }

private:
    QString m_iniPath;
    QString m_registryRoot;
};

// The last user name, shared with the program object: HKEY_CURRENT_USER
// "<root>\Login" value "UserName", "Administrator" when missing.
QString ReadLastUserName(const QString& registryRoot);
void WriteLastUserName(const QString& registryRoot, const QString& name);
