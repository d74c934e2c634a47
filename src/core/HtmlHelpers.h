#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "core/Guid.h"
#include "core/Interfaces.h"
#include "core/Variant.h"

// HTML for the system's own pages, Excel and the clipboard. Every text that
// comes from data (captions, cell values) is escaped on the way in; only
// HTML built by the program itself (rich cell values, page bodies, links
// made here) passes unchanged.

// <, >, & and " as entities, so a text shows as itself and cannot add tags.
QString HtmlEscape(const QString& text);

// HTML that came from data (a reply's text) cut down to plain formatting:
// the tags b, strong, i, em, u, br, p, div, span, ul, ol, li without any
// attribute, and the program's link that opens an element's page
// ("zizorur:{kind}.items[{id}]", href its only attribute); scripts and
// styles go with their content, comments and every other tag (every other
// link among them) go while their text stays; stray "<", ">",
// quotes and "&" that starts no entity are escaped. The tags it keeps are
// balanced, so the fragment cannot close or open the page's own elements.
QString HtmlAllowListed(const QString& html);

// The page without its script elements (the tag and its content). The page
// view runs no scripts; read as rich text, a script's "<" comparison swallows
// the page after it.
QString HtmlWithoutScripts(const QString& html);

// The text of a link to an element whose caption is blank: a link needs a
// text to be clicked.
const QString& UnnamedLinkText();

// The object path of an element: "%s.items[%s]" of the kind GUID and the
// element's GUID, both braced.
QString FormatItemPath(const TGUID& kind, const TGUID& id);
// A link that opens the element: <A href="zizorur:path">caption</A>; the
// caption is plain text.
QString FormatElementLink(const QString& caption, const TGUID& kind, const TGUID& id);
// The link that opens an element from one of the program's pages, by the
// element's own path (IHrefElement): <A href="zizorur:path">caption</A>, with
// title="..." when a title is given (also an empty one); path, caption and
// title are plain text.
// Every page link to an element is made here: the page view opens only
// links of the program's own scheme, so a path written bare opens nothing.
// An element without a path gives its caption alone. A link whose caption
// is blank reads UnnamedLinkText().
QString ElementPageLink(IInterface* element, const QString& caption, const std::optional<QString>& title = std::nullopt);
// The same with the element's own caption; empty without an element.
QString ElementPageLink(IInterface* element);

// The program's fixed style block (lines separated by CR).
const QString& HtmlStyleBlock();
// "<STYLE>" + the style block + "</STYLE>".
QString HtmlStyleElement();
// The program's page frame around the style block and the body (HTML).
QString MakeHtmlPage(const QString& body);
// The same frame around another style block.
QString FormatHtmlPage(const QString& style, const QString& body);

// One cell of Excel-flavoured HTML under the column's flags: a Div whose
// style carries Excel's number format, and x:num with the plain value for
// numbers, so Excel reads the cell as a number.
QString FormatExcelHtmlCell(quint32 flags, const Variant& value);

// The clipboard "HTML Format": a header whose offsets count bytes of the
// UTF-8 text, then the page around the fragment. Put its UTF-8 bytes on the
// clipboard.
QString FormatClipboardHtml(const QString& fragment, const QString& head);

// One CSV field (RFC 4180): quoted, with inner quotes doubled, when it holds
// a comma, a quote or a line break; unchanged otherwise. A text beginning
// with = + - @ (or a tab or carriage return) that is not a plain number
// gets a leading "'", so that a spreadsheet program reads it as text and
// never as a formula.
QString CsvField(const QString& text);
// One field of tab-separated text, one row per line: a tab or a line break
// inside the value becomes a blank, as no reader of such text takes them
// for part of a field; a value holding a quote is quoted like a CSV field.
QString TabField(const QString& text);
// The fields of one record joined by commas, ended with CR LF.
QString CsvLine(const QStringList& fields);

// Percent-encoding of bytes: ASCII letters and digits stay, every other byte
// becomes "%" and two upper-case hex digits (a blank is %20).
QString UrlEncode(const QByteArray& bytes);
QString UrlEncodeUtf8(const QString& text);
QString UrlEncodeAnsi(const QString& text);  // GBK bytes

// An HTML template of the resource library. libraryFile names the library
// ("ZelvoUI.dll" or any other name ending in "ui.dll", without regard to
// case): its resources are the program's compiled-in resources under
// ResourceLibraryRoot(). Another library cannot be loaded: text is left as
// it was. A missing resource raises Exception. Result 0.
int LoadHtmlResource(const QString& libraryFile, const QString& resourceName, QString& text);
// The resource folder that stands for the resource library.
QString ResourceLibraryRoot();
