/*
 * Checks single goods lines and the sets that hold them: amounts, typed cells, hints and flags,
 * pasting, XML and list columns, largely as tables of input and expected result. Lines and sets
 * are made by the name of a line kind, and the kind decides columns, reading rules and marks; the
 * quantity, for one, is column 3 on kinds without a model column and column 4 on the others. Wares
 * come by ID from facts a test has added beforehand. Choosing a ware writes to the line, so tests
 * that need particular figures set them after SetWare.
 */
#include <QLocale>
#include <QDomElement>
#include <QMimeData>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "GoodsStandIns.h"
#include "core/Errors.h"
#include "core/InterfaceList.h"
#include "core/TextUtils.h"
#include "product/WareSet.h"
#include "support/CurrencyText.h"

namespace GoodsLineTestFile {

namespace {

// Lines bound to a book without a database: wares come from the stand-in
// class, nothing is found by code.
class Lines : public ::testing::Test {
protected:
    // The interface that lines and sets are bound through. It adds no reference; the fixture's
    // book keeps the object alive.
    ISqlAccountBookElement* sqlBook() { return static_cast<ISqlAccountBookElement*>(book.get()); }
    // A line that belongs to no set, bound to the fixture's book as a line made by a set would be.
    ComPtr<TWareRow> line(const char* kind = "TInAdvWareRow")
    {
        const TWareLineKind* k = FindWareLineKind(QLatin1String(kind));
        EXPECT_TRUE(k) << kind;
        ComPtr<TWareRow> l(new TWareRow(*k));
        l->SetAccountBook(sqlBook());
        return l;
    }
    // The facts are stored first and the ware is then loaded through the book by the new ID, the
    // way a line gets its ware too.
    ComPtr<IWareElement> ware(WareFacts f) { return book->GetWare(addTestWare(std::move(f))); }
    // A ware with unit and model but no prices, cost or stock, so a figure seen on a line can only
    // come from the test itself.
    ComPtr<IWareElement> plainWare(const QString& serial = QStringLiteral("A-1"))
    {
        return ware({serial, QStringLiteral("滤清器"), QStringLiteral("个"), QStringLiteral("CAT320"), {}, {}, {}, {}, {}, {}});
    }
    // NewLine makes a line of the set's kind but does not add it, so every line has to go into
    // GetItems as well. The lines stay empty until a test gives them wares.
    ComPtr<TWareSet> set(const char* kind = "TInAdvWareRow", int lines = 0)
    {
        ComPtr<TWareSet> s(new TWareRowset(*FindWareLineKind(QLatin1String(kind))));
        s->SetAccountBook(sqlBook());
        for (int i = 0; i < lines; ++i) {
            ComPtr<TWareRow> l = s->NewLine();
            s->GetItems()->Add(static_cast<IRow*>(l.get()));
        }
        return s;
    }
    // The set owns the line; the pointer is for use on the spot. Ask again after a paste or an
    // undo, since the index may then hold another object.
    static TWareRow* at(TWareSet* s, int i) { return dynamic_cast<TWareRow*>(s->GetItems()->Get(i).get()); }

