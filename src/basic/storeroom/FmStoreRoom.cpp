/*
 * Describes the store room dialog as a table of rows and hands it to the flat edit form, then
 * picks the finished boxes out again by name.
 */
#include "basic/storeroom/FmStoreRoom.h"


namespace {

TFlatEditForm storeRoomForm()
{
    // Each row holds the box's object name, its label and the column it edits; a new column needs
    // its row here and its place in the kind's columns.
    return {"FmStoreRoom",
            QStringLiteral("库房"),
            QStringLiteral("保存后,继续新增库房"),
            {{"ESerialCode", QStringLiteral("库房编号"), QStringLiteral("SerialCode")},
             {"EStoreRoomName", QStringLiteral("库房名称"), QStringLiteral("StoreRoomName")},
             {"ESpokesman_Name", QStringLiteral("联系人"), QStringLiteral("Spokesman_Name")},
             {"EAddress", QStringLiteral("地址"), QStringLiteral("Address")},
             {"EMailCode", QStringLiteral("邮编"), QStringLiteral("MailCode")},
             {"EPhone", QStringLiteral("电话"), QStringLiteral("Phone")},
             {"EFax", QStringLiteral("传真"), QStringLiteral("Fax")},
             {"EEmail", QStringLiteral("邮件"), QStringLiteral("Email")}},
            1,
            QStringLiteral("Comments")};
}

}  // namespace

// The names asked of Box repeat the first entry of each row above, so rename both together.
TFmStoreRoom::TFmStoreRoom(ISqlAccountBookElement* book, QWidget* parent)
    : TFmFlatEdit(StoreRoomKind(), storeRoomForm(), book, parent),
      ESerialCode(Box("ESerialCode")),
      EStoreRoomName(Box("EStoreRoomName")),
      ESpokesman_Name(Box("ESpokesman_Name")),
      EAddress(Box("EAddress")),
      EMailCode(Box("EMailCode")),
      EPhone(Box("EPhone")),
      EFax(Box("EFax")),
      EEmail(Box("EEmail"))
{
}
