/*
 * Small helpers that voucher forms share: they build date boxes and picker rows, convert voucher
 * dates, open a pick from a kind's node, and check typed text against column widths. A check
 * returns true when the text fits, otherwise it returns what the refusal callback returns, so a
 * caller can pass the result straight on. The form keeps the state; nothing is remembered here
 * between calls.
 */
#include "vouchers/VoucherFormParts.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QPushButton>

#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "controls/SmallEdits/DateBox.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "core/MoneyText.h"
#include "data/VoucherKind.h"
#include "db/Literals.h"
#include "interfaces/Program.h"

// A date box reads a date typed with its dashes, slashes or full-width
// digits as the day typed, and is one stop of the form's Tab order.
QDateEdit* NewDateEdit(QWidget* parent, const char* name)
{
    auto* d = new TDateBox(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

// A blank date shows today by the program's own clock (Date()), the one tests
// fix, rather than reading the machine's clock past it.
QDate DateOfField(TDateTime value) { return toQDate(value.value == 0 ? Date() : value); }
TDateTime FieldOfDate(const QDate& date) { return fromQDate(date); }

void AddPickRow(QWidget* owner, QFormLayout* form, const char* buttonName, const QString& caption,
                const char* editName, QPushButton*& button, TElementEdit*& edit, TElementFun find)
{
    button = new QPushButton(caption, owner);
    button->setObjectName(QString::fromLatin1(buttonName));
    edit = new TElementEdit(owner);
    edit->setObjectName(QString::fromLatin1(editName));
    // The assignment runs right to left, so one function serves both the button's pick and the
    // lookup of typed text.
    edit->SelectFun = edit->FindFun = std::move(find);
    QObject::connect(button, &QPushButton::clicked, edit, &TElementEdit::SelectElement);
    form->addRow(button, edit);
}

ComPtr<IInterface> PickFromKind(ISqlAccountBookElement* book, const TGUID& kind, const QString& text)
{
    IProgram* program = Program();
    // A null book gives a null node, and a null node or program gives a null pick, which callers
    // treat like a cancelled one.
    ComPtr<IInterface> node = book ? book->ResolvePath(kind.toString()) : nullptr;
    return program && node ? program->SelectElement(node.get(), text) : nullptr;
}

bool FitsColumn(QWidget* box, const QString& text, const TVoucherKind& kind, const QString& column,
                const QString& caption, const TRefuseAt& refuse)
{
    int width = 0;
    // A column the kind does not have, or one that is not text, leaves the width at 0, and the
    // text then passes at any length.
    for (const TVoucherColumn& c : kind.Columns)
        if (c.Name.compare(column, Qt::CaseInsensitive) == 0 && c.Type == TBaseColumnType::Text) width = c.Width;
    // The length counts UTF-16 units: with a width of 50, 50 units pass and 51 are refused.
    if (width <= 0 || text.size() <= width) return true;
    return refuse(box, QStringLiteral("数据无效"),
                  Format(QStringLiteral("[%s]最多 %d 个字符,现有 %d 个。"), {caption, width, int(text.size())}));
}

bool HeaderTextsFit(QWidget* number, const QString& numberText, QWidget* remarks, const QString& remarksText,
                    const TRefuseAt& refuse)
{
    // A default-made kind stands for the shared header columns, built once at the first call.
    static const TVoucherKind header;
    // The remarks are looked at only when the number fits, so the user gets one balloon at a time.
    return FitsColumn(number, numberText, header, QStringLiteral("SN"), QStringLiteral("单据编号"), refuse) &&
           FitsColumn(remarks, remarksText, header, QStringLiteral("Comments"), QStringLiteral("备注"), refuse);
}

bool RefuseAtCell(TAdvDrawGrid* grid, int column, int row, const QString& title, const QString& text)
{
    // The grid's cells start at 1 after its headings: column 0, row 0 of the line set is cell 1,
    // 1.
    grid->SetCurrentCell(column + 1, row + 1);
    grid->RefuseAt(column + 1, row + 1, title, text);
    grid->setFocus();
    return false;
}
