/*
 * Writes lists as an XML spreadsheet workbook. The save calls for a cellset share one routine that
 * splits the rows over several sheets, turns each sheet's rows into UTF-8 pieces and writes them
 * out in turn, so a long list never exists as one text. A cell's flags decide its data type and
 * its style id, which refers to the style table written ahead of the sheets. A file is built in a
 * fixed order: head, styles, sheets, closing tag, commit. Finished sheet XML can be saved as well,
 * and the export folder is looked up here.
 */
#include "framework/opclass/ExcelXML.h"

#include "core/OfficeHelpers.h"

#include <cmath>

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

#include "interfaces/Program.h"
#include "core/ExportText.h"
#include "core/ProgressTaskScope.h"
#include "core/CellValues.h"
#include "core/DateTime.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "core/XmlOps.h"
#include "core/Option.h"
#include "framework/opclass/CellsetFunctions.h"
#include "platform/Registry.h"

namespace {

// These fragments carry no line break at the end, because style() puts one between the children it
// joins.
const QString kBorders = QStringLiteral(
    "   <Borders>\r\n"
    "    <Border ss:Position=\"Bottom\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\r\n"
    "    <Border ss:Position=\"Left\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\r\n"
    "    <Border ss:Position=\"Right\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\r\n"
    "    <Border ss:Position=\"Top\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\r\n"
    "   </Borders>");
const QString kFont10 = QStringLiteral("   <Font ss:FontName=\"宋体\" x:CharSet=\"134\" ss:Size=\"10\"/>");
const QString kFont10Bold = QStringLiteral("   <Font ss:FontName=\"宋体\" x:CharSet=\"134\" ss:Size=\"10\" ss:Bold=\"1\"/>");
const QString kCentred = QStringLiteral("   <Alignment ss:Horizontal=\"Center\" ss:Vertical=\"Center\"/>");
const QString kGrey = QStringLiteral("   <Interior ss:Color=\"#F5F5F5\" ss:Pattern=\"Solid\"/>");

QString numberFormat(const QString& name) { return Format(QStringLiteral("   <NumberFormat ss:Format=\"%s\"/>"), {name}); }

QString style(const QString& id, const QStringList& children)
{
    return Format(QStringLiteral("  <Style ss:ID=\"%0:s\">\r\n%1:s\r\n  </Style>"), {id, children.join(kCrLf)});
}

// A number as the spreadsheet reads it: C-locale digits, never a word.
bool numberText(const Variant& value, QString& text)
{
    switch (value.type()) {
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Int64:
        text = IntToStr(value.toInt64());
        return true;
    case VarType::Currency:
        text = CurrToStr(value.toCurrency());
        return true;
    case VarType::Double:
        // NaN and infinity have no digits to write; put into a Number cell they would spoil the
        // sheet.
        if (!std::isfinite(value.toDouble())) return false;
        text = FloatToStr(value.toDouble());
        return true;
    default:
        return false;
    }
}

// "<Cell ss:StyleID="%1:s"><Data ss:Type="%2:s">%0:s</Data></Cell>", put
// together directly: a workbook has a million of them.
QString cell(const QString& text, const QString& styleId, const QString& type)
{
    return QLatin1String("<Cell ss:StyleID=\"") + styleId + QLatin1String("\"><Data ss:Type=\"") + type +
           QLatin1String("\">") + text + QLatin1String("</Data></Cell>");
}

// Writes a workbook into a new file that replaces the old one only once it
// is complete: a failure or a crash half-way leaves the old file as it was.
class TWorkbookFile {
public:
    explicit TWorkbookFile(const QString& fileName) : m_file(fileName)
    {
        if (!m_file.open(QIODevice::WriteOnly)) fail();
        // The byte order mark tells a reader that the file is UTF-8.
        static const char bom[] = "\xEF\xBB\xBF";
        if (m_file.write(bom, 3) != 3) fail();
    }
    void write(const QString& text) { write(text.toUtf8()); }
    void write(const QByteArray& bytes)
    {
        // A short write, as on a full disk, counts as a failure just like an error does.
        if (m_file.write(bytes) != bytes.size()) fail();
    }
    void commit()
    {
        if (!m_file.commit()) fail();
    }

private:
    [[noreturn]] void fail()
    {
        // The reason is fetched before the writing is cancelled, so the message tells of the
        // original error.
        const QString why = m_file.errorString();
        m_file.cancelWriting();
        throw Exception(Format(QStringLiteral("不能写入文件 %s: %s"), {m_file.fileName(), why}));
    }
    QSaveFile m_file;
};

}  // namespace

