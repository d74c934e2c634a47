/*
 * Checks that the option store keeps settings across instances, divides them between a per-user
 * and a machine-wide file, and leaves the caller's variables alone when nothing is stored. The
 * fixture points the environment at a temporary folder before a test body builds its store, so a
 * test starts with empty files. Some tests go beneath the store, through plat::Registry or
 * plat::IniFile, to plant values or to see which file received them. The last test covers the
 * global store, which is shared by the whole process.
 */
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/Option.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"

namespace OptionTestFile {

namespace {

// Key that the stores here are opened on; tests that reach the registry or the files directly
// append their subkeys to it.
const QString kRoot = QStringLiteral("SOFTWARE\\Brightloom\\Zelvo\\12");

// A fresh user profile and machine folder per test: the option store finds
// its files through the environment, as in the program.
class TOptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old values must be read before the calls below replace them, because TearDown
        // restores the environment from this list.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "ZELVO_MACHINE_CONFIG"}) m_saved.append({name, qgetenv(name)});
        qputenv("HOME", m_dir.filePath(QStringLiteral("home")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("home/.config")).toUtf8());
        setMachineFolder(m_dir.filePath(QStringLiteral("machine")));
    }
    void TearDown() override
    {
        for (const auto& [name, value] : m_saved) qputenv(name, value);
    }
    void setMachineFolder(const QString& folder) { qputenv("ZELVO_MACHINE_CONFIG", folder.toUtf8()); }
    // A machine folder nobody can create, whoever runs the test.
    void lockMachineFolder()
    {
        // A plain file stands where a parent folder would be needed, so creating the folder
        // beneath it fails even for an administrator, whom file permissions alone would not stop.
        QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        setMachineFolder(m_dir.filePath(QStringLiteral("blocker/machine")));
    }

    // Removed with its contents when the fixture is destroyed, which happens after each test.
    QTemporaryDir m_dir;
    QList<std::pair<const char*, QByteArray>> m_saved;
};

}  // namespace

// Getters with a return value give a built-in default, while those that fill an argument leave it
// as it was. The arguments therefore start with recognisable values instead of empty ones: an
// overwritten 77 or "as was" would show.
TEST_F(TOptionTest, FreshProfileGivesTheDefaults)
{
    TOption option(kRoot);
    EXPECT_EQ(option.GetCurrentPageIndex(), 0);
    EXPECT_EQ(option.GetCurrentSearchPageIndex(), -1);
    EXPECT_TRUE(option.GetPrintFoot());
    EXPECT_TRUE(option.GetPrintPageSum());

    QString home = QStringLiteral("caller's");
    option.GetHomePage(home);
    EXPECT_EQ(home, QStringLiteral("caller's"));

    TPrintMargins margins{1, 2, 3, 4};
    EXPECT_FALSE(option.GetPrintMargins(margins));
    EXPECT_EQ(margins.Left, 1);
    EXPECT_EQ(margins.Bottom, 4);

    QString text = QStringLiteral("as was");
    int mask = 77;
    QString snPre = QStringLiteral("pre");
    int style = 5;
    EXPECT_FALSE(option.ReadColumnOption(QStringLiteral("TWareCollection"), text));
    EXPECT_FALSE(option.ReadHoldParam(QStringLiteral("TInStoreVoucher"), mask));
    EXPECT_FALSE(option.ReadAutoSNRule(QStringLiteral("TWareElement"), snPre, style));
    EXPECT_EQ(text, QStringLiteral("as was"));
    EXPECT_EQ(mask, 77);
    EXPECT_EQ(snPre, QStringLiteral("pre"));
    EXPECT_EQ(style, 5);
    // Deleting a layout that was never stored also counts as success, so 0 does not tell whether
    // anything was there.
    EXPECT_EQ(option.DeleteColumnOption(QStringLiteral("TWareCollection")), 0);
}

