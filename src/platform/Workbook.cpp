#include "platform/Workbook.h"

#include <freexl.h>
#include <sys/resource.h>

#include <climits>
#include <cmath>
#include <optional>

#include <QCoreApplication>
#include <QDataStream>
#include <QDate>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QXmlStreamReader>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#if defined(__SANITIZE_ADDRESS__)
#define ZELVO_WORKBOOK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELVO_WORKBOOK_ASAN 1
#endif
#endif

namespace plat {

int SheetColumnOfReference(const QString& reference)
{
    int column = 0, letters = 0;
    for (const QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z') break;
        if (++letters > 3) return -1;
        column = column * 26 + (u - u'A' + 1);
    }
    return letters == 0 || column > kMaxSheetColumns ? -1 : column - 1;
}

QString SheetReadStoppedText() { return QStringLiteral("读取已停止"); }

namespace {

// A number cell's value: whole numbers as qlonglong (so an account number
// or a phone number reads back without an exponent), others as double. The
// range test comes first: a NaN or a value beyond 64 bits has no integer,
// and asking for one is undefined.
QVariant numberCell(double d)
{
    if (std::isfinite(d) && d > -9.0e15 && d < 9.0e15 && d == std::trunc(d)) return QVariant(qlonglong(d));
    return QVariant(d);
}

const QString kDtdText = QStringLiteral("电子表格含有文档类型定义");

// How a number cell's format shows the number: as itself, or as a day, a
// time of day, both, or hours elapsed.
enum class TShownAs : quint8 { Number, Day, Time, DayAndTime, Hours };

// The formats every workbook knows by number: the standard ones and those a
// Chinese spreadsheet program writes (27-36, 50-58).
TShownAs shownAsOfBuiltIn(int id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 58)) return TShownAs::Day;
    if (id == 22) return TShownAs::DayAndTime;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || id == 45 || id == 47) return TShownAs::Time;
    if (id == 46) return TShownAs::Hours;
    return TShownAs::Number;
}

// A format code's first section read for the letters of days and times,
// past quoted texts, escaped characters and bracketed colours or locales
// ("[Red]0.00" and "0\" d\"" are numbers; "[h]:mm:ss" counts hours).
TShownAs shownAsOfCode(const QString& code)
{
    QString letters;
    bool elapsed = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u';') break;
        if (c == u'"') {
            i = code.indexOf(u'"', i + 1);
            if (i < 0) break;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            if (end < 0) break;
            const QString inside = code.mid(i + 1, end - i - 1).toLower();
            if (!inside.isEmpty() && QStringLiteral("hms").contains(inside[0]) && inside.count(inside[0]) == inside.size()) {
                elapsed = elapsed || inside[0] == u'h';
                letters += inside[0];
            }
            i = end;
        } else {
            letters += c.toLower();
        }
    }
    const bool time = letters.contains(u'h') || letters.contains(u's');
    // "m" is the month only where no hour or second says it is the minute.
    const bool day = letters.contains(u'y') || letters.contains(u'd') || (letters.contains(u'm') && !time);
    if (day) return time ? TShownAs::DayAndTime : TShownAs::Day;
    if (time) return elapsed ? TShownAs::Hours : TShownAs::Time;
    return TShownAs::Number;
}

// The text of a number shown as a day or a time, in one form for both
// workbook formats ("2026-12-18", "2026-12-18 10:30:00", "10:30:00"): the
// day the sheet shows, its own wall-clock day, which no zone moves. In the
// 1900 system the serials before 61 count from 1900-01-01 as the sheet
// does (it holds a 29 February 1900, serial 60, that no calendar has, and
// shows it as such), not from 1899-12-30. The time is taken to the
// nearest second, but a day's last half second stays on its day
// (23:59:59, never 24:00:00 or the next day). Nothing for a number no day
// can show (negative, beyond 9999-12-31).
std::optional<QString> shownDayText(double serial, TShownAs as, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial >= (date1904 ? 2957004.0 : 2958466.0)) return std::nullopt;
    // To the microsecond first: a sum the sheet computed for a midnight
    // (46375 less a few units of the last place) is that midnight.
    constexpr qint64 kDayUs = 86400000000;
    const qint64 us = std::llround(serial * double(kDayUs));
    const qint64 days = us / kDayUs;
    const qint64 seconds = qMin<qint64>((us % kDayUs + 500000) / 1000000, 86399);
    auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (as == TShownAs::Hours)
        return QString::number(days * 24 + seconds / 3600) + u':' + two(seconds / 60 % 60) + u':' + two(seconds % 60);
    const QString time = two(seconds / 3600) + u':' + two(seconds / 60 % 60) + u':' + two(seconds % 60);
    if (as == TShownAs::Time) return time;
    QString day;
    if (date1904) day = QDate(1904, 1, 1).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    else if (days == 60) day = QStringLiteral("1900-02-29");
    else if (days == 0) day = QStringLiteral("1900-01-00");
    else day = QDate(1899, 12, days < 60 ? 31 : 30).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    return as == TShownAs::DayAndTime ? day + u' ' + time : day;
}

