#pragma once

// What the product's account book offers the vouchers, lists and reports
// beyond the generic book: the closed months, the replies and send log of a
// voucher and the statements of stock-journal rows; and the interfaces of
// the elements it hands out for them. Header only.

#include <functional>

#include <QHash>
#include <QString>

#include "interfaces/AppInterfaces.h"
#include "core/Currency.h"
#include "core/DateTime.h"
#include "core/Interfaces.h"
#include "product/GoodsInterfaces.h"

// One stock-journal row to be written for one goods line of a posted
// voucher. The writer fills it on the stack, one per line, and may reuse it
// for the next line after refilling every field.
struct TWareIORec {
    TGUID WareIID;
    // The ware's display-order weight.
    int Frequency = 0;
    // The quantity moved, in the ware's unit (negative for a stock-count loss).
    Currency Amount;
    Currency PerPrice;
    TGUID StoreRoomIID;
    // The counterpart; the null GUID when there is none.
    TGUID OrganIID;
    // 0 customer, 2 provider, 3 cooperating unit, 4 store room, 101 department.
    int OrganType = 0;
    // The movement kind the user chose on the voucher.
    TGUID CatalogIID;
    TDateTime VrDate;
    QString Comments;
    TGUID VIID;
    TGUID VTypeIID;
    // 1.0000: no discount.
    Currency VDiscount = Currency::fromInt(1);
    QString VSN;
    // A short XML summary of the voucher; stored, never read back.
    QString VSummyXML;
};

// The counterpart types of a journal row.
inline constexpr int kOrganCustomer = 0;
inline constexpr int kOrganProvider = 2;
inline constexpr int kOrganRefOrgan = 3;
inline constexpr int kOrganStoreRoom = 4;
inline constexpr int kOrganDepartment = 101;

// One closed month.
struct IPeriodElement : IUniqueObject {
    ZELVO_INTERFACE(IUniqueObject, "{7B1E6C40-2F95-4D3A-8C71-E04A9B5D2F16}");
    // The period closed before this one; null for the first.
    virtual ComPtr<IPeriodElement> GetPriorPeriod() = 0;
    // A green label "帐期:<month>" whose hint is the closing time; no address.
    virtual QString GetHtmlLink() = 0;
    // "%d年%2d月" of the closed month.
    virtual QString GetMonthCaption() = 0;
};

// The replies of one voucher.
struct IReplyLogItems : IInterface {
    ZELVO_INTERFACE(IInterface, "{5E0A3D87-C1B4-4F62-9A0E-6B27D8F4C311}");
    // Tells whether the replies changed since they were read, and reads them.
    virtual ComPtr<ISynchronizationAble> GetSynchronization() = 0;
    // "<br>" and the replies, the newest first.
    virtual QString GetHtml() = 0;
};

// The product services of the account book (the generic book's interfaces
// are answered by the same object): periods, replies, stock-journal rows,
// look-ups of the elements of a session (the same object for one IID until
// log-out), goods-line sets made from stored XML, and the lists of wares,
// store rooms, periods and organisations under the user's rights.
struct IZelvoAccountBookElement : IInterface {
    ZELVO_INTERFACE(IInterface, "{795405C2-437A-4CFA-A628-263B813657F5}");
    // Whether a moment lies in a closed month.
    virtual bool IsDateClosed(TDateTime date) = 0;
    // The period closed just before the given one; for the null GUID the
    // newest period. The null GUID when there is none.
    virtual TGUID GetPriorPeriodIID(const TGUID& period) = 0;
    // The period of an IID (kept in the session's period cache once read);
    // null for the null GUID.
    virtual ComPtr<IPeriodElement> GetPeriod(const TGUID& period) = 0;
    // The newest period; null when no month was ever closed.
    virtual ComPtr<IPeriodElement> GetLastPeriod() = 0;
    // The replies of a voucher, read; null when they could not be read.
    virtual ComPtr<IReplyLogItems> GetReplyLog(IInterface* voucher) = 0;
    // The send entry of a voucher; null when it was never sent.
    virtual ComPtr<ILogItem> GetSendLog(const TGUID& voucher) = 0;
    // The insert statement of one stock-journal row.
    virtual void GetWareInRowSQL(const TWareIORec& row, QString& sql) = 0;
    virtual void GetWareOutRowSQL(const TWareIORec& row, QString& sql) = 0;

