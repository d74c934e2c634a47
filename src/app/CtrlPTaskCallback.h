#pragma once

// Progress as a bare bar inside a control of a form (no window, no texts):
// the bar fills the host control from the first BeginTask to the last
// EndTask, and the form itself decides through its stop query when the work
// is to stop.

#include <atomic>
#include <cstdint>
#include <functional>

#include <QPointer>
#include <QStringList>

#include "core/Interfaces.h"

class QProgressBar;
class QWidget;

class TCtrlPTaskCallback : public Implements<TInterfacedObject, IProgressTaskCallback> {
public:
    ZELVO_CLASS(TCtrlPTaskCallback)
    TCtrlPTaskCallback(QWidget* host, std::function<bool()> stopQuery);
    ~TCtrlPTaskCallback() override;

    HRESULT BeginTask(const QString& caption) override;
    HRESULT SetProgress(int position, int maximum, const QString& text) override;
    HRESULT StepText(int unused, const QString& text) override;
    HRESULT Step(const QString& text) override;
    // Asks the stop query, every time.
    bool IsStopped() override;
    bool IsEnabled() override { return true; }
    void EndTask() override;

    // The bar while a task is open, else null.
    QProgressBar* Bar() const;
    int TaskCount() const { return m_taskCount.load(); }
    const QStringList& Captions() const { return m_captions; }

private:
    void PumpMessage();

    QPointer<QWidget> m_host;
    std::function<bool()> m_stopQuery;
    std::atomic<int> m_taskCount{0};
    QStringList m_captions;
    QPointer<QProgressBar> m_bar;
    uint32_t m_lastReportTick = 0;
};
