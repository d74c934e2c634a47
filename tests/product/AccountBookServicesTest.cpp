#include <QLocale>

#include "app/AccountBookInfo.h"
#include "core/Clock.h"
#include "core/Format.h"
#include "data/Recording.h"
#include "ProductSession.h"

namespace AccountBookServicesTestFile {

namespace {

// A product book on a fresh SQLite book, the program object installed. The
// clock is made before the book's connection, so its idle timer starts on it.
class BookServices : public ProductSession {
protected:
    void login()
    {
        ComPtr<IAccountElement> admin;
        ASSERT_EQ(book->CheckUser(QStringLiteral("Administrator"), QString(), admin), 0);
        ASSERT_EQ(book->Login(admin.get(), window.get()), 0);
    }

    plat::ManualClock clock;
};

}  // namespace

// The server is touched once per idle minute, and only while somebody is
// logged in.
TEST_F(BookServices, KeepAliveTouchesTheServerOncePerMinuteOnlyInASession)
{
    ComPtr<ISqlDataConn> data = book->GetDataConn();
    ComPtr<RecordingSink> sink(new RecordingSink);
    data->AddSink(sink.get());
    TADOConnection& ado = *data->GetConnection();
    // Runs the book's keep-alive; the number of statements it ran.
    auto keepAlive = [&] {
        sink->statuses.clear();
        book->KeepAlive();
        ado.waitForWork(-1);
        ado.state();
        return sink->statuses.size();
    };

    clock.advance(60001);
    EXPECT_EQ(keepAlive(), 0);  // nobody logged in
    login();
    EXPECT_EQ(keepAlive(), 1);
    clock.advance(60000);
    EXPECT_EQ(keepAlive(), 0);  // not more than a minute since
    clock.advance(1);
    EXPECT_EQ(keepAlive(), 1);
    ASSERT_EQ(book->Logout(), 0);
    clock.advance(120000);
    EXPECT_EQ(keepAlive(), 0);
    data->RemoveSink(sink.get());
}

// Version numbers compare as C-locale decimals, never as texts and never
// in the user's locale.
TEST_F(BookServices, TheUpgradeDemandComparesVersionNumbersAsDecimals)
{
    ComPtr<IVarField> record = book->GetVarField(program->GetID(), program->GetProductName(), true);
    ASSERT_TRUE(record);
    const QString self = program->GetID().toString();
    // The rows read as the book was attached serve a log-in and would answer
    // the first case without its row; each case reads the row it wrote.
    TDbValueAccountBookInfo* attached = DbValueInfo(info.get());
    ASSERT_TRUE(attached);
    attached->ForgetLoginRows();
    struct Case {
        const char* version;
        bool demands;
    };
    const Case cases[] = {
        {"9.99", false},     // above "12.35" as a text, below as a number
        {"12.350", false},   // the running version itself
        {"12.3501", true},
        {"12.4", true},
        {"100", true},
        {"12,40", false},    // no number here: the record is unreadable
        {"12.40abc", false},
    };
    const QLocale previous;
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        for (const Case& c : cases) {
            const QString xml = QStringLiteral("<Version ProgramIID=\"%1\" VersionNum=\"%2\" Mustupgrade=\"1\"/>")
                                    .arg(self, QLatin1String(c.version));
            ASSERT_EQ(record->SetXmlValue(xml), S_OK);
            EXPECT_EQ(book->MustUpgradeProgram(), c.demands) << c.version << " " << locale.name().toStdString();
        }
    }
    QLocale::setDefault(previous);
}

TEST_F(BookServices, TheInformationCentreAddressNamesBookComputerAndProgram)
{
    program->GetOption()->SetUpdateServer(QStringLiteral("127.0.0.1:8080"));
    auto* varnel = dynamic_cast<TVarnelAccountBookElement*>(book.get());
    ASSERT_NE(varnel, nullptr);
    EXPECT_EQ(varnel->GetInfoCenterURL(),
              QStringLiteral("http://127.0.0.1:8080/comm/varnel_infoCenter.asp?AccountBookIID=") +
                  info->GetBookIID().toString() + QStringLiteral("&ComputerHashCode=") +
                  QString::number(program->GetComputer()->GetHashCode()) + QStringLiteral("&ProgramIID=") +
                  program->GetID().toString());
    EXPECT_TRUE(info->GetBookIID().toString().startsWith(QLatin1Char('{')));
}

}  // namespace AccountBookServicesTestFile
