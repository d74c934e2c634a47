/*
 * Extends the general goods-voucher form with what an order needs for delivery: consignee,
 * expected date, station and transport style. The constructor builds these controls and places
 * them above the goods grid; shown loads them from a voucher and written stores them back, so a
 * field added to one belongs in the other too. The remaining overrides supply the provider, the
 * line price and the duplicate-number test, the last of which is passed on to TTradeVoucher.
 */
#include "vouchers/goods/order/FmOrder.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "basic/provider/ProviderElement.h"
#include "basic/ware/WareElement.h"
#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "core/MoneyText.h"
#include "product/ZelvoInterfaces.h"
#include "vouchers/VoucherFormParts.h"

namespace {

TGoodsFormKind makeOrderFormKind()
{
    TGoodsFormKind k;
    k.Voucher = OrderKind();
    k.ObjectName = QStringLiteral("FmOrder");
    k.Caption = QStringLiteral("配件订购单");
    k.Heading = QStringLiteral("配件订购单");
    k.ContinueText = QStringLiteral("保存后,继续新增订购单");
    k.DateLabel = QStringLiteral("订购日期");
    k.OrganEditName = QStringLiteral("EProviderElement");
    k.OrganButtonName = QStringLiteral("acSelectProvider");
    k.OrganButtonCaption = QStringLiteral("供货商...");
    k.OrganManagerIID = kProviderKindIID;
    k.OrganMissingTitle = Format(QStringLiteral("%s 不能为空。"), {QStringLiteral("供货商...")});
    k.OrganMissingText = QStringLiteral("\r\n\r\n请双击编辑框中选择录入");
    k.NumberInUseTitle = Format(QStringLiteral("%s 不能为重复。"), {QStringLiteral("单据编号>>")});
    k.NumberInUseText = QStringLiteral("\r\n\r\n提示:在本系统中,已经存在该单据编号");
    k.SavedOnly = true;
    using C = TGoodsFormCheck;
    // Number stands before NumberInUse, so the number itself is checked before the database is
    // searched for it.
    k.Checks = {C::Number, C::NumberInUse, C::Organ, C::Lines};
    return k;
}

const TGoodsFormKind* orderFormKind()
{
    static const TGoodsFormKind kind = makeOrderFormKind();
    return &kind;
}

}  // namespace

TFmOrder::TFmOrder(ISqlAccountBookElement* book, QWidget* parent)
    : TFmGoodsVoucher(orderFormKind(), book, parent), EProviderElement(OrganEdit)
{
    // linePrice below has a single source for the price, so there is no choice of price for this
    // row to show.
    Fields->setRowVisible(LbPriceRate, false);

    ELinkMan_Name = newLineEdit("ELinkMan_Name");
    EAddress = newLineEdit("EAddress");
    ELinkMan_Phone = newLineEdit("ELinkMan_Phone");
    EZIP = newLineEdit("EZIP");
    bSelectCustomer = new QPushButton(QStringLiteral("本单位>>"), this);
    bSelectCustomer->setObjectName(QStringLiteral("bSelectCustomer"));
    bSelectCustomer->setAutoDefault(false);
    connect(bSelectCustomer, &QPushButton::clicked, this, &TFmOrder::FillOwnCompany);
    EPlandate = NewDateEdit(this, "EPlandate");
    EToStation = new QComboBox(this);
    EToStation->setObjectName(QStringLiteral("EToStation"));
    EToStation->setEditable(true);
    ETranportStyle = new QGroupBox(QStringLiteral("运输方式"), this);
    ETranportStyle->setObjectName(QStringLiteral("ETranportStyle"));
    auto* styles = new QHBoxLayout(ETranportStyle);
    ETranportStyleItems = new QButtonGroup(this);
    const QStringList items = OrderTransportStyles();
    // The index serves as the button's ID, and shown selects ID 0, so OrderTransportStyles() must
    // return at least one item.
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], ETranportStyle);
        b->setObjectName(QStringLiteral("ETranportStyle%1").arg(i));
        ETranportStyleItems->addButton(b, i);
        styles->addWidget(b);
    }

    // The consignee block after the date.
    auto* consignee = new QFormLayout;
    auto* name = new QHBoxLayout;
    name->addWidget(ELinkMan_Name, 1);
    name->addWidget(bSelectCustomer);
    consignee->addRow(QStringLiteral("收货人"), name);
    consignee->addRow(QStringLiteral("地址"), EAddress);
    consignee->addRow(QStringLiteral("电话"), ELinkMan_Phone);
    consignee->addRow(QStringLiteral("邮编"), EZIP);
    consignee->addRow(QStringLiteral("预期到货时间"), EPlandate);
    consignee->addRow(QStringLiteral("到站"), EToStation);
    consignee->addRow(ETranportStyle);
    // Inserted at the grid's own position, which pushes the grid down and leaves the block
    // directly above it.
    Body()->insertLayout(Body()->indexOf(DrawGrid1), consignee);
}