// A day FreeXL wrote for a cell of an .xls, put right. FreeXL counts a
// serial n as n - 1 days after its first day (1900-01-01, or 1904-01-02 in
// the 1904 system) by a calendar with a leap day every fourth year, 2100
// included: from 1 March 2100 on its days are one behind (serial 73110,
// 2100-03-01, read 2100-02-29, a day no calendar has), and it rounds a
// day's last half second up to 24:00:00. The serial is counted back from
// its text by its own calendar and shown as an .xlsx shows it. A text
// FreeXL did not write in its forms is kept.
QString rightedFreexlDay(const QString& text, bool date1904)
{
    const QString day = text.left(10);
    const QString time = text.mid(11);
    if (text.size() != 10 && (text.size() != 19 || text[10] != u' ')) return text;
    if (day.size() != 10 || day[4] != u'-' || day[7] != u'-') return text;
    bool okY = false, okM = false, okD = false;
    const int y = day.left(4).toInt(&okY), m = day.mid(5, 2).toInt(&okM), d = day.mid(8, 2).toInt(&okD);
    if (!okY || !okM || !okD || y < 1900 || m < 1 || m > 12 || d < 1 || d > 31) return text;
    auto leap = [](int year) { return year % 4 == 0; };
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    qint64 days = 0;
    for (int year = 1900; year < y; ++year) days += leap(year) ? 366 : 365;
    for (int month = 1; month < m; ++month) days += kMonthDays[month - 1] + (month == 2 && leap(y) ? 1 : 0);
    days += d - 1;
    // 1904-01-02 is day 1462 of FreeXL's count.
    const qint64 serial = days - (date1904 ? 1462 : 0) + 1;
    double seconds = 0;
    if (!time.isEmpty()) {
        const QStringList parts = time.split(u':');
        bool okH = false, okMin = false, okS = false;
        if (parts.size() != 3) return text;
        seconds = parts[0].toInt(&okH) * 3600.0 + parts[1].toInt(&okMin) * 60.0 + parts[2].toInt(&okS);
        if (!okH || !okMin || !okS) return text;
        // Its 24:00:00 is the day's last half second.
        seconds = qMin(seconds, 86399.0);
    }
    const std::optional<QString> shown =
        shownDayText(double(serial) + seconds / 86400.0, time.isEmpty() ? TShownAs::Day : TShownAs::DayAndTime, date1904);
    return shown ? *shown : text;
}

// A cell the file types as a day ("2026-12-18T10:30:00", with or without a
// zone) in the same forms: the day and time as written, no zone applied.
std::optional<QString> writtenDayText(const QString& text)
{
    const QString dayPart = text.section(u'T', 0, 0);
    const QDate day = QDate::fromString(dayPart, Qt::ISODate);
    if (!day.isValid()) return std::nullopt;
    QString time = text.section(u'T', 1).left(8);
    if (time.isEmpty() || time == QLatin1String("00:00:00")) return day.toString(QStringLiteral("yyyy-MM-dd"));
    if (time.size() == 5) time += QLatin1String(":00");
    return day.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time;
}

QString rowError(int row, const QString& text) { return QStringLiteral("第 %1 行 %2").arg(row).arg(text); }

// Collects a sheet's rows as a reader meets them and holds the limits: the
// rows' order, their number, rows × used columns and the memory the rows
// take. A row is added only once a cell of it has a value, and a row ends at
// its last cell with one.
class TSheetBuilder {
public:
    enum class TStart { Row, Enough, Failed };

    TSheetBuilder(QList<TSheetRow>& rows, int maxRows, const TSheetProgress& progress)
        : m_rows(rows), m_maxRows(maxRows), m_progress(progress)
    {
        m_rows.clear();
    }

    // The sheet row numbered number (from 1; 0: the one after the last).
    TStart StartRow(int number, QString& error)
    {
        if (number > 0 && number <= m_number) {
            error = rowError(number, QStringLiteral("排在第 %1 行之后，行的顺序有误").arg(m_number));
            return TStart::Failed;
        }
        const qint64 at = number > 0 ? number : qint64(m_number) + 1;
        if (m_maxRows >= 0 && at > m_maxRows) return TStart::Enough;
        if (at > kMaxSheetRows) {
            error = rowError(int(qMin<qint64>(at, INT_MAX)), QStringLiteral("超过工作表 %1 行的上限").arg(kMaxSheetRows));
            return TStart::Failed;
        }
        m_number = int(at);
        m_nextColumn = 0;
        if (m_progress && ++m_sinceReport >= 64) {
            m_sinceReport = 0;
            if (!m_progress(int(m_rows.size()))) {
                error = SheetReadStoppedText();
                return TStart::Failed;
            }
        }
        return TStart::Row;
    }

