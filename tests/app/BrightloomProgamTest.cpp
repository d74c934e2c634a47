/*
 * Checks the program object through TTestProgam and small subclasses: what it answers from its
 * product definition, what it holds while it lives and what it lets go of at its end. The tests
 * build their own programs with NewProgram, so they can only affect each other through what lies
 * outside the object: the default locale, the lock file, the global Program() and the machine
 * registry. Those are restored or cleared by the test itself or by the program's destruction.
 * Ownership is proved by reference counts and live-object counts, so the scopes and the order of
 * declarations matter.
 */
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include "TestProgram.h"
#include "app/IdleScheduler.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"

namespace BrightloomProgamTestFile {

namespace {

// The least window that can register as main window. It has no account book, and only its identity
// is compared.
class TFakeWindow : public Implements<TInterfacedObject, IAccountBookWindow> {
public:
    ZELVO_CLASS(TFakeWindow)
    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return nullptr; }
};

// Counts how often it was ended.
class TLifeCounter : public Implements<TInterfacedObject, ILifeELement> {
public:
    ZELVO_CLASS(TLifeCounter)
    void RegisterLife(ILifeManager* manager) override { manager->Register(AsInterface()); }
    // The new count is also the result, so a first ending returns 1.
    int EndLife() override { return ++ended; }
    int ended = 0;
};

// A program that counts the upgrade wizards it was asked for.
class TWizardProgam : public TTestProgam {
public:
    ZELVO_CLASS(TWizardProgam)
    HRESULT ShowUpgradeWizard() override
    {
        // TTestProgam itself answers E_NOTIMPL here; the override counts the call and reports
        // success instead.
        ++wizards;
        return S_OK;
    }
    int wizards = 0;
};

}  // namespace

// Under the German default locale the comma is the decimal sign, so a parser that followed it
// would take "12,35" for 12.35. Text that is not wholly a number gives 0, not its leading part:
// "12.35a" is 0.
TEST(ProgramVersion, ReadInTheCLocaleWhateverTheUserLocale)
{
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"12.35", 12.35}, {"12", 12}, {" 12.35 ", 12.35}, {"0.5", 0.5},
        {"12,35", 0},  // a comma is no decimal point here
        {"abc", 0},    {"", 0},   {"12.35a", 0},
    };
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseVersionNumber(QString::fromUtf8(c.text)), Currency::fromDouble(c.expected));
    }
    // EXPECT does not leave the function, so this is reached after a failed case too. An ASSERT in
    // the loop would leave the German default to later tests.
    QLocale::setDefault(before);

    // A version text that is no number must still give a working program, with version zero.
    TProgConst notANumber = TestProgConst();
    notANumber.VersionText = QStringLiteral("beta");
    ComPtr<TTestProgam> program = NewProgram<TTestProgam>(notANumber);
    EXPECT_TRUE(program->GetVersionNumber().isZero());
    EXPECT_EQ(NewProgram<TTestProgam>()->GetVersionNumber(), Currency::fromDouble(12.35));
}

TEST(ProgramObject, AnswersTheProductDefinition)
{
    ComPtr<TTestProgam> program = NewProgram<TTestProgam>();
    const TProgConst c = TestProgConst();
    EXPECT_EQ(program->GetID(), c.ProgramIID);
    EXPECT_EQ(program->GetProgramIID(), c.ProgramIID);
    EXPECT_EQ(program->GetCaption(), c.ProductName);
    EXPECT_EQ(program->GetProductName(), c.ProductName);
    EXPECT_EQ(program->GetTypeCaption(), QStringLiteral("主程序"));
    EXPECT_TRUE(program->GetDescription().startsWith(QStringLiteral("Brightloom管理软件 之 测试产品， ")));
    EXPECT_EQ(program->GetRegistryRoot(), c.RegistryRoot);
    EXPECT_EQ(program->GetResourceLibName(), c.ResourceLibName);
    EXPECT_EQ(program->GetCompanyText(), c.CompanyText);
    // Only the end is compared: the folder is named after the class, and what precedes it is left
    // open.
    EXPECT_TRUE(program->GetDataDir().endsWith(QStringLiteral("/TTestProgam")));

    // One interface table: IProgram, IElement and IUniqueObject are one object.
    ComPtr<IUniqueObject> unique = query<IUniqueObject>(static_cast<IProgram*>(program.get()));
    // ASSERT, because the next lines dereference the pointer.
    ASSERT_TRUE(unique);
    EXPECT_EQ(unique->GetID(), c.ProgramIID);
    // Two interfaces of one object may have different addresses, so identity is asked of
    // SameObject and not of ==.
    EXPECT_TRUE(SameObject(unique.get(), static_cast<IProgram*>(program.get())));
}

