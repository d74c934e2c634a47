#pragma once

// The small dialogs that change a saved goods voucher without editing it:
// the settlement price ("价格调整单", shared by the inbound and outbound
// vouchers), the movement kind ("调整入库类型" / "调整出库类型") and the
// outbound voucher's cash settlement (outbound/FmCashSettle.h). Each is
// bound to the voucher's account book and closes with OK only when its
// check passes; a refused check shows a balloon at the control to mend.

#include <functional>

#include <QDialog>

#include "core/Currency.h"
#include "core/Guid.h"
#include "core/Interfaces.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TMoneyEdit;
struct ISqlAccountBookElement;

class TFmVoucherAdjust : public QDialog {
    Q_OBJECT
public:
    explicit TFmVoucherAdjust(QWidget* parent = nullptr);

    void SetAccountBook(ISqlAccountBookElement* book) { m_book = book; }
    ISqlAccountBookElement* GetAccountBook() const { return m_book; }

    // The check "确定" runs; false leaves the dialog open.
    virtual bool Validate() { return true; }

    QPushButton* BtOK = nullptr;
    QPushButton* BtCancel = nullptr;
    // The last refusal shown (tests read it).
    QString LastBalloonTitle, LastBalloonText;
    QWidget* LastBalloonControl = nullptr;

protected:
    // The two buttons at the bottom right of a dialog of the given size.
    void placeButtons(int width, int height);
    bool refuse(QWidget* at, const QString& title, const QString& text);

private:
    ISqlAccountBookElement* m_book = nullptr;
};

// "价格调整单": the current amount, the toggle that opens the new amount
// ("调整结算价格>>" / "调整结算价格为<<"), the new amount and the reason.
class TFmAbjustVrPrice : public TFmVoucherAdjust {
    Q_OBJECT
public:
    explicit TFmAbjustVrPrice(QWidget* parent = nullptr);

    void SetOldPrice(Currency amount);
    Currency GetNewPrice() const;
    QString GetReason() const;
    // An empty reason is refused.
    bool Validate() override;
    // "<user>因<reason>将结算价<old>调整为<new>" with the amounts as shown.
    QString GetAdjustText(const QString& userName) const;
    // The toggle: on copies the old amount into the new one and shows it.
    void SetAdjusting(bool on);

    TMoneyEdit* EOldPrice = nullptr;
    QToolButton* SbAbjustPrice = nullptr;
    TMoneyEdit* ENewPrice = nullptr;
    QPlainTextEdit* EPriceReason = nullptr;

private:
    void updateAction();
};

// The movement-kind dialog: the kind's items in one radio group, item 0
// chosen when shown, and the reason (an empty one is accepted).
class TFmAbjustVrCatalog : public TFmVoucherAdjust {
    Q_OBJECT
public:
    TFmAbjustVrCatalog(const QString& caption, const QString& groupCaption, const QStringList& items, int columns,
                       std::function<TGUID(int)> kindOfItem, QWidget* parent = nullptr);

    // The chosen item's kind; the first item's for no choice.
    TGUID GetCatalogIID() const;
    QString GetReason() const;

    QGroupBox* ECatalog = nullptr;
    QButtonGroup* ECatalogItems = nullptr;
    QPlainTextEdit* EPriceReason = nullptr;

private:
    std::function<TGUID(int)> m_kindOfItem;
};

class TFmAbjustInVrCatalog : public TFmAbjustVrCatalog {
    Q_OBJECT
public:
    explicit TFmAbjustInVrCatalog(QWidget* parent = nullptr);
};

class TFmAbjustOutVrCatalog : public TFmAbjustVrCatalog {
    Q_OBJECT
public:
    explicit TFmAbjustOutVrCatalog(QWidget* parent = nullptr);
};
