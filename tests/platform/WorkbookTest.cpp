#include <gtest/gtest.h>

#include <cmath>

#include <QFile>
#include <QTemporaryDir>

#include "platform/Workbook.h"
#include "support/MachineZone.h"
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

// What a reader gave for a cell: the text, or "number N".
std::string readText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString) return v.toString().toStdString();
    return "number " + QString::number(v.toDouble(), 'g', 17).toStdString();
}

// The first column of a workbook's first sheet as readText gives it; none
// when the file does not open.
std::vector<std::string> firstColumn(const QString& path)
{
    QString error;
    std::unique_ptr<TWorkbook> book = TWorkbook::Open(path, error);
    EXPECT_TRUE(book) << error.toStdString();
    std::vector<std::string> texts;
    if (book)
        for (const TSheetRow& row : readAll(*book, 0)) texts.push_back(readText(row.value(0)));
    return texts;
}

// Numbers a sheet shows as days or times, as both formats hold them (the
// .xls ones make-days-xls.py writes, in this order), read as the sheet
// shows them in one form, not as their serial numbers: the serials before
// 1900-03-01 counted as the sheet counts them (its 29 February 1900
// included), the days from 1 March 2100 on as well (the .xls library
// reads them a day behind, 2100-03-01 as 2100-02-29), and a day's last
// half second on its day (the library reads 24:00:00). The machine's zone
// moves none of them.
using testsupport::TXlsxShown;
const struct {
    const char* name;
    TXlsxShown cell;
    const char* read;
} kSheetDays[] = {
    {"a day", {46374}, "2026-12-18"},
    {"its noon in a day's format", {46374.5}, "2026-12-18"},
    {"its last millisecond", {46374 + 86399.999 / 86400}, "2026-12-18"},
    {"with its time", {46374.4375, 22}, "2026-12-18 10:30:00"},
    {"the last half second, with its time", {46374 + 86399.999 / 86400, 22}, "2026-12-18 23:59:59"},
    {"a time", {0.4375, 21}, "10:30:00"},
    {"a time in the last half second", {0.999999995, 21}, "23:59:59"},
    {"a code of the book's own", {46374, 0, QStringLiteral("yyyy/m/d")}, "2026-12-18"},
    {"serial 1", {1}, "1900-01-01"},
    {"serial 59", {59}, "1900-02-28"},
    {"serial 60", {60}, "1900-02-29"},
    {"serial 61", {61}, "1900-03-01"},
    {"1 March 2100", {73110}, "2100-03-01"},
    {"2 March 2100", {73111}, "2100-03-02"},
    {"a plain number", {46374, 0}, "number 46374"},
};

TEST(SheetDays, BothFormatsReadThemAsTheSheetShowsThem)
{
    QTemporaryDir dir;
    QList<QList<QVariant>> rows;
    for (const auto& c : kSheetDays) rows << QList<QVariant>{QVariant::fromValue(c.cell)};
    const QString xlsx = dir.filePath(QStringLiteral("days.xlsx"));
    ASSERT_TRUE(testsupport::WriteXlsx(xlsx, {{QStringLiteral("S1"), rows}}));
    for (const char* zone : {MachineZone::kDayAhead, MachineZone::kDayBehind}) {
        MachineZone machine(zone);
        for (const QString& path : {xlsx, QStringLiteral(ZELVO_DAYS_XLS_DIR "/days.xls")}) {
            SCOPED_TRACE(std::string(zone) + " " + path.toStdString());
            const std::vector<std::string> read = firstColumn(path);
            ASSERT_EQ(read.size(), std::size(kSheetDays));
            for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i], kSheetDays[i].read) << kSheetDays[i].name;
        }
    }

    // A workbook that counts from 1904 reads the same serial as another day.
    const QString xlsx1904 = dir.filePath(QStringLiteral("days1904.xlsx"));
    const QList<QList<QVariant>> rows1904{{QVariant::fromValue(TXlsxShown{1})}, {QVariant::fromValue(TXlsxShown{44912})}};
    ASSERT_TRUE(testsupport::WriteXlsx(xlsx1904, {{QStringLiteral("S1"), rows1904}}, false, {}, true));
    for (const QString& path : {xlsx1904, QStringLiteral(ZELVO_DAYS_XLS_DIR "/days1904.xls")}) {
        EXPECT_EQ(firstColumn(path), (std::vector<std::string>{"1904-01-02", "2026-12-18"})) << path.toStdString();
    }
}

