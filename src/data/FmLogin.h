#pragma once

// The log-in form of the log-in loop: the account book to log in to (shown
// in a panel that the options action opens and closes), the user name with
// the book's users to choose from, and the password. "确定" closes it with
// OK, "取消" cancels.

#include <QDialog>

#include "core/ComObject.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

class TFmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TFmLogin(QWidget* parent = nullptr);
    ~TFmLogin() override;

    // The account-book field: shows the element's caption and keeps it.
    void SetElement(IInterface* element);
    ComPtr<IInterface> GetElement() const { return m_element; }

    QString UserName() const;
    QString Password() const;

    QWidget* PanelAccountBook;
    QLineEdit* EAccountBook;
    QPushButton* BSelectAccountBook;
    QComboBox* EUserName;
    QLineEdit* EPassWrd;
    // Checked: the account-book panel shows. Executing it toggles it.
    QAction* acOption;
    QToolButton* BtOption;
    QPushButton* BtOk;
    QPushButton* BtCancel;

private:
    void selectAccountBook();

    ComPtr<IInterface> m_element;
};
