#pragma once

// The host model's edit dialog: model name (fixed once the model exists),
// product name, maker, reference price in ten thousands, the engine models
// and the optional configurations one per line, remarks. Refusals are told
// in message boxes with the dialog's caption.

#include "basic/FmBaseEdit.h"
#include "basic/host/HostModel.h"

class QLineEdit;
class QPlainTextEdit;
class TMoneyEdit;
struct ISqlAccountBookElement;

class TFmmodel : public TFmRecordEdit<TModelElement, IModelElement> {
    Q_OBJECT
public:
    explicit TFmmodel(ISqlAccountBookElement* book, QWidget* parent = nullptr);
    ~TFmmodel() override;

    QLineEdit *EmodelName, *EProductName, *EFactory_Name;
    TMoneyEdit* EStandPrice;
    QPlainTextEdit *EEngineModelList, *EDisposeList, *EComments;

protected:
    void prepareNew(IInterface* record, quint32 holdMask) override;
    void showRecord(IInterface* record) override;
    void writeRecord(IInterface* record) override;
    bool checkInput() override;

private:
    ComPtr<TModelElement> m_working;
};
