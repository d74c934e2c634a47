#pragma once

// The repair settlement's entry form: number, date, customer and contact,
// the host by model and machine number, technician, labour fee, category,
// description, remarks, the draft box and the replaced parts. Saving checks,
// in this order, the number, the customer, the host (it must be on record),
// the labour fee (zero only when asked for), the parts (unless the page
// "无换件" is chosen) and, saving a posted settlement with OK, asks first.

#include "basic/FmBaseEdit.h"
#include "vouchers/service/settlement/SRVAgreement.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TAdvDrawGrid;
class TElementEdit;
class TMoneyEdit;

// The form bound to the book, as the settlement's edit capability hands it out.
ComPtr<IInterface> NewSRVAgreementForm(ISqlAccountBookElement* book);

class TFmSRVAgreement : public TFmRecordEdit<TSRVAgreementElement, IVoucherElement> {
    Q_OBJECT
public:
    explicit TFmSRVAgreement(ISqlAccountBookElement* book, QWidget* parent = nullptr);
    ~TFmSRVAgreement() override;

    QLabel* lbl1;
    QPushButton* lSn;
    QLineEdit* ESN;
    QDateEdit* EVrDate;
    QPushButton* bSelectFactor;
    TElementEdit* ECustElement;
    QLineEdit* ELinkMan_Name;
    QLineEdit* ELinkMan_Phone;
    QPushButton* BHost_model_IID;
    TElementEdit* EModelElement;
    QLineEdit* EHost_serial_number;
    QPushButton* SpeedButton1;
    QComboBox* EEmployee_Name;
    TMoneyEdit* EHoursFee;
    QCheckBox* EZeroHoursFee;
    QComboBox* ECatalog;
    QPlainTextEdit* ERepairDesc;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* Tabsheet2;
    TAdvDrawGrid* WarGrid;
    QPlainTextEdit* EComments;
    QCheckBox* EIsDraft;
    QPushButton* SbSave;

    // The last refusal shown (title and text), for whoever drives the form.
    QString LastBalloonTitle, LastBalloonText;
    QWidget* LastBalloonControl = nullptr;

    // Saves as a draft / as posted without the confirmation.
    void SaveAsDraft();
    void SaveAsPosted();
    // The host of model and machine number; refuses at its box when there
    // is none on record. The found host's ID goes into the working copy.
    bool VerifyHost();

protected:
    void prepareNew(IInterface* record, quint32 holdMask) override;
    void showRecord(IInterface* record) override;
    void writeRecord(IInterface* record) override;
    bool checkInput() override;

private:
    bool balloon(QWidget* control, const QString& title, const QString& text);
    ComPtr<IInterface> pickCust(const QString& text);
    ComPtr<IInterface> pickModel(const QString& text);
    bool partsPage() const;

    ComPtr<ISqlAccountBookElement> m_book;
    ComPtr<TSRVAgreementElement> m_working;
    ComPtr<IWareSet> m_lines;
    // False after the draft/post items: they save without asking.
    bool m_confirm = true;
};
