#pragma once

// The store room's edit dialog: number, name, contact, address and the
// like, remarks.

#include "basic/FmFlatEdit.h"
#include "basic/storeroom/StoreRoom.h"

class TFmStoreRoom : public TFmFlatEdit {
    Q_OBJECT
public:
    explicit TFmStoreRoom(ISqlAccountBookElement* book, QWidget* parent = nullptr);

    QLineEdit *ESerialCode, *EStoreRoomName, *ESpokesman_Name, *EAddress, *EMailCode, *EPhone, *EFax, *EEmail;
};
