#pragma once

// A shown, active window with the control under test and a second field to
// move the focus to, for the controls that act when they gain or lose it.

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

template <class Control>
struct FocusForm {
    FocusForm()
    {
        auto* layout = new QVBoxLayout(&window);
        edit = new Control(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        ready = QTest::qWaitForWindowActive(&window);
    }
    void leave() { other->setFocus(); }

    QWidget window;
    Control* edit;
    QLineEdit* other;
    bool ready = false;
};