void TFmOrder::FillOwnCompany()
{
    ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(m_book);
    ComPtr<IMyCompanyElement> own = book ? book->GetMyCompanyElement() : nullptr;
    // Without a company element the fields keep what they hold. The postcode isn't filled from the
    // company either, so a click on the button leaves a typed one alone.
    if (!own) return;
    ELinkMan_Name->setText(own->GetCompanyName());
    EAddress->setText(own->GetAddress());
    ELinkMan_Phone->setText(own->GetPhone());
}

ComPtr<IElement> TFmOrder::organOf(TGoodsVoucher* v)
{
    auto* order = dynamic_cast<TOrderElement*>(v);
    // A voucher that isn't an order gives no provider.
    return order ? query<IElement>(order->GetProvider()) : nullptr;
}

ComPtr<IInterface> TFmOrder::acceptOrgan(const ComPtr<IInterface>& picked)
{
    // Null turns the choice down; unlike the inbound form, no price label changes with an accepted
    // provider.
    return query<IProviderElement>(picked) ? picked : nullptr;
}

void TFmOrder::shown(TGoodsVoucher* v)
{
    // The name alone decides: with an empty one the whole block is taken from the own company,
    // even if the voucher has an address or phone.
    if (v->Text("Linkman_Name").isEmpty()) {
        FillOwnCompany();
        EZIP->clear();
    } else {
        ELinkMan_Name->setText(v->Text("Linkman_Name"));
        ELinkMan_Phone->setText(v->Text("Linkman_Phone"));
        EAddress->setText(v->Text("Address"));
        EZIP->setText(v->Text("Zip"));
    }
    EPlandate->setDate(DateOfField(v->Field(QStringLiteral("Plandate")).toDateTime()));
    // The list is emptied first, or showing another voucher would add the stations again. The text
    // is set last because filling an empty combo box selects its first item; as the box is
    // editable, a station missing from the list still appears.
    EToStation->clear();
    if (auto* order = dynamic_cast<TOrderElement*>(v)) EToStation->addItems(order->LoadStations());
    EToStation->setCurrentText(v->Text("ToStation"));
    // The style is chosen anew at every opening.
    ETranportStyleItems->button(0)->setChecked(true);
    // Updates of a trade voucher don't write the number, so a change typed for a stored order
    // would be lost.
    ESN->setEnabled(!v->IsStored());
}

void TFmOrder::written(TGoodsVoucher* w)
{
    w->SetField(QStringLiteral("Linkman_Name"), ELinkMan_Name->text());
    w->SetField(QStringLiteral("Linkman_Phone"), ELinkMan_Phone->text());
    w->SetField(QStringLiteral("Address"), EAddress->text());
    w->SetField(QStringLiteral("Zip"), EZIP->text());
    w->SetField(QStringLiteral("Plandate"), FieldOfDate(EPlandate->date()));
    w->SetField(QStringLiteral("ToStation"), EToStation->currentText());
    QAbstractButton* style = ETranportStyleItems->checkedButton();
    // Stores the caption of the style, not its ID, so the order of the styles can change without
    // altering the meaning of saved orders.
    w->SetField(QStringLiteral("TranportStyle"), style ? style->text() : QString());
}

bool TFmOrder::linePrice(IWareElement* ware, Currency& price)
{
    auto* stored = dynamic_cast<TWareElement*>(ware);
    if (!stored) return false;
    // Rounded to two decimals, so a latest price of 12.344 enters the line as 12.34. For a ware of
    // another class the method returns false before this point and leaves price untouched.
    price = RoundMoney(2, stored->GetLastInPrice());
    return true;
}

bool TFmOrder::numberInUse(const QString& sn)
{
    auto* order = dynamic_cast<TTradeVoucher*>(working());
    // NumberInUse also answers true when the query fails, so the number is then treated as taken.
    // A working voucher that is no trade voucher is reported as having no duplicate.
    return order && order->NumberInUse(sn);
}
