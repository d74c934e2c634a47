// The table of basic-data folder kinds against the tables of a fresh book,
// on both engines: a folder table the schema does not make with the folder
// shape, or one of the schema that the table does not know, shows here.

#include "TestBook.h"
#include "core/Format.h"
#include "data/BaseElementKind.h"

namespace BasicDataKindsTestFile {

namespace {

class BasicDataKindTables : public TestBook {
protected:
    // The statement runs on the fresh book (its tables and columns exist).
    bool runs(const QString& sql)
    {
        QStringList ignored;
        return conn->QueryStrings(sql, ignored) == S_OK;
    }
    // The book's tables whose names end in "folder", as the engine spells them.
    QStringList folderTables()
    {
        QStringList names;
        const QString sql =
            postgres() ? QStringLiteral("select table_name from information_schema.tables where table_schema=current_schema() "
                                        "and lower(table_name) like '%folder'")
                       : QStringLiteral("select name from sqlite_master where type='table' and lower(name) like '%folder'");
        EXPECT_EQ(conn->QueryStrings(sql, names), S_OK);
        for (QString& n : names) n = n.toLower();
        names.sort();
        return names;
    }
};
ZELVO_ON_BOTH_ENGINES(BasicDataKindTables);

TEST_P(BasicDataKindTables, EveryFolderTableHasTheFolderShapeAndNoOtherExists)
{
    QStringList listed;
    for (const QString& table : BasicDataFolderTables()) {
        EXPECT_TRUE(runs(Format(QStringLiteral("select IID,PathIID,FolderName,Comments,EstablishTime From %s where 1=0;"), {table})))
            << table.toStdString();
        listed << table.toLower();
    }
    listed.sort();
    EXPECT_EQ(folderTables(), listed);
}

}  // namespace

}  // namespace BasicDataKindsTestFile
