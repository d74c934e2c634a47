/*
 * Declares the heading dialog as a TFmRecordEdit that supplies the four steps for a record:
 * prepare, show, write and check.
 */
#pragma once

// The account heading's edit dialog: number (proposed per direction), name
// and remarks.

#include "basic/FmBaseEdit.h"
#include "basic/heading/AccountHeading.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
struct ISqlAccountBookElement;

class TFmAccountHeading : public TFmRecordEdit<TAccountHeadingElement, IAccountHeadingElement> {
    Q_OBJECT
public:
    explicit TFmAccountHeading(ISqlAccountBookElement* book, QWidget* parent = nullptr);
    ~TFmAccountHeading() override;

    QLineEdit *ESerialCode, *EHeadingName;
    QPushButton* LCustSN;
    QLabel* LFullName;
    QPlainTextEdit* EComments;

protected:
    void prepareNew(IInterface* record, quint32 holdMask) override;
    void showRecord(IInterface* record) override;
    void writeRecord(IInterface* record) override;
    bool checkInput() override;

private:
    // Stands between the boxes and the record; showRecord fills it, writeRecord copies it out, and
    // the number button asks it for the next number.
    ComPtr<TAccountHeadingElement> m_working;
};
