#pragma once

// The readers of the action logs: who made, rechecked, voided or reversed a
// voucher, and when, as the voucher's page shows it ("制单:", "复核:",
// "作废:", "冲红:", "红票:"). A reader's ID is the voucher's; it reads the
// first log row of that voucher from its log table.

#include <QHash>
#include <QList>

#include "interfaces/AppInterfaces.h"
#include "core/UniqueElement.h"
#include "interfaces/DataInterfaces.h"

// What one reader kind reads and how it shows it.
struct TVoucherLogKind {
    const char* SQL;   // "%0:s": the voucher's IID as a GUID literal
    const char* Table; // the log table SQL reads, for the read of many vouchers
    const char* Html;  // "%0:s": the time text, "%1:s": the user name
    bool DateOnly;     // the time text without the time of day
};

class TVoucherLog : public Implements<TUniqueElement, ILogItem> {
public:
    explicit TVoucherLog(const TVoucherLogKind& kind) : m_kind(kind) {}

    TGUID GetID() override { return TUniqueElement::GetID(); }
    int LoadData() override { return 0; }

    // ILogItem
    TGUID GetUserIID() override { return m_userIID; }
    QString GetUserName() override { return m_userName; }
    TDateTime GetTime() override { return m_establishTime; }
    QString GetHtml() override;

    // The select statement for this voucher.
    virtual QString GetSQL(ISqlDataConn* conn);
    // The select of the same rows for many vouchers, each row led by its
    // voucher's IID (VIID).
    QString GetManySQL(ISqlDataConn* conn, const QList<TGUID>& vouchers) const;
    // The row read, by the names the kind's statement selects: UserName,
    // UserIID, EstablishTime; a Null value keeps the member.
    virtual void SetFields(const TFields& fields);
    // 0 when the row was found and read, non-zero when there is none. An
    // error while reading reaches the caller.
    int Read(ISqlDataConn* conn);

private:
    const TVoucherLogKind& m_kind;
    QString m_userName;
    TGUID m_userIID;
    TDateTime m_establishTime;
};

// Made by ("制单"); the red copy's "红票" entry reads the same table.
class TNewLog : public TVoucherLog {
public:
    ZELVO_CLASS(TNewLog)
    TNewLog();
};
class TRedNewLog : public TVoucherLog {
public:
    ZELVO_CLASS(TRedNewLog)
    TRedNewLog();
};
class TRecheckLog : public TVoucherLog {
public:
    ZELVO_CLASS(TRecheckLog)
    TRecheckLog();
};
// Voided ("作废") and reversed ("冲红") read the same table; which one a
// voucher shows is its own choice.
class TInvalidLog : public TVoucherLog {
public:
    ZELVO_CLASS(TInvalidLog)
    TInvalidLog();
};
class TRedLog : public TVoucherLog {
public:
    ZELVO_CLASS(TRedLog)
    TRedLog();
};

// The log-item kinds a book hands out (ISqlAccountBookElement::GetElement).
inline constexpr TGUID kNewLogKind = TGUID::literal("{F0B6C407-226B-410C-B700-33889BE1A432}");
inline constexpr TGUID kRecheckLogKind = TGUID::literal("{D7B74FAB-9C79-42F0-9822-D7DE2F88DC69}");
inline constexpr TGUID kInvalidLogKind = TGUID::literal("{D60B31DF-F967-4D89-88D4-9AE1EB907EDA}");
inline constexpr TGUID kRedLogKind = TGUID::literal("{DC9E84BB-D0AA-4B1C-B047-FF434EBAC1B4}");
inline constexpr TGUID kRedNewLogKind = TGUID::literal("{51588329-8D8A-43FE-893D-A7F40833FE18}");

// A new reader of the kind for the voucher, read on the connection; null
// for an unknown kind or when the voucher has no such log row.
ComPtr<ILogItem> ReadVoucherLog(ISqlDataConn* conn, const TGUID& voucher, const TGUID& kind);
// The readers of the kind for many vouchers at once, in one statement per
// 500 vouchers: each voucher's first log row, as ReadVoucherLog reads it
// alone. A voucher with no such row (and every voucher, for an unknown
// kind) has none in the result. An error while reading reaches the caller.
QHash<TGUID, ComPtr<ILogItem>> ReadVoucherLogs(ISqlDataConn* conn, const QList<TGUID>& vouchers, const TGUID& kind);
