#include "platform/Workbook.h"

#include <freexl.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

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

namespace {

// A number cell's value: whole numbers as qlonglong (so an account number
// or a phone number reads back without an exponent), others as double.
QVariant numberCell(double d)
{
    if (d == double(qint64(d)) && d > -9.0e15 && d < 9.0e15) return QVariant(qlonglong(d));
    return QVariant(d);
}

// ---------------------------------------------------------------------------
// Excel 97-2003 through FreeXL.

class TXlsWorkbook final : public TWorkbook {
public:
    explicit TXlsWorkbook(const void* handle) : m_handle(handle)
    {
        unsigned int count = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) count = 0;
        for (unsigned int i = 0; i < count && i < 0xFFFF; ++i) {
            const char* name = nullptr;
            m_sheets << (freexl_get_worksheet_name(m_handle, (unsigned short)i, &name) == FREEXL_OK && name
                             ? QString::fromUtf8(name)
                             : QString());
        }
    }
    ~TXlsWorkbook() override { freexl_close(m_handle); }

    QStringList SheetNames() const override { return m_sheets; }

    bool ReadSheet(int index, QList<TSheetRow>& rows, QString& error, int maxRows) override
    {
        rows.clear();
        unsigned int rowCount = 0;
        unsigned short columnCount = 0;
        if (index < 0 || index >= m_sheets.size() ||
            freexl_select_active_worksheet(m_handle, (unsigned short)index) != FREEXL_OK ||
            freexl_worksheet_dimensions(m_handle, &rowCount, &columnCount) != FREEXL_OK) {
            error = QStringLiteral("工作表无法读取");
            return false;
        }
        qint64 last = qMin<qint64>(rowCount, kMaxSheetRows);
        if (maxRows >= 0) last = qMin<qint64>(last, maxRows);
        const int columns = qMin<int>(columnCount, kMaxSheetColumns);
        for (qint64 r = 0; r < last; ++r) {
            TSheetRow row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(m_handle, (unsigned int)r, (unsigned short)c, &cell) != FREEXL_OK) {
                    row << QVariant();
                    continue;
                }
                switch (cell.type) {
                case FREEXL_CELL_INT: row << QVariant(qlonglong(cell.value.int_value)); break;
                case FREEXL_CELL_DOUBLE: row << numberCell(cell.value.double_value); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    row << (cell.value.text_value ? QVariant(QString::fromUtf8(cell.value.text_value)) : QVariant());
                    break;
                default: row << QVariant(); break;
                }
            }
            rows << row;
        }
        return true;
    }

private:
    const void* m_handle;
    QStringList m_sheets;
};

// ---------------------------------------------------------------------------
// Office Open XML: the workbook part names the sheets, its relations point
// at their parts, the shared strings part holds the texts the cells refer to.

class TXlsxWorkbook final : public TWorkbook {
public:
    explicit TXlsxWorkbook(const QString& path) : m_zip(path) {}

    bool Load(QString& error)
    {
        if (!m_zip.open(QuaZip::mdUnzip)) return fail(error, QStringLiteral("无效的Excel文件"));
        QByteArray workbook, relations, strings;
        if (!part(QStringLiteral("xl/workbook.xml"), workbook, error) ||
            !part(QStringLiteral("xl/_rels/workbook.xml.rels"), relations, error))
            return false;
        QHash<QString, QString> targets;
        {
            QXmlStreamReader xml(relations);
            while (next(xml, error))
                if (xml.isStartElement() && xml.name() == QLatin1String("Relationship"))
                    targets.insert(xml.attributes().value(QLatin1String("Id")).toString(),
                                   xml.attributes().value(QLatin1String("Target")).toString());
            if (!error.isEmpty()) return false;
        }
        {
            QXmlStreamReader xml(workbook);
            while (next(xml, error)) {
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
        // A workbook of numbers only has no shared strings.
        if (m_zip.setCurrentFile(QStringLiteral("xl/sharedStrings.xml"), QuaZip::csInsensitive)) {
            if (!part(QStringLiteral("xl/sharedStrings.xml"), strings, error)) return false;
            QXmlStreamReader xml(strings);
            QString text;
            int depth = 0;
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
                    m_strings << text;
                    --depth;
                }
            }
            if (!error.isEmpty()) return false;
        }
        return true;
    }

    QStringList SheetNames() const override { return m_sheets; }

