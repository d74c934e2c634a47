#pragma once

// The host intake card ("主机档案单"): a customer's machine entering the
// books - which machine, for which customer and contact, bought when. It is
// the only writer of the hosts: saving a card for an unknown machine
// creates its host, updating a card rewrites the host's engine and warranty
// data, voiding it deletes the host again.

#include "vouchers/service/HostVouchers.h"
#include "interfaces/KindCatalogue.h"

inline constexpr TGUID kHostInCardKindIID = KindID(TKind::HostInCards);

const TVoucherKind* HostInCardKind();
const TVoucherFolderSet* HostInCardFolders();

class THostInCardElement : public Implements<TZelvoHostVoucher, IHostInCardElement> {
public:
    explicit THostInCardElement(const TVoucherKind* kind = HostInCardKind()) : Implements(kind) {}
    ZELVO_CLASS(THostInCardElement)

    IInterface* AsInterface() override { return TZelvoHostVoucher::AsInterface(); }

    // The host's data the card carries while it is entered or shown; the
    // card's table keeps none of it.
    struct THostDetails {
        QString EngineModelName, EngineSerialNumber, GuaranteSn, Disposition;
        TDateTime CompleteDate;
    };
    THostDetails Details;
    // The details from the card's host as it is now; unchanged without one.
    void LoadHostDetails();
    // The card and its details into other.
    void CopyCardTo(THostInCardElement* other);

    ComPtr<ICustElement> GetCust() override;
    QString GetCustLinkManName() override { return Field(QStringLiteral("Cust_LinkMan_Name")).toString(); }
    QString GetCustLinkManPhone() override { return Field(QStringLiteral("Cust_LinkMan_Phone")).toString(); }
    TGUID GetModelIID() { return ColumnGuid(Field(QStringLiteral("Host_model_IID"))); }
    QString GetSerialNumber() { return Field(QStringLiteral("Host_serial_number")).toString(); }
    // The card's own model (by its model IID); null without one.
    ComPtr<IModelElement> GetModel();

    // Every card class (list and search rows too) keeps its hold options
    // under one name.
    QString GetClassName() override { return QStringLiteral("THostInCardElement"); }
    // The engine's reset, then no host, model or machine number, empty
    // engine data and today's completion date; customer, contact and
    // warranty number stay.
    void Reset() override;

    // A known machine: the card alone; an unknown one: the card and a new
    // host of the card's data, in one batch.
    QString GetInsertSQL() override;
    // The card's customer data, then the host's engine and warranty data.
    QString GetUpdateSQL() override;
    // The host row goes with the void.
    QString GetInvalidateSQL() override;
    // The product's test, then refused while a live settlement names the host.
    bool CanInvalidate(QString& reason) override;

    Variant GetPageData() override;
    QString GetHref();

private:
    ComPtr<ICustElement> m_cust;
    ComPtr<IModelElement> m_model;
};

class TAdvHostInCardElement : public THostVoucherRow<THostInCardElement> {
public:
    using THostVoucherRow::THostVoucherRow;
    ZELVO_CLASS(TAdvHostInCardElement)
};

class TSrchHostInCardElement : public THostVoucherSearchRow<THostInCardElement> {
public:
    using THostVoucherSearchRow::THostVoucherSearchRow;
    ZELVO_CLASS(TSrchHostInCardElement)
};

class THostInCardManager : public THostVoucherManager {
public:
    THostInCardManager() : THostVoucherManager(HostInCardFolders()) {}
    ZELVO_CLASS(THostInCardManager)
};