    int Number() const { return m_number; }
    // The column a cell without a reference takes: the one after the last.
    int NextColumn() const { return m_nextColumn; }

    // Cell column of the current row; countText: the text is the cell's own
    // (not one it shares with other cells).
    bool SetCell(int column, const QVariant& value, QString& error, bool countText = true)
    {
        m_nextColumn = column + 1;
        const bool empty =
            value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
        if (m_rows.size() < m_number) {
            if (empty) return true;
            m_memory += (qint64(m_number) - m_rows.size()) * qint64(sizeof(TSheetRow));
            m_rows.resize(m_number);
        }
        TSheetRow& row = m_rows.last();
        if (column >= row.size()) {
            if (empty) return true;
            const qint64 used = qMax<qint64>(m_used, column + 1);
            if (qint64(m_number) * used > kMaxSheetCells) {
                error = rowError(m_number, QStringLiteral("第 %1 列：工作表超过 %2 个单元格（行数 × 列数）的上限")
                                               .arg(column + 1)
                                               .arg(kMaxSheetCells));
                return false;
            }
            m_used = used;
            m_memory += (qint64(column) + 1 - row.size()) * qint64(sizeof(QVariant));
            row.resize(column + 1);
        }
        if (countText && value.typeId() == QMetaType::QString) m_memory += value.toString().size() * 2;
        if (m_memory > kMaxSheetMemory) {
            error = rowError(m_number, QStringLiteral("工作表所需内存超过 %1 MB 的上限").arg(kMaxSheetMemory >> 20));
            return false;
        }
        row[column] = value;
        return true;
    }

    bool Fail(QString& error)
    {
        m_rows.clear();
        if (error.isEmpty()) error = QStringLiteral("工作表无法读取");
        return false;
    }

private:
    QList<TSheetRow>& m_rows;
    const int m_maxRows;
    const TSheetProgress m_progress;
    int m_number = 0;
    int m_nextColumn = 0;
    int m_sinceReport = 0;
    qint64 m_used = 0;
    qint64 m_memory = 0;
};

// ---------------------------------------------------------------------------
// Excel 97-2003: FreeXL parses the file in the reader process, which answers
// on its standard output in the form below; the program reads the answer
// back with every count checked against the limits and the bytes left.

constexpr char kAnswerMagic[] = "ZXLS1";
enum : quint8 { kCellNull = 0, kCellInt = 1, kCellDouble = 2, kCellText = 3 };

void writeText(QDataStream& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    out << qint32(utf8.size());
    out.writeRawData(utf8.constData(), int(utf8.size()));
}

bool readText(QDataStream& in, qint64 left, QString& text)
{
    qint32 size = -1;
    in >> size;
    if (in.status() != QDataStream::Ok || size < 0 || size > left) return false;
    QByteArray utf8(size, Qt::Uninitialized);
    if (in.readRawData(utf8.data(), size) != size) return false;
    text = QString::fromUtf8(utf8);
    return true;
}

QString freexlText(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

// A sheet of an open FreeXL workbook into rows, under the limits.
bool readFreexlSheet(const void* handle, int index, int sheetCount, QList<TSheetRow>& rows, QString& error, int maxRows)
{
    TSheetBuilder sheet(rows, maxRows, {});
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (index < 0 || index >= sheetCount || freexl_select_active_worksheet(handle, (unsigned short)index) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rowCount, &columnCount) != FREEXL_OK)
        return sheet.Fail(error);
    const int columns = qMin<int>(columnCount, kMaxSheetColumns);
    unsigned int dateMode = 0;
    const bool date1904 = freexl_get_info(handle, FREEXL_BIFF_DATEMODE, &dateMode) == FREEXL_OK && dateMode == FREEXL_BIFF_DATEMODE_1904;
    for (qint64 r = 0; r < rowCount; ++r) {
        const TSheetBuilder::TStart start = sheet.StartRow(int(qMin<qint64>(r + 1, INT_MAX)), error);
        if (start == TSheetBuilder::TStart::Enough) break;
        if (start == TSheetBuilder::TStart::Failed) return sheet.Fail(error);
        for (int c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(handle, (unsigned int)r, (unsigned short)c, &cell) != FREEXL_OK) {
                error = rowError(int(r + 1), QStringLiteral("第 %1 列的单元格无法读取").arg(c + 1));
                return sheet.Fail(error);
            }
            QVariant value;
            switch (cell.type) {
            case FREEXL_CELL_INT: value = QVariant(qlonglong(cell.value.int_value)); break;
            case FREEXL_CELL_DOUBLE: value = numberCell(cell.value.double_value); break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
                value = cell.value.text_value ? QVariant(rightedFreexlDay(freexlText(cell.value.text_value), date1904)) : QVariant();
                break;
            case FREEXL_CELL_TIME:
                // Its 24:00:00 is the day's last half second.
                value = cell.value.text_value ? QVariant(freexlText(cell.value.text_value)) : QVariant();
                if (value.toString() == QLatin1String("24:00:00")) value = QStringLiteral("23:59:59");
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT: value = cell.value.text_value ? QVariant(freexlText(cell.value.text_value)) : QVariant(); break;
            default: break;
            }
            if (!sheet.SetCell(c, value, error)) return sheet.Fail(error);
        }
    }
    return true;
}