// Formats only an .xlsx names: built-in ones a Chinese spreadsheet program
// writes, codes with a locale or elapsed hours, and codes that show no day
// (a colour, a quoted word); numbers no day can be; days the file types
// as text. The zero day is shown as the sheet shows it, not as 1899-12-30;
// a midnight a sum made a few units of the last place short is midnight.
TEST(SheetDays, XlsxFormatsAndTypedDays)
{
    const struct {
        const char* name;
        QVariant cell;
        const char* read;
    } cases[] = {
        {"hours elapsed", QVariant::fromValue(TXlsxShown{1.5, 0, QStringLiteral("[h]:mm:ss")}), "36:00:00"},
        {"a Chinese day", QVariant::fromValue(TXlsxShown{46374, 31}), "2026-12-18"},
        {"a code with a locale", QVariant::fromValue(TXlsxShown{46374, 0, QStringLiteral("[$-804]yyyy\"年\"m\"月\"d\"日\"")}),
         "2026-12-18"},
        {"a midnight the sheet computed", QVariant::fromValue(TXlsxShown{46375 - 1e-11, 22}), "2026-12-19 00:00:00"},
        {"the zero day", QVariant::fromValue(TXlsxShown{0}), "1900-01-00"},
        {"the last day", QVariant::fromValue(TXlsxShown{2958465}), "9999-12-31"},
        {"past the last day", QVariant::fromValue(TXlsxShown{2958466}), "number 2958466"},
        {"before the first", QVariant::fromValue(TXlsxShown{-1}), "number -1"},
        {"a red figure", QVariant::fromValue(TXlsxShown{46374, 0, QStringLiteral("[Red]0.00")}), "number 46374"},
        {"a figure with a quoted word", QVariant::fromValue(TXlsxShown{12, 0, QStringLiteral("0\" days\"")}), "number 12"},
        {"a day the file types", QVariant::fromValue(testsupport::TXlsxWrittenDay{QStringLiteral("2026-12-18T00:00:00")}),
         "2026-12-18"},
        {"a day and time the file types in UTC",
         QVariant::fromValue(testsupport::TXlsxWrittenDay{QStringLiteral("2026-12-18T23:30:00Z")}), "2026-12-18 23:30:00"},
    };
    QTemporaryDir dir;
    QList<QList<QVariant>> rows;
    for (const auto& c : cases) rows << QList<QVariant>{c.cell};
    const QString path = dir.filePath(QStringLiteral("days.xlsx"));
    ASSERT_TRUE(testsupport::WriteXlsx(path, {{QStringLiteral("S1"), rows}}));
    const std::vector<std::string> read = firstColumn(path);
    ASSERT_EQ(read.size(), std::size(cases));
    for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i], cases[i].read) << cases[i].name;
}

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

// Every hostile file is refused whole with the row and the reason, or read
// whole where nothing in it is wrong; nothing is offered in part.
TEST(Workbook, HostileFilesAreRefusedWholeWithTheirReason)
{
    const struct {
        const char* File;
        const char* Refusal;  // the error's start; empty: read whole
        int Rows;
    } cases[] = {
        {"control-character.xlsx", "第 50 行 无法读取: ", 0},
        {"nul-reference.xlsx", "第 50 行 无法读取: ", 0},
        {"rows-backwards.xlsx", "第 10 行 排在第 60 行之后，行的顺序有误", 0},
        {"row-beyond-last.xlsx", "第 1048577 行 超过工作表 1048576 行的上限", 0},
        {"last-column-values.xlsx", "第 245 行 第 16384 列：工作表超过 4000000 个单元格（行数 × 列数）的上限", 0},
        {"bad-reference.xlsx", "第 1 行 单元格引用 XFE1 无效", 0},
        {"cut-short.xlsx", "第 2 行 无法读取: ", 0},
        {"last-column-empty.xlsx", "", 1},
        {"numbers-beyond.xlsx", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        QString error;
        std::unique_ptr<TWorkbook> book = TWorkbook::Open(QStringLiteral(ZELVO_HOSTILE_DIR "/") + QLatin1String(c.File), error);
        ASSERT_TRUE(book) << error.toStdString();
        QList<TSheetRow> rows{{QStringLiteral("left over")}};
        const bool read = book->ReadSheet(0, rows, error);
        EXPECT_EQ(read, !*c.Refusal) << error.toStdString();
        if (*c.Refusal) EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.Refusal))) << error.toStdString();
        else EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(rows.size(), c.Rows);
        // Sparse rows stay as narrow as their cells.
        for (const TSheetRow& row : rows) EXPECT_LE(row.size(), 6);
    }
    // Files refused on opening or on reading: the shared texts are broken;
    // the legacy ones are cut short, noise, or make FreeXL read off a stack
    // buffer (the reader process refuses them or dies, and this one goes on).
    for (const char* file : {"broken-strings.xlsx", "cut-short.xls", "noise.xls", "freexl-iconv-underflow.xls"}) {
        SCOPED_TRACE(file);
        QString error;
        std::unique_ptr<TWorkbook> book = TWorkbook::Open(QStringLiteral(ZELVO_HOSTILE_DIR "/") + QLatin1String(file), error);
        QList<TSheetRow> rows;
        for (int i = 0; book && i < book->SheetNames().size() && error.isEmpty(); ++i) book->ReadSheet(i, rows, error);
        EXPECT_FALSE(error.isEmpty());
    }
}

