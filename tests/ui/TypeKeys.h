#pragma once

// A clerk's input in the service window tests: typing, also characters no
// key of the test keyboard carries (Chinese), each reaching the box as a key
// event with its text; and the selection dialog answered from its list with
// End and Enter, as a clerk takes the last of the rows offered (closed when
// it offers none).

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "controls/CellView/CellView.h"
#include "controls/FmSelect/FmSelect.h"

// A click into a box of a window made active first, so that the box's
// focus changes (and what they trigger, such as a look-up on leaving an
// element edit) happen as on a desktop.
inline void ClickInto(QWidget* box)
{
    QWidget* window = box->window();
    if (!window->isActiveWindow()) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        (void)QTest::qWaitForWindowActive(window);
    }
    QTest::mouseClick(box, Qt::LeftButton);
}

inline void TypeKeys(QWidget* box, const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 128) QTest::keyClick(box, c.toLatin1());
        else QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Types into a box as a person would: a click into it, Ctrl+A, then the
// keys, which replace what the box held.
inline void TypeInto(QWidget* box, const QString& text)
{
    ClickInto(box);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    TypeKeys(box, text);
}

// A name typed into an element edit and confirmed with Enter.
inline void PickByName(QWidget* edit, const QString& text)
{
    TypeInto(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

class SelectLastRow {
public:
    SelectLastRow()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* d = qobject_cast<TFmSelect*>(QApplication::activeModalWidget());
            if (!d || d == m_last) return;
            m_last = d;
            // The next dialog may be made where this one was.
            QObject::connect(d, &QDialog::finished, &m_timer, [this] { m_last = nullptr; }, Qt::SingleShotConnection);
            offered << d->LView()->GetItemCount();
            d->LView()->setFocus();
            // A dialog that offers nothing is closed, as a clerk would: End
            // and Enter there would leave it open and the test waiting.
            if (offered.last() == 0) {
                d->reject();
                return;
            }
            QTest::keyClick(d->LView(), Qt::Key_End);
            QTest::keyClick(d->LView(), Qt::Key_Return);
        });
        m_timer.start(5);
    }
    // The rows each dialog offered.
    QList<int> offered;

private:
    QTimer m_timer;
    TFmSelect* m_last = nullptr;
};