    Registrations registrations;
    ComPtr<TZelvoAccountBookElement> book{new TZelvoAccountBookElement};
};

// ---------------------------------------------------------------------------
// Figures.

TEST(GoodsLineFigures, AmountsRoundToFourDecimalsHalfToEven)
{
    struct Case {
        const char* quantity;
        const char* price;
        const char* amount;
    };
    // Ties go to the even last digit: 0.5 × 0.0001 = 0.00005 gives 0, 1.5 × 0.0001 = 0.00015 gives
    // 0.0002, and 2.5 × 0.0001 = 0.00025 gives 0.0002 as well. Negative figures mirror this.
    // 0.3333 × 0.0015 = 0.00049995 is no tie and rounds up to 0.0005.
    const Case cases[] = {
        {"3", "2.5", "7.5"},           {"0.3333", "0.0015", "0.0005"}, {"2", "0.0025", "0.005"},
        {"0.5", "0.0001", "0"},        {"1.5", "0.0001", "0.0002"},    {"2.5", "0.0001", "0.0002"},
        {"-0.5", "0.0001", "0"},       {"-1.5", "0.0001", "-0.0002"},  {"0.0003", "0.5", "0.0002"},
        {"123456.789", "9.9999", "1234555.5443"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        EXPECT_EQ(MulRoundEven(cur(c.quantity), cur(c.price)), cur(c.amount));
        // Without kind, book or ware: the amount depends on quantity and price alone and must
        // round as the free function does.
        ComPtr<TWareRow> l(new TWareRow);
        l->SetQuantity(cur(c.quantity));
        l->SetPrice(cur(c.price));
        EXPECT_EQ(l->GetAmount(), cur(c.amount));
    }
    // A product past the largest Currency is reported, never wrapped round or cut to the limit.
    EXPECT_THROW(MulRoundEven(Currency::max(), cur("2")), EConvertError);
}

// Follows one line through a first ware, the same ware again, another ware, no callback and no
// ware. calls shows when the price was asked for, which the price alone would not.
TEST_F(Lines, ChoosingAWareFillsTheLineOnceAndCallsThePriceCallback)
{
    int calls = 0;
    ComPtr<TWareRow> l = line();
    l->SetPriceCallback([&](IWareElement*, Currency& price) {
        ++calls;
        price = cur("9.5");
    });
    ComPtr<IWareElement> a = plainWare();
    l->SetWare(a.get());
    // The new line had no quantity, and choosing a ware made it 1. The 5 set further down is kept,
    // so only a missing quantity is filled in.
    EXPECT_EQ(l->GetQuantity(), cur("1"));
    EXPECT_EQ(l->GetUnit(), QStringLiteral("个"));
    EXPECT_EQ(l->GetCarModel(), QStringLiteral("CAT320"));
    EXPECT_EQ(l->GetPrice(), cur("9.5"));
    EXPECT_EQ(calls, 1);

    // The same ware again keeps what the user changed.
    l->SetUnit(QStringLiteral("箱"));
    l->SetModel(QStringLiteral("PC200"));
    l->SetPrice(cur("3"));
    l->SetWare(a.get());
    EXPECT_EQ(l->GetUnit(), QStringLiteral("箱"));
    EXPECT_EQ(l->GetCarModel(), QStringLiteral("PC200"));
    EXPECT_EQ(l->GetPrice(), cur("3"));
    // Still 1: the line saw that the ware had not changed and neither refilled its fields nor
    // asked for a price.
    EXPECT_EQ(calls, 1);

    // Another ware replaces unit and model; a quantity of 5 stays.
    l->SetQuantity(cur("5"));
    ComPtr<IWareElement> b =
        ware({QStringLiteral("B-2"), QStringLiteral("轴承"), QStringLiteral("套"), QStringLiteral("D6"), {}, {}, {}, {}, {}, {}});
    l->SetWare(b.get());
    EXPECT_EQ(l->GetUnit(), QStringLiteral("套"));
    EXPECT_EQ(l->GetCarModel(), QStringLiteral("D6"));
    EXPECT_EQ(l->GetQuantity(), cur("5"));
    EXPECT_EQ(calls, 2);

    // Without a callback the price stays.
    l->SetPriceCallback(nullptr);
    l->SetPrice(cur("4"));
    l->SetWare(a.get());
    // Going back from b to a is a change of ware, so unit and model are a's again. Only the price
    // is left alone, as there is no callback to give one.
    EXPECT_EQ(l->GetPrice(), cur("4"));

    // Clearing the ware: price 0, the rest stays, the line is empty.
    l->SetRemarks(QStringLiteral("急"));
    l->SetWare(nullptr);
    EXPECT_TRUE(l->GetWareIID().isNull());
    EXPECT_FALSE(l->HasContent());
    // The price goes to 0 without a callback being set, so clearing a ware is a path of its own.
    EXPECT_EQ(l->GetPrice(), Currency());
    EXPECT_EQ(l->GetQuantity(), cur("5"));
    EXPECT_EQ(l->GetUnit(), QStringLiteral("个"));
    EXPECT_EQ(l->GetRemarks(), QStringLiteral("急"));
}

TEST_F(Lines, CostStockAndCostPriceFollowTheLinesWare)
{
    const TGUID period = TGUID::create();
    // A's own cost is 7 and its stock 12, while the period below has a cost of 10. The two costs
    // differ so that a result shows which of them was used.
    WareFacts fa{QStringLiteral("A"), {}, {}, {}, {}, {}, {}, cur("7"), cur("12"), {}};
    fa.periodCost.insert(period, cur("10"));
    ComPtr<IWareElement> a = ware(fa);
    ComPtr<IWareElement> b = ware({QStringLiteral("B"), {}, {}, {}, {}, {}, {}, cur("2"), cur("30"), {}});
    ComPtr<TWareRow> l = line();
    // A line without a ware costs nothing; no cost is asked of a ware that is not there.
    EXPECT_EQ(l->GetCost(), Currency());
    l->SetWare(a.get());
    l->SetQuantity(cur("3"));
    l->SetPeriodIID(period);
    // With the period set, 3 × 10 = 30. Once the period is cleared the ware's own cost counts
    // again, 3 × 7 = 21.
    EXPECT_EQ(l->GetCost(), cur("30"));
    l->SetPeriodIID(TGUID());
    EXPECT_EQ(l->GetCost(), cur("21"));
    // Read once per ware; another ware gives its own figures.
    EXPECT_EQ(l->GetCostPrice(), cur("7"));
    EXPECT_EQ(l->GetCostPrice(), cur("7"));
    // GetCost without a period and both GetCostPrice calls needed this figure, yet the ware was
    // asked once. The line keeps it until its ware changes.
    EXPECT_EQ(dynamic_cast<TTestWare*>(a.get())->costReads, 1);
    EXPECT_EQ(l->GetStockAmount(), cur("12"));
    l->SetWare(b.get());
    EXPECT_EQ(l->GetCostPrice(), cur("2"));
    EXPECT_EQ(l->GetStockAmount(), cur("30"));
    // AssignWare is a second way to change the ware and must drop the kept figures just as SetWare
    // does, or the stock would still read 30.
    l->AssignWare(a.get());
    EXPECT_EQ(l->GetStockAmount(), cur("12"));

    l->NegateQuantity();
    EXPECT_EQ(l->GetQuantity(), cur("-3"));
    l->NegateQuantity();
    EXPECT_EQ(l->GetQuantity(), cur("3"));
}

// AssignRow writes one line onto another, also across kinds. The target's own remarks are left as
// they are, here empty.
TEST_F(Lines, CopyingALineTakesAllButTheRemarks)
{
    ComPtr<IWareElement> a = plainWare(QStringLiteral("A-7"));
    // A plain line has no model of its own: the copy takes the ware's.
    ComPtr<TWareRow> source = line("TAdvCommWareRow");
    source->SetWare(a.get());
    source->SetQuantity(cur("2"));
    source->SetPrice(cur("8"));
    source->SetUnit(QStringLiteral("箱"));
    source->SetRemarks(QStringLiteral("备注"));
    ComPtr<TWareRow> target = line("TOrderAdvWareRow");
    // An old model is put in first, to show that the copy replaces it even when the source line
    // has no model to give.
    target->SetModel(QStringLiteral("旧"));
    target->AssignRow(source.get());
    EXPECT_EQ(target->GetWareIID(), a->GetID());
    // The text of the number cell is copied along with the ware, so the target shows the number
    // without anyone typing it.
    EXPECT_EQ(target->TypedCode(), QStringLiteral("A-7"));
    EXPECT_EQ(target->GetQuantity(), cur("2"));
    EXPECT_EQ(target->GetPrice(), cur("8"));
    EXPECT_EQ(target->GetUnit(), QStringLiteral("箱"));
    EXPECT_EQ(target->Model(), QStringLiteral("CAT320"));
    EXPECT_EQ(target->GetRemarks(), QString());
    EXPECT_EQ(target->WareNumber(), QStringLiteral("A-7"));
    // From a model line the model comes along.
    ComPtr<TWareRow> car = line("TOutAdvWareRow");
    car->SetWare(a.get());
    car->SetModel(QStringLiteral("PC200"));
    target->AssignRow(car.get());
    EXPECT_EQ(target->Model(), QStringLiteral("PC200"));
}

// ---------------------------------------------------------------------------
// Kinds.

TEST_F(Lines, EachKindHasItsCellsCaptionsAndDropDowns)
{
    // dropDowns is the text GetCellHtml gives for each column, joined. An empty piece means that
    // the empty line offers nothing in that cell.
    struct Case {
        const char* kind;
        QString captions;
        QString dropDowns;  // of an empty line, columns 0..count-1
        bool car;
        bool listRow;
    };
    const Case cases[] = {
        {"TAdvCommWareRow", "配件编号|名称|单位|数量|单价|合计", "|||||", false, false},
        {"TMoveAdvWareRow", "配件编号|名称|单位|数量|单价|合计", "|||||", false, true},
        {"TAdvCarWareRow", "配件编号|名称|车型|单位|数量|单价|合计", "配件编号|名称|车型|单位|数量|单价|合计", true, false},
        {"TInAdvWareRow", "配件编号|名称|车型|单位|数量|单价|合计", "配件编号|名称|车型|单位|数量|单价|合计", true, true},
        {"TQuotationAdvWareRow", "配件编号|名称|车型|单位|数量|单价|合计", "配件编号|名称|车型|单位|数量|单价|合计", true, true},
        {"TOutAdvWareRow", "配件编号|名称|车型|单位|数量|单价|合计", "配件编号|名称|车型|单位|||合计", true, true},
        {"TOutDefaultPriceAdvWareRow", "配件编号|名称|车型|单位|数量|单价|合计", "配件编号|名称|车型|单位|||合计", true, true},
        {"TOrderAdvWareRow", "配件编号|名称|车型|单位|数量|单价|备注", "配件编号|名称|车型|单位||单价|备注", false, true},
    };
    // Ties the table to the list of kinds: a kind added to the product fails here until it has a
    // row of its own.
    ASSERT_EQ(WareLineKinds().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ComPtr<TWareRow> l = line(c.kind);
        EXPECT_EQ(l->ClassName(), QLatin1String(c.kind));
        QStringList captions, drops;
        for (int i = 0; i < l->GetCellCount(); ++i) {
            captions << l->GetCellCaption(i);
            drops << VarToStr(l->GetCellHtml(i));
        }
        EXPECT_EQ(captions.join('|'), c.captions);
        EXPECT_EQ(drops.join('|'), c.dropDowns);
        // car covers two interfaces at once: the kinds with ICarWareRow are the ones with a
        // context menu. TOrderAdvWareRow shows a model column and still has neither.
        EXPECT_EQ(Supports<ICarWareRow>(static_cast<IRow*>(l.get())), c.car);
        EXPECT_EQ(Supports<IContextMenuAble>(static_cast<IRow*>(l.get())), c.car);
        EXPECT_EQ(Supports<IRichListItem>(static_cast<IRow*>(l.get())), c.listRow);
        EXPECT_TRUE(Supports<IWareRow>(static_cast<IRow*>(l.get())));
        // One past the last column gives an empty value and no error.
        EXPECT_EQ(l->GetCellValue(l->GetCellCount()).toString(), QString());
    }
    // With a ware, the outbound quantity and price cells offer the stock
    // distribution and the price reference.
    ComPtr<TWareRow> out = line("TOutAdvWareRow");
    ComPtr<IWareElement> w = plainWare();
    out->SetWare(w.get());
    // The ComPtr must stay in scope, as stock below is only a plain pointer into the same object.
    ComPtr<IInterface> stockList = out->GetCellHtml(4).toInterface();
    TTestList* stock = asTestList(stockList);
    ASSERT_TRUE(stock);
    EXPECT_EQ(stock->className, QStringLiteral("TWareDistributionCollection"));
    // Loaded as soon as the cell is asked, which is how the cell can know of a failed load and
    // offer nothing.
    EXPECT_TRUE(stock->loaded);
    EXPECT_EQ(stock->args.Ware.get(), static_cast<IInterface*>(w.get()));
    ComPtr<IInterface> priceList = out->GetCellHtml(5).toInterface();
    TTestList* prices = asTestList(priceList);
    ASSERT_TRUE(prices);
    EXPECT_EQ(prices->className, QStringLiteral("TPriceguideCollection"));
    EXPECT_EQ(prices->args.VoucherKind, kOutStoreRoomRowKind);
    EXPECT_FALSE(prices->args.Organ);
    // A list that does not load is no drop-down.
    TTestList::failLoad = true;
    EXPECT_FALSE(out->GetCellHtml(4).toInterface());
}

TEST_F(Lines, TypedQuantitiesAndPricesFollowTheKindsRules)
{
    // before is written to the line first. A result equal to it means the text was refused and the
    // old figure kept; any other shows what the text was read as.
    struct Case {
        const char* kind;
        int column;
        const char* text;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        // Model lines: money text, then the calculator, else 1.
        {"TInAdvWareRow", 4, "3.5", "0", "3.5"},
        {"TInAdvWareRow", 4, "2*3", "0", "6"},
        {"TInAdvWareRow", 4, "abc", "7", "1"},
        // Separators do not read (is "1,5" one and a half or fifteen?):
        // the kind's stand-in, and the line is not valid (below).
        {"TOrderAdvWareRow", 4, "1,234.5", "0", "1"},
        // Plain lines: a number or 0.
        {"TAdvCommWareRow", 3, "2.5", "7", "2.5"},
        {"TAdvCommWareRow", 3, "abc", "7", "0"},
        {"TMoveAdvWareRow", 3, "2*3", "7", "0"},
        // Prices: money text, formula, from the third or fifth character on,
        // an emptied cell 0, anything else leaves the price.
        {"TInAdvWareRow", 5, "12.50", "1", "12.5"},
        {"TInAdvWareRow", 5, "2*3", "1", "6"},
        {"TInAdvWareRow", 5, "２＊３", "1", "6"},
        {"TInAdvWareRow", 5, "¥ 12.50", "1", "12.5"},
        {"TInAdvWareRow", 5, "RMB:12.5", "1", "12.5"},
        {"TInAdvWareRow", 5, "", "1", "0"},
        {"TInAdvWareRow", 5, "abc", "1", "1"},
        {"TAdvCommWareRow", 4, "1+1", "1", "2"},
        {"TAdvCommWareRow", 4, "abc", "3", "3"},
        {"TOrderAdvWareRow", 5, "8", "1", "8"},
        // A currency sign or word before the figure is passed over; any
        // other text the first characters of which were dropped is no
        // price: "¥12" was 2, "1 2" 2, "1/0" 0, "*12" 2. A comma reads
        // only where it groups thousands, full width too ("１，２３４"
        // was 234, "1,5" 15). A minus after the figure is no sign.
        {"TInAdvWareRow", 5, "¥12", "1", "12"},
        {"TInAdvWareRow", 5, "￥１２", "1", "12"},
        {"TAdvCommWareRow", 4, "RMB12", "1", "12"},
        {"TOrderAdvWareRow", 5, "$ 12.5", "1", "12.5"},
        {"TInAdvWareRow", 5, "1 2", "1", "1"},
        {"TInAdvWareRow", 5, "1/0", "1", "1"},
        {"TAdvCommWareRow", 4, "1/0", "1", "1"},
        {"TInAdvWareRow", 5, "*12", "1", "1"},
        {"TInAdvWareRow", 5, "--12", "1", "1"},
        {"TInAdvWareRow", 5, "1,234", "1", "1234"},
        {"TInAdvWareRow", 5, "１，２３４", "1", "1234"},
        {"TInAdvWareRow", 5, "1,5", "1", "1"},
        {"TAdvCommWareRow", 4, "12-", "1", "1"},
        {"TInAdvWareRow", 5, "12-", "1", "1"},
        {"TInAdvWareRow", 4, "12-", "7", "1"},
        {"TInAdvWareRow", 4, "１，２３４", "7", "1"},
        // The fixed-price line keeps its price.
        {"TOutDefaultPriceAdvWareRow", 5, "99", "5", "5"},
        {"TOutDefaultPriceAdvWareRow", 5, "", "5", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.text);
        ComPtr<TWareRow> l = line(c.kind);
        // The column alone does not say which figure is meant: column 4 is the quantity on
        // TInAdvWareRow but the price on TAdvCommWareRow. The caption decides which one is set and
        // read back.
        const bool quantity = l->GetCellCaption(c.column) == QStringLiteral("数量");
        if (quantity)
            l->SetQuantity(cur(c.before));
        else
            l->SetPrice(cur(c.before));
        l->SetCellValue(c.column, Variant(QString::fromUtf8(c.text)));
        EXPECT_EQ(quantity ? l->GetQuantity() : l->GetPrice(), cur(c.after));
    }
    // Name and total are not typed into; the order line's remarks are.
    ComPtr<TWareRow> order = line("TOrderAdvWareRow");
    order->SetCellValue(1, Variant(QStringLiteral("名")));
    order->SetCellValue(6, Variant(QStringLiteral("注")));
    order->SetCellValue(9, Variant(QStringLiteral("x")));
    EXPECT_EQ(order->GetCellValue(1).toString(), QString());
    EXPECT_EQ(order->GetRemarks(), QStringLiteral("注"));
}

// A quantity reads only as an exact plain number the book keeps unchanged;
// any other text leaves the kind's stand-in (0 on plain lines, 1 on the
// others) and a line that is not valid, so it is never stored as a figure
// nobody typed.
TEST_F(Lines, QuantitiesReadExactlyOrTheLineIsNotValid)
{
    // 549755813888 is 2 to the power 39 and still reads; one ten-thousandth more does not. The
    // longer figures lie beyond that, 922337203685477.5807 being the largest Currency. Exponents,
    // hex, NaN and inf are refused as well, although a general number parser may take them.
    const struct {
        const char* text;
        const char* quantity;  // nullptr: does not read
    } cases[] = {
        {"1.5", "1.5"},
        {"-2", "-2"},
        {"549755813888", "549755813888"},
        {"-549755813887.9999", "-549755813887.9999"},
        {"1e309", nullptr},
        {"NaN", nullptr},
        {"inf", nullptr},
        {"1e18", nullptr},
        {"0x10", nullptr},
        {"abc", nullptr},
        {"1.2.3", nullptr},
        {"1,5", nullptr},
        {"922337203685477.5807", nullptr},
        {"549755813888.0001", nullptr},
        {"900719925474.0992", nullptr},
    };
    ComPtr<IWareElement> w = plainWare();
    for (const char* kind : {"TAdvCommWareRow", "TInAdvWareRow"}) {
        const bool plain = QLatin1String(kind) == QLatin1String("TAdvCommWareRow");
        const int column = plain ? 3 : 4;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind) + " " + c.text);
            ComPtr<TWareRow> l = line(kind);
            // With a ware in place the line is in use, so what IsValid says turns on the quantity.
            l->SetWare(w.get());
            l->SetCellValue(column, Variant(QString::fromLatin1(c.text)));
            EXPECT_EQ(l->GetQuantity(), c.quantity ? cur(c.quantity) : cur(plain ? "0" : "1"));
            EXPECT_EQ(l->IsValid(), c.quantity != nullptr);
            EXPECT_EQ(l->ReadWhole(), c.quantity != nullptr);
            // Typing a number that reads makes the line whole again.
            l->SetCellValue(column, Variant(QStringLiteral("3")));
            EXPECT_TRUE(l->IsValid());
        }
    }
}

