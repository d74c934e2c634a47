#pragma once

// The lines the program logs while this lives, from any of its threads;
// each goes on to the handler installed before as well.

#include <mutex>

#include <QStringList>
#include <QtGlobal>

namespace testsupport {

class LogLines {
public:
    LogLines()
    {
        std::lock_guard g(s_lock);
        s_current = this;
        m_previous = qInstallMessageHandler(&LogLines::take);
    }
    ~LogLines()
    {
        qInstallMessageHandler(m_previous);
        std::lock_guard g(s_lock);
        s_current = nullptr;
    }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    QStringList lines() const
    {
        std::lock_guard g(s_lock);
        return m_lines;
    }

private:
    static void take(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        QtMessageHandler previous = nullptr;
        {
            std::lock_guard g(s_lock);
            if (!s_current) return;
            s_current->m_lines << text;
            previous = s_current->m_previous;
        }
        if (previous) previous(type, context, text);
    }
    static inline std::mutex s_lock;
    static inline LogLines* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

}  // namespace testsupport
