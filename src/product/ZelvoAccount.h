#pragma once

// A user account of the product: one row of Audit, read by its IID on an
// account book. It answers who the user is and what the user may do; the
// session keeps the logged-in one as its current user. Its commands (save,
// disable, enable, delete, edit, password change and reset) are served by
// the user-account operation object it aggregates; each is handed out only
// while the account's state allows it and the logged-in user holds its
// right in the "用户账户" group.

#include <functional>
#include <memory>
#include <optional>

#include <QHash>

#include "interfaces/Operations.h"
#include "interfaces/AppInterfaces.h"
#include "interfaces/ListInterfaces.h"
#include "app/Syntax.h"
#include "core/UniqueElement.h"
#include "data/opclass/AccountElementOP.h"
#include "product/GoodsInterfaces.h"
#include "interfaces/KindCatalogue.h"

// The kind of every user account.
inline constexpr TGUID kZelvoAccountKindIID = TGUID::literal("{977426C5-7CAE-42C3-8A57-220E96E85220}");
// The right group "用户账户" that guards the accounts: 0 browse, 1 new,
// 2 change rights (and disable, enable), 3 change password, 4 delete.
inline constexpr TGUID kZelvoAccountRightsIID = KindID(TKind::UserAccounts);
// The built-in account, which cannot be disabled.
inline constexpr TGUID kZelvoBuiltInAccountIID = TGUID::literal("{FE1EAC36-498F-4F8C-BF06-47A5D6746E51}");

// What vouchers and lists ask of the logged-in user beyond its rights: the
// store rooms it may work in.
struct IZelvoAccountElement : IAccountElement {
    ZELVO_INTERFACE(IAccountElement, "{3B0C1E52-6E0F-4D1B-9A83-5A41C2F0D7E6}");
    // "((1=1)) And (<inner>)": the inner part "(1=1)" for an account of
    // every store room, else "(<field> in (<store rooms>))" per field name
    // joined by " Or ".
    virtual QString GetStoreRoomFilter(const QStringList& fieldNames) = 0;
    virtual bool IsStoreRoomAllowed(const TGUID& storeRoom) = 0;
    // The listed store rooms the book finds, in list order; for an account
    // of every store room the book's list of all of them.
    virtual ComPtr<IInterfaceList> GetStoreRooms() = 0;
    // The store room the user's entry form of a kind last saved a voucher
    // in, kept for the log-in session under the kind's hold key: what the
    // form's "保持库房" option holds for the next voucher. Null when none.
    virtual TGUID GetHeldStoreRoom(const QString& holdKey) = 0;
    virtual void SetHeldStoreRoom(const QString& holdKey, const TGUID& room) = 0;
};

// The book's store rooms, as the account's store-room range reads them.
struct IZelvoStoreRoomSource : IInterface {
    ZELVO_INTERFACE(IInterface, "{8E54B0C7-2D9A-4F3B-B1E6-0C7A95D4E213}");
    // The store room with the ID; null when the book has none.
    virtual ComPtr<IInterface> GetStoreRoom(const TGUID& id) = 0;
    // Every store room of the book; null when the book lists none.
    virtual ComPtr<IInterfaceList> GetAllStoreRooms() = 0;
};

// The columns an account reads, in the order of SetFieldValue.
QString ZelvoAccountColumns();

template <class Row>
class TRowFieldTable;

