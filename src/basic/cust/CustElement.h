#pragma once

// A customer: one row of ECust, filed in the customer folders. The engine
// reads and writes the row from the kind's description; the customer adds
// its texts, the new-entry preparation with the hold options, the name test,
// the price policy and the user's order.

#include "basic/BasicElement.h"
#include "framework/opclass/HoldMenuOP.h"
#include "product/GoodsInterfaces.h"
#include "interfaces/Syntax.h"
#include "interfaces/KindCatalogue.h"

// The customers' kind GUID: the manager's ID, the first part of every
// customer path, the customers' right group.
inline constexpr TGUID kCustKindIID = KindID(TKind::Customers);

// Positions in the customer column list (after IID).

const TBaseElementKind* CustKind();

// The text of a price policy ("单价=零售价*折扣率120%"); any style but 1..3
// is the last sale price.
QString PriceStyleText(int style, int rate);

class TCustElement : public Implements<TBasicElement, ICustElement, IHrefElement, IHoldMenuAble, ISyntax> {
public:
    explicit TCustElement(const TBaseElementKind* kind = CustKind()) : Implements(kind) {}
    ZELVO_CLASS(TCustElement)

    HRESULT QueryInterface(const TGUID& iid, void** out) override { return TDBBaseElement::QueryInterface(iid, out); }
    TGUID GetID() override { return TDBBaseElement::GetID(); }
    QString GetCaption() override { return TDBBaseElement::GetCaption(); }
    // Name, CR LF, number.
    QString GetDescription() override;
    QString GetFilterText() override { return GetDescription(); }
    QString GetTypeCaption() override { return QStringLiteral("客户目录"); }

    // The base's reset, then the values of the previous entry that a run
    // of new entries does not carry over are emptied; the rate starts at 120.
    void ChangedHook() override;
    // A new entry: ChangedHook, then hold bit 0 proposes the next number and
    // bit 1 keeps the price policy and rate.
    void PrepareNew(quint32 holdMask);
    // Another customer (not this one) has the name; true also when the test
    // could not run, so a name is never taken twice unseen.
    bool IsNameUsed(const QString& name);

    // IOrganElement
    QString GetOrganName() override { return FieldText(QStringLiteral("CustName")); }
    QString GetOrganPhone() override { return FieldText(QStringLiteral("Phone")); }
    int GetOrganType() override { return 0; }

    // IHrefElement: "{kind}.items[{IID}]".
    QString GetHref() override;
    QString GetIconURL() override { return QStringLiteral("res://ZelvoUI.dll/CustELEMENT.BMP"); }

    // IHoldMenuAble: 0 "自动编号", 1 "保持报价方式", both on by default.
    QString GetClassName() override { return QStringLiteral("TCustElement"); }
    QString GetHoldCaption(int index) override;
    bool GetHoldDefault(int index) override { return index == 0 || index == 1; }
    int GetHoldCount() override { return 2; }

    // The card: "Cust.htm" with the customer's texts escaped and the links
    // to the customer's lists the logged-in user may open, two blanks apart.
    Variant GetPageData() override;
    // ISyntax: the card's links - "c_a_v" the statement of account (or,
    // without a right of the receipts, the store-room vouchers), "c_a_w" the
    // goods lines, "hostlist" its machines, "linkman" its contact persons;
    // nothing for another part or a list the user may not open.
    ComPtr<IInterface> Resolve(const QString& part) override;
    uint32_t GetLastUseTick() override { return m_lastUse; }

    // The opening receivable (the customer's own field).
    Currency GetInitReceiveAble();
    // What the customer bought (sale vouchers in force) and paid for it;
    // 0 when there is nothing or it cannot be read.
    Currency GetSaleOutAmount();
    Currency GetSaleReceivedAmount();
    // Up to three names of the employees who issued its outbound vouchers,
    // joined by commas; a name with a blank, comma or double quote quoted.
    QString GetSalesEmployees();
    // The machines it brought: live intake cards, the host of its latest
    // card (by record date; null without one) and the places its live
    // dispatches name, once each, sorted, empty places left out.
    int GetHostCardCount();
    ComPtr<IInterface> GetLatestHost();
    QStringList GetUseAddresses();

    // The person in charge of a company; a person's own name.
    QString GetContactName();
    QString GetPriceStyleText();

private:
    bool mayOpen(const char* view);
    uint32_t m_lastUse = 0;
};

// The class the customer folders list.
class TAdvCustElement : public TCustElement {
public:
    using TCustElement::TCustElement;
    ZELVO_CLASS(TAdvCustElement)
};
