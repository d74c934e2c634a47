#pragma once

// The replies ("批复") of a voucher, read from LVReplyLog as a collection of
// reply elements and shown as HTML, newest first; and the voucher's send
// entry from LSendLog. The voucher kinds write the reply rows; nothing here
// writes.

#include "core/UniqueElement.h"
#include "data/DBCollection.h"
#include "data/LogItems.h"
#include "product/ZelvoInterfaces.h"
#include "framework/opclass/ListColumns.h"

// One reply.
class TVReplyLog : public Implements<TUniqueElement, ILogItem, IInnerHtmlElement> {
public:
    ZELVO_CLASS(TVReplyLog)

    TGUID GetID() override { return TUniqueElement::GetID(); }
    int LoadData() override { return 0; }

    // The value at a place of RowFields()' select list; Null keeps the field.
    void SetFieldValue(int column, const Variant& value) { RowFields().Set(*this, column, value); }
    // The fields of a reply row by name.
    static const TRowFieldTable<TVReplyLog>& RowFields();

    // ILogItem
    TGUID GetUserIID() override { return m_userIID; }
    QString GetUserName() override { return m_userName; }
    TDateTime GetTime() override { return m_time; }
    // Who, title and time as text; the reply's HTML cut down to plain
    // formatting (it comes from data: no scripts, no program links).
    QString GetHtml() override;
    QString GetInnerHtml() override { return GetHtml(); }

    TGUID GetVoucherIID() const { return m_voucherIID; }
    int GetHandlingStatus() const { return m_handlingStatus; }
    QString GetTitle() const { return m_title; }
    QString GetInfoText() const { return m_infoText; }
    QString GetInfoHtml() const { return m_infoHtml; }
    QString GetRemarks() const { return m_remarks; }

private:
    TGUID m_voucherIID;
    QString m_userName;
    TGUID m_userIID;
    TDateTime m_time;
    int m_handlingStatus = 0;
    QString m_title;
    QString m_infoText;
    QString m_infoHtml;
    QString m_remarks;
};

// The replies of one voucher, oldest first as read; the HTML puts the
// newest first.
class TVReplyCollection : public Implements<TDBReadAbleCollection, IReplyLogItems, IInnerHtmlElement> {
public:
    // Keeps the voucher (its current ID goes into every statement) until
    // the collection is unbound from its book.
    explicit TVReplyCollection(IInterface* voucher);
    ZELVO_CLASS(TVReplyCollection)

    void SetAccountBook(ISqlAccountBookElement* book) override;

    QString GetListSQL() override;
    QString GetListCountSQL() override;
    QString GetLastChangeSQL() override;
    QString GetItemKindCaption() override { return QStringLiteral("批复"); }
    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override;

    // IReplyLogItems
    ComPtr<ISynchronizationAble> GetSynchronization() override { return TDBReadAbleCollection::GetSynchronization(); }
    QString GetHtml() override;
    QString GetInnerHtml() override;

private:
    QString voucherSQL();

    ComPtr<IUniqueObject> m_voucher;
};

// The send entry of a voucher; its ID is the voucher's.
class TSendLog : public TVoucherLog {
public:
    ZELVO_CLASS(TSendLog)
    TSendLog();
};
