#include "product/ZelvoStartup.h"

#include <cstdio>
#include <future>
#include <optional>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/FmCopyRight.h"
#include "interfaces/Program.h"
#include "core/Option.h"
#include "core/Format.h"
#include "core/Product.h"
#include "db/Engine.h"
#include "platform/MsgBox.h"
#include "platform/PrivateFolder.h"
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

namespace {

// Makes the book at `file`, registers it and makes it the default; the
// reason of a failure goes to errorText and nothing is registered. Empty
// when it failed. Touches nothing but the book and the option store's
// files: safe on another thread.
QString makeDefaultBook(IProgramOption* option, const QString& file, const QString& address, const QString& caption,
                        QString* errorText)
{
    try {
        // The data folder, which holds the book, is the user's alone; where
        // it cannot be made the book's creation names the failure.
        plat::MakePrivateFolder(QFileInfo(file).absolutePath());
        zelvo::schema::BookOptions book;
        book.name = caption;
        zelvo::schema::CreateAccountBook(address, book);
    } catch (const Exception& e) {
        if (errorText) *errorText = e.message();
        return QString();
    }
    option->WriteUNCEntry({address, caption});
    option->SetDefaultUNC(address);
    return address;
}

// What the start began on a thread of its own while the window, the fonts
// and the log-in dialog are made ready: the own book of a first start being
// made and registered as the default (its address, or empty and the reason
// of the failure), or the registered default book being looked at (whether
// it is a book). The option store only names its files, which are written
// under their lock files, so the thread may write through it; the store is
// held here and the thread never counts references on it.
struct MadeBook {
    QString address;
    QString error;
};
struct PendingOwnBook {
    QString address;
    ComPtr<IProgramOption> option;
    // Last, so that it is waited for before the store is let go.
    std::future<MadeBook> made;
};
std::optional<PendingOwnBook> g_pendingOwnBook;
struct PendingCheck {
    QString address;
    std::future<bool> isBook;
};
std::optional<PendingCheck> g_pendingCheck;

// What the start began and nobody took ends with the application object:
// its thread is waited for there instead of running on while the program
// exits.
void endPendingStart()
{
    g_pendingCheck.reset();
    g_pendingOwnBook.reset();
}
void endPendingStartWithTheApplication()
{
    static const bool registered = (qAddPostRoutine(&endPendingStart), true);
    (void)registered;
}

// Whether the book at `address` is an account book; the look begun at the
// start answers when it was at the same book.
bool isAccountBookAt(const QString& address)
{
    if (g_pendingCheck) {
        PendingCheck pending = std::move(*g_pendingCheck);
        g_pendingCheck.reset();
        const bool isBook = pending.isBook.get();
        if (pending.address == address) return isBook;
    }
    return zelvo::schema::IsAccountBook(address);
}

// The file of a default book on this machine; empty for a server's book.
QString defaultBookFile(const QString& current)
{
    const plat::db::EngineKind* kind = plat::db::findEngineKind(current);
    return kind == &plat::db::sqliteEngineKind() ? kind->target(current).value_or(QString()) : QString();
}

// Where the own book lives, its address and its name.
struct OwnBook {
    QString file;
    QString address;
    QString caption = QStringLiteral("我的帐套");
};
OwnBook ownBookOf(IProgram* program)
{
    OwnBook own;
    own.file = program->GetDataDir() + QStringLiteral("/Zelvo12Data.zelvo");
    own.address = program->FormatConnectionString(own.file, 3);
    return own;
}

// A default book file that is empty or not a book (a start killed while
// an earlier build made it, a file put there by hand) would be offered at
// every start and never open. The user is asked to make a new one in its
// place; a file that holds anything is kept under another name.
QString offerNewBook(IProgram* program, IProgramOption* option, const QString& file, const QString& address,
                     const QString& caption, QString* errorText)
{
    const bool empty = QFileInfo(file).size() == 0;
    const QString kept = file + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    QString text = Format(QStringLiteral("默认帐套\r\n%s\r\n%s，不能打开。\r\n\r\n是否在原处新建一个帐套?"),
                          {file, empty ? QStringLiteral("是一个空文件") : QStringLiteral("不是本程序的帐套")});
    if (!empty) text += Format(QStringLiteral("\r\n原文件将保留，改名为\r\n%s"), {kept});
    if (program->MessageBox(text, QStringLiteral("默认帐套不能打开"), MB_YESNO | MB_ICONWARNING) != IDYES)
        return option->GetDefaultUNC();
    // An empty file holds nothing to keep.
    if (empty ? !QFile::remove(file) : !QFile::rename(file, kept)) {
        if (errorText) *errorText = Format(QStringLiteral("文件 %s 不能移开"), {file});
        return QString();
    }
    return makeDefaultBook(option, file, address, caption, errorText);
}

}  // namespace

