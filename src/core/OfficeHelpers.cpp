/*
 * Hands the clipboard's contents to the desktop's word processor or spreadsheet by wrapping them
 * in an HTML document, saving that under an office suffix and asking the desktop to open it.
 * PasteToWord and PasteToExcel differ in their template, MIME type, suffix and message; handOff
 * runs the shared steps and turns failures into an HRESULT. The handler query and the opening go
 * through one replaceable pair of functions, which SetOfficeDesktop swaps for the whole process.
 */
#include "core/OfficeHelpers.h"
#include "core/XmlOps.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#include "core/ClipboardHelpers.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "platform/MsgBox.h"

namespace {

const QString kExcelMime = QStringLiteral("application/vnd.ms-excel");
const QString kWordMime = QStringLiteral("application/msword");

bool defaultHasHandler(const QString& mimeType)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) return true;  // cannot tell: let the opening decide
    QProcess p;
    p.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // A query that cannot start or runs past three seconds counts as "a handler exists", so a slow
    // desktop does not bring up the message about a missing program. The second wait lets the
    // killed process end before its QProcess is destroyed.
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(1000);
        return true;
    }
    // The query prints the default application's desktop entry; blank output means that none is
    // registered for the type.
    return !p.readAllStandardOutput().trimmed().isEmpty();
}

bool defaultOpen(const QString& filePath) { return QDesktopServices::openUrl(QUrl::fromLocalFile(filePath)); }

OfficeDesktop& desktop()
{
    // Made on first use and shared by handOff and SetOfficeDesktop, so a replacement takes effect
    // from the next paste.
    static OfficeDesktop d{defaultHasHandler, defaultOpen};
    return d;
}

struct ClipboardHtml {
    QString head;
    QString fragment;
};

// The "HTML Format" header's offsets count bytes of the UTF-8 text.
bool fromHtmlFormat(const QByteArray& data, ClipboardHtml& out)
{
    // Reads the number between "name:" and the carriage return, so "StartFragment:0000000128"
    // gives 128. A missing key or an unreadable number gives -1.
    auto offset = [&](const char* name) -> qsizetype {
        const QByteArray key = QByteArray(name) + ':';
        const qsizetype at = data.indexOf(key);
        if (at < 0) return -1;
        const qsizetype end = data.indexOf('\r', at);
        bool ok = false;
        const qsizetype v = data.mid(at + key.size(), end - at - key.size()).trimmed().toLongLong(&ok);
        return ok ? v : -1;
    };
    const qsizetype startHtml = offset("StartHTML"), endHtml = offset("EndHTML");
    const qsizetype start = offset("StartFragment"), end = offset("EndFragment");
    // A missing EndFragment is -1 and so fails end < start. Returning before out is touched lets
    // the caller fall back with an empty result.
    if (start < 0 || end < start || end > data.size()) return false;
    out.fragment = QString::fromUtf8(data.mid(start, end - start));
    // The head is optional: without usable StartHTML and EndHTML offsets the fragment alone still
    // counts as success. The bytes are cut before decoding, because the offsets would not fit the
    // decoded string once it holds Chinese text.
    if (startHtml >= 0 && endHtml >= startHtml && endHtml <= data.size()) {
        const QString html = QString::fromUtf8(data.mid(startHtml, endHtml - startHtml));
        static const QRegularExpression headRe(QStringLiteral("<head>(.*)</head>"),
                                               QRegularExpression::CaseInsensitiveOption |
                                                   QRegularExpression::DotMatchesEverythingOption);
        const auto m = headRe.match(html);
        if (m.hasMatch()) out.head = m.captured(1);
    }
    return true;
}

// Tries the richest form first: the "HTML Format" data with its head, then plain HTML, then text
// escaped inside a pre element so that its line breaks and spaces survive. With none of these both
// parts stay empty, and the callers still compose a document.
ClipboardHtml clipboardHtml()
{
    ClipboardHtml html;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return html;
    if (data->hasFormat(QString::fromLatin1(kHtmlFormat)) &&
        fromHtmlFormat(data->data(QString::fromLatin1(kHtmlFormat)), html))
        return html;
    if (data->hasHtml()) {
        html.fragment = data->html();
        return html;
    }
    if (data->hasText()) html.fragment = QStringLiteral("<pre>") + HtmlEscape(data->text()) + QStringLiteral("</pre>");
    return html;
}

// Writes the document into a new file in the temporary folder; the office
// program reads it after we return, so the file stays.
QString writeDocument(const QString& suffix, const QString& document)
{
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("zelvo-XXXXXX.") + suffix));
    file.setAutoRemove(false);
    if (!file.open()) return QString();
    const QByteArray bytes = document.toUtf8();
    // A short write or a failed flush removes the file, since auto-removal is off and a truncated
    // document would otherwise stay behind.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.remove();
        return QString();
    }
    return file.fileName();
}

