#pragma once

// The store room's edit dialog: number, name, contact, address and the
// like, remarks.

#include "basic/FmBaseEdit.h"
#include "basic/storeroom/StoreRoom.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
struct ISqlAccountBookElement;

class TFmStoreRoom : public TFmRecordEdit<TStoreRoomElement, IStoreRoomElement> {
    Q_OBJECT
public:
    explicit TFmStoreRoom(ISqlAccountBookElement* book, QWidget* parent = nullptr);
    ~TFmStoreRoom() override;

    QLineEdit *ESerialCode, *EStoreRoomName, *ESpokesman_Name, *EAddress, *EMailCode, *EPhone, *EFax, *EEmail;
    QLabel* LFullName;
    QPlainTextEdit* EComments;

protected:
    void prepareNew(IInterface* record, quint32 holdMask) override;
    void showRecord(IInterface* record) override;
    void writeRecord(IInterface* record) override;
    bool checkInput() override;

private:
    QList<std::pair<QLineEdit*, int>> boxes() const;
    ComPtr<TStoreRoomElement> m_working;
};