// Where the reader program is; empty when the build made none that can be found.
QString& legacyReaderOverride()
{
    static QString program;
    return program;
}

QString legacyReaderProgram()
{
    if (!legacyReaderOverride().isEmpty()) return legacyReaderOverride();
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/zelvo-xls-reader");
        if (QFileInfo(beside).isExecutable()) return beside;
    }
#ifdef ZELVO_XLS_READER
    const QString built = QStringLiteral(ZELVO_XLS_READER);
    if (QFileInfo(built).isExecutable()) return built;
#endif
    return QString();
}

// How long and how much the reader process may take.
constexpr int kReaderSeconds = 120;
constexpr rlim_t kReaderMemory = rlim_t(2) * 1024 * 1024 * 1024;

// Runs the reader on the arguments and gives its answer; false with the
// reason when it gave none (missing, crashed, over a limit, stopped).
bool runLegacyReader(const QStringList& arguments, QByteArray& answer, QString& error, const TSheetProgress& progress)
{
    answer.clear();
    // Stopped before the reader is started, the file is not read at all.
    if (progress && !progress(0)) {
        error = SheetReadStoppedText();
        return false;
    }
    const QString program = legacyReaderProgram();
    if (program.isEmpty()) {
        error = QStringLiteral("找不到读取 .xls 文件的程序 zelvo-xls-reader");
        return false;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setChildProcessModifier([] {
        // Only async-signal-safe calls between fork and exec.
        const rlimit cpu{kReaderSeconds, kReaderSeconds};
        setrlimit(RLIMIT_CPU, &cpu);
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        setrlimit(RLIMIT_FSIZE, &none);
#ifndef ZELVO_WORKBOOK_ASAN
        // AddressSanitizer reserves terabytes of address space for itself.
        const rlimit memory{kReaderMemory, kReaderMemory};
        setrlimit(RLIMIT_AS, &memory);
#endif
    });
    process.start();
    if (!process.waitForStarted(30000)) {
        error = QStringLiteral("无法启动读取 .xls 文件的程序: %1").arg(process.errorString());
        return false;
    }
    const QDeadlineTimer deadline(qint64(kReaderSeconds) * 1000);
    QString stopped;
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(50);
        answer += process.readAllStandardOutput();
        if (answer.size() > kMaxSheetMemory)
            stopped = QStringLiteral("工作表所需内存超过 %1 MB 的上限").arg(kMaxSheetMemory >> 20);
        else if (deadline.hasExpired())
            stopped = QStringLiteral("读取 .xls 文件超过 %1 秒的上限").arg(kReaderSeconds);
        else if (progress && !progress(0))
            stopped = SheetReadStoppedText();
        if (!stopped.isEmpty()) {
            process.kill();
            process.waitForFinished(5000);
            error = stopped;
            return false;
        }
    }
    answer += process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !answer.startsWith(kAnswerMagic)) {
        error = QStringLiteral("读取 .xls 文件的程序异常结束，文件已损坏或不是有效的 Excel 文件");
        return false;
    }
    return true;
}

// The answer's header: false with the reader's reason when it refused.
bool readAnswerHeader(QDataStream& in, const QByteArray& answer, QString& error)
{
    in.skipRawData(int(sizeof kAnswerMagic - 1));
    quint8 ok = 0;
    in >> ok;
    QString reason;
    if (!readText(in, answer.size(), reason) || ok > 1) {
        error = QStringLiteral("读取 .xls 文件的程序的回答无效");
        return false;
    }
    if (!ok) error = reason.isEmpty() ? QStringLiteral("无效的Excel文件") : reason;
    return ok == 1;
}

class TXlsWorkbook final : public TWorkbook {
public:
    TXlsWorkbook(const QString& path, const QStringList& sheets) : m_path(path), m_sheets(sheets) {}