QString TExcelXML::EscapeText(const QString& text)
{
    // Cell texts and sheet names alike; a CR as a reference, else a reader
    // makes a line feed of it.
    return XmlEscapeAttribute(text);
}

QString TExcelXML::HeaderCell(const QString& caption) { return cell(EscapeText(caption), QStringLiteral("s63"), QStringLiteral("String")); }

// The tests stand in order of precedence: concealed, multi-line, money, number, date, then plain
// text. When a value does not fit the kind its flags declare, it is written as text in the plain
// style and the cell is not lost. For example, a Number cell holding "n/a" becomes a String cell
// in s62, or s71 in the foot.
QString TExcelXML::DataCell(quint32 flags, const Variant& value, bool foot)
{
    const QString plain = foot ? QStringLiteral("s71") : QStringLiteral("s62");
    // A foot cell ignores the style of its kind and takes s71; only money has a foot style of its
    // own, s72.
    auto pick = [&](const char* dataStyle) { return foot ? plain : QString::fromLatin1(dataStyle); };
    const QString string = QStringLiteral("String");
    const QString number = QStringLiteral("Number");
    // A concealed value is nobody's to see, whatever else the column is.
    if (flags & CellFlags::Concealed) return cell(QStringLiteral("***"), plain, string);
    if (flags & CellFlags::MultiLine) {
        if (flags & CellFlags::Centred) return cell(EscapeText(VarToText(value)), pick("s69"), string);
        if (flags & CellFlags::RightAligned) return cell(EscapeText(VarToText(value)), pick("s70"), string);
        return cell(EscapeText(VarToText(value)), plain, string);
    }
    QString text;
    if (flags & CellFlags::Money) {
        if (value.isNumeric() && numberText(value, text))
            return cell(text, foot ? QStringLiteral("s72") : QStringLiteral("s66"), number);
        return cell(EscapeText(VarToText(value)), plain, string);
    }
    if (flags & CellFlags::Number) {
        if (!value.isNumeric() || !numberText(value, text)) return cell(EscapeText(VarToText(value)), plain, string);
        // The percent style changes the display and not the value: a stored 0.25 is shown as 25
        // per cent, so the cell has to hold the fraction.
        return cell(text, (flags & CellFlags::PercentExcel) ? pick("s67") : plain, number);
    }
    if (flags & CellFlags::DateTime) {
        if (value.type() != VarType::Date) return cell(EscapeText(VarToText(value)), plain, string);
        const TDateTime dt = value.toDateTime();
        // A zero date becomes an empty text cell; written as a date it would show the day that
        // number 0 stands for.
        if (dt.value == 0) return cell(QString(), pick("s68"), string);
        // In this mask nn means minutes, since mm is the month, and the quotes keep the T as a
        // letter.
        const QString iso = FormatDateTime(QStringLiteral("yyyy-mm-dd\"T\"hh:nn:ss.zzz"), dt);
        // The time part picks the style: 14:30 shows date and time with s65, while a value at
        // exactly midnight shows the date alone with s64.
        return cell(iso, TimeOf(dt).value != 0 ? pick("s65") : pick("s64"), QStringLiteral("DateTime"));
    }
    return cell(EscapeText(VarToText(value)), plain, string);
}

// Makes the text cells around a table: kind 1 is a large centred bold line, 2 plain text and 4
// bold text. Any other kind gives an empty string and so no cell at all.
QString TExcelXML::MakeCell(int kind, const QString& text, int mergeAcross)
{
    QString styleId;
    switch (kind) {
    case 1: styleId = QStringLiteral("s80"); break;
    case 2: styleId = QStringLiteral("s82"); break;
    case 4: styleId = QStringLiteral("s81"); break;
    default: return QString();
    }
    // The merge count is the number of further columns the cell covers: 3 makes it span 4 columns,
    // and 0 needs no attribute.
    if (mergeAcross == 0) return cell(EscapeText(text), styleId, QStringLiteral("String"));
    return Format(QStringLiteral("<Cell ss:MergeAcross=\"%3:d\" ss:StyleID=\"%1:s\"><Data ss:Type=\"%2:s\">%0:s</Data></Cell>"),
                  {EscapeText(text), styleId, QStringLiteral("String"), mergeAcross});
}

