/*
 * Checks the numbering and naming of clipboard formats, the format enumerator and the byte blocks
 * made for the clipboard, then the hand-off of clipboard content to Excel and Word. The hand-off
 * tests run under a fixture that replaces the desktop with two recording callbacks, one asked
 * whether a program is installed and one asked to open a written file, so no real program starts.
 * Such a test fills the application clipboard, calls PasteToExcel or PasteToWord and reads back
 * the file whose path reached the second callback. The desktop and the clipboard are shared by the
 * process, so the fixture resets both after each test.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include "core/ClipboardHelpers.h"
#include "core/HtmlHelpers.h"
#include "core/OfficeHelpers.h"
#include "platform/MsgBox.h"

namespace ClipboardOfficeTestFile {

namespace {

TEST(ClipboardHelpersTest, FormatRegistry)
{
    RegisterClipboardFormats();
    const quint16 html = RegisterClipboardFormat("HTML Format");
    // Registered formats are numbered from 0xC000 up, clear of predefined ones such as CF_TEXT.
    EXPECT_GE(html, 0xC000);
    EXPECT_EQ(RegisterClipboardFormat("html format"), html);  // names without case
    // Registering the lower-case form must not replace the spelling known before it.
    EXPECT_EQ(GetClipboardFormatName(html), "HTML Format");
    EXPECT_EQ(GetClipboardFormatName(RegisterClipboardFormat("CSV")), "CSV");
    EXPECT_EQ(ProgramClipboardFormatNames().size(), 21);
    EXPECT_EQ(ProgramClipboardFormatNames().last(), "FileContents");
    const quint16 mine = RegisterClipboardFormat("interfaceList Format");
    EXPECT_NE(mine, html);
    EXPECT_EQ(RegisterClipboardFormat(QString()), 0);
    EXPECT_EQ(GetClipboardFormatName(CF_TEXT), QString());
}

TEST(ClipboardHelpersTest, FormatEnumerator)
{
    TFormatEtc a;
    a.cfFormat = CF_TEXT;
    TFormatEtc b;
    b.cfFormat = CF_UNICODETEXT;
    ComPtr<IEnumFORMATETC> e(new TEnumFormatEtc({a, b}));
    QList<TFormatEtc> got;
    // A count that Next left unwritten would still read 99 at the check for 0 below.
    quint32 fetched = 99;
    EXPECT_EQ(e->Next(1, got, &fetched), S_OK);
    EXPECT_EQ(got, QList<TFormatEtc>{a});
    ComPtr<IEnumFORMATETC> clone;
    EXPECT_EQ(e->Clone(clone), S_OK);
    EXPECT_EQ(e->Next(1, got, &fetched), S_OK);
    // Next replaces the content of the list; if it appended, a would still stand before b.
    EXPECT_EQ(got, QList<TFormatEtc>{b});
    EXPECT_EQ(e->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    // Five are asked for and one is left: that one is delivered with S_FALSE, and the count
    // pointer may be null.
    EXPECT_EQ(clone->Next(5, got, nullptr), S_FALSE);  // the clone goes on from where it was made
    EXPECT_EQ(got, QList<TFormatEtc>{b});

    EXPECT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Skip(2), S_OK);   // -1 + 2 = 1, the last record
    EXPECT_EQ(e->Skip(1), S_FALSE);
    EXPECT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Next(2, got, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
}

TEST(ClipboardHelpersTest, GlobalMemoryBlocks)
{
    // UTF-16 little-endian with a two-byte terminator: two characters take 4 bytes, and the end 2
    // more. The length is given because the literal holds zero bytes.
    EXPECT_EQ(TextToGlobalMemory("ab"), QByteArray("a\0b\0\0\0", 6));
    EXPECT_EQ(TextToGlobalMemory(QString::fromUtf8("中")), QByteArray("\x2D\x4E\0\0", 4));
    EXPECT_EQ(AnsiToGlobalMemory("ab"), QByteArray("ab\0", 3));
    EXPECT_EQ(TextToGlobalMemory(QString()), QByteArray("\0\0", 2));
}

// Records what the hand-off asked of the desktop and keeps the files it
// wrote until the end of the test.
class OfficeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The callbacks capture this fixture, so the previous desktop, returned here, has to be
        // put back before the fixture goes. They read m_installed and m_opens when called, so a
        // test can change either after SetUp.
        m_previous = SetOfficeDesktop({[this](const QString& mime) {
                                           m_mimes.append(mime);
                                           return m_installed;
                                       },
                                       [this](const QString& path) {
                                           m_opened.append(path);
                                           return m_opens;
                                       }});
    }
    void TearDown() override
    {
        SetOfficeDesktop(m_previous);
        for (const QString& f : m_opened) QFile::remove(f);
        QGuiApplication::clipboard()->clear();
    }

    // Offers the fragment as HTML and, beside it, the unrelated text "plain", so a hand-off that
    // took the text would fail the table checks.
    static void putHtml(const QString& fragment)
    {
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(kHtmlFormat), FormatClipboardHtml(fragment, HtmlStyleElement()).toUtf8());
        data->setText("plain");
        QGuiApplication::clipboard()->setMimeData(data);
    }

    // Reads the first file handed over. With no path recorded or a file that cannot be opened the
    // result is empty, and the checks on it fail without a crash.
    QString opened() const
    {
        QFile f(m_opened.value(0));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    bool m_installed = true;
    bool m_opens = true;
    QStringList m_mimes, m_opened;
    OfficeDesktop m_previous;
};

TEST_F(OfficeTest, MissingProgramIsReported)
{
    m_installed = false;
    plat::ScriptedMessageBoxes boxes;
    EXPECT_EQ(PasteToExcel("x"), S_OK);
    EXPECT_EQ(PasteToWord(), S_OK);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.asked()[0].text, QString::fromUtf8("请安装MS Excel,才能使用这个功能"));
    EXPECT_EQ(boxes.asked()[1].text, QString::fromUtf8("请安装MS Word,才能使用这个功能"));
    EXPECT_EQ(boxes.last().caption, QString::fromUtf8("信息提示"));
    EXPECT_EQ(boxes.last().flags, MB_ICONWARNING);
    EXPECT_EQ(m_mimes, QStringList({"application/vnd.ms-excel", "application/msword"}));
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(OfficeTest, ExcelGetsTheClipboardTableUnderTheCleanedSheetName)
{
    putHtml(QString::fromUtf8("<table><tr><td>北京 &amp; 上海</td></tr></table>"));
    plat::ScriptedMessageBoxes boxes;
    // The brackets, colon, slash, question mark, asterisk and the full-width signs go, and so do
    // the outer spaces. The space before 2011 stays, which leaves "月报 201108".
    EXPECT_EQ(PasteToExcel(QString::fromUtf8(" [月报]: 2011/08?*×『』？： ")), S_OK);
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_TRUE(m_opened[0].endsWith(".xls"));
    const QString file = opened();
    EXPECT_TRUE(file.contains(QString::fromUtf8("<x:Name>月报 201108</x:Name>"))) << file.toStdString();
    EXPECT_TRUE(file.contains(QString::fromUtf8("='月报 201108'!$A:$A,'月报 201108'!$1:$1")));
    // Clipboard HTML is already escaped and goes in as it is; escaping it again would turn &amp;
    // into &amp;amp;.
    EXPECT_TRUE(file.contains(QString::fromUtf8("<body>\r\n\r\n<table><tr><td>北京 &amp; 上海</td></tr></table></body>")));
    EXPECT_TRUE(file.contains(QString::fromUtf8("mso-footer-data:\"&C第 &P 页，共 &N 页\"")));
    EXPECT_TRUE(file.contains("height:14.25pt"));
    EXPECT_TRUE(file.contains(HtmlStyleElement()));
}

TEST_F(OfficeTest, SheetNameIsEscapedAndDefaulted)
{
    putHtml("<table></table>");
    EXPECT_EQ(PasteToExcel("a<b>'c"), S_OK);
    EXPECT_TRUE(opened().contains("<x:Name>a&lt;b&gt;'c</x:Name>"));
    // Inside the quoted sheet reference the apostrophe is doubled, while in the x:Name element it
    // stays single.
    EXPECT_TRUE(opened().contains("='a&lt;b&gt;''c'!$A:$A"));
    // opened() reads the first recorded path, so the list is emptied to let it show the second
    // file.
    m_opened.clear();
    EXPECT_EQ(PasteToExcel("[]"), S_OK);
    EXPECT_TRUE(opened().contains("<x:Name>Sheet1</x:Name>"));
}

// Names a spreadsheet program refuses for a sheet are made into ones it
// takes, the same for the pasted sheet and the exported workbook.
TEST(SpreadsheetSheetName, OnlyNamesASpreadsheetTakes)
{
    // Spaces and apostrophes are trimmed from the ends even when mixed, and the limit is 31 UTF-16
    // units. Thirty letters and the emoji make 32 units; a cut at 31 would leave half a surrogate
    // pair, so the whole emoji goes.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("库存 2011"), QStringLiteral("库存 2011")},
        {QStringLiteral("a\\b/c:d?e*f[g]"), QStringLiteral("abcdefg")},
        {QStringLiteral("'quoted'"), QStringLiteral("quoted")},
        {QStringLiteral(" ' it's ' "), QStringLiteral("it's")},
        {QStringLiteral("x\x01y") + QChar(0xFFFF), QStringLiteral("xy")},
        {QString(40, QLatin1Char('n')), QString(31, QLatin1Char('n'))},
        {QString(30, QLatin1Char('n')) + QString::fromUcs4(U"\U0001F600"), QString(30, QLatin1Char('n'))},
        {QStringLiteral("''"), QStringLiteral("Sheet1")},
        {QString(), QStringLiteral("Sheet1")},
    };
    for (const auto& c : cases) EXPECT_EQ(SpreadsheetSheetName(c.in), c.out) << c.in.toStdString();
}

TEST_F(OfficeTest, WordGetsTheClipboardWithoutSpellingMarks)
{
    putHtml("<table><tr><td>x</td></tr></table>");
    EXPECT_EQ(PasteToWord(), S_OK);
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_TRUE(m_opened[0].endsWith(".doc"));
    EXPECT_TRUE(opened().contains("<w:HideSpellingErrors/><w:HideGrammaticalErrors/>"));
    EXPECT_TRUE(opened().contains("<table><tr><td>x</td></tr></table></body>"));
}

TEST_F(OfficeTest, PlainTextIsEscaped)
{
    auto* data = new QMimeData;
    data->setText("<b>1 & 2</b>");
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_EQ(PasteToWord(), S_OK);
    EXPECT_TRUE(opened().contains("<pre>&lt;b&gt;1 &amp; 2&lt;/b&gt;</pre>"));
}

// A program that is there but does not open the file gives E_FAIL, whereas a missing one gives
// S_OK after its message box.
TEST_F(OfficeTest, FailedOpeningIsAFailure)
{
    putHtml("<table></table>");
    m_opens = false;
    EXPECT_EQ(PasteToExcel("x"), E_FAIL);
}

}  // namespace

}  // namespace ClipboardOfficeTestFile
