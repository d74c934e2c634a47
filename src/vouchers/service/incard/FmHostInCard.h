#pragma once

// The intake card's entry form ("主机档案"): number, purchase date, customer
// and contact, the machine (model, machine number, engine, completion date,
// configuration, warranty number) and remarks. A new card for a machine
// without a host registers the host; a machine on record is refused. A
// saved card only changes its customer data and the host's engine and
// warranty data.

#include "basic/FmBaseEdit.h"
#include "vouchers/service/incard/HostInCard.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TElementEdit;
struct ISqlAccountBookElement;

class TFmHostInCard : public TFmRecordEdit<THostInCardElement, IHostInCardElement> {
    Q_OBJECT
public:
    explicit TFmHostInCard(ISqlAccountBookElement* book, QWidget* parent = nullptr);
    ~TFmHostInCard() override;

    QPushButton *LSN, *bSelectCustomer, *BHost_model_IID;
    QLineEdit *ESN, *ELinkMan_Name, *ELinkMan_Phone, *EHost_serial_number, *EEngine_serial_number, *EDisposition,
        *EHostGuaranteSn;
    QDateEdit *EInstorage_date, *EcompleteDate;
    TElementEdit *ECustElement, *EModelElement;
    QComboBox* EEngine_model;
    QLabel *LHost_serial_number, *LEngine_serial_number;
    QPlainTextEdit* EComments;

protected:
    void prepareNew(IInterface* record, quint32 holdMask) override;
    void showRecord(IInterface* record) override;
    void writeRecord(IInterface* record) override;
    bool checkInput() override;

private:
    ComPtr<IInterface> pickModel(const QString& text);
    ComPtr<IInterface> pickCustomer(const QString& text);
    void setEditMode(bool edit);

    ISqlAccountBookElement* m_book;
    ComPtr<THostInCardElement> m_working;
};
