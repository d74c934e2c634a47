#pragma once

// A ware: one row of EWare, filed in the ware folders. The engine reads and
// writes the row from the kind's description; the ware adds its texts, the
// numbering rule, the new-entry preparation with the hold options, the
// figures the goods lines read and its price-masked list row.

#include <functional>
#include <optional>

#include "basic/BasicElement.h"
#include "framework/opclass/HoldMenuOP.h"
#include "product/GoodsInterfaces.h"
#include "interfaces/KindCatalogue.h"

// The wares' GUID (not the type kWareKindIID): the manager's ID, the first part of every ware path,
// the wares' right group.
inline constexpr TGUID kWaresIID = KindID(TKind::Wares);
// The sale-price right group; right 1 shows the retail price.
inline constexpr TGUID kOutPriceRightsIID = KindID(TKind::OutPrices);

// Positions in the ware column list (after IID).

const TBaseElementKind* WareKind();

// The list row's retail-price column and its flags for a user without the
// retail-price right.
inline constexpr int kPriceListColumn = 8;
inline constexpr quint32 kMaskedPriceFlag = 0x2000100;

// The numbering rule's number for n: "AB.7", "AB7", "AB-7" by style; without
// a usable rule (empty prefix, style outside 0..2) n in at least four digits.
QString WareNumberText(const QString& prefix, int style, qint64 n);
// The prefix as a LIKE pattern that matches the texts starting with it
// (its own '%', '_' and the escape character match only themselves).
QString LikePrefixPattern(const QString& prefix);

class TWareElement;
// A ware's stock commands, which the stock layer supplies: its storage
// positions and its stock count; 0 when something was written.
struct TWareStockCommands {
    std::function<int(TWareElement* ware)> SetStockPositions;
    std::function<int(TWareElement* ware)> AdjustStock;
};
void RegisterWareStockCommands(TWareStockCommands commands);

class TWareElement : public Implements<TBasicElement, IWareElement, IHrefElement, IHoldMenuAble, ISyntax> {
public:
    explicit TWareElement(const TBaseElementKind* kind = WareKind()) : Implements(kind) {}
    ZELVO_CLASS(TWareElement)

    HRESULT QueryInterface(const TGUID& iid, void** out) override { return TDBBaseElement::QueryInterface(iid, out); }
    TGUID GetID() override { return TDBBaseElement::GetID(); }
    QString GetCaption() override { return TDBBaseElement::GetCaption(); }
    // The non-empty ones of name, number, size-and-build details and models, one a line.
    QString GetDescription() override;
    // Name, number, maker's number, maker, size-and-build details, models.
    QString GetFilterText() override;
    QString GetTypeCaption() override { return QStringLiteral("配件"); }

    // The base's reset, then the previous entry's own values are emptied,
    // prices 0, unit "件"; agent price, unit kind, picture and
    // remarks carry over.
    void ChangedHook() override;
    // Another ware's figures: the object made to stand for another ware (the
    // folder list's rows share one to work out their cells) reads its own.
    void IDChanged() override;
    // A new entry: the reset, then bit 0 proposes a number, bits 1-3 keep
    // maker, models and unit.
    void PrepareNew(quint32 holdMask);
    // Another ware (not this one) has the number; true also when the test
    // could not run, so a number is never taken twice unseen.
    bool SerialCodeExists(const QString& code);
    // The next free number by the user's rule, else the running number.
    QString GenerateSerialCode();

    // IWareElement
    QString GetSerialCode() override { return FieldText(QStringLiteral("SerialCode")); }
    QString GetWareName() override { return FieldText(QStringLiteral("WareName")); }
    QString GetUnitName() override { return FieldText(QStringLiteral("UnitName")); }
    QString GetApplyFor() override { return FieldText(QStringLiteral("ApplyFor")); }
    QString GetBarCode() override { return FieldText(QStringLiteral("BarCode")); }
    QString GetFactorySN() override { return FieldText(QStringLiteral("FactorySN")); }
    QString GetOtherDeploy() override { return FieldText(QStringLiteral("OtherDeploy")); }
    QString GetManufacturerName() override { return FieldText(QStringLiteral("Manufacturer_Name")); }
    Currency GetInPrice() override { return Field(QStringLiteral("InPrice")).toCurrency(); }
    Currency GetOutPrice() override { return Field(QStringLiteral("OutPrice")).toCurrency(); }
    Currency GetCostPrice() override;
    Currency GetPeriodCostPrice(const TGUID& period) override;
    Currency GetStockAmount() override;
    QString GetLinkHtml() override;

