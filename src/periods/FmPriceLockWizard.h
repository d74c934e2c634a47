#pragma once

// The closing wizard "结帐向导": welcome page, the closing's title,
// description and month (with the last closing for reference), and the run
// page. The month is checked before the run page: not closed yet, and the
// month began 10 to 62 whole days ago (or begins within 5 days).

#include <QDialog>

#include "core/DateTime.h"
#include "core/Interfaces.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QLabel;
struct IZelvoAccountBookElement;

// The refusal of closing the month beginning at month at the moment now
// (empty when allowed); closed: the book already closed it.
QString ClosingMonthRefusal(TDateTime now, TDateTime month, bool closed);

class TFmPriceLockWizard : public QDialog {
    Q_OBJECT
public:
    explicit TFmPriceLockWizard(IZelvoAccountBookElement* book, QWidget* parent = nullptr);
    ~TFmPriceLockWizard() override;

    // The first day of the chosen month.
    TDateTime GetSelectedMonth() const;
    // Defaults from the month before today.
    void InitInfo();
    // Balloons the first refusal; true when the input may run.
    bool CheckInput();

    QStackedWidget* NbWizard;
    QLineEdit* ETitle;
    QPlainTextEdit* EDescription;
    QComboBox* EMonth;
    QSpinBox* UpDown1;
    QLineEdit *EPriorTitle, *EPriorDateTime;
    QLabel* StaticText11;
    QPushButton *BtBack, *BtNext, *BtCancel;

    // Now, for the checks (tests set it).
    std::function<TDateTime()> Clock;

protected:
    void reject() override;

private:
    void next();
    void back();
    void showPage(int page);
    // The proposed title again for the chosen month, unless the user
    // changed the title.
    void followMonth();

    ComPtr<IZelvoAccountBookElement> m_book;
    QString m_proposedTitle;
};
