#pragma once

// The log-in history: the rows of LLoginLog (written by the account book at
// log-in and log-out) as seven read-only lists by period under the navigator
// node "登录日志". A row's on-line state and end time are asked of the
// server's sessions at most every five seconds per row.

#include "data/DBCollection.h"
#include "data/DBManagers.h"
#include "core/DateRanges.h"
#include "interfaces/KindCatalogue.h"
#include "framework/opclass/ListColumns.h"

inline constexpr TGUID kZelvoLoginManagerID = KindID(TKind::LoginLog);
inline constexpr TGUID kZelvoLoginManagerKind = TGUID::literal("{8A403864-F514-4D6F-B478-1C657F62AEB7}");
inline constexpr TGUID kZelvoLoginRowKind = TGUID::literal("{48B807E9-F468-4248-8695-CB0E620BCA8D}");

// One row of LLoginLog as a list row.
class TAdvzelvoLoginElement : public Implements<TUniqueElement, IPriorityListItem, ITypedElement> {
public:
    static constexpr uint32_t kRefreshAge = 5000;

    ZELVO_CLASS(TAdvzelvoLoginElement)
    TGUID GetID() override { return TUniqueElement::GetID(); }
    int LoadData() override { return 0; }

    void SetAccountBook(ISqlAccountBookElement* book) { m_book = book; }
    // The value at a place of RowFields()' select list; NULL keeps the
    // initial value.
    void SetFieldValue(int column, const Variant& value) { RowFields().Set(*this, column, value); }
    // The fields of a row of LLoginLog by name.
    static const TRowFieldTable<TAdvzelvoLoginElement>& RowFields();

    TGUID GetTypeIID() override { return kZelvoLoginRowKind; }
    int GetStatus() override { return 0; }

    // IPriorityListItem: 用户名, 登录帐套, 登录时间, 在线时长(分), 在线时长(秒),
    // 是否在线, 登录日期, 计算机, 客户端信息, 备注.
    ZELVO_LIST_COLUMNS()
    static const TListColumnTable<TAdvzelvoLoginElement>& ListColumns();

    bool Online() const { return m_online; }
    TDateTime LastOnlineTime() const { return m_lastOnline; }
    TDateTime EstablishTime() const { return m_establish; }
    // The session of the row is alive on the server (kept five seconds).
    bool IsOnline();
    // Only while on line: the session's last activity becomes the end time,
    // or the row goes off line when there is no session (kept five seconds).
    void RefreshEnd();

private:
    const TListColumnTable<TAdvzelvoLoginElement>& columnTable() { return ListColumns(); }
    ISqlAccountBookElement* columnBook() { return m_book.get(); }
    // The minutes (or seconds) between log-in and the end; empty without an end.
    Variant duration(qint64 unitMs);
    bool queryOnline();
    bool queryLastBatch();
    ComPtr<ISqlDataConn> conn() const;

    ComPtr<ISqlAccountBookElement> m_book;
    TDateTime m_establish, m_lastOnline;
    TGUID m_userIID, m_computerIID;
    QString m_userName, m_action, m_computerCode, m_client;
    bool m_online = false;
};

// The rows of a period, newest first.
class TzelvoLoginCollection : public TDBReadAbleCollection {
public:
    TzelvoLoginCollection(const TGUID& id, const QString& caption, int period);
    ZELVO_CLASS(TzelvoLoginCollection)

    QString GetCaption() override { return m_caption; }
    QString GetDescription() override;
    QString GetTypeCaption() override { return QStringLiteral("台帐"); }
    QString GetItemKindCaption() override { return QStringLiteral("主机登录日志"); }
    QString GetIconURL() override { return QStringLiteral("res://ZelvoUI.dll/FOLDER.BMP"); }
    QString GetHref() override;
    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override;
    QString GetListSQL() override;
    QString GetListCountSQL() override;

    // 0 today, 1 this week, 2 this month, 3 prior month, 4 this year,
    // 5 prior year; -1 every row.
    int Period() const { return m_period; }
    // The period around the book's business date.
    TDateRange CalcDateRange();

private:
    QString condition();

    QString m_caption;
    int m_period;
};

// The navigator node "登录日志": the seven lists.
class TzelvoLoginManager : public TDBSimpleFolder {
public:
    TzelvoLoginManager();
    ZELVO_CLASS(TzelvoLoginManager)
    QString GetCaption() override { return QStringLiteral("登录日志"); }
    QString GetTypeCaption() override { return QStringLiteral("文件夹"); }
    TGUID GetTypeIID() override { return kZelvoLoginManagerKind; }
    int LoadData() override;
    // Unbinding the node unbinds its lists too: a list and its book hold
    // each other.
    void SetAccountBook(ISqlAccountBookElement* book) override;
};
