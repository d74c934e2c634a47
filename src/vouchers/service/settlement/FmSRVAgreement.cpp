/*
 * Adapts the shared goods voucher form to the repair settlement. makeAgreementFormKind sets
 * captions, categories and save checks, and the constructor rearranges the shared layout and adds
 * the settlement's own boxes. After that the base form drives the class through its overrides:
 * shown fills the boxes from a voucher, kindFieldsPass tests them and written puts them into a
 * voucher. The host takes a path of its own, since only VerifyHost writes Host_IID to the working
 * copy, both from the verify button and during the save checks.
 */
#include "vouchers/service/settlement/FmSRVAgreement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "basic/cust/CustElement.h"
#include "basic/host/HostModel.h"
#include "basic/ware/WareElement.h"
#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "core/WindowHelpers.h"
#include "core/Format.h"
#include "interfaces/Program.h"
#include "platform/MsgBox.h"
#include "product/ZelvoInterfaces.h"
#include "vouchers/VoucherFormParts.h"

namespace {

const QString kAgreementRequired = QStringLiteral("必录项");
const QString kCaption = QStringLiteral("维修结算单");

TGoodsFormKind makeAgreementFormKind()
{
    TGoodsFormKind k;
    k.Voucher = SRVAgreementKind();
    k.ObjectName = QStringLiteral("FmSRVAgreement");
    k.Caption = kCaption;
    k.ContinueText = QStringLiteral("保存后,继续新增维修结算单");
    k.ContinueMenu = CustomerFormContinueMenu();
    k.NumberButtonName = QStringLiteral("lSn");
    k.DraftBoxName = QStringLiteral("EIsDraft");
    k.DateLabel = QStringLiteral("日期");
    k.CatalogLabel = QStringLiteral("维修类型");
    // The captions must stand in the same order as the category table behind CategoryOfItem and
    // ItemOfCategory, because those two translate between box and voucher by position alone. Item
    // 1, for example, has to be the inspection.
    for (const TGUID& c : {repair::kGeneral, repair::kInspection, repair::kWarranty})
        k.CatalogCaptions << repair::CategoryCaption(c);
    k.CatalogOfItem = repair::CategoryOfItem;
    k.ItemOfCatalog = repair::ItemOfCategory;
    k.OrganEditName = QStringLiteral("ECustElement");
    k.OrganButtonName = QStringLiteral("bSelectFactor");
    k.OrganButtonCaption = QStringLiteral("客户...   ");
    k.OrganManagerIID = kCustKindIID;
    k.OrganMissingText = Format(QStringLiteral("%s 不能为空。"), {QStringLiteral("客户")});
    k.ConfirmText = QStringLiteral("确认过账维修结算单。\r\n\r\n提示:在本系统中,单据一旦过账将不能再编辑\r\n"
                                   "若不能确定该单据的准确性，建议将其保存为草稿");
    k.ConfirmCaption = kCaption;
    using C = TGoodsFormCheck;
    // No store room (a settlement moves no stock) and no rules over the
    // parts: the outbound voucher generated from it has them.
    k.Checks = {C::Number, C::Organ, C::KindFields, C::Lines, C::Confirm};
    return k;
}

// One description serves every form. It is built when the first form opens, and building it also
// calls SRVAgreementKind, so the voucher kind is ready by then.
const TGoodsFormKind* agreementFormKind()
{
    static const TGoodsFormKind kind = makeAgreementFormKind();
    return &kind;
}

}  // namespace

ComPtr<IInterface> NewSRVAgreementForm(ISqlAccountBookElement* book) { return NewGoodsEditUI(new TFmSRVAgreement(book)); }

