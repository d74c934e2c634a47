/*
 * Builds the ware's entry form, carries values between its boxes and a ware record, and edits the
 * rule by which ware numbers are proposed. The form keeps a working ware of its own: showRecord
 * copies the record into it, writeRecord puts the boxes into it and copies it back, and the number
 * button and the duplicate test ask it because it knows the account book. The rule dialog is
 * opened from the form's hold menu and stores prefix and style in the options, where the ware's
 * GenerateSerialCode reads them the next time a number is wanted.
 */
#include "basic/ware/FmWare.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "basic/provider/ProviderElement.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "core/Format.h"
#include "core/Option.h"
#include "interfaces/DataInterfaces.h"
#include "interfaces/Program.h"

namespace {

const QString kRequiredHint = QStringLiteral("\r\n\r\n提示:在本系统中,凡带*号的项为必填项");

// Auto-default is switched off because a push button in a dialog otherwise may answer the Enter
// key, and Enter in a text box would then generate a number or open the provider choice.
QPushButton* sideButton(QWidget* parent, const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TFmWare::TFmWare(ISqlAccountBookElement* book, QWidget* parent)
    : TFmRecordEdit(QStringLiteral("配件"), QStringLiteral("保存后,继续新增配件"), parent), m_book(book)
{
    setObjectName(QStringLiteral("FmWare"));
    // The working ware needs the book before anything else uses it, since generating and testing
    // numbers both query the database through it.
    m_working = ComPtr<TWareElement>(new TWareElement);
    m_working->SetAccountBook(book);
    setWorking(m_working.get());

    auto* form = new QFormLayout;
    EWareName = newLineEdit("EWareName", 50);
    form->addRow(QStringLiteral("配件名称"), EWareName);
    // Puts the button where a row normally has its label, so the caption itself is what the user
    // clicks to fill the box.
    auto withButton = [this, form](QPushButton* b, QLineEdit* e) {
        auto* row = new QHBoxLayout;
        row->addWidget(e, 1);
        form->addRow(b, row);
    };
    ESerialCode = newLineEdit("ESerialCode", 50);
    BSerialCode = sideButton(this, QStringLiteral("配件编号>>"), "BSerialCode");
    withButton(BSerialCode, ESerialCode);
    EFactorySN = newLineEdit("EFactorySN", 50);
    BFactorySN = sideButton(this, QStringLiteral("原厂编码>>"), "BFactorySN");
    withButton(BFactorySN, EFactorySN);
    EOtherDeploy = newLineEdit("EOtherDeploy", 100);
    form->addRow(QStringLiteral("规格型号"), EOtherDeploy);
    EManufacturer_Name = newLineEdit("EManufacturer_Name", 50);
    BManufacturer = sideButton(this, QStringLiteral("产地...  "), "BManufacturer");
    withButton(BManufacturer, EManufacturer_Name);
    EApplyFor = newLineEdit("EApplyFor", 50);
    form->addRow(QStringLiteral("配置车型"), EApplyFor);
    EUnitName = new QComboBox(this);
    EUnitName->setObjectName(QStringLiteral("EUnitName"));
    // The combo must be editable before lineEdit() is used below; a combo that is not has no line
    // edit and returns null. The units in the list are only suggestions, any text can be typed.
    EUnitName->setEditable(true);
    EUnitName->addItems({QStringLiteral("件"), QStringLiteral("包"), QStringLiteral("车付"), QStringLiteral("付"),
                         QStringLiteral("米"), QStringLiteral("台"), QStringLiteral("套")});
    // Ten characters is also the width given to UnitName in the ware kind's columns.
    EUnitName->lineEdit()->setMaxLength(10);
    // The dialog sees this box's events before the box does, as it does for the price boxes below.
    EUnitName->installEventFilter(this);
    form->addRow(QStringLiteral("单位"), EUnitName);
    auto* measure = new QWidget(this);
    auto* measureRow = new QVBoxLayout(measure);
    measureRow->setContentsMargins(0, 0, 0, 0);
    EUnitisDecimal = new QButtonGroup(this);
    EUnitisDecimal->setObjectName(QStringLiteral("EUnitisDecimal"));
    const QString choices[] = {QStringLiteral("计量精确度为整数(如1个、5个等)"),
                               QStringLiteral("计量精确度为小数(如1.5公斤、1.3升等)")};
    // The button ids carry the meaning: 0 is whole numbers, 1 is decimals. showRecord turns the
    // UnitisDecimal field into an id and writeRecord turns the id back into the field.
    for (int i = 0; i < 2; ++i) {
        auto* b = new QRadioButton(choices[i], measure);
        b->setObjectName(QStringLiteral("EUnitisDecimal%1").arg(i));
        EUnitisDecimal->addButton(b, i);
        measureRow->addWidget(b);
    }
    // One button is checked from the start, so the exclusive group has a choice at any time and
    // checkedId() does not come back as -1.
    EUnitisDecimal->button(0)->setChecked(true);
    form->addRow(QStringLiteral("记量方式"), measure);
    auto money = [this](const char* name) {
        auto* e = new TMoneyEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->installEventFilter(this);
        return e;
    };
    EOutPrice = money("EOutPrice");
    EInPrice = money("EInPrice");
    EAgentPrice = money("EAgentPrice");
    form->addRow(QStringLiteral("零售价"), EOutPrice);
    form->addRow(QStringLiteral("参考进价"), EInPrice);
    form->addRow(QStringLiteral("批发价"), EAgentPrice);
    Body()->addLayout(form);
    Body()->addWidget(new QLabel(QStringLiteral("备注"), this));
    EComments = newMemo("EComments");
    Body()->addWidget(EComments);

    // The generated number is only a proposal that the user can overwrite; checkInput tests
    // whatever finally stands in the box.
    connect(BSerialCode, &QPushButton::clicked, this,
            [this] { ESerialCode->setText(m_working->GenerateSerialCode()); });
    // Takes the ware number as the factory number, as it stands in the box at that moment,
    // including an edit not yet saved.
    connect(BFactorySN, &QPushButton::clicked, this, [this] { EFactorySN->setText(ESerialCode->text()); });
    connect(BManufacturer, &QPushButton::clicked, this, [this] { pickProvider(); });
    setWindowModality(Qt::ApplicationModal);
}

TFmWare::~TFmWare()
{
    // The working ware is reference counted and may live on if someone else holds it, so its link
    // to the book is cut before the form goes.
    if (m_working) m_working->SetAccountBook(nullptr);
}

// Lets the user choose a provider and takes over its caption as the place of origin. Only the text
// is copied: the ware keeps no link to the provider, and renaming the provider later leaves the
// ware as it is.
void TFmWare::pickProvider()
{
    IProgram* program = Program();
    if (!program || !m_book) return;
    ComPtr<IInterface> manager = m_book->ResolvePath(kProviderKindIID.toString());
    if (!manager) return;
    ComPtr<IInterface> picked = program->SelectElement(manager.get(), QString());
    // Anything that is not a provider leaves the box untouched, so text typed by hand is not lost.
    if (ComPtr<IProviderElement> p = query<IProviderElement>(picked)) EManufacturer_Name->setText(p->GetCaption());
}

void TFmWare::addHoldMenuItems(TMenuItemDynArray& items)
{
    TMenuItem rule;
    rule.Caption = QStringLiteral("配件编号自动生成规则");
    rule.Name = QStringLiteral("AutoSNRule");
    rule.OnClick = [this](TMenuItem&) { TFmWareAutoSNRule::Edit(this); };
    items << TMenuItem::separator() << rule;
}

// The bits of holdMask are read in TWareElement::PrepareNew and follow the order of its hold
// captions.
void TFmWare::prepareNew(IInterface* record, quint32 holdMask) { of(record)->PrepareNew(holdMask); }

void TFmWare::showRecord(IInterface* element)
{
    TWareElement* record = of(element);
    auto text = [record](const QString& column) { return record->FieldText(column); };
    EWareName->setText(text(QStringLiteral("WareName")));
    ESerialCode->setText(text(QStringLiteral("SerialCode")));
    EFactorySN->setText(text(QStringLiteral("FactorySN")));
    EOtherDeploy->setText(text(QStringLiteral("OtherDeploy")));
    EManufacturer_Name->setText(text(QStringLiteral("Manufacturer_Name")));
    EApplyFor->setText(text(QStringLiteral("ApplyFor")));
    // A ware without a unit is shown with 件, and because writeRecord reads the box, saving the
    // form then stores 件.
    EUnitName->setEditText(text(QStringLiteral("UnitName")).isEmpty() ? QStringLiteral("件")
                                                                      : text(QStringLiteral("UnitName")));
    EUnitisDecimal->button(record->Field(QStringLiteral("UnitisDecimal")).toBool() ? 1 : 0)->setChecked(true);
    EOutPrice->SetValue(record->Field(QStringLiteral("OutPrice")).toCurrency());
    EInPrice->SetValue(record->Field(QStringLiteral("InPrice")).toCurrency());
    EAgentPrice->SetValue(record->Field(QStringLiteral("AgentPrice")).toCurrency());
    EComments->setPlainText(text(QStringLiteral("Comments")));
    // The working ware takes over the record here, so that writeRecord can later copy it back
    // whole. Without this step the copy back would carry values of whatever the working ware held
    // before.
    record->CopyTo(m_working.get());
    EWareName->setFocus();
}

// Fills the working ware from the boxes first and copies it to the record in one step at the end.
// It counts on showRecord having loaded the same record before. A new box needs a line here and
// one in showRecord, or its value is lost on the way.
void TFmWare::writeRecord(IInterface* element)
{
    TWareElement* record = of(element);
    TWareElement* w = m_working.get();
    w->SetField(QStringLiteral("WareName"), EWareName->text());
    w->SetField(QStringLiteral("SerialCode"), ESerialCode->text());
    w->SetField(QStringLiteral("FactorySN"), EFactorySN->text());
    w->SetField(QStringLiteral("OtherDeploy"), EOtherDeploy->text());
    w->SetField(QStringLiteral("Manufacturer_Name"), EManufacturer_Name->text());
    w->SetField(QStringLiteral("ApplyFor"), EApplyFor->text());
    w->SetField(QStringLiteral("UnitName"), EUnitName->currentText());
    // The comparison stores a truth value, matching the column's Bool type, rather than the
    // button's id.
    w->SetField(QStringLiteral("UnitisDecimal"), EUnitisDecimal->checkedId() == 1);
    w->SetField(QStringLiteral("OutPrice"), EOutPrice->Value());
    w->SetField(QStringLiteral("InPrice"), EInPrice->Value());
    w->SetField(QStringLiteral("AgentPrice"), EAgentPrice->Value());
    w->SetField(QStringLiteral("Comments"), EComments->toPlainText());
    // The form never sets a bar code; the update does not write one.
    w->SetField(QStringLiteral("BarCode"), QString());
    w->CopyTo(record);
}

// Tests run from cheap to costly and stop at the first refusal: empty name, empty number, then the
// database query for a duplicate number, then the three prices. The user therefore gets one
// message at a time, at the box concerned.
bool TFmWare::checkInput()
{
    auto refuse = [this](QWidget* box, const QString& title, const QString& text) { return refuseAt(box, title, text); };
    const QString name = EWareName->text(), code = ESerialCode->text();
    if (name.isEmpty())
        return refuse(EWareName, Format(QStringLiteral("%s 不能为空。"), {QStringLiteral("配件名称")}), kRequiredHint);
    if (code.isEmpty())
        return refuse(ESerialCode, Format(QStringLiteral("%s 不能为空。"), {BSerialCode->text()}), kRequiredHint);
    // The working ware's own IID is left out of the search, so a ware may keep its number. A test
    // that could not run counts as a duplicate and holds the save back.
    if (m_working->SerialCodeExists(code))
        return refuse(ESerialCode, Format(QStringLiteral("%0:s 不能重复。"), {BSerialCode->text()}),
                      Format(QStringLiteral("\r\n\r\n提示:系统发现该配件编号(%0:s)已存在"), {code}));
    return amountHeld(EOutPrice, QStringLiteral("零售价")) && amountHeld(EInPrice, QStringLiteral("参考进价")) &&
           amountHeld(EAgentPrice, QStringLiteral("批发价"));
}

// ---------------------------------------------------------------------------

TFmWareAutoSNRule::TFmWareAutoSNRule(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmWareAutoSNRule"));
    setWindowTitle(QStringLiteral("配件自动编号规则"));
    auto* layout = new QVBoxLayout(this);
    auto* prefixRow = new QHBoxLayout;
    prefixRow->addWidget(new QLabel(QStringLiteral("编号前缀"), this));
    ESNPre = new QLineEdit(this);
    ESNPre->setObjectName(QStringLiteral("ESNPre"));
    prefixRow->addWidget(ESNPre, 1);
    cbNoPre = new QCheckBox(QStringLiteral("无编号前缀"), this);
    cbNoPre->setObjectName(QStringLiteral("cbNoPre"));
    prefixRow->addWidget(cbNoPre);
    layout->addLayout(prefixRow);
    auto* styles = new QGroupBox(QStringLiteral("编号样式"), this);
    StyleBox = styles;
    auto* styleRow = new QHBoxLayout(styles);
    ERuleStyle = new QButtonGroup(this);
    // The order is that of the separators in WareNumberText: the button's id is saved as the style
    // and used there as an index.
    const QString names[] = {QStringLiteral("前缀.n"), QStringLiteral("前缀n"), QStringLiteral("前缀-n")};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(names[i], styles);
        b->setObjectName(QStringLiteral("ERuleStyle%1").arg(i));
        ERuleStyle->addButton(b, i);
        styleRow->addWidget(b);
    }
    ERuleStyle->button(0)->setChecked(true);
    layout->addWidget(styles);
    layout->addWidget(new QLabel(QStringLiteral("说明，n为系统自动递增的数字编号"), this));
    auto* buttons = new QDialogButtonBox(this);
    BtOK = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    BtOK->setObjectName(QStringLiteral("BtOK"));
    BtOK->setDefault(true);
    BtCancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    layout->addWidget(buttons);
    // OK goes through tryAccept instead of straight to accept, so the dialog stays open while a
    // prefix is missing.
    connect(BtOK, &QPushButton::clicked, this, [this] { tryAccept(); });
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbNoPre, &QCheckBox::toggled, this, [this] { updateState(); });

