#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/IniFile.h"
#include "platform/PrivateFolder.h"
#include "platform/Registry.h"

namespace RegistryTestFile {

using namespace plat;

namespace {

const QString kRoot = QStringLiteral("SOFTWARE\\Brightloom\\Zelvo\\12");

// Private user and machine files per test, so tests neither see each other's
// values nor depend on order.
class RegistryTest : public ::testing::Test {
protected:
    RegistryFiles files() const
    {
        return {m_dir.filePath(QStringLiteral("user/registry.ini")), m_dir.filePath(QStringLiteral("machine/registry.ini")),
                m_dir.filePath(QStringLiteral("user/registry-machine.ini"))};
    }
    // A machine folder that nobody can create: its parent is a plain file.
    // (Permissions would not stop a test run as root.)
    RegistryFiles filesWithLockedMachine() const
    {
        QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
        if (!blocker.exists()) {
            blocker.open(QIODevice::WriteOnly);
            blocker.close();
        }
        RegistryFiles f = files();
        f.machine = m_dir.filePath(QStringLiteral("blocker/machine/registry.ini"));
        return f;
    }
    QString path(const QString& rel) const { return m_dir.filePath(rel); }

    QTemporaryDir m_dir;
};

// Values whose text a plain INI file would mangle.
const QString kHostileTexts[] = {
    QString(),
    QStringLiteral("plain"),
    QStringLiteral("line1\r\nline2\r\n"),
    QStringLiteral("a=b;c"),
    QStringLiteral("; looks like a comment"),
    QStringLiteral("[Section]"),
    QStringLiteral("\"quoted\""),
    QStringLiteral("  leading and trailing blanks  "),
    QStringLiteral("back\\slash\\"),
    QStringLiteral("tab\there"),
    QStringLiteral("\\x41 \\n not an escape"),
    QStringLiteral("中文 密码 ，。"),
    QStringLiteral("<AbsoluteIndexSequence>0\r\n1</AbsoluteIndexSequence>"),
    QString(QChar(1)) + QStringLiteral("control") + QChar(0x7F),
};

}  // namespace

TEST_F(RegistryTest, StringValuesRoundTripAcrossARestart)
{
    {
        Registry reg(RegistryHive::CurrentUser, files());
        ASSERT_TRUE(reg.openKey(kRoot + QStringLiteral("\\Values"), true));
        int i = 0;
        for (const QString& text : kHostileTexts) EXPECT_TRUE(reg.writeString(QStringLiteral("v%1").arg(i++), text));
    }
    // A new store reads the files afresh, as the next run of the program does.
    Registry reg(RegistryHive::CurrentUser, files());
    ASSERT_TRUE(reg.openKeyReadOnly(kRoot + QStringLiteral("\\Values")));
    int i = 0;
    for (const QString& text : kHostileTexts) {
        const auto v = reg.readString(QStringLiteral("v%1").arg(i++));
        ASSERT_TRUE(v.has_value()) << i;
        EXPECT_EQ(*v, text) << i;
    }
}

TEST_F(RegistryTest, HostileValueNamesRoundTrip)
{
    Registry reg(RegistryHive::CurrentUser, files());
    ASSERT_TRUE(reg.openKey(kRoot + QStringLiteral("\\Names"), true));
    int i = 0;
    for (const QString& name : kHostileTexts) EXPECT_TRUE(reg.writeInteger(name, i++));
    Registry again(RegistryHive::CurrentUser, files());
    ASSERT_TRUE(again.openKeyReadOnly(kRoot + QStringLiteral("\\Names")));
    i = 0;
    for (const QString& name : kHostileTexts) EXPECT_EQ(again.readInteger(name), i++) << name.toStdString();
    EXPECT_EQ(again.valueNames().size(), qsizetype(std::size(kHostileTexts)));
}

TEST_F(RegistryTest, TypedValuesKeepTheirType)
{
    Registry reg(RegistryHive::CurrentUser, files());
    ASSERT_TRUE(reg.openKey(kRoot, true));
    const QByteArray bytes("\x00\xff\x10 a", 5);
    reg.writeInteger(QStringLiteral("Int"), -1);
    reg.writeInteger(QStringLiteral("Max"), 0x7FFFFFFF);
    reg.writeBinary(QStringLiteral("Bin"), bytes);
    reg.writeBinary(QStringLiteral("Empty"), QByteArray());
    reg.writeString(QStringLiteral("Str"), QStringLiteral("dword:00000001"));
    reg.writeBool(QStringLiteral("Flag"), true);

    Registry r(RegistryHive::CurrentUser, files());
    ASSERT_TRUE(r.openKeyReadOnly(kRoot));
    EXPECT_EQ(r.readInteger(QStringLiteral("Int")), -1);
    EXPECT_EQ(r.readInteger(QStringLiteral("Max")), 0x7FFFFFFF);
    EXPECT_EQ(r.readBinary(QStringLiteral("Bin")), bytes);
    EXPECT_EQ(r.readBinary(QStringLiteral("Empty")), QByteArray());
    // A string that looks like an integer stays a string.
    EXPECT_EQ(r.readString(QStringLiteral("Str")), QStringLiteral("dword:00000001"));
    EXPECT_EQ(r.valueType(QStringLiteral("Str")), RegistryValueType::String);
    EXPECT_EQ(r.readBool(QStringLiteral("Flag")), true);
    // Asking for another type gives nothing, as it raises nothing.
    EXPECT_FALSE(r.readInteger(QStringLiteral("Str")).has_value());
    EXPECT_FALSE(r.readString(QStringLiteral("Int")).has_value());
    EXPECT_FALSE(r.readString(QStringLiteral("Missing")).has_value());
    EXPECT_EQ(r.valueType(QStringLiteral("Missing")), RegistryValueType::None);
}

TEST_F(RegistryTest, NamesCompareWithoutCase)
{
    Registry reg(RegistryHive::CurrentUser, files());
    ASSERT_TRUE(reg.openKey(kRoot + QStringLiteral("\\Desktop"), true));
    reg.writeString(QStringLiteral("Homepage"), QStringLiteral("zizorur:x"));
    reg.writeString(QStringLiteral("HOMEPAGE"), QStringLiteral("zizorur:y"));  // same value

    Registry r(RegistryHive::CurrentUser, files());
    ASSERT_TRUE(r.openKeyReadOnly(QStringLiteral("software\\BRIGHTLOOM\\zelvo\\12\\desktop")));
    EXPECT_EQ(r.readString(QStringLiteral("HomePage")), QStringLiteral("zizorur:y"));
    EXPECT_EQ(r.valueNames(), QStringList{QStringLiteral("Homepage")});  // keeps its first spelling
}

TEST_F(RegistryTest, KeysExistOnceCreatedAndParentsWithThem)
{
    Registry reg(RegistryHive::CurrentUser, files());
    EXPECT_FALSE(reg.openKeyReadOnly(kRoot + QStringLiteral("\\PrintOption\\MarginMM")));
    EXPECT_FALSE(reg.hasCurrentKey());
    ASSERT_TRUE(reg.openKey(QStringLiteral("\\") + kRoot + QStringLiteral("\\PrintOption\\MarginMM\\"), true));
    EXPECT_EQ(reg.currentPath(), kRoot + QStringLiteral("\\PrintOption\\MarginMM"));
    EXPECT_TRUE(reg.keyExists(kRoot + QStringLiteral("\\PrintOption\\MarginMM")));  // without values
    EXPECT_TRUE(reg.keyExists(kRoot + QStringLiteral("\\PrintOption")));
    EXPECT_FALSE(reg.keyExists(kRoot + QStringLiteral("\\Print")));  // a prefix is not a parent

    reg.openKey(kRoot + QStringLiteral("\\PrintOption\\Paper"), true);
    reg.openKeyReadOnly(kRoot + QStringLiteral("\\PrintOption"));
    EXPECT_EQ(reg.keyNames(), (QStringList{QStringLiteral("MarginMM"), QStringLiteral("Paper")}));

    EXPECT_TRUE(reg.deleteKey(kRoot + QStringLiteral("\\printoption")));
    EXPECT_FALSE(reg.keyExists(kRoot + QStringLiteral("\\PrintOption\\MarginMM")));
    EXPECT_FALSE(reg.hasCurrentKey());  // the open key went with it
}

TEST_F(RegistryTest, DeletedValuesStayDeleted)
{
    Registry reg(RegistryHive::CurrentUser, files());
    ASSERT_TRUE(reg.openKey(kRoot + QStringLiteral("\\ColumnOption"), true));
    reg.writeString(QStringLiteral("TWareCollection"), QStringLiteral("x"));
    EXPECT_TRUE(reg.deleteValue(QStringLiteral("twarecollection")));
    Registry r(RegistryHive::CurrentUser, files());
    ASSERT_TRUE(r.openKeyReadOnly(kRoot + QStringLiteral("\\ColumnOption")));
    EXPECT_FALSE(r.valueExists(QStringLiteral("TWareCollection")));
}

TEST_F(RegistryTest, WritesNeedAnOpenKey)
{
    Registry reg(RegistryHive::CurrentUser, files());
    EXPECT_FALSE(reg.writeString(QStringLiteral("x"), QStringLiteral("y")));
    EXPECT_FALSE(QFile::exists(files().user));
}

TEST_F(RegistryTest, DataBecomesOneKeySegment)
{
    const QString addresses[] = {
        QStringLiteral("SRV:db.example,1433|Zelvo12Data"),
        QStringLiteral("LITE:C:\\Books\\Main.db"),
        QStringLiteral("LITE:/home/u/100%.db"),
        QStringLiteral("line\r\nbreak"),
        QString(),
        QStringLiteral("%"),
        QStringLiteral("%41"),
    };
    Registry reg(RegistryHive::LocalMachine, files());
    for (const QString& address : addresses) {
        const QString segment = Registry::encodeKeySegment(address);
        EXPECT_FALSE(segment.contains(u'\\')) << address.toStdString();
        EXPECT_FALSE(segment.isEmpty());
        EXPECT_EQ(Registry::decodeKeySegment(segment), address);
        ASSERT_TRUE(reg.openKey(kRoot + QStringLiteral("\\AccountBook\\") + segment, true));
        reg.writeString(QStringLiteral("UNC"), address);
    }
    ASSERT_TRUE(reg.openKeyReadOnly(kRoot + QStringLiteral("\\AccountBook")));
    const QStringList keys = reg.keyNames();
    ASSERT_EQ(keys.size(), qsizetype(std::size(addresses)));
    for (const QString& key : keys) {
        Registry r(RegistryHive::LocalMachine, files());
        ASSERT_TRUE(r.openKeyReadOnly(kRoot + QStringLiteral("\\AccountBook\\") + key));
        EXPECT_EQ(r.readString(QStringLiteral("UNC")), Registry::decodeKeySegment(key));
    }
}

TEST_F(RegistryTest, HivesAreSeparateFiles)
{
    Registry user(RegistryHive::CurrentUser, files());
    Registry machine(RegistryHive::LocalMachine, files());
    ASSERT_TRUE(user.openKey(kRoot, true));
    ASSERT_TRUE(machine.openKey(kRoot, true));
    user.writeString(QStringLiteral("Where"), QStringLiteral("user"));
    machine.writeString(QStringLiteral("Where"), QStringLiteral("machine"));
    EXPECT_EQ(user.readString(QStringLiteral("Where")), QStringLiteral("user"));
    EXPECT_EQ(machine.readString(QStringLiteral("Where")), QStringLiteral("machine"));
    EXPECT_TRUE(IniFile(files().machine).valueExists(kRoot, QStringLiteral("Where")));
    EXPECT_FALSE(QFile::exists(files().machineFallback));
}

TEST_F(RegistryTest, MachineWritesFallBackToTheUserWhenTheMachineFileIsLocked)
{
    const RegistryFiles blocked = filesWithLockedMachine();
    Registry user(RegistryHive::LocalMachine, blocked);
    ASSERT_TRUE(user.openKey(kRoot + QStringLiteral("\\PrintOption"), true));
    EXPECT_TRUE(user.writeBool(QStringLiteral("PrintFoot"), false));
    EXPECT_EQ(user.readBool(QStringLiteral("PrintFoot")), false);
    EXPECT_FALSE(QFile::exists(blocked.machine));
    EXPECT_EQ(IniFile(blocked.machineFallback)
                  .readString(kRoot + QStringLiteral("\\PrintOption"), QStringLiteral("PrintFoot")),
              QStringLiteral("dword:00000000"));
    // The user's own file is not touched: the value is still a machine value.
    EXPECT_FALSE(QFile::exists(blocked.user));

    // Without the fallback the write fails and changes nothing, as on Windows.
    Registry strict(RegistryHive::LocalMachine, blocked);
    strict.setMachineFallback(false);
    ASSERT_TRUE(strict.openKey(kRoot + QStringLiteral("\\PrintOption"), true));
    EXPECT_FALSE(strict.writeBool(QStringLiteral("PrintFoot"), true));
    EXPECT_EQ(strict.readBool(QStringLiteral("PrintFoot")), false);
    EXPECT_FALSE(strict.openKey(kRoot + QStringLiteral("\\Update"), true));
}

TEST_F(RegistryTest, UserFallbackShadowsTheMachineFileUntilTheMachineIsWritten)
{
    const RegistryFiles f = files();
    Registry admin(RegistryHive::LocalMachine, f);
    ASSERT_TRUE(admin.openKey(kRoot + QStringLiteral("\\PrintOption"), true));
    admin.writeBool(QStringLiteral("PrintFoot"), true);
    admin.writeBool(QStringLiteral("PrintPageSum"), true);

    // The user's write is refused by the machine file and lands in his fallback.
    RegistryFiles refused = f;
    refused.machine = filesWithLockedMachine().machine;
    Registry blockedUser(RegistryHive::LocalMachine, refused);
    ASSERT_TRUE(blockedUser.openKey(kRoot + QStringLiteral("\\PrintOption"), true));
    ASSERT_TRUE(blockedUser.writeBool(QStringLiteral("PrintFoot"), false));

    // Reading the machine file, he sees his own choice and the machine's for the rest...
    Registry user(RegistryHive::LocalMachine, f);
    ASSERT_TRUE(user.openKeyReadOnly(kRoot + QStringLiteral("\\PrintOption")));
    EXPECT_EQ(user.readBool(QStringLiteral("PrintFoot")), false);
    EXPECT_EQ(user.readBool(QStringLiteral("PrintPageSum")), true);
    // ...until a write of his reaches the machine file.
    ASSERT_TRUE(user.writeBool(QStringLiteral("PrintFoot"), true));
    EXPECT_EQ(user.readBool(QStringLiteral("PrintFoot")), true);
    EXPECT_FALSE(IniFile(f.machineFallback).valueExists(kRoot + QStringLiteral("\\PrintOption"), QStringLiteral("PrintFoot")));
}

TEST_F(RegistryTest, StandardFilesFollowTheEnvironment)
{
    const QByteArray old = qgetenv("ZELVO_MACHINE_CONFIG");
    qputenv("ZELVO_MACHINE_CONFIG", path(QStringLiteral("etc")).toUtf8());
    const RegistryFiles f = RegistryFiles::standard();
    EXPECT_EQ(f.machine, path(QStringLiteral("etc/registry.ini")));
    EXPECT_TRUE(f.user.endsWith(QStringLiteral("/Zelvo/registry.ini")));
    EXPECT_NE(f.user, f.machineFallback);
    qunsetenv("ZELVO_MACHINE_CONFIG");
    EXPECT_TRUE(RegistryFiles::standard().machine.startsWith(QStringLiteral("/etc/")));
    qputenv("ZELVO_MACHINE_CONFIG", old);
}

// ---------------------------------------------------------------------------
// IniFile ("option.Ini")

TEST_F(RegistryTest, IniFileKeepsAnyKeyAndValueText)
{
    IniFile ini(path(QStringLiteral("data/option.Ini")));
    int i = 0;
    for (const QString& text : kHostileTexts) {
        ASSERT_TRUE(ini.writeString(QStringLiteral("UNCList"), text, QStringLiteral("caption %1 ").arg(i++) + text));
    }
    IniFile again(path(QStringLiteral("data/option.Ini")));
    const QStringList keys = again.keyNames(QStringLiteral("unclist"));
    ASSERT_EQ(keys.size(), qsizetype(std::size(kHostileTexts)));
    i = 0;
    for (const QString& text : kHostileTexts) {
        EXPECT_EQ(keys[i], text);
        EXPECT_EQ(again.readString(QStringLiteral("UNCLIST"), text), QStringLiteral("caption %1 ").arg(i) + text);
        ++i;
    }
}

TEST_F(RegistryTest, IniFileReadsWindowsText)
{
    QFile f(path(QStringLiteral("option.Ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBF; comment\r\n[FmMainPostion]\r\n  IsMax = 0 \r\nLeft=12\r\nleft=99\r\nTop=0x10\r\nRight=abc\r\n"
            "Caption=\"quoted\"\r\n\r\n[TastBar]\r\nisHide=1\r\nnoequals\r\n[UNCList]\r\nSRV:h|db=账套\r\n");
    f.close();
    IniFile ini(f.fileName());
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("fmmainpostion")));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("UNCList2")));
    EXPECT_EQ(ini.readBool(QStringLiteral("FmMainPostion"), QStringLiteral("IsMax"), true), false);
    EXPECT_EQ(ini.readInteger(QStringLiteral("FmMainPostion"), QStringLiteral("Left")), 12);  // the first one counts
    EXPECT_EQ(ini.readInteger(QStringLiteral("FmMainPostion"), QStringLiteral("Top")), 16);
    EXPECT_EQ(ini.readInteger(QStringLiteral("FmMainPostion"), QStringLiteral("Right"), 800), 800);
    EXPECT_EQ(ini.readInteger(QStringLiteral("FmMainPostion"), QStringLiteral("Bottom"), 480), 480);
    EXPECT_EQ(ini.readString(QStringLiteral("FmMainPostion"), QStringLiteral("Caption")), QStringLiteral("quoted"));
    EXPECT_TRUE(ini.readBool(QStringLiteral("TastBar"), QStringLiteral("IsHide")));
    EXPECT_EQ(ini.keyNames(QStringLiteral("TastBar")), QStringList{QStringLiteral("isHide")});
    EXPECT_EQ(ini.readString(QStringLiteral("UNCList"), QStringLiteral("SRV:h|db")), QStringLiteral("账套"));

    // A write keeps the rest and replaces in place.
    ASSERT_TRUE(ini.writeBool(QStringLiteral("TastBar"), QStringLiteral("IsHide"), false));
    EXPECT_FALSE(ini.readBool(QStringLiteral("tastbar"), QStringLiteral("ishide"), true));
    EXPECT_EQ(ini.keyNames(QStringLiteral("TastBar")), QStringList{QStringLiteral("isHide")});
    EXPECT_EQ(ini.readString(QStringLiteral("UNCList"), QStringLiteral("srv:H|DB")), QStringLiteral("账套"));
}

