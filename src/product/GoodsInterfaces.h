#pragma once

// What goods lines, their sets and the book's look-ups ask of the elements
// of the kinds that later layers make (wares, organisations, store rooms,
// hosts, quotations), and what the product account book offers them in
// return. The element interfaces carry only the operations the product
// layer reads; the layers that make the kinds implement them and register
// their classes with the book (RegisterZelvoElementClass, ZelvoLookups.h).

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "interfaces/AppInterfaces.h"
#include "core/Interfaces.h"

// ---------------------------------------------------------------------------
// Elements the product looks up.

struct IWareElement : IElement {
    ZELVO_INTERFACE(IElement, "{4C1D0F6E-3B8A-4E52-9A61-7D20B5C3E401}");
    virtual QString GetSerialCode() = 0;
    virtual QString GetWareName() = 0;
    virtual QString GetUnitName() = 0;
    // The models the ware fits.
    virtual QString GetApplyFor() = 0;
    virtual QString GetBarCode() = 0;
    virtual QString GetFactorySN() = 0;
    // The ware's size and build details (规格).
    virtual QString GetOtherDeploy() = 0;
    virtual QString GetManufacturerName() = 0;
    // Reference purchase price and retail price.
    virtual Currency GetInPrice() = 0;
    virtual Currency GetOutPrice() = 0;
    // The current moving-average cost price.
    virtual Currency GetCostPrice() = 0;
    // The cost price of a closed period; the current one for the null GUID or
    // a period without a cost row.
    virtual Currency GetPeriodCostPrice(const TGUID& period) = 0;
    // Stock on hand over all store rooms.
    virtual Currency GetStockAmount() = 0;
    // Stock on hand in one store room (its IID); 0 when it cannot be read.
    virtual Currency GetStockAmountByStoreRoom(const TGUID& storeRoom) = 0;
    // An anchor to the ware's page.
    virtual QString GetLinkHtml() = 0;
};

// Customers, providers, cooperating units, store rooms and departments.
struct IOrganElement : IElement {
    ZELVO_INTERFACE(IElement, "{4C1D0F6E-3B8A-4E52-9A61-7D20B5C3E402}");
    virtual QString GetOrganName() = 0;
    // The organisation's telephone as its record keeps it; empty where the
    // record has none (departments).
    virtual QString GetOrganPhone() = 0;
    // 0 customer, 2 provider, 3 cooperating unit, 4 store room, 101 department.
    virtual int GetOrganType() = 0;
};

