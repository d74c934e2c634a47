/*
 * Shows the main window and the splash, hands the splash and the arguments to the window, and runs
 * the event loop until it ends; the window lives on this function's stack, so it goes when the
 * function returns.
 */
#include "ui/ZelvoMain.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

#include "app/FmCopyRight.h"
#include "interfaces/Program.h"
#include "platform/AppTitle.h"
#include "product/ZelvoStartup.h"
#include "ui/FmMain.h"

int RunZelvoMain(const QStringList& arguments)
{
    if (IProgram* program = Program()) plat::SetAppTitle(program->GetCaption(), program->GetCaption());
    TFmMain window;
    window.show();
    auto* splash = new TFmCopyRight(nullptr);
    splash->show();
    // Paints at once, since no loop runs yet to deliver a queued paint.
    splash->repaint();
    window.LoadWindowPlacement();
    window.SetStartUp(splash, arguments);
    // Handled once the loop runs, so the window is painted before any
    // database work begins.
    QCoreApplication::postEvent(&window, new QEvent(kZelvoStartEvent));
    return QApplication::exec();
}
