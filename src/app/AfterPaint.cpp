#include "app/AfterPaint.h"

#include <utility>

#include <QMainWindow>
#include <QTimer>

#include "interfaces/AppInterfaces.h"
#include "platform/StartMarks.h"

namespace {
// Takes the work out before running it, so a piece runs once whoever comes
// first: the paint or the flush.
void runOnce(const std::shared_ptr<std::function<void()>>& piece)
{
    if (!piece || !*piece) return;
    const std::function<void()> work = std::exchange(*piece, nullptr);
    work();
}
}  // namespace

void TAfterPaint::Defer(IInterface* window, std::function<void()> work)
{
    if (!Supports<IViewWindow>(window)) {
        work();
        return;
    }
    auto piece = std::make_shared<std::function<void()>>(std::move(work));
    m_waiting.push_back(piece);
    // The first paint's queued call still comes before what that paint pass
    // queued in its turn (the window's flush, the updates its settling
    // layouts ask for): one turn more puts the work behind them.
    plat::WhenPainted([](QWidget* w) { return qobject_cast<QMainWindow*>(w) != nullptr; },
                      [weak = std::weak_ptr(piece)](QWidget* w) {
                          QTimer::singleShot(0, w, [weak] { runOnce(weak.lock()); });
                      });
}

void TAfterPaint::Flush()
{
    for (const std::shared_ptr<std::function<void()>>& piece : std::exchange(m_waiting, {})) runOnce(piece);
}
