#pragma once

// TLayer: a panel whose children are placed by the form's handlers (the task
// panel's SMS area): one orders them, one gives each its rectangle. Without
// handlers the children stay where they are.

#include <functional>

#include <QRect>
#include <QWidget>

class TLayer : public QWidget {
    Q_OBJECT

public:
    explicit TLayer(QWidget* parent = nullptr);

    // True when the first control goes before the second.
    std::function<bool(QWidget* first, QWidget* second)> OnCustomAlignInsertBefore;
    // Gets the control's proposed rectangle and the rectangle still free
    // (already narrowed by the controls before it); changes either.
    std::function<void(QWidget* control, QRect& bounds, QRect& alignRect)> OnCustomAlignPosition;

    // Places the children again.
    void Realign();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
};
