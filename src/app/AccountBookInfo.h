#pragma once

// What the program knows about one account-book database, read from the
// fixed rows of its stored-value table DbValue over a data connection: the
// book's name, its own IID, the account-book type that marks it as one of
// this product's books, its version and its users. The log-in dialog uses it
// before anybody logs in, and an open book takes its caption from it.

#include <array>
#include <optional>
#include <utility>

#include <QHash>
#include <QList>

#include "interfaces/AppInterfaces.h"
#include "interfaces/DataInterfaces.h"

// The fixed rows of DbValue that describe the book.
inline constexpr TGUID kBookNameRowIID = TGUID::literal("{44C7E98F-D097-4E9C-9867-E3E38FD59CE0}");
inline constexpr TGUID kBookTypeRowIID = TGUID::literal("{A588053F-4C4D-4494-BDCD-F2959C497D78}");
inline constexpr TGUID kBookVersionRowIID = TGUID::literal("{B79A5687-4689-4283-A571-A08B73391C2A}");

// The server's clock as read by "select getdate()": a book on this machine
// (no value) or a value that is no time gives the local clock.
TDateTime ServerClockOf(const Variant& read);

class TDbValueAccountBookInfo : public Implements<TInterfacedObject, IAccountBookInfoElement> {
public:
    // `loginRows`: the rows a log-in to the book asks for (see
    // ReadLoginRows); none for the information the log-in dialog shows.
    explicit TDbValueAccountBookInfo(ISqlDataConn* conn, QList<TGUID> loginRows = {});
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

    // A log-in to a shared book waits for the server once for each read:
    // as the book is attached (right after the user's OK, before the
    // account check) the rows given at construction come in one read with
    // the server's clock, which it returns. Each of the log-in's questions
    // (the program's upgrade, the book's kind and schema, its name, own IID
    // and company) then takes its value from that read once; a question
    // asked again, and every question after the log-in (ForgetLoginRows),
    // reads the book as it is then. A row the read did not find answers as
    // a missing row does. Nothing when the read fails: every question then
    // reads the book itself and meets its own error.
    std::optional<TDateTime> ReadLoginRows();
    // The column of a row read ahead, taken out of the read; nothing when
    // the row was not read ahead or this value was taken already.
    enum class Column { IIDValue, StrValue, XmlValue };
    struct LoginValue {
        bool found = false;  // the row is there (its value may be Null)
        Variant value;
    };
    std::optional<LoginValue> TakeLoginValue(const TGUID& row, Column column);
    void ForgetLoginRows()
    {
        m_ahead.clear();
        m_riderRow.reset();
    }
    // A row of another table that the log-in asks for right after the
    // rows (the account it checks) comes in the same read: `columns`, a
    // select list over the table that `join` joins to the read's one outer
    // row ("left join <table> <alias> on <condition>"), the first of them
    // never Null in a row the join finds. A read that fails with it is made
    // again without it, so that the rows come as they would have.
    void SetLoginRider(const QString& columns, const QString& join)
    {
        m_riderColumns = columns;
        m_riderJoin = join;
    }
    // The rider's row of the last read, taken out of the read: its values
    // in the order of its columns, an empty list where the join found no
    // row; nothing when no rider was read or its row was taken already.
    std::optional<QList<Variant>> TakeLoginRiderRow() { return std::exchange(m_riderRow, std::nullopt); }

private:
    Variant rowValue(const char* templ, const TGUID& row);
    TGUID rowGuid(const char* templ, const TGUID& row);

    ComPtr<ISqlDataConn> m_conn;
    TGUID m_bookType;
    TGUID m_bookIID;
    QList<TGUID> m_loginRows;
    // What ReadLoginRows read and no question has taken yet, by row.
    struct AheadRow {
        bool found = false;
        std::array<std::optional<Variant>, 3> values;  // by Column
    };
    QHash<TGUID, AheadRow> m_ahead;
    QString m_riderColumns;
    QString m_riderJoin;
    std::optional<QList<Variant>> m_riderRow;
};

// The information of a book read from DbValue; null for any other.
inline TDbValueAccountBookInfo* DbValueInfo(IAccountBookInfoElement* info)
{
    return dynamic_cast<TDbValueAccountBookInfo*>(info);
}
