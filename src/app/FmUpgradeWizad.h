#pragma once

// TFmUpgradeWizad, "升级向导": asks the makers' upgrade service for a newer
// version, shows its news, downloads the upgrade program (from the
// configured upgrade host only, checked against its published SHA-256) and
// runs it when the user presses "运行".
//
// Pages "First", "Middle", "End" in the notebook; the Back and Next buttons
// take the wizard's actions (acBack; Next: acCheckNewVersion, then
// AcDownUpdateFile, AcNoUpdateFinish or acFinish); Cancel asks before giving
// up a known newer version. Queries and downloads run synchronously with a
// progress bar in plprogress whose stop query answers the cancel flag.

#include <QDialog>

#include "core/ComObject.h"

class QAction;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class TUpdateManager;

class TFmUpgradeWizad : public QDialog {
    Q_OBJECT
public:
    explicit TFmUpgradeWizad(QWidget* parent = nullptr);
    ~TFmUpgradeWizad() override;

    // The manager the form keeps for its lifetime.
    TUpdateManager* UpdateManager() const;
    // The action the Next button runs now.
    QAction* NextAction() const { return m_nextAction; }
    bool CancelFlag() const { return m_cancel; }

    // Downloads url to path through the web client with the form's progress
    // bar: 0 done, 1 stopped by the user, else the download's error.
    HRESULT DownloadFile(const QString& url, const QString& path);

public slots:
    // Cancel, Esc and the window's close button.
    void reject() override;

private:
    void checkNewVersion();
    void downUpdateFile();
    void finish();
    void back();
    void setNextAction(QAction* action);
    void focusNextAfterBusyStep();
    void showPage(int index);
    void downloadFailed(const QString& text, const QString& caption);
    int message(const QString& text, const QString& caption, int flags);

    TUpdateManager* manager();

    ComPtr<TUpdateManager> m_manager;
    bool m_cancel = false;
    bool m_busy = false;

    QStackedWidget* m_notebook = nullptr;
    QLabel* m_lbGetVersionInfo = nullptr;
    QLabel* m_lbDownLoad = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QWidget* m_plprogress = nullptr;
    QCheckBox* m_autoDownloadBox = nullptr;
    QPushButton* m_backButton = nullptr;
    QPushButton* m_nextButton = nullptr;
    QPushButton* m_cancelButton = nullptr;

    QAction* m_acBack = nullptr;
    QAction* m_acCheckNewVersion = nullptr;
    QAction* m_acAutoDownloadUpdateFile = nullptr;
    QAction* m_acDownUpdateFile = nullptr;
    QAction* m_acNoUpdateFinish = nullptr;
    QAction* m_acFinish = nullptr;
    QAction* m_nextAction = nullptr;
};

// Shows the wizard modally; what the database layer's program class answers
// for IProgram.ShowUpgradeWizard. Result 0.
HRESULT ShowUpgradeWizadModal(QWidget* parent = nullptr);
