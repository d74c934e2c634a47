#pragma once

// The program object's ways of talking to the user outside its forms: the
// message box and yes/no question, the one balloon hint, and the tray
// icon's balloon. The program object holds one of these and forwards its
// IProgram operations to it; balloon and tray icon are made on first use
// and go with it.

#include <memory>

#include <QString>

class QSystemTrayIcon;
class QWidget;
class TCtrBalloon;
struct IImageListManager;

class TProgramMessages {
public:
    TProgramMessages();
    // Hides and frees the tray icon and the balloon, when they were made.
    ~TProgramMessages();
    TProgramMessages(const TProgramMessages&) = delete;
    TProgramMessages& operator=(const TProgramMessages&) = delete;

    // The Windows flags in, the Windows button id out; the caller picks the caption.
    int MessageBox(const QString& text, const QString& caption, unsigned flags);
    // MB_YESNO | MB_ICONWARNING (52); true exactly for IDYES. outText is emptied.
    bool Confirm(const QString& text, const QString& caption, QString& outText);
    // The balloon at the control (closes at the user's next action), then
    // the control gets the focus, its tab pages brought forward first; true
    // when the control is then its window's focus widget.
    bool ShowBalloon(QWidget* control, const QString& title, const QString& text);
    // The balloon at a screen point, closing after its time-out; icon kind
    // 0-3 (none, information, warning, error), anything else information.
    // Answers 0.
    int ShowBalloonAt(int x, int y, const QString& title, const QString& text, int iconKind);
    // The tray icon's balloon. The tray icon is made on first use with
    // picture 0 of the image list (the application's icon without one).
    void ShowTrayBalloon(const QString& title, const QString& text, IImageListManager* images);

    // Null until first used.
    TCtrBalloon* Balloon() const { return m_balloon.get(); }
    QSystemTrayIcon* TrayIcon() const { return m_tray.get(); }

private:
    TCtrBalloon* balloon();

    std::unique_ptr<TCtrBalloon> m_balloon;
    std::unique_ptr<QSystemTrayIcon> m_tray;
};
