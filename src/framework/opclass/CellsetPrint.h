#pragma once

// Printing a list: the print-layer settings (title, body size, page sums,
// page foot, free comment), the frame that edits them, and the rendering of
// the list as a titled table page after page.

#include <QFrame>

#include "core/ComObject.h"
#include "interfaces/PrintInterfaces.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class TAggregatedUniqueElement;

struct TPrintLayerdetail {
    QString PrintCaption;
    int32_t GridFontSize = 2;
    bool bPrintSumPerPage = false;
    bool bPrintFoot = true;
    bool bPrintExtComments = false;
    QString ExtComments;
};

// 0 → 13, 1 → 12, 2 → 11, 3 → 10, 4 → 9 points; anything else 11.
int GridFontPoints(int choice);

// The print-layer frame; counts through the list's owner.
class TFrmCellsetPrintLayer : public QFrame, public Implements<TContainedObject, ISynchronizationAble> {
public:
    TFrmCellsetPrintLayer(IInterface* controller, TPrintLayerdetail& detail);
    ZELVO_CLASS(TFrmCellsetPrintLayer)

    int Synchronize(int direction, IProgressTaskCallback* progress) override;
    int IsSynchronized() override { return 0; }
    void SetSynchronized(int) override {}
    bool NeedsRefresh() override { return false; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fontChosen(int choice);

    TPrintLayerdetail& m_detail;
    QButtonGroup* m_fontSize = nullptr;
    QCheckBox* m_sumPerPage = nullptr;
    QRadioButton* m_defaultCaption = nullptr;
    QRadioButton* m_custCaption = nullptr;
    QLineEdit* m_caption = nullptr;
    QLabel* m_sample = nullptr;
    QCheckBox* m_foot = nullptr;
    QCheckBox* m_extComments = nullptr;
    QPlainTextEdit* m_comments = nullptr;
};

// The printing side of the list operation; lives as long as it.
class TCellsetPrint {
public:
    explicit TCellsetPrint(TAggregatedUniqueElement* op);
    ~TCellsetPrint();

    TPrintLayerdetail& Detail();
    TPageSetupRecord& Setup();
    // PrintCaption, else the list's caption.
    QString Title();
    TFrmCellsetPrintLayer* Frame();
    int PageSetup();
    int AssignPageSettings(IPrinter* target);
    int PrintTo(IPrinter* dest);

private:
    void ensureDefaults();
    ICellSet* cellset();

    TAggregatedUniqueElement* m_op;
    TPrintLayerdetail m_detail;
    TPageSetupRecord m_setup;
    bool m_filled = false;
    TFrmCellsetPrintLayer* m_frame = nullptr;
};