    // Cached look-ups; nil for the null GUID.
    virtual ComPtr<IWareElement> GetWare(const TGUID& id) = 0;
    virtual ComPtr<ICustElement> GetCust(const TGUID& id) = 0;
    virtual ComPtr<IStoreRoomElement> GetStoreRoomElement(const TGUID& id) = 0;
    virtual ComPtr<IProviderElement> GetProvider(const TGUID& id) = 0;
    virtual ComPtr<IAccountHeadingElement> GetAccountHeading(const TGUID& id) = 0;
    virtual ComPtr<IRefOrganElement> GetRefOrgan(const TGUID& id) = 0;
    virtual ComPtr<IDepartmentElement> GetDepartment(const TGUID& id) = 0;
    virtual ComPtr<IModelElement> GetModel(const TGUID& id) = 0;
    virtual ComPtr<ILinkManElement> GetLinkMan(const TGUID& id) = 0;
    virtual ComPtr<ICapitalAccountElement> GetCapitalAccount(const TGUID& id) = 0;
    // The folder kinds (one operation, the kind by the folder's class name:
    // "TWareFolder", "TCustFolder", ...); a parent given is kept as the
    // folder's parent when it is the folder's.
    virtual ComPtr<IInterface> GetFolder(const QString& folderClass, const TGUID& id, IInterface* parent) = 0;
    virtual ComPtr<IProviderElement> GetDefaultProvider() = 0;
    virtual ComPtr<IInterface> GetHost(const TGUID& id) = 0;
    virtual ComPtr<IInterface> FindHost(const TGUID& model, const QString& machineNumber) = 0;
    virtual ComPtr<IOrganElement> GetOrgan(const TGUID& id, int organType) = 0;
    virtual ComPtr<IWareElement> FindWareBySerialCode(const QString& code) = 0;
    virtual ComPtr<IWareElement> FindWareByBarCode(const QString& code) = 0;
    virtual ComPtr<IInterface> GetHostInCard(const TGUID& id) = 0;
    // Void and red-reversed quotations are not found.
    virtual ComPtr<IInterface> FindQuotationBySN(const QString& number) = 0;
    // Every store room, disabled ones included, into the list; the store
    // room shown is the one given, else the first (whose ID is handed back).
    virtual void FillStoreRoomList(QComboBox* list, TGUID& storeRoom) = 0;
    virtual ComPtr<IMyCompanyElement> GetMyCompanyElement() = 0;
    // The store rooms in use, in the list's order.
    virtual ComPtr<IInterfaceList> GetStoreRooms() = 0;

    // Goods-line sets from a voucher's stored text; the row kind is the
    // voucher kind's interface ID.
    virtual ComPtr<IWareSet> CreateWareRowset(const QString& xml, const TGUID& rowKind) = 0;
    virtual ComPtr<IInterfaceList> CreateWareSet(const QString& xml) = 0;
    virtual ComPtr<IWareSet> CreateWareCellset(const QString& xml, const TGUID& rowKind, const TGUID& period) = 0;
    // The lines' cost at the wares' cost prices of the period. `prices`:
    // the prices asked so far by ware and period, kept by a list's rows so
    // that each is asked once for all of them; null: each line asks.
    // `ahead`: the wares the lines of the rows read with these name; the
    // first price not kept is read for all of them in one go.
    using TWarePrices = QHash<std::pair<TGUID, TGUID>, Currency>;
    virtual Currency GetWareSetXmlCost(const QString& xml, const TGUID& period, TWarePrices* prices = nullptr,
                                       const QList<TGUID>* ahead = nullptr) = 0;
    // The cost prices of the period (null: as they stand) of these wares,
    // each as GetPeriodCostPrice gives it (a ware the book no longer has
    // at nothing), into `prices`: a statement for the wares and one for
    // their moving averages, whatever their number. False when the book
    // could not be read; `prices` then holds none of them.
    virtual bool ReadWarePrices(const QList<TGUID>& wares, const TGUID& period, TWarePrices& prices) = 0;
    // The wares a goods-line text names, each once, in their order.
    virtual QList<TGUID> WaresOfLines(const QString& xml) = 0;

