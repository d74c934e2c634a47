#pragma once

// How goods vouchers show themselves outside their form: the print options
// a user keeps per voucher kind, the frame that edits them beside the print
// preview, the printed pages, the page and the spreadsheet export. One
// engine; a kind gives a TGoodsPrintKind with its texts and defaults.

#include <array>

#include <QFrame>
#include <QStringList>

#include "core/ComObject.h"
#include "interfaces/PrintInterfaces.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;
class TFrmGoodsPrintLayer;
struct ISqlAccountBookElement;

// The print options of one voucher (field names as they are stored).
struct TGoodsPrintOptions {
    QString PrintCaption;  // empty: the kind's default title
    int32_t GrideFontSize = 2;
    bool bPrintComments = true;
    bool bPrintSumPerPage = false;
    bool bPrintFoot = true;
    bool bCompactPageFoot = false;
    bool bPrintSign = false;
    QString AD;
    bool bPrintAD = false;

    bool operator==(const TGoodsPrintOptions&) const = default;
};

// What one goods-voucher kind prints, shows and exports.
struct TGoodsPrintKind {
    // The options' XML element is ClassName + "_PrintLayer"; the user's
    // stored value "{user-id}\" + OptionsWord.
    QString ClassName;
    QString OptionsWord;
    TGoodsPrintOptions Defaults;
    // The options the kind has beyond the five every kind has.
    bool HasCompactFoot = false;
    bool HasSign = false;
    bool HasAdvertisement = false;
    // Points of the five grid sizes (largest first).
    std::array<int, 5> FontPoints{13, 12, 11, 10, 9};
    // The frame's button that makes the options the user's default.
    QString DefaultButton;

    // The page's template (a resource of the program) and whether its total
    // line needs right 0 of the purchase-price group.
    QString PageTemplate;
    bool TotalNeedsInPriceRight = false;
    // Printed header: the counterpart's and the movement kind's labels; the
    // signature row's four labels (the third is followed by the maker).
    QString CounterpartLabel;
    QString KindLabel;
    QStringList SignLabels;
    // Spreadsheet export: offered on the page's menu, the counterpart's and
    // the movement kind's labels.
    bool SpreadsheetExport = true;
    QString ExportCounterpartLabel;
    QString ExportKindLabel;
};

// Points of a size index for the kind: an index outside 0-4 counts as 2.
int GoodsGridFontPoints(const TGoodsPrintKind& kind, int index);
// The options as the stored XML text, and back over the given options (a
// missing attribute or an unreadable text leaves the field as it is).
QString GoodsPrintOptionsToXml(const TGoodsPrintKind& kind, const TGoodsPrintOptions& options);
void GoodsPrintOptionsFromXml(const TGoodsPrintKind& kind, const QString& xml, TGoodsPrintOptions& options);
// A file name that stays in the folder it is put in: separators, control
// and reserved characters become "_", leading dots and blanks go; never
// empty.
QString SafeExportFileName(const QString& name);

// The user's stored value of a kind's options: "{user-id}\" + OptionsWord;
// empty without a user or a word.
QString GoodsPrintLayerName(ISqlAccountBookElement* book, const TGoodsPrintKind& kind);

// One voucher's print options, page setup and options frame, each made on
// first use. Any voucher kind printing with these options keeps one.
struct TGoodsPrintState {
    TGoodsPrintOptions options;
    bool loaded = false;
    TPageSetupRecord setup;
    bool setupLoaded = false;
    TFrmGoodsPrintLayer* frame = nullptr;

    ~TGoodsPrintState();
    // The kind's defaults under what the user stored.
    TGoodsPrintOptions& Options(ISqlAccountBookElement* book, const TGoodsPrintKind& kind);
    // A4, 15 mm margins under the program's stored page setup.
    TPageSetupRecord& PageSettings();
    // The options into the user's stored value (made when missing); 1 when
    // nothing could be written.
    int Save(ISqlAccountBookElement* book, const TGoodsPrintKind& kind);
    // The frame, saving through the printable owner.
    TFrmGoodsPrintLayer* Frame(ISqlAccountBookElement* book, const TGoodsPrintKind& kind, IInterface* controller,
                               IPrintAble2* owner);
};

// The print-option frame; counts through its controller, saves through its
// owner.
class TFrmGoodsPrintLayer : public QFrame, public Implements<TContainedObject, ISynchronizationAble> {
public:
    TFrmGoodsPrintLayer(IInterface* controller, IPrintAble2* owner, const TGoodsPrintKind& kind,
                        TGoodsPrintOptions& options);
    ZELVO_CLASS(TFrmGoodsPrintLayer)

    // 0 loads the controls from the options, 1 writes them back; 1 for any
    // other direction.
    int Synchronize(int direction, IProgressTaskCallback* progress) override;
    int IsSynchronized() override { return 0; }
    void SetSynchronized(int) override {}
    bool NeedsRefresh() override { return false; }

    QRadioButton* EIsDefaultCaption = nullptr;
    QRadioButton* EIsCustCaption = nullptr;
    QLineEdit* EPrintCaption = nullptr;
    QButtonGroup* EGridFontSize = nullptr;
    QLabel* StaticText1 = nullptr;
    QCheckBox* EbPrintSumPerPage = nullptr;
    QCheckBox* EPrintComents = nullptr;
    QCheckBox* EbPrintFoot = nullptr;
    QCheckBox* EbCompactPageFoot = nullptr;
    QCheckBox* EbPrintSign = nullptr;
    QCheckBox* EbPrintExtAD = nullptr;
    QPlainTextEdit* EExtAD = nullptr;
    QToolButton* SpeedButton1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fontChosen(int index);

    IPrintAble2* m_owner;
    const TGoodsPrintKind& m_kind;
    TGoodsPrintOptions& m_options;
};