TEST(ProgramObject, InstanceLockNamedAfterTheProgramIIDAndNoneWithoutOne)
{
    const TProgConst c = TestProgConst();
    const QString lockPath = RuntimeFolder() + QLatin1Char('/') + c.ProgramIID.toString() + QStringLiteral(".lock");
    {
        // This scope ends both programs before the file is looked for again. The second, which
        // holds no lock, is destroyed first.
        ComPtr<TTestProgam> program = NewProgram<TTestProgam>();
        EXPECT_TRUE(program->HoldsInstanceLock());
        EXPECT_TRUE(QFile::exists(lockPath));
        // A second run of the same program does without it and works all the same.
        ComPtr<TTestProgam> second = NewProgram<TTestProgam>();
        EXPECT_FALSE(second->HoldsInstanceLock());
        EXPECT_EQ(second->GetProductName(), c.ProductName);
    }
    EXPECT_FALSE(QFile::exists(lockPath));

    TProgConst noIID = c;
    noIID.ProgramIID = TGUID();
    // A null IID must not yield a lock named after the null GUID, or all products without an IID
    // would shut each other out.
    ComPtr<TTestProgam> program = NewProgram<TTestProgam>(noIID);
    EXPECT_FALSE(program->HoldsInstanceLock());
    EXPECT_FALSE(QFile::exists(RuntimeFolder() + QLatin1Char('/') + TGUID().toString() + QStringLiteral(".lock")));
    EXPECT_EQ(program->GetCaption(), c.ProductName);
    EXPECT_TRUE(program->GetID().isNull());
}

TEST(ProgramObject, MainWindowIsNilUntilItRegisters)
{
    ComPtr<TTestProgam> program = NewProgram<TTestProgam>();
    EXPECT_FALSE(program->GetMainWindow());

    ComPtr<IAccountBookWindow> window(new TFakeWindow);
    program->SetMainWindow(window.get());
    EXPECT_EQ(program->GetMainWindow().get(), window.get());
    // Passing nullptr takes the registration back.
    program->SetMainWindow(nullptr);
    EXPECT_FALSE(program->GetMainWindow());
}

TEST(ProgramObject, LinksOpenTheWizardOnlyWithTheSchemeInLowerCase)
{
    ComPtr<TWizardProgam> program = NewProgram<TWizardProgam>();
    TScopedProgram installed(program.get());
    plat::ScriptedMessageBoxes boxes;

    struct Case {
        const char* link;
        int wizards;
        int told;
    };
    // Only the scheme is bound to lower case: "zizorur:UPDATE" still opens the wizard,
    // "ZIZORUR:update" does nothing. The scheme must also stand at the very start, so the http
    // link is ignored without a message.
    const Case cases[] = {
        {"zizorur:update", 1, 0}, {"zizorur:UPDATE", 1, 0}, {"ZIZORUR:update", 0, 0}, {"Zizorur:update", 0, 0},
        {"http://zizorur:update", 0, 0},
        // An element path without a main window or an open book: the user
        // is told that no book is open.
        {"zizorur:{25B911A6-4205-4F55-83A7-79FFBE1C9815}", 0, 1},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        program->wizards = 0;
        // The wizard counter is reset for each case, but the box count runs on, so the difference
        // is compared. The empty link starts from the 1 box of the case before it and must leave
        // it at 1.
        const int asked = boxes.count();
        program->PopUpLinkClick(nullptr, QString::fromUtf8(c.link));
        EXPECT_EQ(program->wizards, c.wizards);
        EXPECT_EQ(boxes.count(), asked + c.told);
    }
}

