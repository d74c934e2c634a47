#pragma once

// Mouse steps as a person makes them, where the test library's own differ.

#include <QPoint>
#include <QTest>
#include <QWidget>

namespace testsupport {

// A double click that ends with the button let go. The test library's
// double click on a widget sends the second press alone and counts the
// button as held from then on, for every later mouse event of the test
// program: a later test's pointer moves arrived as drags and its hot cells
// never lit, in some orders of the tests and not in others.
inline void doubleClick(QWidget* widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {},
                        QPoint pos = QPoint())
{
    QTest::mouseDClick(widget, button, modifiers, pos);
    QTest::mouseRelease(widget, button, modifiers, pos);
}

}  // namespace testsupport