// Numbers no 64-bit integer holds stay doubles (the integer is asked for
// only in range); a whole number in range reads as one.
TEST(Workbook, NumbersBeyondTheIntegerRangeStayDoubles)
{
    QString error;
    std::unique_ptr<TWorkbook> book = TWorkbook::Open(QStringLiteral(ZELVO_HOSTILE_DIR "/numbers-beyond.xlsx"), error);
    ASSERT_TRUE(book) << error.toStdString();
    const TSheetRow row = readAll(*book, 0).value(0);
    ASSERT_EQ(row.size(), 6);
    EXPECT_TRUE(std::isnan(row[0].toDouble()));
    EXPECT_TRUE(std::isinf(row[1].toDouble()));
    EXPECT_EQ(row[2].toDouble(), -1e300);
    EXPECT_EQ(row[3].toDouble(), 9.3e18);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(row[i].typeId(), QMetaType::Double) << i;
    EXPECT_EQ(row[4].typeId(), QMetaType::Double);
    EXPECT_EQ(row[5].typeId(), QMetaType::LongLong);
}

// A read the progress stops ends at once with no rows; one that runs
// through reports as it goes.
TEST(Workbook, AReadCanBeStopped)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.xlsx"));
    QList<QList<QVariant>> rows{{QStringLiteral("编号")}};
    for (int i = 0; i < 5000; ++i) rows << QList<QVariant>{i};
    ASSERT_TRUE(testsupport::WriteXlsx(path, {{QStringLiteral("S"), rows}}));
    QString error;
    std::unique_ptr<TWorkbook> book = TWorkbook::Open(path, error);
    ASSERT_TRUE(book);
    QList<TSheetRow> read;
    int reports = 0;
    EXPECT_TRUE(book->ReadSheet(0, read, error, -1, [&](int) { return ++reports > 0; }));
    EXPECT_EQ(read.size(), 5001);
    EXPECT_GT(reports, 10);
    EXPECT_FALSE(book->ReadSheet(0, read, error, -1, [](int n) { return n < 1000; }));
    EXPECT_EQ(error, plat::SheetReadStoppedText());
    EXPECT_TRUE(read.isEmpty());
}

