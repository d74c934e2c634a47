/*
 * Checks the named values an account book keeps in DbValue, with the tests set up for both
 * engines. The book hands out a field object by name or by IID, creating the row first when asked
 * to, and the setters on that object write to the row. What was stored is checked from outside the
 * writing object, through a second object or a row count in plain SQL. Bytes take an extra step:
 * LoadBinValue has to run before GetBinValue returns them.
 */
#include "AdoBookFixture.h"
#include "core/Format.h"

namespace StoredValuesTestFile {

namespace {

class StoredValues : public AdoBook {
protected:
    // The condition is pasted into the SQL as it stands, so callers quote their own literals.
    int rows(const QString& where) { return count("select Count(1) From DbValue where " + where); }
};

ZELVO_ON_BOTH_ENGINES(StoredValues);

}  // namespace

TEST_P(StoredValues, ByNameFoundCreatedOrNothing)
{
    // With false a miss gives a null pointer, and the count proves that the lookup left no row
    // behind.
    EXPECT_FALSE(book->GetVarFieldByName(QStringLiteral("DownloadURLP"), false));
    EXPECT_EQ(rows("FdName='DownloadURLP'"), 0);

    ComPtr<IVarField> created = book->GetVarFieldByName(QStringLiteral("DownloadURLP"), true);
    ASSERT_TRUE(created);
    EXPECT_EQ(rows("FdName='DownloadURLP'"), 1);
    EXPECT_EQ(created->GetFdName(), QStringLiteral("DownloadURLP"));
    // QString compares null and empty as equal, so these checks accept either from a new row.
    EXPECT_EQ(created->GetStrValue(), QString());
    EXPECT_TRUE(created->GetIIDValue().isNull());
    EXPECT_EQ(created->GetXmlValue(), QString());
    // The object stands for the new row.
    EXPECT_EQ(created->SetStrValue(QStringLiteral("http://dl.example/")), S_OK);
    ComPtr<IVarField> found = book->GetVarFieldByName(QStringLiteral("DownloadURLP"), true);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetStrValue(), QStringLiteral("http://dl.example/"));
    EXPECT_EQ(rows("FdName='DownloadURLP'"), 1);
}

TEST_P(StoredValues, TypedValuesRoundTripThroughANewObject)
{
    ComPtr<IVarField> field = book->GetVarFieldByName(QStringLiteral("values"), true);
    const TGUID id = TGUID::create();
    // Quotes, a semicolon, a comment opener, a backslash and non-ASCII text would each expose a
    // mistake in quoting or encoding.
    const QString text = QStringLiteral("它's \"quoted\"; -- \\ end");
    const QString xml = QStringLiteral("<_PrintLayer a='1'>x &amp; y</_PrintLayer>");
    // The length is given because the third byte is zero: without it the array would end there and
    // hold two bytes instead of four.
    const QByteArray bytes("\x01\xAB\x00\xFF", 4);
    EXPECT_EQ(field->SetIIDValue(id), S_OK);
    EXPECT_EQ(field->SetStrValue(text), S_OK);
    EXPECT_EQ(field->SetXmlValue(xml), S_OK);
    EXPECT_EQ(field->SetBinValue(bytes), S_OK);

    // The object keeps what it read: a Set writes the row, not the object.
    EXPECT_TRUE(field->GetIIDValue().isNull());
    EXPECT_EQ(field->GetStrValue(), QString());
    EXPECT_EQ(field->GetBinValue(), QByteArray());

    ComPtr<IVarField> again = book->GetVarFieldByName(QStringLiteral("values"), false);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetIIDValue(), id);
    EXPECT_EQ(again->GetStrValue(), text);
    EXPECT_EQ(again->GetXmlValue(), xml);
    // Bytes are read on request only.
    EXPECT_EQ(again->GetBinValue(), QByteArray());
    EXPECT_TRUE(again->LoadBinValue());
    EXPECT_EQ(again->GetBinValue(), bytes);

    // Stored empty bytes still load with true, unlike the never-written value in
    // NullValuesLeaveTheMembers, where loading returns false.
    EXPECT_EQ(field->SetBinValue(QByteArray()), S_OK);
    ComPtr<IVarField> empty = book->GetVarFieldByName(QStringLiteral("values"), false);
    EXPECT_TRUE(empty->LoadBinValue());
    EXPECT_EQ(empty->GetBinValue(), QByteArray());
}

TEST_P(StoredValues, NullValuesLeaveTheMembers)
{
    ComPtr<IVarField> field = book->GetVarFieldByName(QStringLiteral("nothing"), true);
    ComPtr<IVarField> read = book->GetVarFieldByName(QStringLiteral("nothing"), false);
    EXPECT_FALSE(read->LoadBinValue());
    EXPECT_EQ(read->GetBinValue(), QByteArray());
    EXPECT_TRUE(read->GetIIDValue().isNull());
}

TEST_P(StoredValues, AWriteThatWritesNothingIsNoSuccess)
{
    ComPtr<IVarField> field = book->GetVarFieldByName(QStringLiteral("gone"), true);
    ASSERT_EQ(conn->Execute("delete From DbValue where FdName='gone';"), S_OK);
    // S_FALSE passes the SUCCEEDED macro, so a caller that must know the row was written has to
    // compare with S_OK.
    EXPECT_EQ(field->SetStrValue(QStringLiteral("x")), S_FALSE);
    // The second condition catches the value landing in a row of another name.
    EXPECT_EQ(rows("FdName='gone' or StrValue='x'"), 0);

    // A database that refuses the statement: failure, not success.
    ComPtr<IVarField> other = book->GetVarFieldByName(QStringLiteral("other"), true);
    // The field object is fetched before this, since no lookup can succeed once the table is gone.
    ASSERT_EQ(conn->Execute("drop table DbValue;"), S_OK);
    EXPECT_EQ(other->SetXmlValue(QStringLiteral("<a/>")), E_FAIL);
    EXPECT_FALSE(other->LoadBinValue());
    // Nor is a row created that could not be written.
    EXPECT_FALSE(book->GetVarFieldByName(QStringLiteral("new"), true));
}

TEST_P(StoredValues, ByIIDAndTheRowAnIIDCreates)
{
    EXPECT_FALSE(book->GetVarFieldByIID(TGUID::create()));
    ComPtr<IVarField> name = book->GetVarFieldByIID(kBookNameRowIID);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->GetStrValue(), QStringLiteral("Test book"));

    // What the upgrade check stores under the program's IID, the
    // must-upgrade test finds by that IID.
    const TGUID program = TGUID::create();
    EXPECT_FALSE(book->GetVarField(program, QStringLiteral("测试产品"), false));
    // The new row takes the program's IID as its own, which lets GetVarFieldByIID find it below.
    ComPtr<IVarField> stored = book->GetVarField(program, QStringLiteral("测试产品"), true);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->SetXmlValue(QStringLiteral("<Version/>")), S_OK);
    ComPtr<IVarField> found = book->GetVarFieldByIID(program);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetXmlValue(), QStringLiteral("<Version/>"));
    // A second call finds the row instead of making another.
    ASSERT_TRUE(book->GetVarField(program, QStringLiteral("测试产品"), true));
    EXPECT_EQ(rows("FdName='测试产品'"), 1);
    // Without an IID it goes by the name.
    EXPECT_TRUE(book->GetVarField(TGUID(), QStringLiteral("测试产品"), false));
}

}  // namespace StoredValuesTestFile