    QString prefix;
    int style = 0;
    // A stored empty prefix means the same as no rule, so both tick the "no prefix" box. A style
    // outside 0 to 2 leaves the first button checked.
    if (Option() && Option()->ReadAutoSNRule(QStringLiteral("TWareElement"), prefix, style) && !prefix.isEmpty()) {
        ESNPre->setText(prefix);
        if (style >= 0 && style < 3) ERuleStyle->button(style)->setChecked(true);
    } else {
        cbNoPre->setChecked(true);
    }
    // Ticking the box above already runs updateState through its signal, but the branch with a
    // prefix sends none, so the state is set here for both.
    updateState();
}

void TFmWareAutoSNRule::updateState()
{
    const bool none = cbNoPre->isChecked();
    // The prefix box is disabled, not cleared, so removing the tick brings back the text typed
    // before.
    ESNPre->setEnabled(!none);
    StyleBox->setVisible(!none);
}

void TFmWareAutoSNRule::tryAccept()
{
    // An empty prefix must be chosen by the tick; left empty by itself it is taken for an
    // omission.
    if (ESNPre->text().isEmpty() && !cbNoPre->isChecked()) {
        if (IProgram* program = Program())
            program->ShowBalloon(ESNPre, QStringLiteral("请输入编号前缀"), QStringLiteral("请输入编号前缀"));
        return;
    }
    accept();
}

bool TFmWareAutoSNRule::Edit(QWidget* parent)
{
    TFmWareAutoSNRule dialog(parent);
    if (dialog.exec() != QDialog::Accepted || !Option()) return false;
    // With the tick set an empty prefix is written whatever the box still holds, and
    // GenerateSerialCode then goes back to plain numbers. The lower bound of 0 covers checkedId()
    // returning -1 when no button is checked.
    Option()->WriteAutoSNRule(QStringLiteral("TWareElement"),
                              dialog.cbNoPre->isChecked() ? QString() : dialog.ESNPre->text(),
                              std::max(0, dialog.ERuleStyle->checkedId()));
    return true;
}
