/*
 * Builds an edit dialog from a table of boxes and carries text between those boxes and a record. A
 * scratch record of the same kind sits in between: showing a record copies it into the scratch
 * one, and writing puts the box texts there first and then copies the scratch record onto the
 * target. Entry i of m_boxes belongs to entry i of the form's Boxes, so the two lists must keep
 * the same order and length.
 */
#include "basic/FmFlatEdit.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "data/BaseElementKind.h"
#include "data/DBBaseElement.h"

TFmFlatEdit::TFmFlatEdit(const TBaseElementKind* kind, const TFlatEditForm& form, ISqlAccountBookElement* book,
                         QWidget* parent)
    : TFmBaseEdit(form.Caption, form.ContinueText, parent), m_kind(kind), m_form(form)
{
    setObjectName(QString::fromLatin1(form.ObjectName));
    m_working = NewKindElement(kind);
    m_working->SetAccountBook(book);
    setWorking(m_working.get());
    auto* layout = new QFormLayout;
    for (int i = 0; i < form.Boxes.size(); ++i) {
        const TFlatEditBox& b = form.Boxes[i];
        QLineEdit* box = newLineEdit(b.Name, b.MaxLength);
        m_boxes << box;
        // Required is an index into Boxes. Only that row keeps its label in LFullName, because
        // checkInput needs the label's text for the refusal.
        if (i == form.Required) {
            LFullName = new QLabel(b.Label, this);
            LFullName->setObjectName(QStringLiteral("LFullName"));
            layout->addRow(LFullName, box);
        } else {
            layout->addRow(b.Label, box);
        }
    }
    Body()->addLayout(layout);
    Body()->addWidget(new QLabel(QStringLiteral("备注"), this));
    EComments = newMemo("EComments");
    Body()->addWidget(EComments);
    // A dialog taller than its boxes keeps them together at the top.
    Body()->addStretch(1);
    setWindowModality(Qt::ApplicationModal);
}

TFmFlatEdit::~TFmFlatEdit()
{
    // Undoes the constructor's SetAccountBook, so the scratch record stops referring to the book
    // even if another reference keeps it alive.
    if (m_working) m_working->SetAccountBook(nullptr);
}

QLineEdit* TFmFlatEdit::Box(const char* name) const
{
    for (QLineEdit* box : m_boxes)
        if (box->objectName() == QLatin1String(name)) return box;
    return nullptr;
}

TDBBaseElement* TFmFlatEdit::of(IInterface* element) const
{
    // Kinds are compared by address, so a record passes only if it was made with the same
    // descriptor object as the dialog. The queried reference ends with this statement; the
    // caller's hold on element must keep the returned pointer valid.
    auto* record = dynamic_cast<TDBBaseElement*>(query<IADvEdit>(element).get());
    return record && record->Kind() == m_kind ? record : nullptr;
}

IInterface* TFmFlatEdit::asRecord(IInterface* element)
{
    TDBBaseElement* record = of(element);
    return record ? record->Identity() : nullptr;
}

void TFmFlatEdit::prepareNew(IInterface* record, quint32) { of(record)->ChangedHook(); }

void TFmFlatEdit::showRecord(IInterface* element)
{
    TDBBaseElement* record = of(element);
    for (int i = 0; i < m_boxes.size(); ++i) m_boxes[i]->setText(record->FieldText(m_form.Boxes[i].Column));
    EComments->setPlainText(record->FieldText(m_form.CommentsColumn));
    record->CopyTo(m_working.get());
    // An index outside the list falls back to the first box for the focus.
    m_boxes.value(m_form.Required, m_boxes.value(0))->setFocus();
}

void TFmFlatEdit::writeRecord(IInterface* element)
{
    TDBBaseElement* record = of(element);
    for (int i = 0; i < m_boxes.size(); ++i) m_working->SetField(m_form.Boxes[i].Column, m_boxes[i]->text());
    m_working->SetField(m_form.CommentsColumn, EComments->toPlainText());
    m_working->CopyTo(record);
}

bool TFmFlatEdit::checkInput()
{
    // An index outside the list gives null here, which means nothing is required. Text of blanks
    // alone counts as empty, but writeRecord stores what was typed untrimmed.
    QLineEdit* required = m_boxes.value(m_form.Required);
    return !required || !required->text().trimmed().isEmpty() || refuseEmpty(required, LFullName->text());
}
