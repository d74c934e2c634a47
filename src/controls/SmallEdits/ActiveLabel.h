#pragma once

// TActiveLabel: a label bound to an action that shows the action's picture
// in front of its caption (the task panel's search-range link); a click
// runs the action.

#include <QLabel>
#include <QPointer>
#include <QSize>

class QAction;

class TActiveLabel : public QLabel {
    Q_OBJECT

public:
    explicit TActiveLabel(QWidget* parent = nullptr);

    QAction* Action() const { return m_action; }
    // Takes the action's caption and picture, and follows their changes.
    void SetAction(QAction* action);
    // The picture's size (the action list's image size).
    QSize ImageSize{16, 16};

    // Where the caption is drawn: moved right by the picture's width + 3 and
    // down by its height - 14 when there is a picture.
    QRect CaptionRect(const QRect& area) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void mouseEntered();
    void mouseLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hasImage() const;
    void actionChanged();

    QPointer<QAction> m_action;
};
