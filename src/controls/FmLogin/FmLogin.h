#pragma once

// The log-in dialog: the user picks a registered account book or tests a
// server address (in the options panel), names the user and types the
// password. The program object's log-in loop fills it, shows it once per
// attempt and decides the outcome; "确定" is enabled only while a book is
// chosen.

#include <QDialog>

#include "interfaces/FormService.h"
#include "core/ComObject.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class TElementEdit;

class TFmLogin : public QDialog, public TLoginForm {
    Q_OBJECT
public:
    static const QString kUnresolvedBookText;   // "无法解析帐套 %s"
    static const QString kUnreachableBookText;  // "无法连接到该帐套 %s"
    static const QString kBookErrorCaption;     // "帐套错误"
    static const QString kInvalidAddressText;

    explicit TFmLogin(QWidget* parent = nullptr);
    ~TFmLogin() override;

    // The log-in loop's side.
    void SetAccountBook(IAccountBookInfoElement* info) override;
    ComPtr<IInterface> GetAccountBook() override;
    void SetCaption(const QString& caption) override { setWindowTitle(caption); }
    void SetUserName(const QString& name) override;
    QString GetUserName() override;
    QString GetPassword() override;
    void ExecuteOption(bool checked) override;
    bool Execute() override { return exec() == QDialog::Accepted; }

    // The dialog's height with the options panel shown, and the panel's.
    int FullHeight() const { return m_fullHeight; }
    int PanelHeight() const { return m_panelHeight; }
    // The action-update cycle: "确定" follows the chosen book.
    void UpdateActions();

    QLabel* ProgImage;
    QLabel* Label1;
    QComboBox* EUserName;
    QLabel* Label2;
    QLineEdit* EPassWrd;
    QWidget* PlMore;
    QToolButton* SpeedButton1;
    TElementEdit* EAccoutBook;
    QCheckBox* CheckBox1;
    QLineEdit* ESrvIP;
    QToolButton* SpeedButton2;
    QPushButton* BtOk;
    QPushButton* BtCancel;
    QPushButton* Button1;
    QAction* AcOption;
    QAction* AcSelectAccountBook;
    QAction* AccheckIP;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void LoadLogo();
    void AcOptionExecute();
    void CheckBox1Click();
    void AcSelectAccountBookExecute();
    void AccheckIPExecute();
    void takeBook(IAccountBookInfoElement* info, const QString& caption);
    void dropBook(bool clearUsers);
    void fitHeight();
    // The designed width, widened to what the layout and the title need.
    void fitWidth();

    int m_fullHeight = 0;
    int m_panelHeight = 0;
    QTimer* m_actionUpdate;
};

// The designed text of the password box (never a log-in: the box is
// emptied whenever it gets the focus): the machine setting
// "<registry root>\Login" DefaultPassword, "000000" without one.
QString DefaultLoginPassword();