QString TExcelXML::MakeRow(const QStringList& cells) { return QLatin1String("<Row>") + cells.join(QString()) + QLatin1String("</Row>"); }

QString TExcelXML::MakeTable(const QStringList& rows) { return Format(QStringLiteral("<Table>%s</Table>"), {rows.join(QString())}); }

QString TExcelXML::MakeWorksheet(const QString& name, const QString& table)
{
    // The name is first made fit for a sheet and escaped last, so the sheet-name rules apply to
    // the characters a user reads and not to their escapes.
    return Format(QStringLiteral(" <Worksheet ss:Name=\"%0:s\">\r\n%1:s\r\n </Worksheet>"),
                  {EscapeText(SpreadsheetSheetName(name)), table});
}

namespace {

// The rows of a sheet as UTF-8 pieces of about a megabyte each: a sheet of
// 65535 rows is far too big to build as one text.
class TRowPieces {
public:
    void add(const QString& text)
    {
        m_current += text;
        // The limit counts UTF-16 units, 524288 of them or one megabyte in memory. It is tested
        // after a whole text has been added, so a row is never split between two pieces.
        if (m_current.size() > (1 << 19)) flush();
    }
    QList<QByteArray> take()
    {
        // The rest below the limit has to go out first, or the last rows would be missing. The
        // pieces are moved out, so this is called once at the end.
        flush();
        return std::move(m_pieces);
    }

private:
    void flush()
    {
        if (m_current.isEmpty()) return;
        m_pieces << m_current.toUtf8();
        // Resizing to 0 keeps the buffer for the next piece.
        m_current.resize(0);
    }
    QString m_current;
    QList<QByteArray> m_pieces;
};

// Header row, rows first .. last and the foot row, as UTF-8 pieces in order.
QList<QByteArray> cellsetRowPieces(const QString& caption, ICellSet* cellset, bool withFoot,
                                   IProgressTaskCallback* progress, int first, int last)
{
    TProgressTaskScope task(progress, Format(QStringLiteral("%s(%d-%d)"), {caption, first + 1, last + 1}));
    ComPtr<IColumnsAble> columns = cellset->GetColumnsAble();
    // The columns must be set up before their count and captions are asked for.
    columns->EnsureColumns();
    const int visible = columns->GetVisibleCount();
    QStringList header;
    for (int col = 0; col < visible; ++col) header << TExcelXML::HeaderCell(columns->GetColumnCaption(col));

    ComPtr<IInterfaceList> items = cellset->GetItems();
    const int count = items ? items->Count() : 0;
    // A range reaching past the list ends at its last row. With an empty list the loop does not
    // run, and the header and the optional foot are all that comes out.
    const int end = qMin(last, count - 1);
    const int inRange = qMax(last - first + 1, 0);
    QList<Variant> sums(visible, Variant(0));
    QList<quint32> sumFlags(visible, 0);
    TRowPieces rows;
    QString note;
    QStringList cells;
    for (int row = qMax(first, 0); row <= end; ++row) {
        cells.clear();
        for (int col = 0; col < visible; ++col) {
            Variant value;
            cellset->GetCellValue(col, row, value);
            const quint32 flags = cellset->GetCellFlags(col, row);
            // Masking comes before both the sum and the cell text, so neither sees the concealed
            // value.
            MaskConcealed(value, flags);
            if ((flags & CellFlags::Summed) && value.isNumeric()) {
                try {
                    // The sum is replaced only when the addition succeeds; after an overflow it
                    // keeps its earlier amount and that value is left out.
                    sums[col] = sums[col] + value;
                } catch (const Exception&) {
                }
                // Set once a numeric value has been met, and taken from the latest such row. The
                // foot reads it to choose the cell's type; a column without any number keeps 0 and
                // gets an empty foot cell.
                sumFlags[col] = flags;
            }
            cells << TExcelXML::DataCell(flags, value, false);
        }
        // The line break leads each row, so the header needs none after it and the pieces can
        // simply be put one after another.
        rows.add(kCrLf + TExcelXML::MakeRow(cells));
        if (progress) {
            progress->SetProgress(row - first + 1, inRange, IntToStr(row + 1));
            // Asked after a row is complete, so a stop never leaves half a row.
            if (progress->IsStopped()) {
                // The note stands in front of the rows read, in a row of its
                // own, so the sheet stays a sheet a spreadsheet program opens.
                note = kCrLf + TExcelXML::MakeRow({TExcelXML::DataCell(
                                   CellFlags::MultiLine,
                                   Variant(Format(QStringLiteral("中断读取,%d%%的数据"), {qint64(row + 1) * 100 / count})),
                                   false)});
                break;
            }
        }
    }
    QList<QByteArray> pieces{TExcelXML::MakeRow(header).toUtf8()};
    if (!note.isEmpty()) pieces << note.toUtf8();
    pieces << rows.take();
    if (withFoot) {
        QStringList footCells;
        for (int col = 0; col < visible; ++col) {
            // The first column always holds the number of rows in the whole list, so a sum
            // collected for that column is not shown.
            if (col == 0)
                footCells << TExcelXML::DataCell(CellFlags::MultiLine, Variant(Format(QStringLiteral("计%d项"), {count})),
                                                 true);
            else if (sumFlags[col] & CellFlags::Summed)
                footCells << TExcelXML::DataCell(sumFlags[col], sums[col], true);
            else
                footCells << TExcelXML::DataCell(CellFlags::MultiLine, Variant(QString()), true);
        }
        pieces << (kCrLf + TExcelXML::MakeRow(footCells)).toUtf8();
    }
    return pieces;
}

// Sheets of n rows over rows first .. last (0-based) of the list.
int saveSheets(const QString& fileName, ICellSet* cellset, int first, int last, IProgressTaskCallback* progress,
               int rowsPerSheet)
{
    // With 0 or less the loop below would never move on.
    const int n = qMax(rowsPerSheet, 1);
    // Opened before any row is read, so a path that cannot be written fails at once.
    TWorkbookFile file(fileName);
    file.write(TExcelXML::WorkbookHead() + kCrLf);
    file.write(TExcelXML::Styles());
    TProgressTaskScope task(progress, QStringLiteral("保存"));
    const QString caption = cellset->GetCaption();
    // With 25 rows and 10 per sheet the sheets cover rows 0-9, 10-19 and 20-24. The 64-bit start
    // lets the last step go past the range without overflowing an int.
    for (qint64 start = first, sheet = 1; start <= last; start += n, ++sheet) {
        // Each sheet gets the header row again and no foot row.
        const QList<QByteArray> rows = cellsetRowPieces(caption, cellset, false, progress, int(start),
                                                        int(qMin<qint64>(start + n - 1, last)));
        // As MakeWorksheet of the table, written piece by piece.
        file.write(Format(QStringLiteral(" <Worksheet ss:Name=\"Sheet%d\">\r\n<Table>"), {sheet}));
        for (const QByteArray& piece : rows) file.write(piece);
        file.write(QStringLiteral("</Table>\r\n </Worksheet>\r\n"));
        // The sheet is closed before the loop ends, and the file is still finished and committed:
        // a stopped save leaves a workbook that opens, with the rows read so far, in place of the
        // old file.
        if (progress && progress->IsStopped()) break;
    }
    file.write(QStringLiteral("</Workbook>"));
    // Until this point the target is untouched; an exception on the way drops the new file
    // together with the object.
    file.commit();
    return 0;
}

}  // namespace