    static std::unique_ptr<TWorkbook> Open(const QString& path, QString& error, const TSheetProgress& progress)
    {
        QByteArray answer;
        if (!runLegacyReader({path}, answer, error, progress)) return nullptr;
        QDataStream in(answer);
        if (!readAnswerHeader(in, answer, error)) return nullptr;
        qint32 count = -1;
        in >> count;
        QStringList sheets;
        for (qint32 i = 0; in.status() == QDataStream::Ok && i < count && i < 0x10000; ++i) {
            QString name;
            if (!readText(in, answer.size(), name)) break;
            sheets << name;
        }
        if (in.status() != QDataStream::Ok || count < 0 || sheets.size() != count || !in.atEnd()) {
            error = QStringLiteral("读取 .xls 文件的程序的回答无效");
            return nullptr;
        }
        return std::make_unique<TXlsWorkbook>(path, sheets);
    }

    QStringList SheetNames() const override { return m_sheets; }

    bool ReadSheet(int index, QList<TSheetRow>& rows, QString& error, int maxRows, const TSheetProgress& progress) override
    {
        rows.clear();
        error.clear();
        if (index < 0 || index >= m_sheets.size()) {
            error = QStringLiteral("工作表无法读取");
            return false;
        }
        QByteArray answer;
        if (!runLegacyReader({m_path, QString::number(index), QString::number(maxRows)}, answer, error, progress))
            return false;
        QDataStream in(answer);
        if (!readAnswerHeader(in, answer, error)) return false;
        if (!readRows(in, answer.size(), rows) || !in.atEnd()) {
            rows.clear();
            error = QStringLiteral("读取 .xls 文件的程序的回答无效");
            return false;
        }
        return true;
    }

private:
    static bool readRows(QDataStream& in, qint64 size, QList<TSheetRow>& rows)
    {
        qint32 count = -1;
        in >> count;
        if (in.status() != QDataStream::Ok || count < 0 || count > kMaxSheetRows || count > size) return false;
        rows.reserve(count);
        for (qint32 r = 0; r < count; ++r) {
            qint32 cells = -1;
            in >> cells;
            if (in.status() != QDataStream::Ok || cells < 0 || cells > kMaxSheetColumns || cells > size) return false;
            TSheetRow row;
            row.reserve(cells);
            for (qint32 c = 0; c < cells; ++c) {
                quint8 tag = 0xFF;
                in >> tag;
                if (tag == kCellNull) {
                    row << QVariant();
                } else if (tag == kCellInt) {
                    qint64 v = 0;
                    in >> v;
                    row << QVariant(qlonglong(v));
                } else if (tag == kCellDouble) {
                    double v = 0;
                    in >> v;
                    row << QVariant(v);
                } else if (tag == kCellText) {
                    QString text;
                    if (!readText(in, size, text)) return false;
                    row << QVariant(text);
                } else {
                    return false;
                }
                if (in.status() != QDataStream::Ok) return false;
            }
            rows << row;
        }
        return true;
    }

    QString m_path;
    QStringList m_sheets;
};

// ---------------------------------------------------------------------------
// Office Open XML: the workbook part names the sheets, its relations point
// at their parts, the shared strings part holds the texts the cells refer to.

class TXlsxWorkbook final : public TWorkbook {
public:
    explicit TXlsxWorkbook(const QString& path) : m_zip(path) {}