struct ICustElement : IOrganElement {
    ZELVO_INTERFACE(IOrganElement, "{4C1D0F6E-3B8A-4E52-9A61-7D20B5C3E403}");
};
struct IProviderElement : IOrganElement {
    ZELVO_INTERFACE(IOrganElement, "{4C1D0F6E-3B8A-4E52-9A61-7D20B5C3E404}");
};
struct IStoreRoomElement : IOrganElement {
    ZELVO_INTERFACE(IOrganElement, "{4C1D0F6E-3B8A-4E52-9A61-7D20B5C3E405}");
    // Not disabled.
    virtual bool IsNormalState() = 0;
};
struct IRefOrganElement : IOrganElement {
    ZELVO_INTERFACE(IOrganElement, "{4C1D0F6E-3B8A-4E52-9A61-7D20B5C3E406}");
};
struct IDepartmentElement : IOrganElement {
    ZELVO_INTERFACE(IOrganElement, "{4C1D0F6E-3B8A-4E52-9A61-7D20B5C3E407}");
    virtual QString GetDepartmentName() = 0;
};
// An income or expense item the general money vouchers book against.
struct IAccountHeadingElement : IElement {
    ZELVO_INTERFACE(IElement, "{4C1D0F6E-3B8A-4E52-9A61-7D20B5C3E408}");
    virtual QString GetHeadingName() = 0;
    // True: income (收入); false: expense (支出).
    virtual bool GetDirection() = 0;
};
struct IModelElement : IElement {
    ZELVO_INTERFACE(IElement, "{4C1D0F6E-3B8A-4E52-9A61-7D20B5C3E409}");
    virtual QString GetProductName() = 0;
    virtual QString GetModelName() = 0;
    // The engine models the host model comes with, one per line.
    virtual QStringList GetEngineModelList() = 0;
    // The reference price.
    virtual Currency GetStandPrice() = 0;
    // The optional configurations, one per line (CR LF).
    virtual QString GetDisposeList() = 0;
};
struct ILinkManElement : IElement {
    ZELVO_INTERFACE(IElement, "{4C1D0F6E-3B8A-4E52-9A61-7D20B5C3E40A}");
    // The unit (department, customer...) the person belongs to; null when none.
    virtual ComPtr<IOrganElement> GetOrgan() = 0;
    virtual QString GetLinkName() = 0;
    // The mobile number short messages go to; the office phone.
    virtual QString GetMobile() = 0;
    virtual QString GetPhone() = 0;
    virtual QString GetQQ() = 0;
    virtual QString GetEmail() = 0;
    // The category keys ticked for the person ("法人,财务").
    virtual QString GetCatalogKey() = 0;
    // An anchor to the person's page, every value escaped.
    virtual QString GetLinkHtml() = 0;
};
struct ICapitalAccountElement : IElement {
    ZELVO_INTERFACE(IElement, "{4C1D0F6E-3B8A-4E52-9A61-7D20B5C3E40B}");
};
// The folder kinds the book caches: one marker each.
struct IWareFolder : IInterface { ZELVO_INTERFACE(IInterface, "{4C1D0F6E-3B8A-4E52-9A61-7D20B5C3E411}"); };
struct IChargeHeadingFolder : IInterface { ZELVO_INTERFACE(IInterface, "{4C1D0F6E-3B8A-4E52-9A61-7D20B5C3E412}"); };
struct IIncomeHeadingFolder : IInterface { ZELVO_INTERFACE(IInterface, "{4C1D0F6E-3B8A-4E52-9A61-7D20B5C3E413}"); };
struct ICustFolder : IInterface { ZELVO_INTERFACE(IInterface, "{4C1D0F6E-3B8A-4E52-9A61-7D20B5C3E414}"); };
struct IDepartmentFolder : IInterface { ZELVO_INTERFACE(IInterface, "{4C1D0F6E-3B8A-4E52-9A61-7D20B5C3E415}"); };
struct IProviderFolder : IInterface { ZELVO_INTERFACE(IInterface, "{4C1D0F6E-3B8A-4E52-9A61-7D20B5C3E416}"); };
struct IRefOrganFolder : IInterface { ZELVO_INTERFACE(IInterface, "{4C1D0F6E-3B8A-4E52-9A61-7D20B5C3E417}"); };
struct IModelFolder : IInterface { ZELVO_INTERFACE(IInterface, "{4C1D0F6E-3B8A-4E52-9A61-7D20B5C3E418}"); };
struct ILinkManFolder : IInterface { ZELVO_INTERFACE(IInterface, "{4C1D0F6E-3B8A-4E52-9A61-7D20B5C3E419}"); };

// A folder's parent, as the folder look-ups set it.
struct IPathFolderElement : IInterface {
    ZELVO_INTERFACE(IInterface, "{4C1D0F6E-3B8A-4E52-9A61-7D20B5C3E41A}");
    virtual TGUID GetPathIID() = 0;
    virtual void SetParentFolder(IInterface* parent) = 0;
};

// The kind of every ware and every goods line (the ware icon).
inline constexpr TGUID kWareKindIID = TGUID::literal("{659D579D-BF70-49B5-87C1-2B52FA2591A6}");

