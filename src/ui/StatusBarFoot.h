#pragma once

// The main window's status bar: five panels drawn by the window (status
// text or progress, user and connection, sum, best column widths, business
// date). A double click reports the panel under the pointer.

#include <functional>

#include <QList>
#include <QWidget>

class TStatusBarFoot : public QWidget {
    Q_OBJECT
public:
    explicit TStatusBarFoot(QWidget* parent = nullptr);

    // The panels' widths, left to right.
    std::function<QList<int>()> Widths;
    // Draws panel i into its rectangle.
    std::function<void(QPainter&, int, const QRect&)> PaintPanel;

    QRect PanelRect(int panel) const;
    int PanelAt(int x) const;
    QSize sizeHint() const override;

signals:
    void panelDoubleClicked(int panel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
