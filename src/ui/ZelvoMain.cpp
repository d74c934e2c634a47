#include "ui/ZelvoMain.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

#include "app/FmCopyRight.h"
#include "interfaces/Program.h"
#include "product/ZelvoStartup.h"
#include "ui/FmMain.h"

int RunZelvoMain(const QStringList& arguments)
{
    if (IProgram* program = Program()) QApplication::setApplicationDisplayName(program->GetCaption());
    TFmMain window;
    window.show();
    auto* splash = new TFmCopyRight(nullptr);
    splash->show();
    splash->repaint();
    window.LoadWindowPlacement();
    window.SetStartUp(splash, arguments);
    // Handled once the loop runs, so the window is painted before any
    // database work begins.
    QCoreApplication::postEvent(&window, new QEvent(kZelvoStartEvent));
    return QApplication::exec();
}

void SetUpLookAndFeel()
{
    static bool done = false;
    if (done) return;
    done = true;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QStringList installed{QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")};
    for (const char* face : {"宋体", "SimSun", "新宋体", "Tahoma", "MS Sans Serif", "Microsoft Sans Serif", "Arial"})
        QFont::insertSubstitutions(QString::fromUtf8(face), installed);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto* translator = new QTranslator(qApp);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}