void TExcelXML::CellsetRows(const QString& caption, ICellSet* cellset, QString& xml, bool withFoot,
                            IProgressTaskCallback* progress, int first, int last)
{
    // Cleared before anything is read, so a failure leaves an empty text and not a former result.
    xml.clear();
    // Pieces end between whole rows, so decoding them one by one cannot cut a character in two.
    // The result is bare rows; MakeTable and MakeWorksheet put the frame around them.
    for (const QByteArray& piece : cellsetRowPieces(caption, cellset, withFoot, progress, first, last))
        xml += QString::fromUtf8(piece);
}

int TExcelXML::SaveCellsetToFile(const QString& fileName, ICellSet* cellset, IProgressTaskCallback* progress,
                                 int rowsPerSheet)
{
    ComPtr<IInterfaceList> items = cellset->GetItems();
    return saveSheets(fileName, cellset, 0, (items ? items->Count() : 0) - 1, progress, rowsPerSheet);
}

// Rows are counted from 1 here and both ends are included: 1 to 10 becomes indices 0 to 9.
int TExcelXML::SaveCellsetRangeToFile(const QString& fileName, ICellSet* cellset, int from, int to,
                                      IProgressTaskCallback* progress, int rowsPerSheet)
{
    return saveSheets(fileName, cellset, from - 1, to - 1, progress, rowsPerSheet);
}

