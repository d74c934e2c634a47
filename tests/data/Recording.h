/*
 * Turns the calls made on a progress callback or a connection listener into lists that a test can
 * compare whole, order included. SetProgress, StepText and Step all pass through one counter,
 * which also drives the stop answer and a hook run inside the report; BeginTask and EndTask are
 * listed but not counted.
 */
#pragma once

// Stand-ins for the program's progress window and the data connection's
// listeners, recording what they are told.

#include <functional>

#include <QStringList>

#include "core/ComObject.h"
#include "interfaces/DataInterfaces.h"

class RecordingProgress : public Implements<TInterfacedObject, IProgressTaskCallback> {
public:
    ZELVO_CLASS(RecordingProgress)

    HRESULT BeginTask(const QString& caption) override
    {
        calls << QStringLiteral("BeginTask:") + caption;
        return S_OK;
    }
    HRESULT SetProgress(int position, int maximum, const QString& text) override
    {
        calls << QStringLiteral("SetProgress:%1/%2:%3").arg(position).arg(maximum).arg(text);
        return report();
    }
    HRESULT StepText(int count, const QString& text) override
    {
        calls << QStringLiteral("StepText:%1:%2").arg(count).arg(text);
        return report();
    }
    HRESULT Step(const QString& text) override
    {
        calls << QStringLiteral("Step:") + text;
        return report();
    }
    // With stopAfter 1 this turns true after the first report and stays so; the default -1 never
    // stops, and 0 stops before any report.
    bool IsStopped() override { return stopAfter >= 0 && reports >= stopAfter; }
    bool IsEnabled() override { return true; }
    void EndTask() override { calls << QStringLiteral("EndTask"); }

    QStringList calls;
    int reports = 0;
    int stopAfter = -1;               // IsStopped once this many reports were made
    std::function<void()> onReport;  // moves a test clock, say

private:
    HRESULT report()
    {
        // Counted before the hook runs, so the hook sees 1 during the first report.
        ++reports;
        if (onReport) onReport();
        return S_OK;
    }
};

class RecordingSink : public Implements<TInterfacedObject, IDataConnSink> {
public:
    ZELVO_CLASS(RecordingSink)
    void ConnectionStateChanged(int status) override
    {
        statuses << status;
        if (onChange) onChange();
    }
    QList<int> statuses;
    std::function<void()> onChange;
};
