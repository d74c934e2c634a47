/*
 * Turns values, captions and fragments into HTML, clipboard, CSV, tab-separated and URL texts, and
 * reads page templates from the Qt resources. Cell formatting picks a style and a number picture
 * from the flags, then hands plain text to small builders that escape it, so escaping happens
 * once, at the innermost step. Links follow the same path: an element's path and caption meet in
 * one anchor builder. Fragments with their own markup are rebuilt tag by tag from a short list
 * instead of being escaped whole. The functions share only constants and static patterns, so they
 * can be called in any order.
 */
#include "core/HtmlHelpers.h"

#include <algorithm>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/AnsiCodePage.h"
#include "core/CellValues.h"
#include "core/DateTime.h"
#include "core/Errors.h"
#include "core/Format.h"

namespace {

// Inserted as an argument, never used as a format: it holds "100%".
const QString kStyleBlock = QStringLiteral(
    "<!--h2           {font-size:x-small; text-align: center;}\r.oo          {font-size:x-small; text-align: right;  line-height: 100%; margin-top: -3; margin-bottom: 0 }\rtable        {font-size:x-small; padding: 4; border-collapse: collapse; }\r.tf          {font-size:x-small; text-align: center;  }\r.th          {font-size:x-small; text-align: center; background-color:whitesmoke; font-weight:bold; }\r.reverse     {font-size:x-small; background-color:snow;text-decoration: line-through;}\ra            { text-decoration: none; }\rpre          {word-wrap: break-word}\r.title       { font-size:small;background-color:whitesmoke;  text-align: center; font-weight:bold; }\r-->");

// The first placeholder takes the style sheet, the second the body. A literal percent sign added
// here would have to be doubled, because this text is itself the format.
const QString kPageTemplate = QStringLiteral(
    "<!DOCtype HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"><HTML><HEAD>                                                   <meta http-equiv=\"Content-Language\" content=\"zh-cn\"><META http-equiv=Content-type content=\"text/html; charset=gb2312\"><STYLE>                                                            %s</STYLE>                                                           </HEAD>                                                            <BODY style=\"font-size: x-small; onContextMenu=\"return true\">%s</BODY></HTML>                                                          ");

// The style placeholder has no quotes around it since quotedStyle supplies them; the x:num value
// in the next template has its own.
const QString kDivTemplate = QStringLiteral("<Div style=%s>%s</Div> ");
const QString kNumDivTemplate = QStringLiteral("<Div style=%0:s x:num=\"%1:s\">%2:s</Div> ");

// A style in single quotes, inner single quotes doubled.
QString quotedStyle(const QString& style)
{
    // Single quotes outside, because number-format styles carry double quotes inside them.
    return QLatin1Char('\'') + QString(style).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Takes plain text and escapes it here; content escaped beforehand would show its entities to the
// reader.
QString div(const QString& style, const QString& content)
{
    return Format(kDivTemplate, {quotedStyle(style), HtmlEscape(content)});
}

// Keeps two forms of one number: the unrounded value in x:num for the spreadsheet to calculate
// with, and the formatted text for display.
QString numDiv(const QString& style, const Variant& value, const QString& shown)
{
    return Format(kNumDivTemplate, {quotedStyle(style), HtmlEscape(VarToStr(value)), HtmlEscape(shown)});
}

QString formatNumber(const QString& fmt, const Variant& v)
{
    // Currency has its own route because it is exact to 19 digits, while a double is reliable to
    // about 15.
    if (v.type() == VarType::Currency) return FormatCurr(fmt, v.toCurrency());
    return FormatFloat(fmt, v.toDouble());
}

bool isNegative(const Variant& v)
{
    // Tests the stored value, not the rounded text, so a double of -0.00001 counts as negative
    // although a four-decimal picture shows it as zero without a sign.
    return v.type() == VarType::Currency ? v.toCurrency().raw() < 0 : v.toDouble() < 0;
}

// A value that VarToStr refuses becomes an empty text, so one odd cell does not abort a whole
// export. Exceptions of other types still pass through.
QString textOf(const Variant& v)
{
    try {
        return VarToStr(v);
    } catch (const Exception&) {
        return QString();
    }
}

// The spreadsheet's text format: a cell such as 00123 keeps its leading zeros instead of being
// read as a number.
const QString kTextStyle = QStringLiteral("mso-number-format:\"\\@\"");
const QString kRight = QStringLiteral("text-align: right");

// Clipboard offsets count UTF-8 bytes, not QChars: the two characters of UnnamedLinkText are six
// bytes.
qsizetype utf8Length(const QString& s) { return s.toUtf8().size(); }

}  // namespace

// Single quotes are left as they are, so an attribute that receives this text must be delimited by
// double quotes.
QString HtmlEscape(const QString& text) { return text.toHtmlEscaped(); }

namespace {

// Void elements are never put on the stack of open tags, as no end tag will come for them.
bool isVoidTag(const QString& name) { return name == u"br"; }

// Expects a lower-case name, as the comparison is exact. Links are not listed because
// HtmlAllowListed decides on them separately.
bool isAllowedTag(const QString& name)
{
    static const QStringList allowed{QStringLiteral("b"),  QStringLiteral("strong"), QStringLiteral("i"),
                                     QStringLiteral("em"), QStringLiteral("u"),      QStringLiteral("br"),
                                     QStringLiteral("p"),  QStringLiteral("div"),    QStringLiteral("span"),
                                     QStringLiteral("ul"), QStringLiteral("ol"),     QStringLiteral("li")};
    return allowed.contains(name);
}

// Text between tags: an entity stays, any other markup character is escaped.
void appendText(QString& out, const QString& text)
{
    // Checks only the form of an entity, not whether the name exists: a number of up to 7 decimal
    // or 6 hex digits, or a name of 2 to 32 characters, closed by a semicolon.
    static const QRegularExpression entity(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6}|[A-Za-z][A-Za-z0-9]{1,31});"));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'&') {
            // Anchored at this ampersand; an ordinary search would find an entity further on and
            // skip the text before it.
            const QRegularExpressionMatch m =
                entity.match(text, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                out += m.captured(0);
                // One less than the match because the loop adds one: a four-character entity moves
                // i by 3, then by 1.
                i += m.capturedLength(0) - 1;
            } else {
                out += QStringLiteral("&amp;");
            }
        } else if (c == u'<') {
            out += QStringLiteral("&lt;");
        } else if (c == u'>') {
            out += QStringLiteral("&gt;");
        } else if (c == u'"') {
            out += QStringLiteral("&quot;");
        } else {
            out += c;
        }
    }
}

}  // namespace