// The voucher kinds' interface IDs, which choose the goods-line class.
inline constexpr TGUID kSRVAgreementRowKind = TGUID::literal("{2AD1BEBB-D77B-4F1E-A325-598A864FF399}");
inline constexpr TGUID kAssignmentRowKind = TGUID::literal("{09FE70B4-4580-4405-88AA-99CB7839FD49}");
inline constexpr TGUID kOrderRowKind = TGUID::literal("{5DDC7B6B-A7F2-4300-AEB7-165B356483DB}");
inline constexpr TGUID kInStoreRoomRowKind = TGUID::literal("{1FCBC327-F8A1-4EF4-B562-55C91C64BD4C}");
inline constexpr TGUID kOutStoreRoomRowKind = TGUID::literal("{E1DFC8C2-6006-46F6-B989-A817F56302CE}");
// An outbound voucher of a user who must sell at the set price.
inline constexpr TGUID kOutDefaultPriceRowKind = TGUID::literal("{F33B8F7E-79E1-4D27-BBE4-8654E420C834}");
inline constexpr TGUID kMoveWareRowKind = TGUID::literal("{0DEFB992-67BE-41CE-ABE2-41A1305849EE}");
inline constexpr TGUID kQuotationRowKind = TGUID::literal("{5E57AF93-396F-4EA5-A952-32524EA230AB}");

// ---------------------------------------------------------------------------
// Goods lines and sets.

// Called when a line gets a new ware: may replace the price.
using TWarePriceCallback = std::function<void(IWareElement* ware, Currency& price)>;

struct IWareRow : IUniqueObject {
    ZELVO_INTERFACE(IUniqueObject, "{7D3E2A51-0C64-4F8B-9E17-B52A4C6D9F01}");
    virtual TGUID GetWareIID() = 0;
    virtual ComPtr<IWareElement> GetWare() = 0;
    virtual void SetWare(IWareElement* ware) = 0;
    virtual QString GetUnit() = 0;
    virtual Currency GetQuantity() = 0;
    virtual void SetQuantity(Currency quantity) = 0;
    virtual QString GetRemarks() = 0;
    virtual Currency GetPrice() = 0;
    virtual void SetPrice(Currency price) = 0;
    // Quantity x price; EConvertError when it is past what the program
    // counts in (64 bits of ten-thousandths).
    virtual Currency GetAmount() = 0;
    // The same, or nothing past what the program counts in: what a cell,
    // a total or a check shows and weighs, never throwing for a line.
    virtual std::optional<Currency> CountedAmount() = 0;
    virtual Currency GetCost() = 0;
    virtual void NegateQuantity() = 0;
    virtual void AssignRow(IWareRow* source) = 0;
    virtual void AssignWare(IWareElement* ware) = 0;
};

// A line with a model column.
struct ICarWareRow : IWareRow {
    ZELVO_INTERFACE(IWareRow, "{7D3E2A51-0C64-4F8B-9E17-B52A4C6D9F02}");
    virtual QString GetCarModel() = 0;
};

struct IWareSet : ICollection {
    ZELVO_INTERFACE(ICollection, "{7D3E2A51-0C64-4F8B-9E17-B52A4C6D9F03}");
    // The lines' amounts added; EConvertError past what the program counts in.
    virtual Currency GetTotal() = 0;
    // The same, or nothing when a line's amount or the sum is past it.
    virtual std::optional<Currency> CountedTotal() = 0;
    // Exact: the sum of the quantities in fixed point.
    virtual Currency GetTotalQuantity() = 0;
    virtual int GetUsedRowCount() = 0;
    // False with the failing (column, row), or (0, 0) when no line is in use.
    virtual bool Validate(int& failColumn, int& failRow, QString& message) = 0;
    virtual void NegateQuantities() = 0;
    virtual ComPtr<IWareRow> CloneRow(IWareRow* source) = 0;
    virtual void SetPriceCallback(const TWarePriceCallback& callback) = 0;
    virtual ComPtr<IWareSet> NewSet() = 0;
    // The XML text the set was read from (empty for a set made otherwise):
    // a voucher keeps its set while its stored text is equal to this one.
    virtual QString GetSourceXml() = 0;
};

class QComboBox;

// The product services of the account book: product/ZelvoInterfaces.h.
struct IZelvoAccountBookElement;


// The set was read from this very text: a voucher keeps its set only then
// (never on a mere hash match, which two different texts can share).
inline bool WareSetMadeFrom(IWareSet* set, const QString& xml) { return set && set->GetSourceXml() == xml; }
