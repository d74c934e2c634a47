#include "vouchers/service/settlement/FmSRVAgreement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "basic/cust/CustElement.h"
#include "basic/host/HostModel.h"
#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "interfaces/Program.h"
#include "platform/MsgBox.h"
#include "product/WareSet.h"
#include "product/ZelvoInterfaces.h"
#include "vouchers/VoucherFormParts.h"

namespace {
const QString kRequired = QStringLiteral("必录项");
const QString kCaption = QStringLiteral("维修结算单");
}  // namespace

ComPtr<IInterface> NewSRVAgreementForm(ISqlAccountBookElement* book) { return NewEditUI(new TFmSRVAgreement(book)); }

TFmSRVAgreement::TFmSRVAgreement(ISqlAccountBookElement* book, QWidget* parent)
    : TFmRecordEdit(kCaption, QStringLiteral("保存后,继续新增维修结算单"), parent), m_book(book)
{
    setObjectName(QStringLiteral("FmSRVAgreement"));
    m_working = ComPtr<TSRVAgreementElement>(new TSRVAgreementElement);
    m_working->SetAccountBook(book);

    lbl1 = new QLabel(kCaption, this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    QFont heading = lbl1->font();
    heading.setPointSize(heading.pointSize() + 6);
    heading.setBold(true);
    lbl1->setFont(heading);
    Body()->addWidget(lbl1, 0, Qt::AlignHCenter);

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    auto* top = new QHBoxLayout;
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    top->addLayout(left, 1);
    top->addLayout(right, 1);

    lSn = button("lSn", QStringLiteral("单据编号>>"));
    lSn->setToolTip(QStringLiteral("单击自动生成编号"));
    ESN = newLineEdit("ESN", 50);
    left->addRow(lSn, ESN);
    EVrDate = new QDateEdit(this);
    EVrDate->setObjectName(QStringLiteral("EVrDate"));
    EVrDate->setCalendarPopup(true);
    EVrDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    right->addRow(QStringLiteral("日期"), EVrDate);

    bSelectFactor = button("bSelectFactor", QStringLiteral("客户...   "));
    bSelectFactor->setToolTip(QStringLiteral("单击选择..."));
    ECustElement = new TElementEdit(this);
    ECustElement->setObjectName(QStringLiteral("ECustElement"));
    ECustElement->SelectFun = [this](const QString& text) { return pickCust(text); };
    ECustElement->FindFun = ECustElement->SelectFun;
    connect(bSelectFactor, &QPushButton::clicked, ECustElement, &TElementEdit::SelectElement);
    left->addRow(bSelectFactor, ECustElement);
    ELinkMan_Name = newLineEdit("ELinkMan_Name");
    right->addRow(QStringLiteral("联系人"), ELinkMan_Name);
    ELinkMan_Phone = newLineEdit("ELinkMan_Phone");
    left->addRow(QStringLiteral("联系电话"), ELinkMan_Phone);

    BHost_model_IID = button("BHost_model_IID", QStringLiteral("车型... "));
    EModelElement = new TElementEdit(this);
    EModelElement->setObjectName(QStringLiteral("EModelElement"));
    EModelElement->SelectFun = [this](const QString& text) { return pickModel(text); };
    EModelElement->FindFun = EModelElement->SelectFun;
    connect(BHost_model_IID, &QPushButton::clicked, EModelElement, &TElementEdit::SelectElement);
    right->addRow(BHost_model_IID, EModelElement);
    EHost_serial_number = newLineEdit("EHost_serial_number");
    SpeedButton1 = button("SpeedButton1", QStringLiteral("验证"));
    SpeedButton1->setToolTip(QStringLiteral("验证该主机的合法性"));
    auto* serial = new QHBoxLayout;
    serial->addWidget(EHost_serial_number, 1);
    serial->addWidget(SpeedButton1);
    left->addRow(QStringLiteral("车号"), serial);

    EEmployee_Name = new QComboBox(this);
    EEmployee_Name->setObjectName(QStringLiteral("EEmployee_Name"));
    EEmployee_Name->setEditable(true);
    right->addRow(QStringLiteral("维修人员"), EEmployee_Name);
    EHoursFee = new TMoneyEdit(this);
    EHoursFee->setObjectName(QStringLiteral("EHoursFee"));
    EZeroHoursFee = new QCheckBox(QStringLiteral("工时金额为零"), this);
    EZeroHoursFee->setObjectName(QStringLiteral("EZeroHoursFee"));
    auto* fee = new QHBoxLayout;
    fee->addWidget(EHoursFee, 1);
    fee->addWidget(EZeroHoursFee);
    left->addRow(QStringLiteral("工时金额"), fee);
    ECatalog = new QComboBox(this);
    ECatalog->setObjectName(QStringLiteral("ECatalog"));
    ECatalog->addItems({repair::CategoryCaption(repair::kGeneral), repair::CategoryCaption(repair::kInspection),
                        repair::CategoryCaption(repair::kWarranty)});
    right->addRow(QStringLiteral("维修类型"), ECatalog);
    Body()->addLayout(top);

    Body()->addWidget(new QLabel(QStringLiteral("维修描述："), this));
    ERepairDesc = newMemo("ERepairDesc");
    ERepairDesc->setMaximumHeight(60);
    Body()->addWidget(ERepairDesc);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* sheet = new QVBoxLayout(TabSheet1);
    WarGrid = new TAdvDrawGrid(TabSheet1);
    WarGrid->setObjectName(QStringLiteral("WarGrid"));
    WarGrid->SetShowFoot(true);
    WarGrid->setMinimumSize(640, 200);
    sheet->addWidget(WarGrid);
    Tabsheet2 = new QWidget;
    Tabsheet2->setObjectName(QStringLiteral("Tabsheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("换件清单"));
    PageControl1->addTab(Tabsheet2, QStringLiteral("无换件"));
    Body()->addWidget(PageControl1, 1);

    Body()->addWidget(new QLabel(QStringLiteral("备注"), this));
    EComments = newMemo("EComments");
    EComments->setMaximumHeight(60);
    Body()->addWidget(EComments);
    EIsDraft = new QCheckBox(QStringLiteral("草稿?"), this);
    EIsDraft->setObjectName(QStringLiteral("EIsDraft"));
    Body()->addWidget(EIsDraft);

    SbSave = button("SbSave", QStringLiteral("▼"));
    auto* saveMenu = new QMenu(SbSave);
    saveMenu->addAction(QStringLiteral("存为草稿(&D)"), this, &TFmSRVAgreement::SaveAsDraft);
    saveMenu->addAction(QStringLiteral("单据过帐(&P)"), this, &TFmSRVAgreement::SaveAsPosted);
    SbSave->setMenu(saveMenu);
    Body()->addWidget(SbSave, 0, Qt::AlignRight);
    // OK asks before posting; the draft / post items clear the flag first.
    connect(BtOK, &QPushButton::pressed, this, [this] { m_confirm = true; });

    connect(lSn, &QPushButton::clicked, this, [this] {
        QString sn;
        if (m_working->NewSN(sn) == S_OK) ESN->setText(sn);
    });
    connect(EZeroHoursFee, &QCheckBox::toggled, this, [this](bool zero) {
        if (zero) EHoursFee->SetValue(Currency());
        EHoursFee->setEnabled(!zero);
    });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        if (!VerifyHost()) return;
        // The host's current intake card names its customer and contact.
        ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(m_book);
        ComPtr<IHostElement> host = m_working->GetHost();
        ComPtr<IHostInCardElement> card = host ? query<IHostInCardElement>(host->GetCurrentInCard()) : nullptr;
        if (card) {
            if (ComPtr<IElement> cust = query<IElement>(card->GetCust())) ECustElement->SetElement(cust.get());
            ELinkMan_Name->setText(card->GetCustLinkManName());
            ELinkMan_Phone->setText(card->GetCustLinkManPhone());
        }
        if (IProgram* p = Program()) p->MessageBox(QStringLiteral("该主机信息正确"), kCaption, MB_ICONINFORMATION);
    });
    setWindowModality(Qt::ApplicationModal);
}

TFmSRVAgreement::~TFmSRVAgreement()
{
    if (m_working) m_working->SetAccountBook(nullptr);
}

void TFmSRVAgreement::SaveAsDraft()
{
    EIsDraft->setChecked(true);
    m_confirm = false;
    if (checkInput()) accept();
}

void TFmSRVAgreement::SaveAsPosted()
{
    EIsDraft->setChecked(false);
    m_confirm = false;
    if (checkInput()) accept();
}

ComPtr<IInterface> TFmSRVAgreement::pickCust(const QString& text)
{
    ComPtr<IInterface> picked = PickFromKind(m_book.get(), kCustKindIID, text);
    return query<ICustElement>(picked) ? picked : nullptr;
}

ComPtr<IInterface> TFmSRVAgreement::pickModel(const QString& text)
{
    ComPtr<IInterface> picked = PickFromKind(m_book.get(), kModelKindIID, text);
    return query<IElement>(picked) ? picked : nullptr;
}

bool TFmSRVAgreement::partsPage() const { return PageControl1->currentWidget() == TabSheet1; }

// A new settlement: the held options (the defaults while none are held).
void TFmSRVAgreement::prepareNew(IInterface* record, quint32 holdMask)
{
    TSRVAgreementElement* v = of(record);
    if (!holdMask)
        for (int i = 0; i < v->GetHoldCount(); ++i)
            if (v->GetHoldDefault(i)) holdMask |= 1u << i;
    v->ResetForNew(holdMask);
}

void TFmSRVAgreement::showRecord(IInterface* element)
{
    TSRVAgreementElement* v = of(element);
    ESN->setText(v->GetSN());
    EVrDate->setDate(toQDateTime(v->GetVrDate()).date());
    EComments->setPlainText(v->GetComments());
    ERepairDesc->setPlainText(v->Text("RepairDesc"));
    if (ComPtr<IElement> cust = query<IElement>(v->GetCust())) ECustElement->SetElement(cust.get());
    else ECustElement->Clear();
    ELinkMan_Name->setText(v->Text("Cust_Linkman_Name"));
    ELinkMan_Phone->setText(v->Text("Cust_Linkman_Phone"));
    EHoursFee->SetValue(v->Money("HoursFee"));
    ECatalog->setCurrentIndex(repair::ItemOfCategory(v->Guid("CatalogIID")));
    EEmployee_Name->clear();
    EEmployee_Name->addItems(v->LoadEmployeeNames());
    EEmployee_Name->setEditText(v->Text("EmployeeName"));
    if (ComPtr<IElement> model = v->GetHostModel()) {
        EModelElement->SetElement(model.get());
        EHost_serial_number->setText(v->GetHostSerialNo());
    } else {
        EModelElement->Clear();
        EHost_serial_number->clear();
    }
    m_lines = v->CreateEditRowset();
    if (ComPtr<IRowSet> rows = query<IRowSet>(m_lines)) {
        rows->AddNewRow();
        WarGrid->SetRowSet(rows.get());
    }
    v->CopyTo(m_working.get());
    ESN->setFocus();
}

void TFmSRVAgreement::writeRecord(IInterface* element)
{
    TSRVAgreementElement* v = of(element);
    TSRVAgreementElement* w = m_working.get();
    WarGrid->PostEditor();
    w->SetField(QStringLiteral("Status"), EIsDraft->isChecked() ? -1 : 0);
    w->SetField(QStringLiteral("Comments"), EComments->toPlainText());
    w->SetField(QStringLiteral("SN"), ESN->text());
    w->SetField(QStringLiteral("VrDate"), fromQDateTime(EVrDate->date().startOfDay()));
    w->SetField(QStringLiteral("Cust_IID"), ECustElement->GetElementID().toString());
    w->SetField(QStringLiteral("Cust_Linkman_Name"), ELinkMan_Name->text());
    w->SetField(QStringLiteral("Cust_Linkman_Phone"), ELinkMan_Phone->text());
    w->SetField(QStringLiteral("EmployeeName"), EEmployee_Name->currentText());
    w->SetField(QStringLiteral("RepairDesc"), ERepairDesc->toPlainText());
    w->SetField(QStringLiteral("HoursFee"), EHoursFee->Value());
    w->SetField(QStringLiteral("CatalogIID"), repair::CategoryOfItem(ECatalog->currentIndex()).toString());
    auto* set = dynamic_cast<TWareSet*>(m_lines.get());
    if (!partsPage() || !set) {
        w->SetField(QStringLiteral("WareSetXML"), QString());
        w->SetField(QStringLiteral("WareNumber"), Currency());
        w->SetField(QStringLiteral("WareSetSummary"), kNoPartsSummary);
        w->SetField(QStringLiteral("WareAmount"), Currency());
        w->SetField(QStringLiteral("WaresetLineCnt"), 0);
    } else {
        w->SetField(QStringLiteral("WareSetXML"), set->GetXmlText());
        w->SetField(QStringLiteral("WareNumber"), m_lines->GetTotalQuantity());
        w->SetField(QStringLiteral("WareSetSummary"), set->GetDescription());
        w->SetField(QStringLiteral("WareAmount"), m_lines->GetTotal());
        w->SetField(QStringLiteral("WaresetLineCnt"), m_lines->GetUsedRowCount());
    }
    w->CopyTo(v);
}

bool TFmSRVAgreement::balloon(QWidget* control, const QString& title, const QString& text)
{
    LastBalloonControl = control;
    LastBalloonTitle = title;
    LastBalloonText = text;
    if (IProgram* p = Program()) p->ShowBalloon(control, title, text);
    control->setFocus();
    return false;
}

bool TFmSRVAgreement::VerifyHost()
{
    if (!EModelElement->HasElement())
        return balloon(EModelElement, QStringLiteral("请选择主机型号。"), QStringLiteral("请选择主机型号。"));
    const QString serial = EHost_serial_number->text().trimmed();
    if (serial.isEmpty())
        return balloon(EHost_serial_number, QStringLiteral("请输入主机号。"), QStringLiteral("请输入主机号。"));
    ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(m_book);
    ComPtr<IUniqueObject> host =
        book ? query<IUniqueObject>(book->FindHost(EModelElement->GetElementID(), serial)) : nullptr;
    if (!host)
        return balloon(EHost_serial_number, QStringLiteral("确认主机入库"),
                       Format(QStringLiteral("系统发现该主机%s %s信息没有入库。\r\n\r\n"), {EModelElement->text(), serial}));
    m_working->SetField(QStringLiteral("Host_IID"), host->GetID().toString());
    return true;
}

bool TFmSRVAgreement::checkInput()
{
    WarGrid->PostEditor();
    if (ESN->text().trimmed().isEmpty())
        return balloon(ESN, kRequired,
                       Format(QStringLiteral("[%s]不能为空。\r\n点击 单据编号>> 标签按钮可自动生成编号。"),
                              {QStringLiteral("单据编号")}));
    if (!ECustElement->HasElement()) return balloon(ECustElement, kRequired, QStringLiteral("客户 不能为空。"));
    if (!VerifyHost()) return false;
    if (!EZeroHoursFee->isChecked() && EHoursFee->Value().raw() == 0)
        return balloon(EHoursFee, kRequired, QStringLiteral("工时费不能为零"));
    int col = 0, row = 0;
    QString message;
    if (partsPage() && (!m_lines || !m_lines->Validate(col, row, message))) {
        const QString title = QStringLiteral("数据无效"), text = QStringLiteral("配件清单无条目或配件数量为0");
        LastBalloonControl = WarGrid;
        LastBalloonTitle = title;
        LastBalloonText = text;
        return RefuseAtCell(WarGrid, col, row, title, text);
    }
    if (!EIsDraft->isChecked() && m_confirm) {
        IProgram* p = Program();
        const int answer =
            p ? p->MessageBox(QStringLiteral("确认过账维修结算单。\r\n\r\n提示:在本系统中,单据一旦过账将不能再编辑\r\n"
                                             "若不能确定该单据的准确性，建议将其保存为草稿"),
                              kCaption, MB_OKCANCEL | MB_ICONWARNING)
              : IDCANCEL;
        if (answer != IDOK) {
            EIsDraft->setFocus();
            return false;
        }
    }
    return true;
}