// The base constructor has run before these members are set, so they can copy the pointers of the
// boxes it made. They are second names for the same widgets: ECustElement and OrganEdit are one
// box, as are WarGrid and DrawGrid1.
TFmSRVAgreement::TFmSRVAgreement(ISqlAccountBookElement* book, QWidget* parent)
    : TFmGoodsVoucher(agreementFormKind(), book, parent), ECustElement(OrganEdit), bSelectFactor(OrganButton), lSn(Lsn),
      EIsDraft(EisDraft), WarGrid(DrawGrid1)
{
    lbl1 = new QLabel(kCaption, this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    QFont heading = lbl1->font();
    heading.setPointSize(heading.pointSize() + 6);
    heading.setBold(true);
    lbl1->setFont(heading);
    Body()->insertWidget(0, lbl1, 0, Qt::AlignHCenter);

    // No price rule (the parts keep their own prices) and no store room.
    Fields->setRowVisible(LbPriceRate, false);
    Fields->setRowVisible(EStoreRoomElement, false);
    // The row's label is changed only if it really is a QLabel; the cast gives null for a row
    // without one or with another widget in its place.
    if (auto* label = qobject_cast<QLabel*>(Fields->labelForField(EEmployee_Name)))
        label->setText(QStringLiteral("维修人员"));

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Inside a dialog Qt makes push buttons auto-default, so Enter in a text box could press
        // one of them. Turning that off keeps Enter from opening the model list or starting a
        // verification.
        b->setAutoDefault(false);
        return b;
    };
    ELinkMan_Name = newLineEdit("ELinkMan_Name");
    // Rows 2 to 5 are inserted in rising order, each position counting those already added. Rows
    // hidden above stay in the layout and keep their place, so they count too.
    Fields->insertRow(2, QStringLiteral("联系人"), ELinkMan_Name);
    ELinkMan_Phone = newLineEdit("ELinkMan_Phone");
    Fields->insertRow(3, QStringLiteral("联系电话"), ELinkMan_Phone);
    BHost_model_IID = button("BHost_model_IID", QStringLiteral("车型... "));
    EModelElement = new TElementEdit(this);
    EModelElement->setObjectName(QStringLiteral("EModelElement"));
    EModelElement->SelectFun = [this](const QString& text) { return pickModel(text); };
    // Copies the function just assigned, so it has to follow that line. Typing a text and pressing
    // the button then both end in pickModel.
    EModelElement->FindFun = EModelElement->SelectFun;
    connect(BHost_model_IID, &QPushButton::clicked, EModelElement, &TElementEdit::SelectElement);
    Fields->insertRow(4, BHost_model_IID, EModelElement);
    EHost_serial_number = newLineEdit("EHost_serial_number");
    FitMachineNumber(EHost_serial_number);
    SpeedButton1 = button("SpeedButton1", QStringLiteral("验证"));
    SpeedButton1->setToolTip(QStringLiteral("验证该主机的合法性"));
    auto* serial = new QHBoxLayout;
    serial->addWidget(EHost_serial_number, 1);
    serial->addWidget(SpeedButton1);
    Fields->insertRow(5, QStringLiteral("车号"), serial);
    EHoursFee = new TMoneyEdit(this);
    EHoursFee->setObjectName(QStringLiteral("EHoursFee"));
    EZeroHoursFee = new QCheckBox(QStringLiteral("工时金额为零"), this);
    EZeroHoursFee->setObjectName(QStringLiteral("EZeroHoursFee"));
    auto* fee = new QHBoxLayout;
    fee->addWidget(EHoursFee, 1);
    fee->addWidget(EZeroHoursFee);
    Fields->addRow(QStringLiteral("工时金额"), fee);

    // The description above the parts; the parts grid on the first of two
    // pages, the second saving none.
    const int gridAt = Body()->indexOf(DrawGrid1);
    // Takes the grid out of the layout without deleting it. Its old position is reused: with the
    // grid at 3, the label goes to 3, the description to 4 and the pages to 5.
    Body()->removeWidget(DrawGrid1);
    Body()->insertWidget(gridAt, new QLabel(QStringLiteral("维修描述："), this));
    ERepairDesc = newMemo("ERepairDesc");
    ERepairDesc->setMaximumHeight(60);
    Body()->insertWidget(gridAt + 1, ERepairDesc);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Both pages are created without a parent; addTab below hands them to the tab widget, which
    // then owns them.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* sheet = new QVBoxLayout(TabSheet1);
    DrawGrid1->setObjectName(QStringLiteral("WarGrid"));
    DrawGrid1->setMinimumSize(640, 200);
    sheet->addWidget(DrawGrid1);
    Tabsheet2 = new QWidget;
    Tabsheet2->setObjectName(QStringLiteral("Tabsheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("换件清单"));
    PageControl1->addTab(Tabsheet2, QStringLiteral("无换件"));
    Body()->insertWidget(gridAt + 2, PageControl1, 1);
    EComments->setMaximumHeight(60);

    // Ticking the box sets the fee to zero and locks it. Clearing it only unlocks the fee, and the
    // earlier amount does not come back.
    connect(EZeroHoursFee, &QCheckBox::toggled, this, [this](bool zero) {
        if (zero) EHoursFee->SetValue(Currency());
        EHoursFee->setEnabled(!zero);
    });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        if (!VerifyHost()) return;
        // The host's current intake card names its customer and contact.
        ComPtr<IHostElement> host = static_cast<TSRVAgreementElement*>(working())->GetHost();
        // The host was read from the working copy, where VerifyHost has just stored its ID.
        // Without a current card the customer and contact boxes keep what they hold; with one, the
        // contact is replaced even if it was typed by hand.
        ComPtr<IHostInCardElement> card = host ? query<IHostInCardElement>(host->GetCurrentInCard()) : nullptr;
        if (card) {
            if (ComPtr<IElement> cust = query<IElement>(card->GetCust())) ECustElement->SetElement(cust.get());
            ELinkMan_Name->setText(card->GetCustLinkManName());
            ELinkMan_Phone->setText(card->GetCustLinkManPhone());
        }
        if (IProgram* p = Program()) p->MessageBox(QStringLiteral("该主机信息正确"), kCaption, MB_ICONINFORMATION);
    });
}