// The written numbers and switches differ from the defaults of a fresh profile (0, -1, true,
// true), so a lost write cannot pass unnoticed.
TEST_F(TOptionTest, ValuesSurviveARestartOfTheStore)
{
    {
        // The inner block destroys this store before the next one is opened, so the values read
        // below must come from the files and not from the object's memory.
        TOption option(kRoot);
        option.SetCurrentPageIndex(3);
        option.SetCurrentSearchPageIndex(0);
        option.SetHomePage(QStringLiteral("zizorur:{A}.items[{B}]"));
        option.SetPrintFoot(false);
        option.SetPrintPageSum(false);
        // Line breaks, Chinese characters, an ampersand and angle brackets have to come back
        // unchanged from the settings file.
        option.WriteColumnOption(QStringLiteral("TWareCollection"),
                                 QStringLiteral("<Captions>名称\r\n数量 & 单价</Captions>\r\n<VisibleSet>-1</VisibleSet>"));
        // The top bit is set, so the value is negative as an int; it must come back with the same
        // sign and bits.
        option.WriteHoldParam(QStringLiteral("TInStoreVoucher"), int(0x80000001u));
        option.WriteAutoSNRule(QStringLiteral("TWareElement"), QStringLiteral("SN-"), 2);
        option.WritePrintTitle(QStringLiteral("TCellsetOP"), QString());
    }
    TOption option(kRoot);
    EXPECT_EQ(option.GetCurrentPageIndex(), 3);
    EXPECT_EQ(option.GetCurrentSearchPageIndex(), 0);
    QString home;
    option.GetHomePage(home);  // written as "Homepage", read as "HomePage"
    EXPECT_EQ(home, QStringLiteral("zizorur:{A}.items[{B}]"));
    EXPECT_FALSE(option.GetPrintFoot());
    EXPECT_FALSE(option.GetPrintPageSum());
    QString text;
    // The name is in lower case although it was written in mixed case: lookup ignores case.
    ASSERT_TRUE(option.ReadColumnOption(QStringLiteral("twarecollection"), text));
    EXPECT_EQ(text, QStringLiteral("<Captions>名称\r\n数量 & 单价</Captions>\r\n<VisibleSet>-1</VisibleSet>"));
    int mask = 0;
    ASSERT_TRUE(option.ReadHoldParam(QStringLiteral("TInStoreVoucher"), mask));
    EXPECT_EQ(mask, int(0x80000001u));
    QString snPre;
    int style = 0;
    ASSERT_TRUE(option.ReadAutoSNRule(QStringLiteral("TWareElement"), snPre, style));
    EXPECT_EQ(snPre, QStringLiteral("SN-"));
    EXPECT_EQ(style, 2);

    plat::Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(kRoot + QStringLiteral("\\PrintTitle")));
    EXPECT_EQ(reg.readString(QStringLiteral("TCellsetOP")), QString());  // an empty title is written
}

// Both files are opened directly, because reading through the store would not reveal which of them
// holds a value. The full key path serves as the section name.
TEST_F(TOptionTest, PrintSwitchesAreMachineWideAndTheRestPerUser)
{
    TOption option(kRoot);
    option.SetPrintFoot(false);
    option.SetCurrentPageIndex(2);
    const plat::RegistryFiles files = plat::RegistryFiles::standard();
    // Stops the test if the machine file does not lie in the temporary folder, before anything is
    // concluded from its contents.
    ASSERT_TRUE(files.machine.startsWith(m_dir.filePath(QStringLiteral("machine"))));
    plat::IniFile machine(files.machine), user(files.user);
    EXPECT_TRUE(machine.valueExists(kRoot + QStringLiteral("\\PrintOption"), QStringLiteral("PrintFoot")));
    EXPECT_FALSE(user.valueExists(kRoot + QStringLiteral("\\PrintOption"), QStringLiteral("PrintFoot")));
    EXPECT_TRUE(user.valueExists(kRoot + QStringLiteral("\\Desktop"), QStringLiteral("CurrentPageIndex")));
    EXPECT_FALSE(machine.sectionExists(kRoot + QStringLiteral("\\Desktop")));

    // Another user of the machine (another home) sees the switch, not the page.
    qputenv("HOME", m_dir.filePath(QStringLiteral("other")).toUtf8());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("other/.config")).toUtf8());
    // Built only after the environment has changed, so that it works with the other user's
    // profile. The page index falls back to 0 there, although the first user stored 2.
    TOption other(kRoot);
    EXPECT_FALSE(other.GetPrintFoot());
    EXPECT_EQ(other.GetCurrentPageIndex(), 0);
}