TEST(ProgramObject, TheGlobalHoldsOneReferenceAndScopesRestoreThePrevious)
{
    EXPECT_EQ(Program(), nullptr);
    ComPtr<TTestProgam> outer = NewProgram<TTestProgam>();
    {
        TScopedProgram a(outer.get());
        EXPECT_EQ(Program(), static_cast<IProgram*>(outer.get()));
        // One reference is held by outer and one by the global.
        EXPECT_EQ(outer->RefCount(), 2);
        {
            ComPtr<TTestProgam> inner = NewProgram<TTestProgam>();
            // Declared after inner, so it is undone first: the global is back on outer before
            // inner's last reference goes.
            TScopedProgram b(inner.get());
            EXPECT_EQ(Program(), static_cast<IProgram*>(inner.get()));
        }
        EXPECT_EQ(Program(), static_cast<IProgram*>(outer.get()));
    }
    EXPECT_EQ(Program(), nullptr);
    EXPECT_EQ(outer->RefCount(), 1);
}

TEST(ProgramObject, DestructionEndsTheLifeManagersObjects)
{
    // Lives outside the scope, so its counts can still be read after the program is gone.
    ComPtr<TLifeCounter> registered(new TLifeCounter);
    {
        ComPtr<TTestProgam> program = NewProgram<TTestProgam>();
        // This reference is dropped before the program's, so it does not keep the manager alive
        // past the program's destruction.
        ComPtr<ILifeManager> manager = program->GetLifeManager();
        EXPECT_EQ(program->GetLifeManager().get(), manager.get());  // the one manager
        registered->RegisterLife(manager.get());
    }
    EXPECT_EQ(registered->ended, 1);
    // The manager let go of it.
    EXPECT_EQ(registered->RefCount(), 1);

    // Nothing made on first use was ever made: destruction leaves those steps out.
    const int before = plat::liveObjectCount();
    { ComPtr<TTestProgam> program = NewProgram<TTestProgam>(); }
    EXPECT_EQ(plat::liveObjectCount(), before);
}

namespace {
// An idle task working for the program: it counts on the program object.
class TProgramTask : public TIdleAdviseSink {
public:
    using TIdleAdviseSink::TIdleAdviseSink;
    ZELVO_CLASS(TProgramTask)

protected:
    int32_t DoStep(int32_t) override { return 0; }
};

// Owns a task whose references are counted on the program itself. The task is therefore a plain
// pointer deleted in the destructor: a counted pointer to it would be a reference of the program
// to itself, and the program would never be destroyed.
class TProgamWithTask : public TTestProgam {
public:
    TProgamWithTask() : m_task(new TProgramTask(AsInterface())) {}
    ~TProgamWithTask() override { delete m_task; }
    ZELVO_CLASS(TProgamWithTask)
    IIdleAdviseSink* Task() { return m_task; }

private:
    TProgramTask* m_task;
};
}  // namespace

TEST(ProgramObject, EndRunLetsGoOfTheProgramsOwnIdleTasks)
{
    // Not counted, so that only the queued task keeps the program alive after the scope.
    TProgamWithTask* raw = nullptr;
    {
        ComPtr<TProgamWithTask> program = NewProgram<TProgamWithTask>();
        raw = program.get();
        program->AddIdleTask(program->Task());
        EXPECT_TRUE(program->IdleScheduler()->IsTimerEnabled());
    }
    // Still alive: its queued task counts on it.
    EXPECT_EQ(plat::liveObjectCount(QStringLiteral("TProgamWithTask")), 1);
    // EndRun drops the queued task and with it the last other reference. Without this one the
    // program would be destroyed inside the call and the next line would read freed memory.
    raw->AddRef();
    raw->EndRun();
    EXPECT_FALSE(raw->IdleScheduler()->IsTimerEnabled());
    raw->Release();
    EXPECT_EQ(plat::liveObjectCount(QStringLiteral("TProgamWithTask")), 0);
}