// Gives null for a voucher that is not a settlement, and for a settlement without a customer.
ComPtr<IElement> TFmSRVAgreement::organOf(TGoodsVoucher* voucher)
{
    auto* v = dynamic_cast<TSRVAgreementElement*>(voucher);
    return v ? query<IElement>(v->GetCust()) : nullptr;
}

// Lets only customers through; anything else picked becomes null.
ComPtr<IInterface> TFmSRVAgreement::acceptOrgan(const ComPtr<IInterface>& picked)
{
    return query<ICustElement>(picked) ? picked : nullptr;
}

ComPtr<IInterface> TFmSRVAgreement::pickModel(const QString& text)
{
    ComPtr<IInterface> picked = PickFromKind(m_book.get(), kModelKindIID, text);
    return query<IElement>(picked) ? picked : nullptr;
}

// Without a part it returns false and leaves price untouched. The customer's price needs both a
// chosen customer and a part of class TWareElement; any other part falls back to its out price.
bool TFmSRVAgreement::linePrice(IWareElement* ware, Currency& price)
{
    if (!ware) return false;
    auto* priced = dynamic_cast<TWareElement*>(ware);
    price = priced && OrganEdit->HasElement() ? priced->GetCustPrice(OrganEdit->GetElementID()) : ware->GetOutPrice();
    return true;
}

// The open page is the choice itself: parts count only while 换件清单 is in front, even if the grid
// behind the other page still has lines.
bool TFmSRVAgreement::linesUsed() const { return PageControl1->currentWidget() == TabSheet1; }

