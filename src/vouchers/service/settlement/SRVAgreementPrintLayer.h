#pragma once

// The settlement's print options as the print preview shows them beside the
// pages: title, body size, page sums, comments, page foot, and the button
// that keeps them as the user's default.

#include <QFrame>

#include "core/ComObject.h"
#include "interfaces/ElementInterfaces.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QPushButton;
struct TSettlementPrintLayer;
class TSRVAgreementElement;

// Counts through its settlement, which owns it.
class TFrmSRVAgreementPrintLayer : public QFrame, public Implements<TContainedObject, ISynchronizationAble> {
public:
    explicit TFrmSRVAgreementPrintLayer(TSRVAgreementElement* settlement);
    ZELVO_CLASS(TFrmSRVAgreementPrintLayer)

    // 0 shows the options, 1 stores the controls into them; else 1.
    int Synchronize(int direction, IProgressTaskCallback* progress) override;
    int IsSynchronized() override { return 0; }
    void SetSynchronized(int) override {}
    bool NeedsRefresh() override { return false; }

    QRadioButton* EIsDefaultCaption;
    QRadioButton* EIsCustCaption;
    QLineEdit* EPrintCaption;
    QButtonGroup* EGridFontSize;
    QLabel* StaticText1;
    QCheckBox* EbPrintSumPerPage;
    QCheckBox* EPrintComents;
    QCheckBox* EbPrintFoot;
    QPushButton* SpeedButton1;

private:
    void fontChosen(int choice);
    TSRVAgreementElement* m_settlement;
};
