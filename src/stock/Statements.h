#pragma once

// Statements of account ("往来对帐单"): for one customer (provider) its
// opening receivable (payable), then every voucher that raises or lowers it
// in date order, each with the balance after it. The vouchers come from
// the statement's sources, one per voucher kind (the customer's sales and
// receipts, the provider's purchases); a kind added to the book adds its
// source. A voucher row opens its voucher, the opening row the counterpart.
// Also the customer's receipts as a list of their own.

#include "framework/opclass/LIstItemCollection.h"
#include "framework/opclass/ListColumns.h"
#include "stock/StockShared.h"
#include "vouchers/VoucherFolders.h"

struct TStatementSide;
const TStatementSide& CustStatementSide();
const TStatementSide& ProviderStatementSide();

class TStatementRow : public Implements<TInterfacedObject, IPriorityListItem, ISumAble, IShortCutElement> {
public:
    TStatementRow(const TStatementSide& side, ISqlAccountBookElement* book) : m_side(side), m_book(book) {}
    ZELVO_CLASS(TStatementRow)

    TGUID GetID() override { return IID; }
    QString GetCaption() override { return SN; }
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override { return TypeText; }
    // The voucher; the opening row's counterpart.
    ComPtr<IInterface> GetTarget() override;

    ZELVO_LIST_COLUMNS()
    // The columns of a statement of the side.
    static const TListColumnTable<TStatementRow>& ListColumns(const TStatementSide& side);
    // The amount column: money to the dealer positive, money owed negative.
    Currency GetSum() override { return -Effect; }

    // The balance after the row.
    Currency Balance() const { return PriorBalance + Effect; }
    // What the opening row shows for its voucher number, type and description.
    QString OpeningText() const;

    bool Opening = false;
    TGUID Kind, IID;
    QString SN, TypeText, Party, Unit, Phone, Description, Employee, Comments, StatusText;
    TDateTime Date, Modified, Made;
    // What the row adds to the balance.
    Currency Effect, PriorBalance;
    int Index = 0;

private:
    const TListColumnTable<TStatementRow>& columnTable() { return ListColumns(m_side); }
    ISqlAccountBookElement* columnBook() { return m_book.get(); }

    const TStatementSide& m_side;
    ComPtr<ISqlAccountBookElement> m_book;
};

class TStatementCollection : public Implements<TFilterCollection, ISynchronizationAble, IAccountBookSyntax> {
public:
    TStatementCollection(const TStatementSide& side, IOrganElement* organ);
    ZELVO_CLASS(TStatementCollection)
    TGUID GetID() override { return TFilterCollection::GetID(); }
    HRESULT QueryInterface(const TGUID& iid, void** out) override { return TFilterCollection::QueryInterface(iid, out); }

    QString GetCaption() override;
    QString GetDescription() override { return {}; }
    ComPtr<ISynchronizationAble> GetSynchronization() override { return ComPtr<ISynchronizationAble>(this); }
    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return m_book; }
    void SetAccountBook(ISqlAccountBookElement* book) override { m_book = book; }

    // Reads the opening row and every source anew, sorts by date (on one
    // day the raising vouchers first) and numbers the rows with their
    // balances. 0 when every source was read.
    int Synchronize(int direction, IProgressTaskCallback* progress) override;
    int IsSynchronized() override { return m_loaded ? 1 : 0; }
    void SetSynchronized(int value) override { m_loaded = value != 0; }
    bool NeedsRefresh() override { return false; }

    // The rows in their order after the last reading.
    QList<ComPtr<TStatementRow>> Rows() const { return m_rows; }

private:
    ComPtr<TStatementRow> openingRow();
    const TStatementSide& m_side;
    ComPtr<IOrganElement> m_organ;
    ComPtr<ISqlAccountBookElement> m_book;
    QList<ComPtr<TStatementRow>> m_rows;
    bool m_loaded = false;
};

// A customer's receipts in force, newest first.
class TCustReceiptList : public TVoucherFolder {
public:
    explicit TCustReceiptList(ICustElement* cust);
    ZELVO_CLASS(TCustReceiptList)
    QString GetCaption() override { return QStringLiteral("待分解的配件收款单"); }
    QString GetDescription() override { return QStringLiteral("待处理的配件收款单"); }
    QString GetIconURL() override { return QStringLiteral("res://ZelvoUI.dll/FOLDER_ALARM.BMP"); }
    QString GetListSQL() override;
    QString GetListCountSQL() override;

private:
    ComPtr<ICustElement> m_cust;
};

void RegisterStatementKinds();
