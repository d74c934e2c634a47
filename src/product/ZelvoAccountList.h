#pragma once

// The user accounts as a list: each row an account with the ten list
// columns, the list of the accounts of status 0 and -1, and its navigator
// node "用户与密码".

#include "data/DBCollection.h"
#include "product/ZelvoAccount.h"
#include "interfaces/KindCatalogue.h"
#include "framework/opclass/ListColumns.h"

// The list node's ID: the user-account right group, so the node hides for a
// user without any right of that group.
inline constexpr TGUID kAllZelvoAccountID = KindID(TKind::UserAccounts);
inline constexpr TGUID kAllZelvoAccountKind = TGUID::literal("{A6F5DDB4-2F86-406D-B52C-6B4886AE0B01}");

// An account as a list row. The on-line state and time are read once per
// row object.
class TAdvZelvoAccountElement : public Implements<TZelvoAccountElement, IPriorityListItem> {
public:
    ZELVO_CLASS(TAdvZelvoAccountElement)

    // The account decides per request (its commands by state and right).
    HRESULT QueryInterface(const TGUID& iid, void** out) override
    {
        return TZelvoAccountElement::QueryInterface(iid, out);
    }
    TGUID GetID() override { return TZelvoAccountElement::GetID(); }
    // IPriorityListItem: 用户名, 使用者姓名, 使用者部门, 是否在线, 空密码,
    // 密码验证强度, 最后在线时间, 累计在线时长 (hidden), 建立日期, 修改日期;
    // a disabled account's cells in grey.
    ZELVO_LIST_COLUMNS()
    static const TListColumnTable<TAdvZelvoAccountElement>& ListColumns();

    // The newest log-in row of the last day still on line and its session
    // alive.
    bool IsOnline();
    // The minutes between log-in and last on-line time over every log-in row.
    int GetOnlineMinutes();
    // "%-2d分钟" below an hour, else "%-2d小时%2d分钟".
    static QString OnlineTimeText(int minutes);

private:
    const TListColumnTable<TAdvZelvoAccountElement>& columnTable() { return ListColumns(); }
    ISqlAccountBookElement* columnBook() { return m_book.get(); }
    QString strengthText() const;
    bool computeOnline();
    int computeMinutes();
};

// The accounts of status 0 and -1, oldest first.
class TZelvoAccountCollection : public TDBCollection {
public:
    ZELVO_CLASS(TZelvoAccountCollection)
    QString GetItemKindCaption() override { return QStringLiteral("账户"); }
    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override;
    QString GetListSQL() override;
    // Among the rows read, else read on its own; null when it has no row or
    // could not be read.
    ComPtr<IInterface> FindItem(const TGUID& id) override;
    ComPtr<IInterface> NewItem() override;
};

// The navigator node "用户与密码".
class TAllZelvoAccount : public TZelvoAccountCollection {
public:
    TAllZelvoAccount();
    ZELVO_CLASS(TAllZelvoAccount)
    QString GetCaption() override { return QStringLiteral("用户与密码"); }
    QString GetDescription() override { return QStringLiteral("所有用户"); }
    QString GetTypeCaption() override { return QStringLiteral("台帐"); }
    TGUID GetTypeIID() override { return kAllZelvoAccountKind; }
};
