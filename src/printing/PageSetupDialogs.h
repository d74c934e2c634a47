#pragma once

// The page-setup dialogs: paper, orientation and margins. The program
// object's page setup shows TFmCommPageSetup on a page-setup record; the
// preview's own command shows TFmPageSetup and applies it to itself.

#include <optional>

#include <QDialog>

#include "interfaces/AppInterfaces.h"
#include "printing/PaperTable.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QToolButton;

class TFmPageSetupBase : public QDialog {
public:
    // The paper list's entries: A3, A4, B4, B5 and a size of the user's.
    static int EntryOf(TPaperType type);
    static TPaperType TypeOfEntry(int entry);

    void ShowPaperType(TPaperType type);
    TPaperType ChosenType() const;
    // Whole millimetres of a size edit ("21 厘米", or the figure alone); 0
    // when it does not read.
    int ReadSizeMM(const QLineEdit* edit) const;
    void WriteSizeMM(QLineEdit* edit, int mm);
    // Whole millimetres of a margin edit (centimetres with at most one
    // decimal, full width too); nothing when it does not read so, is
    // negative or lies beyond 1000 cm.
    std::optional<int> ReadMarginMM(const QLineEdit* edit) const;
    void WriteMarginMM(QLineEdit* edit, int mm);
    bool Landscape() const;
    void SetLandscape(bool landscape);

    QComboBox* EPageSize = nullptr;
    QLineEdit* EPaperWidth = nullptr;
    QLineEdit* EPaperHight = nullptr;
    QToolButton* BtTool1 = nullptr;
    QToolButton* BtTool2 = nullptr;
    QRadioButton* EPortrait = nullptr;
    QRadioButton* ELandscape = nullptr;
    QLineEdit* EMarginTop = nullptr;
    QLineEdit* EMarginBottom = nullptr;
    QLineEdit* EMarginLeft = nullptr;
    QLineEdit* EMarginRight = nullptr;
    QCheckBox* EAsDefault = nullptr;
    QAction* AcDiv2 = nullptr;
    QAction* AcDiv3 = nullptr;
    QAction* AcPaperA4 = nullptr;
    QAction* AcPaperA3 = nullptr;

protected:
    // The conversion the paper sizes are shown through.
    using TConvert = int (*)(int value, TUnits from, TUnits to);
    TFmPageSetupBase(QWidget* parent, TConvert convert);
    void accept() override;

private:
    void halve(int divisor);
    // The balloon at the field (a message box without the program); false.
    bool refuse(QWidget* field, const QString& title, const QString& text);
    // A paper size that does not read, refused with the field's caption.
    bool refuseSize(QWidget* field, const QString& caption);

    TConvert m_convert;
};

class TFmCommPageSetup : public TFmPageSetupBase {
public:
    explicit TFmCommPageSetup(QWidget* parent = nullptr);
    void SetPageSetup(const TPageSetupRecord& setup);
    // Everything but AsDefault, which the caller reads from the check box.
    void GetPageSetup(TPageSetupRecord& setup) const;
};

class TFmPageSetup : public TFmPageSetupBase {
public:
    explicit TFmPageSetup(QWidget* parent = nullptr);
};

// The program object's page setup: 0 with the record changed, 1 cancelled;
// asDefault tells whether the user ticked "设为系统默认值".
int ShowCommPageSetup(TPageSetupRecord& setup, bool& asDefault);
