#include "vouchers/goods/inbound/FmInStoreRoom.h"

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

#include "basic/provider/ProviderElement.h"
#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "interfaces/Program.h"
#include "platform/MsgBox.h"
#include "product/WareSet.h"
#include "product/ZelvoAccount.h"
#include "product/ZelvoInterfaces.h"
#include "vouchers/VoucherFormParts.h"
#include "vouchers/goods/MovementKinds.h"

namespace {
const QString kRequired = QStringLiteral("必录项");
}

TFmInStoreRoom::TFmInStoreRoom(ISqlAccountBookElement* book, QWidget* parent)
    : TFmRecordEdit(QStringLiteral("配件入库单"), QStringLiteral("保存后,继续新增入库单"), parent), m_book(book)
{
    setObjectName(QStringLiteral("FmInStoreRoom"));
    m_working = ComPtr<TInStoreRoomElement>(new TInStoreRoomElement);
    m_working->SetAccountBook(book);

    auto* form = new QFormLayout;
    ESN = newLineEdit("ESN", 50);
    Lsn = new QPushButton(QStringLiteral("单据编号>>"), this);
    Lsn->setObjectName(QStringLiteral("Lsn"));
    Lsn->setToolTip(QStringLiteral("单击自动生成编号"));
    Lsn->setAutoDefault(false);
    form->addRow(Lsn, ESN);
    EVrDate = new QDateEdit(this);
    EVrDate->setObjectName(QStringLiteral("EVrDate"));
    EVrDate->setCalendarPopup(true);
    EVrDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    form->addRow(QStringLiteral("入库日期"), EVrDate);
    EProviderElement = new TElementEdit(this);
    EProviderElement->setObjectName(QStringLiteral("EProviderElement"));
    EProviderElement->SelectFun = [this](const QString& text) { return pickProvider(text); };
    EProviderElement->FindFun = EProviderElement->SelectFun;
    bSelectProvider = new QPushButton(QStringLiteral("供货商...  "), this);
    bSelectProvider->setObjectName(QStringLiteral("bSelectProvider"));
    bSelectProvider->setAutoDefault(false);
    connect(bSelectProvider, &QPushButton::clicked, EProviderElement, &TElementEdit::SelectElement);
    form->addRow(bSelectProvider, EProviderElement);
    EStoreRoomElement = new TElmentListCombo(this);
    EStoreRoomElement->setObjectName(QStringLiteral("EStoreRoomElement"));
    form->addRow(QStringLiteral("库房"), EStoreRoomElement);
    ECatalog = new QComboBox(this);
    ECatalog->setObjectName(QStringLiteral("ECatalog"));
    ECatalog->addItems(InboundCatalogCaptions());
    form->addRow(QStringLiteral("入库类别"), ECatalog);
    EEmployee_Name = new QComboBox(this);
    EEmployee_Name->setObjectName(QStringLiteral("EEmployee_Name"));
    EEmployee_Name->setEditable(true);
    EEmployee_Name->lineEdit()->setMaxLength(50);
    form->addRow(QStringLiteral("经办人"), EEmployee_Name);
    Body()->addLayout(form);

    DrawGrid1 = new TAdvDrawGrid(this);
    DrawGrid1->setObjectName(QStringLiteral("DrawGrid1"));
    DrawGrid1->SetShowFoot(true);
    DrawGrid1->setMinimumSize(640, 240);
    Body()->addWidget(DrawGrid1, 1);
    LbPriceRate = new QLabel(QStringLiteral("单价=参考进价"), this);
    LbPriceRate->setObjectName(QStringLiteral("LbPriceRate"));
    Body()->addWidget(LbPriceRate);
    Body()->addWidget(new QLabel(QStringLiteral("备注"), this));
    EComments = newMemo("EComments");
    Body()->addWidget(EComments);
    EisDraft = new QCheckBox(QStringLiteral("草稿?"), this);
    EisDraft->setObjectName(QStringLiteral("EisDraft"));
    Body()->addWidget(EisDraft);

    // The draft / post choices save without asking.
    SbSave = new QPushButton(QStringLiteral("▼"), this);
    SbSave->setObjectName(QStringLiteral("SbSave"));
    SbSave->setAutoDefault(false);
    auto* saveMenu = new QMenu(SbSave);
    saveMenu->addAction(QStringLiteral("存为草稿(&D)"), this, &TFmInStoreRoom::SaveAsDraft);
    saveMenu->addAction(QStringLiteral("单据过帐(&P)"), this, &TFmInStoreRoom::SaveAsPosted);
    SbSave->setMenu(saveMenu);
    Body()->addWidget(SbSave, 0, Qt::AlignRight);
    // OK asks before posting; the draft / post items clear the flag first.
    connect(BtOK, &QPushButton::pressed, this, [this] { m_confirm = true; });

    connect(Lsn, &QPushButton::clicked, this, [this] {
        QString sn;
        if (m_working->NewSN(sn) == S_OK) ESN->setText(sn);
    });
    setWindowModality(Qt::ApplicationModal);
}

