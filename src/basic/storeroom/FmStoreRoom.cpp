#include "basic/storeroom/FmStoreRoom.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>


TFmStoreRoom::TFmStoreRoom(ISqlAccountBookElement* book, QWidget* parent)
    : TFmRecordEdit(QStringLiteral("库房"), QStringLiteral("保存后,继续新增库房"), parent)
{
    setObjectName(QStringLiteral("FmStoreRoom"));
    m_working = ComPtr<TStoreRoomElement>(new TStoreRoomElement);
    m_working->SetAccountBook(book);
    setWorking(m_working.get());
    auto* form = new QFormLayout;
    ESerialCode = newLineEdit("ESerialCode");
    EStoreRoomName = newLineEdit("EStoreRoomName");
    ESpokesman_Name = newLineEdit("ESpokesman_Name");
    EAddress = newLineEdit("EAddress");
    EMailCode = newLineEdit("EMailCode");
    EPhone = newLineEdit("EPhone");
    EFax = newLineEdit("EFax");
    EEmail = newLineEdit("EEmail");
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
    EComments = newMemo("EComments");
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
    return !EStoreRoomName->text().trimmed().isEmpty() || refuseEmpty(EStoreRoomName, LFullName->text());
}
