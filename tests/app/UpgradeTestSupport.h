#pragma once

// What the upgrade and notice tests share: a program object whose web client
// counts as on line (the tests talk to their own server on 127.0.0.1 only)
// and whose registry root is fresh for every program made, so that the
// upgrade host one test sets never reaches another.

#include <QDir>

#include "TestProgram.h"
#include "app/WebSVRConnection.h"
#include "app/WebTestServers.h"

namespace upgradetest {

using webtest::WaitUntil;

// The upgrade path speaks https only: the test servers' own certificate.
inline TWebEnvironment OnLine() { return webtest::OnLineTrustingTestServers(); }

class TUpgradeTestProgam : public TTestProgam {
public:
    explicit TUpgradeTestProgam(TProgConst c) : TTestProgam(std::move(c)) {}
    ZELVO_CLASS(TUpgradeTestProgam)
    ComPtr<IWebSVRConnection> GetWebConnection() override { return m_web; }
    HRESULT ShowUpgradeWizard() override
    {
        ++Wizards;
        return S_OK;
    }
    int Wizards = 0;

private:
    ComPtr<IWebSVRConnection> m_web{new TWebSVRConnection(OnLine())};
};

// A program with its own registry root and an empty data folder.
inline ComPtr<TUpgradeTestProgam> NewUpgradeProgram()
{
    static int run = 0;
    TProgConst c = TestProgConst();
    c.RegistryRoot = QStringLiteral("SOFTWARE\\UpgradeTest\\%1").arg(++run);
    ComPtr<TUpgradeTestProgam> program = NewProgram<TUpgradeTestProgam>(c);
    QDir(program->GetDataDir()).removeRecursively();
    QDir().mkpath(program->GetDataDir());
    return program;
}


}  // namespace upgradetest