// Scans from one "<" to the next and writes tags anew from their names, so no attribute of the
// input is copied apart from the link's checked href. A tag that is not listed disappears while
// the text inside it stays; script and style lose their content too. Whatever is still open at the
// end is closed, so the result can be placed inside a larger page without upsetting its nesting.
QString HtmlAllowListed(const QString& html)
{
    // A tag: "<" and its name at once (as a browser reads one), then
    // attributes (quoted values may hold ">").
    static const QRegularExpression tag(
        QStringLiteral("<(/?)([A-Za-z][A-Za-z0-9]*)(?=[\\s/>])((?:[^>\"']|\"[^\"]*\"|'[^']*')*)>"));
    // Comments may span lines and end at the first closing mark. Declarations and processing
    // instructions end at the first ">".
    static const QRegularExpression other(QStringLiteral("<(!--.*?--|[!?][^>]*)>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QString out;
    // Names of the elements written but not yet closed, innermost last. It must match the output
    // exactly, since end tags are produced from it.
    QStringList open;
    qsizetype at = 0;
    while (at < html.size()) {
        const qsizetype lt = html.indexOf(u'<', at);
        if (lt < 0) {
            appendText(out, html.mid(at));
            break;
        }
        appendText(out, html.mid(at, lt - at));
        const QRegularExpressionMatch c =
            other.match(html, lt, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (c.hasMatch()) {
            at = c.capturedEnd(0);
            continue;
        }
        const QRegularExpressionMatch m =
            tag.match(html, lt, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch()) {
            // A "<" that starts no tag (or a tag left open at the end) is text.
            appendText(out, QStringLiteral("<"));
            // Moves on by one character only, so that a real tag right after a stray "<" is still
            // recognised.
            at = lt + 1;
            continue;
        }
        at = m.capturedEnd(0);
        const bool closing = !m.captured(1).isEmpty();
        // The pattern accepts either case, but the comparisons below and the stack need one
        // spelling.
        const QString name = m.captured(2).toLower();
        if (!closing && (name == u"script" || name == u"style")) {
            // The content goes with the element, up to its end tag or the end.
            const QRegularExpression end(QStringLiteral("<\\s*/\\s*%1\\s*>").arg(name),
                                         QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch e = end.match(html, at);
            // Without an end tag, everything to the end of the input is dropped.
            at = e.hasMatch() ? e.capturedEnd(0) : html.size();
            continue;
        }
        // The one link data may carry: the program's own to open an
        // element's page ("zizorur:{kind}.items[{id}]", a voucher a reply
        // names), with no other attribute.
        static const QRegularExpression itemLink(
            QStringLiteral("^\\s+href\\s*=\\s*([\"'])(zizorur:\\{[0-9A-Fa-f-]{36}\\}\\.items\\[\\{[0-9A-Fa-f-]{36}\\}\\])\\1\\s*$"),
            QRegularExpression::CaseInsensitiveOption);
        // An opening link that fails the pattern is dropped, but its caption remains as text.
        if (name == u"a" && !closing) {
            const QRegularExpressionMatch link = itemLink.match(m.captured(3));
            if (link.hasMatch()) {
                // The captured address can hold only the scheme, hex digits, dashes, braces,
                // brackets and the items word, so it needs no escaping inside the quotes.
                out += QStringLiteral("<a href=\"") + link.captured(2) + QStringLiteral("\">");
                open << name;
            }
            continue;
        }
        // With no link open, an end tag falls through to the list below, which lacks the name, and
        // is dropped.
        if (name == u"a" && open.lastIndexOf(name) >= 0) {
            const qsizetype pos = open.lastIndexOf(name);
            while (open.size() > pos) out += QStringLiteral("</") + open.takeLast() + QLatin1Char('>');
            continue;
        }
        if (!isAllowedTag(name)) continue;
        if (isVoidTag(name)) {
            if (!closing) out += QStringLiteral("<br>");
            continue;
        }
        if (!closing) {
            // Only the name is written; the attributes in the third capture are discarded.
            out += QLatin1Char('<') + name + QLatin1Char('>');
            open << name;
            continue;
        }
        // A closing tag only closes what the fragment opened.
        const qsizetype pos = open.lastIndexOf(name);
        // Inner elements are closed first: if b and then i are open and b ends, i is closed before
        // b. The later end tag of i then finds nothing open and is ignored.
        if (pos < 0) continue;
        while (open.size() > pos) out += QStringLiteral("</") + open.takeLast() + QLatin1Char('>');
    }
    while (!open.isEmpty()) out += QStringLiteral("</") + open.takeLast() + QLatin1Char('>');
    return out;
}

// Gives the same shape that HtmlAllowListed accepts after the scheme; changing one means changing
// the other.
QString FormatItemPath(const TGUID& kind, const TGUID& id)
{
    return Format(QStringLiteral("%s.items[%s]"), {kind.toString(), id.toString()});
}

const QString& UnnamedLinkText()
{
    static const QString text = QStringLiteral("未知");
    return text;
}

namespace {
QString programAnchor(const QString& path, const QString& named, const std::optional<QString>& title)
{
    // A record whose name is blank (a row written outside the program) would
    // give a link with nothing to click: it reads as the program names what
    // it cannot name.
    const QString caption = named.trimmed().isEmpty() ? UnnamedLinkText() : named;
    // No title and an empty title differ: the latter still writes an empty title attribute.
    if (!title)
        return Format(QStringLiteral("<A href=\"zizorur:%0:s\">%1:s</A>"), {HtmlEscape(path), HtmlEscape(caption)});
    return Format(QStringLiteral("<A title=\"%2:s\" href=\"zizorur:%0:s\">%1:s</A>"),
                  {HtmlEscape(path), HtmlEscape(caption), HtmlEscape(*title)});
}
}  // namespace

QString FormatElementLink(const QString& caption, const TGUID& kind, const TGUID& id)
{
    return programAnchor(FormatItemPath(kind, id), caption, std::nullopt);
}

// An element that offers no address, or an empty one, yields its escaped caption without a link. A
// blank caption is replaced by UnnamedLinkText only when a link is made.
QString ElementPageLink(IInterface* element, const QString& caption, const std::optional<QString>& title)
{
    ComPtr<IHrefElement> href = query<IHrefElement>(element);
    const QString path = href ? href->GetHref() : QString();
    return path.isEmpty() ? HtmlEscape(caption) : programAnchor(path, caption, title);
}

// Takes the caption from the element itself; one without IElement gives an empty text.
QString ElementPageLink(IInterface* element)
{
    ComPtr<IElement> e = query<IElement>(element);
    return e ? ElementPageLink(element, e->GetCaption()) : QString();
}

const QString& HtmlStyleBlock() { return kStyleBlock; }

QString HtmlStyleElement() { return Format(QStringLiteral("<STYLE>%s</STYLE>"), {kStyleBlock}); }

QString MakeHtmlPage(const QString& body) { return FormatHtmlPage(kStyleBlock, body); }

// Both parts go in unescaped, so the caller must pass finished HTML as the body.
QString FormatHtmlPage(const QString& style, const QString& body) { return Format(kPageTemplate, {style, body}); }

// The flags are tested in a fixed order and the first match decides: a cell marked both MultiLine
// and Money is written as text. Money and Number cells whose value is not numeric fall back to
// right-aligned text without x:num.
QString FormatExcelHtmlCell(quint32 flags, const Variant& value)
{
    if (flags & CellFlags::MultiLine) return div(kTextStyle, textOf(value));
    if (flags & CellFlags::Money) {
        if (!value.isNumeric()) return div(kRight, textOf(value));
        const QString style = isNegative(value) ? QStringLiteral("color: Red;text-align: right;mso-number-format:Standard")
                                                : QStringLiteral("text-align: right;mso-number-format:Standard");
        // At least two decimals and at most four, with grouping: 1234.5 gives "1,234.50" and
        // 1234.5678 gives "1,234.5678".
        return numDiv(style, value, formatNumber(QStringLiteral(",0.00##"), value));
    }
    if (flags & CellFlags::Number) {
        if (!value.isNumeric()) return div(kRight, textOf(value));
        // Looked at only within Number. For 0.12345 the text is "12.35%", while x:num keeps
        // 0.12345, which the Percent format scales by itself.
        if (flags & CellFlags::PercentExcel) {
            // Two decimals, halves away from zero (FormatFloat rounds so).
            return numDiv(QStringLiteral("text-align: right;mso-number-format:Percent"), value,
                          FormatFloat(QStringLiteral("0.00"), value.toDouble() * 100) + QLatin1Char('%'));
        }
        // Up to seven decimals and no padding, so 1234.5 gives "1,234.5".
        return numDiv(kRight, value, formatNumber(QStringLiteral(",0.#######"), value));
    }
    if (flags & CellFlags::DateTime) {
        QString style = kTextStyle;
        // Only a real date value gets a date format; anything else stays text. A time of exactly
        // midnight counts as a date alone.
        if (value.type() == VarType::Date)
            style = TimeOf(value.toDateTime()).value != 0 ? QStringLiteral("mso-number-format:\"General Date\"")
                                                          : QStringLiteral("mso-number-format:\"Short Date\"");
        return div(style, textOf(value));
    }
    if (flags & CellFlags::Concealed) return div(kTextStyle, textOf(value).isEmpty() ? QStringLiteral("***") : QString());
    return div(kTextStyle, textOf(value));
}

// Builds the HTML clipboard format: a header of byte offsets followed by the page. The offsets
// hold only if the result is written out as UTF-8.
QString FormatClipboardHtml(const QString& fragment, const QString& head)
{
    const QString body = Format(QStringLiteral("<HTML>\r\n<head>\r\n%1:s</head>\r\n<body>\r\n<!--StartFragment-->\r\n"
                                               "%0:s<!--EndFragment-->\r\n</body>\r\n</html>"),
                                {fragment, head});
    // The offsets come from the parts, not from searching the markers: a
    // head or fragment that holds a marker text must not move them.
    const qsizetype startFragment =
        utf8Length(QStringLiteral("<HTML>\r\n<head>\r\n") + head + QStringLiteral("</head>\r\n<body>\r\n<!--StartFragment-->"));
    // The line break after the start marker belongs to the fragment, hence the two extra bytes.
    // The literals summed here must stay equal to those in the body template above.
    const qsizetype endFragment = startFragment + utf8Length(QStringLiteral("\r\n") + fragment);
    const QString headerTemplate = QStringLiteral(
        "Version:1.2\r\nStartHTML:%0:s\r\nEndHTML:%1:s\r\nStartFragment:%2:s\r\nEndFragment:%3:s\r\n"
        "SourceURL:about:blank\r\n");
    auto digits = [](qsizetype n) { return QStringLiteral("%1").arg(qlonglong(n), 10, 10, QLatin1Char('0')); };
    // Ten digits each, so the header's length does not depend on them.
    const qsizetype h = utf8Length(Format(headerTemplate, {digits(0), digits(0), digits(0), digits(0)}));
    // The offsets count from the header's first byte, so its length h is added to each. The header
    // is 128 bytes; with an empty head, StartFragment is 128 + 53 = 181, and an 8-byte fragment
    // ends at 181 + 2 + 8 = 191.
    const QString header = Format(headerTemplate, {digits(h), digits(h + utf8Length(body)), digits(h + startFragment),
                                                   digits(h + endFragment)});
    return header + body;
}

namespace {
QString quotedField(const QString& text, const QString& special)
{
    // The special characters must include the double quote, or a text holding one would go out
    // without its quotes being doubled.
    const bool quote = std::any_of(text.begin(), text.end(), [&](QChar c) { return special.contains(c); });
    if (!quote) return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// What a spreadsheet program would run as a formula. A plain number (a
// negative amount) is none and stays a number.
bool readsAsFormula(const QString& text)
{
    if (text.isEmpty() || !QStringLiteral("=+-@\t\r").contains(text.front())) return false;
    bool number = false;
    // A sign alone proves nothing: "-12.50" parses as a number and passes unchanged, while "=1+1"
    // does not.
    text.toDouble(&number);
    return !number;
}
}  // namespace

QString CsvField(const QString& text)
{
    // The apostrophe is put in before quoting, so it ends up inside the quotes, as the first
    // character of the field's value.
    return quotedField(readsAsFormula(text) ? QLatin1Char('\'') + text : text, QStringLiteral(",\"\r\n"));
}

QString TabField(const QString& text)
{
    // The pair comes first in the pattern, so a Windows line break becomes one space and not two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|[\t\r\n]"));
    return quotedField(QString(text).replace(breaks, QStringLiteral(" ")), QStringLiteral("\""));
}

// Ends the line itself; an empty list gives just the line break.
QString CsvLine(const QStringList& fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& f : fields) quoted.append(CsvField(f));
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

// Only ASCII letters and digits stay. Everything else, including "-", "_" and ".", becomes a
// percent sign and two upper-case hex digits, and a space becomes "%20".
QString UrlEncode(const QByteArray& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    // Three characters per byte is the worst case, so the text never has to grow.
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        // Plain char may be signed; without the cast a byte above 0x7F could give a negative index
        // into hex.
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')) {
            out.append(QLatin1Char(char(b)));
        } else {
            out.append(QLatin1Char('%'));
            out.append(QLatin1Char(hex[b >> 4]));
            out.append(QLatin1Char(hex[b & 0xF]));
        }
    }
    return out;
}

QString UrlEncodeUtf8(const QString& text) { return UrlEncode(text.toUtf8()); }

// The same text gives other bytes here than in UTF-8, so the receiver must decode with the same
// code page.
QString UrlEncodeAnsi(const QString& text) { return UrlEncode(ToAnsiCodePage(text)); }

QString ResourceLibraryRoot() { return QStringLiteral(":/ZelvoUI"); }

// The library is never opened: only the ending of its file name is checked, and the text comes
// from the Qt resources. Zero is returned both on success and for a foreign library, which leaves
// text untouched; a resource that is not found throws.
int LoadHtmlResource(const QString& libraryFile, const QString& resourceName, QString& text)
{
    const QString library = QFileInfo(libraryFile).fileName();
    if (!library.endsWith(QLatin1String("ui.dll"), Qt::CaseInsensitive)) return 0;  // cannot be loaded
    // Resource names are found without regard to case, as on the system the
    // templates were named for; the path never leaves the resource folder.
    QString path;
    // A name with a separator skips the search, leaves path empty and ends in the exception below.
    if (!resourceName.contains(QLatin1Char('/')) && !resourceName.contains(QLatin1Char('\\'))) {
        QDirIterator it(ResourceLibraryRoot(), QDir::Files);
        while (it.hasNext()) {
            it.next();
            if (it.fileName().compare(resourceName, Qt::CaseInsensitive) == 0) {
                path = it.filePath();
                break;
            }
        }
    }
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw Exception(Format(QStringLiteral("Resource %s not found"), {resourceName}));
    text = QString::fromUtf8(file.readAll());
    return 0;
}

QString HtmlWithoutScripts(const QString& html)
{
    // The lazy match stops at the first end tag, so text between two scripts survives.
    static const QRegularExpression script(QStringLiteral("<script\\b[^>]*>.*?</script\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    // A plain search first spares pages without scripts the copy and the pattern.
    if (!html.contains(QLatin1String("<script"), Qt::CaseInsensitive)) return html;
    QString out = html;
    out.remove(script);
    return out;
}
