#include "basic/storeroom/FmStoreRoom.h"


namespace {

TFlatEditForm storeRoomForm()
{
    using namespace storeroom;
    return {"FmStoreRoom",
            QStringLiteral("库房"),
            QStringLiteral("保存后,继续新增库房"),
            {{"ESerialCode", QStringLiteral("库房编号"), SerialCode},
             {"EStoreRoomName", QStringLiteral("库房名称"), StoreRoomName},
             {"ESpokesman_Name", QStringLiteral("联系人"), Spokesman_Name},
             {"EAddress", QStringLiteral("地址"), Address},
             {"EMailCode", QStringLiteral("邮编"), MailCode},
             {"EPhone", QStringLiteral("电话"), Phone},
             {"EFax", QStringLiteral("传真"), Fax},
             {"EEmail", QStringLiteral("邮件"), Email}},
            1,
            Comments};
}

}  // namespace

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
