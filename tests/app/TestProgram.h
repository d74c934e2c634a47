/*
 * Gives tests a program object that runs on a fixed product definition and reaches no account
 * book. The definition is passed to the constructor, kept in the object and copied out when
 * LoadProgConst is called.
 */
#pragma once

// A program object for tests: the application core's program class with a
// product definition the test chooses.

#include <QDir>
#include <QStandardPaths>

#include "app/BrightloomProgam.h"

inline TProgConst TestProgConst()
{
    // Other tests count on these values: the upgrade tests repeat the program ID and take 12.35 as
    // the installed version, so a change here has to be made there too.
    TProgConst c;
    c.ProgramIID = TGUID::literal("{5E1D3C27-9A41-4F0B-8C6E-2D7F90B1A3C4}");
    c.ProductName = QStringLiteral("测试产品");
    c.VersionText = QStringLiteral("12.35");
    c.RegistryRoot = QStringLiteral("SOFTWARE\\TestMaker\\TestProduct\\1");
    c.ResourceLibName = QStringLiteral("ZelvoUI.Dll");
    c.CompanyText = QStringLiteral("测试公司");
    c.UpgradeLogURL = QStringLiteral("http://127.0.0.1/upgrade.asp");
    c.DefaultDatabase = QStringLiteral("TestData");
    return c;
}

class TTestProgam : public TBrightloomProgam {
public:
    explicit TTestProgam(TProgConst c = TestProgConst()) : m_const(std::move(c)) {}
    ZELVO_CLASS(TTestProgam)

    ComPtr<IAccountBookInfoElement> ConnectAccountBookInfo(const QString&, const QString&, const QString&,
                                                           const QString&, IProgressTaskCallback*) override
    {
        return nullptr;
    }
    ComPtr<ISqlAccountBookElement> OpenAccountBook(IAccountBookInfoElement*, const QString&, const QString&) override
    {
        return nullptr;
    }
    void LoadProgConst(TProgConst& progConst) override { progConst = m_const; }

private:
    TProgConst m_const;
};

// The runtime folder where the single-instance lock files lie.
inline QString RuntimeFolder()
{
    // Qt gives an empty text when it can determine no such folder; the temp folder then takes its
    // place.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return dir.isEmpty() ? QDir::tempPath() : dir;
}