    bool Load(QString& error, const TSheetProgress& progress)
    {
        m_progress = progress;
        if (stopped(error)) return false;
        if (!m_zip.open(QuaZip::mdUnzip)) return fail(error, QStringLiteral("无效的Excel文件"));
        QByteArray workbook, relations, strings;
        if (!part(QStringLiteral("xl/workbook.xml"), workbook, error) ||
            !part(QStringLiteral("xl/_rels/workbook.xml.rels"), relations, error))
            return false;
        QHash<QString, QString> targets;
        QString styles = QStringLiteral("xl/styles.xml");
        {
            QXmlStreamReader xml(relations);
            while (next(xml, error))
                if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
                    const QString target = xml.attributes().value(QLatin1String("Target")).toString();
                    targets.insert(xml.attributes().value(QLatin1String("Id")).toString(), target);
                    if (xml.attributes().value(QLatin1String("Type")).endsWith(QLatin1String("/styles")) && !target.isEmpty())
                        styles = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
                }
            if (!error.isEmpty()) return false;
        }
        {
            QXmlStreamReader xml(workbook);
            while (next(xml, error)) {
                if (xml.isStartElement() && xml.name() == QLatin1String("workbookPr")) {
                    const QStringView d = xml.attributes().value(QLatin1String("date1904"));
                    m_date1904 = d == QLatin1String("1") || d.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
                }
                if (!xml.isStartElement() || xml.name() != QLatin1String("sheet")) continue;
                QString id;
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (a.name() == QLatin1String("id")) id = a.value().toString();
                QString target = targets.value(id);
                if (target.startsWith(QLatin1Char('/'))) target = target.mid(1);
                else if (!target.isEmpty()) target = QStringLiteral("xl/") + target;
                m_sheets << xml.attributes().value(QLatin1String("name")).toString();
                m_parts << target;
            }
            if (!error.isEmpty()) return false;
        }
        // The cells' styles say which numbers the sheet shows as days; a
        // workbook without them shows every number as a number.
        if (m_zip.setCurrentFile(styles, QuaZip::csInsensitive)) {
            QByteArray data;
            if (!part(styles, data, error)) return false;
            QHash<int, TShownAs> codes;
            QXmlStreamReader xml(data);
            bool inCellFormats = false;
            while (next(xml, error)) {
                if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) inCellFormats = false;
                if (!xml.isStartElement()) continue;
                const QXmlStreamAttributes a = xml.attributes();
                if (xml.name() == QLatin1String("numFmt")) {
                    codes.insert(a.value(QLatin1String("numFmtId")).toInt(), shownAsOfCode(a.value(QLatin1String("formatCode")).toString()));
                } else if (xml.name() == QLatin1String("cellXfs")) {
                    inCellFormats = true;
                } else if (inCellFormats && xml.name() == QLatin1String("xf")) {
                    // As many as a spreadsheet program keeps.
                    if (m_styles.size() >= 65536) return fail(error, QStringLiteral("电子表格的单元格格式超过 65536 种的上限"));
                    const int id = a.value(QLatin1String("numFmtId")).toInt();
                    m_styles << codes.value(id, shownAsOfBuiltIn(id));
                }
            }
            if (!error.isEmpty()) return fail(error, QStringLiteral("单元格格式无法读取: %1").arg(error));
        }
        // A workbook of numbers only has no shared strings.
        if (m_zip.setCurrentFile(QStringLiteral("xl/sharedStrings.xml"), QuaZip::csInsensitive)) {
            if (!part(QStringLiteral("xl/sharedStrings.xml"), strings, error)) return false;
            QXmlStreamReader xml(strings);
            QString text;
            int depth = 0;
            qint64 memory = 0;
            while (next(xml, error)) {
                if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                    text.clear();
                    ++depth;
                } else if (xml.isStartElement() && xml.name() == QLatin1String("t") && depth > 0) {
                    text += xml.readElementText();
                } else if (xml.isStartElement() && xml.name() == QLatin1String("rPh")) {
                    // Phonetic hints are no part of the text.
                    xml.skipCurrentElement();
                } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
                    --depth;
                    if (m_strings.size() >= kMaxSharedTexts)
                        return fail(error, QStringLiteral("电子表格的共享文本超过 %1 条的上限").arg(kMaxSharedTexts));
                    // The list's own entry, and the characters with their header.
                    memory += qint64(sizeof(QString)) + (text.isEmpty() ? 0 : 32 + text.size() * 2);
                    if (memory > kMaxSharedTextsMemory)
                        return fail(error, QStringLiteral("电子表格的共享文本所需内存超过 %1 MB 的上限")
                                               .arg(kMaxSharedTextsMemory >> 20));
                    m_strings << text;
                    if (m_strings.size() % 4096 == 0 && stopped(error)) return false;
                }
            }
            if (!error.isEmpty()) return fail(error, QStringLiteral("共享文本无法读取: %1").arg(error));
        }
        m_progress = {};
        return true;
    }

    QStringList SheetNames() const override { return m_sheets; }

    bool ReadSheet(int index, QList<TSheetRow>& rows, QString& error, int maxRows, const TSheetProgress& progress) override
    {
        error.clear();
        TSheetBuilder sheet(rows, maxRows, progress);
        QByteArray data;
        if (index < 0 || index >= m_parts.size() || !part(m_parts[index], data, error)) return sheet.Fail(error);
        QXmlStreamReader xml(data);
        bool inRow = false;
        while (next(xml, error)) {
            if (xml.isEndElement() && xml.name() == QLatin1String("row")) inRow = false;
            if (!xml.isStartElement()) continue;
            if (xml.name() == QLatin1String("row")) {
                bool ok = false;
                const int number = xml.attributes().value(QLatin1String("r")).toInt(&ok);
                // Rows without a number follow the one before.
                const TSheetBuilder::TStart start = sheet.StartRow(ok && number > 0 ? number : 0, error);
                if (start == TSheetBuilder::TStart::Enough) return true;
                if (start == TSheetBuilder::TStart::Failed) return sheet.Fail(error);
                inRow = true;
            } else if (xml.name() == QLatin1String("c") && inRow) {
                const QXmlStreamAttributes a = xml.attributes();
                int column = sheet.NextColumn();
                if (a.hasAttribute(QLatin1String("r"))) {
                    const QString reference = a.value(QLatin1String("r")).toString();
                    column = SheetColumnOfReference(reference);
                    if (column < 0) {
                        error = rowError(sheet.Number(), QStringLiteral("单元格引用 %1 无效").arg(reference.left(32)));
                        return sheet.Fail(error);
                    }
                } else if (column >= kMaxSheetColumns) {
                    error = rowError(sheet.Number(), QStringLiteral("超过 %1 列的上限").arg(kMaxSheetColumns));
                    return sheet.Fail(error);
                }
                bool shared = false;
                bool styleOk = false;
                const int style = a.value(QLatin1String("s")).toInt(&styleOk);
                const TShownAs shownAs = styleOk && style >= 0 && style < m_styles.size() ? m_styles[style] : TShownAs::Number;
                const QVariant value = cellValue(xml, a.value(QLatin1String("t")).toString(), shownAs, shared, error);
                if (!error.isEmpty() || !sheet.SetCell(column, value, error, !shared)) break;
            }
        }
        if (!error.isEmpty()) {
            // The XML reader's own texts are English; the row tells the user where.
            if (!error.startsWith(QStringLiteral("第 ")) && error != SheetReadStoppedText() && error != kDtdText)
                error = rowError(qMax(1, sheet.Number()), QStringLiteral("无法读取: %1").arg(error));
            return sheet.Fail(error);
        }
        return true;
    }