QString EnsureOwnAccountBook(QString* errorText)
{
    IProgram* program = Program();
    ComPtr<IProgramOption> option = program ? program->GetOption() : nullptr;
    if (!option) return QString();
    // Every start closes the data folder that holds the own book and its
    // copies, also one an earlier build left open to every local account.
    plat::MakePrivateFolder(program->GetDataDir());
    const auto [file, address, caption] = ownBookOf(program);
    // A book begun at the start is waited for; it was begun only where this
    // start would have made it.
    if (g_pendingOwnBook) {
        PendingOwnBook pending = std::move(*g_pendingOwnBook);
        g_pendingOwnBook.reset();
        const MadeBook made = pending.made.get();
        if (pending.address == address) {
            if (made.address.isEmpty() && errorText) *errorText = made.error;
            return made.address;
        }
    }
    const QString current = option->GetDefaultUNC();
    // The own book is made again only when it is the default and its file
    // is gone; any other registered book is left to the user to choose.
    const bool ownBookGone = current == address && !QFileInfo::exists(file);
    if (!ownBookGone && (!current.isEmpty() || !option->GetUNCList().trimmed().isEmpty())) {
        // A default book file that is there but no book is not kept quiet.
        const QString target = defaultBookFile(current);
        if (target.isEmpty() || !QFileInfo(target).isFile() || isAccountBookAt(current)) return current;
        return offerNewBook(program, option.get(), target, current,
                            target == file ? caption : QFileInfo(target).completeBaseName(), errorText);
    }
    // A book left by an earlier run whose options went is taken when it is one.
    if (QFileInfo::exists(file) && !zelvo::schema::IsAccountBook(address))
        return offerNewBook(program, option.get(), file, address, caption, errorText);
    if (QFileInfo::exists(file)) {
        option->WriteUNCEntry({address, caption});
        option->SetDefaultUNC(address);
        return address;
    }
    return makeDefaultBook(option.get(), file, address, caption, errorText);
}

void BeginOwnAccountBook()
{
    IProgram* program = Program();
    ComPtr<IProgramOption> option = program ? program->GetOption() : nullptr;
    if (!option || g_pendingOwnBook || g_pendingCheck) return;
    endPendingStartWithTheApplication();
    OwnBook own = ownBookOf(program);
    const QString current = option->GetDefaultUNC();
    // A default book file is looked at as EnsureOwnAccountBook would.
    if (const QString target = defaultBookFile(current); !target.isEmpty() && QFileInfo(target).isFile()) {
        g_pendingCheck = PendingCheck{current, std::async(std::launch::async, [current] {
                                          return zelvo::schema::IsAccountBook(current);
                                      })};
        return;
    }
    // The own book is made only on the plain first start: nothing registered
    // and nothing where the book goes. Every other case may ask the user and
    // stays with EnsureOwnAccountBook.
    if (!current.isEmpty() || !option->GetUNCList().trimmed().isEmpty() || QFileInfo::exists(own.file)) return;
    IProgramOption* store = option.get();
    g_pendingOwnBook = PendingOwnBook{own.address, option, std::async(std::launch::async, [own, store] {
                                          MadeBook made;
                                          made.address =
                                              makeDefaultBook(store, own.file, own.address, own.caption, &made.error);
                                          return made;
                                      })};
}
