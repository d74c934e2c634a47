#pragma once

// Goods lines. One line class, TWareRow, serves every line kind; a kind is a
// row of data (TWareLineKind): its class name, its cells, its typed-input
// rules, its drop-down sources, its checks and its list columns. The class
// name of the kind is what the line answers as its class (the key of a
// list's saved column layout).

#include <optional>

#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

#include "app/Syntax.h"
#include "core/Interfaces.h"
#include "core/UniqueElement.h"
#include "core/XmlOps.h"
#include "interfaces/ListInterfaces.h"
#include "product/GoodsInterfaces.h"
#include "interfaces/KindCatalogue.h"

// ---------------------------------------------------------------------------
// Line kinds.

// What a cell of a line holds.
enum class TWareCell { Code, Name, Model, Unit, Quantity, Price, Total, Remarks };

// The three cell layouts: plain (6 cells), model (7) and order (7).
enum class TWareLayout { Plain, Model, Order };
// Where the grid's drop-down lists come from.
enum class TWareDropDown { None, Captions, Outbound, Order };
// How a typed price is read: through the calculator's EvaluateExpression or
// CalcExpression (core/JCalc.h), or
// not at all (the fixed-price line keeps what the price callback gave).
enum class TWarePriceInput { Evaluate, Calc, Fixed };
// The hint and flag rules (WareRowChecks.cpp).
enum class TWareChecks { Plain, Inbound, Outbound, Quotation, Transfer, Order };

// A column of a goods-line list.
enum class TWareListValue {
    SerialCode, FactorySN, WareName, OtherDeploy, Manufacturer, LineModel, ApplyFor, BarCode, Path, Stock,
    CostPrice, PeriodCostPrice, Unit, Quantity, Price, Amount, CostTotal, Margin, MarginRate, RetailPrice,
    Discount, Remarks, Empty, PriceUnlessZero, AmountUnlessZero
};
struct TWareListColumn {
    const char* Caption;
    TWareListValue Value;
    bool Shown;
    quint32 Flags;
    // The right of "进价管理" the column needs; -1 for none.
    int Right;
};

struct TWareLineKind {
    // The class name (lines are made by their set, not by the class).
    TElementClassInfo Class;
    TWareLayout Layout;
    TWareDropDown DropDown;
    TWarePriceInput PriceInput;
    TWareChecks Checks;
    // The list columns; none for lines that are not list rows.
    const TWareListColumn* Columns;
    int ColumnCount;
    // Titles of columns other than the first: the caption (true) or the value.
    bool TitleIsCaption;
};

// The kinds, by class name.
const TWareLineKind& AdvCommWareRowKind();  // TAdvCommWareRow
const TWareLineKind* FindWareLineKind(const QString& className);
const std::vector<const TWareLineKind*>& WareLineKinds();

// The cells of a layout, in column order.
const QList<TWareCell>& WareCells(TWareLayout layout);
QString WareCellCaption(TWareCell cell);

// The "进价管理" right group.
inline constexpr TGUID kInPriceRightsIID = KindID(TKind::InPrices);

// ---------------------------------------------------------------------------