    // Lists by ware.
    virtual ComPtr<IInterface> GetPriceGuide(IWareElement* ware, IInterface* organ, const TGUID& voucherKind) = 0;
    virtual ComPtr<IInterface> GetWareDistribution(IWareElement* ware) = 0;
    virtual ComPtr<IInterface> GetWareLedgerByStoreRoom(IWareElement* ware, IInterface* storeRoom) = 0;
    virtual ComPtr<IInterface> GetWareLedger(IWareElement* ware) = 0;
    // Lists by store room and period.
    virtual ComPtr<IInterface> GetStoreRoomStock(IInterface* storeRoom) = 0;
    virtual ComPtr<IInterface> GetPeriodStock(IInterface* period) = 0;
    virtual ComPtr<IInterface> GetStoreRoomPeriodStock(IInterface* period, IInterface* storeRoom) = 0;
    // Lists by organisation.
    virtual ComPtr<IInterface> GetAddressBookDetail(IOrganElement* organ) = 0;
    virtual ComPtr<IInterface> GetOrganStoreRoomVouchers(IOrganElement* organ) = 0;
    virtual ComPtr<IInterface> GetOrganWareLines(IOrganElement* organ) = 0;
    virtual ComPtr<IInterface> GetCustReceipts(ICustElement* cust) = 0;
    virtual ComPtr<IInterface> GetCustSaleOutVouchers(ICustElement* cust) = 0;
    virtual ComPtr<IInterface> GetCustCurrentAccount(ICustElement* cust) = 0;
    virtual ComPtr<IInterface> GetProviderCurrentAccount(IProviderElement* provider) = 0;
};

// What the month-end closing takes from its wizard: the wizard is shown
// modally on the book and answers IDOK when the user finished it.
struct IPeriodCloseWizard : IInterface {
    ZELVO_INTERFACE(IInterface, "{C3D86F21-94A7-4E0B-B5D2-1A6F0E93C784}");
    virtual int ShowModal() = 0;
    // The title edit and the description memo.
    virtual QString GetTitle() = 0;
    virtual QString GetDescription() = 0;
    // The closing month: the year box and the month list (1..12).
    virtual int GetYear() = 0;
    virtual int GetMonth() = 0;
};

// Makes the wizard for a book; the periods register it. Without one the
// closing command is offered disabled.
using TPeriodCloseWizardMaker = std::function<ComPtr<IPeriodCloseWizard>(IInterface* book)>;
void RegisterPeriodCloseWizard(TPeriodCloseWizardMaker maker);
const TPeriodCloseWizardMaker& PeriodCloseWizard();

// The host a voucher is about, as the host voucher lists show it.
struct IHostElement : IUniqueObject {
    ZELVO_INTERFACE(IUniqueObject, "{2A9F4E63-0B7C-4D18-A5E6-93C1F07B8D45}");
    // The host's model (its caption is the model's name); null without one.
    virtual ComPtr<IElement> GetHostModel() = 0;
    virtual QString GetHostSerialNo() = 0;
    virtual QString GetEngineModel() = 0;
    virtual QString GetEngineNo() = 0;
    virtual QString GetHostConfiguration() = 0;
    // The completion date (whole days) and the warranty number (三包单号).
    virtual TDateTime GetCompleteDate() = 0;
    virtual QString GetGuaranteSn() = 0;
    // Whether a posted or rechecked repair settlement names the host; false
    // while the book keeps no settlements.
    virtual bool HasSrvAgreement() = 0;
    // The posted or rechecked intake card with the latest voucher date
    // (IHostInCardElement); null when there is none.
    virtual ComPtr<IInterface> GetCurrentInCard() = 0;
};

// An intake card: the customer and contact a machine was recorded for.
struct IHostInCardElement : IInterface {
    ZELVO_INTERFACE(IInterface, "{6B3E0C52-81D4-4A7F-9E26-C0F4A85D1B37}");
    virtual ComPtr<ICustElement> GetCust() = 0;
    virtual QString GetCustLinkManName() = 0;
    virtual QString GetCustLinkManPhone() = 0;
};

// A voucher kind's node that lists the vouchers about one host (every
// status), for the task panel's search by host.
struct IByHostSearchAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{0D9A47C1-3E5B-4F28-B6A1-72E8C4D05F93}");
    virtual QString GetCaption() = 0;
    // A new list of that host's vouchers, bound and not yet read.
    virtual ComPtr<IInterface> SearchByHost(IHostElement* host) = 0;
};