private:
    static bool fail(QString& error, const QString& text)
    {
        error = text;
        return false;
    }

    // Whether the open's progress asks to stop (error set then).
    bool stopped(QString& error)
    {
        if (!m_progress || m_progress(0)) return false;
        error = SheetReadStoppedText();
        return true;
    }

    // The next token; false at the end or on an error (error set). A DTD is
    // refused: without one no entity can be declared, let alone expanded.
    // The error comes first: a reader that met one is at its end too.
    static bool next(QXmlStreamReader& xml, QString& error)
    {
        if (xml.hasError()) {
            error = xml.errorString();
            return false;
        }
        if (xml.atEnd()) return false;
        xml.readNext();
        if (xml.tokenType() == QXmlStreamReader::DTD) {
            error = kDtdText;
            return false;
        }
        if (xml.hasError()) {
            error = xml.errorString();
            return false;
        }
        return !xml.atEnd();
    }

    // A part's bytes, at most kMaxWorkbookPartBytes of them.
    bool part(const QString& name, QByteArray& data, QString& error)
    {
        if (!m_zip.setCurrentFile(name, QuaZip::csInsensitive))
            return fail(error, QStringLiteral("电子表格缺少 %1").arg(name));
        QuaZipFileInfo64 info;
        const QString tooLargeText =
            QStringLiteral("电子表格过大：%1 解压后超过 %2 MB 的上限").arg(name).arg(kMaxWorkbookPartBytes >> 20);
        if (!m_zip.getCurrentFileInfo(&info)) return fail(error, QStringLiteral("无效的Excel文件"));
        if (quint64(info.uncompressedSize) > quint64(kMaxWorkbookPartBytes)) return fail(error, tooLargeText);
        QuaZipFile file(&m_zip);
        if (!file.open(QIODevice::ReadOnly)) return fail(error, QStringLiteral("无效的Excel文件"));
        // The size the entry declares is the zip's word only: read one byte
        // more than allowed to see whether it keeps it.
        data.clear();
        data.reserve(qsizetype(info.uncompressedSize));
        bool tooLarge = false;
        char chunk[65536];
        bool stop = false;
        for (qint64 n; !tooLarge && !stop && (n = file.read(chunk, sizeof chunk)) > 0;) {
            data.append(chunk, qsizetype(n));
            tooLarge = data.size() > kMaxWorkbookPartBytes;
            stop = stopped(error);
        }
        file.close();
        if (stop) return false;
        if (tooLarge) return fail(error, tooLargeText);
        if (file.getZipError() != 0) return fail(error, QStringLiteral("无效的Excel文件"));
        return true;
    }

    // The value of the cell element the reader stands on; the reader ends on
    // its end element. shared: the value is a text of the shared strings.
    QVariant cellValue(QXmlStreamReader& xml, const QString& type, TShownAs shownAs, bool& shared, QString& error)
    {
        QString v, inlineText;
        bool hasV = false;
        while (next(xml, error)) {
            if (xml.isEndElement() && xml.name() == QLatin1String("c")) break;
            if (!xml.isStartElement()) continue;
            if (xml.name() == QLatin1String("v")) {
                v = xml.readElementText();
                hasV = true;
            } else if (xml.name() == QLatin1String("t")) {
                inlineText += xml.readElementText();
            } else if (xml.name() == QLatin1String("f") || xml.name() == QLatin1String("rPh")) {
                xml.skipCurrentElement();
            }
        }
        if (!error.isEmpty()) return QVariant();
        if (type == QLatin1String("inlineStr")) return inlineText;
        if (!hasV) return QVariant();
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = v.toInt(&ok);
            shared = true;
            return ok && i >= 0 && i < m_strings.size() ? QVariant(m_strings[i]) : QVariant();
        }
        if (type == QLatin1String("d")) {
            const std::optional<QString> day = writtenDayText(v);
            return day ? QVariant(*day) : QVariant(v);
        }
        if (type == QLatin1String("str") || type == QLatin1String("e")) return QVariant(v);
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok) return QVariant(v);
        // A number the sheet shows as a day is read as that day, as the
        // .xls reader reads it, not as its serial number (46374).
        if (shownAs != TShownAs::Number)
            if (const std::optional<QString> day = shownDayText(d, shownAs, m_date1904)) return QVariant(*day);
        return numberCell(d);
    }

    QuaZip m_zip;
    QStringList m_sheets;
    QStringList m_parts;
    QStringList m_strings;
    // How the numbers of each cell style are shown, by style number.
    QList<TShownAs> m_styles;
    bool m_date1904 = false;
    // Asked while the workbook opens.
    TSheetProgress m_progress;
};

}  // namespace