// Goes through the menu item first and then calls EditRemarks directly; both open the same prompt.
TEST_F(Lines, RemarksAreSetThroughThePrompt)
{
    ComPtr<TWareRow> l = line("TInAdvWareRow");
    QStringList captions;
    // The prompt is static and serves every line. It is cleared again below, since this one refers
    // to captions, which ends with the test.
    TWareRow::SetPrompt([&](const QString& caption, const QString& prompt, QString& text) {
        captions << caption + "/" + prompt + "/" + text;
        text = QStringLiteral("新备注");
        return true;
    });
    TMenuItemDynArray items;
    ASSERT_EQ(l->GetMenuItems(items, TGUID(), nullptr), 0);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].Caption, QStringLiteral("设置行备注"));
    items[0].OnClick(items[0]);
    l->SetWare(plainWare(QStringLiteral("A-9")).get());
    l->EditRemarks();
    // Changes the text but returns false, as a cancelled dialog would. The line must go by the
    // return value and keep its old remarks.
    TWareRow::SetPrompt([](const QString&, const QString&, QString& text) {
        text = QStringLiteral("不要");
        return false;
    });
    l->EditRemarks();
    TWareRow::SetPrompt(nullptr);
    // Two entries, as the cancelling prompt records none. The first was asked on a line without a
    // ware, so its caption is general and its text empty. The second names the ware and offers the
    // remarks set by the first.
    EXPECT_EQ(captions, QStringList({"设置备注/请输入备注信息/", "A-9  滤清器/请输入备注信息/新备注"}));
    EXPECT_EQ(l->GetRemarks(), QStringLiteral("新备注"));
}

