#pragma once

// What customers owe and what is owed to providers, on the book's current
// data: the node "应收应付报表" with the customers' list (R_CustReceiveAble)
// and the providers' list (R_ProviderPayAble), each shown to a user who
// holds its right of the report group. A row links to its customer or
// provider, and a customer's sales and receipts to their lists.

#include "data/DBCollection.h"
#include "data/DBManagers.h"
#include "stock/StockShared.h"

struct TBalanceSide;
const TBalanceSide& ReceivableSide();
const TBalanceSide& PayableSide();
// The same as a closed month's closing froze them (P_CustReceiveAble,
// P_ProviderPayAble): opening balance, the month's movements, closing
// balance.
const TBalanceSide& PeriodReceivableSide();
const TBalanceSide& PeriodPayableSide();

class TBalanceRow : public Implements<TInterfacedObject, IRichListItem, IShortCutElement, ITypedElement> {
public:
    TBalanceRow(const TBalanceSide& side, ISqlAccountBookElement* book, IPeriodElement* period = nullptr)
        : m_side(side), m_book(book), m_period(period)
    {
    }
    ZELVO_CLASS(TBalanceRow)

    // The customer's or provider's IID.
    TGUID GetID() override { return Counterpart; }
    QString GetCaption() override { return {}; }
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    ComPtr<IInterface> GetTarget() override { return Organ(); }
    TGUID GetTypeIID() override { return TGUID(); }
    int GetStatus() override { return 0; }

    int GetColumnCount() override;
    QString GetColumnCaption(int column) override;
    Variant GetColumnValue(int column) override;
    int GetColumnOption(int column) override;
    quint32 GetColumnFlags(int column) override;
    Variant GetColumnTitle(int column) override;

    // Opening + sales − receipts + service − service receipts; opening +
    // purchases − payments (the received invoices are shown, not counted).
    Currency Total() const;
    // The balance before the movements: the first figure less the signed
    // others (a period's opening balance).
    Currency Opening() const;
    ComPtr<IOrganElement> Organ();

    TGUID Counterpart;
    // The result columns after the counterpart, in the view's order.
    Currency Figures[5];

private:
    const TBalanceSide& m_side;
    ComPtr<ISqlAccountBookElement> m_book;
    ComPtr<IPeriodElement> m_period;
    ComPtr<IOrganElement> m_organ;
    std::optional<QString> m_sales;
};

class TBalanceList : public TDBReadAbleCollection {
public:
    // With a period: the period side's list of that closed month.
    explicit TBalanceList(const TBalanceSide& side, IPeriodElement* period = nullptr);
    ZELVO_CLASS(TBalanceList)

    QString GetCaption() override;
    QString GetDescription() override;
    QString GetTypeCaption() override { return QStringLiteral("台帐"); }
    QString GetIconURL() override { return QStringLiteral("res://ZelvoUI.dll/FOLDER_REPORT.BMP"); }
    QString GetHref() override;
    // A grid view.
    int GetPageKind() override { return 2; }
    QString GetListSQL() override;
    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override;

private:
    const TBalanceSide& m_side;
    ComPtr<IPeriodElement> m_period;
};

class TReceiveAbleManager : public TDBSimpleFolder {
public:
    TReceiveAbleManager();
    ZELVO_CLASS(TReceiveAbleManager)
    QString GetCaption() override { return QStringLiteral("应收应付报表"); }
    QString GetDescription() override { return QStringLiteral("包括：\r\n"); }
    TGUID GetTypeIID() override;
    // The customers' list with right 0 of the report group, the providers'
    // with right 1.
    int LoadData() override;
};

void RegisterReceivableKinds();
