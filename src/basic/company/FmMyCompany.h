/*
 * Declares the own company's edit dialog, which plugs into TFmRecordEdit by overriding its hooks
 * for preparing, showing, writing and checking a record.
 */
#pragma once

// The own company's dialog "本公司".

#include "basic/FmBaseEdit.h"
#include "basic/company/MyCompany.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TMoneyEdit;
struct ISqlAccountBookElement;

class TFmMyCompany : public TFmRecordEdit<TMyCompanyElement, IMyCompanyElement> {
    Q_OBJECT
public:
    explicit TFmMyCompany(ISqlAccountBookElement* book, QWidget* parent = nullptr);

    QLineEdit *ECompanyName, *ESpokesman_Name, *EAddress, *EZip, *EPhone, *EFax, *EEmail, *EBankofdeposit, *EAccount,
        *ETaxCode;
    QLabel* LShortName;
    TMoneyEdit* EinitialMoney;
    QPlainTextEdit *EAD, *EComments;

protected:
    void prepareNew(IInterface* record, quint32 holdMask) override;
    void showRecord(IInterface* record) override;
    void writeRecord(IInterface* record) override;
    bool checkInput() override;

private:
    QList<std::pair<QLineEdit*, int>> boxes() const;
    // Takes a copy of the record in showRecord and the edited values in writeRecord, which then
    // copies it onto the record.
    ComPtr<TMyCompanyElement> m_working;
};