// (kind, figures, column) -> (hint, flags). Figures of the ware: C 10,
// S 3, R 8, P 20; unit "个", models "CAT320".
TEST_F(Lines, ChecksGiveTheKindsHintsAndMarks)
{
    // After unit and model come the bar code, left empty, and then R 8, P 20, C 10 and S 3, in
    // that order.
    ComPtr<IWareElement> w = ware({QStringLiteral("A-1"), QStringLiteral("滤清器"), QStringLiteral("个"),
                                   QStringLiteral("CAT320"), {}, cur("8"), cur("20"), cur("10"), cur("3"), {}});
    // The defaults describe a line with nothing to object to but its figures: a ware, the ware's
    // own unit, no remarks. Column -1 asks for the hint of the line as a whole.
    struct Case {
        const char* kind;
        const char* quantity;
        const char* price;
        int column;
        const char* hint;
        quint32 flags;
        bool withWare = true;
        const char* unit = "个";
        const char* remarks = "";
    };
    // Band ends are accepted and the next ten-thousandth is not. Inbound, 10 × 1.1 = 11 and 10 ×
    // 0.8 = 8 pass, 11.0001 and 7.9999 do not. Outbound, 9.9999 is too low although it is above R,
    // and 100 is the last price that passes. Hint and flags are separate: an outbound quantity of
    // 0.5 has the hint of 0 but not its mark.
    const Case cases[] = {
        // Inbound prices around the average order price 10.
        {"TInAdvWareRow", "1", "11", 5, "", 0x20010000},
        {"TInAdvWareRow", "1", "11.0001", 5, "价格超过平均订货价格(¥10.00)10%\r\n请核实价格", 0x20010040},
        {"TInAdvWareRow", "1", "8", 5, "", 0x20010000},
        {"TInAdvWareRow", "1", "7.9999", 5, "价格低于平均订货价格(¥10.00)80%\r\n请核实价格", 0x20010020},
        {"TInAdvWareRow", "1", "-0.0001", 5, "价格不能为负数", 0x20010040},
        {"TInAdvWareRow", "0", "10", 4, "数量不能为0", 0x44010040},
        {"TInAdvWareRow", "1", "10", 3, "单位不正确", 0x10000020, true, "箱"},
        {"TInAdvWareRow", "1", "10", 6, "", 0x24001002},
        {"TInAdvWareRow", "1", "10", -1, "该行备注:\r\n急件", 0, true, "个", "急件"},
        {"TInAdvWareRow", "1", "10", 0, "无效的配件编号 X-1 ", 0x10800040, false},
        {"TInAdvWareRow", "1", "10", 1, "", 0x10800000, false},
        {"TInAdvWareRow", "1", "10", 5, "", 0x20000000, false},
        // Outbound: stock 3, prices against R, C and P.
        {"TOutAdvWareRow", "4", "10", 4, "现有库存量¥3.00不足以出库", 0x44010040},
        {"TOutAdvWareRow", "0.5", "10", 4, "出库数量不能为负数或零", 0x44010000},
        {"TOutAdvWareRow", "0", "10", 4, "出库数量不能为负数或零", 0x44010040},
        {"TOutAdvWareRow", "1", "9.9999", 5, "价格过低", 0x20010040},
        {"TOutAdvWareRow", "1", "100", 5, "", 0x20010000},
        {"TOutAdvWareRow", "1", "100.0001", 5, "价格过高", 0x20010020},
        {"TOutAdvWareRow", "1", "10", 3, "单位不正确", 0x10000040, true, "箱"},
        {"TOutAdvWareRow", "1", "10", -1, "说明:滤清器", 0},
        {"TOutAdvWareRow", "1", "10", -1, "急件", 0, true, "个", "急件"},
        {"TOutAdvWareRow", "1", "10", 6, "", 0x24000002},
        // Quotation: the shortfall is named but not marked; too high is wrong.
        {"TQuotationAdvWareRow", "4", "10", 4, "现有库存量¥3.00不足以出库", 0x44010000},
        {"TQuotationAdvWareRow", "1", "100.0001", 5, "价格过高", 0x20010040},
        // Transfer: plain columns, inbound price bands.
        {"TMoveAdvWareRow", "0", "10", 3, "数量不能为0", 0x44010040},
        {"TMoveAdvWareRow", "1", "11.0001", 4, "价格超过平均订货价格(¥10.00)10%\r\n请核实价格", 0x20010040},
        {"TMoveAdvWareRow", "1", "10", 2, "单位不正确", 0x10000040, true, "箱"},
        {"TMoveAdvWareRow", "1", "10", 5, "", 0x24000002},
        // Order: outbound hints, no price marks.
        {"TOrderAdvWareRow", "4", "1", 4, "现有库存量¥3.00不足以出库", 0x44010000},
        {"TOrderAdvWareRow", "1", "1", 5, "价格过低", 0x20000000},
        {"TOrderAdvWareRow", "1", "1", 6, "", 0x10000000},
        // Plain and model lines: hints, base flags.
        {"TAdvCommWareRow", "0.5", "10", 3, "数量小于1", 0x40010000},
        {"TAdvCommWareRow", "1", "0", 4, "价格不正确", 0x20010000},
        {"TAdvCommWareRow", "1", "10", 2, "单位错误", 0x10000000, true, "箱"},
        {"TAdvCommWareRow", "1", "10", 5, "", 0x20000002},
        {"TAdvCommWareRow", "1", "10", 0, "", 0x10800000, false},
        {"TAdvCarWareRow", "1", "10", 6, "", 0x20001002},
        {"TAdvCarWareRow", "1", "10", -1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " column " + std::to_string(c.column) + " " + c.price);
        ComPtr<TWareRow> l = line(c.kind);
        // Without a ware the line still gets a number nobody can find. The hint for column 0 needs
        // that text; an untouched line would have none to name.
        if (c.withWare)
            l->SetWare(w.get());
        else
            l->SetCellValue(0, Variant(QStringLiteral("X-1")));
        // Figures and unit come after the ware, because choosing it fills in quantity and unit.
        // Set earlier, the wrong unit of a case would be written over.
        l->SetQuantity(cur(c.quantity));
        l->SetPrice(cur(c.price));
        l->SetUnit(QString::fromUtf8(c.unit));
        l->SetRemarks(QString::fromUtf8(c.remarks));
        EXPECT_EQ(l->GetCellHint(c.column), QString::fromUtf8(c.hint));
        if (c.column >= 0) { EXPECT_EQ(l->GetCellFlags(c.column), c.flags) << std::hex << l->GetCellFlags(c.column); }
    }
    // A model that differs: a hint everywhere, a mark on the voucher kinds'
    // lines only.
    for (const char* kind : {"TAdvCarWareRow", "TInAdvWareRow", "TOrderAdvWareRow"}) {
        ComPtr<TWareRow> l = line(kind);
        l->SetWare(w.get());
        // D6 is not among the ware's models, which are just CAT320.
        l->SetModel(QStringLiteral("D6"));
        EXPECT_EQ(l->GetCellHint(2), QStringLiteral("使用车型错误")) << kind;
        EXPECT_EQ(l->GetCellFlags(2), QLatin1String(kind) == QLatin1String("TAdvCarWareRow") ? 0x10000000u : 0x10000040u)
            << kind;
    }
}