TEST_F(RegistryTest, IniFileDeletesKeysAndSections)
{
    IniFile ini(path(QStringLiteral("option.Ini")));
    ini.writeString(QStringLiteral("UNCList"), QStringLiteral("a"), QStringLiteral("1"));
    ini.writeString(QStringLiteral("UNCList"), QStringLiteral("b"), QStringLiteral("2"));
    ini.writeString(QStringLiteral("UNCList"), QStringLiteral("A"), QStringLiteral("3"));  // replaces "a"
    EXPECT_EQ(ini.keyNames(QStringLiteral("UNCList")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(ini.readString(QStringLiteral("UNCList"), QStringLiteral("a")), QStringLiteral("3"));
    ASSERT_TRUE(ini.deleteKey(QStringLiteral("UNCList"), QStringLiteral("B")));
    EXPECT_EQ(ini.keyNames(QStringLiteral("UNCList")), QStringList{QStringLiteral("a")});
    ASSERT_TRUE(ini.eraseSection(QStringLiteral("unclist")));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("UNCList")));
}

// Writing back what a file holds already (the same user name at every
// log-in) leaves the file alone: it is neither rewritten nor locked, so such
// a write succeeds at once even while another program holds the lock. A
// write that does change something still goes through the lock.
TEST_F(RegistryTest, IniFileWritesNothingForAnEditThatChangesNothing)
{
    const QString file = path(QStringLiteral("option.Ini"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray handWritten = "; kept by hand\r\n[UNCList]\r\nLITE:a.zelvo = Book A\r\n[Login]\r\nUserName=Administrator\r\n";
    f.write(handWritten);
    f.close();
    const auto onDisk = [&file] {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };

    QLockFile other(file + QStringLiteral(".lock"));
    ASSERT_TRUE(other.tryLock(0));
    IniFile ini(file);
    EXPECT_TRUE(ini.writeString(QStringLiteral("unclist"), QStringLiteral("lite:A.zelvo"), QStringLiteral("Book A")));
    EXPECT_TRUE(ini.writeString(QStringLiteral("Login"), QStringLiteral("UserName"), QStringLiteral("Administrator")));
    EXPECT_TRUE(ini.deleteKey(QStringLiteral("Login"), QStringLiteral("NoSuchKey")));
    EXPECT_EQ(onDisk(), handWritten);
    other.unlock();

    // A new value is written, in the file's own order.
    ASSERT_TRUE(ini.writeString(QStringLiteral("Login"), QStringLiteral("UserName"), QStringLiteral("张三")));
    EXPECT_EQ(ini.readString(QStringLiteral("Login"), QStringLiteral("UserName")), QStringLiteral("张三"));
    EXPECT_EQ(ini.readString(QStringLiteral("UNCList"), QStringLiteral("LITE:a.zelvo")), QStringLiteral("Book A"));
    EXPECT_NE(onDisk(), handWritten);
}

TEST_F(RegistryTest, IniFileOnAMissingFile)
{
    IniFile ini(path(QStringLiteral("nowhere/option.Ini")));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("FmMainPostion")));
    EXPECT_EQ(ini.readString(QStringLiteral("Service"), QStringLiteral("x"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_TRUE(ini.keyNames(QStringLiteral("UNCList")).isEmpty());
    // An unwritable place reports failure and leaves nothing behind.
    IniFile blocked(path(QStringLiteral("file-not-dir/option.Ini")));
    QFile plain(path(QStringLiteral("file-not-dir")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_FALSE(blocked.writeString(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")));
}

// With the umask of 000 (a desktop or service that sets it so) the folders
// the program makes and the files it writes would be open to every local
// account. The user's settings (and the machine values kept for the user)
// and the folders made on the way to them are the user's alone, also a
// file an earlier build left open; the machine's file is read by everyone
// and written by its owner only; a folder that was there keeps its mode.
TEST_F(RegistryTest, SettingsFilesAndTheFoldersMadeForThemAreNeverOpenToOthers)
{
    struct OpenUmask {
        mode_t before = ::umask(0);
        ~OpenUmask() { ::umask(before); }
    } openUmask;
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const auto modeOf = [&](const QString& rel) { return QFile::permissions(path(rel)) & (owner | others); };
    const QFileDevice::Permissions privateFolder = owner;
    const QFileDevice::Permissions privateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions sharedFolder =
        owner | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions sharedFile = privateFile | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // A home that is there already, open as it may be.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("home"))));
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("home")), owner | others));
    const RegistryFiles f{path(QStringLiteral("home/.config/Zelvo/registry.ini")),
                          path(QStringLiteral("etc/xdg/Zelvo/registry.ini")),
                          path(QStringLiteral("home/.config/Zelvo/registry-machine.ini"))};
    Registry user(RegistryHive::CurrentUser, f);
    ASSERT_TRUE(user.openKey(kRoot, true));
    ASSERT_TRUE(user.writeString(QStringLiteral("LastUser"), QStringLiteral("张三")));
    Registry machine(RegistryHive::LocalMachine, f);
    ASSERT_TRUE(machine.openKey(kRoot + QStringLiteral("\\Database"), true));
    ASSERT_TRUE(machine.writeString(QStringLiteral("Login"), QStringLiteral("zelvo_site")));
    // The machine value this user may not write to the machine's file.
    RegistryFiles locked = filesWithLockedMachine();
    locked.user = f.user;
    locked.machineFallback = f.machineFallback;
    Registry kept(RegistryHive::LocalMachine, locked);
    ASSERT_TRUE(kept.openKey(kRoot, true));
    ASSERT_TRUE(kept.writeString(QStringLiteral("Shared"), QStringLiteral("1")));

    const struct {
        const char* rel;
        QFileDevice::Permissions mode;
    } cases[] = {
        {"home", owner | others},
        {"home/.config", privateFolder},
        {"home/.config/Zelvo", privateFolder},
        {"home/.config/Zelvo/registry.ini", privateFile},
        {"home/.config/Zelvo/registry-machine.ini", privateFile},
        {"etc", sharedFolder},
        {"etc/xdg", sharedFolder},
        {"etc/xdg/Zelvo", sharedFolder},
        {"etc/xdg/Zelvo/registry.ini", sharedFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rel);
        EXPECT_EQ(modeOf(QString::fromLatin1(c.rel)), c.mode);
    }

    // An earlier build's user file, open to all, is closed by the next write;
    // the administrator's mode of the machine's file stays, less the others'
    // right to write it.
    const QString userFile = QStringLiteral("home/.config/Zelvo/registry.ini");
    const QString machineFile = QStringLiteral("etc/xdg/Zelvo/registry.ini");
    ASSERT_TRUE(QFile::setPermissions(path(userFile), privateFile | others));
    ASSERT_TRUE(QFile::setPermissions(path(machineFile), privateFile | QFileDevice::ReadGroup | QFileDevice::WriteGroup));
    ASSERT_TRUE(user.writeString(QStringLiteral("LastUser"), QStringLiteral("李四")));
    ASSERT_TRUE(machine.writeString(QStringLiteral("Login"), QStringLiteral("zelvo_shop")));
    EXPECT_EQ(modeOf(userFile), privateFile);
    EXPECT_EQ(modeOf(machineFile), privateFile | QFileDevice::ReadGroup);
}

// The data folder (and every folder made on the way to it) is the user's
// alone, whatever the umask, also one an earlier build left open; folders
// that were there keep their mode.
TEST_F(RegistryTest, ThePrivateFolderAndTheFoldersMadeAboveItAreTheUsersAlone)
{
    struct OpenUmask {
        mode_t before = ::umask(0);
        ~OpenUmask() { ::umask(before); }
    } openUmask;
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileDevice::Permissions all = owner | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                         QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const auto modeOf = [&](const QString& rel) { return QFile::permissions(path(rel)) & all; };
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("home/.local"))));
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("home/.local")), all));
    const QString data = QStringLiteral("home/.local/share/Brightloom/Zelvo/TZelvoProgam");
    ASSERT_TRUE(MakePrivateFolder(path(data)));
    for (const char* rel : {"home/.local/share", "home/.local/share/Brightloom", "home/.local/share/Brightloom/Zelvo",
                            "home/.local/share/Brightloom/Zelvo/TZelvoProgam"}) {
        SCOPED_TRACE(rel);
        EXPECT_EQ(modeOf(QString::fromLatin1(rel)), owner);
    }
    EXPECT_EQ(modeOf(QStringLiteral("home/.local")), all);
    // Opened by an earlier build: closed again.
    ASSERT_TRUE(QFile::setPermissions(path(data), all));
    ASSERT_TRUE(MakePrivateFolder(path(data)));
    EXPECT_EQ(modeOf(data), owner);
    // A folder that cannot be made is a failure (a plain file in the way).
    QFile plain(path(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_FALSE(MakePrivateFolder(path(QStringLiteral("plain/data"))));
}

}  // namespace RegistryTestFile
