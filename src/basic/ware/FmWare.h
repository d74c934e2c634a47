#pragma once

// The ware's entry form and the numbering-rule dialog it opens.

#include "basic/FmBaseEdit.h"
#include "basic/ware/WareElement.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class TMoneyEdit;
struct ISqlAccountBookElement;

class TFmWare : public TFmRecordEdit<TWareElement, IWareElement> {
    Q_OBJECT
public:
    explicit TFmWare(ISqlAccountBookElement* book, QWidget* parent = nullptr);
    ~TFmWare() override;

    QLineEdit *EWareName, *ESerialCode, *EFactorySN, *EOtherDeploy, *EManufacturer_Name, *EApplyFor;
    QPushButton *BSerialCode, *BFactorySN, *BManufacturer;
    QComboBox* EUnitName;
    QButtonGroup* EUnitisDecimal;
    TMoneyEdit *EOutPrice, *EInPrice, *EAgentPrice;
    QPlainTextEdit* EComments;

protected:
    void prepareNew(IInterface* record, quint32 holdMask) override;
    void showRecord(IInterface* record) override;
    void writeRecord(IInterface* record) override;
    bool checkInput() override;
    void addHoldMenuItems(TMenuItemDynArray& items) override;

private:
    void pickProvider();

    ComPtr<TWareElement> m_working;
    ISqlAccountBookElement* m_book;
};

// The numbering rule "配件自动编号规则": a prefix or none, and one of three
// styles. OK writes the rule of the ware numbers.
class TFmWareAutoSNRule : public QDialog {
    Q_OBJECT
public:
    explicit TFmWareAutoSNRule(QWidget* parent = nullptr);

    QLineEdit* ESNPre;
    QCheckBox* cbNoPre;
    QButtonGroup* ERuleStyle;
    QWidget* StyleBox;
    QPushButton *BtOK, *BtCancel;

    // Opens the dialog; on OK the rule is written. True when written.
    static bool Edit(QWidget* parent = nullptr);

private:
    void updateState();
    void tryAccept();
};
