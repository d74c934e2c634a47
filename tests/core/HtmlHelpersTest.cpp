/*
 * Checks the helpers that turn program values into HTML, clipboard, CSV, tab-separated and URL
 * text, comparing whole strings or chosen parts of them. The formats are read by other programs,
 * so blanks, carriage returns and byte counts are part of what is tested. The two clipboard tests
 * share offsetsOf, which reads the header back out of the generated text so that it can be
 * compared with the real byte positions. The last test runs HtmlAllowListed on markup that comes
 * from data and expects a reduced, balanced fragment.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "core/CellValues.h"
#include "core/DateTime.h"
#include "core/Errors.h"
#include "core/HtmlHelpers.h"

namespace HtmlHelpersTestFile {

namespace {

using namespace CellFlags;

// The expected links below repeat these literals, so the GUIDs must print with braces and in upper
// case.
const TGUID kKind = TGUID::literal("{6DDD594E-7828-47B4-9318-B427B2A308F8}");
const TGUID kId = TGUID::literal("{944A27A3-2CA1-496D-9ACC-17C13FA7ECD5}");

TEST(HtmlHelpersTest, LinksEscapeTheirCaption)
{
    EXPECT_EQ(FormatItemPath(kKind, kId),
              "{6DDD594E-7828-47B4-9318-B427B2A308F8}.items[{944A27A3-2CA1-496D-9ACC-17C13FA7ECD5}]");
    EXPECT_EQ(FormatElementLink(QString::fromUtf8("收款单"), kKind, kId),
              QString::fromUtf8("<A href=\"zizorur:{6DDD594E-7828-47B4-9318-B427B2A308F8}.items["
                                "{944A27A3-2CA1-496D-9ACC-17C13FA7ECD5}]\">收款单</A>"));
    // Just the end is compared, since the address part is covered above; the caption's own tags
    // must arrive as text inside the link.
    EXPECT_TRUE(FormatElementLink("<script>x</script> & \"q\"", kKind, kId)
                    .endsWith("\">&lt;script&gt;x&lt;/script&gt; &amp; &quot;q&quot;</A>"));
    // The single quote is left as it is, so the result suits element text and double-quoted
    // attributes, not single-quoted ones.
    EXPECT_EQ(HtmlEscape("a<b>&\"c\"'"), "a&lt;b&gt;&amp;&quot;c&quot;'");
}

TEST(HtmlHelpersTest, PageFrameAndStyle)
{
    // Lines inside the style block end in a lone carriage return, not CR LF; the count of nine
    // further down would notice a changed line ending or an added line.
    EXPECT_TRUE(HtmlStyleBlock().startsWith("<!--h2           {font-size:x-small; text-align: center;}\r.oo "));
    EXPECT_TRUE(HtmlStyleBlock().contains("line-height: 100%;"));  // inserted, not used as a format
    EXPECT_TRUE(HtmlStyleBlock().endsWith("font-weight:bold; }\r-->"));
    EXPECT_EQ(HtmlStyleBlock().count('\r'), 9);
    EXPECT_EQ(HtmlStyleElement(), "<STYLE>" + HtmlStyleBlock() + "</STYLE>");

    // The percent sign in the body must come through unchanged, which would fail if the body were
    // treated as a format string.
    const QString page = MakeHtmlPage("<p>100%</p>");
    EXPECT_TRUE(page.startsWith("<!DOCtype HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"><HTML><HEAD>   "));
    // The run of blanks is compared exactly, so tidying the white space of the page template
    // breaks this test.
    EXPECT_TRUE(page.contains("<STYLE>                                                            " + HtmlStyleBlock() +
                              "</STYLE>"));
    EXPECT_TRUE(page.contains("<BODY style=\"font-size: x-small; onContextMenu=\"return true\"><p>100%</p></BODY></HTML>"));
    EXPECT_TRUE(page.endsWith("</HTML>                                                          "));
}

TEST(HtmlHelpersTest, ExcelCells)
{
    // The text inside the cell is for display while x:num keeps the unformatted number: 0.25 shows
    // as 25.00% but is stored as 0.25. A value that is not a number gets neither x:num nor a
    // number format, just right alignment. MultiLine takes precedence over Money and gives a text
    // cell. A date with a time part is marked General Date, one without it Short Date. Each
    // expected cell ends in a blank.
    const struct {
        quint32 flags;
        Variant value;
        const char* html;
    } cases[] = {
        {Money, Variant(-5), "<Div style='color: Red;text-align: right;mso-number-format:Standard' x:num=\"-5\">-5.00</Div> "},
        {Money, Variant(Currency::fromRaw(12345678)),
         "<Div style='text-align: right;mso-number-format:Standard' x:num=\"1234.5678\">1,234.5678</Div> "},
        {Money, Variant(1234.5), "<Div style='text-align: right;mso-number-format:Standard' x:num=\"1234.5\">1,234.50</Div> "},
        {Money, Variant("n/a"), "<Div style='text-align: right'>n/a</Div> "},
        {Number | 0x4, Variant(0.25), "<Div style='text-align: right;mso-number-format:Percent' x:num=\"0.25\">25.00%</Div> "},
        {Number, Variant(1234567.5), "<Div style='text-align: right' x:num=\"1234567.5\">1,234,567.5</Div> "},
        {Number, Variant("<b>"), "<Div style='text-align: right'>&lt;b&gt;</Div> "},
        {MultiLine | Money, Variant("a&b"), "<Div style='mso-number-format:\"\\@\"'>a&amp;b</Div> "},
        {DateTime, Variant(EncodeDateTime(2011, 8, 29, 10, 0, 0, 0)),
         "<Div style='mso-number-format:\"General Date\"'>2011-08-29 10:00:00</Div> "},
        {DateTime, Variant(EncodeDate(2011, 8, 29)), "<Div style='mso-number-format:\"Short Date\"'>2011-08-29</Div> "},
        {DateTime, Variant("soon"), "<Div style='mso-number-format:\"\\@\"'>soon</Div> "},
        {Concealed, Variant(), "<Div style='mso-number-format:\"\\@\"'>***</Div> "},
        {Concealed, Variant("secret"), "<Div style='mso-number-format:\"\\@\"'></Div> "},
        {0, Variant(QString::fromUtf8("北京<")), "<Div style='mso-number-format:\"\\@\"'>北京&lt;</Div> "},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatExcelHtmlCell(c.flags, c.value), QString::fromUtf8(c.html)) << c.html;
}

// These are positions in the UTF-8 bytes of the whole clipboard text, header included. They must
// not be used to index the QString, where a Chinese character counts as one unit instead of three
// bytes.
struct ClipboardOffsets {
    qsizetype startHtml, endHtml, startFragment, endFragment;
};

// Takes the text as the helper returns it. A missing field is reported as a test failure but does
// not stop the caller, which then works with an offset of 0.
ClipboardOffsets offsetsOf(const QString& clip)
{
    auto field = [&](const char* name) {
        // The first match is used, and the header stands at the front, so similar text later in
        // the content is not picked up.
        const auto m = QRegularExpression(QStringLiteral("%1:(\\d+)\r\n").arg(QLatin1String(name))).match(clip);
        EXPECT_TRUE(m.hasMatch()) << name;
        // A fixed width keeps the header's length independent of the numbers written in it, so
        // filling them in does not move the bytes they count.
        EXPECT_EQ(m.captured(1).size(), 10) << name;  // ten digits, leading zeros
        return qsizetype(m.captured(1).toLongLong());
    };
    return {field("StartHTML"), field("EndHTML"), field("StartFragment"), field("EndFragment")};
}

TEST(HtmlHelpersTest, ClipboardHtmlOffsetsCountUtf8Bytes)
{
    // Even an empty fragment has a span of two bytes, because the CR LF after the start marker is
    // counted as part of it.
    const QString empty = FormatClipboardHtml(QString(), HtmlStyleElement());
    const ClipboardOffsets e = offsetsOf(empty);
    EXPECT_EQ(e.startFragment, e.endFragment - 2);  // the line break after the start marker
    EXPECT_TRUE(empty.startsWith("Version:1.2\r\nStartHTML:"));
    EXPECT_TRUE(empty.contains("SourceURL:about:blank\r\n<HTML>\r\n<head>\r\n<STYLE>"));

    const QString fragment = QString::fromUtf8("<table><tr><td>北京分公司</td></tr></table>");
    // The title puts non-ASCII text ahead of the fragment, so a start offset counted in characters
    // would be wrong as well, not just the end.
    const QString head = QString::fromUtf8("<title>报表</title>");
    const QString clip = FormatClipboardHtml(fragment, head);
    // The search and slices below run on bytes; doing them on the QString would compare different
    // units.
    const QByteArray bytes = clip.toUtf8();
    const ClipboardOffsets o = offsetsOf(clip);
    // StartHTML skips the header lines and points at the opening HTML tag, while EndHTML is the
    // size of the entire text.
    EXPECT_EQ(bytes.indexOf("<HTML>"), o.startHtml);
    EXPECT_EQ(bytes.size(), o.endHtml);
    EXPECT_EQ(bytes.mid(o.startFragment, o.endFragment - o.startFragment), ("\r\n" + fragment).toUtf8());
    // 18 is the length of the end marker, which must begin exactly where the fragment's span
    // stops.
    EXPECT_EQ(bytes.mid(o.endFragment, 18), QByteArray("<!--EndFragment-->"));
    // Five Chinese characters in the fragment: 15 bytes, where 5 UTF-16 units would say 5.
    const ClipboardOffsets ascii = offsetsOf(FormatClipboardHtml("<table><tr><td>abcde</td></tr></table>", head));
    // Both texts use the same head and differ in five characters: 15 bytes against 5, a difference
    // of 10.
    EXPECT_EQ((o.endFragment - o.startFragment) - (ascii.endFragment - ascii.startFragment), 10);
}

TEST(HtmlHelpersTest, ClipboardHtmlIgnoresMarkersInsideTheFragment)
{
    // Finding the end by searching for the marker would stop inside the cell, 6 bytes into the
    // span, after the CR LF and the opening td tag.
    const QString fragment = "<td><!--EndFragment--></td>";
    const QString clip = FormatClipboardHtml(fragment, QString());
    const ClipboardOffsets o = offsetsOf(clip);
    EXPECT_EQ(clip.toUtf8().mid(o.startFragment, o.endFragment - o.startFragment), ("\r\n" + fragment).toUtf8());
}

TEST(HtmlHelpersTest, CsvQuotingFollowsRfc4180)
{
    // The apostrophe is added before the quoting, so in the HYPERLINK row it ends up inside the
    // outer quotes. A leading tab counts as a formula start too. A sign alone is not a number and
    // gets the apostrophe, whereas -12.5 does not.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "plain"}, {"", ""}, {"a,b", "\"a,b\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""}, {"lf\nonly", "\"lf\nonly\""}, {"tab\tstays", "tab\tstays"},
        {"北京,上海", "\"北京,上海\""},
        // What a spreadsheet program would run as a formula is written as text.
        {"=1+1", "'=1+1"}, {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"}, {"-2+3", "'-2+3"},
        {"@SUM(A1)", "'@SUM(A1)"}, {"=HYPERLINK(\"x\",\"y\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
        {"\t=1", "'\t=1"}, {"a=1", "a=1"},
        // A plain number, a negative amount among them, stays a number.
        {"-12.5", "-12.5"}, {"+3", "+3"}, {"-", "'-"},
    };
    for (const auto& c : cases) EXPECT_EQ(CsvField(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // The empty last field still gets its comma, so the number of columns survives, and the line
    // brings its own CR LF.
    EXPECT_EQ(CsvLine({"a", "b,c", ""}), "a,\"b,c\",\r\n");
    // Tab-separated text: every reader splits at each tab and line break,
    // so inside a value they become blanks; a quote is quoted as in CSV.
    const struct {
        const char* in;
        const char* out;
    } tabs[] = {
        {"plain, text", "plain, text"},
        {"a\tb", "a b"},
        {"two\r\nlines", "two lines"},
        {"cr\ronly\nlf\t\tend", "cr only lf  end"},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"a\tb\"", "\"\"\"a b\"\"\""},
    };
    for (const auto& c : tabs) {
        const QString field = TabField(QString::fromUtf8(c.in));
        EXPECT_EQ(field, QString::fromUtf8(c.out)) << c.in;
        // Stated apart from the expected text, so a new row with a wrong expectation still cannot
        // let a delimiter through.
        EXPECT_FALSE(field.contains(QLatin1Char('\t')) || field.contains(QLatin1Char('\r')) ||
                     field.contains(QLatin1Char('\n')));
    }
}

TEST(HtmlHelpersTest, UrlEncode)
{
    // A blank becomes %20 and not a plus sign, which is read as a blank only in form data.
    EXPECT_EQ(UrlEncodeUtf8("Ab9 x"), "Ab9%20x");
    EXPECT_EQ(UrlEncodeUtf8(QString::fromUtf8("中")), "%E4%B8%AD");
    // Everything here but the letters is encoded, even the hyphen, underscore, dot and tilde that
    // URLs allow unescaped.
    EXPECT_EQ(UrlEncodeUtf8("a-b_c.d~{}&="), "a%2Db%5Fc%2Ed%7E%7B%7D%26%3D");
    // Two bytes per character, as in GBK; UTF-8 would give three, so the two encoders are not
    // interchangeable.
    EXPECT_EQ(UrlEncodeAnsi(QString::fromUtf8("北京 1")), "%B1%B1%BE%A9%201");
    // The explicit length is needed because the first byte is zero and would otherwise end the
    // string at once.
    EXPECT_EQ(UrlEncode(QByteArray("\x00\xff", 2)), "%00%FF");
}

TEST(HtmlHelpersTest, LoadHtmlResource)
{
    // The starting text shows whether a failed load has touched the output argument.
    QString text = "unchanged";
    EXPECT_EQ(LoadHtmlResource("Other.dll", "x.htm", text), 0);  // a library that cannot be loaded
    EXPECT_EQ(text, "unchanged");
    // A missing template in a known library is an error, not a quiet 0. The next call expects the
    // same although the library is given with a directory and in other letter case.
    EXPECT_THROW(LoadHtmlResource("ZelvoUI.dll", "NoSuchTemplate.htm", text), Exception);
    EXPECT_THROW(LoadHtmlResource("C:\\Prog\\zelvoui.DLL", "../secret.htm", text), Exception);
}

}  // namespace

// HTML from data keeps plain formatting only: no script, no handler, no
// link of the program but the one that opens an element's page, no tag left
// open or closed beyond the fragment.
TEST(HtmlHelpersTest, HtmlFromDataKeepsPlainFormattingOnly)
{
    // Allowed tags are written in lower case without attributes. Script and style vanish with
    // their content, and an unclosed script takes the rest of the text with it; other refused tags
    // leave their text behind. A link survives only if its address is exactly a kind and an item:
    // a suffix such as .Delete or an extra onclick reduces it to its caption. Closing b while i is
    // open closes i first, and the later closing i is dropped. Known entities stay, but the
    // ampersand of an unknown one is escaped.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"调整为<b>现款</b>销售", "调整为<b>现款</b>销售"},
        {"<B onclick=\"run()\">x</B><br/><BR>", "<b>x</b><br><br>"},
        {"<script>alert(1)</script>后", "后"},
        {"<SCRIPT type=x>never closed", ""},
        {"<style>body{display:none}</style>样式", "样式"},
        {"<a href=\"zizorur:self.Delete\">删除</a>", "删除"},
        {"<A HREF='edown:x|y.exe'>下载</A>", "下载"},
        {"生成 <A href=\"zizorur:{3E165566-9713-429F-A1A0-CC6BB7FDC105}.items[{0D1E2F30-4A5B-4C6D-8E9F-A0B1C2D3E4F5}]\">"
         "2026012-001</A>",
         "生成 <a href=\"zizorur:{3E165566-9713-429F-A1A0-CC6BB7FDC105}.items[{0D1E2F30-4A5B-4C6D-8E9F-A0B1C2D3E4F5}]\">"
         "2026012-001</a>"},
        {"<a href=\"zizorur:{3E165566-9713-429F-A1A0-CC6BB7FDC105}.items[{0D1E2F30-4A5B-4C6D-8E9F-A0B1C2D3E4F5}].Delete\">x</a>",
         "x"},
        {"<a onclick=\"run()\" href=\"zizorur:{3E165566-9713-429F-A1A0-CC6BB7FDC105}.items[{0D1E2F30-4A5B-4C6D-8E9F-A0B1C2D3E4F5}]\">y</a>",
         "y"},
        {"<a href=\"zizorur:{3E165566-9713-429F-A1A0-CC6BB7FDC105}.items[{0D1E2F30-4A5B-4C6D-8E9F-A0B1C2D3E4F5}]\">开",
         "<a href=\"zizorur:{3E165566-9713-429F-A1A0-CC6BB7FDC105}.items[{0D1E2F30-4A5B-4C6D-8E9F-A0B1C2D3E4F5}]\">开</a>"},
        {"<img src=x onerror=\"alert(1)\">图", "图"},
        {"<iframe src=\"http://x\"></iframe>框", "框"},
        {"<div title=\"a>b\">c</div>", "<div>c</div>"},
        {"</div></td></table>外", "外"},
        {"<div><span>开", "<div><span>开</span></div>"},
        {"<b><i>x</b>y</i>", "<b><i>x</i></b>y"},
        {"<!-- <script>alert(1)</script> -->注", "注"},
        {"a < b && c > d \"q\"", "a &lt; b &amp;&amp; c &gt; d &quot;q&quot;"},
        {"&lt;b&gt; &amp; &#21697; &#x54C1; &bogus", "&lt;b&gt; &amp; &#21697; &#x54C1; &amp;bogus"},
        {"<", "&lt;"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // Names the input in a failure message; the trace ends with each pass, so rows do not mix.
        SCOPED_TRACE(c.in);
        EXPECT_EQ(HtmlAllowListed(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
}

}  // namespace HtmlHelpersTestFile
