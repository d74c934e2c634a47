#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TestProgram.h"
#include "app/VarnelProgOption.h"
#include "support/TestSupport.h"

namespace VarnelProgOptionTestFile {

namespace {

// A fresh option file in a folder of its own, and a registry root of its own.
class ProgOption : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = QStringLiteral("SOFTWARE\\OptionTest\\%1").arg(++s_run);
        m_option = new TVarnelProgOption(iniPath(), m_root);
    }
    QString iniPath() const { return m_dir.path() + QStringLiteral("/option.Ini"); }
    QString fileText() const
    {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void writeFile(const QByteArray& text) const
    {
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    static inline int s_run = 0;
    QTemporaryDir m_dir;
    QString m_root;
    ComPtr<IProgramOption> m_option;
};

}  // namespace

TEST_F(ProgOption, AFreshUserHasNoLayoutAndNoBooks)
{
    bool maximized = false;
    QRect rect(1, 2, 3, 4);
    int width = 77;
    bool hidden = true;
    EXPECT_FALSE(m_option->ReadMainFormPosition(maximized, rect));
    EXPECT_FALSE(m_option->ReadTaskBar(width, hidden));
    // The caller keeps its own layout: nothing was touched.
    EXPECT_FALSE(maximized);
    EXPECT_EQ(rect, QRect(1, 2, 3, 4));
    EXPECT_EQ(width, 77);
    EXPECT_TRUE(hidden);
    EXPECT_EQ(m_option->GetUNCList(), QString());
    EXPECT_EQ(m_option->ReadUNCEntry(QStringLiteral("SRV:x|y")).Caption, QString());
    EXPECT_FALSE(QFile::exists(iniPath()));  // reading writes nothing
}

TEST_F(ProgOption, MainFormPositionDefaultsForMissingKeys)
{
    writeFile("[FmMainPostion]\r\nIsMax=0\r\n");
    bool maximized = true;
    QRect rect;
    ASSERT_TRUE(m_option->ReadMainFormPosition(maximized, rect));
    EXPECT_FALSE(maximized);
    EXPECT_EQ(rect, QRect(0, 0, 800, 480));

    // An empty section: maximised by default. Names compare without case.
    writeFile("[fmmainpostion]\r\nleft=10\r\n");
    ASSERT_TRUE(m_option->ReadMainFormPosition(maximized, rect));
    EXPECT_TRUE(maximized);
    EXPECT_EQ(rect.left(), 10);
    EXPECT_EQ(rect.right() + 1, 800);
}

TEST_F(ProgOption, MainFormPositionRoundTripsWithTheFilesSpelling)
{
    const QRect written(QPoint(12, 34), QPoint(1011, 733));  // edges 12, 34, 1012, 734
    ASSERT_TRUE(m_option->WriteMainFormPosition(false, written));
    bool maximized = true;
    QRect rect;
    ASSERT_TRUE(m_option->ReadMainFormPosition(maximized, rect));
    EXPECT_FALSE(maximized);
    EXPECT_EQ(rect, written);

    const QString text = fileText();
    EXPECT_TRUE(text.contains(QStringLiteral("[FmMainPostion]"))) << text.toStdString();
    for (const char* line : {"IsMax=0", "Left=12", "Top=34", "Right=1012", "Bottom=734"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line;

    ASSERT_TRUE(m_option->WriteMainFormPosition(true, written));
    ASSERT_TRUE(m_option->ReadMainFormPosition(maximized, rect));
    EXPECT_TRUE(maximized);
    EXPECT_TRUE(fileText().contains(QStringLiteral("IsMax=1")));
}

TEST_F(ProgOption, TaskBarHiddenFlagWrittenIsHideReadIsHide)
{
    ASSERT_TRUE(m_option->WriteTaskBar(215, true));
    int width = 0;
    bool hidden = false;
    ASSERT_TRUE(m_option->ReadTaskBar(width, hidden));
    EXPECT_EQ(width, 215);
    EXPECT_TRUE(hidden);
    const QString text = fileText();
    EXPECT_TRUE(text.contains(QStringLiteral("[TastBar]")));
    EXPECT_TRUE(text.contains(QStringLiteral("IsHide=1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Width=215")));

    // A file that spells the key "isHide" reads the same.
    writeFile("[TastBar]\r\nWidth=90\r\nisHide=1\r\n");
    ASSERT_TRUE(m_option->ReadTaskBar(width, hidden));
    EXPECT_EQ(width, 90);
    EXPECT_TRUE(hidden);
    ASSERT_TRUE(m_option->WriteTaskBar(90, false));
    ASSERT_TRUE(m_option->ReadTaskBar(width, hidden));
    EXPECT_FALSE(hidden);
}

TEST_F(ProgOption, RegisteredBooksKeepFileOrderAndOneKeyPerAddress)
{
    const QString a = QStringLiteral("SRV:192.168.1.5,1433|Zelvo12Data");
    const QString b = QStringLiteral("LITE:/home/user/books/总帐=1.db");
    m_option->WriteUNCEntry({a, QStringLiteral("第一")});
    m_option->WriteUNCEntry({b, QStringLiteral("second; with = signs")});
    m_option->WriteUNCEntry({a, QStringLiteral("改名")});
    EXPECT_EQ(m_option->GetUNCList(), a + QStringLiteral("\r\n") + b + QStringLiteral("\r\n"));
    EXPECT_EQ(m_option->ReadUNCEntry(a).Caption, QStringLiteral("改名"));
    EXPECT_EQ(m_option->ReadUNCEntry(a).ConnectionString, a);
    EXPECT_EQ(m_option->ReadUNCEntry(b).Caption, QStringLiteral("second; with = signs"));
    EXPECT_TRUE(fileText().contains(QStringLiteral("[UNCList]")));

    // Another option object on the same file sees every write at once.
    ComPtr<IProgramOption> other(new TVarnelProgOption(iniPath(), m_root));
    EXPECT_EQ(other->ReadUNCEntry(a).Caption, QStringLiteral("改名"));

    m_option->DeleteUNCEntry(a);
    EXPECT_EQ(other->GetUNCList(), b + QStringLiteral("\r\n"));
    EXPECT_EQ(m_option->ReadUNCEntry(a).Caption, QString());
}

TEST_F(ProgOption, RegistryValuesAndTheirDefaults)
{
    EXPECT_EQ(m_option->GetDefaultUNC(), QString());
    m_option->SetDefaultUNC(QStringLiteral("SRV:server|Zelvo12Data"));
    EXPECT_EQ(m_option->GetDefaultUNC(), QStringLiteral("SRV:server|Zelvo12Data"));

    EXPECT_EQ(m_option->GetLoginUserName(), QStringLiteral("Administrator"));
    m_option->SetLoginUserName(QStringLiteral("张三"));
    EXPECT_EQ(m_option->GetLoginUserName(), QStringLiteral("张三"));
    EXPECT_EQ(ReadLastUserName(m_root), QStringLiteral("张三"));

    EXPECT_TRUE(m_option->IsBackgroundUpgradeOn());
    EXPECT_EQ(m_option->GetImplementingObject(), static_cast<TVarnelProgOption*>(m_option.get())->AsInterface());

    EXPECT_EQ(m_option->GetUpdateServer(), QString::fromLatin1(kDefaultUpdateServer));
    m_option->SetUpdateServer(QStringLiteral("127.0.0.1:8080"));
    EXPECT_EQ(m_option->GetUpdateServer(), QStringLiteral("127.0.0.1:8080"));
}

TEST_F(ProgOption, UpdateServerIsNotChangedWithoutTheRightToWriteTheMachineSettings)
{
    // A machine folder that cannot be made: the machine file refuses writes.
    const QString blocker = m_dir.path() + QStringLiteral("/not-a-folder");
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QByteArray saved = qgetenv("ZELVO_MACHINE_CONFIG");
    qputenv("ZELVO_MACHINE_CONFIG", (blocker + QStringLiteral("/machine")).toUtf8());
    const QString before = m_option->GetUpdateServer();
    m_option->SetUpdateServer(QStringLiteral("evil.example"));
    EXPECT_EQ(m_option->GetUpdateServer(), before);
    qputenv("ZELVO_MACHINE_CONFIG", saved);
    // Nor did it land in this user's own copy of the machine settings.
    EXPECT_NE(m_option->GetUpdateServer(), QStringLiteral("evil.example"));
}

TEST(ProgramOptions, TheProgramMakesOneOptionObjectInItsDataFolder)
{
    ComPtr<TTestProgam> program = NewProgram<TTestProgam>();
    const QString dir = program->GetDataDir();
    QDir(dir).removeRecursively();
    ComPtr<IProgramOption> option = program->GetOption();
    EXPECT_TRUE(QFileInfo(dir).isDir());  // made when missing
    EXPECT_EQ(program->GetOption().get(), option.get());
    EXPECT_EQ(static_cast<TVarnelProgOption*>(option.get())->IniPath(), dir + QStringLiteral("/option.Ini"));

    // The program's last user name is the option's.
    program->SetLastUserName(QStringLiteral("李四"));
    EXPECT_EQ(option->GetLoginUserName(), QStringLiteral("李四"));
    option->SetLoginUserName(QStringLiteral("王五"));
    EXPECT_EQ(program->GetLastUserName(), QStringLiteral("王五"));

    // Without registered books the short-cut lists are empty.
    EXPECT_EQ(program->GetAccountBookShortCuts()->Count(), 0);
}

}  // namespace VarnelProgOptionTestFile
