/*
 * Shows one contact person for editing, and supplies the read-only box of ticked category keys
 * used for it. The constructor creates a working record bound to the account book and lists each
 * plain text box with its column in m_texts; showRecord and writeRecord walk that list and treat
 * keys, organisation and remarks separately. Showing also copies the contact into the working
 * record, and writing fills the working record from the boxes before copying it to the target. The
 * number button and the organisation search use that same working record.
 */
#include "basic/linkman/FmLinkMan.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include "basic/KindsNode.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "core/Format.h"
#include "interfaces/DataInterfaces.h"
#include "interfaces/Program.h"

// Gives the menu one checkable action per key, in the order of the list. The action's text is the
// key itself, and SetText and rewrite identify a key by it. The menu is a child of the box and is
// deleted with it.
TCheckListEdit::TCheckListEdit(const QStringList& keys, QWidget* parent) : QLineEdit(parent), m_menu(new QMenu(this))
{
    // The text is derived from the ticks, so typing is blocked; otherwise the box and the menu
    // could disagree.
    setReadOnly(true);
    for (const QString& key : keys) {
        QAction* a = m_menu->addAction(key);
        a->setCheckable(true);
        // Each tick rebuilds the whole text, so the keys stand in menu order, whatever order they
        // were clicked in.
        connect(a, &QAction::toggled, this, &TCheckListEdit::rewrite);
    }
}

void TCheckListEdit::SetText(const QString& text)
{
    // Empty text gives no ticks. The parts are compared exactly, without trimming, so "A, B" ticks
    // "A" but not "B".
    const QStringList ticked = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QAction* a : m_menu->actions()) {
        // Holds back toggled while the ticks are set, so rewrite does not run with half of them
        // loaded.
        const QSignalBlocker quiet(a);
        a->setChecked(ticked.contains(a->text()));
    }
    // Needed because the signals were blocked. Keys the menu lacks fall out here: with a menu of A
    // and B, "B,X,A" becomes "A,B", and that is what writeRecord saves.
    rewrite();
}

void TCheckListEdit::rewrite()
{
    QStringList ticked;
    for (QAction* a : m_menu->actions())
        if (a->isChecked()) ticked << a->text();
    setText(ticked.join(QLatin1Char(',')));
}

TFmLinkMan::TFmLinkMan(ISqlAccountBookElement* book, QWidget* parent)
    : TFmRecordEdit(QStringLiteral("联系人"), QStringLiteral("保存后,继续新增联系人"), parent)
{
    setObjectName(QStringLiteral("FmLinkMan"));
    // Must exist before the rows are built, since the number button below receives its pointer.
    // The book is set on it because SelectOrgan asks the working record for the book.
    m_working = ComPtr<TLinkManElement>(new TLinkManElement);
    m_working->SetAccountBook(book);
    setWorking(m_working.get());

    auto* form = new QFormLayout;
    // Takes the member pointer by reference, creates the box into it, registers it with its column
    // and adds the row. One call is enough for a further plain column; rows that share their line
    // with a button register in m_texts by hand.
    auto boxRow = [&](QLineEdit*& box, const char* name, const QString& label, const QString& column, int max) {
        box = newLineEdit(name, max);
        m_texts.append({box, column});
        form->addRow(label, box);
    };
    auto* numberRow = new QHBoxLayout;
    ESN = newLineEdit("ESN", 50);
    m_texts.append({ESN, QStringLiteral("SN")});
    BSerialCode = newNumberButton(QStringLiteral("客户编号>>"), ESN, m_working.get(), QStringLiteral("ELinkMan"));
    numberRow->addWidget(ESN, 1);
    numberRow->addWidget(BSerialCode);
    form->addRow(QStringLiteral("编号"), numberRow);
    boxRow(ELinkName, "ELinkName", QStringLiteral("姓名"), QStringLiteral("LinkName"), 50);
    boxRow(EMobile, "EMobile", QStringLiteral("移动电话"), QStringLiteral("Mobile"), 50);
    boxRow(EPhone, "EPhone", QStringLiteral("办公电话"), QStringLiteral("Phone"), 50);
    boxRow(EQQ, "EQQ", QStringLiteral("QQ号码"), QStringLiteral("QQ"), 0);
    boxRow(EEmail, "EEmail", QStringLiteral("邮件"), QStringLiteral("Email"), 50);
    boxRow(EAddress, "EAddress", QStringLiteral("地址"), QStringLiteral("Address"), 50);
    boxRow(EZIP, "EZIP", QStringLiteral("邮编"), QStringLiteral("ZIP"), 50);
    boxRow(EIDCard, "EIDCard", QStringLiteral("身份证号码"), QStringLiteral("IDCard"), 0);

    auto* keysRow = new QHBoxLayout;
    ECatalogKey = new TCheckListEdit(LinkManCatalogKeys(), this);
    ECatalogKey->setObjectName(QStringLiteral("ECatalogKey"));
    BCatalogKey = new QPushButton(QStringLiteral("..."), this);
    BCatalogKey->setObjectName(QStringLiteral("BCatalogKey"));
    // Push buttons in a dialog are auto-default in Qt, so Enter in a text box could otherwise
    // press this one.
    BCatalogKey->setAutoDefault(false);
    // The button only borrows the menu; ECatalogKey stays its owner.
    BCatalogKey->setMenu(ECatalogKey->Menu());
    keysRow->addWidget(ECatalogKey, 1);
    keysRow->addWidget(BCatalogKey);
    form->addRow(QStringLiteral("分类关键字"), keysRow);

    BSelectOrgan = new QPushButton(QStringLiteral("所属单位..."), this);
    BSelectOrgan->setObjectName(QStringLiteral("BSelectOrgan"));
    BSelectOrgan->setAutoDefault(false);
    EOrganElement = new TElementEdit(this);
    EOrganElement->setObjectName(QStringLiteral("EOrganElement"));
    // The search is handed over as a function, so the button's click, routed to SelectElement,
    // needs no picking code of its own.
    EOrganElement->SelectFun = [this](const QString& text) { return SelectOrgan(text); };
    connect(BSelectOrgan, &QPushButton::clicked, EOrganElement, &TElementEdit::SelectElement);
    form->addRow(BSelectOrgan, EOrganElement);

    BSelectImgURL = new QPushButton(QStringLiteral("图释路径..."), this);
    BSelectImgURL->setObjectName(QStringLiteral("BSelectImgURL"));
    BSelectImgURL->setAutoDefault(false);
    EImgURL = newLineEdit("EImgURL");
    m_texts.append({EImgURL, QStringLiteral("ImgURL")});
    connect(BSelectImgURL, &QPushButton::clicked, this, &TFmLinkMan::selectImage);
    form->addRow(BSelectImgURL, EImgURL);
    Body()->addLayout(form);

    Body()->addWidget(new QLabel(QStringLiteral("备注"), this));
    EComments = newMemo("EComments");
    Body()->addWidget(EComments);
    setWindowModality(Qt::ApplicationModal);
}

