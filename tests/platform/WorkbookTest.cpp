#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/Workbook.h"
#include "support/XlsxWriter.h"

namespace WorkbookTestFile {

using plat::TSheetRow;
using plat::TWorkbook;

QList<TSheetRow> readAll(TWorkbook& book, int sheet, int maxRows = -1)
{
    QList<TSheetRow> rows;
    QString error;
    EXPECT_TRUE(book.ReadSheet(sheet, rows, error, maxRows)) << error.toStdString();
    return rows;
}

// Both ways a workbook keeps its texts read back the same cells: texts,
// whole numbers without an exponent, fractions, gaps and rows left empty.
class XlsxCells : public ::testing::TestWithParam<bool> {};

TEST_P(XlsxCells, ReadBackAsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    ASSERT_TRUE(testsupport::WriteXlsx(
        path,
        {{QStringLiteral("客户"),
          {{QStringLiteral("编号"), QStringLiteral("电话"), QStringLiteral("期初应收")},
           {QStringLiteral("A<1>&\"'"), 13800138000.0, 100.5},
           {},
           {QStringLiteral("x\ty"), QVariant(), -3.0}}},
         {QStringLiteral("第二页"), {{QStringLiteral("只有一格")}}}},
        GetParam()));
    QString error;
    std::unique_ptr<TWorkbook> book = TWorkbook::Open(path, error);
    ASSERT_TRUE(book) << error.toStdString();
    EXPECT_EQ(book->SheetNames(), (QStringList{QStringLiteral("客户"), QStringLiteral("第二页")}));
    const QList<TSheetRow> rows = readAll(*book, 0);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("电话"));
    EXPECT_EQ(rows[1][0].toString(), QStringLiteral("A<1>&\"'"));
    EXPECT_EQ(rows[1][1].typeId(), QMetaType::LongLong);
    EXPECT_EQ(rows[1][1].toLongLong(), 13800138000LL);
    EXPECT_EQ(rows[1][2].typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(rows[1][2].toDouble(), 100.5);
    EXPECT_TRUE(rows[2].isEmpty());
    EXPECT_EQ(rows[3][0].toString(), QStringLiteral("x\ty"));
    EXPECT_TRUE(rows[3][1].isNull());
    EXPECT_EQ(rows[3][2].toLongLong(), -3);
    EXPECT_EQ(readAll(*book, 1).value(0).value(0).toString(), QStringLiteral("只有一格"));
    EXPECT_EQ(readAll(*book, 0, 2).size(), 2);
}
INSTANTIATE_TEST_SUITE_P(Workbook, XlsxCells, ::testing::Values(false, true));

// Files that are no workbook, or workbooks that try to make the reader
// expand entities, are refused with a reason; nothing is read from them.
TEST(Workbook, HostileOrBrokenFilesAreRefused)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.xls"));
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("编号,名称\n1,2\n");
    f.close();

    const QByteArray laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 "
        "\"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">]>"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&lol2;</t></is></c></row></sheetData></worksheet>";
    const QString entities = dir.filePath(QStringLiteral("entities.xlsx"));
    ASSERT_TRUE(testsupport::WriteXlsx(entities, {{QStringLiteral("S"), {{QStringLiteral("a")}}}}, true,
                                       {{QStringLiteral("xl/worksheets/sheet1.xml"), laughs}}));
    const QString broken = dir.filePath(QStringLiteral("broken.xlsx"));
    ASSERT_TRUE(testsupport::WriteXlsx(broken, {{QStringLiteral("S"), {{QStringLiteral("a")}}}}, true,
                                       {{QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet><sheetData><row>"}}));

    QString error;
    EXPECT_FALSE(TWorkbook::Open(dir.filePath(QStringLiteral("missing.xlsx")), error));
    EXPECT_EQ(error, QStringLiteral("数据源文件不存在"));
    EXPECT_FALSE(TWorkbook::Open(plain, error));
    EXPECT_EQ(error, QStringLiteral("无效的Excel文件"));

    for (const QString& path : {entities, broken}) {
        std::unique_ptr<TWorkbook> book = TWorkbook::Open(path, error);
        ASSERT_TRUE(book) << error.toStdString();
        QList<TSheetRow> rows;
        EXPECT_FALSE(book->ReadSheet(0, rows, error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    std::unique_ptr<TWorkbook> book = TWorkbook::Open(entities, error);
    QList<TSheetRow> rows;
    book->ReadSheet(0, rows, error);
    EXPECT_EQ(error, QStringLiteral("电子表格含有文档类型定义"));
    EXPECT_FALSE(book->ReadSheet(5, rows, error));
}

TEST(Workbook, CellReferencesNameTheirColumn)
{
    const struct {
        const char* Reference;
        int Column;
    } cases[] = {{"A1", 0}, {"Z9", 25}, {"AA10", 26}, {"ab3", 27}, {"XFD1", 16383}, {"XFE1", -1}, {"1", -1}, {"ABCD1", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(plat::SheetColumnOfReference(QString::fromLatin1(c.Reference)), c.Column) << c.Reference;
}

}  // namespace WorkbookTestFile
