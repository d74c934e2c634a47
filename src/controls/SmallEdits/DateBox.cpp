#include "controls/SmallEdits/DateBox.h"

TDateBox::TDateBox(QWidget* parent) : QDateEdit(parent) {}

// The section stepping of the date edit is skipped: the form's order decides.
bool TDateBox::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }
