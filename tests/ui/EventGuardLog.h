#pragma once

// The lines the program's event guard logs ("zelvo.events") while this
// lives: each is a fault that escaped a command, a slot or a paint. Other
// messages go on to the handler installed before.

#include <QStringList>
#include <QtGlobal>

namespace uitest {

class EventGuardLog {
public:
    EventGuardLog()
    {
        s_log = this;
        m_previous = qInstallMessageHandler(record);
    }
    ~EventGuardLog()
    {
        qInstallMessageHandler(m_previous);
        s_log = nullptr;
    }
    EventGuardLog(const EventGuardLog&) = delete;
    EventGuardLog& operator=(const EventGuardLog&) = delete;
    QStringList lines;

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (s_log && context.category && QLatin1String(context.category) == QLatin1String("zelvo.events"))
            s_log->lines << text;
        else if (s_log && s_log->m_previous)
            s_log->m_previous(type, context, text);
    }
    static inline EventGuardLog* s_log = nullptr;
    QtMessageHandler m_previous = nullptr;
};

}  // namespace uitest