class TZelvoAccountElement
    : public Implements<TAggregateParentUniqueElement, IZelvoAccountElement, IViewElement, ITypedElement,
                        ISqlAccountElement, IAuthorityAble, IAccountBookSyntax, IDoc, IContextMenuAble, IADvEdit> {
public:
    TZelvoAccountElement();
    ~TZelvoAccountElement() override;
    ZELVO_CLASS(TZelvoAccountElement)

    // The operation object's ISynchronizationAble; the capabilities only
    // while the operation mask has their bit and the logged-in user holds
    // their right; an account without ID offers none.
    HRESULT QueryInterface(const TGUID& iid, void** out) override;

    // Binds the account to its book; the book's right groups (masks 0)
    // become the account's.
    void SetAccountBook(ISqlAccountBookElement* book) override;
    // Reads the row with the account's IID: 0 when read, 1 when there is
    // none, E_FAIL when it could not be read. The masks stay 0.
    int Load();
    // Fills the masks from the rights text read; a text that cannot be read
    // grants nothing (see ReadZelvoRightsXml). Only the logged-in user's
    // account reads its rights.
    bool ReadAuthorityXml();
    // Another account of status 0 or -1 has the log-in name.
    bool IsUserNameTaken(const QString& name);
    // The user-account operations (made on first use).
    TSQLAccountElementOP* SqlOp();

    // IUniqueObject, IElement: the log-in name, the display name, "帐户".
    TGUID GetID() override { return TAggregateParentUniqueElement::GetID(); }
    QString GetCaption() override { return m_userName; }
    QString GetDescription() override { return GetDisplayName(); }
    QString GetTypeCaption() override { return QStringLiteral("帐户"); }
    // ITypedElement
    TGUID GetTypeIID() override { return kZelvoAccountKindIID; }
    int GetStatus() override { return m_status; }

    // IAccountElement
    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return m_book; }
    QString GetUserName() override { return m_userName; }
    QString GetNickName() override { return m_nikeName; }
    QString GetAccountName() override { return m_userName; }
    TGUID GetLinkManIID() override { return m_linkManIID; }
    QString GetDisplayName() override { return m_nikeName.isEmpty() ? m_userName : m_nikeName; }
    // Newest group first.
    ComPtr<IInterfaceList> GetAuthorityElements() override;
    bool HasNewRight(const TGUID& kind) override { return HasRight(kind, kRightNew); }
    // The catalogue's test (ZelvoHasRight) over the account's groups.
    bool HasRight(const TGUID& kind, int right) override;
    bool HasAnyRight(const TGUID& kind) override;
    // The logged-in user changes the own password: the change dialog
    // (policy level 1), then ChangePassword; the outcome is reported.
    // 0 also when the dialog is cancelled.
    int ShowChangePassword() override;
    // 0 when the old password matched and the new digest and hash are
    // stored, 1 when it did not match, E_FAIL when the statement failed.
    int ChangePassword(const QString& oldPassword, const QString& newPassword) override;
    // A password is never stored in clear: nothing is written, 1.
    int SetPlainPassword(const QString&) override { return 1; }
    bool QueryFlag() override { return false; }
    bool CheckPasswordAge(QString& text) override;

    // IZelvoAccountElement
    QString GetStoreRoomFilter(const QStringList& fieldNames) override;
    bool IsStoreRoomAllowed(const TGUID& storeRoom) override;
    ComPtr<IInterfaceList> GetStoreRooms() override;
    TGUID GetHeldStoreRoom(const QString& holdKey) override { return m_heldRooms.value(holdKey); }
    void SetHeldStoreRoom(const QString& holdKey, const TGUID& room) override { m_heldRooms.insert(holdKey, room); }
    // The listed store rooms' IDs, in list order; empty for an account of
    // every store room.
    QList<TGUID> RangeStoreRoomIDs() const;
    bool IsRestricted() const { return (m_aRangeSet & 4) != 0; }
    // ISqlAccountElement: the statements of the account's row.
    void SetID(const TGUID& id) override { TAggregateParentUniqueElement::SetID(id); }
    void SetStatus(int status) override { m_status = status; }
    // 11 for an enabled account (9 for the built-in one), 12 for a disabled
    // one, 0 otherwise.
    int GetImageIndex() override;
    QString GetSelectSQL() override;
    void SetFieldValue(int column, const Variant& value) override;
    // The fields of the account's row by name, in the order of its select list.
    static const TRowFieldTable<TZelvoAccountElement>& RowFields();
    // Stamps the creation time.
    QString GetInsertSQL() override;
    // Log-in name and password are never updated here.
    QString GetUpdateSQL() override;
    QString GetExistsSQL() override;
    QString GetDeleteSQL() override;
    QString GetDisableSQL() override;
    QString GetEnableSQL() override;
    // Empty: an account is never deleted.
    QString GetModifiedCheckSQL() override { return QString(); }
    QString GetStatusCheckSQL(int status) override;
    QString GetChangePasswordSQL(const QString& oldPassword, const QString& newPassword) override;
    QString GetResetPasswordSQL(const QString& newPassword) override;
    // The account form the controls registered (the registered form service);
    // null without one.
    ComPtr<IInterface> CreateEditForm() override;

    // IADvEdit, the list's "new" command: the form on a new account (an
    // existing one is edited through IEditable), then the save with its
    // right check; again when the user asked to enter another one.
    void Clear() override {}
    int Save(bool& again, IInterface* form) override;

    // IViewElement, IDoc: the account's page, from the resource library's
    // "Account.htm" with the log-in name, the contact person (a link when the
    // book finds one) and the store rooms followed by the rights. Every text
    // taken from the row is escaped.
    int GetPageKind() override { return 0; }
    Variant GetPageData() override { return Variant(GetDocumentHtml()); }
    TGUID GetTypeID() override { return TGUID(); }
    ComPtr<IUIConnectionPoint> GetConnectionPoint() override { return nullptr; }
    ComPtr<ISynchronizationAble> GetSynchronization() override;
    QString GetDocumentHtml() override;
    // The contact person the book finds for the account; null without one.
    ComPtr<ILinkManElement> LinkMan();

    // IContextMenuAble: reset password, change rights, disable, enable, each
    // only as far as the account offers it to the logged-in user; a command
    // that succeeded tells onChange.
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;

    // IAuthorityAble: the "用户账户" group; codes 0->0, 1->1, 9->4, 11->2,
    // 12->2, 13->3, 14->2, others -1.
    TGUID GetAuthorityIID() override { return kZelvoAccountRightsIID; }
    int GetRightIndex(uint8_t operationCode) override;

    QString AuthorityXML() const { return m_authorityXML; }
    // What the account form fills in before a save; the password is kept
    // only as its digest and its salted hash.
    void SetUserName(const QString& name) { m_userName = name; }
    void SetNickName(const QString& name) { m_nikeName = name; }
    void SetPassword(const QString& plain);
    void SetAuthorityXML(const QString& xml) { m_authorityXML = xml; }
    void SetLinkManIID(const TGUID& id) { m_linkManIID = id; }
    // Store rooms: ARangeSet 4 and the listed IDs, or every store room.
    void SetStoreRoomRange(bool restricted, const QList<TGUID>& storeRooms);
    QString ARangeXML() const { return m_aRangeXML; }
    int32_t ARangeSet() const { return m_aRangeSet; }
    // Copies the ID, the book and every column into the target.
    void CopyTo(TZelvoAccountElement& target);