class TWareRow : public Implements<TAggregateParentUniqueElement, ICarWareRow, IRow, IHintRow, IXmlAttrObject,
                                   ISumAble, ITypedElement, IAccountBookSyntax, IRichListItem, IContextMenuAble> {
public:
    // Empty, with a fresh ID (a line read from XML takes the stored one).
    explicit TWareRow(const TWareLineKind& kind = AdvCommWareRowKind(), bool freshID = true);
    ~TWareRow() override;
    QString ClassName() const override { return QString::fromLatin1(m_kind->Class.Name); }
    TElementClass ElementClass() const override { return &m_kind->Class; }

    // Model lines answer ICarWareRow and the remarks menu; list rows the
    // list interfaces.
    HRESULT QueryInterface(const TGUID& iid, void** out) override;

    const TWareLineKind& Kind() const { return *m_kind; }
    TGUID GetID() override { return TAggregateParentUniqueElement::GetID(); }

    // IWareRow
    TGUID GetWareIID() override { return m_wareIID; }
    ComPtr<IWareElement> GetWare() override;
    void SetWare(IWareElement* ware) override;
    QString GetUnit() override { return m_unit; }
    Currency GetQuantity() override { return m_quantity; }
    // A quantity set stands for the one typed that did not read.
    void SetQuantity(Currency quantity) override
    {
        m_quantity = quantity;
        if (m_unreadQuantity.isEmpty()) return;
        m_unreadQuantity.clear();
        m_unread = false;
    }
    QString GetRemarks() override { return m_remarks; }
    Currency GetPrice() override { return m_price; }
    void SetPrice(Currency price) override
    {
        m_price = price;
        m_unreadPrice.clear();
    }
    Currency GetAmount() override;
    std::optional<Currency> CountedAmount() override;
    Currency GetCost() override;
    void NegateQuantity() override { m_quantity = -m_quantity; }
    void AssignRow(IWareRow* source) override;
    void AssignWare(IWareElement* ware) override { SetWare(ware); }
    QString GetCarModel() override { return m_model; }

    // ISumAble: the amount.
    Currency GetSum() override { return GetAmount(); }
    // ITypedElement: the ware kind, status 0.
    TGUID GetTypeIID() override { return kWareKindIID; }
    int GetStatus() override { return 0; }

    // IRow
    QString GetCaption() override;
    int GetCellCount() override;
    QString GetCellCaption(int cell) override;
    quint32 GetCellFlags(int cell) override;
    Variant GetCellHtml(int cell) override;
    Variant GetCellValue(int cell) override;
    void SetCellValue(int cell, const Variant& value) override;
    bool HasContent() override { return !m_wareIID.isNull(); }
    bool IsValid() override;
    void Clear() override;
    // As IsValid, with the column that fails (the quantity cell). A
    // quantity typed or read that did not read as an exact number keeps
    // the line from being valid.
    bool IsValidAt(int& failColumn);
    // Every value the line was read from or typed with read as what it
    // says: its identities as GUIDs, its quantity and price as exact
    // numbers.
    bool ReadWhole() const { return !m_unread; }
    // The price last typed into the line's price cell read as a price (or
    // none was typed): a text that does not read is kept, and shown in the
    // cell, instead of the line keeping the price it had.
    bool PriceRead() const { return m_unreadPrice.isEmpty(); }
    // Likewise the quantity: a text typed that does not read is shown in
    // the cell, and refused as typed, while the line holds the stand-in.
    bool QuantityRead() const { return m_unreadQuantity.isEmpty(); }

    // IHintRow (WareRowChecks.cpp)
    QString GetCellHint(int cell) override;

    // IXmlAttrObject: "WareRow" with the kind's attributes.
    QString GetNodeName() override { return QStringLiteral("WareRow"); }
    QString GetAttrName(int index) override;
    Variant GetAttrValue(int index) override;
    void SetAttrValue(int index, const Variant& value) override;
    int GetAttrCount() override;

    // IAccountBookSyntax. A line is not one of the book's attached objects:
    // a set of thousands of lines would fill the book's list.
    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return m_book; }
    void SetAccountBook(ISqlAccountBookElement* book) override;

    // IPriorityListItem, IRichListItem
    int GetColumnCount() override { return m_kind->ColumnCount; }
    QString GetColumnCaption(int column) override;
    Variant GetColumnValue(int column) override;
    int GetColumnOption(int column) override;
    quint32 GetColumnFlags(int column) override;
    Variant GetColumnTitle(int column) override;

    // IContextMenuAble of model lines: "设置行备注".
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;
    // The remarks prompt; the answer is asked of the prompt function (the
    // input dialog by default, tests answer it).
    void EditRemarks();
    using TPrompt = std::function<bool(const QString& caption, const QString& prompt, QString& text)>;
    static void SetPrompt(TPrompt prompt);

    // The line as the attributes of a "WareRow" element, written and read
    // without a document object (what a set's XML text is made of).
    void WriteXmlAttributes(QXmlStreamWriter& writer);
    // Attributes the line kind does not know are skipped; a line without a
    // readable "IID" gets a fresh ID.
    void ReadXmlAttributes(const QXmlStreamAttributes& attributes);
    // A copy of a line for a set (IWareSet.CloneRow): the remarks too, the
    // model only from a line with one; the price callback is not called.
    void TakeClone(IWareRow* source);
    // Everything, the ID included (what undoing a paste puts back).
    void CopyStateFrom(const TWareRow& other);

    // The line's other data.
    QString TypedCode() const { return m_typedCode; }
    QString Model() const { return m_model; }
    void SetUnit(const QString& unit) { m_unit = unit; }
    void SetModel(const QString& model) { m_model = model; }
    void SetRemarks(const QString& remarks) { m_remarks = remarks; }
    TGUID PeriodIID() const { return m_periodIID; }
    void SetPeriodIID(const TGUID& period) { m_periodIID = period; }
    void SetPriceCallback(const TWarePriceCallback& callback) { m_priceCallback = callback; }
    const TWarePriceCallback& PriceCallback() const { return m_priceCallback; }
    QString WareName() const { return m_wareName; }
    QString WareNumber() const { return m_wareNumber; }
    // The XML reading sets the ware IID only: no look-up, nothing else.
    void SetWareIID(const TGUID& id) { m_wareIID = id; }

    // Stock over all store rooms and the current cost price of the ware,
    // read once per ware.
    Currency GetStockAmount();
    Currency GetCostPrice();

    IZelvoAccountBookElement* ZelvoBook() const { return m_zelvoBook; }

private:
    void wareChanged(IWareElement* ware);
    void dropFigures();
    int columnOf(TWareCell cell) const;
    TWareCell cellAt(int column, bool& exists) const;
    void setTypedCode(const QString& text);
    void setTypedQuantity(const QString& text);
    void setTypedPrice(const QString& text);
    bool mayRead(int right);
    Variant listValue(TWareListValue value);

    const TWareLineKind* m_kind;
    ComPtr<ISqlAccountBookElement> m_book;
    IZelvoAccountBookElement* m_zelvoBook = nullptr;
    TWarePriceCallback m_priceCallback;
    TGUID m_wareIID;
    QString m_typedCode;
    Currency m_quantity;
    // A value typed or read that did not read (the line keeps the Part's
    // stand-in value but may not be stored).
    bool m_unread = false;
    QString m_unit;
    QString m_model;
    Currency m_price;
    // The text typed into the price cell that did not read; empty when it
    // read (or was empty, a price of 0).
    QString m_unreadPrice;
    // The text typed into the quantity cell that did not read; empty when
    // it read or the cell was emptied.
    QString m_unreadQuantity;
    QString m_remarks;
    TGUID m_periodIID;
    // Order lines: the name and number of the ware chosen.
    QString m_wareName;
    QString m_wareNumber;
    ComPtr<IWareElement> m_ware;
    std::optional<Currency> m_stock;
    std::optional<Currency> m_costPrice;
    std::unique_ptr<TAttrXmlOp> m_xml;
};

// The product of two fixed-point values, rounded to four decimals with a
// half going to the even neighbour; nothing past 64 bits of ten-thousandths.
std::optional<Currency> CountedProduct(Currency a, Currency b);
// The same, throwing EConvertError past 64 bits.
Currency MulRoundEven(Currency a, Currency b);
