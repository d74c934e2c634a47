#include "platform/UiSetup.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

namespace plat {

QStringList WindowsFaceNames()
{
    return {QStringLiteral("宋体"),          QStringLiteral("新宋体"),         QStringLiteral("黑体"),
            QStringLiteral("微软雅黑"),      QStringLiteral("SimSun"),         QStringLiteral("NSimSun"),
            QStringLiteral("SimHei"),        QStringLiteral("Microsoft YaHei"), QStringLiteral("Tahoma"),
            QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("MS Shell Dlg"),   QStringLiteral("MS Shell Dlg 2"),
            QStringLiteral("Arial"),         QStringLiteral("Verdana"),        QStringLiteral("Times New Roman"),
            QStringLiteral("Courier New")};
}

namespace {
// The families of the list that are installed. A font's family has a name
// in each language it gives one for, and the font database lists each
// family by the name in the desktop's language: on a Chinese desktop
// WenQuanYi Micro Hei is listed as 文泉驿微米黑 only. The database's
// look-up knows every name.
QStringList installedOf(const QStringList& families)
{
    QStringList found;
    for (const QString& family : families)
        if (QFontDatabase::hasFamily(family)) found << family;
    return found;
}
}  // namespace

QStringList SubstituteFamilies()
{
    // Noto first when present (it has every weight), WenQuanYi always (setup.sh installs it).
    return installedOf({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
                        QStringLiteral("WenQuanYi Zen Hei")});
}

QStringList PrintFamilies()
{
    // A PDF's text layer is the font's character map read backwards (Qt's
    // PDF writer): a glyph stands for the lowest code point mapped to it, and
    // a glyph the shaper put in place of the mapped one stands for nothing.
    // Noto Sans CJK maps the Kangxi and supplementary radicals onto the
    // ideographs' own glyphs (金 read back as the radical ⾦, 车 and 门 too) and
    // its shaper swaps the Latin digits for glyphs outside the map (W089 read
    // back as W), so it draws the screen only. These fonts map each glyph
    // from one character; WenQuanYi Micro Hei comes with the program.
    return installedOf({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Zen Hei"),
                        QStringLiteral("AR PL UMing CN"), QStringLiteral("Droid Sans Fallback")});
}

QFont PrintFont(const QFont& font)
{
    static const QStringList families = PrintFamilies();
    QFont f = font;
    if (!families.isEmpty()) f.setFamilies(families);
    // Printed text is Latin, digits and Han, none of which needs shaping; a
    // shaped glyph (a ligature, a font's own digit forms) would be lost from
    // the text layer.
    f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::PreferNoShaping));
    return f;
}

bool SetUpUserInterface()
{
    static bool done = false;
    static bool translated = false;
    if (done || !qApp) return translated;
    done = true;

    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    const QStringList families = SubstituteFamilies();
    if (!families.isEmpty()) {
        for (const QString& face : WindowsFaceNames()) QFont::insertSubstitutions(face, families);
        QFont font = QApplication::font();
        font.setFamilies(families);
        QApplication::setFont(font);
    }

    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);

    // Qt's own texts (buttons of message boxes, file dialogs, calendars).
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* qt = new QTranslator(qApp);
    translated = qt->load(chinese, QStringLiteral("qt"), QStringLiteral("_"), folder);
    if (translated) QCoreApplication::installTranslator(qt);
    else delete qt;
    return translated;
}

}  // namespace plat