TFmInStoreRoom::~TFmInStoreRoom()
{
    if (m_working) m_working->SetAccountBook(nullptr);
}

void TFmInStoreRoom::SaveAsDraft()
{
    EisDraft->setChecked(true);
    m_confirm = false;
    if (checkInput()) accept();
}

void TFmInStoreRoom::SaveAsPosted()
{
    EisDraft->setChecked(false);
    m_confirm = false;
    if (checkInput()) accept();
}

ComPtr<IInterface> TFmInStoreRoom::pickProvider(const QString& text)
{
    IProgram* program = Program();
    ComPtr<IInterface> manager = m_book ? m_book->ResolvePath(kProviderKindIID.toString()) : nullptr;
    ComPtr<IInterface> picked = program && manager ? program->SelectElement(manager.get(), text) : nullptr;
    if (!query<IProviderElement>(picked)) return nullptr;
    LbPriceRate->setText(QStringLiteral("单价=最新进价"));
    return picked;
}

// A new voucher: the kind's keep-value defaults (a fresh number among them).
void TFmInStoreRoom::prepareNew(IInterface* record, quint32 holdMask)
{
    TInStoreRoomElement* v = of(record);
    if (!holdMask)
        for (int i = 0; i < v->GetHoldCount(); ++i)
            if (v->GetHoldDefault(i)) holdMask |= 1u << i;
    v->ResetForNext(holdMask);
}

void TFmInStoreRoom::showRecord(IInterface* element)
{
    TInStoreRoomElement* v = of(element);
    if (v->GetStatus() == -1) EisDraft->setChecked(true);
    ESN->setText(v->GetSN());
    EVrDate->setDate(toQDateTime(v->GetVrDate()).date());
    EComments->setPlainText(v->GetComments());

    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(m_book);
    ComPtr<IProviderElement> provider;
    if (zelvo && !v->Guid("Provider_IID").isNull()) provider = zelvo->GetProvider(v->Guid("Provider_IID"));
    if (!provider && zelvo) provider = zelvo->GetDefaultProvider();
    if (ComPtr<IElement> e = query<IElement>(provider)) EProviderElement->SetElement(e.get());
    else EProviderElement->Clear();

    ComPtr<IZelvoAccountElement> user =
        query<IZelvoAccountElement>(m_book ? m_book->GetCurrentUser() : ComPtr<IAccountElement>());
    // The book's list is read first: the account's range is taken from it.
    if (zelvo) zelvo->GetStoreRooms();
    ComPtr<IInterfaceList> rooms = user ? user->GetStoreRooms() : nullptr;
    EStoreRoomElement->SetElements(rooms.get());
    const TGUID room = v->Guid("StoreRoomIID");
    EStoreRoomElement->setCurrentIndex(EStoreRoomElement->count() ? 0 : -1);
    if (!room.isNull()) EStoreRoomElement->SelectByID(room);

    ECatalog->setCurrentIndex(InboundItemOfCatalog(v->Guid("CatalogIID")));
    EEmployee_Name->setEditText(v->Text("EmployeeName"));

    m_lines = v->CreateEditRowset();
    if (ComPtr<IRowSet> rows = query<IRowSet>(m_lines)) {
        rows->AddNewRow();
        DrawGrid1->SetRowSet(rows.get());
    }
    v->CopyTo(m_working.get());
    ESN->setFocus();
}

