// From the program's start to the log-in dialog on an empty data folder: the
// window, the queued start, the user's own book made and registered, the
// dialog shown with it. Each run gets a scratch home, so the user's own
// settings and data are never touched.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include "interfaces/Program.h"
#include "core/Option.h"
#include "controls/FmLogin/FmLogin.h"
#include "product/ZelvoProgam.h"
#include "product/ZelvoStartup.h"
#include "ui/FmMain.h"
#include "ui/ZelvoServices.h"

namespace {

void BM_StartToLogInDialog(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        qputenv("ZELVO_MACHINE_CONFIG", (home.path() + QStringLiteral("/machine")).toUtf8());
        QElapsedTimer clock;
        clock.start();
        qint64 shownAfter = -1;
        {
            // As the program's main: the form services first.
            InstallZelvoServices();
            ComPtr<TZelvoProgam> program = NewProgram<TZelvoProgam>();
            TScopedProgram scoped(program.get());
            SetOption(std::make_unique<TOption>(program->GetRegistryRoot()));
            {
                TFmMain window;
                window.show();
                window.SetStartUp(nullptr, {});
                QTimer watch;
                QObject::connect(&watch, &QTimer::timeout, [&] {
                    auto* form = qobject_cast<TFmLogin*>(QApplication::activeModalWidget());
                    if (!form || !form->isVisible()) return;
                    if (shownAfter < 0) shownAfter = clock.nsecsElapsed();
                    form->reject();
                });
                watch.start(0);
                QCoreApplication::postEvent(&window, new QEvent(kZelvoStartEvent));
                QCoreApplication::sendPostedEvents(&window);
            }
            program->EndRun();
            SetOption(nullptr);
        }
        if (shownAfter < 0) {
            state.SkipWithError("the log-in dialog never showed");
            return;
        }
        state.SetIterationTime(double(shownAfter) / 1e9);
    }
}

}  // namespace

BENCHMARK(BM_StartToLogInDialog)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