// Asks for a handler first, so nothing is written when there is none; that case returns S_OK
// because the user has already been told. The remaining failures, exceptions included, come back
// as E_FAIL. compose is called before this returns, so it may capture the caller's locals by
// reference.
HRESULT handOff(const QString& mimeType, const QString& missingMessage, const QString& suffix,
                const std::function<QString(const ClipboardHtml&)>& compose)
{
    try {
        if (!desktop().hasHandler(mimeType)) {
            plat::messageBox(missingMessage, QStringLiteral("信息提示"), MB_ICONWARNING);
            return S_OK;
        }
        // The clipboard belongs to QGuiApplication, so a console application, or none at all,
        // stops here.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return E_FAIL;
        const QString path = writeDocument(suffix, compose(clipboardHtml()));
        if (path.isEmpty()) return E_FAIL;
        return desktop().open(path) ? S_OK : E_FAIL;
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace

QString SpreadsheetSheetName(const QString& name)
{
    QString s = XmlCarriableText(name);
    // These characters are dropped, not replaced: "a/b:c" becomes "abc".
    for (const QChar c : QStringLiteral(":：/?？*×[『』]\\")) s.remove(c);
    s = s.trimmed();
    // A spreadsheet program refuses a name that starts or ends with an
    // apostrophe, or is longer than 31 characters.
    while (s.startsWith(QLatin1Char('\'')) || s.endsWith(QLatin1Char('\''))) {
        // One apostrophe goes per pass, the leading one first. Trimming inside the loop matters
        // because a removal can expose a space with another apostrophe behind it: "' 'a" becomes
        // "'a" and then "a".
        s.remove(s.startsWith(QLatin1Char('\'')) ? 0 : s.size() - 1, 1);
        s = s.trimmed();
    }
    // Length counts UTF-16 units. When the 31st unit is the first half of a surrogate pair, the
    // cut falls at 30 so that the pair is not split.
    if (s.size() > 31) s.truncate(s.at(30).isHighSurrogate() ? 30 : 31);
    s = s.trimmed();
    return s.isEmpty() ? QStringLiteral("Sheet1") : s;
}

OfficeDesktop SetOfficeDesktop(OfficeDesktop d)
{
    // Copied before the overwrite, so passing the returned value back in restores the earlier
    // pair. An empty function in d selects the default for that member.
    const OfficeDesktop previous = desktop();
    desktop().hasHandler = d.hasHandler ? std::move(d.hasHandler) : defaultHasHandler;
    desktop().open = d.open ? std::move(d.open) : defaultOpen;
    return previous;
}

HRESULT PasteToWord()
{
    // The document is HTML under a "doc" suffix, and its charset matches the UTF-8 bytes that
    // writeDocument saves. The clipboard's own head is inserted too, so styles defined there still
    // reach the fragment.
    return handOff(kWordMime, QStringLiteral("请安装MS Word,才能使用这个功能"), QStringLiteral("doc"),
                   [](const ClipboardHtml& html) {
                       // Spelling and grammar marks off, as the pasted list is no prose.
                       return Format(QStringLiteral(
                                         "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                                         "xmlns:w=\"urn:schemas-microsoft-com:office:word\" "
                                         "xmlns=\"http://www.w3.org/TR/REC-html40\">\r\n<head>\r\n"
                                         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
                                         "<!--[if gte mso 9]><xml><w:WordDocument><w:View>Print</w:View>"
                                         "<w:HideSpellingErrors/><w:HideGrammaticalErrors/></w:WordDocument></xml>"
                                         "<![endif]-->\r\n%0:s</head>\r\n<body>\r\n%1:s</body>\r\n</html>\r\n"),
                                     {html.head, html.fragment});
                   });
}

HRESULT PasteToExcel(const QString& sheetName)
{
    // Cleaned once, so that the sheet's name and the print-title formula below refer to the same
    // text.
    const QString sheet = SpreadsheetSheetName(sheetName);
    return handOff(kExcelMime, QStringLiteral("请安装MS Excel,才能使用这个功能"), QStringLiteral("xls"),
                   [&sheet](const ClipboardHtml& html) {
                       // The sheet name in a formula is quoted, inner quotes doubled.
                       const QString quoted = QLatin1Char('\'') + QString(sheet).replace(QLatin1Char('\''), QStringLiteral("''")) +
                                              QLatin1Char('\'');
                       // Print_Titles repeats column A and row 1 on every printed page; for a
                       // sheet named Bob's the formula starts ='Bob''s'!$A:$A before escaping.
                       // Both forms of the name are HTML-escaped because an ampersand in it would
                       // otherwise break the embedded XML.
                       return Format(
                           QStringLiteral(
                               "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                               "xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
                               "xmlns=\"http://www.w3.org/TR/REC-html40\">\r\n<head>\r\n"
                               "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
                               "<style>\r\n@page {mso-header-data:\"&C&A\"; mso-footer-data:\"&C第 &P 页，共 &N 页\";}\r\n"
                               "tr {mso-height-source:userset; height:14.25pt;}\r\n</style>\r\n"
                               "<!--[if gte mso 9]><xml><x:ExcelWorkbook><x:ExcelWorksheets><x:ExcelWorksheet>"
                               "<x:Name>%0:s</x:Name><x:WorksheetOptions><x:Selected/></x:WorksheetOptions>"
                               "</x:ExcelWorksheet></x:ExcelWorksheets></x:ExcelWorkbook>"
                               "<x:ExcelName><x:Name>Print_Titles</x:Name><x:SheetIndex>1</x:SheetIndex>"
                               "<x:Formula>=%1:s!$A:$A,%1:s!$1:$1</x:Formula></x:ExcelName></xml><![endif]-->\r\n"
                               "%2:s</head>\r\n<body>\r\n%3:s</body>\r\n</html>\r\n"),
                           {HtmlEscape(sheet), HtmlEscape(quoted), html.head, html.fragment});
                   });
}
