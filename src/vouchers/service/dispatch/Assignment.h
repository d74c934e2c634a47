#pragma once

// The repair dispatch ("维修派工单"): a technician sent to one recorded
// host of a customer, with the place, the hours the machine has run, the
// fault and the kind of repair. A saved dispatch is posted and stays
// editable; its number is unique over the whole table. From a posted or
// rechecked dispatch the user generates the repair settlement, and the
// dispatch prints as a one-page work order.

#include <memory>

#include "interfaces/PrintInterfaces.h"
#include "vouchers/goods/GoodsVoucherPrint.h"
#include "vouchers/service/HostVouchers.h"
#include "interfaces/KindCatalogue.h"

inline constexpr TGUID kAssignmentKindIID = KindID(TKind::Assignments);
// The repair settlement's kind: the target of the generate command.
inline constexpr TGUID kSettlementKindIID = KindID(TKind::Settlements);

// The repair kinds (CatalogIID); anything else reads as the first.
inline constexpr TGUID kRepairGeneral = TGUID::literal("{F3303596-3CB6-49A1-9023-E01C4A736AEB}");
inline constexpr TGUID kRepairInspection = TGUID::literal("{BAE6C6FE-4A69-4F40-BB92-95B6A1F758BB}");
inline constexpr TGUID kRepairWarranty = TGUID::literal("{AF9EB49F-DE12-4790-8A2B-4DBBB3A6FE5A}");
// 0 general repair, 1 inspection, 2 warranty repair.
int RepairKindIndex(const TGUID& catalog);
TGUID RepairKindOf(int index);
QString RepairKindCaption(const TGUID& catalog);

const TVoucherKind* AssignmentKind();
const TVoucherFolderSet* AssignmentFolders();

class TAssignmentElement : public Implements<TZelvoHostVoucher, IPrintAble2> {
public:
    explicit TAssignmentElement(const TVoucherKind* kind = AssignmentKind()) : Implements(kind) {}
    ZELVO_CLASS(TAssignmentElement)

    IInterface* AsInterface() override { return TZelvoHostVoucher::AsInterface(); }

    // Kept in memory only: nothing sets it, every dispatch is "派工".
    int RepairState = 0;
    // The vehicle ("维修车辆") and the mileage ("维修里程") as stored.
    QString GetVehicle() { return Text("Vehicle"); }
    int GetMileage() { return Field(QStringLiteral("Mileage")).toInt(); }
    // "派工", "维修中", "完工"; empty for anything else.
    QString GetRepairStateText();
    // The dispatch and its in-memory fields into other.
    void CopyDispatchTo(TAssignmentElement* other);

    ComPtr<ICustElement> GetCust();
    QString Text(const char* column) { return Field(QString::fromLatin1(column)).toString(); }
    QString GetCatalogCaption() { return RepairKindCaption(ColumnGuid(Field(QStringLiteral("CatalogIID")))); }

    // The engine's reset, then no technician.
    void Reset() override;
    // Every dispatch class (list and search rows too) keeps its hold
    // options under one name.
    QString GetClassName() override { return QStringLiteral("TAssignmentElement"); }
    // Another dispatch, in any status, has the number.
    bool IsSNUsed(const QString& sn);
    // The technicians of live dispatches, by name.
    QStringList GetEmployeeNames();
    // The vehicles of live dispatches, by name: the vehicle box's list.
    QStringList GetVehicles();

    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;
    // Opens the prefilled draft settlement (the registered generator); its
    // save writes the reply and flow rows with it. 0 when it was saved.
    int GenerateSettlement();

    Variant GetPageData() override;
    QString GetHref();

    // The one-page work order.
    QString GetPrintTitle() override;
    bool CanPrint() override { return true; }
    int PrintTo(IPrinter* dest) override;
    // The print options (defaults: the company's title, size 2, comments
    // and foot printed), kept per user in the value the inbound voucher
    // also keeps its options in; loaded once per dispatch.
    TGoodsPrintOptions& PrintOptions();
    bool GetPrintLayer(ComPtr<ISynchronizationAble>& layer) override;
    QWidget* GetPrintLayerFrame() override;
    int SavePrintLayer() override;
    int PageSetup() override;
    int AssignPageSettings(IPrinter* target) override;

private:
    ComPtr<ICustElement> m_cust;
    std::unique_ptr<TGoodsPrintState> m_print;
};

class TAdVAssignmentElement : public THostVoucherRow<TAssignmentElement> {
public:
    using THostVoucherRow::THostVoucherRow;
    ZELVO_CLASS(TAdVAssignmentElement)
};

class TSrchAssignmentElement : public THostVoucherSearchRow<TAssignmentElement> {
public:
    using THostVoucherSearchRow::THostVoucherSearchRow;
    ZELVO_CLASS(TSrchAssignmentElement)
};

class TAssignmentManager : public THostVoucherManager {
public:
    TAssignmentManager() : THostVoucherManager(AssignmentFolders()) {}
    ZELVO_CLASS(TAssignmentManager)
};