protected:
    // A new ID means a row not read yet.
    void IDChanged() override;

    ComPtr<ISqlDataConn> conn() const;
    // The group of the kind, first in list order; null when none.
    ComPtr<IAuthorityELement> group(const TGUID& kind) const;

    // The ID as the connection's literal; throws without a connection, so
    // that no statement is made for a book that cannot run it.
    QString idSQL() const;
    QString quoted(const QString& text) const;
    // The stored salted hash of the row; empty when it has none, nullopt
    // when it could not be read.
    std::optional<QString> storedPasswordHash();
    // The condition that the old password is the row's: the stored hash
    // where there is one (checked here, the row matched by its hash text),
    // else the old digest. Nothing matches when the hash refuses it.
    QString oldPasswordCondition(const QString& oldPassword);
    QString storeRoomLiterals();

    ComPtr<ISqlAccountBookElement> m_book;
    std::unique_ptr<TSQLAccountElementOP> m_op;
    TAuthorityElements m_groups;
    int m_status = 0;
    QString m_comments;
    TDateTime m_establishTime;
    TDateTime m_modifiedTime;
    QString m_userName;
    QString m_nikeName;
    TGUID m_linkManIID;
    QString m_md5PassWrd;
    QString m_passWrdHash;
    QString m_binPassWrd;
    int m_verfyStyle = 0;
    QString m_authorityXML;
    int32_t m_aRangeSet = 0;
    QHash<QString, TGUID> m_heldRooms;
    QString m_aRangeXML;
    TDateTime m_lastChangePassTime;
    TDateTime m_lastOnLineTime;
};
