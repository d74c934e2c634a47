#pragma once

// Progress of long operations in a small window that disables the program's
// other windows while work runs. Tasks nest: the window shows the captions
// of all open tasks, outermost first ("外|内:text"). Every report that changes
// the display lets one round of events through, so the program stays
// responsive and the Stop button can be pressed.

#include <cstdint>
#include <memory>

#include <QList>
#include <QString>

#include "core/Interfaces.h"
#include "core/ProgressTaskScope.h"

class TFmProgress;
namespace plat {
class WindowDisabler;
}

// One open task.
struct TPTaskInfo {
    QString Caption;
    uint32_t StartTick = 0;
};

class TProgressTaskCallback : public Implements<TInterfacedObject, IProgressTaskCallback> {
public:
    ZELVO_CLASS(TProgressTaskCallback)
    TProgressTaskCallback();
    // Frees the window and gives the other windows back even when tasks are
    // still open (work that threw past its EndTask).
    ~TProgressTaskCallback() override;

    HRESULT BeginTask(const QString& caption) override;
    HRESULT SetProgress(int position, int maximum, const QString& text) override;
    HRESULT StepText(int unused, const QString& text) override;
    HRESULT Step(const QString& text) override;
    bool IsStopped() override;
    bool IsEnabled() override { return true; }
    void EndTask() override;

    // The open tasks' captions, outermost first, joined by "|".
    QString GetCaptionPath() const;
    // "%-2d秒", "%-2d分钟", "%-2d小时%2d分钟" or "%-2d小时".
    static QString FormatDuration(uint32_t ms);

    // The window while a task is open, else null.
    TFmProgress* Form() const { return m_form.get(); }
    int TaskCount() const { return int(m_tasks.size()); }

private:
    QString infoText(const QString& text) const;
    // Advances the bar by one unit per 50 ms since the last report, wrapping.
    void advanceBar(uint32_t elapsed);
    void PumpMessage();

    QList<TPTaskInfo> m_tasks;
    // Declared before the window so that it is destroyed after it: the
    // windows come back when the progress window is already gone.
    std::unique_ptr<plat::WindowDisabler> m_disabled;
    std::unique_ptr<TFmProgress> m_form;
    uint32_t m_outerStartTick = 0;
    uint32_t m_lastReportTick = 0;
    uint32_t m_lastEstimate = 0;
    uint32_t m_lastEstimateTick = 0;
};