// The shared texts are under a cap on their number and one on their
// memory, each named in the refusal; at the caps the workbook opens. Stop
// ends an open from the first byte read, of either format.
TEST(Workbook, TheSharedTextsAreCappedAndAnOpenCanBeStopped)
{
    QTemporaryDir dir;
    const auto strings = [](qint64 count, qint64 length) {
        QByteArray xml = "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        const QByteArray one = length == 0 ? QByteArray("<si/>") : "<si><t>" + QByteArray(length, 'x') + "</t></si>";
        xml.reserve(xml.size() + count * one.size() + 8);
        for (qint64 i = 0; i < count; ++i) xml += one;
        return xml + "</sst>";
    };
    // What a text takes: its list entry, its characters and their header.
    const qint64 perText = qint64(sizeof(QString)) + 32;
    const qint64 longest = (plat::kMaxSharedTextsMemory - perText) / 2;
    const struct {
        const char* name;
        qint64 count, length;
        const char* refusal;  // empty: opens
    } cases[] = {
        {"as many empty texts as allowed", plat::kMaxSharedTexts, 0, ""},
        {"one empty text more", plat::kMaxSharedTexts + 1, 0, "电子表格的共享文本超过 1048576 条的上限"},
        {"one text of the memory allowed", 1, longest, ""},
        {"two texts of half the memory and more", 2, longest / 2 + 16, "电子表格的共享文本所需内存超过 64 MB 的上限"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("strings.xlsx"));
        QFile::remove(path);
        ASSERT_TRUE(testsupport::WriteXlsx(path, {{QStringLiteral("S"), {{QStringLiteral("a")}}}}, true,
                                           {{QStringLiteral("xl/sharedStrings.xml"), strings(c.count, c.length)}}));
        QString error;
        std::unique_ptr<TWorkbook> book = TWorkbook::Open(path, error);
        EXPECT_EQ(bool(book), !*c.refusal);
        EXPECT_EQ(error, QString::fromUtf8(c.refusal));
    }

    // Stop: the open asks before it reads a byte and then as it goes; it
    // ends at the first no.
    const QString many = dir.filePath(QStringLiteral("many.xlsx"));
    ASSERT_TRUE(testsupport::WriteXlsx(many, {{QStringLiteral("S"), {{QStringLiteral("a")}}}}, true,
                                       {{QStringLiteral("xl/sharedStrings.xml"), strings(plat::kMaxSharedTexts, 0)}}));
    for (const QString& path : {many, QStringLiteral(ZELVO_CUSTOMERS_XLS)}) {
        SCOPED_TRACE(path.toStdString());
        int asked = 0;
        QString error;
        EXPECT_FALSE(TWorkbook::Open(path, error, [&](int) { return ++asked > 1000000; }));
        EXPECT_EQ(error, plat::SheetReadStoppedText());
        EXPECT_EQ(asked, 1);
        asked = 0;
        EXPECT_TRUE(TWorkbook::Open(path, error, [&](int) { return ++asked > 0; })) << error.toStdString();
        EXPECT_GT(asked, path == many ? 100 : 0);
        // Stopped part of the way: among the shared texts of the workbook;
        // for the legacy file at the first look after the reader started
        // (the reader's looks come every 50 ms while it runs, so how many
        // there are depends on the machine's load, never fewer than two).
        int left = path == many ? asked / 2 : 2;
        EXPECT_FALSE(TWorkbook::Open(path, error, [&](int) { return --left > 0; }));
        EXPECT_EQ(error, plat::SheetReadStoppedText());
    }
}

// The legacy format is read by the reader process; when that process dies
// the file is refused with a reason and the program goes on.
TEST(Workbook, LegacyFilesAreReadInAProcessOfTheirOwn)
{
    QString error;
    std::unique_ptr<TWorkbook> book = TWorkbook::Open(QStringLiteral(ZELVO_CUSTOMERS_XLS), error);
    ASSERT_TRUE(book) << error.toStdString();
    EXPECT_EQ(book->SheetNames(), (QStringList{QStringLiteral("客户"), QStringLiteral("空表")}));
    EXPECT_EQ(readAll(*book, 0).size(), 7);
    EXPECT_EQ(readAll(*book, 0, 3).size(), 3);
    QList<TSheetRow> rows;
    EXPECT_FALSE(book->ReadSheet(2, rows, error));

    QTemporaryDir dir;
    const QString crashing = dir.filePath(QStringLiteral("crashing-reader"));
    QFile script(crashing);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nkill -SEGV $$\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    plat::SetLegacyWorkbookReader(crashing);
    EXPECT_FALSE(book->ReadSheet(0, rows, error));
    EXPECT_EQ(error, QStringLiteral("读取 .xls 文件的程序异常结束，文件已损坏或不是有效的 Excel 文件"));
    EXPECT_FALSE(TWorkbook::Open(QStringLiteral(ZELVO_CUSTOMERS_XLS), error));
    plat::SetLegacyWorkbookReader(dir.filePath(QStringLiteral("missing")));
    EXPECT_FALSE(TWorkbook::Open(QStringLiteral(ZELVO_CUSTOMERS_XLS), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法启动读取 .xls 文件的程序"))) << error.toStdString();
    plat::SetLegacyWorkbookReader(QString());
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