// ---------------------------------------------------------------------------
// Sets.

TEST_F(Lines, DescriptionsNameAtMostFourLines)
{
    ComPtr<IWareElement> w = plainWare(QStringLiteral("W"));
    struct Case {
        int lines;
        int withWare;
        QString description;
        int used;
    };
    // Each line named gets a comma unless it is the last of the set, even when only empty lines
    // follow; that is why three lines with two wares end in a comma. From the fifth line on, "..."
    // takes the place of the last comma.
    const Case cases[] = {
        {0, 0, "", 0},
        {3, 2, "W 滤清器,W 滤清器,", 2},
        {4, 4, "W 滤清器,W 滤清器,W 滤清器,W 滤清器", 4},
        {5, 5, "W 滤清器,W 滤清器,W 滤清器,W 滤清器...", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        ComPtr<TWareSet> s = set("TInAdvWareRow", c.lines);
        for (int i = 0; i < c.withWare; ++i) at(s.get(), i)->SetWare(w.get());
        EXPECT_EQ(s->GetDescription(), c.description);
        // The count is not limited to the four lines that are named.
        EXPECT_EQ(s->GetUsedRowCount(), c.used);
    }
}

TEST_F(Lines, ValidationNeedsALineInUseAndAQuantityOnEach)
{
    ComPtr<IWareElement> w = plainWare();
    struct Case {
        const char* kind;
        QList<const char*> quantities;  // nullptr: an empty line
        bool valid;
        int column;
        int row;
    };
    // A set with no line in use fails at column 0, row 0. A line in use without a quantity fails
    // at its own quantity column, 3 or 4 by kind, and its row counts the empty lines before it: an
    // empty line and then "0" gives row 1.
    const Case cases[] = {
        {"TInAdvWareRow", {}, false, 0, 0},
        {"TInAdvWareRow", {nullptr, nullptr}, false, 0, 0},
        {"TInAdvWareRow", {"1", nullptr}, true, 0, 0},
        {"TInAdvWareRow", {"1", "0", "2"}, false, 4, 1},
        {"TAdvCommWareRow", {"0"}, false, 3, 0},
        {"TOrderAdvWareRow", {nullptr, "0"}, false, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ComPtr<TWareSet> s = set(c.kind, int(c.quantities.size()));
        for (int i = 0; i < c.quantities.size(); ++i)
            if (c.quantities[i]) {
                at(s.get(), i)->SetWare(w.get());
                // After SetWare, which would turn the missing quantity into 1.
                at(s.get(), i)->SetQuantity(cur(c.quantities[i]));
            }
        int column = -1, row = -1;
        QString message = QStringLiteral("keep");
        EXPECT_EQ(s->Validate(column, row, message), c.valid);
        // Where the set is valid, column and row are not looked at; Validate has nothing to point
        // to.
        if (!c.valid) {
            EXPECT_EQ(column, c.column);
            EXPECT_EQ(row, c.row);
        }
        // Validate leaves the message as it was even when it fails, so a caller must bring its own
        // text.
        EXPECT_EQ(message, QStringLiteral("keep"));
    }
}

// Adds up many small amounts to show that the totals are summed in Currency, without drift.
TEST_F(Lines, TotalsAreExact)
{
    ComPtr<IWareElement> w = plainWare();
    ComPtr<TWareSet> s = set("TInAdvWareRow");
    // 30,000 lines of 0.1: a single-precision running sum is off by units.
    for (int i = 0; i < 30000; ++i) {
        // The line comes with its ware but outside the set; the Add below puts it in.
        ComPtr<TWareRow> l = s->NewLineForWare(w.get());
        l->SetQuantity(cur("0.1"));
        l->SetPrice(cur("0.3333"));
        s->GetItems()->Add(static_cast<IRow*>(l.get()));
    }
    // An empty line must change neither total.
    s->GetItems()->Add(static_cast<IRow*>(s->NewLine().get()));
    EXPECT_EQ(s->GetTotalQuantity(), cur("3000"));
    // Each line's amount is rounded before it is added. Summing first and rounding after would
    // give 999.9.
    EXPECT_EQ(s->GetTotal(), cur("999"));  // 30,000 × 0.0333 (0.03333 rounded)
    s->NegateQuantities();
    EXPECT_EQ(s->GetTotalQuantity(), cur("-3000"));
}

// Lines holding figures whose amount, or whose amounts' sum, the program
// cannot count (as a voucher written elsewhere may): the amount cell and
// the amount column show nothing, the counted amount and total are none,
// and only the plain total, asked for at save, throws. (The product threw
// from the cell, so from every paint of the form.)
TEST_F(Lines, AmountsPastWhatTheProgramCountsShowNothingAndOnlyTheTotalThrows)
{
    ComPtr<IWareElement> w = plainWare();
    // The first two products are near 3 × 10 to the power 23, far past the Currency limit of about
    // 9.22 × 10 to the power 14. In the third case each amount is 5 × 10 to the power 14 and fits,
    // but the two together do not.
    const struct {
        QList<std::pair<const char*, const char*>> lines;  // quantity, price
        const char* shownAmounts;
    } cases[] = {
        {{{"549755813887.9999", "549755813887.9999"}}, "[]"},
        {{{"-549755813887.9999", "549755813887.9999"}}, "[]"},
        // Each line counted, their sum not.
        {{{"500000000", "1000000"}, {"500000000", "1000000"}}, "[500000000000000][500000000000000]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shownAmounts);
        ComPtr<TWareSet> s = set("TInAdvWareRow");
        QString shown;
        for (const auto& [quantity, price] : c.lines) {
            ComPtr<TWareRow> l = s->NewLineForWare(w.get());
            l->SetQuantity(cur(quantity));
            l->SetPrice(cur(price));
            s->GetItems()->Add(static_cast<IRow*>(l.get()));
            int total = 0;
            while (total < l->GetCellCount() && l->GetCellCaption(total) != QStringLiteral("合计")) ++total;
            Variant v;
            EXPECT_NO_THROW(v = l->GetCellValue(total));
            shown += u'[' + v.toString() + u']';
            // Only the case with two lines has amounts that can be counted, so the number of lines
            // tells what to expect.
            EXPECT_EQ(l->CountedAmount().has_value(), c.lines.size() > 1);
        }
        EXPECT_EQ(shown.toStdString(), c.shownAmounts);
        // An empty optional tells the caller that there is no total, where a 0 could be taken for
        // one. GetTotal has no such way out and throws.
        EXPECT_FALSE(s->CountedTotal().has_value());
        EXPECT_THROW(s->GetTotal(), EConvertError);
    }
}

// Lines from the index on are written over and the rest of the list is appended. A paste is undone
// as a whole.
TEST_F(Lines, PastingWritesOverTheLinesFromTheIndexAndCanBeUndone)
{
    ComPtr<IWareElement> a = plainWare(QStringLiteral("A")), b = plainWare(QStringLiteral("B"));
    struct Case {
        int lines;
        int index;
        int pasted;
        int countAfter;
        int firstOverwritten;  // -1: none
        int lastPasted;
    };
    const Case cases[] = {
        {2, 1, 3, 4, 1, 3}, {2, 5, 3, 4, 1, 3}, {0, 0, 2, 2, -1, 1}, {3, 0, 2, 3, 0, 1}, {2, -3, 1, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + "@" + std::to_string(c.index));
        ComPtr<TWareSet> s = set("TInAdvWareRow", c.lines);
        for (int i = 0; i < c.lines; ++i) {
            at(s.get(), i)->SetWare(a.get());
            at(s.get(), i)->SetRemarks(QStringLiteral("原%1").arg(i));
        }
        ComPtr<IInterfaceList> items = NewInterfaceList();
        for (int i = 0; i < c.pasted; ++i) {
            // The pasted lines are of another kind than the set, so the paste has to carry the
            // goods over instead of taking in the lines themselves.
            ComPtr<TWareRow> l = line("TOutAdvWareRow");
            l->SetWare(b.get());
            l->SetQuantity(cur("3"));
            l->SetRemarks(QStringLiteral("新"));
            items->Add(static_cast<IRow*>(l.get()));
        }
        items->Add(NewInterfaceList().get());  // neither line nor ware: skipped
        EXPECT_EQ(s->PasteRows(c.index, items.get()), 0);
        ASSERT_EQ(s->GetItems()->Count(), c.countAfter);
        if (c.firstOverwritten >= 0) {
            EXPECT_EQ(at(s.get(), c.firstOverwritten)->GetWareIID(), b->GetID());
            // A line written over keeps its remarks; an appended clone has the source's.
            EXPECT_EQ(at(s.get(), c.firstOverwritten)->GetRemarks(), QStringLiteral("原%1").arg(c.firstOverwritten));
        }
        EXPECT_EQ(at(s.get(), c.lastPasted)->GetWareIID(), b->GetID());
        ASSERT_TRUE(s->UndoPaste());
        ASSERT_EQ(s->GetItems()->Count(), c.lines);
        // Each line has its first ware again, the ones written over included, and the appended
        // lines are gone.
        for (int i = 0; i < c.lines; ++i) EXPECT_EQ(at(s.get(), i)->GetWareIID(), a->GetID());
        // There is one step back only; once used, nothing is left to undo.
        EXPECT_FALSE(s->UndoPaste());
    }
    // A ware pasted over a line sets unit and model and calls the callback.
    ComPtr<TWareSet> s = set("TInAdvWareRow", 1);
    int calls = 0;
    at(s.get(), 0)->SetPriceCallback([&](IWareElement*, Currency& p) {
        ++calls;
        p = cur("6");
    });
    ComPtr<IInterfaceList> wares = NewInterfaceList();
    wares->Add(b.get());
    s->PasteRows(0, wares.get());
    EXPECT_EQ(at(s.get(), 0)->GetUnit(), QStringLiteral("个"));
    EXPECT_EQ(at(s.get(), 0)->GetPrice(), cur("6"));
    EXPECT_EQ(calls, 1);
}

TEST_F(Lines, DropsComeOnlyFromThisProgramsOwnLists)
{
    ComPtr<IWareElement> a = plainWare(QStringLiteral("A")), b = plainWare(QStringLiteral("B"));
    ComPtr<TWareSet> target = set("TInAdvWareRow", 1);
    at(target.get(), 0)->SetWare(a.get());
    // Bytes that only claim the format are refused.
    QMimeData foreign;
    // The format name is the right one and only the content is foreign, so the name alone must not
    // be enough to accept the data.
    foreign.setData(QStringLiteral("interfaceList Format"), QByteArray(16, '\x01'));
    EXPECT_EQ(target->GetDropEffect(&foreign), 0);
    EXPECT_EQ(target->Drop(&foreign, 1), 0);
    EXPECT_EQ(at(target.get(), 0)->GetWareIID(), a->GetID());
    // A refused drop must not leave an undo step behind, or undoing would take back something that
    // never happened.
    EXPECT_FALSE(target->CanUndoPaste());

    // A list of this program's goods lines overwrites from the first line.
    ComPtr<TWareCellset> source(new TWareCellset(*FindWareLineKind(QStringLiteral("TOutAdvWareRow"))));
    source->SetAccountBook(sqlBook());
    source->GetItems()->Add(static_cast<IRow*>(source->NewLineForWare(b.get()).get()));
    // The set is its own data source: asked for IDataObject, it packs its lines for a drag.
    ComPtr<IDataObject> data = query<IDataObject>(static_cast<IWareSet*>(source.get()));
    ASSERT_TRUE(data);
    // The caller owns the object CreateMimeData returns, hence the unique_ptr.
    std::unique_ptr<QMimeData> mime(data->CreateMimeData());
    EXPECT_EQ(target->GetDropEffect(mime.get()), 1);
    EXPECT_EQ(target->Drop(mime.get(), 1), 0);
    EXPECT_EQ(at(target.get(), 0)->GetWareIID(), b->GetID());
    // A drop goes the way of a paste and is undone with the same call.
    EXPECT_TRUE(target->UndoPaste());
    EXPECT_EQ(at(target.get(), 0)->GetWareIID(), a->GetID());
}

// A new set takes over class, book and callback from the old one but none of its lines, and passes
// them on to the lines it makes.
TEST_F(Lines, NewSetsAndClonesKeepTheKindTheBookAndTheCallback)
{
    int calls = 0;
    ComPtr<TWareSet> s(new TCommWareset);
    s->SetAccountBook(sqlBook());
    s->SetPriceCallback([&](IWareElement*, Currency&) { ++calls; });
    ComPtr<IWareSet> fresh = s->NewSet();
    EXPECT_TRUE(dynamic_cast<TCommWareset*>(fresh.get()));
    EXPECT_EQ(fresh->GetItems()->Count(), 0);
    ComPtr<TWareRow> source = line("TInAdvWareRow");
    source->SetWare(plainWare().get());
    source->SetModel(QStringLiteral("PC200"));
    source->SetRemarks(QStringLiteral("注"));
    ComPtr<IWareRow> clone = fresh->CloneRow(source.get());
    auto* c = dynamic_cast<TWareRow*>(clone.get());
    ASSERT_TRUE(c);
    // The clone is of the set's kind, not of the source's. Unlike AssignRow it brings the remarks
    // along, and it keeps the model although this kind has no cell for one.
    EXPECT_EQ(c->ClassName(), QStringLiteral("TAdvCommWareRow"));
    EXPECT_EQ(c->GetRemarks(), QStringLiteral("注"));
    EXPECT_EQ(c->Model(), QStringLiteral("PC200"));
    // Cloning copies the price the source has. Asking the callback here could replace a price
    // somebody had already settled.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(fresh->GetItems()->Count(), 0);
    c->SetWare(plainWare(QStringLiteral("Z")).get());
    // The callback was given to the first set alone. That it runs now shows the way from there
    // through NewSet and CloneRow to the line.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(c->GetAccountBook().get(), sqlBook());
}

// ---------------------------------------------------------------------------
// XML.

TEST_F(Lines, TheXmlFormHasTheKindsAttributesInOrder)
{
    // German writes a decimal comma. With it as the default, a number formatted by locale would
    // come out as 12,5 and fail the check below. The setting holds for the whole process and is
    // set back at the end.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ComPtr<IWareElement> w = plainWare(QStringLiteral("A-1"));
    struct Case {
        const char* kind;
        QString attributes;
    };
    // Kinds without a model column leave out ApplyCar. The order kind also writes the ware's name
    // and number into the text.
    const Case cases[] = {
        {"TAdvCommWareRow", "IID WareIID Number PerPrice UnitName Comments"},
        {"TMoveAdvWareRow", "IID WareIID Number PerPrice UnitName Comments"},
        {"TInAdvWareRow", "IID WareIID Number PerPrice UnitName ApplyCar Comments"},
        {"TOrderAdvWareRow", "IID WareIID WareName SerialCode Number PerPrice UnitName ApplyCar Comments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ComPtr<TWareSet> s = set(c.kind, 2);
        at(s.get(), 0)->SetWare(w.get());
        at(s.get(), 0)->SetQuantity(cur("12.5"));
        at(s.get(), 0)->SetPrice(cur("1234.0001"));
        const QString xml = s->GetXmlText();
        // The empty last line is not written; numbers with a point.
        EXPECT_EQ(xml.count(QStringLiteral("<WareRow ")), 1);
        EXPECT_TRUE(xml.startsWith(QStringLiteral("<Wareset><WareRow IID=\""))) << xml.toStdString();
        EXPECT_TRUE(xml.contains(QStringLiteral("Number=\"12.5\" PerPrice=\"1234.0001\""))) << xml.toStdString();
        // The first step enters Wareset and the second its WareRow, whose attributes the reader
        // returns in the order written.
        QXmlStreamReader r(xml);
        r.readNextStartElement();
        r.readNextStartElement();
        QStringList names;
        for (const QXmlStreamAttribute& a : r.attributes()) names << a.name().toString();
        EXPECT_EQ(names.join(' '), c.attributes);
        // The document element reads back too.
        QDomElement node = s->CreateNode();
        EXPECT_EQ(node.tagName(), QStringLiteral("Wareset"));
        // A fresh set of the same kind, so the price found in it can only come from the node.
        ComPtr<TWareSet> back = set(c.kind);
        back->ReadFromNode(node);
        ASSERT_EQ(back->GetItems()->Count(), 1);
        EXPECT_EQ(at(back.get(), 0)->GetPrice(), cur("1234.0001"));
    }
    QLocale::setDefault(QLocale::c());
}

TEST_F(Lines, HostileTextsComeBackFromXmlUnchanged)
{
    const TGUID period = TGUID::create();
    // Quotes, markup, ready-made entities, comment and CDATA ends, wide characters and a tab. A
    // plain tab in an attribute is read back as a space, so it has to be written as a character
    // reference.
    const QStringList texts{QStringLiteral("a\"b'c"), QStringLiteral("<WareRow IID=\"x\"/>"), QStringLiteral("&amp; & &lt;"),
                            QStringLiteral("滤清器 〈中〉 ＆ 汉字"), QStringLiteral("]]> --> <!--"), QStringLiteral("tab\tend")};
    ComPtr<TWareSet> s = set("TOrderAdvWareRow");
    for (const QString& t : texts) {
        ComPtr<TWareRow> l = s->NewLine();
        // The facts of the ware hold the same text, because this kind writes the ware's name and
        // number too and they have to be escaped like the rest.
        l->SetWareIID(addTestWare({t, t, t, t, {}, {}, {}, {}, {}, {}}));
        l->SetUnit(t);
        l->SetModel(t);
        l->SetRemarks(t);
        // The smallest step below zero, which a rounding or a lost sign would turn into something
        // else.
        l->SetQuantity(cur("-0.0001"));
        s->GetItems()->Add(static_cast<IRow*>(l.get()));
    }
    ComPtr<TWareSet> back(new TWareCellset(s->LineKind()));
    // The period is not part of the text. It is set before reading so that the lines made while
    // reading take it over.
    back->SetPeriodIID(period);
    ASSERT_TRUE(back->ReadXmlText(s->GetXmlText()));
    ASSERT_EQ(back->GetItems()->Count(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        TWareRow* a = at(s.get(), i);
        TWareRow* b = at(back.get(), i);
        EXPECT_EQ(b->GetID(), a->GetID());
        EXPECT_EQ(b->GetWareIID(), a->GetWareIID());
        EXPECT_EQ(b->GetUnit(), texts[i]);
        EXPECT_EQ(b->Model(), texts[i]);
        EXPECT_EQ(b->GetRemarks(), texts[i]);
        EXPECT_EQ(b->GetQuantity(), cur("-0.0001"));
        EXPECT_EQ(b->PeriodIID(), period);
    }
}

// Writes with one kind and reads with another: only what both know comes through, and a missing
// attribute leaves its field empty.
TEST_F(Lines, ReadingTakesOnlyWhatTheKindKnows)
{
    struct Case {
        const char* written;
        const char* read;
        const char* xml;
        QString check;  // name|number|model|price of the line read
    };
    // The outbound text has no name or number, so both stay blank on the order line although the
    // ware is known. The plain text has no model either. In the last case "x" and "1.5.5" do not
    // read, and the price stays 0.
    const Case cases[] = {
        {"TOrderAdvWareRow", "TOrderAdvWareRow", nullptr, "名|A-1|CAT320|2"},
        {"TOutAdvWareRow", "TOrderAdvWareRow", nullptr, "||CAT320|2"},
        {"TAdvCommWareRow", "TInAdvWareRow", nullptr, "|||2"},
        // Numbers that do not read leave the field; unknown attributes and
        // other elements are skipped.
        {nullptr, "TInAdvWareRow",
         "<Wareset><Other/><WareRow WareIID=\"{00000000-0000-0000-0000-000000000001}\" Number=\"x\" PerPrice=\"1.5.5\" "
         "Extra=\"1\" ApplyCar=\"M\"/></Wareset>",
         "||M|0"},
    };
    ComPtr<IWareElement> w = ware({QStringLiteral("A-1"), QStringLiteral("名"), QStringLiteral("个"),
                                   QStringLiteral("CAT320"), {}, {}, {}, {}, {}, {}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        QString xml = c.xml ? QString::fromUtf8(c.xml) : QString();
        if (!c.xml) {
            ComPtr<TWareSet> s = set(c.written, 1);
            at(s.get(), 0)->SetWare(w.get());
            at(s.get(), 0)->SetPrice(cur("2"));
            xml = s->GetXmlText();
        }
        ComPtr<TWareSet> back = set(c.read);
        ASSERT_TRUE(back->ReadXmlText(xml));
        ASSERT_EQ(back->GetItems()->Count(), 1);
        // The numbers that did not read keep the set from reading whole.
        EXPECT_EQ(back->ReadWhole(), c.xml == nullptr);
        TWareRow* l = at(back.get(), 0);
        EXPECT_EQ(QStringList({l->WareName(), l->WareNumber(), l->Model(), l->GetPrice().toString()}).join('|'), c.check);
        // Reading the ware's ID looks nothing up and fills nothing.
        EXPECT_TRUE(l->GetUnit().isEmpty() || c.xml == nullptr);
    }
    ComPtr<TWareSet> broken = set();
    EXPECT_FALSE(broken->ReadXmlText(QStringLiteral("<Wareset><WareRow IID=")));
    // A text cut off in the middle of a line leaves no half-read line in the set.
    EXPECT_EQ(broken->GetItems()->Count(), 0);
}

TEST_F(Lines, ASetIsKeptOnlyForItsOwnText)
{
    // Two different texts with one 32-bit hash.
    QHash<int32_t, QString> seen;
    QString first, second;
    // Numbers the texts until two of them share a hash. With 32 bits spread evenly this takes some
    // tens of thousands of texts, and the loop ends at the first pair.
    for (int i = 0; first.isEmpty(); ++i) {
        const QString text = QStringLiteral("<Wareset><WareRow Comments=\"%1\"/></Wareset>").arg(i);
        const int32_t h = HashText(text);
        if (seen.contains(h)) {
            first = seen.value(h);
            second = text;
        }
        seen.insert(h, text);
    }
    ComPtr<IWareSet> kept = book->CreateWareCellset(first, TGUID(), TGUID());
    // By hash alone the set made from the first text would pass for the second and show the wrong
    // goods. WareSetMadeFrom must therefore compare the text itself.
    EXPECT_EQ(query<IHashObject>(kept)->GetHash(), HashText(second));
    EXPECT_TRUE(WareSetMadeFrom(kept.get(), first));
    EXPECT_FALSE(WareSetMadeFrom(kept.get(), second));
}

// ---------------------------------------------------------------------------
// Sets the book makes, lists.

TEST_F(Lines, TheRowKindChoosesTheLineClass)
{
    struct Case {
        TGUID kind;
        const char* rowset;
        const char* cellset;
    };
    // The same row kind may give different line classes in a row set and a cell set, as
    // kSRVAgreementRowKind and kOutDefaultPriceRowKind do. A null or unknown kind gives plain
    // lines in both.
    const Case cases[] = {
        {kSRVAgreementRowKind, "TOutAdvWareRow", "TOrderAdvWareRow"},
        {kAssignmentRowKind, "TInAdvWareRow", "TInAdvWareRow"},
        {kOrderRowKind, "TOrderAdvWareRow", "TOrderAdvWareRow"},
        {kInStoreRoomRowKind, "TInAdvWareRow", "TInAdvWareRow"},
        {kOutStoreRoomRowKind, "TOutAdvWareRow", "TOutAdvWareRow"},
        {kOutDefaultPriceRowKind, "TOutDefaultPriceAdvWareRow", "TAdvCommWareRow"},
        {kMoveWareRowKind, "TMoveAdvWareRow", "TMoveAdvWareRow"},
        {kQuotationRowKind, "TQuotationAdvWareRow", "TQuotationAdvWareRow"},
        {TGUID(), "TAdvCommWareRow", "TAdvCommWareRow"},
        {TGUID::create(), "TAdvCommWareRow", "TAdvCommWareRow"},
    };
    const QString xml = QStringLiteral("<Wareset><WareRow Number=\"2\"/></Wareset>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowset);
        ComPtr<IWareSet> rows = book->CreateWareRowset(xml, c.kind);
        ComPtr<IWareSet> cells = book->CreateWareCellset(xml, c.kind, TGUID());
        ASSERT_EQ(rows->GetItems()->Count(), 1);
        EXPECT_EQ(dynamic_cast<TWareRow*>(rows->GetItems()->Get(0).get())->ClassName(), QLatin1String(c.rowset));
        EXPECT_EQ(dynamic_cast<TWareRow*>(cells->GetItems()->Get(0).get())->ClassName(), QLatin1String(c.cellset));
        EXPECT_TRUE(Supports<IRowSet>(rows.get()));
        EXPECT_TRUE(Supports<ICellSet>(cells.get()));
        // A list keeps one layout per line kind, a row set its own.
        EXPECT_EQ(QLatin1String(query<IParentUniqueElement>(cells)->GetElementClass()->Name), QLatin1String(c.cellset));
        // The layout of a row set goes by the set's class, whatever the kind of its lines.
        EXPECT_EQ(QLatin1String(query<IParentUniqueElement>(rows)->GetElementClass()->Name), QLatin1String("TWareRowset"));
    }
    EXPECT_EQ(book->CreateWareSet(xml)->Count(), 1);
    // A text that is no XML gives an empty set, not a null pointer, so the result can be used
    // without a check.
    EXPECT_EQ(book->CreateWareSet(QStringLiteral("not xml"))->Count(), 0);
    EXPECT_EQ(book->GetWareSetXmlCost(QString(), TGUID()), Currency());
    // The cost of the lines of a text, in the period given.
    const TGUID period = TGUID::create();
    WareFacts f{QStringLiteral("C"), {}, {}, {}, {}, {}, {}, cur("4"), {}, {}};
    f.periodCost.insert(period, cur("2.5"));
    const TGUID id = addTestWare(f);
    // The same ware on two lines, 3 and 1 pieces: four in all.
    const QString costed = QStringLiteral("<Wareset><WareRow WareIID=\"%1\" Number=\"3\"/><WareRow WareIID=\"%1\" "
                                          "Number=\"1\"/></Wareset>")
                               .arg(id.toString());
    // Four pieces at the period's 2.5 make 10; with no period the ware's own 4 counts and makes
    // 16.
    EXPECT_EQ(book->GetWareSetXmlCost(costed, period), cur("10"));
    EXPECT_EQ(book->GetWareSetXmlCost(costed, TGUID()), cur("16"));
    // A list's rows share the prices they asked: the same cost, the price
    // kept, and a price kept is not asked again.
    IZelvoAccountBookElement::TWarePrices prices;
    EXPECT_EQ(book->GetWareSetXmlCost(costed, period, &prices), cur("10"));
    EXPECT_EQ(prices.value({id, period}), cur("2.5"));
    // A false price is planted under the key of ware and period. The result 4 × 1 = 4 shows that
    // it was taken from there and the ware was not asked.
    prices[{id, period}] = cur("1");
    EXPECT_EQ(book->GetWareSetXmlCost(costed, period, &prices), cur("4"));
}

TEST_F(Lines, ListColumnsShowWareFactsAndMargins)
{
    // The price that counts for the discount below is the 15, the place GetOutPrice reads from.
    ComPtr<IWareElement> w = ware({QStringLiteral("A-1"), QStringLiteral("名"), QStringLiteral("个"),
                                   QStringLiteral("CAT320"), QStringLiteral("6901234567890"), cur("8"), cur("15"), cur("10"),
                                   cur("3"), {}});
    struct Case {
        const char* kind;
        int count;
        int column;
        QString caption;
        int option;
        quint32 flags;
    };
    // count is the number of columns and also serves as the first index past them, for which the
    // option is -1, as for some real columns.
    const Case cases[] = {
        {"TInAdvWareRow", 16, 12, "数量", 0, 0x44000000},  {"TOutAdvWareRow", 21, 19, "销售折扣", -1, 0x40000004},
        {"TQuotationAdvWareRow", 18, 15, "单价*", -1, 0x20000000}, {"TMoveAdvWareRow", 16, 5, "车型", -1, 0x10000000},
        {"TOrderAdvWareRow", 17, 16, "备注", 0, 0x10000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ComPtr<TWareRow> l = line(c.kind);
        EXPECT_EQ(l->GetColumnCount(), c.count);
        EXPECT_EQ(l->GetColumnCaption(c.column), c.caption);
        EXPECT_EQ(l->GetColumnOption(c.column), c.option);
        EXPECT_EQ(l->GetColumnOption(c.count), -1);
        EXPECT_EQ(l->GetColumnCaption(0), QStringLiteral("配件编号"));
        EXPECT_EQ(l->GetColumnFlags(0), 0x18000000u);
        EXPECT_EQ(l->GetColumnFlags(c.column), c.flags);
    }
    // Without a ware the ware's columns are empty, the link too.
    ComPtr<TWareRow> out = line("TOutAdvWareRow");
    EXPECT_EQ(out->GetColumnTitle(0).toString(), QString());
    // No ware means no price to compare with, so the discount is empty instead of a division by
    // zero.
    EXPECT_EQ(out->GetColumnValue(19).toString(), QString());
    // The line's own figures; a transfer line's model is the ware's.
    out->SetWare(w.get());
    out->SetQuantity(cur("2"));
    out->SetPrice(cur("12"));
    EXPECT_EQ(out->GetColumnValue(13).toCurrency(), cur("24"));
    // The line's price over the ware's: 12 / 15 = 0.8.
    EXPECT_DOUBLE_EQ(out->GetColumnValue(19).toDouble(), 0.8);
    // The title of the number column is a link with the program's own scheme, while column 13
    // gives the plain figure as its title.
    EXPECT_TRUE(out->GetColumnTitle(0).toString().startsWith(QStringLiteral("<a href=\"zizorur:")));
    EXPECT_EQ(out->GetColumnTitle(13).toCurrency(), cur("24"));
    ComPtr<TWareRow> move = line("TMoveAdvWareRow");
    move->SetWare(w.get());
    EXPECT_EQ(move->GetColumnValue(5).toString(), QStringLiteral("CAT320"));
    ComPtr<TWareRow> order = line("TOrderAdvWareRow");
    order->SetWare(w.get());
    // Columns 12 and 13 stay empty on an order line even though it has a ware.
    EXPECT_EQ(order->GetColumnValue(12).toString(), QString());
    EXPECT_EQ(order->GetColumnValue(13).toString(), QString());
    EXPECT_EQ(order->GetColumnTitle(16).toString(), QStringLiteral("备注"));
    // Outside a session nobody holds the purchase-price right: masked.
    EXPECT_EQ(out->GetColumnFlags(15), 0x02000000u);
    // The value is withheld as well as flagged, so a reader that ignores the flags still learns
    // nothing.
    EXPECT_EQ(out->GetColumnValue(15).toString(), QString());
}

}  // namespace

}  // namespace GoodsLineTestFile
