#pragma once

// The product's voucher bases. A product voucher kind is a description read
// by the voucher engine (data/VoucherKind.h) and one of these classes:
//   TZelvoVoucher      every product voucher: the catalogue's rights of the
//                      kind's right group (the kind's GUID), the refusal to
//                      void a voucher a month-end closing settled, the
//                      closing period in front of the log line, the
//                      replies as HTML and the voucher's object path;
//   TZelvoHostVoucher  vouchers about a customer's machine: the host and
//                      the fourteen list columns of host vouchers.
// A kind that has a PeriodIID (Host_IID) column is settled by (about) the
// period (host) it names; its class adds only what its own Part spells
// differently.

#include "data/DBVoucher.h"
#include "interfaces/VoucherGuards.h"
#include "product/ZelvoInterfaces.h"

class TZelvoVoucher : public Implements<TDBVoucher, IClosedMonthGuard> {
public:
    explicit TZelvoVoucher(const TVoucherKind* kind);
    ~TZelvoVoucher() override;
    ZELVO_CLASS(TZelvoVoucher)

    // The kind's GUID is its right group.
    TGUID GetAuthorityIID() override { return GetVoucherKindIID(); }
    // The settling period's link in front of the engine's log line.
    void GetLogCaption(QString& text) override;
    // The engine's test; then a voucher a closing settled is refused
    // ("该单据已经结帐,建议红字冲销").
    bool CanInvalidate(QString& reason) override;
    // A closed month is closed to every change: the voucher's date may not
    // lie in a month a closing took in (closings take in every month up to
    // the newest one), nor may its stored row be one a closing settled.
    QString GetClosedMonthGuardSQL() override;

    // The period whose closing settled the voucher: the kind's PeriodIID
    // column; the null GUID for a kind without one.
    virtual TGUID GetPeriodIID();
    // The period of GetPeriodIID, kept while the IID stays the same; null
    // when there is none or the book cannot give it.
    ComPtr<IPeriodElement> GetPeriod();
    // The replies as HTML; text stays when the book cannot give them.
    // Replies added since they were read are read again first.
    virtual void GetReplyLogHtml(QString& text);
    // "{kind}.items[{IID}]": the voucher through its kind's manager.
    virtual QString GetItemPath();

    // Moving to another book (or unbinding) lets the replies of the former
    // one go.
    void SetAccountBook(ISqlAccountBookElement* book) override;

protected:
    ComPtr<IZelvoAccountBookElement> zelvoBook();
    // The replies, asked of the book once they are needed (again after the
    // book could not give them).
    void LoadReplyLog();

private:
    ComPtr<IReplyLogItems> m_replies;
    ComPtr<IPeriodElement> m_period;
};

class TZelvoHostVoucher : public TZelvoVoucher {
public:
    using TZelvoVoucher::TZelvoVoucher;
    ZELVO_CLASS(TZelvoHostVoucher)

    // The host the voucher is about: the kind's Host_IID column.
    virtual TGUID GetHostIID();
    // The host of GetHostIID, kept while the IID stays the same; null when
    // the book has none.
    ComPtr<IHostElement> GetHost();
    ComPtr<IElement> GetHostModel();
    // The host's texts; empty without a host (or model).
    QString GetHostModelName();
    QString GetHostSerialNo();
    QString GetEngineModel();
    QString GetEngineNo();
    QString GetHostConfiguration();

    // The fourteen columns of the host vouchers' search rows, as rows. A
    // kind puts its company, amount and voucher type in (WithCells); a
    // column a kind does not fill stays empty.
    static const QList<TVoucherListColumn>& BaseHostColumns();
    virtual const QList<TVoucherListColumn>& HostColumns() { return BaseHostColumns(); }
    int GetHostColumnCount() { return int(HostColumns().size()); }
    QString GetHostColumnCaption(int column) { return RowCaption(HostColumns(), column); }
    Variant GetHostColumnValue(int column) { return RowValue(HostColumns(), column); }
    // The column after the fourteen shows too.
    int GetHostColumnOption(int column) { return column == GetHostColumnCount() ? 0 : RowOption(HostColumns(), column); }
    quint32 GetHostColumnFlags(int column) { return RowFlags(HostColumns(), column); }

private:
    QString hostText(QString (IHostElement::*text)());

    ComPtr<IHostElement> m_host;
};