// The folder is blocked before the store is built. The switch that was set must still read back as
// false, and the untouched one keeps its default, true.
TEST_F(TOptionTest, PrintSwitchesStickForAUserWhoCannotWriteTheMachineFile)
{
    lockMachineFolder();
    TOption option(kRoot);
    option.SetPrintPageSum(false);
    EXPECT_FALSE(option.GetPrintPageSum());
    EXPECT_TRUE(option.GetPrintFoot());
}

TEST_F(TOptionTest, DeletedColumnLayoutIsGone)
{
    TOption option(kRoot);
    option.WriteColumnOption(QStringLiteral("TWareCollection"), QStringLiteral("x"));
    option.WriteColumnOption(QStringLiteral("TCustCollection"), QStringLiteral("y"));
    // The return value is 0 for a missing layout too, so the reads below are what prove the
    // deletion, and that the neighbouring layout survived.
    EXPECT_EQ(option.DeleteColumnOption(QStringLiteral("TWareCollection")), 0);
    QString text;
    EXPECT_FALSE(option.ReadColumnOption(QStringLiteral("TWareCollection"), text));
    EXPECT_TRUE(option.ReadColumnOption(QStringLiteral("TCustCollection"), text));
}

// One stored margin is enough for a true result, and each margin is then taken or left on its own.
// Left and Top become 15 and 20, while Right and Bottom keep the caller's 3 and 4. The lower-case
// "top" is found as well.
TEST_F(TOptionTest, PartialMarginsKeepTheCallersOthers)
{
    plat::Registry reg;
    ASSERT_TRUE(reg.openKey(kRoot + QStringLiteral("\\PrintOption\\MarginMM"), true));
    reg.writeInteger(QStringLiteral("Left"), 15);
    reg.writeInteger(QStringLiteral("top"), 20);
    TPrintMargins margins{1, 2, 3, 4};
    EXPECT_TRUE(TOption(kRoot).GetPrintMargins(margins));
    EXPECT_EQ(margins.Left, 15);
    EXPECT_EQ(margins.Top, 20);
    EXPECT_EQ(margins.Right, 3);
    EXPECT_EQ(margins.Bottom, 4);
}

// The result tells whether the rule's key exists, not whether it holds values. A caller can get
// true with both arguments untouched, so they need sensible values beforehand.
TEST_F(TOptionTest, SerialNumberRuleKeyWithoutValuesKeepsTheArguments)
{
    plat::Registry reg;
    ASSERT_TRUE(reg.openKey(kRoot + QStringLiteral("\\AutoSNRule\\TWareElement"), true));
    QString snPre = QStringLiteral("kept");
    int style = 9;
    EXPECT_TRUE(TOption(kRoot).ReadAutoSNRule(QStringLiteral("TWareElement"), snPre, style));
    EXPECT_EQ(snPre, QStringLiteral("kept"));
    EXPECT_EQ(style, 9);
}

// The global pointer must be null on entry, so no other test in the same process may leave a store
// behind. SetOption takes ownership, and Option() only lends the pointer; passing null at the end
// leaves the global empty again.
TEST_F(TOptionTest, TheGlobalStore)
{
    ASSERT_EQ(Option(), nullptr);
    SetOption(std::make_unique<TOption>(kRoot));
    ASSERT_NE(Option(), nullptr);
    EXPECT_EQ(Option()->Root(), kRoot);
    SetOption(nullptr);
    EXPECT_EQ(Option(), nullptr);
}

}  // namespace OptionTestFile
