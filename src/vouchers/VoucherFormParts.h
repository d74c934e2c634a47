#pragma once

// The pieces the voucher entry forms build their boxes from: a date box, a
// picked-element row (button and element edit), picking from a kind's node
// of the book, and the refusal balloon at a box.

#include <functional>

#include <QString>

#include "controls/ElementEdit/ElementEdit.h"
#include "controls/MoneyEdit/AmountHeld.h"
#include "core/DateTime.h"

class TMoneyEdit;

class QDate;
class QDateEdit;
class QFormLayout;
class QPushButton;
class QWidget;
class TAdvDrawGrid;
struct ISqlAccountBookElement;
struct TVoucherKind;

// A named date box with a calendar, "yyyy-MM-dd".
QDateEdit* NewDateEdit(QWidget* parent, const char* name);
// The date of a voucher field; today for an empty one.
QDate DateOfField(TDateTime value);
TDateTime FieldOfDate(const QDate& date);

// A row of the form: the button picks (as a double click in the edit), a
// typed text is looked up with find.
void AddPickRow(QWidget* owner, QFormLayout* form, const char* buttonName, const QString& caption,
                const char* editName, QPushButton*& button, TElementEdit*& edit, TElementFun find);

// The user's pick from the node of a kind (its GUID) in book; null when
// cancelled or there is no such node.
ComPtr<IInterface> PickFromKind(ISqlAccountBookElement* book, const TGUID& kind, const QString& text);

// True when the box's text fits the kind's column (no width: any length);
// else refused at the box, naming the caption and the width (never cut
// behind the user's back).
bool FitsColumn(QWidget* box, const QString& text, const TVoucherKind& kind, const QString& column,
                const QString& caption, const TRefuseAt& refuse = RefuseAt);
// The number and remarks boxes every voucher form has, against the widths
// of the header columns every voucher table shares.
bool HeaderTextsFit(QWidget* number, const QString& numberText, QWidget* remarks, const QString& remarksText,
                    const TRefuseAt& refuse = RefuseAt);
// The balloon at a goods line's cell (row and column of the line set, from
// 0), which becomes the grid's current cell. Always false.
bool RefuseAtCell(TAdvDrawGrid* grid, int column, int row, const QString& title, const QString& text);
