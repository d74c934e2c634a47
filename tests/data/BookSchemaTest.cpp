#include <QFile>

#include "TestBook.h"
#include "core/Product.h"
#include "db/DbTypes.h"

using namespace zelvo::schema;

namespace {

class BookSchema : public TestBook {};
ZELVO_ON_BOTH_ENGINES(BookSchema);
// A book file on disk.
class SqliteBookSchema : public TestBook {};

TEST_P(BookSchema, NewBookCarriesItsIdentityRows)
{
    Variant v = conn->QueryValue(QStringLiteral("select IIDValue From DbValue where IID=%1").arg(conn->GuidToSQL(kBookTypeRow)));
    EXPECT_EQ(StringToGUID(v.toString()), kAccountBookType);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select StrValue From  DbValue where IID=%1").arg(conn->GuidToSQL(kBookNameRow))).toString(),
              QStringLiteral("Test book"));
    EXPECT_FALSE(StringToGUID(conn->QueryValue(QStringLiteral("select IIDValue From  DbValue where IID=%1")
                                                   .arg(conn->GuidToSQL(kBookNameRow))).toString()).isNull());
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select StrValue From DbValue where IID=%1").arg(conn->GuidToSQL(kVersionRow))).toString(),
              QString::fromLatin1(zelvo::kProductVersion));
    EXPECT_EQ(StringToGUID(conn->QueryValue(QStringLiteral("select IIDValue From DbValue where IID=%1")
                                                .arg(conn->GuidToSQL(kVersionRow))).toString()),
              kDatabaseKind);
}

TEST_P(BookSchema, AdministratorLogsInWithTheEmptyPassword)
{
    // The log-in query of the account book, with the digest of "".
    const QString sql = QStringLiteral("Select IID From Audit Where  UserName=%1 and  (MD5PassWrd=%2) and ((status in (0,-1)) or (Status is Null))")
                            .arg(conn->StrToSQL(QStringLiteral("administrator")), conn->StrToSQL(QStringLiteral("d41d8cd98f00b204e9800998ecf8427e")));
    EXPECT_EQ(StringToGUID(conn->QueryValue(sql).toString()), kAdministratorID);
    QStringList users;
    EXPECT_EQ(conn->QueryStrings(QStringLiteral("Select UserName From Audit Where (status=0) or (Status is Null) Order by UserName asc"), users), S_OK);
    EXPECT_EQ(users, QStringList{QStringLiteral("Administrator")});
    const QString rights = conn->QueryValue(QStringLiteral("select AuthorityXML from Audit")).toString();
    EXPECT_TRUE(rights.startsWith(QStringLiteral("<__AuthorityElements><{D4D86409-889D-4272-AB7D-59ADDC6DF5D9}>63</")));
    EXPECT_TRUE(rights.endsWith(QStringLiteral("<{F1514A57-A4A9-4F90-949F-5D050C4092D8}>1</{F1514A57-A4A9-4F90-949F-5D050C4092D8}></__AuthorityElements>")));
}

TEST_P(BookSchema, SharedTablesTakeTheSystemsStatements)
{
    const TGUID v = TGUID::create();
    const QString batch = conn->JoinSQL({
        QStringLiteral("insert into LNewlog(VIID,UserName,UserIID) values (%1,%2,%3);").arg(conn->GuidToSQL(v), conn->StrToSQL(QStringLiteral("张三")), conn->GuidToSQL(kAdministratorID)),
        QStringLiteral("insert into LRecheckLog(VIID,UserName,UserIID) values (%1,'a',%1);").arg(conn->GuidToSQL(v)),
        QStringLiteral("insert into LInvalidLog(VIID,UserName,UserIID) values (%1,'a',%1);").arg(conn->GuidToSQL(v)),
        conn->InsertSQL(QStringLiteral("LAddCommentLog"), {QStringLiteral("IID"), QStringLiteral("VIID"), QStringLiteral("Content")},
                        {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(v), conn->StrToSQL(QString())}),
        QStringLiteral("insert into ECustFolder (IID,PathIID,FolderName,Comments) values (%1,%2,'f','');").arg(conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(TGUID())),
        QStringLiteral("insert into LLoginLog(IID,UserName,[Action],[Client],[Online]) values (%1,'a','登陆成功','12.35',1);").arg(conn->GuidToSQL(v)),
        QStringLiteral("update LLoginLog Set Online=0,LastOnlineTime=getdate() Where IID=%1;").arg(conn->GuidToSQL(v)),
    });
    ASSERT_EQ(conn->ExecuteTrans(batch), S_OK);
    // The defaults stamp the insertion time; the log reader's query runs.
    Variant who;
    ASSERT_EQ(conn->ReadFirstRowResult(QStringLiteral("Select top 1 UserName,UserIID,EstablishTime From LNewLog Where VIID=%1;").arg(conn->GuidToSQL(v)),
                                       [&](const TFields& f) {
                                           who = f[0];
                                           return f[2].type() == VarType::Date;
                                       }),
              S_OK);
    EXPECT_EQ(who.toString(), QStringLiteral("张三"));
    EXPECT_EQ(count(QStringLiteral("select Count(1) from LNewLog where VIID=%1 ").arg(conn->GuidToSQL(v))), 1);
    EXPECT_EQ(count(QStringLiteral("select Count(1) from LLoginLog where Online=0 and LastOnlineTime is not null")), 1);
    // GUIDs compare without case.
    EXPECT_EQ(count(QStringLiteral("select Count(1) from LNewLog where VIID='%1'").arg(v.toString().toLower())), 1);
}

