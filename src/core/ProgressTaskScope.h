#pragma once

#include <QString>

#include "core/Interfaces.h"

// Pairs BeginTask with EndTask for a scope, so that a loop that throws still
// ends its task. A null callback is allowed (nothing reported).
class TProgressTaskScope {
public:
    TProgressTaskScope(IProgressTaskCallback* callback, const QString& caption) : m_callback(callback)
    {
        if (m_callback) m_callback->BeginTask(caption);
    }
    ~TProgressTaskScope()
    {
        if (m_callback) m_callback->EndTask();
    }
    TProgressTaskScope(const TProgressTaskScope&) = delete;
    TProgressTaskScope& operator=(const TProgressTaskScope&) = delete;

private:
    ComPtr<IProgressTaskCallback> m_callback;
};
