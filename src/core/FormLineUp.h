#pragma once

// Lining up the boxes of one window whose labels stand in different layouts
// (forms above and below a tab, a labelled row beside a form, a form inside
// a tab page): each label gets the width that puts the box after it where
// the other boxes start, so the labels and boxes read as one column.

#include <QList>

class QFormLayout;
class QWidget;

// Done each time the window is shown, once it is laid out; labels in tab
// pages not shown are laid out as the shown page.
void LineUpLabels(QWidget* window, const QList<QWidget*>& labels);
// The label-column widgets of a form layout's rows.
QList<QWidget*> FormLabels(QFormLayout* form);
