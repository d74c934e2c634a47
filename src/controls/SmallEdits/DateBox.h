#pragma once

// TDateBox: a date edit that is one stop of the form's Tab order. The plain
// date edit spends Tab on its year, month and day, so a clerk tabbing
// through a voucher's header stops three times on one field; here Tab and
// Shift+Tab leave it, and the arrow keys and typing still move between the
// parts of the date.

#include <QDateEdit>

class TDateBox : public QDateEdit {
    Q_OBJECT

public:
    explicit TDateBox(QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
};
