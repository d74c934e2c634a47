#pragma once

// What the program knows about one account-book database, read from the
// fixed rows of its stored-value table DbValue over a data connection: the
// book's name, its own IID, the account-book type that marks it as one of
// this product's books, its version and its users. The log-in dialog uses it
// before anybody logs in, and an open book takes its caption from it.

#include "interfaces/AppInterfaces.h"
#include "interfaces/DataInterfaces.h"

// The fixed rows of DbValue that describe the book.
inline constexpr TGUID kBookNameRowIID = TGUID::literal("{44C7E98F-D097-4E9C-9867-E3E38FD59CE0}");
inline constexpr TGUID kBookTypeRowIID = TGUID::literal("{A588053F-4C4D-4494-BDCD-F2959C497D78}");
inline constexpr TGUID kBookVersionRowIID = TGUID::literal("{B79A5687-4689-4283-A571-A08B73391C2A}");

class TDbValueAccountBookInfo : public Implements<TInterfacedObject, IAccountBookInfoElement> {
public:
    explicit TDbValueAccountBookInfo(ISqlDataConn* conn);
    ZELVO_CLASS(TDbValueAccountBookInfo)

    // The information has no identity of its own.
    TGUID GetID() override { return TGUID(); }
    QString GetCaption() override { return GetBookName(); }
    QString GetDescription() override { return QString(); }
    QString GetTypeCaption() override { return QString(); }

    std::shared_ptr<plat::db::Connection> GetADOConnection() override;
    // The GUID rows give the null GUID for a missing row, a Null value or a
    // failed query; a stored text that is no GUID raises EConvertError.
    // The book's type and its own IID never change: each is read once, and
    // asked again only while it has not been found.
    TGUID GetBookTypeIID() override;
    TGUID GetBookIID() override;
    QString GetBookName() override;
    QString GetBookVersion() override;
    QString GetBookDescription() override { return QString(); }
    // An error of the users query reaches the caller.
    int GetUserNames(QStringList& list) override;
    bool CanLogin(QString& message) override;
    QString GetConnectionString() override;

    // The database names an account-book type: the connection leads to an
    // account book (of some product).
    bool IsValid() { return !GetBookTypeIID().isNull(); }

    ISqlDataConn* Conn() const { return m_conn.get(); }

private:
    Variant rowValue(const char* templ, const TGUID& row);
    TGUID rowGuid(const char* templ, const TGUID& row);

    ComPtr<ISqlDataConn> m_conn;
    TGUID m_bookType;
    TGUID m_bookIID;
};
