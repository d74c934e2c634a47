#pragma once

// The dispatch's entry form ("维修派工单"): number, date, technician,
// customer and contact, the host by model and machine number (checked
// against the recorded hosts), hours run, place, kind of repair, vehicle
// and mileage, the fault and remarks. A dispatch is saved only for a
// recorded host and with a number no other dispatch has.

#include "basic/FmBaseEdit.h"
#include "vouchers/service/dispatch/Assignment.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TElementEdit;
class TIntEdit;
struct ISqlAccountBookElement;

class TFmAssignment : public TFmRecordEdit<TAssignmentElement, IVoucherElement> {
    Q_OBJECT
public:
    explicit TFmAssignment(ISqlAccountBookElement* book, QWidget* parent = nullptr);
    ~TFmAssignment() override;

    QLabel *Label2, *LHost_serial_number, *LSaleDate, *LToCustDate;
    QPushButton *lSn, *bSelectFactor, *BHost_model_IID, *SpeedButton1;
    QLineEdit *ESN, *ELinkMan_Name, *ELinkMan_Phone, *EHost_serial_number;
    QDateEdit* EVrDate;
    QComboBox *EEmployee_Name, *EUseAddess, *ECatalog, *ENumberplate;
    TElementEdit *ECustElement, *EModelElement;
    TIntEdit *EUsedHours, *EKmDistance;
    QPlainTextEdit *EFaultDescription, *EComments;

    // The host check: the model and machine number name a recorded host
    // (its IID goes into the working dispatch); else a balloon and false.
    bool VerifyHost();

protected:
    void prepareNew(IInterface* record, quint32 holdMask) override;
    void showRecord(IInterface* record) override;
    void writeRecord(IInterface* record) override;
    bool checkInput() override;

private:
    ComPtr<IInterface> pickCustomer(const QString& text);
    ComPtr<IInterface> pickModel(const QString& text);
    void showHost(IHostElement* host);
    void showPlaces(ICustElement* cust);
    void showPurchaseDate(IHostElement* host);

    ISqlAccountBookElement* m_book;
    ComPtr<TAssignmentElement> m_working;
};
