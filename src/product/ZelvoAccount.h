#pragma once

// A user account of the product: one row of Audit, read by its IID on an
// account book. It answers who the user is and what the user may do; the
// session keeps the logged-in one as its current user.

#include "app/AppInterfaces.h"
#include "core/UniqueElement.h"

// The kind of every user account.
inline constexpr TGUID kZelvoAccountKindIID = TGUID::literal("{977426C5-7CAE-42C3-8A57-220E96E85220}");

class TZelvoAccountElement
    : public Implements<TAggregateParentUniqueElement, IAccountElement, IElement, ITypedElement> {
public:
    TZelvoAccountElement() = default;
    ZELVO_CLASS(TZelvoAccountElement)

    // Binds the account to its book; the book's right groups (masks 0)
    // become the account's.
    void SetAccountBook(ISqlAccountBookElement* book);
    // Reads the row with the account's IID; 0 when read, 1 when there is
    // none. The rights come from the rights text read.
    int Load();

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
    bool HasNewRight(const TGUID& kind) override { return HasRight(kind, 1); }
    // A kind without a right group is not restricted; a right number beyond
    // the group's right names is granted.
    bool HasRight(const TGUID& kind, int right) override;
    bool HasAnyRight(const TGUID& kind) override;
    int ShowChangePassword() override { return E_NOTIMPL; }
    // 0 when the old password matched and the new digest is stored, 1 when
    // it did not match, E_FAIL when the statement failed.
    int ChangePassword(const QString& oldPassword, const QString& newPassword) override;
    int SetPlainPassword(const QString& text) override;
    bool QueryFlag() override { return false; }
    bool CheckPasswordAge(QString& text) override;

    QString AuthorityXML() const { return m_authorityXML; }

private:
    ComPtr<ISqlDataConn> conn() const;
    // The group of the kind, first in list order; null when none.
    ComPtr<IAuthorityELement> group(const TGUID& kind) const;

    ComPtr<ISqlAccountBookElement> m_book;
    TAuthorityElements m_groups;
    int m_status = 0;
    QString m_comments;
    TDateTime m_establishTime;
    TDateTime m_modifiedTime;
    QString m_userName;
    QString m_nikeName;
    TGUID m_linkManIID;
    QString m_md5PassWrd;
    int m_verfyStyle = 0;
    QString m_authorityXML;
    int32_t m_aRangeSet = 0;
    QString m_aRangeXML;
    TDateTime m_lastChangePassTime;
    TDateTime m_lastOnLineTime;
};
