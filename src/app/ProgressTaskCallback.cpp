#include "app/ProgressTaskCallback.h"

#include <algorithm>
#include <cmath>

#include <QLabel>
#include <QProgressBar>

#include "app/FmProgress.h"
#include "core/Clock.h"
#include "core/Format.h"
#include "platform/EventPump.h"
#include "platform/WindowDisabler.h"

TProgressTaskCallback::TProgressTaskCallback() = default;

TProgressTaskCallback::~TProgressTaskCallback()
{
    m_form.reset();
    m_disabled.reset();
}

HRESULT TProgressTaskCallback::BeginTask(const QString& caption)
{
    const uint32_t now = GetTickCount();
    if (m_tasks.isEmpty()) {
        m_form = std::make_unique<TFmProgress>();
        m_disabled = std::make_unique<plat::WindowDisabler>(m_form.get());
        m_outerStartTick = now;
        m_lastReportTick = now;
    }
    if (m_form) {
        m_form->Stopped = false;
        m_form->SetPaused(false);
    }
    m_tasks.append({caption, now});
    return 0;
}

void TProgressTaskCallback::EndTask()
{
    // An EndTask without a BeginTask is the caller's mistake; it must not
    // take the window of a task that is still open, nor crash.
    if (m_tasks.isEmpty()) return;
    m_tasks.removeLast();
    if (m_tasks.isEmpty() && m_form) {
        m_form.reset();
        m_disabled.reset();
    }
}

QString TProgressTaskCallback::GetCaptionPath() const
{
    QStringList captions;
    for (const TPTaskInfo& t : m_tasks) captions << t.Caption;
    return captions.join(QLatin1Char('|'));
}

QString TProgressTaskCallback::infoText(const QString& text) const
{
    return GetCaptionPath() + QLatin1Char(':') + text;
}

QString TProgressTaskCallback::FormatDuration(uint32_t ms)
{
    const uint32_t s = ms / 1000;
    if (s < 60) return Format(QStringLiteral("%-2d秒"), {std::max<uint32_t>(s, 1)});
    if (s < 3600) return Format(QStringLiteral("%-2d分钟"), {ms / 60000});
    const uint32_t h = ms / 3600000;
    const uint32_t m = (ms / 60000) % 60;
    if (m != 0) return Format(QStringLiteral("%-2d小时%2d分钟"), {h, m});
    return Format(QStringLiteral("%-2d小时"), {h});
}

HRESULT TProgressTaskCallback::SetProgress(int position, int maximum, const QString& text)
{
    if (!m_form) return 0;
    const uint32_t now = GetTickCount();
    m_lastReportTick = now;

    QProgressBar* bar = m_form->ProgressBar1;
    const int barMax = maximum < 2 ? 10 : maximum;
    bar->setMaximum(barMax);
    bar->setValue(std::clamp(position, 0, barMax));
    m_form->Linfo->setText(infoText(text));

    // A position of 0 leaves the time label as it was; a negative one (a
    // caller's mistake) gives no estimate either.
    if (position > 0) {
        const double r = maximum > 0 ? double(position) / maximum : 1.0;
        const uint32_t e = now - m_tasks.last().StartTick;
        if (r <= 0.03 && e <= 1000) {
            // Too early to tell: the first few percent of the first second
            // say nothing about the rest.
            m_form->LTime->clear();
        } else {
            // Past the end counts as nothing left.
            const double left = std::max(0.0, double(maximum) - position);
            const uint32_t c = uint32_t(std::min(std::ceil(double(e) * left / position), 4294967295.0));
            // A slightly lower estimate within two seconds keeps the shown
            // text, so the label does not flicker between neighbours.
            uint32_t shown = c;
            if (c < m_lastEstimate && m_lastEstimate - c < c / 60 && now - m_lastEstimateTick < 2000) {
                shown = m_lastEstimate;
            } else {
                m_lastEstimate = c;
                m_lastEstimateTick = now;
            }
            m_form->LTime->setText(Format(QStringLiteral("估算剩余时间 %s "), {FormatDuration(shown)}));
        }
    }
    PumpMessage();
    return 0;
}

void TProgressTaskCallback::advanceBar(uint32_t elapsed)
{
    QProgressBar* bar = m_form->ProgressBar1;
    const int max = std::max(1, bar->maximum());
    bar->setValue(int((int64_t(bar->value()) + elapsed / 50) % max));
}

HRESULT TProgressTaskCallback::StepText(int, const QString& text)
{
    if (!m_form) return 0;
    const uint32_t now = GetTickCount();
    const uint32_t r = (now - m_lastReportTick) % 4000;
    if (r > 50) {
        m_lastReportTick = now;
        advanceBar(r);
    }
    m_form->Linfo->setText(infoText(text));
    m_form->LTime->clear();
    PumpMessage();
    return 0;
}

HRESULT TProgressTaskCallback::Step(const QString& text)
{
    if (!m_form) return 0;
    const uint32_t now = GetTickCount();
    const uint32_t d = now - m_lastReportTick;
    // Callers report on every item; within 50 ms of the last report nothing
    // happens at all, so a fast loop pays nothing for it.
    if (d <= 50) return 0;
    m_lastReportTick = now;
    advanceBar(d);
    m_form->Linfo->setText(infoText(text));
    m_form->LTime->clear();
    PumpMessage();
    return 0;
}

bool TProgressTaskCallback::IsStopped() { return m_form && m_form->Stopped; }

void TProgressTaskCallback::PumpMessage()
{
    if (!m_form) return;
    if (m_form->isVisible()) m_form->raise();
    else m_form->show();
    m_form->repaint();
    plat::processOneMessage();
}
