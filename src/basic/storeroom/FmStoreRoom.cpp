#include "basic/storeroom/FmStoreRoom.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/Format.h"
#include "interfaces/Program.h"
#include "platform/MsgBox.h"

TFmStoreRoom::TFmStoreRoom(ISqlAccountBookElement* book, QWidget* parent)
    : TFmBaseEdit(QStringLiteral("库房"), QStringLiteral("保存后,继续新增库房"), parent)
{
    setObjectName(QStringLiteral("FmStoreRoom"));
    m_working = ComPtr<TStoreRoomElement>(new TStoreRoomElement);
    m_working->SetAccountBook(book);
    setWorking(m_working.get());
    auto* form = new QFormLayout;
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    ESerialCode = edit("ESerialCode");
    EStoreRoomName = edit("EStoreRoomName");
    ESpokesman_Name = edit("ESpokesman_Name");
    EAddress = edit("EAddress");
    EMailCode = edit("EMailCode");
    EPhone = edit("EPhone");
    EFax = edit("EFax");
    EEmail = edit("EEmail");
    LFullName = new QLabel(QStringLiteral("库房名称"), this);
    LFullName->setObjectName(QStringLiteral("LFullName"));
    form->addRow(QStringLiteral("库房编号"), ESerialCode);
    form->addRow(LFullName, EStoreRoomName);
    form->addRow(QStringLiteral("联系人"), ESpokesman_Name);
    form->addRow(QStringLiteral("地址"), EAddress);
    form->addRow(QStringLiteral("邮编"), EMailCode);
    form->addRow(QStringLiteral("电话"), EPhone);
    form->addRow(QStringLiteral("传真"), EFax);
    form->addRow(QStringLiteral("邮件"), EEmail);
    Body()->addLayout(form);
    Body()->addWidget(new QLabel(QStringLiteral("备注"), this));
    EComments = new QPlainTextEdit(this);
    EComments->setObjectName(QStringLiteral("EComments"));
    EComments->setTabChangesFocus(true);
    EComments->setMaximumHeight(EComments->fontMetrics().height() * 4);
    Body()->addWidget(EComments);
    setWindowModality(Qt::ApplicationModal);
}

TFmStoreRoom::~TFmStoreRoom()
{
    if (m_working) m_working->SetAccountBook(nullptr);
}

QList<std::pair<QLineEdit*, int>> TFmStoreRoom::boxes() const
{
    using namespace storeroom;
    return {{ESerialCode, SerialCode}, {EStoreRoomName, StoreRoomName}, {ESpokesman_Name, Spokesman_Name},
            {EAddress, Address},       {EMailCode, MailCode},           {EPhone, Phone},
            {EFax, Fax},               {EEmail, Email}};
}

TStoreRoomElement* TFmStoreRoom::of(IInterface* record)
{
    return dynamic_cast<TStoreRoomElement*>(query<IStoreRoomElement>(record).get());
}

IInterface* TFmStoreRoom::asRecord(IInterface* element)
{
    ComPtr<IStoreRoomElement> s = query<IStoreRoomElement>(element);
    TStoreRoomElement* r = dynamic_cast<TStoreRoomElement*>(s.get());
    return r ? r->Identity() : nullptr;
}

// A new store room starts empty.
void TFmStoreRoom::prepareNew(IInterface* record, quint32) { of(record)->ChangedHook(); }

void TFmStoreRoom::showRecord(IInterface* element)
{
    TStoreRoomElement* record = of(element);
    for (const auto& [box, column] : boxes()) box->setText(record->FieldText(column));
    EComments->setPlainText(record->FieldText(storeroom::Comments));
    record->CopyTo(m_working.get());
    EStoreRoomName->setFocus();
}

void TFmStoreRoom::writeRecord(IInterface* element)
{
    TStoreRoomElement* record = of(element);
    for (const auto& [box, column] : boxes()) m_working->SetField(column, box->text());
    m_working->SetField(storeroom::Comments, EComments->toPlainText());
    m_working->CopyTo(record);
}

bool TFmStoreRoom::checkInput()
{
    if (!EStoreRoomName->text().trimmed().isEmpty()) return true;
    if (IProgram* program = Program())
        program->MessageBox(Format(QStringLiteral("%s 不能为空。\r\n\r\n提示:在本系统中,凡带*号的项为必填项"),
                                   {LFullName->text()}),
                            windowTitle(), MB_ICONWARNING);
    EStoreRoomName->setFocus();
    return false;
}
