/*
 * Adds the issuing unit's row to the invoice form and carries the unit between box and voucher.
 * Two routes fill the box: its own selection, limited to providers, and the menu, limited to
 * cooperating units; both go through pickUnit(). Showing an invoice resolves its unit or falls
 * back on the book's default provider, and writing stores the unit's id and type together.
 */
#include "vouchers/money/received/FmInInVoice.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "basic/provider/ProviderElement.h"
#include "controls/ElementEdit/ElementEdit.h"

TFmInInVoice::TFmInInVoice(ISqlAccountBookElement* book, QWidget* parent)
    : TFmInvoice(QStringLiteral("进项发票"), book, ComPtr<TInvoiceVoucher>(new TAdvInInVoiceElement), false, parent)
{
    setObjectName(QStringLiteral("FmInInVoice"));
    LOrganElement = new QPushButton(QStringLiteral("出票单位..."), this);
    LOrganElement->setObjectName(QStringLiteral("LOrganElement"));
    EOrganElement = new TElementEdit(this);
    EOrganElement->setObjectName(QStringLiteral("EOrganElement"));
    // A typed name is looked up among the providers on Enter only.
    EOrganElement->SelectFun = [this](const QString& text) { return pickUnit<IProviderElement>(kProviderKindIID, text); };
    connect(LOrganElement, &QPushButton::clicked, EOrganElement, &TElementEdit::SelectElement);
    SpeedButton3 = new QToolButton(this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setArrowType(Qt::DownArrow);
    // The arrow says it drops down: no second indicator beside it.
    SpeedButton3->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    SpeedButton3->setPopupMode(QToolButton::InstantPopup);
    PopupMenu3 = new QMenu(SpeedButton3);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    MenuItem3 = PopupMenu3->addAction(QStringLiteral("其他单位..."));
    MenuItem3->setObjectName(QStringLiteral("MenuItem3"));
    SpeedButton3->setMenu(PopupMenu3);
    connect(MenuItem3, &QAction::triggered, this, [this] {
        // The menu works outside the box's SelectFun, so it binds the unit itself; a refused pick
        // gives null and leaves the box alone.
        if (ComPtr<IInterface> unit = pickUnit<IRefOrganElement>(KindID(TKind::RefOrgans), QString()))
            EOrganElement->SetElement(query<IElement>(unit).get());
    });
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(EOrganElement, 1);
    row->addWidget(SpeedButton3);
    CounterpartForm()->addRow(LOrganElement, row);
    lineUpLeftColumn();
}

// Itf cannot be deduced from the arguments, so each caller names it.
template <class Itf>
ComPtr<IInterface> TFmInInVoice::pickUnit(const TGUID& kind, const QString& text)
{
    ComPtr<IInterface> picked = pick(kind, text);
    if (!query<Itf>(picked)) return nullptr;
    // Once the box holds the unit.
    QTimer::singleShot(0, this, [this] {
        // The zero timer runs this on a later pass of the event loop, after the caller has
        // received the unit, and not at all if the form is gone. Focus that has already left the
        // box is not moved.
        if (EOrganElement->hasFocus()) focusNextChild();
    });
    return picked;
}

void TFmInInVoice::showCounterpart(TInvoiceVoucher* invoice)
{
    ComPtr<IOrganElement> unit = static_cast<TInInVoiceElement*>(invoice)->GetOrgan();
    // A new invoice has no unit yet, as reset clears Organ_IID; the default provider then stands
    // in the box until another is picked.
    if (!unit)
        if (ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(m_book))
            unit = query<IOrganElement>(book->GetDefaultProvider());
    EOrganElement->SetElement(query<IElement>(unit).get());
}

void TFmInInVoice::writeCounterpart(TInvoiceVoucher* w)
{
    ComPtr<IOrganElement> unit = query<IOrganElement>(EOrganElement->Element());
    // An empty box writes nothing, so both fields keep their values.
    if (!unit) return;
    // Id and type are written as a pair, since GetOrgan() takes both to find the record.
    w->SetField(QStringLiteral("Organ_IID"), unit->GetID().toString());
    w->SetField(QStringLiteral("Organ_Type"), unit->GetOrganType());
}
