/*
 * Runs lists of known content through the spreadsheet XML export and parses the result again, so
 * that cells are compared by style, type and text and not by raw bytes alone. The fixture supplies
 * a temporary folder and an option scope; the tests build a list, save it there and hand the path
 * to readWorkbook. Later tests drive the export wizard and the list commands. They replace
 * process-wide hooks with lambdas that capture test locals, so the earlier hook has to be put back
 * before the test returns. The last two tests check text escaping and sheet names without a file.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "ListTestSupport.h"
#include "core/DateTime.h"
#include "core/Errors.h"
#include "framework/opclass/CellsetOP.h"
#include "framework/opclass/ExcelXML.h"
#include "framework/opclass/FmExportToExcel.h"
#include "framework/opclass/ListSupport.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"

namespace ExcelXMLTestFile {

using namespace listtest;

namespace {

// Elements and attributes are looked up by this namespace, so the reader does not depend on the
// prefix the writer chose.
const QString kSpreadsheetNs = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");

// A workbook read back: the sheets with their rows of (style, type, text) cells.
struct TCellRead {
    // A style is kept as its id, such as s62, and not resolved to the formatting behind it.
    QString style, type, text;
};
struct TSheetRead {
    QString name;
    QList<QList<TCellRead>> rows;
};

// Checks the byte order mark and the root element on the way, then collects the sheets in document
// order. Rows include the header, so data row n of a sheet is rows[n]. A parse error is recorded
// as a test failure and gives an empty list, which callers stop on by asserting the sheet count
// before they index.
QList<TSheetRead> readWorkbook(const QString& file, QString* error = nullptr)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    QDomDocument doc;
    QString message;
    int line = 0, column = 0;
    // The second argument turns on namespace processing; without it the lookups by namespace below
    // would find nothing.
    if (!doc.setContent(bytes, true, &message, &line, &column)) {
        if (error) *error = message;
        ADD_FAILURE() << "does not parse: " << qPrintable(message) << " at " << line << ":" << column;
        return {};
    }
    EXPECT_EQ(doc.documentElement().localName(), QStringLiteral("Workbook"));
    QList<TSheetRead> sheets;
    const QDomNodeList worksheets = doc.elementsByTagNameNS(kSpreadsheetNs, QStringLiteral("Worksheet"));
    for (int s = 0; s < worksheets.size(); ++s) {
        const QDomElement ws = worksheets.at(s).toElement();
        TSheetRead sheet;
        sheet.name = ws.attributeNS(kSpreadsheetNs, QStringLiteral("Name"));
        // This searches all descendants, so the rows are found although they sit inside a Table
        // element and not directly under the worksheet.
        const QDomNodeList rows = ws.elementsByTagNameNS(kSpreadsheetNs, QStringLiteral("Row"));
        for (int r = 0; r < rows.size(); ++r) {
            QList<TCellRead> cells;
            // Cells are numbered by their order in the row. Positions are not adjusted for merged
            // or skipped cells, so index c matches column c only in rows that write one cell per
            // column.
            for (QDomElement c = rows.at(r).firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
                // A cell without a Data child gives a null element here, whose type and text read
                // as empty strings and do not crash.
                const QDomElement data = c.firstChildElement();
                cells << TCellRead{c.attributeNS(kSpreadsheetNs, QStringLiteral("StyleID")),
                                   data.attributeNS(kSpreadsheetNs, QStringLiteral("Type")), data.text()};
            }
            sheet.rows << cells;
        }
        sheets << sheet;
    }
    return sheets;
}

// One numeric column whose value is the 1-based row number. The text of a cell therefore tells
// which source row it came from, which is what the paging and range tests rely on.
ComPtr<TFilterCollection> numberedList(int rows)
{
    QList<QList<Variant>> cells;
    for (int i = 1; i <= rows; ++i) cells << QList<Variant>{i};
    return MakeList(MakeRows(MakeColumns({"序号"}, {CellFlags::Number}), cells).get());
}

// Gives each test its own folder, deleted with the fixture, so the same default file name can be
// used throughout.
class Spreadsheet : public ::testing::Test {
protected:
    QString file(const QString& name = QStringLiteral("out.xml")) const { return dir.filePath(name); }
    TScopedOption option;
    QTemporaryDir dir;
};

}  // namespace

TEST_F(Spreadsheet, CellsByTheirFlags)
{
    const quint32 money = CellFlags::Money, number = CellFlags::Number, date = CellFlags::DateTime;
    // Each column has a different mix of flags, since the flags together with the value select the
    // style and the data type. Columns 1 and 9 both have MultiLine and differ only in the extra
    // bit, which is enough to give s69 and s70.
    auto spec = MakeColumns({"文本", "居中", "金额", "数值", "比例", "日期", "时刻", "空日期", "成本", "<标题>&"},
                            {0, CellFlags::MultiLine | 0x8000, money, number, number | CellFlags::PercentExcel, date, date,
                             date, CellFlags::Concealed | money, CellFlags::MultiLine | 0x100});
    const TDateTime day = EncodeDate(2011, 8, 29);
    // The first row holds values that suit their columns; the second holds text, blanks and nulls
    // in the same columns to show the fallback. A TDateTime counts days, so adding 10.5 / 24 to
    // the day means 10:30. The control character at the end of the first text cannot be held by
    // XML.
    auto list = MakeList(MakeRows(spec, {{"<b>A & B's \"x\"</b>\x01", "中", 1234.5, 0.25, 0.125, day,
                                          Variant(TDateTime(day.value + 10.5 / 24)), Variant(TDateTime(0)), 99, "右"},
                                         {"", "", "n/a", "x", 1, "someday", Variant(), Variant(TDateTime(0)), "", ""}})
                                  .get());
    ASSERT_EQ(TExcelXML::SaveCellsetToFile(file(), CellSetOf(list.get()).get(), nullptr, 65535), 0);
    const QList<TSheetRead> sheets = readWorkbook(file());
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0].name, QStringLiteral("Sheet1"));
    // One header row and two data rows; a total row is not written here.
    ASSERT_EQ(sheets[0].rows.size(), 3);
    const QList<TCellRead>& header = sheets[0].rows[0];
    EXPECT_EQ(header[9].text, QStringLiteral("<标题>&"));
    EXPECT_EQ(header[9].style, QStringLiteral("s63"));
    struct Expect {
        const char* style;
        const char* type;
        QString text;
    };
    // A date at midnight takes s64 and one with a time takes s65. A zero date becomes an empty
    // string in s68. The concealed column shows asterisks in place of 99 and loses its money
    // style.
    const QList<Expect> first{{"s62", "String", "<b>A & B's \"x\"</b>"},
                              {"s69", "String", "中"},
                              {"s66", "Number", "1234.5"},
                              {"s62", "Number", "0.25"},
                              {"s67", "Number", "0.125"},
                              {"s64", "DateTime", "2011-08-29T00:00:00.000"},
                              {"s65", "DateTime", "2011-08-29T10:30:00.000"},
                              {"s68", "String", ""},
                              {"s62", "String", "***"},
                              {"s70", "String", "右"}};
    // A value that does not fit its column falls back to plain text: "n/a" under money gives s62
    // and String, not s66 and Number. A null date also gets s62, while a zero date keeps s68.
    // Concealed cells show the asterisks even for an empty value, so a blank is not given away.
    const QList<Expect> second{{"s62", "String", ""},       {"s69", "String", ""},  {"s62", "String", "n/a"},
                               {"s62", "String", "x"},      {"s67", "Number", "1"}, {"s62", "String", "someday"},
                               {"s62", "String", ""},       {"s68", "String", ""},  {"s62", "String", "***"},
                               {"s70", "String", ""}};
    // Starts at 1 because rows[0] is the header.
    for (int row = 1; row <= 2; ++row) {
        const QList<Expect>& expected = row == 1 ? first : second;
        for (int c = 0; c < expected.size(); ++c) {
            const TCellRead& cell = sheets[0].rows[row][c];
            EXPECT_EQ(cell.style, QLatin1String(expected[c].style)) << row << "/" << c;
            EXPECT_EQ(cell.type, QLatin1String(expected[c].type)) << row << "/" << c;
            EXPECT_EQ(cell.text, expected[c].text) << row << "/" << c;
        }
    }
    // The raw text keeps the entities and the CR LF line ends.
    QFile raw(file());
    raw.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(raw.readAll());
    // The closing tag follows the last entity directly, which shows that the control character was
    // dropped and not replaced.
    EXPECT_TRUE(text.contains(QStringLiteral("&lt;b&gt;A &amp; B&apos;s &quot;x&quot;&lt;/b&gt;</Data>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<?mso-application progid=\"Excel.Sheet\"?>\r\n")));
    // The whole style table is expected, including s71, s72 and s80 to s82, which no cell of this
    // workbook uses.
    for (const char* id : {"Default", "s62", "s63", "s64", "s65", "s66", "s67", "s68", "s69", "s70", "s71", "s72", "s80",
                           "s81", "s82"})
        EXPECT_TRUE(text.contains(QStringLiteral("<Style ss:ID=\"%1\"").arg(QLatin1String(id)))) << id;
    EXPECT_TRUE(text.endsWith(QStringLiteral("</Workbook>")));
}

TEST_F(Spreadsheet, SheetsOfRowsPerSheet)
{
    auto list = numberedList(700);
    // 700 rows at 655 per sheet give one full sheet and a second with the remaining 45. The limit
    // counts data rows only, so each sheet is one row longer for its header.
    ASSERT_EQ(TExcelXML::SaveCellsetToFile(file(), CellSetOf(list.get()).get(), nullptr, 655), 0);
    const QList<TSheetRead> sheets = readWorkbook(file());
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[0].name, QStringLiteral("Sheet1"));
    EXPECT_EQ(sheets[1].name, QStringLiteral("Sheet2"));
    EXPECT_EQ(sheets[0].rows.size(), 1 + 655);
    EXPECT_EQ(sheets[1].rows.size(), 1 + 45);
    // The header is repeated on the second sheet, and the data goes on at 656 with no row lost or
    // doubled at the break.
    EXPECT_EQ(sheets[1].rows[0][0].text, QStringLiteral("序号"));
    EXPECT_EQ(sheets[1].rows[1][0].text, QStringLiteral("656"));
}

TEST_F(Spreadsheet, RangeOfRows)
{
    auto list = numberedList(300);
    // Both bounds are 1-based and inclusive: 101 to 250 is 150 rows, split at 100 per sheet into
    // 100 and 50. Paging counts from the start of the range and not from the start of the list.
    ASSERT_EQ(TExcelXML::SaveCellsetRangeToFile(file(), CellSetOf(list.get()).get(), 101, 250, nullptr, 100), 0);
    const QList<TSheetRead> sheets = readWorkbook(file());
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[0].rows.size(), 101);
    EXPECT_EQ(sheets[0].rows[1][0].text, QStringLiteral("101"));
    EXPECT_EQ(sheets[0].rows[100][0].text, QStringLiteral("200"));
    EXPECT_EQ(sheets[1].rows.size(), 51);
    EXPECT_EQ(sheets[1].rows[50][0].text, QStringLiteral("250"));
}

TEST_F(Spreadsheet, EmptyListGivesStylesAndNoSheet)
{
    auto list = MakeList(NewInterfaceList().get());
    ASSERT_EQ(TExcelXML::SaveCellsetToFile(file(), CellSetOf(list.get()).get(), nullptr, 65535), 0);
    // An empty result alone could also come from a parse error, but readWorkbook would then have
    // recorded a failure, so passing means a well-formed workbook without sheets.
    EXPECT_TRUE(readWorkbook(file()).isEmpty());
}

// A stop leaves a complete workbook: the last sheet starts with the note.
TEST_F(Spreadsheet, StoppedExportIsStillAWorkbook)
{
    auto list = numberedList(30);
    ComPtr<TTestProgress> progress(new TTestProgress(2));
    // Stopping is not an error: the call still returns 0. At 10 rows per sheet the full list would
    // need three sheets, but only the first is begun.
    ASSERT_EQ(TExcelXML::SaveCellsetToFile(file(), CellSetOf(list.get()).get(), progress.get(), 10), 0);
    const QList<TSheetRead> sheets = readWorkbook(file());
    ASSERT_EQ(sheets.size(), 1);
    // Header, note and three data rows. Three of 30 rows is the 10% named in the note.
    ASSERT_EQ(sheets[0].rows.size(), 1 + 1 + 3);
    EXPECT_EQ(sheets[0].rows[1][0].text, QStringLiteral("中断读取,10%的数据"));
    EXPECT_EQ(sheets[0].rows[2][0].text, QStringLiteral("1"));
    // The outer task is followed by one task for the first block of ten; the blocks after the stop
    // are not announced.
    EXPECT_EQ(progress->tasks, (QStringList{"保存", "搜索过滤结果(1-10)"}));
    EXPECT_EQ(progress->open, 0);
}

TEST_F(Spreadsheet, FailedWriteRaisesAndKeepsTheOldFile)
{
    auto list = numberedList(3);
    EXPECT_THROW(TExcelXML::SaveCellsetToFile(dir.filePath("missing/out.xml"), CellSetOf(list.get()).get(), nullptr, 10),
                 Exception);
    QFile old(file());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // Without write permission on the folder no new file can be created in it, although the old
    // file itself stays writable.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    // The exception is turned into a flag so that the permissions are restored on either outcome.
    const bool wrote = [&] {
        try {
            TExcelXML::SaveCellsetToFile(file(), CellSetOf(list.get()).get(), nullptr, 10);
            return true;
        } catch (const Exception&) {
            return false;
        }
    }();
    // Has to come before the temporary folder is deleted, since its entries cannot be removed
    // while it is read-only.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!wrote) {  // (root may write anyway)
        QFile check(file());
        check.open(QIODevice::ReadOnly);
        EXPECT_EQ(check.readAll(), QByteArray("old"));
    }
}

TEST_F(Spreadsheet, CellsetRowsWithFoot)
{
    auto spec = MakeColumns({"名称", "金额", "数量"},
                            {0, CellFlags::Money | CellFlags::Summed, CellFlags::Number | CellFlags::Summed});
    auto list = MakeList(MakeRows(spec, {{"a", 1.5, 2}, {"b", 2, 3}}).get());
    QString xml;
    // The upper bound of 99 lies far beyond the two rows, yet the foot below still counts the rows
    // that exist.
    TExcelXML::CellsetRows(QStringLiteral("表"), CellSetOf(list.get()).get(), xml, true, nullptr, 0, 99);
    // The foot is the last row appended. The first column carries the row count, and the summed
    // columns carry their totals as numbers: 1.5 + 2 = 3.5 in the money style s72, and 2 + 3 = 5
    // in s71.
    EXPECT_TRUE(xml.endsWith(QStringLiteral(
        "\r\n<Row><Cell ss:StyleID=\"s71\"><Data ss:Type=\"String\">计2项</Data></Cell>"
        "<Cell ss:StyleID=\"s72\"><Data ss:Type=\"Number\">3.5</Data></Cell>"
        "<Cell ss:StyleID=\"s71\"><Data ss:Type=\"Number\">5</Data></Cell></Row>")))
        << qPrintable(xml);
    // The first argument selects the style: 1 gives s80 and 4 gives s81. The last is the number of
    // further columns to merge, and with 0 the MergeAcross attribute is left out.
    EXPECT_EQ(TExcelXML::MakeCell(1, QStringLiteral("报价单"), 0),
              QStringLiteral("<Cell ss:StyleID=\"s80\"><Data ss:Type=\"String\">报价单</Data></Cell>"));
    EXPECT_EQ(TExcelXML::MakeCell(4, QStringLiteral("a&b"), 3),
              QStringLiteral("<Cell ss:MergeAcross=\"3\" ss:StyleID=\"s81\"><Data ss:Type=\"String\">a&amp;b</Data></Cell>"));
    // A kind without a cell form gives an empty string, so nothing is added to the row.
    EXPECT_EQ(TExcelXML::MakeCell(3, QStringLiteral("x"), 0), QString());
}

TEST_F(Spreadsheet, ExportFolderFromTheRegistry)
{
    const QString root = Option()->Root();
    // Before the Export key is opened, a default folder is returned, and it ends with a separator
    // so that a file name can be appended directly.
    EXPECT_TRUE(TExcelXML::GetExportFolder().endsWith(QDir::separator()));
    plat::Registry reg;
    ASSERT_TRUE(reg.openKey(root + QStringLiteral("\\Export"), true));
    // Once the key exists but has no FilePath value, the answer is empty and the default is no
    // longer used.
    EXPECT_EQ(TExcelXML::GetExportFolder(), QString());
    reg.writeString(QStringLiteral("FilePath"), QStringLiteral("/data/out/"));
    EXPECT_EQ(TExcelXML::GetExportFolder(), QStringLiteral("/data/out/"));
}

// --- the wizard --------------------------------------------------------------------------------

TEST_F(Spreadsheet, WizardOpensRoomyAndItsSaveDialogStartsInAFolderThatExists)
{
    QTemporaryDir home;
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The expected folder needs the same fallback to the home directory, because a test machine
    // may have no documents folder.
    if (!QDir(documents).exists()) documents = QDir::homePath();
    struct Case {
        QString folder, startsIn;
    };
    // A missing absolute path is climbed until a folder exists, here past both "yet" and "not". A
    // relative or empty path has no such parent to use and leads to the documents folder.
    const Case cases[] = {
        {home.path() + QStringLiteral("/not/yet/"), home.path()},
        {QStringLiteral("nowhere/"), documents},
        {QString(), documents},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        TFmExportToExcel wizard;
        wizard.SetFilePath(c.folder);
        wizard.SetFileName(QStringLiteral("list.XML"));
        wizard.show();
        EXPECT_GE(wizard.width(), wizard.sizeHint().width());
        EXPECT_GE(wizard.height(), wizard.sizeHint().height());
        QString startedIn;
        // Queued before the click because the click does not return until the save dialog closes.
        // The timer fires inside the dialog's event loop and plays the user.
        QTimer::singleShot(0, [&] {
            auto* dialog = wizard.findChild<QFileDialog*>(QStringLiteral("SaveDialog1"));
            if (!dialog) return;
            startedIn = dialog->directory().absolutePath();
            dialog->selectFile(home.filePath(QStringLiteral("chosen")));
            // QFileDialog keeps accept protected, but it is public in QDialog. The call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();
        });
        wizard.findChild<QPushButton*>(QStringLiteral("bSelectFile"))->click();
        EXPECT_EQ(QDir::cleanPath(startedIn), QDir::cleanPath(c.startsIn));
        // The name was chosen without a suffix, and the wizard's path has .XML added.
        EXPECT_EQ(wizard.GetFullFileName(), QDir::toNativeSeparators(home.path()) + QDir::separator() +
                                                QStringLiteral("chosen.XML"));
    }
}

TEST_F(Spreadsheet, WizardChecksInOrder)
{
    TFmExportToExcel wizard;
    wizard.SetRowCount(250);
    EXPECT_EQ(wizard.GetPageCount(), 1);
    auto* perPage = wizard.findChild<QLineEdit*>(QStringLiteral("ENumPerPage"));
    perPage->setText(QStringLiteral("100"));
    // Pages are rounded up: 250 rows at 100 per page need 3.
    EXPECT_EQ(wizard.GetPageCount(), 3);
    auto* range = wizard.findChild<QRadioButton*>(QStringLiteral("ERange"));
    auto* from = wizard.findChild<QLineEdit*>(QStringLiteral("EFrom"));
    auto* to = wizard.findChild<QLineEdit*>(QStringLiteral("EToo"));
    range->click();
    EXPECT_EQ(wizard.GetPageCount(), 1);  // 1 .. 100
    EXPECT_TRUE(wizard.findChild<QCheckBox*>(QStringLiteral("ESaveAndOpen"))->isChecked());
    EXPECT_FALSE(wizard.findChild<QCheckBox*>(QStringLiteral("ELoc"))->isChecked());

    struct Case {
        QString name, folder;
        int from, to;
        const char* control;
        QString title;
    };
    const QString folder = dir.path() + QLatin1Char('/');
    // Each case has a single fault, so the balloon must point at the one control that caused it.
    // The colon makes the first name invalid, and 50 to 10 is a reversed range.
    const Case cases[] = {
        {"导出:客户.XML", folder, 1, 100, "EFileName", "无效文件名称"},
        {"", folder, 1, 100, "EFileName", "无效文件名称"},
        {"客户.XML", folder + "nowhere/", 1, 100, "EFilePath", "无效路径"},
        {"客户.XML", folder, 50, 10, "EToo", "无效数据"},
    };
    // All four inputs are set again on each pass, since the same wizard is reused and would
    // otherwise keep the previous fault.
    for (const Case& c : cases) {
        wizard.SetFileName(c.name);
        wizard.SetFilePath(c.folder);
        from->setText(QString::number(c.from));
        to->setText(QString::number(c.to));
        EXPECT_FALSE(wizard.Next()) << qPrintable(c.name);
        ASSERT_NE(wizard.LastBalloon().control, nullptr);
        EXPECT_EQ(wizard.LastBalloon().control->objectName(), QLatin1String(c.control)) << qPrintable(c.name);
        EXPECT_EQ(wizard.LastBalloon().title, c.title);
    }
    EXPECT_EQ(wizard.LastBalloon().text, QStringLiteral("数据过小"));

    // An existing file asks before it is replaced.
    QFile existing(folder + "客户.XML");
    existing.open(QIODevice::WriteOnly);
    existing.close();
    // The last case left the range at 50 to 10. Its name and folder were valid and are kept, so
    // the existing file is now the only obstacle.
    from->setText(QStringLiteral("1"));
    to->setText(QStringLiteral("100"));
    {
        // The answers are used in order: Cancel makes the first Next fail and leaves the wizard
        // usable, and OK lets the second one accept.
        plat::ScriptedMessageBoxes boxes({IDCANCEL, IDOK});
        EXPECT_FALSE(wizard.Next());
        EXPECT_EQ(boxes.last().text, QStringLiteral("该文件名已存在，确认覆盖!"));
        EXPECT_EQ(boxes.last().caption, QStringLiteral("确认覆盖"));
        EXPECT_EQ(boxes.last().flags, MB_OKCANCEL | MB_ICONQUESTION);
        EXPECT_TRUE(wizard.Next());
        EXPECT_EQ(wizard.result(), QDialog::Accepted);
    }
    EXPECT_EQ(wizard.GetFullFileName(), folder + "客户.XML");
    {
        // Cancelling asks first as well; after OK it replaces the Accepted result left by the
        // previous step.
        plat::ScriptedMessageBoxes boxes({IDOK});
        wizard.CancelExport();
        EXPECT_EQ(boxes.last().text, QStringLiteral("确认取消本次数据导出?"));
        EXPECT_EQ(boxes.last().caption, QStringLiteral("数据导出"));
        EXPECT_EQ(wizard.result(), QDialog::Rejected);
    }
}

TEST_F(Spreadsheet, SaveAsExcelXmlThroughTheWizard)
{
    auto list = numberedList(5);
    list->SetCaptionText(QStringLiteral("客户"));
    QString proposed;
    QStringList opened;
    // The runner stands in for showing the wizard. It notes the proposed path before changing the
    // folder, then returns the dialog code that the export command acts on.
    TExportWizardRunner previousRunner = SetExportWizardRunner([&](TFmExportToExcel& w) {
        proposed = w.GetFullFileName();
        // Sends the output to the temporary folder and not to the user's export folder.
        w.SetFilePath(dir.path() + QLatin1Char('/'));
        w.findChild<QCheckBox*>(QStringLiteral("ELoc"))->setChecked(true);
        return w.Next() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    TDocumentOpener previousOpener = SetDocumentOpener(
        {[&](const QString& p) { return opened << "open " + p, true; }, [&](const QString& p) { return opened << "show " + p, true; }});
    EXPECT_EQ(list->ListOp()->SaveAsExcelXml(), S_OK);
    SetExportWizardRunner(previousRunner);
    SetDocumentOpener(previousOpener);
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("导出-客户.XML")));
    const QString written = dir.filePath(QStringLiteral("导出-客户.XML"));
    // Opening happens because that box is ticked by default, and showing because ELoc was ticked
    // above; the order is open, then show.
    EXPECT_EQ(opened, (QStringList{"open " + written, "show " + written}));
    const QList<TSheetRead> sheets = readWorkbook(written);
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0].rows.size(), 6);
}

// Large lists go to the wizard; small ones to the clipboard and a spreadsheet file.
TEST_F(Spreadsheet, ExcelCommandByListSize)
{
    int wizards = 0;
    QStringList opened;
    // Only counts the calls and rejects, so the large list is never written.
    TExportWizardRunner previousRunner = SetExportWizardRunner([&](TFmExportToExcel&) {
        ++wizards;
        return int(QDialog::Rejected);
    });
    TDocumentOpener previousOpener = SetDocumentOpener({[&](const QString& p) { return opened << p, true; }, {}});
    // The two sizes lie on either side of the limit at which the command switches to the wizard.
    for (int rows : {3, 10001}) {
        auto list = numberedList(rows);
        TMenuItemDynArray items;
        list->ListOp()->GetMenuItems(items, TGUID(), {});
        // The command is reached by its menu position, so the caption is checked before it is
        // clicked.
        ASSERT_EQ(items[3].Caption, QStringLiteral("用电子表格程序分析(&E)"));
        items[3].OnClick(items[3]);
    }
    SetExportWizardRunner(previousRunner);
    SetDocumentOpener(previousOpener);
    EXPECT_EQ(wizards, 1);
    ASSERT_EQ(opened.size(), 1);
    // value(0) gives an empty sheet if nothing was read, so the comparison with header plus three
    // rows fails without an index error.
    EXPECT_EQ(readWorkbook(opened[0]).value(0).rows.size(), 4);
    // The command picked this path itself, so the file is removed here and not left to the
    // fixture's folder.
    QFile::remove(opened[0]);
}

// A cell's text comes back from the workbook as it went in: a carriage
// return stays one (an XML reader would make a line feed of a bare one),
// quotes and markup too; only what XML cannot hold is left out.
TEST(SpreadsheetText, CellTextReadsBackThroughAnXmlReader)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("a\rb\r\nc\nd\te"), QStringLiteral("a\rb\r\nc\nd\te")},
        {QStringLiteral("it's \"x\" <b>&"), QStringLiteral("it's \"x\" <b>&")},
        {QStringLiteral("x\x01y") + QChar(0xFFFF), QStringLiteral("xy")},
    };
    for (const auto& c : cases) {
        QDomDocument doc;
        // The ss prefix is bound to a dummy namespace so that the fragment can be parsed as a
        // document of its own.
        const QString xml = QStringLiteral("<Data ss:Type=\"String\" xmlns:ss=\"s\">") + TExcelXML::EscapeText(c.in) +
                            QStringLiteral("</Data>");
        ASSERT_TRUE(bool(doc.setContent(xml))) << xml.toStdString();
        EXPECT_EQ(doc.documentElement().text(), c.out);
    }
}

// A worksheet's name is one the spreadsheet program takes, whatever the
// caller names it after.
TEST(SpreadsheetText, WorksheetNamesAreChecked)
{
    // Slashes and brackets are dropped, apostrophes are stripped from the ends while the inner
    // quote stays, and 35 characters are cut to 31. When nothing is left, as with "?*", the name
    // becomes Sheet1.
    const struct {
        QString in;
        QString name;
    } cases[] = {
        {QStringLiteral("Sheet1"), QStringLiteral("Sheet1")},
        {QStringLiteral("入库单 2011/08 [草稿]"), QStringLiteral("入库单 201108 草稿")},
        {QStringLiteral("'a\"b'"), QStringLiteral("a\"b")},
        {QString(35, QLatin1Char('x')), QString(31, QLatin1Char('x'))},
        {QStringLiteral("?*"), QStringLiteral("Sheet1")},
    };
    for (const auto& c : cases) {
        QDomDocument doc;
        // The prefix is taken off the attribute so that it can be read by its plain name; the
        // quote in the third case also proves that the name is escaped.
        const QString xml = TExcelXML::MakeWorksheet(c.in, QStringLiteral("<Table/>"))
                                .replace(QStringLiteral("ss:Name"), QStringLiteral("Name"));
        ASSERT_TRUE(bool(doc.setContent(xml))) << xml.toStdString();
        EXPECT_EQ(doc.documentElement().attribute(QStringLiteral("Name")), c.name) << xml.toStdString();
    }
}

}  // namespace ExcelXMLTestFile
