#pragma once

// What the product's account book offers the vouchers, lists and reports
// beyond the generic book: the closed months, the replies and send log of a
// voucher and the statements of stock-journal rows; and the interfaces of
// the elements it hands out for them. Header only.

#include <functional>

#include <QString>

#include "interfaces/AppInterfaces.h"
#include "core/Currency.h"
#include "core/DateTime.h"
#include "core/Interfaces.h"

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
// are answered by the same object).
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
};

// The look-up of hosts by IID, answered by the account book once hosts are
// part of the program.
struct IZelvoHostSource : IInterface {
    ZELVO_INTERFACE(IInterface, "{E6B03A17-5C8D-4F29-8E41-7D2A9C60B5F3}");
    // Null when the book has no such host.
    virtual ComPtr<IHostElement> GetHost(const TGUID& id) = 0;
};
