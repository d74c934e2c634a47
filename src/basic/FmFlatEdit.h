#pragma once

// The edit dialog of a flat basic-data kind (store rooms, capital accounts):
// a column of one-line boxes, each bound to a column of the record, one of
// them required, and the remarks. A kind's dialog is a table of its boxes.

#include "basic/FmBaseEdit.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
struct ISqlAccountBookElement;
struct TBaseElementKind;

struct TFlatEditBox {
    const char* Name;  // the box's objectName
    QString Label;
    QString Column;
    int MaxLength = 0;  // 0: any length
};

struct TFlatEditForm {
    const char* ObjectName;
    QString Caption;
    QString ContinueText;
    QList<TFlatEditBox> Boxes;
    // The box that must not be empty (its label is LFullName) and the box
    // that takes the focus.
    int Required = 0;
    QString CommentsColumn = QStringLiteral("Comments");
};

class TFmFlatEdit : public TFmBaseEdit {
    Q_OBJECT
public:
    // kind: the records the dialog edits; others are refused.
    TFmFlatEdit(const TBaseElementKind* kind, const TFlatEditForm& form, ISqlAccountBookElement* book,
                QWidget* parent = nullptr);
    ~TFmFlatEdit() override;

    // The box of that objectName; null when the form has none.
    QLineEdit* Box(const char* name) const;
    QLabel* LFullName = nullptr;
    QPlainTextEdit* EComments = nullptr;

protected:
    IInterface* asRecord(IInterface* element) override;
    // A new record starts empty.
    void prepareNew(IInterface* record, quint32 holdMask) override;
    void showRecord(IInterface* record) override;
    void writeRecord(IInterface* record) override;
    bool checkInput() override;

private:
    TDBBaseElement* of(IInterface* element) const;

    const TBaseElementKind* m_kind;
    TFlatEditForm m_form;
    QList<QLineEdit*> m_boxes;
    ComPtr<TDBBaseElement> m_working;
};
