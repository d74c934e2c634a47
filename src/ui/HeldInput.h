#pragma once

// What the user does while a window's log-in waits for the server to say
// that the session's log-in row is written: every key, click, wheel turn and
// shortcut meant for any object of the program is kept, in order, instead of
// acted on. Once the row is known the log-in lets them go to their
// receivers as they came (Release) or, when the session was refused, drops
// them (destruction), since they were meant for a session that never was.

#include <memory>
#include <vector>

#include <QObject>
#include <QPointer>

class QEvent;

class THeldInput : public QObject {
public:
    // Holds from now on.
    THeldInput();
    ~THeldInput() override;
    THeldInput(const THeldInput&) = delete;
    THeldInput& operator=(const THeldInput&) = delete;

    // Stops holding and sends what was held to its receivers still there,
    // in the order it came.
    void Release();
    int Count() const { return int(m_held.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };
    std::vector<Held> m_held;
    bool m_holding = true;
};
