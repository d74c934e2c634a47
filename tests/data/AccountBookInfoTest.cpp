/*
 * Checks what an account book tells about itself: type, name, version, identity and enabled users,
 * read from its database through an information object. Tests change or delete the stored rows
 * with SQL and then ask what is reported. The general tests run on both database engines, while
 * those on free text in a GUID column and on connecting by address run on a book file only. The
 * last two connect through a program object, which gives an information object for a real book and
 * nothing otherwise.
 */
#include <QDir>
#include <QFile>

#include "Recording.h"
#include "TestAdoBook.h"
#include "TestBook.h"
#include "core/Errors.h"
#include "core/Product.h"

namespace AccountBookInfoTestFile {

namespace {

class BookInfo : public TestBook {
protected:
    // A new object at each call, so a test can ask afresh after changing rows.
    ComPtr<TDbValueAccountBookInfo> info() { return ComPtr<TDbValueAccountBookInfo>(new TDbValueAccountBookInfo(conn.get())); }
    // The assertion leaves only this helper: a failed statement marks the test as failed, but the
    // test goes on.
    void run(const QString& sql) { ASSERT_EQ(conn->Execute(sql), S_OK) << sql.toStdString(); }
    QString row(const TGUID& id) { return conn->GuidToSQL(id); }
};

ZELVO_ON_BOTH_ENGINES(BookInfo);

// What only a book file shows: any text in a GUID column, connecting by the
// book's address.
class SqliteBookInfo : public BookInfo {};

}  // namespace

TEST_P(BookInfo, AFreshBookIsOneOfThisProductsBooks)
{
    ComPtr<TDbValueAccountBookInfo> i = info();
    EXPECT_TRUE(i->IsValid());
    EXPECT_EQ(i->GetBookTypeIID(), zelvo::schema::kAccountBookType);
    EXPECT_EQ(i->GetBookName(), QStringLiteral("Test book"));
    EXPECT_EQ(i->GetCaption(), QStringLiteral("Test book"));
    EXPECT_FALSE(i->GetBookIID().isNull());
    EXPECT_EQ(i->GetBookVersion(), QString::fromLatin1(zelvo::kProductVersion));
    EXPECT_EQ(i->GetBookDescription(), QString());
    EXPECT_EQ(i->GetConnectionString(), address);
    EXPECT_NE(i->GetADOConnection(), nullptr);
    // Filled beforehand, so that the empty text below shows CanLogin cleared it.
    QString message = QStringLiteral("x");
    EXPECT_TRUE(i->CanLogin(message));
    EXPECT_TRUE(message.isEmpty());
}

TEST_P(BookInfo, MissingRowsGiveTheDefaults)
{
    // Without the version row the version is unknown; without the name row
    // the name (and a book's caption) is empty; without the type row the
    // database is no account book.
    run("delete From DbValue where IID=" + row(kBookVersionRowIID) + ";");
    run("delete From DbValue where IID=" + row(kBookNameRowIID) + ";");
    ComPtr<TDbValueAccountBookInfo> i = info();
    EXPECT_EQ(i->GetBookVersion(), QStringLiteral("未知"));
    EXPECT_EQ(i->GetBookName(), QString());
    // The book's own identity goes with the deleted rows, yet the book stays valid: validity hangs
    // on the type row.
    EXPECT_TRUE(i->GetBookIID().isNull());
    EXPECT_TRUE(i->IsValid());
    // A type row holding NULL counts the same as no type row at all.
    run("update DbValue set IIDValue=NULL where IID=" + row(kBookTypeRowIID) + ";");
    EXPECT_FALSE(info()->IsValid());
    run("delete From DbValue where IID=" + row(kBookTypeRowIID) + ";");
    EXPECT_FALSE(info()->IsValid());
}

TEST_P(BookInfo, ADatabaseWithoutStoredValuesIsNoBook)
{
    // With the table gone the queries have nothing to read, and the same defaults must come back
    // instead of an exception.
    run("drop table DbValue;");
    ComPtr<TDbValueAccountBookInfo> i = info();
    EXPECT_FALSE(i->IsValid());
    EXPECT_EQ(i->GetBookName(), QString());
    EXPECT_EQ(i->GetBookVersion(), QStringLiteral("未知"));
}

TEST_F(SqliteBookInfo, AStoredTypeThatIsNoGuidIsAnError)
{
    run("update DbValue set IIDValue='not a guid' where IID=" + row(kBookTypeRowIID) + ";");
    // Text that is no GUID raises an error, whereas a NULL type only makes the book invalid.
    EXPECT_THROW(info()->GetBookTypeIID(), EConvertError);
}

TEST_P(BookInfo, OnlyEnabledUsersInNameOrder)
{
    run("insert into Audit(IID,UserName,Status) values (" + row(TGUID::create()) + ",'zhang',0);");
    run("insert into Audit(IID,UserName,Status) values (" + row(TGUID::create()) + ",'bai',NULL);");
    run("insert into Audit(IID,UserName,Status) values (" + row(TGUID::create()) + ",'chen',-1);");
    QStringList names{QStringLiteral("left over")};
    EXPECT_EQ(info()->GetUserNames(names), 0);
    // A Status of 0 or NULL counts as enabled, so "chen" with -1 is left out. Administrator comes
    // with the fresh book, and the entry already in the list is replaced.
    EXPECT_EQ(names, (QStringList{"Administrator", "bai", "zhang"}));
}

// --- connecting ------------------------------------------------------------------------

TEST_F(SqliteBookInfo, ConnectingReadsTheBooksInformation)
{
    ComPtr<TTestAdoProgram> program = NewProgram<TTestAdoProgram>();
    ComPtr<RecordingProgress> progress(new RecordingProgress);
    // Cuts off the five characters of "LITE:", which leaves the file's path.
    const QString path = address.mid(5);
    ComPtr<IAccountBookInfoElement> i = program->ConnectAccountBookInfo(address, QString(), QString(), path, progress.get());
    ASSERT_TRUE(i);
    EXPECT_EQ(i->GetBookName(), QStringLiteral("Test book"));
    EXPECT_EQ(i->GetConnectionString(), address);
    // The progress starts with the path passed as display text and is closed at the end.
    EXPECT_EQ(progress->calls.first(), QStringLiteral("BeginTask:") + path);
    EXPECT_EQ(progress->calls.last(), QStringLiteral("EndTask"));
}

TEST_F(SqliteBookInfo, ConnectingGivesNothingForWhatIsNoBook)
{
    ComPtr<TTestAdoProgram> program = NewProgram<TTestAdoProgram>();
    // A database that is no account book connects but yields no information.
    ASSERT_EQ(conn->Execute("delete From DbValue;"), S_OK);
    // Connecting works without a progress object too.
    EXPECT_FALSE(program->ConnectAccountBookInfo(address, QString(), QString(), address.mid(5), nullptr));
    // Nor does a missing file.
    const QString missing = QStringLiteral("LITE:") + dir.filePath(QStringLiteral("nobook.zelvo"));
    EXPECT_FALSE(program->ConnectAccountBookInfo(missing, QString(), QString(), missing.mid(5), nullptr));
    EXPECT_FALSE(QFile::exists(missing.mid(5)));  // opening never creates a book
}

}  // namespace AccountBookInfoTestFile