std::unique_ptr<TWorkbook> TWorkbook::Open(const QString& path, QString& error, const TSheetProgress& progress)
{
    error.clear();
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("数据源文件不存在");
        return nullptr;
    }
    const QByteArray head = file.read(8);
    file.close();
    if (head.startsWith("PK\x03\x04")) {
        auto book = std::make_unique<TXlsxWorkbook>(path);
        if (!book->Load(error, progress)) return nullptr;
        return book;
    }
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return TXlsWorkbook::Open(QFileInfo(path).absoluteFilePath(), error, progress);
    error = QStringLiteral("无效的Excel文件");
    return nullptr;
}

void SetLegacyWorkbookReader(const QString& program) { legacyReaderOverride() = program; }

int RunLegacyWorkbookReader(const QStringList& arguments, QIODevice& out)
{
    QByteArray answer;
    QDataStream s(&answer, QIODevice::WriteOnly);
    s.writeRawData(kAnswerMagic, int(sizeof kAnswerMagic - 1));
    auto refuse = [&](const QString& reason) {
        s << quint8(0);
        writeText(s, reason);
        out.write(answer);
        return 0;
    };
    if (arguments.size() != 1 && arguments.size() != 3) return refuse(QStringLiteral("读取 .xls 文件的参数无效"));
    const void* handle = nullptr;
    if (freexl_open(QFile::encodeName(arguments[0]).constData(), &handle) != FREEXL_OK) {
        if (handle) freexl_close(handle);
        return refuse(QStringLiteral("无效的Excel文件"));
    }
    struct Close {
        const void* handle;
        ~Close() { freexl_close(handle); }
    } close{handle};
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) count = 0;
    count = qMin(count, 0xFFFFu);
    if (arguments.size() == 1) {
        s << quint8(1);
        writeText(s, QString());
        s << qint32(count);
        for (unsigned int i = 0; i < count; ++i) {
            const char* name = nullptr;
            writeText(s, freexl_get_worksheet_name(handle, (unsigned short)i, &name) == FREEXL_OK ? freexlText(name) : QString());
        }
        out.write(answer);
        return 0;
    }
    bool ok = false, okRows = false;
    const int index = arguments[1].toInt(&ok);
    const int maxRows = arguments[2].toInt(&okRows);
    if (!ok || !okRows) return refuse(QStringLiteral("读取 .xls 文件的参数无效"));
    QList<TSheetRow> rows;
    QString error;
    if (!readFreexlSheet(handle, index, int(count), rows, error, maxRows)) return refuse(error);
    s << quint8(1);
    writeText(s, QString());
    s << qint32(rows.size());
    for (const TSheetRow& row : rows) {
        s << qint32(row.size());
        for (const QVariant& v : row) {
            switch (v.typeId()) {
            case QMetaType::LongLong: s << quint8(kCellInt) << qint64(v.toLongLong()); break;
            case QMetaType::Double: s << quint8(kCellDouble) << v.toDouble(); break;
            case QMetaType::QString:
                s << quint8(kCellText);
                writeText(s, v.toString());
                break;
            default: s << quint8(kCellNull); break;
            }
        }
    }
    out.write(answer);
    return 0;
}

}  // namespace plat
