#pragma once

// The small progress window of TProgressTaskCallback: a borderless, rounded,
// half-transparent box in the middle of the screen with the task text, a bar,
// the remaining-time estimate and a Stop button.

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

class TFmProgress : public QWidget {
    Q_OBJECT
public:
    explicit TFmProgress(QWidget* parent = nullptr);

    QLabel* Linfo;
    QProgressBar* ProgressBar1;
    QLabel* LTime;
    QPushButton* Estop;
    // Set by the Stop button; cleared by the callback when a task begins.
    bool Stopped = false;

    // The bar's paused look (after Stop) on or off.
    void SetPaused(bool paused);
    bool IsPaused() const { return m_paused; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void EstopClick();
    bool m_paused = false;
};
