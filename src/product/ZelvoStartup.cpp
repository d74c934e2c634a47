#include "product/ZelvoStartup.h"

#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "app/FmCopyRight.h"
#include "interfaces/Program.h"
#include "core/Option.h"
#include "core/Product.h"
#include "framework/opclass/FmDesignColumns.h"
#include "product/ZelvoProgam.h"
#include "schema/BookSchema.h"

namespace {
bool g_initialized = false;
bool g_finalized = false;
}  // namespace

void InitializeZelvo()
{
    if (g_initialized) return;
    g_initialized = true;
    // Before any book is opened: SQLite books answer their functions from it.
    zelvo::schema::RegisterBookFunctions();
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

QString EnsureOwnAccountBook(QString* errorText)
{
    IProgram* program = Program();
    ComPtr<IProgramOption> option = program ? program->GetOption() : nullptr;
    if (!option) return QString();
    const QString file = program->GetDataDir() + QStringLiteral("/Zelvo12Data.zelvo");
    const QString address = program->FormatConnectionString(file, 3);
    const QString current = option->GetDefaultUNC();
    // The own book is made again only when it is the default and its file
    // is gone; any other registered book is left to the user to choose.
    const bool ownBookGone = current == address && !QFileInfo::exists(file);
    if (!ownBookGone && (!current.isEmpty() || !option->GetUNCList().trimmed().isEmpty())) return current;
    const QString caption = QStringLiteral("我的帐套");
    // A book left by an earlier run whose options went is taken as it is.
    if (!QFileInfo::exists(file)) {
        try {
            QDir().mkpath(program->GetDataDir());
            zelvo::schema::BookOptions book;
            book.name = caption;
            zelvo::schema::CreateAccountBook(address, book);
        } catch (const Exception& e) {
            if (errorText) *errorText = e.message();
            return QString();
        }
    }
    option->WriteUNCEntry({address, caption});
    option->SetDefaultUNC(address);
    return address;
}