void TFmSRVAgreement::shown(TGoodsVoucher* voucher)
{
    auto* v = static_cast<TSRVAgreementElement*>(voucher);
    ERepairDesc->setPlainText(v->Text("RepairDesc"));
    ELinkMan_Name->setText(v->Text("Cust_Linkman_Name"));
    ELinkMan_Phone->setText(v->Text("Cust_Linkman_Phone"));
    EHoursFee->SetValue(v->Money("HoursFee"));
    // The machine number is shown only together with a model. Otherwise both boxes are cleared, so
    // that nothing of the voucher shown before remains.
    if (ComPtr<IElement> model = v->GetHostModel()) {
        EModelElement->SetElement(model.get());
        EHost_serial_number->setText(v->GetHostSerialNo());
    } else {
        EModelElement->Clear();
        EHost_serial_number->clear();
    }
}

// Leaves the host out, since VerifyHost stores it.
void TFmSRVAgreement::written(TGoodsVoucher* w)
{
    w->SetField(QStringLiteral("Cust_Linkman_Name"), ELinkMan_Name->text());
    w->SetField(QStringLiteral("Cust_Linkman_Phone"), ELinkMan_Phone->text());
    w->SetField(QStringLiteral("RepairDesc"), ERepairDesc->toPlainText());
    w->SetField(QStringLiteral("HoursFee"), EHoursFee->Value());
    if (linesUsed()) return;
    // Empties every parts column, so lines left in the grid are not saved. With parts of 350 in
    // the grid and a fee of 200, the voucher keeps the fee and a parts amount of 0, and its total
    // is 200.
    w->SetField(QStringLiteral("WareSetXML"), QString());
    w->SetField(QStringLiteral("WareNumber"), Currency());
    w->SetField(QStringLiteral("WareSetSummary"), kNoPartsSummary);
    w->SetField(QStringLiteral("WareAmountbeforeDiscount"), Currency());
    w->SetField(QStringLiteral("WareAmount"), Currency());
    w->SetField(QStringLiteral("WaresetLineCnt"), 0);
}

bool TFmSRVAgreement::VerifyHost()
{
    if (!EModelElement->HasElement())
        return balloon(EModelElement, QStringLiteral("请选择主机型号。"), QStringLiteral("请选择主机型号。"));
    // The number is trimmed before the lookup, so blanks around it neither pass for a number nor
    // hide a host on record.
    const QString serial = EHost_serial_number->text().trimmed();
    if (serial.isEmpty())
        return balloon(EHost_serial_number, QStringLiteral("请输入主机号。"), QStringLiteral("请输入主机号。"));
    ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(m_book);
    ComPtr<IUniqueObject> host =
        book ? query<IUniqueObject>(book->FindHost(EModelElement->GetElementID(), serial)) : nullptr;
    // A book that does not offer the lookup ends here as well, with the same message as an unknown
    // machine.
    if (!host)
        return balloon(EHost_serial_number, QStringLiteral("确认主机入库"),
                       Format(QStringLiteral("系统发现该主机%s %s信息没有入库。\r\n\r\n"), {EModelElement->text(), serial}));
    // Reached only with a host found; a refusal above leaves the Host_IID of the working copy as
    // it was.
    working()->SetField(QStringLiteral("Host_IID"), host->GetID().toString());
    return true;
}

// Looks the host up again even if the button was pressed before, because model or number may have
// changed since. This also makes sure Host_IID matches the boxes at the time of saving.
bool TFmSRVAgreement::kindFieldsPass()
{
    if (!VerifyHost()) return false;
    const auto refuse = [this](QWidget* at, const QString& title, const QString& text) { return balloon(at, title, text); };
    // The ticked box skips both fee tests. A fee of 0 is thus refused with the box clear and
    // accepted with it ticked.
    if (!EZeroHoursFee->isChecked() && !AmountHeld(EHoursFee, QStringLiteral("工时金额"), refuse)) return false;
    if (!EZeroHoursFee->isChecked() && EHoursFee->Value().raw() == 0)
        return balloon(EHoursFee, kAgreementRequired, QStringLiteral("工时费不能为零"));
    return true;
}
