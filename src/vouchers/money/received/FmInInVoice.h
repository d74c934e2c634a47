#pragma once

// The received invoice's entry form ("进项发票"): the issuing unit is a
// provider ("出票单位...", or a name typed and Enter) or a cooperating unit
// (the menu beside it, "其他单位...").

#include "vouchers/money/invoice/FmInvoice.h"
#include "vouchers/money/received/InInVoice.h"

class QMenu;
class QToolButton;

class TFmInInVoice : public TFmInvoice {
    Q_OBJECT
public:
    explicit TFmInInVoice(ISqlAccountBookElement* book, QWidget* parent = nullptr);

    QPushButton* LOrganElement;
    TElementEdit* EOrganElement;
    QToolButton* SpeedButton3;
    QMenu* PopupMenu3;
    QAction* MenuItem3;

protected:
    void showCounterpart(TInvoiceVoucher* invoice) override;
    void writeCounterpart(TInvoiceVoucher* working) override;
    TElementEdit* counterpartBox() override { return EOrganElement; }
    QString counterpartCaption() override { return QStringLiteral("供货商"); }

private:
    // A pick of the kind's node that answers Itf is bound and the focus
    // moves on; anything else leaves the box as it was.
    template <class Itf>
    ComPtr<IInterface> pickUnit(const TGUID& kind, const QString& text);
};