TEST_P(BookSchema, LogInNamesAreUniqueAmongLiveAccounts)
{
    const QString insert = QStringLiteral("insert into Audit(IID,UserName,Status) values (%1,%2,%3);");
    EXPECT_EQ(conn->ExecuteTrans(insert.arg(conn->GuidToSQL(TGUID::create()), conn->StrToSQL(QStringLiteral("ADMINISTRATOR")), QStringLiteral("0"))), E_FAIL);
    // A deleted account (status -2) does not hold its name.
    EXPECT_EQ(conn->ExecuteTrans(insert.arg(conn->GuidToSQL(TGUID::create()), conn->StrToSQL(QStringLiteral("Administrator")), QStringLiteral("-2"))), S_OK);
}

TEST_P(BookSchema, RefusesToWriteOverAnExistingBook)
{
    const QString before = conn->QueryValue(QStringLiteral("select IIDValue From DbValue where IID=%1").arg(conn->GuidToSQL(kBookNameRow))).toString();
    EXPECT_THROW(CreateAccountBook(address), plat::db::DbError);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select IIDValue From DbValue where IID=%1").arg(conn->GuidToSQL(kBookNameRow))).toString(), before);
}

TEST_F(SqliteBookSchema, RefusesToWriteOverAnExistingFile)
{
    const QString before = conn->QueryValue(QStringLiteral("select IIDValue From DbValue where IID=%1").arg(conn->GuidToSQL(kBookNameRow))).toString();
    const QString other = dir.filePath(QStringLiteral("notes.txt"));
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    EXPECT_THROW(CreateAccountBook(QStringLiteral("LITE:") + other), plat::db::DbError);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select IIDValue From DbValue where IID=%1").arg(conn->GuidToSQL(kBookNameRow))).toString(), before);
}

TEST_F(SqliteBookSchema, FailureLeavesNothingBehind)
{
    EXPECT_THROW(CreateAccountBook(QStringLiteral("LITE:") + dir.filePath(QStringLiteral("no/such/folder/book.zelvo"))), plat::db::DbError);
    // A server that is not there (nothing listens on port 1) makes nothing.
    EXPECT_THROW(CreateAccountBook(QStringLiteral("SRV:127.0.0.1,1|db")), plat::db::DbError);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("no"))));
}

TEST(BookSchemaScript, EveryPlaceholderIsFilled)
{
    for (const char* engine : {"SQLite", "PostgreSQL"}) {
        SCOPED_TRACE(engine);
        const QString script = SchemaScript(QString::fromLatin1(engine));
        EXPECT_FALSE(script.contains(QStringLiteral("${")));
        EXPECT_FALSE(script.contains(QStringLiteral("@folder_table")));
        EXPECT_EQ(script.count(QStringLiteral("FolderName TEXT"), Qt::CaseInsensitive), 9);
    }
    EXPECT_TRUE(SchemaScript(QStringLiteral("PostgreSQL")).contains(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext")));
    EXPECT_FALSE(SchemaScript(QStringLiteral("SQLite")).contains(QStringLiteral("citext")));
    EXPECT_THROW(SchemaScript(QStringLiteral("NoSuchEngine")), plat::db::DbError);
}

}  // namespace