    // Stock figures of one store room (its IID); 0 when nothing could be read.
    Currency GetStockAmountByStoreRoom(const TGUID& storeRoom) override;
    Currency GetOutAmountByStoreRoom(TDateTime from, TDateTime to, const TGUID& storeRoom);
    Currency GetInAmountByStoreRoom(TDateTime from, TDateTime to, const TGUID& storeRoom);
    TDateTime GetLastInDate();
    TDateTime GetFirstInDateByStoreRoom(const TGUID& storeRoom);
    // The best stock over the last cycle before the book's business date,
    // and the rating of the stock held against it (codes of StockStateOf).
    Currency GetBestStock(const TGUID& storeRoom);
    int GetStockState(const TGUID& storeRoom);
    // In and out quantities over a range of voucher dates (both ends in), of
    // every store room or one; 0 when there were none.
    Currency GetInAmount(TDateTime from, TDateTime to);
    Currency GetOutAmount(TDateTime from, TDateTime to);
    TDateTime GetLastInDateByStoreRoom(const TGUID& storeRoom);
    // Prices of the journal rows; "last" is the row written last. Without
    // rows the purchase prices fall back to InPrice, the sale ones to
    // OutPrice.
    Currency GetLastInPrice();
    Currency GetMaxInPrice();
    Currency GetMinInPrice();
    Currency GetAvgOutPrice();
    Currency GetMaxOutPrice();
    Currency GetMinOutPrice();
    Currency GetLastOutPrice();
    Currency GetLastOutPriceToOrgan(const TGUID& organ);
    // The unit price for a customer by its price policy (retail, cost or
    // agent price times its rate, else the last price it paid), to the cent
    // with halves to even; OutPrice for no customer.
    Currency GetCustPrice(const TGUID& cust);
    // The stock over the store rooms the user may use: "总库: 7,分库: 5"
    // (the total alone with one store room) and the same one a line for a
    // hint. The text is kept for the list row until ResetCachedFigures.
    QString GetStockDistributionText();
    QString GetStockDistributionHint();
    int ResetCachedFigures();
    int GetFrequency() { return Field(QStringLiteral("Frequency")).toInt(); }

    quint32 GetColumnFlags(int column) override;

    // The basic-data menu, then "-", "-", "设置仓位(&L)", "调整库存数量(&A)"
    // (while the stock commands are registered).
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;

    // IHrefElement: "{kind}.items[{IID}]".
    QString GetHref() override;
    QString GetIconURL() override { return QStringLiteral("res://ZelvoUI.dll/WAREELEMENT.BMP"); }

    // The card: "Ware.htm" with the ware's texts, the prices the user may
    // see, and the links to its ledger, price guide and stock distribution.
    Variant GetPageData() override;
    // ISyntax, the part in any case: "PRICEGUIDE" the price guide,
    // "DISTRIBUTION" the stock over the store rooms, "C_A" the in/out ledger
    // (the outbound half only for a user who may read outbound vouchers
    // alone); nothing else, nothing without the rights.
    ComPtr<IInterface> Resolve(const QString& part) override;
    uint32_t GetLastUseTick() override { return m_lastUse; }

    // IHoldMenuAble: 0 "自动生成配件编号" (off), 1 "保持产地", 2 "保持车型",
    // 3 "保持单位" (on).
    QString GetClassName() override { return QStringLiteral("TWareElement"); }
    QString GetHoldCaption(int index) override;
    bool GetHoldDefault(int index) override { return index >= 1 && index <= 3; }
    int GetHoldCount() override { return 4; }

private:
    uint32_t m_lastUse = 0;
    std::optional<QString> m_distribution;
    // The last figure read failed (the user was told).
    bool m_figureFailed = false;
    // A figure's value; NULL when there is none or the read failed.
    // report: a failed read is told to the user (once per connection).
    Variant readFigure(const QString& sql, bool report = true);
    Currency moneyFigure(const char* sql, Currency fallback, const QStringList& others = {});
    void stockDistribution(QString* text, QString* hint);
    // One figure; nothing when the read failed or found no value.
    std::optional<Variant> figure(const QString& sql, bool report = true);
    TDateTime dateFigure(const QString& sql);
};

// The class the ware folders list and the book's look-ups make.
class TAdvWareElement : public TWareElement {
public:
    using TWareElement::TWareElement;
    ZELVO_CLASS(TAdvWareElement)
};
