#pragma once

// Drives a modal dialog of the basic-data kinds from the event loop: each
// step runs on one showing of the dialog.

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QTimer>

// Runs each step on the dialog once it shows modally; a step that leaves
// the dialog open is followed by the next step on the same showing only
// when it closes and shows again.
template <class Form>
class DialogScriptOf {
public:
    explicit DialogScriptOf(QList<std::function<void(Form*)>> steps) : m_steps(std::move(steps))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* form = qobject_cast<Form*>(QApplication::activeModalWidget());
            if (!form || form == m_last || m_steps.isEmpty()) return;
            m_last = form;
            ++shown;
            auto step = m_steps.takeFirst();
            QObject::connect(form, &QDialog::finished, &m_timer, [this] { m_last = nullptr; },
                             Qt::SingleShotConnection);
            step(form);
        });
        m_timer.start(5);
    }
    int shown = 0;

private:
    QList<std::function<void(Form*)>> m_steps;
    QTimer m_timer;
    Form* m_last = nullptr;
};