TFmLinkMan::~TFmLinkMan()
{
    // The working record is reference counted and may outlive the dialog if someone else holds it,
    // so it is detached from the book here.
    if (m_working) m_working->SetAccountBook(nullptr);
}

// The leading "::" is needed: the member of the same name hides the free function, and the
// unqualified call would not compile.
ComPtr<IInterface> TFmLinkMan::SelectOrgan(const QString& text)
{
    // A contact may belong to a store room too.
    return ::SelectOrgan(m_working->GetAccountBook().get(), TKind::OrgansWithStoreRooms, text);
}

void TFmLinkMan::selectImage()
{
    const QString file = QFileDialog::getOpenFileName(
        this, QString(), EImgURL->text(),
        QStringLiteral("All (*.jpg *.jpeg *.bmp *.ico *.emf *.wmf *.gif);;JPEG Image File (*.jpg);;JPEG Image File "
                       "(*.jpeg);;Bitmaps (*.bmp);;Icons (*.ico);;Enhanced Metafiles (*.emf);;Metafiles (*.wmf);;gif "
                       "(*.gif)"));
    // A cancelled file dialog returns an empty string; the path already in the box then stays.
    if (!file.isEmpty()) EImgURL->setText(file);
}

void TFmLinkMan::prepareNew(IInterface* record, quint32 holdMask) { of(record)->PrepareNew(holdMask); }

void TFmLinkMan::showRecord(IInterface* element)
{
    TLinkManElement* record = of(element);
    for (const auto& [box, column] : m_texts) box->setText(record->FieldText(column));
    ECatalogKey->SetText(record->GetCatalogKey());
    EOrganElement->SetElement(record->GetOrgan().get());
    EComments->setPlainText(record->FieldText(QStringLiteral("Comments")));
    // Brings the working record in line with the contact on screen, because writeRecord starts
    // from it.
    record->CopyTo(m_working.get());
    ELinkName->setFocus();
}

void TFmLinkMan::writeRecord(IInterface* element)
{
    TLinkManElement* w = m_working.get();
    for (const auto& [box, column] : m_texts) w->SetField(column, box->text());
    w->SetField(QStringLiteral("CatalogKey"), ECatalogKey->GetText());
    w->SetField(QStringLiteral("Comments"), EComments->toPlainText());
    // When the box yields no organisation, the working record keeps the one it had; checkInput
    // refuses an empty box.
    if (ComPtr<IOrganElement> organ = query<IOrganElement>(EOrganElement->Element())) w->SetOrgan(organ.get());
    w->CopyTo(of(element));
}

// Stops at the first empty entry and passes its box to refuseAt. Number, mobile and organisation
// are demanded here, while makeLinkManKind marks the name as Required.
bool TFmLinkMan::checkInput()
{
    const QString title = QStringLiteral("必录项");
    const QString empty = QStringLiteral("[%s]不能为空。");
    if (ESN->text().isEmpty())
        return refuseAt(ESN, title,
                        Format(empty, {QStringLiteral("单据编号")}) + QStringLiteral("\r\n") +
                            QStringLiteral("点击 单据编号>> 标签按钮可自动生成编号。"));
    if (ELinkName->text().isEmpty()) return refuseAt(ELinkName, title, Format(empty, {QStringLiteral("姓名")}));
    if (EMobile->text().isEmpty()) return refuseAt(EMobile, title, Format(empty, {QStringLiteral("移动电话")}));
    if (!EOrganElement->HasElement())
        return refuseAt(EOrganElement, title,
                        Format(empty, {QStringLiteral("所属单位")}) + QStringLiteral("\r\n") +
                            Format(QStringLiteral("点击 %s... 标签按钮可进行选择输入。"), {QStringLiteral("所属单位")}));
    return true;
}