    bool ReadSheet(int index, QList<TSheetRow>& rows, QString& error, int maxRows) override
    {
        rows.clear();
        error.clear();
        QByteArray data;
        if (index < 0 || index >= m_parts.size() || !part(m_parts[index], data, error)) {
            if (error.isEmpty()) error = QStringLiteral("工作表无法读取");
            return false;
        }
        const int limit = maxRows < 0 ? kMaxSheetRows : qMin(maxRows, kMaxSheetRows);
        QXmlStreamReader xml(data);
        TSheetRow* row = nullptr;
        while (next(xml, error)) {
            if (!xml.isStartElement()) continue;
            if (xml.name() == QLatin1String("row")) {
                bool ok = false;
                const int number = xml.attributes().value(QLatin1String("r")).toInt(&ok);
                // Rows without a number follow the one before.
                const int at = ok && number > 0 ? number - 1 : int(rows.size());
                if (at < rows.size() || at >= limit) break;
                while (rows.size() <= at) rows << TSheetRow();
                row = &rows.last();
            } else if (xml.name() == QLatin1String("c") && row) {
                const QXmlStreamAttributes a = xml.attributes();
                int column = a.hasAttribute(QLatin1String("r"))
                                 ? SheetColumnOfReference(a.value(QLatin1String("r")).toString())
                                 : int(row->size());
                if (column < 0) column = int(row->size());
                const QString type = a.value(QLatin1String("t")).toString();
                const QVariant value = cellValue(xml, type, error);
                if (!error.isEmpty()) return false;
                if (column >= kMaxSheetColumns) continue;
                while (row->size() <= column) *row << QVariant();
                (*row)[column] = value;
            }
        }
        return error.isEmpty();
    }

private:
    static bool fail(QString& error, const QString& text)
    {
        error = text;
        return false;
    }

    // The next token; false at the end or on an error (error set). A DTD is
    // refused: without one no entity can be declared, let alone expanded.
    static bool next(QXmlStreamReader& xml, QString& error)
    {
        if (xml.atEnd()) return false;
        xml.readNext();
        if (xml.tokenType() == QXmlStreamReader::DTD) {
            error = QStringLiteral("电子表格含有文档类型定义");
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
        if (!m_zip.getCurrentFileInfo(&info) || quint64(info.uncompressedSize) > quint64(kMaxWorkbookPartBytes))
            return fail(error, QStringLiteral("电子表格过大"));
        QuaZipFile file(&m_zip);
        if (!file.open(QIODevice::ReadOnly)) return fail(error, QStringLiteral("无效的Excel文件"));
        // The size the entry declares is the zip's word only: read one byte
        // more than allowed to see whether it keeps it.
        data.clear();
        data.reserve(qsizetype(info.uncompressedSize));
        bool tooLarge = false;
        char chunk[65536];
        for (qint64 n; !tooLarge && (n = file.read(chunk, sizeof chunk)) > 0;) {
            data.append(chunk, qsizetype(n));
            tooLarge = data.size() > kMaxWorkbookPartBytes;
        }
        file.close();
        if (tooLarge) return fail(error, QStringLiteral("电子表格过大"));
        if (file.getZipError() != 0) return fail(error, QStringLiteral("无效的Excel文件"));
        return true;
    }

    // The value of the cell element the reader stands on; the reader ends on
    // its end element.
    QVariant cellValue(QXmlStreamReader& xml, const QString& type, QString& error)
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
        if (type == QLatin1String("inlineStr")) return inlineText;
        if (!hasV) return QVariant();
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = v.toInt(&ok);
            return ok && i >= 0 && i < m_strings.size() ? QVariant(m_strings[i]) : QVariant();
        }
        if (type == QLatin1String("str") || type == QLatin1String("e") || type == QLatin1String("d"))
            return QVariant(v);
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? numberCell(d) : QVariant(v);
    }

    QuaZip m_zip;
    QStringList m_sheets;
    QStringList m_parts;
    QStringList m_strings;
};

}  // namespace

std::unique_ptr<TWorkbook> TWorkbook::Open(const QString& path, QString& error)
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
        if (!book->Load(error)) return nullptr;
        return book;
    }
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1")) {
        const void* handle = nullptr;
        if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
            if (handle) freexl_close(handle);
            error = QStringLiteral("无效的Excel文件");
            return nullptr;
        }
        return std::make_unique<TXlsWorkbook>(handle);
    }
    error = QStringLiteral("无效的Excel文件");
    return nullptr;
}

}  // namespace plat
