/*
 * Edits one department through a private working element that stands between the boxes and the
 * record. showRecord fills the boxes and copies the record into the working element; writeRecord
 * puts the boxes into that element and copies it on to the target. The number button and the
 * duplicate-name check work on the same element, so showRecord has to run before checkInput and
 * writeRecord for them to concern the right record.
 */
#include "basic/department/FmDepartment.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "controls/ElementEdit/ElementEdit.h"
#include "controls/SmallEdits/IntEdit.h"
#include "core/Format.h"
#include "interfaces/DataInterfaces.h"
#include "interfaces/Program.h"

namespace {
// The most the box takes: nine digits.
constexpr int kMostEmployees = 999999999;
}  // namespace

TFmDepartment::TFmDepartment(ISqlAccountBookElement* book, QWidget* parent)
    : TFmRecordEdit(QStringLiteral("职能部门"), QStringLiteral("保存后,继续新增职能部门"), parent)
{
    setObjectName(QStringLiteral("FmDepartment"));
    // Made before the boxes because newNumberButton below is handed this pointer; the dialog's
    // reference keeps the element alive while the button can be pressed.
    m_working = ComPtr<TDepartmentElement>(new TDepartmentElement);
    m_working->SetAccountBook(book);
    setWorking(m_working.get());

    auto* form = new QFormLayout;
    auto* numberRow = new QHBoxLayout;
    ESerialCode = newLineEdit("ESerialCode", 50);
    BSerialCode =
        newNumberButton(QStringLiteral("编号    "), ESerialCode, m_working.get(), QStringLiteral("EDepartment"));
    numberRow->addWidget(ESerialCode, 1);
    numberRow->addWidget(BSerialCode);
    form->addRow(QStringLiteral("编号"), numberRow);
    LFullName = new QLabel(QStringLiteral("部门名称"), this);
    LFullName->setObjectName(QStringLiteral("LFullName"));
    EDepartmentName = newLineEdit("EDepartmentName", 50);
    form->addRow(LFullName, EDepartmentName);
    BSelectLinkMan = new QPushButton(QStringLiteral("负责人..."), this);
    BSelectLinkMan->setObjectName(QStringLiteral("BSelectLinkMan"));
    // Qt makes push buttons in a dialog auto-default; without this, Enter in a box could press the
    // button and open the contact choice.
    BSelectLinkMan->setAutoDefault(false);
    ELinkManElement = new TElementEdit(this);
    ELinkManElement->setObjectName(QStringLiteral("ELinkManElement"));
    ELinkManElement->setMaxLength(50);
    ELinkManElement->SelectFun = [this](const QString& text) { return SelectLinkMan(text); };
    connect(BSelectLinkMan, &QPushButton::clicked, ELinkManElement, &TElementEdit::SelectElement);
    form->addRow(BSelectLinkMan, ELinkManElement);
    // Read when the dialog closes, not filtered as typed: a filter took
    // "1,234" (stored as 0) and dropped pasted or full-width digits unseen.
    EEmployeeNum = new TIntEdit(this);
    EEmployeeNum->setObjectName(QStringLiteral("EEmployeeNum"));
    EEmployeeNum->setMaxLength(50);
    EEmployeeNum->MaxValue = kMostEmployees;
    form->addRow(QStringLiteral("员工人数"), EEmployeeNum);
    Body()->addLayout(form);
    Body()->addWidget(new QLabel(QStringLiteral("备注"), this));
    EComments = newMemo("EComments");
    Body()->addWidget(EComments);
    setWindowModality(Qt::ApplicationModal);
}

TFmDepartment::~TFmDepartment()
{
    // The element is reference counted, so another holder could keep it longer than the dialog;
    // taking the book away here leaves no link to it in such a copy.
    if (m_working) m_working->SetAccountBook(nullptr);
}

// Finds the contacts node through the working element's book and lets the program choose an
// element under it, passing the text along. Null comes back when the book, the node or the program
// is missing, and also when the chosen element is not a contact.
ComPtr<IInterface> TFmDepartment::SelectLinkMan(const QString& text)
{
    ComPtr<ISqlAccountBookElement> book = m_working->GetAccountBook();
    IProgram* program = Program();
    ComPtr<IInterface> node = book ? book->ResolvePath(KindID(TKind::LinkMen).toString()) : nullptr;
    if (!node || !program) return nullptr;
    ComPtr<ILinkManElement> man = query<ILinkManElement>(program->SelectElement(node.get(), text));
    return man ? ComPtr<IInterface>(man) : nullptr;
}

void TFmDepartment::prepareNew(IInterface* record, quint32 holdMask) { of(record)->PrepareNew(holdMask); }

void TFmDepartment::showRecord(IInterface* element)
{
    TDepartmentElement* record = of(element);
    ESerialCode->setText(record->FieldText(QStringLiteral("DepartmentSN")));
    EDepartmentName->setText(record->GetDepartmentName());
    // Cleared first, so that a contact set for an earlier record does not stay behind when this
    // one has only a manager's name as text.
    ELinkManElement->Clear();
    if (ComPtr<ILinkManElement> manager = record->GetManager())
        ELinkManElement->SetElement(manager.get());
    else
        ELinkManElement->setText(record->FieldText(QStringLiteral("ManagerName")));
    EEmployeeNum->setText(QString::number(record->Field(QStringLiteral("EmployeeNum")).toInt()));
    EComments->setPlainText(record->FieldText(QStringLiteral("Comments")));
    // From here on the working element stands for the record shown, which checkInput and
    // writeRecord rely on.
    record->CopyTo(m_working.get());
    EDepartmentName->setFocus();
}

void TFmDepartment::writeRecord(IInterface* element)
{
    TDepartmentElement* w = m_working.get();
    w->SetField(QStringLiteral("DepartmentName"), EDepartmentName->text());
    w->SetField(QStringLiteral("DepartmentSN"), ESerialCode->text());
    w->SetField(QStringLiteral("ManagerName"), ELinkManElement->text());
    // The name and the ID are stored side by side: showRecord prefers the contact and falls back
    // to the stored name when GetManager finds none.
    w->SetField(QStringLiteral("ManagerIID"), ELinkManElement->GetElementID().toString());
    w->SetField(QStringLiteral("EmployeeNum"), EEmployeeNum->Value());
    w->SetField(QStringLiteral("Comments"), EComments->toPlainText());
    w->CopyTo(of(element));
}

// The checks run in order and the first failure ends them, with the refusal pointing at its own
// box. The name is tested before the head count, so with both wrong only the name is reported.
bool TFmDepartment::checkInput()
{
    const QString name = EDepartmentName->text();
    if (name.isEmpty())
        return refuseAt(EDepartmentName, Format(QStringLiteral("%s 不能为空。"), {LFullName->text()}),
                        QStringLiteral("提示:在本系统中,凡带*号的项为必填项"));
    if (m_working->IsNameUsed(name))
        return refuseAt(EDepartmentName, Format(QStringLiteral("%s 不能重复。"), {LFullName->text()}),
                        Format(QStringLiteral("提示:系统发现该部门名称(%s)已存在"), {name}));
    // An empty box is a head count of none.
    return EEmployeeNum->text().trimmed().isEmpty() || WholeNumberHeld(EEmployeeNum, QStringLiteral("员工人数"));
}