void TFmInStoreRoom::writeRecord(IInterface* element)
{
    TInStoreRoomElement* v = of(element);
    TInStoreRoomElement* w = m_working.get();
    DrawGrid1->PostEditor();
    w->SetField(QStringLiteral("Status"), EisDraft->isChecked() ? -1 : 0);
    w->SetField(QStringLiteral("Comments"), EComments->toPlainText());
    w->SetField(QStringLiteral("SN"), ESN->text());
    w->SetField(QStringLiteral("VrDate"), fromQDateTime(EVrDate->date().startOfDay()));
    w->SetField(QStringLiteral("Provider_IID"), EProviderElement->GetElementID().toString());
    w->SetField(QStringLiteral("StoreRoomIID"), EStoreRoomElement->GetSelectedID().toString());
    w->SetField(QStringLiteral("CatalogIID"), InboundCatalogOfItem(ECatalog->currentIndex()).toString());
    w->SetField(QStringLiteral("EmployeeName"), EEmployee_Name->currentText());
    auto* set = dynamic_cast<TWareSet*>(m_lines.get());
    const Currency total = m_lines ? m_lines->GetTotal() : Currency();
    w->SetField(QStringLiteral("WareSetXML"), set ? set->GetXmlText() : QString());
    w->SetField(QStringLiteral("WareSetSummary"), set ? set->GetDescription() : QString());
    w->SetField(QStringLiteral("WareAmountbeforeDiscount"), total);
    w->SetField(QStringLiteral("WareAmount"), total);
    w->SetField(QStringLiteral("WareNumber"), m_lines ? m_lines->GetTotalQuantity() : Currency());
    w->SetField(QStringLiteral("WaresetLineCnt"), m_lines ? m_lines->GetUsedRowCount() : 0);
    w->SetField(QStringLiteral("FirstPayed"), Currency());
    w->CopyTo(v);
}

bool TFmInStoreRoom::balloon(QWidget* control, const QString& title, const QString& text)
{
    LastBalloonControl = control;
    LastBalloonTitle = title;
    LastBalloonText = text;
    if (IProgram* p = Program()) p->ShowBalloon(control, title, text);
    control->setFocus();
    return false;
}

bool TFmInStoreRoom::checkInput()
{
    DrawGrid1->PostEditor();
    if (ESN->text().trimmed().isEmpty())
        return balloon(ESN, kRequired,
                       Format(QStringLiteral("[%s]不能为空。\r\n点击 单据编号>> 标签按钮可自动生成编号。"),
                              {QStringLiteral("单据编号")}));
    if (!EProviderElement->HasElement())
        return balloon(EProviderElement, kRequired,
                       Format(QStringLiteral("[%s]不能为空。\r\n点击 %s... 标签按钮可进行选择输入。"),
                              {QStringLiteral("供货商"), QStringLiteral("供货商")}));
    ComPtr<IZelvoAccountElement> user =
        query<IZelvoAccountElement>(m_book ? m_book->GetCurrentUser() : ComPtr<IAccountElement>());
    const TGUID room = EStoreRoomElement->GetSelectedID();
    if (room.isNull() || !user || !user->IsStoreRoomAllowed(room))
        return balloon(EStoreRoomElement, QStringLiteral("权限不足"),
                       Format(QStringLiteral("无权录入 '%s' 的相关单据。"), {EStoreRoomElement->currentText()}));
    int col = 0, row = 0;
    QString message;
    if (!m_lines || !m_lines->Validate(col, row, message)) {
        const QString title = QStringLiteral("数据无效"), text = QStringLiteral("配件清单无条目或配件数量为0");
        LastBalloonControl = DrawGrid1;
        LastBalloonTitle = title;
        LastBalloonText = text;
        return RefuseAtCell(DrawGrid1, col, row, title, text);
    }
    if (!EisDraft->isChecked() && m_confirm) {
        IProgram* p = Program();
        const int answer =
            p ? p->MessageBox(QStringLiteral("确认过账配件入库单。\r\n\r\n提示:在本系统中,单据一旦过账将不能再编辑\r\n"
                                             "若不能确定该单据的准确性，建议将其保存为草稿"),
                              QStringLiteral("入库录入"), MB_OKCANCEL | MB_ICONEXCLAMATION)
              : IDCANCEL;
        if (answer != IDOK) {
            EisDraft->setFocus();
            return false;
        }
    }
    return true;
}
