#include <gtest/gtest.h>

#include <cstdio>

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include "PdfSupport.h"
#include "printing/Preview.h"

namespace PrintFontTestFile {

using namespace pdftest;

namespace {

// Latin letters with digits after them, amounts and Chinese: with Noto Sans
// CJK the PDF read "Page W" for the first line and the radicals ⾦ ⼊ ⼯ ⻋ ⻔
// for 金 入 工 车 门; the bold line goes through the bold face.
const QString kRegularLine = QStringLiteral("Page1 W089 A1 x 1 22 Page12 金额入 车门长见 工 1,234.50");
const QString kBoldLine = QStringLiteral("入库单 W089 金额 1,234.50");

// Set in the child run: where it prints the lines.
const char* const kChildPdf = "ZELVO_PRINT_FONT_PDF";

struct DesktopFont {
    const char* family;
    const char* package;
    // The program's own font (fonts-wqy-microhei, which it is installed
    // with) stands next to it: Noto alone cannot give an exact text layer.
    bool withProgramFont;
};

// The CJK fonts of Chinese desktops, each the only one next to the system's
// Latin fonts (and the program's own font where said).
const DesktopFont kDesktopFonts[] = {
    {"Noto Sans CJK SC", "fonts-noto-cjk", true},
    {"WenQuanYi Micro Hei", "fonts-wqy-microhei", false},
    {"WenQuanYi Zen Hei", "fonts-wqy-zenhei", false},
    {"Droid Sans Fallback", "fonts-droid-fallback", false},
    {"AR PL UMing CN", "fonts-arphic-uming", false},
};

QString xmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

// A fontconfig file that shows the machine's fonts with every font that
// has Chinese ideographs hidden, except the given families.
QString writeFontConfig(const QString& dir, const QStringList& families)
{
    const QString base = qEnvironmentVariable("FONTCONFIG_FILE", QStringLiteral("/etc/fonts/fonts.conf"));
    QString accept;
    for (const QString& family : families)
        accept += QStringLiteral("<pattern><patelt name=\"family\"><string>%1</string></patelt></pattern>")
                      .arg(xmlEscaped(family));
    const QString file = dir + QStringLiteral("/fonts.conf");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QString();
    QTextStream(&out) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                      << "<include ignore_missing=\"yes\">" << xmlEscaped(base) << "</include>\n"
                      << "<cachedir>" << xmlEscaped(dir) << "/cache</cachedir>\n"
                      << "<selectfont><acceptfont>" << accept << "</acceptfont>\n"
                      << "<rejectfont><pattern><patelt name=\"charset\"><charset><int>0x91d1</int></charset>"
                      << "</patelt></pattern></rejectfont></selectfont>\n</fontconfig>\n";
    return file;
}

bool familyInstalled(const QString& family)
{
    QProcess fc;
    fc.start(QStringLiteral("fc-list"), {family + QStringLiteral(":charset=91d1"), QStringLiteral("family")});
    fc.waitForFinished(60000);
    return !fc.readAllStandardOutput().trimmed().isEmpty();
}

// Every name of the family (one per language it gives one in): the font
// database names a family in the desktop's language, so on a Chinese
// desktop the windows' WenQuanYi Micro Hei is 文泉驿微米黑.
QStringList namesOf(const QString& family)
{
    QProcess fc;
    fc.start(QStringLiteral("fc-list"), {family, QStringLiteral("family")});
    fc.waitForFinished(60000);
    QStringList names;
    for (const QString& line : QString::fromUtf8(fc.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names << line.trimmed().split(QLatin1Char(','));
    return names;
}

struct ChildRun {
    QString screenFamily;  // what the child's windows draw with
    QString output;        // its test output, for a failure's message
    int exitCode = -1;
};

// This test program once more, under the given fontconfig file and desktop
// language, running only the disabled test below, which prints the lines
// into the PDF file.
ChildRun printInChild(const QString& config, const QString& pdf, const QString& language)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANG"), language);
    env.insert(QStringLiteral("LC_ALL"), language);
    env.insert(QStringLiteral("FONTCONFIG_FILE"), config);
    env.insert(QString::fromLatin1(kChildPdf), pdf);
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=PrintFontChild.DISABLED_PrintsTheLines"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    child.waitForFinished(240000);
    ChildRun result;
    result.output = QString::fromUtf8(child.readAll());
    result.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    static const QRegularExpression screen(QStringLiteral("screen font: ([^\\n]*)"));
    const auto m = screen.match(result.output);
    if (m.hasMatch()) result.screenFamily = m.captured(1);
    return result;
}

}  // namespace

// The child: prints both lines through the preview into a PDF file.
TEST(PrintFontChild, DISABLED_PrintsTheLines)
{
    const QString pdf = qEnvironmentVariable(kChildPdf);
    ASSERT_FALSE(pdf.isEmpty()) << "only run by PrintFont.EveryDesktopFontPrintsTheTextItDraws";
    std::printf("screen font: %s\n", qPrintable(QFontInfo(QApplication::font()).family()));
    std::fflush(stdout);
    TPrintPreview preview;
    preview.Printer().setOutputFileName(pdf);
    preview.BeginDoc();
    ComPtr<IPagePaper> paper;
    preview.GetPagePaper(paper);
    paper->SetBaseFontSize(12);
    QRectF regular(QPointF(10, 20), QPointF(200, 30));
    paper->DrawStyledText(kRegularLine, regular, 0, 2);
    QRectF bold(QPointF(10, 40), QPointF(200, 55));
    paper->DrawStyledText(kBoldLine, bold, 0, 1);
    preview.EndDoc();
    preview.Print();
    EXPECT_TRUE(QFile::exists(pdf));
}

// Whichever CJK font the desktop has, the printed PDF's text is the text
// printed: searching an invoice for its number or copying an amount out of
// it finds what the sheet shows. So on a Chinese desktop, where the fonts
// go by their Chinese names.
TEST(PrintFont, EveryDesktopFontPrintsTheTextItDraws)
{
    const bool ci = qEnvironmentVariable("CI") == QLatin1String("true");
    QStringList missing;
    for (const DesktopFont& font : kDesktopFonts) {
        const QString family = QString::fromLatin1(font.family);
        SCOPED_TRACE(family.toStdString());
        if (!familyInstalled(family)) {
            missing << QString::fromLatin1(font.package);
            continue;
        }
        QTemporaryDir dir;
        QStringList shown{family};
        if (font.withProgramFont) shown << QStringLiteral("WenQuanYi Micro Hei");
        const QString config = writeFontConfig(dir.path(), shown);
        ASSERT_FALSE(config.isEmpty());
        for (const QString& language : {QStringLiteral("C.UTF-8"), QStringLiteral("zh_CN.UTF-8")}) {
            SCOPED_TRACE(language.toStdString());
            const QString pdf = dir.filePath(language + QStringLiteral(".pdf"));
            const ChildRun child = printInChild(config, pdf, language);
            ASSERT_EQ(child.exitCode, 0) << child.output.toStdString();
            // The desktop's font is the one the windows draw with where the
            // program knows it (Noto's case: the screen keeps it).
            if (family == QLatin1String("Noto Sans CJK SC") || family.startsWith(QLatin1String("WenQuanYi"))) {
                EXPECT_TRUE(namesOf(family).contains(child.screenFamily))
                    << child.screenFamily.toStdString() << " is no name of " << family.toStdString();
            }
            const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
            EXPECT_EQ(text.toStdString(), (kRegularLine + QLatin1Char(' ') + kBoldLine).toStdString())
                << "fonts in the PDF:\n"
                << run(QStringLiteral("pdffonts"), {pdf}).toStdString();
        }
    }
    if (!missing.isEmpty()) {
        const std::string list = missing.join(QLatin1Char(' ')).toStdString();
        if (ci) FAIL() << "CJK font packages missing on this CI machine (scripts/setup.sh test installs them): " << list;
        GTEST_SKIP() << "not installed, so not checked: " << list;
    }
}

}  // namespace PrintFontTestFile
