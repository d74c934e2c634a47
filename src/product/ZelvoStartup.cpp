#include "product/ZelvoStartup.h"

#include <cstdio>

#include <QApplication>

#include "app/FmCopyRight.h"
#include "interfaces/Program.h"
#include "core/Option.h"
#include "core/Product.h"
#include "framework/opclass/FmDesignColumns.h"
#include "product/ZelvoProgam.h"

namespace {
bool g_initialized = false;
bool g_finalized = false;
}  // namespace

void InitializeZelvo()
{
    if (g_initialized) return;
    g_initialized = true;
    // The column sets' design command opens the column designer.
    InstallColumnDesigner();
    ComPtr<TZelvoProgam> program = NewProgram<TZelvoProgam>();
    SetProgram(program.get());
    program->StartBackgroundChecks();
    SetOption(std::make_unique<TOption>(Program()->GetRegistryRoot()));
}

void FinalizeZelvo()
{
    if (!g_initialized || g_finalized) return;
    g_finalized = true;
    if (auto* program = dynamic_cast<TBrightloomProgam*>(Program())) program->EndRun();
    SetProgram(nullptr);
    SetOption(nullptr);
}

// --- the program block ----------------------------------------------------------------

TZelvoStarter::TZelvoStarter(TFmCopyRight* splash, QStringList arguments)
    : m_splash(splash), m_arguments(std::move(arguments))
{
}

QString TZelvoStarter::StartAddress(const QStringList& arguments)
{
    for (const QString& a : arguments)
        if (!a.trimmed().isEmpty()) return a.trimmed();
    IProgram* program = Program();
    ComPtr<IProgramOption> option = program ? program->GetOption() : nullptr;
    return option ? option->GetDefaultUNC() : QString();
}

void TZelvoStarter::customEvent(QEvent* event)
{
    if (event->type() != kZelvoStartEvent) return;
    delete m_splash.data();
    m_address = StartAddress(m_arguments);
    m_started = true;
    // The main window opens the book from here once it is part of the
    // program; until then the start ends the run.
    std::printf("%s %s %s\n", zelvo::kProductLine, qPrintable(Program() ? Program()->GetVersionText() : QString()),
                qPrintable(m_address));
    std::fflush(stdout);
    emit Finished();
}

int RunZelvo(const QStringList& arguments)
{
    IProgram* program = Program();
    if (program) QApplication::setApplicationDisplayName(program->GetCaption());
    auto* splash = new TFmCopyRight(nullptr);
    splash->show();
    splash->repaint();
    TZelvoStarter starter(splash, arguments);
    QObject::connect(&starter, &TZelvoStarter::Finished, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    QCoreApplication::postEvent(&starter, new QEvent(kZelvoStartEvent));
    return QApplication::exec();
}
