#pragma once

// The balloon hint: a tooltip-style box with a stem that points at a control
// or a screen point, telling the user that a field is missing or invalid, or
// giving a short note. It closes by itself as its auto-close mode says.

#include <functional>

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>

class QTimer;
class QWidget;
class TBalloonWindow;

enum TBalloonFlags { bfNone, bfInfo, bfWarning, bfError };
enum TAutoCloseMode { acNone, acAction, acTimeOut, acAutoCalc };

class TCtrBalloon : public QObject {
    Q_OBJECT
public:
    explicit TCtrBalloon(QObject* owner = nullptr);
    ~TCtrBalloon() override;

    QString Title() const { return m_title; }
    // An empty title is ignored.
    void SetTitle(const QString& title);
    QStringList Prompt() const { return m_prompt; }
    // A prompt whose text is blank is ignored.
    void SetPrompt(const QStringList& lines);
    TBalloonFlags BalloonIcon = bfInfo;
    TAutoCloseMode AutoCloseMode = acNone;
    int TimeOut = 5000;  // ms, for acTimeOut
    // Invalid: the palette's tooltip background.
    QColor BackGroundColor;
    // Tahoma, 8 points; the text is drawn in Font's colour.
    QFont Font;
    QColor FontColor;
    // Pixels; -1 for no limit.
    int MaxTipWidth = -1;

    // The last balloon created: the one the user's next action closes.
    static TCtrBalloon* GlobalBalloon();

    // Points the stem at the centre of the control.
    void ShowAtControl(QWidget* control);
    // Points the stem at the screen point.
    void ShowAt(int x, int y);
    // Closes a visible balloon.
    void Hide();
    bool Visible() const { return m_visible; }

    // The shown text: the prompt's lines joined, trimmed, at most 255 characters.
    QString Text() const;
    // When the close timer fires after showing, by mode: acAction 2000 ms
    // (from then on the next key or mouse action closes it), acTimeOut the
    // time-out but at least 500 ms, acAutoCalc 100 ms per character of title
    // and prompt (each line with its two-character break), at least 2000 ms;
    // 0 for acNone (no timer).
    int CloseInterval() const;
    // The close timer's work (public so tests need not wait for it).
    void CloseTimerTimer();
    // Whether the close time has come on the tick clock; runs the close
    // timer's work when it has (the timer calls it; tests with their own
    // clock call it after advancing the clock).
    void CheckCloseTimer();
    bool CloseTimerRunning() const { return m_timerRunning; }

    // The balloon's window (null before the first show).
    QWidget* Window() const;
    // The screen point the stem points at.
    QPoint StemPoint() const { return m_stem; }

Q_SIGNALS:
    void beforeShow();
    void afterShow();
    void afterClose();
    // A click on the balloon; it then closes.
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showAtPoint(const QPoint& point);
    void watchInput(bool on);
    void activeWindowChanged();

    QString m_title;
    QStringList m_prompt;
    QPoint m_stem;
    bool m_visible = false;
    bool m_watchingInput = false;
    bool m_timerRunning = false;
    uint32_t m_timerStart = 0;
    int m_timerInterval = 0;
    QTimer* m_closeTimer;
    QPointer<TBalloonWindow> m_window;
    QMetaObject::Connection m_focusWindowWatch;
    QMetaObject::Connection m_focusWidgetWatch;
};
