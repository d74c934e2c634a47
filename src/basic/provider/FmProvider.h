#pragma once

// The provider's edit dialog: the provider's texts, the opening payable, the
// provider's order server and, when we are registered with the provider as
// its customer, the ID it registered us under.

#include "basic/FmBaseEdit.h"
#include "basic/provider/ProviderElement.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TMoneyEdit;
struct ISqlAccountBookElement;

class TFmProvider : public TFmRecordEdit<TProviderElement, IProviderElement> {
    Q_OBJECT
public:
    explicit TFmProvider(ISqlAccountBookElement* book, QWidget* parent = nullptr);
    ~TFmProvider() override;

    QLabel* LFullName;
    QLineEdit *EProviderName, *ESerialCode, *ESpokesman_Name, *EAddress, *EPhone, *EMailCode, *EFax, *EEmail;
    QPushButton* BSerialCode;
    TMoneyEdit* EPayAble;
    QLineEdit *EBankofdeposit, *EAccount, *ETaxCode, *EAccountServerURL;
    QCheckBox* EisAgent;
    QGroupBox* AgentGroup;
    QLineEdit* EFactorIIDInProvider;
    QPlainTextEdit* EComments;

protected:
    void prepareNew(IInterface* record, quint32 holdMask) override;
    void showRecord(IInterface* record) override;
    void writeRecord(IInterface* record) override;
    bool checkInput() override;

private:
    ComPtr<TProviderElement> m_working;
    // Each text box with the provider's column it shows.
    QList<std::pair<QLineEdit*, QString>> m_texts;
};
