/*
 * Runs the product's starter without an event loop: the start event is posted to it and then
 * delivered by hand, after which the splash must be gone, Finished signalled once and the address
 * settled. StartAddress is also asked directly, with no argument and with a blank one.
 */
#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include "app/FmCopyRight.h"
#include "interfaces/Program.h"
#include "product/ZelvoProgam.h"
#include "product/ZelvoStartup.h"

namespace ZelvoStartupTestFile {

// The start posted before the loop runs frees the splash and settles the
// book to open: the first argument, else the options' default book.
TEST(ZelvoStartup, TheQueuedStartFreesTheSplashAndTakesTheAddress)
{
    ComPtr<TZelvoProgam> program = NewProgram<TZelvoProgam>();
    TScopedProgram scoped(program.get());
    // QPointer turns null by itself when the widget is destroyed, which is how the test sees the
    // splash freed.
    QPointer<TFmCopyRight> splash = new TFmCopyRight(nullptr);
    splash->show();
    // The blanks around the address must be trimmed off.
    TZelvoStarter starter(splash, {QStringLiteral(" LITE:/tmp/book.zelvo ")});
    int finished = 0;
    QObject::connect(&starter, &TZelvoStarter::Finished, [&] { ++finished; });
    QCoreApplication::postEvent(&starter, new QEvent(kZelvoStartEvent));
    EXPECT_FALSE(starter.Started());
    QCoreApplication::sendPostedEvents(&starter);
    EXPECT_TRUE(starter.Started());
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(splash.isNull());
    EXPECT_EQ(starter.Address(), QStringLiteral("LITE:/tmp/book.zelvo"));

    program->GetOption()->SetDefaultUNC(QStringLiteral("LITE:/tmp/default.zelvo"));
    EXPECT_EQ(TZelvoStarter::StartAddress({}), QStringLiteral("LITE:/tmp/default.zelvo"));
    EXPECT_EQ(TZelvoStarter::StartAddress({QStringLiteral("  ")}), QStringLiteral("LITE:/tmp/default.zelvo"));
    program->EndRun();
}

}  // namespace ZelvoStartupTestFile
