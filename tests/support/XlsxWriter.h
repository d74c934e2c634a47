/*
 * Builds a whole workbook in memory as a map from part name to bytes and zips that map in one go
 * at the end. The walk over the sheets writes the cells while it gathers two lists, shared texts
 * and cell formats, to which the cells refer by position; the parts holding these lists can
 * therefore be made only after the walk. The caller's own parts go in last and so win over the
 * writer's. The type held by each cell's variant decides how the cell is written.
 */
#pragma once

// Writes small Office Open XML workbooks for the import tests: sheets of
// rows whose cells are texts (shared strings, or inline ones) or numbers.
// Extra parts (or replaced ones) let a test hand the reader hostile content.

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace testsupport {

// A number written with the format a spreadsheet program shows it in: a
// built-in format by number (14 a day, 22 a day and time, 21 a time) or,
// when Code is given, a format code of the workbook's own.
struct TXlsxShown {
    // Needed beside the other constructor: a type kept in a QVariant must be default
    // constructible.
    TXlsxShown() = default;
    TXlsxShown(double value, int formatId = 14, const QString& code = {}) : Value(value), FormatId(formatId), Code(code) {}
    // Written as it is, with no conversion: for a day it is the serial number in the workbook's
    // own count, 45292 for 2024-01-01, or 43830 for the same day when date1904 is set.
    double Value = 0;
    // Ignored once Code is not empty; the writer then numbers the format itself.
    int FormatId = 14;
    QString Code;
};

// A cell the file types as a day, written as ISO 8601 text (t="d").
struct TXlsxWrittenDay {
    // Goes into the XML unescaped, so it must hold no markup characters.
    QString Iso;
};

struct TXlsxSheet {
    QString Name;
    // Rows from the top, each with its cells from column A; rows may differ in length.
    QList<QList<QVariant>> Rows;
};

inline QString xlsxEscape(QString text)
{
    // The ampersand has to go first: done later, it would turn the "&lt;" made from "<" into
    // "&amp;lt;".
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    // Quotes matter because sheet names and format codes are put inside attributes.
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return text;
}

// Column letters for a column counted from 0. The letters have no zero digit, hence the c - 1 in
// each step: 25 gives Z, 26 becomes 27 and gives A, then 26 / 26 = 1 gives another A, so AA; 701
// gives ZZ.
inline QString xlsxColumn(int c)
{
    QString name;
    for (++c; c > 0; c = (c - 1) / 26) name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

// False when the file could not be written. replaced: parts written as given
// instead of the writer's own (by part name), and extra parts.
// date1904: the workbook counts its days from 1904-01-01.
inline bool WriteXlsx(const QString& path, const QList<TXlsxSheet>& sheets, bool inlineStrings = false,
                      const QMap<QString, QByteArray>& replaced = {}, bool date1904 = false)
{
    QMap<QString, QByteArray> parts;
    QStringList strings;
    // The cell formats after the plain one (style 0), as "id" or "id code".
    QStringList styles;
    QString workbook = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">%1<sheets>")
                           .arg(date1904 ? QStringLiteral("<workbookPr date1904=\"1\"/>") : QString());
    QString rels = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    for (int s = 0; s < sheets.size(); ++s) {
        // The rId here must match the one in the relationship below, which leads to the sheet's
        // part: the first sheet is rId1 and worksheets/sheet1.xml.
        workbook += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>")
                        .arg(xlsxEscape(sheets[s].Name))
                        .arg(s + 1);
        rels += QStringLiteral("<Relationship Id=\"rId%1\" "
                               "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                               "Target=\"worksheets/sheet%1.xml\"/>")
                    .arg(s + 1);
        QString xml = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
        const QList<QList<QVariant>>& rows = sheets[s].Rows;
        for (int r = 0; r < rows.size(); ++r) {
            xml += QStringLiteral("<row r=\"%1\">").arg(r + 1);
            for (int c = 0; c < rows[r].size(); ++c) {
                const QVariant& v = rows[r][c];
                const QString ref = xlsxColumn(c) + QString::number(r + 1);
                // No cell is written, but the column still counts: a row of 1, null, 3 gives A1
                // and C1.
                if (v.isNull()) continue;
                if (v.typeId() == QMetaType::fromType<TXlsxShown>().id()) {
                    const TXlsxShown shown = v.value<TXlsxShown>();
                    // A format with a code gets 164 plus the list's length as its id, above the
                    // built-in ones. The list only grows, so two codes never share an id: after
                    // one entry "14", the next code is keyed "165 code".
                    const QString key = shown.Code.isEmpty() ? QString::number(shown.FormatId)
                                                             : QStringLiteral("%1 %2").arg(164 + styles.size()).arg(shown.Code);
                    if (!styles.contains(key)) styles << key;
                    xml += QStringLiteral("<c r=\"%1\" s=\"%2\"><v>%3</v></c>")
                               .arg(ref)
                               .arg(styles.indexOf(key) + 1)
                               .arg(QString::number(shown.Value, 'g', 17));
                } else if (v.typeId() == QMetaType::fromType<TXlsxWrittenDay>().id()) {
                    xml += QStringLiteral("<c r=\"%1\" t=\"d\"><v>%2</v></c>").arg(ref, v.value<TXlsxWrittenDay>().Iso);
                } else if (v.typeId() == QMetaType::QString) {
                    if (inlineStrings) {
                        xml += QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>")
                                   .arg(ref, xlsxEscape(v.toString()));
                    } else {
                        // The list's length before the text is added is that text's index, from 0.
                        // A repeated text gets an entry of its own.
                        xml += QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg(strings.size());
                        strings << v.toString();
                    }
                } else {
                    xml += QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref, QString::number(v.toDouble(), 'g', 17));
                }
            }
            xml += QStringLiteral("</row>");
        }
        xml += QStringLiteral("</sheetData></worksheet>");
        parts.insert(QStringLiteral("xl/worksheets/sheet%1.xml").arg(s + 1), xml.toUtf8());
    }
    workbook += QStringLiteral("</sheets></workbook>");
    if (!styles.isEmpty()) {
        // The plain format opens the list and the others follow in the order gathered, which is
        // what the s numbers in the cells count on.
        QString formats, xfs = QStringLiteral("<xf numFmtId=\"0\"/>");
        for (const QString& key : styles) {
            const QString id = key.section(u' ', 0, 0);
            // Everything after the first blank, so a code with blanks of its own stays whole.
            const QString code = key.section(u' ', 1);
            if (!code.isEmpty()) formats += QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"%2\"/>").arg(id, xlsxEscape(code));
            xfs += QStringLiteral("<xf numFmtId=\"%1\" applyNumberFormat=\"1\"/>").arg(id);
        }
        // Cells count in cellXfs alone; a reader that also counted the entry in cellStyleXfs would
        // be one format off. Both lists are filled in by a single arg call, so a percent sign in a
        // format code is not taken for a place marker.
        parts.insert(QStringLiteral("xl/styles.xml"),
                     QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                    "<numFmts>%1</numFmts><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
                                    "<cellXfs>%2</cellXfs></styleSheet>")
                         .arg(formats, xfs)
                         .toUtf8());
        rels += QStringLiteral("<Relationship Id=\"rIdStyles\" "
                               "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                               "Target=\"styles.xml\"/>");
    }
    rels += QStringLiteral("</Relationships>");
    parts.insert(QStringLiteral("xl/workbook.xml"), workbook.toUtf8());
    parts.insert(QStringLiteral("xl/_rels/workbook.xml.rels"), rels.toUtf8());
    // Stays out when all texts are inline or there are none.
    if (!strings.isEmpty()) {
        QString sst = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");
        for (const QString& t : strings) sst += QStringLiteral("<si><t xml:space=\"preserve\">%1</t></si>").arg(xlsxEscape(t));
        sst += QStringLiteral("</sst>");
        parts.insert(QStringLiteral("xl/sharedStrings.xml"), sst.toUtf8());
    }
    parts.insert(QStringLiteral("[Content_Types].xml"),
                 QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                            "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"));
    // After all the writer's own parts, since insert replaces the value under a name already
    // there. The bytes are taken unescaped, and an empty value gives an empty part rather than
    // none.
    for (auto it = replaced.cbegin(); it != replaced.cend(); ++it) parts.insert(it.key(), it.value());

    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate)) return false;
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(it.key()))) return false;
        file.write(it.value());
        // An archive takes one open entry at a time, so each is closed before the next is opened.
        file.close();
    }
    // Closing writes the archive's directory, so the error is asked for only afterwards.
    zip.close();
    return zip.getZipError() == 0;
}

}  // namespace testsupport