TEST(ProgramObject, RemovingATaskBeforeAnyWasAddedDoesNothing)
{
    ComPtr<TTestProgam> program = NewProgram<TTestProgam>();
    ComPtr<TTestProgam> other = NewProgram<TTestProgam>();
    // The task counts on other, not on program, so a release for a task that was never queued
    // would show in other's count, which must stay 1.
    TProgramTask task(other->AsInterface());
    program->RemoveIdleTask(&task);
    EXPECT_EQ(other->RefCount(), 1);
}

TEST(ProgramObject, DatabaseLoginComesFromTheMachineSettingAlone)
{
    ComPtr<TTestProgam> program = NewProgram<TTestProgam>();
    plat::Registry machine(plat::RegistryHive::LocalMachine);
    // Clears what an earlier run may have left, for instance one that stopped at an ASSERT before
    // the deletion at the end.
    machine.deleteKey(TestProgConst().RegistryRoot + QStringLiteral("\\Database"));
    // Filled beforehand, so that the empty strings below prove that a failed call clears both.
    QString login = QStringLiteral("x"), password = QStringLiteral("y");
    // Nothing is built in: without the setting there is no login at all.
    EXPECT_FALSE(program->GetDatabaseLogin(login, password));
    EXPECT_TRUE(login.isEmpty());
    EXPECT_TRUE(password.isEmpty());

    ASSERT_TRUE(machine.openKey(TestProgConst().RegistryRoot + QStringLiteral("\\Database"), true));
    ASSERT_TRUE(machine.writeString(QStringLiteral("Password"), QStringLiteral("site-secret")));
    EXPECT_FALSE(program->GetDatabaseLogin(login, password));  // a password alone is no login
    ASSERT_TRUE(machine.writeString(QStringLiteral("Login"), QStringLiteral("site")));
    EXPECT_TRUE(program->GetDatabaseLogin(login, password));
    EXPECT_EQ(login, QStringLiteral("site"));
    EXPECT_EQ(password, QStringLiteral("site-secret"));
    EXPECT_EQ(program->DatabaseLoginSettingText(), TestProgConst().RegistryRoot + QStringLiteral("\\Database\\Login"));
    machine.deleteKey(TestProgConst().RegistryRoot + QStringLiteral("\\Database"));
}

TEST(ProgramObject, ServicesOfLaterLayersAnswerNothingYet)
{
    ComPtr<TTestProgam> program = NewProgram<TTestProgam>();
    EXPECT_EQ(program->ShowAbout(), E_NOTIMPL);
    EXPECT_EQ(program->ShowOptions(), E_NOTIMPL);
    EXPECT_EQ(program->ShowUpgradeWizard(), E_NOTIMPL);
    EXPECT_FALSE(program->GetImageListManager());
    EXPECT_FALSE(program->GetImageListManagerEx(nullptr));
    EXPECT_FALSE(program->OpenAccountBookInfo(QStringLiteral("SRV:host|db"), nullptr));
    ComPtr<IAccountBookInfoElement> info;
    ComPtr<ISqlAccountBookElement> book;
    ComPtr<IAccountElement> user;
    QString name;
    // S_OK does not mean that somebody logged in: the user stays null, so callers have to look at
    // it as well.
    EXPECT_EQ(program->ShowLogin(info, book, name, user), S_OK);
    EXPECT_FALSE(user);
    EXPECT_EQ(program->CreateInterfaceList()->Count(), 0);
    // The text stays a string even where it would read as a number.
    EXPECT_EQ(program->StrToVariant(QStringLiteral("12")).type(), VarType::String);
}

TEST(ProgramObject, OneComputerWhoseDescriptionThePassThroughsGive)
{
    ComPtr<TTestProgam> program = NewProgram<TTestProgam>();
    ComPtr<IComputer> computer = program->GetComputer();
    ASSERT_TRUE(computer);
    // Asking again gives the same object, not an equal one.
    EXPECT_EQ(program->GetComputer().get(), computer.get());
    EXPECT_EQ(program->GetCPUText(), computer->GetCPUText());
    EXPECT_EQ(program->GetComputerName(), computer->GetComputerName());
}

}  // namespace BrightloomProgamTestFile
