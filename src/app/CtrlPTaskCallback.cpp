/*
 * Drives one progress bar shared by nested tasks: the first BeginTask lays it over the host, and
 * the EndTask that brings the count back to zero deletes it. SetProgress places the bar exactly,
 * while Step moves it on by elapsed time. Both do nothing without a bar and otherwise end in
 * PumpMessage, which repaints and handles a message while the work still holds the thread.
 */
#include "app/CtrlPTaskCallback.h"

#include <algorithm>

#include <QProgressBar>

#include "core/Clock.h"
#include "platform/EventPump.h"

TCtrlPTaskCallback::TCtrlPTaskCallback(QWidget* host, std::function<bool()> stopQuery)
    : m_host(host), m_stopQuery(std::move(stopQuery))
{
}

TCtrlPTaskCallback::~TCtrlPTaskCallback() { delete m_bar.data(); }

QProgressBar* TCtrlPTaskCallback::Bar() const { return m_bar.data(); }

HRESULT TCtrlPTaskCallback::BeginTask(const QString& caption)
{
    if (m_taskCount.load() == 0 && m_host && !m_bar) {
        m_bar = new QProgressBar(m_host);
        m_bar->setObjectName(QStringLiteral("PTaskProgressBar"));
        m_bar->setTextVisible(false);
        m_bar->setGeometry(m_host->rect());
    }
    m_lastReportTick = GetTickCount();
    m_captions.append(caption);
    ++m_taskCount;
    return 0;
}

void TCtrlPTaskCallback::EndTask()
{
    // An EndTask without a BeginTask is the caller's mistake: ignored, so the
    // count never goes negative and a later task still gets its bar.
    if (m_taskCount.load() <= 0) return;
    --m_taskCount;
    if (!m_captions.isEmpty()) m_captions.removeLast();
    // Deleting the bar also nulls the QPointer, which is what lets the next BeginTask create a new
    // one.
    if (m_taskCount.load() == 0) delete m_bar.data();
}

HRESULT TCtrlPTaskCallback::SetProgress(int position, int maximum, const QString&)
{
    if (!m_bar) return 0;
    const int barMax = maximum < 2 ? 10 : maximum;
    m_bar->setMaximum(barMax);
    m_bar->setValue(std::clamp(position, 0, barMax));
    PumpMessage();
    return 0;
}

HRESULT TCtrlPTaskCallback::Step(const QString&)
{
    if (!m_bar) return 0;
    const uint32_t now = GetTickCount();
    // Unsigned subtraction stays right when the tick counter wraps past zero.
    const uint32_t elapsed = now - m_lastReportTick;
    if (elapsed <= 50) return 0;
    m_lastReportTick = now;
    const int max = std::max(1, m_bar->maximum());
    // One unit per full 50 ms, starting over at the maximum: value 9 of 10 after 130 ms gives (9 +
    // 2) % 10 = 1.
    m_bar->setValue(int((int64_t(m_bar->value()) + elapsed / 50) % max));
    PumpMessage();
    return 0;
}

HRESULT TCtrlPTaskCallback::StepText(int, const QString& text) { return Step(text); }

bool TCtrlPTaskCallback::IsStopped() { return m_stopQuery && m_stopQuery(); }

void TCtrlPTaskCallback::PumpMessage()
{
    if (m_bar->isVisible()) m_bar->raise();
    else m_bar->show();
    m_bar->repaint();
    plat::processOneMessage();
}