// The XML has to consist of finished worksheets; only the head, the styles and the closing tag are
// added around it.
int TExcelXML::SaveToFile(const QString& fileName, const QString& xml, IProgressTaskCallback* progress)
{
    TProgressTaskScope task(progress, QStringLiteral("保存"));
    TWorkbookFile file(fileName);
    file.write(WorkbookHead() + kCrLf);
    file.write(Styles());
    file.write(xml + kCrLf + QStringLiteral("</Workbook>"));
    file.commit();
    return 0;
}

QString TExcelXML::GetExportFolder()
{
    QString root;
    if (IProgram* program = Program())
        root = program->GetRegistryRoot();
    else if (TOption* option = Option())
        root = option->Root();
    plat::Registry registry;
    // When the key opens, the stored path is returned exactly as it stands, without a separator
    // added, and a missing value gives an empty string. When it does not open, the documents
    // folder is returned with a separator at its end, or the home folder if there is none.
    if (!registry.openKeyReadOnly(root + QStringLiteral("\\Export"))) {
        QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (documents.isEmpty()) documents = QDir::homePath();
        return QDir::toNativeSeparators(documents) + QDir::separator();
    }
    return registry.readString(QStringLiteral("FilePath")).value_or(QString());
}

// Leaves the Workbook element open, so whoever writes it must also write the closing tag; the line
// break after it is the caller's too.
QString TExcelXML::WorkbookHead()
{
    return QStringLiteral(
        "<?xml version=\"1.0\"?>\r\n"
        "<?mso-application progid=\"Excel.Sheet\"?>\r\n"
        "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\r\n"
        " xmlns:o=\"urn:schemas-microsoft-com:office:office\"\r\n"
        " xmlns:x=\"urn:schemas-microsoft-com:office:excel\"\r\n"
        " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"\r\n"
        " xmlns:html=\"http://www.w3.org/TR/REC-html40\">");
}

QString TExcelXML::Styles()
{
    // Built on the first call and kept, as the table is the same for each workbook.
    static const QString styles = [] {
        QStringList list;
        // Each id that HeaderCell, DataCell and MakeCell hand out needs its entry in this list; a
        // new id used there without one would point to a style that does not exist.
        list << QStringLiteral(
                    "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\r\n"
                    "   <Alignment ss:Vertical=\"Center\"/>\r\n"
                    "   <Borders/>\r\n"
                    "   <Font ss:FontName=\"宋体\" x:CharSet=\"134\" ss:Size=\"11\" ss:Color=\"#000000\"/>\r\n"
                    "   <Interior/>\r\n"
                    "   <NumberFormat/>\r\n"
                    "   <Protection/>\r\n"
                    "  </Style>")
             << style(QStringLiteral("s62"), {kBorders, kFont10})
             << style(QStringLiteral("s63"), {kCentred, kBorders, kFont10Bold, kGrey})
             << style(QStringLiteral("s71"), {kCentred, kBorders, kFont10Bold, kGrey})
             << style(QStringLiteral("s72"), {kBorders, numberFormat(QStringLiteral("Currency")), kFont10Bold, kGrey})
             << style(QStringLiteral("s64"), {numberFormat(QStringLiteral("Short Date")), kBorders, kFont10})
             << style(QStringLiteral("s65"), {numberFormat(QStringLiteral("General Date")), kBorders, kFont10})
             << style(QStringLiteral("s66"), {numberFormat(QStringLiteral("Currency")), kBorders, kFont10})
             << style(QStringLiteral("s67"), {numberFormat(QStringLiteral("Percent")), kBorders, kFont10})
             << style(QStringLiteral("s68"),
                      {QStringLiteral("   <Alignment ss:Horizontal=\"Left\" ss:Vertical=\"Center\"/>"), kBorders, kFont10})
             << style(QStringLiteral("s69"), {kCentred, kBorders, kFont10})
             << style(QStringLiteral("s70"),
                      {QStringLiteral("   <Alignment ss:Horizontal=\"Right\" ss:Vertical=\"Center\"/>"), kBorders, kFont10})
             << style(QStringLiteral("s82"), {kFont10})
             << style(QStringLiteral("s80"), {kCentred, QStringLiteral("   <Font ss:FontName=\"宋体\" x:CharSet=\"134\" ss:Size=\"16\" ss:Bold=\"1\"/>")})
             << style(QStringLiteral("s81"), {kFont10Bold});
        return QStringLiteral("<Styles>\r\n") + list.join(kCrLf) + QStringLiteral("\r\n  </Styles>");
    }();
    return styles;
}
