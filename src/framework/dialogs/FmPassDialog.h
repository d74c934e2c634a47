#pragma once

// What the change-password and reset-password dialogs share: the new
// password typed twice, the OK action that runs the dialog's check, and
// edit boxes that empty themselves when the user enters them.

#include <QDialog>

class QAction;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class TFmPassDialog : public QDialog {
    Q_OBJECT
public:
    QLabel* Image1 = nullptr;
    QLineEdit* EPassWrd = nullptr;
    QLineEdit* ERptPassWrd = nullptr;
    QPushButton* BtOk = nullptr;
    QPushButton* BtCancel = nullptr;
    QAction* acChangOk = nullptr;

protected:
    explicit TFmPassDialog(QWidget* parent);
    // Lays the form out: the picture at the left, the optional old-password
    // box above a separating line, the two new-password boxes, the buttons.
    void BuildForm(const QPixmap& picture, QLineEdit* oldPass);
    // The message that refuses the entries; empty when they pass.
    virtual QString CheckEntries() = 0;
    // A password box ("*" for every character) that empties on entering.
    QLineEdit* NewPasswordEdit(const char* name);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void acChangOkExecute();
    QGridLayout* m_grid = nullptr;
};
