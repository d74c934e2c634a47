/*
 * Declares a form that fills in the record-editing hooks of TFmRecordEdit for one record type and
 * keeps a working record between them.
 */
#pragma once

// The cooperating unit's edit dialog: code, name (unique), the opening
// receivable and remarks.

#include "basic/FmBaseEdit.h"
#include "basic/reforgan/RefOrgan.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TMoneyEdit;
struct ISqlAccountBookElement;

class TFmRefOrgan : public TFmRecordEdit<TRefOrganElement, IRefOrganElement> {
    Q_OBJECT
public:
    explicit TFmRefOrgan(ISqlAccountBookElement* book, QWidget* parent = nullptr);
    ~TFmRefOrgan() override;

    QPushButton* LCustSN;
    QLineEdit *ESerialCode, *EOrganName;
    QLabel *LFullName, *LReceiveAble;
    TMoneyEdit* EOpeningReceivePayAble;
    QPlainTextEdit* EComments;

protected:
    void prepareNew(IInterface* record, quint32 holdMask) override;
    void showRecord(IInterface* record) override;
    void writeRecord(IInterface* record) override;
    bool checkInput() override;

private:
    // Edits gather here and reach the real record only through writeRecord. It holds the account
    // book from constructor to destructor.
    ComPtr<TRefOrganElement> m_working;
};
