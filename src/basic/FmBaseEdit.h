#pragma once

// The edit dialog of a basic-data record and the protocol every record kind's
// dialog answers (IEditUI): bind the record, show it modally for a new or a
// changed record, write the fields back. The dialog brings what all kinds
// share - OK and Cancel, the "continue with a new one" box and its hold menu
// ">>", Enter/Down/Up moving between the boxes - and a kind's dialog gives
// only its fields, how they are shown and written, and its checks.

#include <functional>

#include <QDialog>

#include "core/Interfaces.h"
#include "core/Menu.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;
class TDBBaseElement;
class TDBVoucher;
class TMoneyEdit;

// The identity every basic-data dialog answers.
inline constexpr TGUID kBasicEditDialogID = TGUID::literal("{58ED6C3D-DA40-40E0-B47E-E79A6242A27E}");

class TFmBaseEdit : public QDialog {
    Q_OBJECT
public:
    // continueText: the box that asks for another new record after saving.
    TFmBaseEdit(const QString& caption, const QString& continueText, QWidget* parent = nullptr);

    // The IEditUI steps. E_FAIL for a record the dialog does not edit.
    HRESULT SetEditElement(IInterface* element);
    HRESULT SaveToElement(IInterface* element);
    // 0 cancelled, 2 saved, 3 saved and another new record asked for.
    int EditModal();
    int NewModal();

    // The hold mask as the dialog read it (bit i: option i keeps its value).
    quint32 HoldMask() const { return m_holdMask; }

    QCheckBox* cbContinue = nullptr;
    QPushButton* BOption = nullptr;
    QPushButton* BtOK = nullptr;
    QPushButton* BtCancel = nullptr;

protected:
    // The kind's part: the record of the kind the element is, or null.
    virtual IInterface* asRecord(IInterface* element) = 0;
    // A new record takes the kind's new-entry values (hold mask applied).
    virtual void prepareNew(IInterface* record, quint32 holdMask) = 0;
    virtual void showRecord(IInterface* record) = 0;
    virtual void writeRecord(IInterface* record) = 0;
    // False after showing the first refusal at its box.
    virtual bool checkInput() = 0;
    // The checks before the dialog closes with OK: a date box holding a day
    // typed that does not exist (DatesHeld), then the kind's own.
    bool inputHeld();
    // The kind's own items after the hold options (none by default).
    virtual void addHoldMenuItems(TMenuItemDynArray& items) { (void)items; }
    // Where the kind puts its boxes.
    QVBoxLayout* Body() const { return m_body; }
    // A button of the form's own placed right after 确定, with the buttons.
    void addBesideOK(QWidget* button);
    // A one-line box (maxLength 0: any length) and a remarks memo, named.
    QLineEdit* newLineEdit(const char* name, int maxLength = 0);
    QPlainTextEdit* newMemo(const char* name);
    // The refusal of an empty required box: a warning box with the label,
    // the focus on the box. Always false.
    bool refuseEmpty(QWidget* box, const QString& label);
    // A refusal told in a warning box with the dialog's caption, the focus
    // on the box. Always false.
    bool refuseInBox(QWidget* box, const QString& text);
    // A refusal told in a balloon at the box, the focus on the box. Always
    // false.
    bool refuseAt(QWidget* box, const QString& title, const QString& text);
    // True when the money box holds an amount the book stores, or still
    // the amount the record was shown with (a record an earlier build
    // stored with a larger amount keeps it and saves its other fields);
    // else refused at the box (AmountHeld).
    bool amountHeld(TMoneyEdit* box, const QString& caption);
    // The button beside a number box that puts the record's next number
    // (counted on table) into the box.
    QPushButton* newNumberButton(const QString& caption, QLineEdit* box, TDBBaseElement* record, const QString& table);
    // The same with the kind's own numbering (false: no number).
    QPushButton* newNumberButton(const QString& caption, QLineEdit* box, std::function<bool(QString& code)> next);
    // The question asked before the dialog closes without saving, empty
    // when nothing typed would be lost (the default).
    virtual QString unsavedWorkQuestion() { return QString(); }
    // The employee box of a voucher form: the kind's employee names as its
    // list, the given text in the box.
    static void showEmployee(QComboBox* box, TDBVoucher* voucher, const QString& text);
    // The hold options come from this record or voucher (IHoldMenuAble);
    // a kind without them gives none.
    void setWorking(TDBBaseElement* record);
    void setWorking(TDBVoucher* voucher);

    bool eventFilter(QObject* watched, QEvent* event) override;
    // A form with a goods grid takes at least this share of the screen's
    // width and height when first shown: a large screen shows more lines.
    void growWithScreen(double width, double height) { m_screenShare = {width, height}; }

public:
    void setVisible(bool visible) override;
    // Cancel, Escape and the window's close button: asks first when typed
    // work would be lost.
    void reject() override;

private:
    // The boxes keep at least this height when the screen is small; they
    // scroll.
    static constexpr int kBodyMinHeight = 160;

private:
    int runModal(bool newRecord);
    void loadHoldMask();
    void showHoldMenu();
    void tryAccept();

    QVBoxLayout* m_body = nullptr;
    QHBoxLayout* m_buttons = nullptr;
    void setHoldMenu(ComPtr<IContextMenuAble> hold);

    // Counted through its record, which it keeps alive with the dialog.
    ComPtr<IContextMenuAble> m_hold;
    quint32 m_holdMask = 0;
    bool m_fitted = false;
    QSizeF m_screenShare;
};

// The dialog of one record class (answering Itf): finds the record in the
// element handed over.
template <class Record, class Itf>
class TFmRecordEdit : public TFmBaseEdit {
public:
    using TFmBaseEdit::TFmBaseEdit;

protected:
    static Record* of(IInterface* element) { return dynamic_cast<Record*>(query<Itf>(element).get()); }
    IInterface* asRecord(IInterface* element) override
    {
        Record* r = of(element);
        return r ? r->Identity() : nullptr;
    }
};

// A dialog handed out as IEditUI: the record's CreateEditForm makes one
// and the edit cycle holds it for one run.
ComPtr<IInterface> NewEditUI(TFmBaseEdit* form);
