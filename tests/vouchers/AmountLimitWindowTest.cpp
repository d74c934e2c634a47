// Amounts the book cannot store, typed where a clerk types amounts, in the
// real main window on both engines: a text that is no number (it would read
// as 0), seventeen digits (beyond what the program counts in),
// 600,000,000,000 and 900,000,000,000,000 (beyond what a book stores
// exactly; two of the latter add up past what the program counts in). At
// every amount box of the basic data (customer, provider, ware, own
// company, cooperating unit), of the price adjustment and the cash
// settlement, of the money vouchers (receipt, payment, service receipt,
// general money voucher), of both invoices and at the repair settlement's
// labour fee, each is refused at its box with a balloon in the program's
// words, the form stays open with what was typed, and nothing is written.
// Basic data that an earlier build stored with a larger amount is listed,
// and a change of its other fields is saved with the amount kept. Goods
// lines whose price, amount or quantity lies beyond the book, or whose
// price or quantity does not read or has more decimals than the book keeps,
// are refused at their cell, which shows what was typed; so are several
// cells (a spreadsheet's row) pasted into one, and nothing is pasted.
//
// Figures of other kinds typed or pasted as a clerk does: a whole number
// (a customer's price rate, a quotation's discount, a repair dispatch's
// running hours and mileage, a department's head count) that is no number,
// has a fraction or lies outside its box's bounds, and a stock count that does not read
// as a quantity, are refused at their box with the form open, the text
// kept and nothing written; the figure typed or pasted right (full-width
// digits too) is stored as typed. A custom paper's width in the page
// setup is read with or without its unit and refused, naming the field,
// when it is no size, a margin when it is none or finer than a millimetre;
// so are the export wizard's row numbers and rows per sheet when they are
// no whole number within what a sheet holds. A customer's rate an earlier
// build stored outside its box's bounds is shown as stored and refused, not
// saved as the bound.

#include <functional>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/CtrBalloon.h"
#include "basic/DialogScript.h"
#include "basic/company/MyCompany.h"
#include "basic/cust/FmCust.h"
#include "basic/ware/FmWare.h"
#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/AdvDrawGrid/AdvInplaceEdit.h"
#include "controls/CellView/CellView.h"
#include "controls/FmSelect/FmSelect.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "controls/SmallEdits/IntEdit.h"
#include "core/Format.h"
#include "core/MoneyText.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "data/DBManagers.h"
#include "data/opclass/SQLVoucherOP.h"
#include "framework/opclass/FmExportToExcel.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/TypeKeys.h"
#include "ui/ViewPages/FrmViewPage_Html.h"
#include "printing/PdfSupport.h"
#include "printing/Preview.h"
#include "ui/WindowClicks.h"
#include "vouchers/goods/MovementKinds.h"
#include "product/ZelvoAccount.h"
#include "interfaces/StepwiseRead.h"
#include "ui/MainWindowTestSupport.h"
#include "vouchers/GoodsBook.h"
#include "vouchers/goods/FmGoodsVoucher.h"
#include "vouchers/goods/inbound/FmInStoreRoom.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"
#include "basic/storeroom/StoreRoom.h"
#include "support/Waiting.h"

namespace AmountLimitWindowTestFile {

using namespace uitest;

namespace {

// A figure as the clerk enters it into its box (typed key by key, or pasted
// over what the box held), and the balloon's title that refuses it (none
// for the figure the box takes).
struct Entered {
    QString text;
    bool pasted = false;
    QString refusal = {};
};

// A dialog's OK button, whichever of the program's two spellings it goes by.
QPushButton* okOf(QDialog* f)
{
    for (QPushButton* b : f->findChildren<QPushButton*>())
        if (b->objectName().compare(QLatin1String("BtOK"), Qt::CaseInsensitive) == 0) return b;
    return nullptr;
}

void enter(QWidget* box, const Entered& e)
{
    ClickInto(box);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    if (!e.pasted) return TypeKeys(box, e.text);
    QApplication::clipboard()->setText(e.text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

class AmountLimitWindow : public LoggedInBookWindow {
protected:
    void TearDown() override
    {
        for (TDBVoucher* v : {static_cast<TDBVoucher*>(in.get()), static_cast<TDBVoucher*>(out.get())})
            if (v) v->SetAccountBook(nullptr);
        LoggedInBookWindow::TearDown();
    }

public:
    QString g(const TGUID& id) { return conn->GuidToSQL(id); }
    void run(const QString& sql) { ASSERT_EQ(conn->Execute(sql), S_OK) << qPrintable(sql); }
    QString value(const QString& sql) { return conn->QueryValue(sql).toString(); }

    // The window on the book with a customer, ten of a ware bought at 25 on
    // a posted inbound voucher, and a posted sale of four at 25 (100).
    void openWithVouchers()
    {
        open(Admin());
        book = window->GetAccountBook();
        ASSERT_TRUE(book);
        conn = book->GetDataConn();
        run(Format(QStringLiteral("insert into EWare(IID,SerialCode,BarCode,WareName) values (%s,'A-1','','滤清器')"),
                   {g(ware)}));
        run(Format(QStringLiteral("insert into ECust(IID,PathIID,CustName) values (%s,%s,'东风机械')"),
                   {g(cust), g(KindID(TKind::Customers))}));
        run(Format(QStringLiteral("insert into EProvider(IID,PathIID,ProviderName) values (%s,%s,'东风配件')"),
                   {g(TGUID::create()), g(KindID(TKind::Providers))}));
        run(Format(QStringLiteral("insert into EAccountHeading(IID,PathIID,SerialCode,HeadingName,Direction) "
                                  "values (%s,%s,'F-1','房租',0)"),
                   {g(TGUID::create()), g(KindID(TKind::ChargeHeadings))}));
        // A machine of a model on record, as an intake card leaves it.
        const TGUID model = TGUID::create();
        run(Format(QStringLiteral("insert into EModel(IID,PathIID,ModelName,ProductName) values (%s,%s,'PC200','挖掘机')"),
                   {g(model), g(KindID(TKind::Models))}));
        run(Format(QStringLiteral("insert into CHostObject(IID,Host_model_IID,Host_serial_number) values (%s,%s,'M-100')"),
                   {g(TGUID::create()), g(model)}));
        const QString lines =
            QStringLiteral("<Wareset><WareRow WareIID=\"%1\" Number=\"%2\" PerPrice=\"25\"/></Wareset>").arg(ware.toString());
        in = new TInStoreRoomElement;
        in->SetAccountBook(book.get());
        in->Reset();
        in->SetField(QStringLiteral("SN"), QStringLiteral("IN-1"));
        in->SetField(QStringLiteral("VrDate"), book->GetBusinessDate());
        in->SetField(QStringLiteral("Status"), kVoucherPosted);
        in->SetField(QStringLiteral("StoreRoomIID"), kBuiltInStoreRoomIID.toString());
        in->SetField(QStringLiteral("WareSetXML"), lines.arg(10));
        in->SetField(QStringLiteral("WareAmount"), Currency::fromInt(250));
        ASSERT_EQ(in->SqlOp()->Save(true), 0);
        out = new TOutStoreRoomElement;
        out->SetAccountBook(book.get());
        out->Reset();
        out->SetField(QStringLiteral("SN"), QStringLiteral("OUT-1"));
        out->SetField(QStringLiteral("VrDate"), book->GetBusinessDate());
        out->SetField(QStringLiteral("Status"), kVoucherDraft);
        out->SetField(QStringLiteral("Cust_IID"), cust.toString());
        out->SetField(QStringLiteral("StoreRoomIID"), kBuiltInStoreRoomIID.toString());
        out->SetField(QStringLiteral("CatalogIID"), movement::kCashSale.toString());
        out->SetField(QStringLiteral("WareSetXML"), lines.arg(4));
        out->SetField(QStringLiteral("WareAmount"), Currency::fromInt(100));
        out->SetField(QStringLiteral("WareAmountbeforeDiscount"), Currency::fromInt(100));
        ASSERT_EQ(out->SqlOp()->Save(true), 0);
        ASSERT_EQ(out->SqlOp()->Post(true), 0);
    }

    // The clerk logged in prices what goes out: one who must sell at the
    // set price types none.
    void pricesWhatGoesOut()
    {
        auto* account = dynamic_cast<TZelvoAccountElement*>(book->GetCurrentUser().get());
        ASSERT_TRUE(account);
        account->SetFieldValue(11, goodsbook::rightsWithoutOutboundRules());
        ASSERT_TRUE(account->ReadAuthorityXml());
    }

    // The voucher's page in the window, its menu popped up as the page pops
    // it, and the item of that caption clicked.
    bool chooseFromPageMenu(IVoucherElement* voucher, const QString& caption)
    {
        return chooseFromElementMenu(voucher, caption);
    }
    bool chooseFromElementMenu(IInterface* element, const QString& caption)
    {
        window->ShowElement(element);
        auto* page = dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage());
        if (!page) return false;
        QMenu* menu = page->MakeContextMenu(QPoint(5, 5));
        menu->popup(page->mapToGlobal(QPoint(5, 5)));
        return ClickMenuItem(menu, caption);
    }
    bool clickTaskButton(const char* action) { return ClickTaskButton(*window, action); }
    // An inbound voucher typed into its form from the task button: the
    // provider by name, a draft when asked (else it is posted), each line's
    // ware number, quantity and price typed (or pasted into the cell) with
    // Enter after each, and OK; a form that stays open is a failure, its
    // lines given up. The book holds one more inbound voucher.
    void enterInbound(const QList<std::pair<Entered, Entered>>& lines, bool draft)
    {
        const QString count = QStringLiteral("select Count(1) from V_InStoreRoom");
        const int before = value(count).toInt();
        DialogScriptOf<TFmGoodsVoucher> script({[&](TFmGoodsVoucher* f) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(f));
            PickByName(f->OrganEdit, QStringLiteral("东风配件"));
            if (draft) {
                // On its box, not the middle of the row it stretches over.
                QTest::mouseClick(f->EisDraft, Qt::LeftButton, {}, QPoint(6, f->EisDraft->height() / 2));
                if (!f->EisDraft->isChecked()) return f->reject(), void(ADD_FAILURE() << "the draft box was not ticked");
            }
            TAdvDrawGrid* grid = f->DrawGrid1;
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 1).center());
            for (const auto& [quantity, price] : lines)
                for (const Entered& figure : {Entered{QStringLiteral("A-1")}, quantity, price}) {
                    if (figure.pasted) {
                        QApplication::clipboard()->setText(figure.text);
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
                    } else {
                        TypeKeys(QApplication::focusWidget(), figure.text);
                    }
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                }
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            if (f->isVisible()) {
                ADD_FAILURE() << "refused: " << f->LastBalloonTitle.toStdString() << " "
                              << f->LastBalloonText.toStdString();
                boxes.answer(IDYES);
                QTest::mouseClick(f->BtCancel, Qt::LeftButton);
            }
        }});
        ASSERT_TRUE(clickTaskButton("acInStoreRoom"));
        ASSERT_EQ(script.shown, 1);
        ASSERT_EQ(value(count).toInt(), before + 1);
    }
    // The form `open` shows, filled first by `before`; each figure entered
    // into its box and OK clicked while the form stays open, a line each:
    // "<figure> open|closed <the box's text> <the balloon's title>". Cancel
    // closes a form still open.
    QStringList enterEach(const std::function<bool()>& open, const std::function<void(QDialog*)>& before,
                          const std::function<QLineEdit*(QDialog*)>& boxOf, const QList<Entered>& entered)
    {
        QStringList seen;
        DialogScriptOf<QDialog> script({[&](QDialog* f) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(f));
            before(f);
            QLineEdit* box = boxOf(f);
            ASSERT_TRUE(box);
            for (const Entered& e : entered) {
                enter(box, e);
                if (TCtrBalloon* b = TCtrBalloon::GlobalBalloon()) b->Hide();
                QTest::mouseClick(okOf(f), Qt::LeftButton);
                TCtrBalloon* b = TCtrBalloon::GlobalBalloon();
                seen << QStringLiteral("%1 %2 %3 %4").arg(e.text, f->isVisible() ? "open" : "closed", box->text(),
                                                          b && b->Visible() ? b->Title() : QStringLiteral("(no balloon)"));
                if (!f->isVisible()) return;
            }
            QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("BtCancel")), Qt::LeftButton);
        }});
        EXPECT_TRUE(open());
        EXPECT_EQ(script.shown, 1);
        return seen;
    }
    // The window's page setup of the voucher's page, as the file menu runs it.
    bool pageSetupOf(IVoucherElement* voucher)
    {
        window->ShowElement(voucher);
        QAction* setup = window->Action(QStringLiteral("acPageSetup"));
        if (!setup) return false;
        setup->trigger();
        return true;
    }
    // What the page setup of the voucher's page shows, read by `shows`.
    QString pageSetupShows(IVoucherElement* voucher, const std::function<QString(QDialog*)>& shows)
    {
        QString shown;
        DialogScriptOf<QDialog> script({[&](QDialog* f) {
            shown = shows(f);
            QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("BtCancel")), Qt::LeftButton);
        }});
        EXPECT_TRUE(pageSetupOf(voucher));
        EXPECT_EQ(script.shown, 1);
        return shown;
    }
    // The paper and its width the page setup of the voucher's page shows.
    QString paperOf(IVoucherElement* voucher)
    {
        return pageSetupShows(voucher, [](QDialog* f) {
            return f->findChild<QComboBox*>(QStringLiteral("EPageSize"))->currentText() + QLatin1Char('|') +
                   f->findChild<QLineEdit*>(QStringLiteral("EPaperWidth"))->text();
        });
    }
    // The navigator's node clicked, then the item of the window's command
    // menu whose caption starts so.
    bool newFromNode(const QString& node, const QString& command)
    {
        if (!ClickNavigatorNode(*window, node)) return false;
        return chooseCommand(command);
    }
    // The list of the navigator's node, and its row of that text edited
    // from the row's menu.
    bool editRow(const QString& node, const QString& text)
    {
        TCellView* view = ClickNavigatorNode(*window, node) ? ShownList(*window) : nullptr;
        const int row = view ? RowWithText(view, text) : -1;
        return row >= 0 && ChooseFromRowMenu(view, row, QStringLiteral("编辑(&E)")).contains(QStringLiteral("编辑(&E)"));
    }
    // The kind's node shown (one the navigator lists only once its root is
    // opened), then that command.
    bool newFromKind(TKind kind, const QString& command)
    {
        window->ShowElement(book->ResolvePath(KindID(kind).toString()).get());
        return chooseCommand(command);
    }
    bool chooseCommand(const QString& command)
    {
        emit window->ppmCmd->aboutToShow();
        for (QAction* a : window->ppmCmd->actions())
            if (a->text().startsWith(command)) return ChooseFromCommandMenu(*window, a->text());
        ADD_FAILURE() << "no command " << qPrintable(command);
        return false;
    }

    // The tool menu's button clicked and its item of that caption chosen.
    bool fromToolMenu(const QString& caption)
    {
        auto* tools = window->findChild<QToolButton*>(QStringLiteral("TbN1Tool"));
        if (!tools) {
            ADD_FAILURE() << "no tool menu button";
            return false;
        }
        bool chosen = false;
        // Runs inside the menu's own loop.
        QTimer::singleShot(0, window.get(), [&] {
            if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, testsupport::kWaitLimitMs)) {
                ADD_FAILURE() << "the tool menu did not open within five minutes";
                return;
            }
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) chosen = ClickMenuItem(menu, caption);
        });
        QTest::mouseClick(tools, Qt::LeftButton);
        EXPECT_TRUE(chosen) << "the tool menu offers no " << qPrintable(caption);
        return chosen;
    }

    ComPtr<ISqlAccountBookElement> book;
    ComPtr<ISqlDataConn> conn;
    TGUID cust = TGUID::create();
    TGUID ware = TGUID::create();
    ComPtr<TInStoreRoomElement> in;
    ComPtr<TOutStoreRoomElement> out;
};

// One place a clerk types an amount: how its form is opened, what must be
// typed first for the form to reach the amount's check, the amount's box
// and caption, and what the book holds there (the same after a refusal).
struct Place {
    const char* name;
    std::function<bool(AmountLimitWindow&)> open;
    std::function<void(QDialog*)> before;
    const char* box;
    QString caption;
    std::function<QString(AmountLimitWindow&)> stored;
};

void typeInto(QDialog* f, const char* box, const QString& text)
{
    auto* e = f->findChild<QWidget*>(QLatin1String(box));
    ASSERT_TRUE(e) << box;
    TypeInto(e, text);
}

// A money voucher's counterpart typed by name and taken, and a capital
// account picked with the form's button: the checks before the amount's.
void counterpartAndAccount(QDialog* f, const char* counterpart, const QString& name)
{
    SelectLastRow pick;
    auto* edit = f->findChild<QWidget*>(QLatin1String(counterpart));
    ASSERT_TRUE(edit) << counterpart;
    PickByName(edit, name);
    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("SpeedButton4")), Qt::LeftButton);
}

// The rows of a selection dialog's list entered one after the other with
// the arrow keys and Enter, as a clerk walks down a tree.
void enterRows(TFmSelect* d, const QStringList& rows)
{
    TCellView* view = d->LView();
    for (const QString& text : rows) {
        const int row = RowWithText(view, text);
        ASSERT_GE(row, 0) << qPrintable(text);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Home);
        for (int i = 0; i < row; ++i) QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
    }
}

// A received invoice's number from its button, and its issuing unit typed
// by name and taken: the checks before the amounts'.
void receivedInvoiceFields(QDialog* f)
{
    SelectLastRow pick;
    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("LSN")), Qt::LeftButton);
    PickByName(f->findChild<QWidget*>(QStringLiteral("EOrganElement")), QStringLiteral("东风配件"));
}

// The general money voucher's party from the organisation tree, its
// summary, capital account and heading.
void journalFields(QDialog* f)
{
    DialogScriptOf<TFmSelect> organs({[](TFmSelect* d) { enterRows(d, {QStringLiteral("客户"), QStringLiteral("东风机械")}); }});
    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
    EXPECT_EQ(organs.shown, 1);
    typeInto(f, "ESummay", QStringLiteral("房租"));
    ASSERT_NO_FATAL_FAILURE(counterpartAndAccount(f, "EAccountHeadingElement", QStringLiteral("房租")));
}

// The price dialog's toggle clicked (the new price shows) and a reason typed.
void adjusting(QDialog* f)
{
    QTest::mouseClick(f->findChild<QToolButton*>(QStringLiteral("SbAbjustPrice")), Qt::LeftButton);
    auto* reason = f->findChild<QPlainTextEdit*>(QStringLiteral("EPriceReason"));
    reason->setFocus();
    QTest::keyClicks(reason, QStringLiteral("VIP"));
}

TEST_P(AmountLimitWindow, AnAmountTheBookCannotStoreIsRefusedAtItsBoxAndNothingIsWritten)
{
    ASSERT_NO_FATAL_FAILURE(openWithVouchers());
    const Place places[] = {
        {"customer", [](AmountLimitWindow& t) { return t.newFromNode(QStringLiteral("客户"), QStringLiteral("新建 客户")); },
         [](QDialog* f) { typeInto(f, "ECust_Name1", QStringLiteral("西山农机")); }, "EInitReceiveAble",
         QStringLiteral("期初应收"),
         [](AmountLimitWindow& t) { return t.value(QStringLiteral("select Count(1) from ECust")); }},
        {"provider", [](AmountLimitWindow& t) { return t.newFromNode(QStringLiteral("供货商"), QStringLiteral("新建 供货商")); },
         [](QDialog* f) { typeInto(f, "EProviderName", QStringLiteral("长城配件厂")); }, "EPayAble",
         QStringLiteral("期初应付"),
         [](AmountLimitWindow& t) { return t.value(QStringLiteral("select Count(1) from EProvider")); }},
        {"ware", [](AmountLimitWindow& t) { return t.newFromNode(QStringLiteral("配件目录"), QStringLiteral("新建 配件")); },
         [](QDialog* f) {
             typeInto(f, "EWareName", QStringLiteral("火花塞"));
             typeInto(f, "ESerialCode", QStringLiteral("HS-01"));
         },
         "EAgentPrice", QStringLiteral("批发价"),
         [](AmountLimitWindow& t) { return t.value(QStringLiteral("select Count(1) from EWare")); }},
        {"sale's price",
         [](AmountLimitWindow& t) {
             return t.chooseFromPageMenu(t.out.get(), QStringLiteral("调整结算价格(&A)..."));
         },
         adjusting, "ENewPrice", QStringLiteral("结算价格"),
         [](AmountLimitWindow& t) {
             return t.value(QStringLiteral("select WareAmount from V_OutStoreRoom")) + QLatin1Char('|') +
                    t.value(QStringLiteral("select Count(1) from LVReplyLog"));
         }},
        {"inbound price",
         [](AmountLimitWindow& t) {
             return t.chooseFromPageMenu(t.in.get(), QStringLiteral("调整结算价格(&A)..."));
         },
         adjusting, "ENewPrice", QStringLiteral("结算价格"),
         [](AmountLimitWindow& t) {
             return t.value(QStringLiteral("select WareAmount from V_InStoreRoom")) + QLatin1Char('|') +
                    t.value(QStringLiteral("select Comments from V_InStoreRoom"));
         }},
        {"cash settlement",
         [](AmountLimitWindow& t) { return t.chooseFromPageMenu(t.out.get(), QStringLiteral("现结(&S)...")); },
         [](QDialog* f) {
             auto* some = f->findChild<QRadioButton*>(QStringLiteral("RSettlesome"));
             QTest::mouseClick(some, Qt::LeftButton, {}, QPoint(4, some->height() / 2));
         },
         "ESettleAmount", QStringLiteral("结算金额"),
         [](AmountLimitWindow& t) {
             return t.value(QStringLiteral("select FirstReceived from V_OutStoreRoom")) + QLatin1Char('|') +
                    t.value(QStringLiteral("select Count(1) from V_WareReceiveMoney"));
         }},
        {"receipt", [](AmountLimitWindow& t) { return t.clickTaskButton("acReceiveMoney"); },
         [](QDialog* f) { counterpartAndAccount(f, "ECustElement", QStringLiteral("东风机械")); }, "EAmount",
         QStringLiteral("金额"),
         [](AmountLimitWindow& t) { return t.value(QStringLiteral("select Count(1) from V_WareReceiveMoney")); }},
        {"payment", [](AmountLimitWindow& t) { return t.clickTaskButton("acPayMoney"); },
         [](QDialog* f) { counterpartAndAccount(f, "EProviderELement", QStringLiteral("东风配件")); }, "EAmount",
         QStringLiteral("金额"),
         [](AmountLimitWindow& t) { return t.value(QStringLiteral("select Count(1) from V_WarePayMoney")); }},
        {"service receipt", [](AmountLimitWindow& t) { return t.clickTaskButton("AcSrvReceiveMoney"); },
         [](QDialog* f) { counterpartAndAccount(f, "ECustElement", QStringLiteral("东风机械")); }, "EAmount",
         QStringLiteral("金额"),
         [](AmountLimitWindow& t) { return t.value(QStringLiteral("select Count(1) from V_SrvReceiveMoney")); }},
        {"general money voucher", [](AmountLimitWindow& t) { return t.clickTaskButton("acCommJournalAccount"); },
         journalFields, "EAmount", QStringLiteral("金额"),
         [](AmountLimitWindow& t) { return t.value(QStringLiteral("select Count(1) from V_CommJournalAccount")); }},
        {"issued invoice", [](AmountLimitWindow& t) { return t.clickTaskButton("AcOutInVoice"); },
         [](QDialog* f) {
             SelectLastRow pick;
             PickByName(f->findChild<QWidget*>(QStringLiteral("ECustElement")), QStringLiteral("东风机械"));
         },
         "EAmount", QStringLiteral("价税合计"),
         [](AmountLimitWindow& t) { return t.value(QStringLiteral("select Count(1) from V_OutInVoice")); }},
        {"received invoice's price", [](AmountLimitWindow& t) { return t.clickTaskButton("AcInInVoice"); },
         [](QDialog* f) {
             receivedInvoiceFields(f);
             // With a price as large the total would lie past what the program counts in.
             typeInto(f, "ETax", QStringLiteral("900000000000000"));
         },
         "EPurePrice", QStringLiteral("不含税价"),
         [](AmountLimitWindow& t) { return t.value(QStringLiteral("select Count(1) from V_InInVoice")); }},
        {"received invoice's tax", [](AmountLimitWindow& t) { return t.clickTaskButton("AcInInVoice"); },
         [](QDialog* f) {
             receivedInvoiceFields(f);
             typeInto(f, "EPurePrice", QStringLiteral("100"));
         },
         "ETax", QStringLiteral("税金"),
         [](AmountLimitWindow& t) { return t.value(QStringLiteral("select Count(1) from V_InInVoice")); }},
        {"labour fee", [](AmountLimitWindow& t) { return t.clickTaskButton("AcSrvAgreement"); },
         [](QDialog* f) {
             SelectLastRow pick;
             PickByName(f->findChild<QWidget*>(QStringLiteral("ECustElement")), QStringLiteral("东风机械"));
             PickByName(f->findChild<QWidget*>(QStringLiteral("EModelElement")), QStringLiteral("PC200"));
             typeInto(f, "EHost_serial_number", QStringLiteral("M-100"));
         },
         "EHoursFee", QStringLiteral("工时金额"),
         [](AmountLimitWindow& t) { return t.value(QStringLiteral("select Count(1) from V_SRVAgreement")); }},
        {"own company", [](AmountLimitWindow& t) { return t.fromToolMenu(QStringLiteral("修改本公司信息(&M)")); },
         [](QDialog* f) { typeInto(f, "ECompanyName", QStringLiteral("东方机械")); }, "EinitialMoney",
         QStringLiteral("期初资金"),
         [](AmountLimitWindow& t) {
             return t.value(QStringLiteral("select Count(1) from DbValue")) + QLatin1Char('|') +
                    t.value(Format(QStringLiteral("select StrValue from DbValue where IID=%s"), {t.g(kMyCompanyRowIID)}));
         }},
        {"cooperating unit",
         [](AmountLimitWindow& t) { return t.newFromNode(QStringLiteral("协作单位"), QStringLiteral("新建 协作单位")); },
         [](QDialog* f) { typeInto(f, "EOrganName", QStringLiteral("华东维修站")); }, "EOpeningReceivePayAble",
         QStringLiteral("期初应收"),
         [](AmountLimitWindow& t) { return t.value(QStringLiteral("select Count(1) from ERefOrgan")); }},
    };
    // A formula with an operator short of a side is no amount: "12-" was
    // stored as -12 and "5--3" as -8; nor is one with a figure whose
    // exponent no whole number holds ("1e-99999999999+1" was 2).
    const QList<Entered> typed = {{QStringLiteral("12..5")}, {QStringLiteral("12345678901234567")},
                                  {QStringLiteral("600000000000")}, {QStringLiteral("900000000000000")},
                                  {QStringLiteral("12-")}, {QStringLiteral("5--3"), true},
                                  {QStringLiteral("1e-99999999999+1")}};
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        const QString before = place.stored(*this);
        QStringList expected;
        const QStringList seen = enterEach([&] { return place.open(*this); }, place.before,
                                           [&](QDialog* f) { return f->findChild<TMoneyEdit*>(QLatin1String(place.box)); },
                                           typed);
        for (const Entered& e : typed)
            expected << QStringLiteral("%1 open %1 %2 不是合法的数值。").arg(e.text, place.caption);
        EXPECT_EQ(seen.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
        EXPECT_EQ(place.stored(*this).toStdString(), before.toStdString());
        EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? qPrintable(boxes.last().text) : "");
    }
}

// A customer, a ware, a provider and a cooperating unit that an earlier
// build stored with amounts beyond what the book now stores: each is listed
// and picked, its form opens with that amount and saves a change of
// another field, the amount kept.
TEST_P(AmountLimitWindow, ARecordStoredWithALargerAmountListsOpensAndSavesItsOtherFields)
{
    open(Admin());
    book = window->GetAccountBook();
    ASSERT_TRUE(book);
    conn = book->GetDataConn();
    const QString big = QStringLiteral("600000000000");
    run(Format(QStringLiteral("insert into ECust(IID,PathIID,CustName,Phone,InitReceiveAble) values (%s,%s,'东风机械','1',%s)"),
               {g(cust), g(KindID(TKind::Customers)), big}));
    run(Format(QStringLiteral("insert into EWare(IID,PathIID,SerialCode,BarCode,WareName,OutPrice) "
                              "values (%s,%s,'A-1','','滤清器',%s)"),
               {g(TGUID::create()), g(KindID(TKind::Wares)), big}));
    run(Format(QStringLiteral("insert into EProvider(IID,PathIID,ProviderName,PayAble) values (%s,%s,'东风配件',-%s)"),
               {g(TGUID::create()), g(KindID(TKind::Providers)), big}));
    run(Format(QStringLiteral("insert into ERefOrgan(IID,PathIID,RefOrganName,OpeningReceivePayAble) "
                              "values (%s,%s,'华东维修站',%s)"),
               {g(TGUID::create()), g(KindID(TKind::RefOrgans)), big}));
    // Each kind's record, its amount box, the text box changed, what is
    // typed there, where the book keeps both, and the amount it holds.
    struct Kind {
        QString node, row, box;
        const char* textBox;
        QString typed, changed, amount, stored;
    };
    const QString negative = QLatin1Char('-') + big;
    const Kind kinds[] = {
        {QStringLiteral("客户"), QStringLiteral("东风机械"), QStringLiteral("EInitReceiveAble"), "ECust_Phone1",
         QStringLiteral("13800000000"), QStringLiteral("select Phone from ECust"),
         QStringLiteral("select InitReceiveAble from ECust"), big},
        {QStringLiteral("配件目录"), QStringLiteral("A-1"), QStringLiteral("EOutPrice"), "EWareName",
         QStringLiteral("机油滤清器"), QStringLiteral("select WareName from EWare"), QStringLiteral("select OutPrice from EWare"),
         big},
        {QStringLiteral("供货商"), QStringLiteral("东风配件"), QStringLiteral("EPayAble"), "EPhone", QStringLiteral("0571-1"),
         QStringLiteral("select Phone from EProvider"), QStringLiteral("select PayAble from EProvider"), negative},
        {QStringLiteral("协作单位"), QStringLiteral("华东维修站"), QStringLiteral("EOpeningReceivePayAble"), "EOrganName",
         QStringLiteral("华东维修中心"), QStringLiteral("select RefOrganName from ERefOrgan"),
         QStringLiteral("select OpeningReceivePayAble from ERefOrgan"), big},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.node.toStdString());
        ASSERT_TRUE(ClickNavigatorNode(*window, k.node));
        TCellView* view = ShownList(*window);
        ASSERT_TRUE(view);
        const int row = RowWithText(view, k.row);
        ASSERT_GE(row, 0);
        QString shown;
        bool closed = false;
        DialogScriptOf<QDialog> script({[&](QDialog* f) {
            shown = f->findChild<TMoneyEdit*>(k.box)->Value().toString();
            typeInto(f, k.textBox, k.typed);
            QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("BtOK")), Qt::LeftButton);
            closed = !f->isVisible();
        }});
        const QStringList menu = ChooseFromRowMenu(view, row, QStringLiteral("编辑(&E)"));
        ASSERT_EQ(script.shown, 1) << qPrintable(menu.join(u'|'));
        EXPECT_EQ(shown, k.stored);
        EXPECT_TRUE(closed);
        EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? qPrintable(boxes.last().text) : "");
        EXPECT_EQ(conn->QueryValue(k.amount).toCurrency().toString(), k.stored);
        EXPECT_EQ(value(k.changed), k.typed);
    }
}

// Goods lines typed into every form of the goods grid (the inbound and
// outbound vouchers, the quotation, the order, the transfer, the repair
// settlement): a price, or a quantity and price whose amount, beyond what
// the book stores, and a price that does not read, are refused at the
// line's price cell with the form open and nothing written, the cell
// showing the price typed; a quantity beyond it does not read, and the line
// is refused as one without a quantity.
TEST_P(AmountLimitWindow, AGoodsLineBeyondTheBookIsRefusedAtItsCell)
{
    ASSERT_NO_FATAL_FAILURE(openWithVouchers());
    ASSERT_NO_FATAL_FAILURE(pricesWhatGoesOut());
    // A second store room: a transfer goes from one to another.
    run(Format(QStringLiteral("insert into EStoreRoom(IID,PathIID,Status,StoreRoomName) values (%s,%s,0,'北库')"),
               {g(TGUID::create()), g(TGUID())}));
    // A price that does not read (a word, a unit after the figure) is
    // refused at its cell, which keeps what was typed, instead of the line
    // keeping the price it had, or rounded to the four decimals kept (0);
    // a quantity that does not read (beyond the book, more decimals than
    // it keeps, in full width too, a word, grouped digits) likewise,
    // naming the quantity, instead of the cell showing a stand-in of 1 and
    // the line being refused as one without a quantity.
    // A formula with an operator short of a side, a price whose first
    // characters are no currency mark, or whose comma groups no
    // thousands, likewise (they were stored as -12, 0, 2 and 15); a comma
    // in a quantity, ASCII or full width, is refused saying so.
    const struct {
        const char *quantity, *price, *refusal;
        const char* keptInCell = nullptr;
        const char* textEnd = nullptr;
    } lines[] = {
        {"1", "600000000000", "单价 不是合法的数值。"},
        {"2", "300000000000", "金额 不是合法的数值。"},
        {"600000000000", "1", "数量 不是合法的数值。", "600000000000"},
        {"1", "abc", "单价 不是合法的数值。", "abc"},
        {"3", "12.5元", "单价 不是合法的数值。", "12.5元"},
        {"abc", "1", "数量 不是合法的数值。", "abc"},
        {"1.23456", "1", "数量 不是合法的数值。", "1.23456"},
        {"1,234", "1", "数量 不是合法的数值。", "1,234", ",不能带逗号(千位分隔符)"},
        {"１，２３４", "1", "数量 不是合法的数值。", "１，２３４", ",不能带逗号(千位分隔符)"},
        {"1", "1,5", "单价 不是合法的数值。", "1,5", ",逗号只能每三位分隔千位"},
        {"12-", "1", "数量 不是合法的数值。", "12-"},
        {"1", "12-", "单价 不是合法的数值。", "12-"},
        {"1", "1/0", "单价 不是合法的数值。", "1/0"},
        {"1", "1 2", "单价 不是合法的数值。", "1 2"},
        {"1", "*12", "单价 不是合法的数值。", "*12"},
        {"1", "0.00001", "单价 不是合法的数值。", "0.00001"},
        // Grouped or after a currency mark, finer than the ten-thousandth
        // kept: were stored rounded, as 1234.5679 and 12.3457.
        {"1", "1,234.56789", "单价 不是合法的数值。", "1,234.56789"},
        {"1", "¥12.34567", "单价 不是合法的数值。", "¥12.34567"},
        {"１.２３４５６", "1", "数量 不是合法的数值。", "１.２３４５６"},
        // Full-width digits read: the refusal is the price's.
        {"３", "abc", "单价 不是合法的数值。", "abc"},
    };
    // What the form asks for besides its lines: the counterpart typed into
    // its box (none on a transfer); on a repair settlement the machine.
    const auto organ = [](const char* name) {
        return [name](TFmGoodsVoucher* f) { PickByName(f->OrganEdit, QString::fromUtf8(name)); };
    };
    const struct {
        const char* button;
        std::function<void(TFmGoodsVoucher*)> fill;
        const char* table;
    } forms[] = {
        {"acInStoreRoom", organ("东风配件"), "V_InStoreRoom"},
        {"acOutStoreRoom", organ("东风机械"), "V_OutStoreRoom"},
        {"AcQuotation", organ("东风机械"), "V_Quotation"},
        {"AcOrder", organ("东风配件"), "V_Order"},
        {"acMoveWare", [](TFmGoodsVoucher*) {}, "V_MoveWare"},
        {"AcSrvAgreement",
         [](TFmGoodsVoucher* f) {
             PickByName(f->findChild<QWidget*>(QStringLiteral("ECustElement")), QStringLiteral("东风机械"));
             PickByName(f->findChild<QWidget*>(QStringLiteral("EModelElement")), QStringLiteral("PC200"));
             typeInto(f, "EHost_serial_number", QStringLiteral("M-100"));
             typeInto(f, "EHoursFee", QStringLiteral("10"));
         },
         "V_SRVAgreement"},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.button);
        const QString count = Format(QStringLiteral("select Count(1) from %s"), {QString::fromLatin1(form.table)});
        const QString before = value(count);
        QStringList seen, expected;
        SelectLastRow pick;
        DialogScriptOf<TFmGoodsVoucher> script({[&](TFmGoodsVoucher* f) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(f));
            form.fill(f);
            if (TElmentListCombo* to = f->EToStoreRoom) {
                // The receiving room clicked in its list: one the voucher
                // does not leave from.
                to->showPopup();
                QAbstractItemView* list = to->view();
                const int other = to->currentIndex() == 0 ? 1 : 0;
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualRect(list->model()->index(other, 0)).center());
                ASSERT_EQ(to->currentIndex(), other);
            }
            TAdvDrawGrid* grid = f->DrawGrid1;
            for (const auto& line : lines) {
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 1).center());
                TypeKeys(QApplication::focusWidget(), QStringLiteral("A-1"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                TypeKeys(QApplication::focusWidget(), QString::fromUtf8(line.quantity));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                TypeKeys(QApplication::focusWidget(), QString::fromUtf8(line.price));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QTest::mouseClick(f->BtOK, Qt::LeftButton);
                seen << QStringLiteral("%1x%2 %3 %4 row %5")
                                .arg(QString::fromUtf8(line.quantity), QString::fromUtf8(line.price),
                                     f->isVisible() ? "open" : "closed", f->LastBalloonTitle)
                                .arg(grid->Row()) +
                            (line.keptInCell ? QStringLiteral(" cell ") + grid->GetEditText(grid->Col(), grid->Row())
                                             : QString()) +
                            (line.textEnd && f->LastBalloonText.endsWith(QString::fromUtf8(line.textEnd))
                                 ? QStringLiteral(" saying why")
                                 : QString());
                if (!f->isVisible()) return;
            }
            boxes.answer(IDYES);  // the lines typed are given up
            QTest::mouseClick(f->BtCancel, Qt::LeftButton);
        }});
        ASSERT_TRUE(clickTaskButton(form.button));
        ASSERT_EQ(script.shown, 1);
        for (const auto& line : lines)
            expected << QStringLiteral("%1x%2 open %3 row 1")
                                .arg(QString::fromUtf8(line.quantity), QString::fromUtf8(line.price),
                                     QString::fromUtf8(line.refusal)) +
                            (line.keptInCell ? QStringLiteral(" cell ") + QString::fromUtf8(line.keptInCell) : QString()) +
                            (line.textEnd ? QStringLiteral(" saying why") : QString());
        EXPECT_EQ(seen.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
        EXPECT_EQ(value(count), before) << "a voucher was written";

    }
}

// A line whose amount the program cannot count at all (past 64 bits of
// ten-thousandths) takes the path of one past what the book stores: its
// amount cell stays empty, no fault is told, the form keeps answering keys,
// and OK refuses it at the line's price cell naming 金额 with the form
// open; the quantity made sound, the voucher is saved. The inbound form
// offers the last price the ware came in at (the largest the book stores,
// offered to the cent); the outbound form has it typed. (The product threw
// from every paint, key and timer of the form, each fault told in an error
// box.)
TEST_P(AmountLimitWindow, ALineWhoseAmountTheProgramCannotCountIsRefusedAndTheFormGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(openWithVouchers());
    ASSERT_NO_FATAL_FAILURE(pricesWhatGoesOut());
    const QString largest = QStringLiteral("549755813887.9999");
    ASSERT_NO_FATAL_FAILURE(enterInbound({{Entered{QStringLiteral("1")}, Entered{largest}}}, false));
    const struct {
        const char *button, *organ, *table;
        bool priceTyped;
        QString price;
    } forms[] = {
        {"acInStoreRoom", "东风配件", "V_InStoreRoom", false, QStringLiteral("549755813888")},
        {"acOutStoreRoom", "东风机械", "V_OutStoreRoom", true, largest},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.button);
        const QString count = Format(QStringLiteral("select Count(1) from %s"), {QString::fromLatin1(form.table)});
        const int before = value(count).toInt();
        const int boxesBefore = boxes.count();
        // The faults told: error boxes (the event guard's) since the form
        // opened.
        const auto faults = [&] {
            QStringList told;
            for (int i = boxesBefore; i < boxes.count(); ++i)
                if ((boxes.asked()[i].flags & 0xF0) == MB_ICONERROR) told << boxes.asked()[i].text;
            return told.join(u'|');
        };
        QStringList seen;
        DialogScriptOf<TFmGoodsVoucher> script({[&](TFmGoodsVoucher* f) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(f));
            PickByName(f->OrganEdit, QString::fromUtf8(form.organ));
            TAdvDrawGrid* grid = f->DrawGrid1;
            ComPtr<IRowSet> set = grid->RowSet();
            int totalCol = 0, priceCol = 0, quantityCol = 0;
            for (int c = 1; set && c < grid->ColCount(); ++c) {
                const QString caption = set->GetColumnCaption(c - 1);
                if (caption == QStringLiteral("合计")) totalCol = c;
                if (caption == QStringLiteral("单价")) priceCol = c;
                if (caption == QStringLiteral("数量")) quantityCol = c;
            }
            // Whatever happens below (a fault thrown out of the script too),
            // the form is closed before the script returns: a form left
            // open would wait for ever.
            const auto giveUp = qScopeGuard([&] {
                if (!f->isVisible()) return;
                boxes.answer(IDYES);
                QTest::mouseClick(f->BtCancel, Qt::LeftButton);
                if (f->isVisible()) ADD_FAILURE() << "the form would not close", f->reject();
            });
            if (!totalCol || !priceCol || !quantityCol) return void(ADD_FAILURE() << "no figure columns");
            const auto cell = [&](int col) {
                try {
                    return grid->GetEditText(col, 1);
                } catch (const std::exception& fault) {
                    return QStringLiteral("threw ") + QString::fromUtf8(fault.what());
                }
            };
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 1).center());
            TypeKeys(QApplication::focusWidget(), QStringLiteral("A-1"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            TypeKeys(QApplication::focusWidget(), largest);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            if (form.priceTyped) {
                TypeKeys(QApplication::focusWidget(), largest);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
            grid->viewport()->repaint();
            QApplication::processEvents();
            seen << QStringLiteral("typed %1x%2=[%3] faults [%4]")
                        .arg(cell(quantityCol), cell(priceCol), cell(totalCol), faults());
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            seen << QStringLiteral("%1 %2 at %3,%4")
                        .arg(f->isVisible() ? "open" : "closed", f->LastBalloonTitle)
                        .arg(grid->Col() == priceCol ? "price" : QString::number(grid->Col()))
                        .arg(grid->Row());
            if (!f->isVisible()) return;
            // The form answers keys: the quantity made sound and saved.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(quantityCol, 1).center());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            TypeKeys(QApplication::focusWidget(), QStringLiteral("1"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            seen << QStringLiteral("sound %1x%2=[%3] faults [%4]")
                        .arg(cell(quantityCol), cell(priceCol), cell(totalCol), faults());
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            if (f->isVisible()) seen << QStringLiteral("refused: ") + f->LastBalloonTitle + f->LastBalloonText;
        }});
        ASSERT_TRUE(clickTaskButton(form.button));
        ASSERT_EQ(script.shown, 1);
        const QStringList expected = {
            QStringLiteral("typed %1x%2=[] faults []").arg(largest, form.price),
            QStringLiteral("open 金额 不是合法的数值。 at price,1"),
            QStringLiteral("sound 1x%1=[%1] faults []").arg(form.price),
        };
        EXPECT_EQ(seen.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
        EXPECT_EQ(faults().toStdString(), "");
        EXPECT_EQ(value(count).toInt(), before + 1) << "the sound voucher was not written";
        EXPECT_EQ(value(Format(QStringLiteral("select Count(1) from %s where abs(WareAmount-%s)<0.00005"),
                               {QString::fromLatin1(form.table), form.price}))
                      .toInt(),
                  1);
    }
}

// A quotation's discount applied to its lines' total, typed as a clerk
// does: the quoted amount shown and stored is the percentage of the total
// to the cent, taken exactly (90 % of 1,000,000 was shown and stored as
// 899,999.98, the percentage held in single precision); one past what the
// book stores (110 % of 500,000,000,000) is refused at the discount with
// the form open, and nothing is written.
TEST_P(AmountLimitWindow, AQuotationsDiscountIsTakenExactlyAndAQuotedAmountBeyondTheBookIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(openWithVouchers());
    const struct {
        const char *quantity, *price, *percent, *shown, *refusal;
    } quotes[] = {
        {"1", "1000000", "90", "900,000.00", ""},
        {"3", "111.11", "33", "110.00", ""},
        {"1", "300000000000", "120", "360,000,000,000.00", ""},
        {"1", "500000000000", "110", "550,000,000,000.00", "报价金额 不是合法的数值。"},
    };
    const QString count = QStringLiteral("select Count(1) from V_Quotation");
    const int before = value(count).toInt();
    QStringList seen, expected;
    for (const auto& q : quotes) {
        SelectLastRow pick;
        DialogScriptOf<TFmGoodsVoucher> script({[&](TFmGoodsVoucher* f) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(f));
            PickByName(f->OrganEdit, QStringLiteral("东风机械"));
            TAdvDrawGrid* grid = f->DrawGrid1;
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 1).center());
            for (const char* text : {"A-1", q.quantity, q.price}) {
                TypeKeys(QApplication::focusWidget(), QString::fromUtf8(text));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
            typeInto(f, "EPercent", QString::fromUtf8(q.percent));
            const QString shown = f->findChild<QLineEdit*>(QStringLiteral("EPayAbleAmount"))->text();
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            seen << QStringLiteral("%1x%2 at %3: %4 %5 %6")
                        .arg(QString::fromUtf8(q.quantity), QString::fromUtf8(q.price), QString::fromUtf8(q.percent), shown,
                             f->isVisible() ? "open" : "closed", f->isVisible() ? f->LastBalloonTitle : QString());
            if (!f->isVisible()) return;
            EXPECT_EQ(QApplication::focusWidget(), f->findChild<QWidget*>(QStringLiteral("EPercent")));
            boxes.answer(IDYES);  // the lines typed are given up
            QTest::mouseClick(f->BtCancel, Qt::LeftButton);
        }});
        ASSERT_TRUE(clickTaskButton("AcQuotation"));
        ASSERT_EQ(script.shown, 1);
        expected << QStringLiteral("%1x%2 at %3: %4 %5 %6")
                        .arg(QString::fromUtf8(q.quantity), QString::fromUtf8(q.price), QString::fromUtf8(q.percent),
                             QString::fromUtf8(q.shown), *q.refusal ? "open" : "closed", QString::fromUtf8(q.refusal));
    }
    EXPECT_EQ(seen.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    EXPECT_EQ(value(count).toInt(), before + 3);
    for (const char* amount : {"110", "900000", "360000000000"})
        EXPECT_EQ(value(QStringLiteral("select Count(1) from V_Quotation where WareAmount=%1").arg(QLatin1String(amount))),
                  QStringLiteral("1"))
            << amount;
}

// Figures a clerk types in the forms a person types them, each read as the
// clear number it is and stored so, in the inbound voucher's lines: a
// price after a currency sign (a full-width one and full-width digits
// too) or a word and a blank, in thousands with an ASCII or a full-width
// comma; a quantity with its sign, a leading or trailing point, an
// exponent or blanks around it. "¥12" was stored as 2 and "１，２３４" as
// 234, the characters before them dropped whatever they were.
TEST_P(AmountLimitWindow, AGoodsLinesFiguresTypedInTheirUsualFormsAreStoredAsTyped)
{
    ASSERT_NO_FATAL_FAILURE(openWithVouchers());
    const struct {
        const char *quantity, *price, *stored;
    } lines[] = {
        {"+2", "¥12", "2x12"},
        {".5", "１，２３４", "0.5x1234"},
        {"1e1", "RMB 3.5", "10x3.5"},
        {" 3 ", "￥１２", "3x12"},
        {"4.", "1,234.5", "4x1234.5"},
    };
    QList<std::pair<Entered, Entered>> typed;
    for (const auto& line : lines) typed.append({{QString::fromUtf8(line.quantity)}, {QString::fromUtf8(line.price)}});
    ASSERT_NO_FATAL_FAILURE(enterInbound(typed, true));
    const QString xml = value(QStringLiteral("select WareSetXML from V_InStoreRoom where Status<>%1").arg(kVoucherPosted));
    QStringList stored, expected;
    static const QRegularExpression figures(QStringLiteral("Number=\"([^\"]*)\" PerPrice=\"([^\"]*)\""));
    for (auto m = figures.globalMatch(xml); m.hasNext();) {
        const QRegularExpressionMatch line = m.next();
        stored << line.captured(1) + u'x' + line.captured(2);
    }
    for (const auto& line : lines) expected << QString::fromUtf8(line.stored);
    EXPECT_EQ(stored.join(u' ').toStdString(), expected.join(u' ').toStdString()) << xml.toStdString();
    // 24 + 617 + 35 + 36 + 4938.
    EXPECT_EQ(value(QStringLiteral("select WareAmount from V_InStoreRoom where Status<>%1").arg(kVoucherPosted)).toDouble(),
              5650.0);
}

// A goods line's total in the stock journal's lists is its amount as its
// voucher stored it, to the ten-thousandth: inbound vouchers typed (and a
// quantity pasted) as a clerk does, at the largest quantity and price the
// book stores and at four-decimal prices, posted; the inbound lines' list
// shows each line's 合计 as the voucher stored it among its lines' total,
// the list's 合计 and the column's 求和 add those. Worked out in floating
// point, 1 x 549,755,813,887.9999 showed 549,755,813,888,
// 9,999.9999 x 54,975,581.3888 showed .4420 for .4419, and the halves at
// the fifth decimal went the other way from the voucher's (0.5 x 0.0001
// showed 0.0001 where the voucher stored 0, 2.5 x 0.0001 0.0003 for 0.0002).
TEST_P(AmountLimitWindow, AJournalLinesTotalIsItsAmountAsTheVoucherStoredIt)
{
    ASSERT_NO_FATAL_FAILURE(openWithVouchers());
    struct Line {
        Entered quantity, price;
        const char* total;
    };
    // A new line offers the last price the ware came in at: in this order
    // no quantity typed meets an offered price whose product lies beyond
    // what the program counts in.
    const QList<QList<Line>> vouchers = {
        {{{QStringLiteral("0.5")}, {QStringLiteral("0.0001")}, "0"},
         {{QStringLiteral("2.5")}, {QStringLiteral("0.0001")}, "0.0002"}},
        {{{QStringLiteral("549755813887.9999"), true}, {QStringLiteral("1")}, "549755813887.9999"}},
        {{{QStringLiteral("9999.9999")}, {QStringLiteral("54975581.3888"), true}, "549755808390.4419"}},
        {{{QStringLiteral("1")}, {QStringLiteral("549755813887.9999")}, "549755813887.9999"}},
    };
    for (const QList<Line>& lines : vouchers) {
        QList<std::pair<Entered, Entered>> typed;
        for (const Line& line : lines) typed.append({line.quantity, line.price});
        ASSERT_NO_FATAL_FAILURE(enterInbound(typed, false));
    }
    // Stored: each voucher's lines' total, what it was posted for.
    QStringList stored, expectedStored;
    const auto money = [&](const QString& sql) {
        const Variant v = conn->QueryValue(sql);
        return v.isNull() ? QStringLiteral("NULL") : v.toCurrency().toString();
    };
    for (const QList<Line>& lines : vouchers) {
        Currency total;
        for (const Line& line : lines) total += *Currency::fromString(QString::fromLatin1(line.total));
        expectedStored << total.toString() + u'/' + total.toString();
        const QString voucher =
            Format(QStringLiteral("(select IID from V_InStoreRoom where Status=%d and WaresetLineCnt=%d and "
                                  "abs(WareNumber-%s)<0.00005)"),
                   {kVoucherPosted, int(lines.size()), [&] {
                        Currency n;
                        for (const Line& line : lines) n += *Currency::fromString(line.quantity.text);
                        return n.toString();
                    }()});
        stored << money(QStringLiteral("select WareAmountbeforeDiscount from V_InStoreRoom where IID in ") + voucher) +
                      u'/' + money(QStringLiteral("select WareAmount from V_InStoreRoom where IID in ") + voucher);
    }
    EXPECT_EQ(stored.join(u' ').toStdString(), expectedStored.join(u' ').toStdString());

    // Shown: the inbound lines' list, read from the book.
    if (!ClickToolButton(*window, "acCurrOpen")) window->Action(QStringLiteral("acCurrOpen"))->trigger();
    for (const QString& link : {QStringLiteral("配件入库清单"), QStringLiteral("所有入库配件清单")}) {
        QApplication::processEvents();
        auto* html = dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage());
        ASSERT_TRUE(html) << qPrintable(link);
        ClickLink(html->EmbedWB, link);
        if (HasFatalFailure()) return;
    }
    TCellView* view = ShownList(*window);
    ASSERT_TRUE(view);
    ComPtr<ICellSet> set = view->GetCellSet();
    ASSERT_TRUE(set);
    ComPtr<IStepwiseRead> reading = query<IStepwiseRead>(set->GetSynchronization());
    for (QDeadlineTimer limit(testsupport::kWaitLimitMs); !limit.hasExpired() && reading && reading->ReadingOn();)
        QApplication::processEvents();
    const int quantityCol = ColumnWithCaption(view, QStringLiteral("数量"));
    const int priceCol = ColumnWithCaption(view, QStringLiteral("单价"));
    const int totalCol = ColumnWithCaption(view, QStringLiteral("合计"));
    QStringList shown, expectedShown;
    Currency sum;
    for (const QList<Line>& lines : vouchers)
        for (const Line& line : lines) {
            expectedShown << line.quantity.text + u'x' + line.price.text + u'=' + QString::fromLatin1(line.total);
            sum += *Currency::fromString(QString::fromLatin1(line.total));
        }
    for (int row = 0; row < view->GetItemCount(); ++row) {
        Variant q, p, t;
        set->GetCellValue(quantityCol, row, q);
        set->GetCellValue(priceCol, row, p);
        set->GetCellValue(totalCol, row, t);
        shown << q.toCurrency().toString() + u'x' + p.toCurrency().toString() + u'=' + t.toCurrency().toString();
    }
    shown.sort();
    expectedShown.sort();
    EXPECT_EQ(shown.join(u' ').toStdString(), expectedShown.join(u' ').toStdString());
    // Summed: the list's 合计 (the lines' amounts) and the column's 求和,
    // its header clicked.
    ComPtr<ISumAble> listSum = query<ISumAble>(set);
    ASSERT_TRUE(listSum);
    EXPECT_EQ(listSum->GetSum().toString().toStdString(), sum.toString().toStdString());
    const QString panel = Format(QStringLiteral("合计=%s|共 %d 条"), {FormatMoneyTenThousands(sum), view->GetItemCount()});
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->SumText() == panel; }, testsupport::kWaitLimitMs))
        << window->SumText().toStdString() << " for " << panel.toStdString();
    QHeaderView* header = view->horizontalHeader();
    view->scrollTo(view->model()->index(0, totalCol));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(totalCol) + header->sectionSize(totalCol) / 2,
                             header->height() / 2));
    EXPECT_EQ(window->SumText().toStdString(),
              Format(QStringLiteral("求和(合计)=%s|共%d条"), {FormatCurr(QStringLiteral(",0.00"), sum), view->GetItemCount()})
                  .toStdString());
}

// A sale's settled amount printed is the figure its page shows, to the
// cent as the amount in words rounds it: the posted sale of 100 settled at
// 90.005, typed into the price adjustment from the voucher's page menu,
// printed from the window: its discount line reads 10.00 off and 90.01
// after, its amount line 90.01 beside 玖拾元零壹分 (through a double the
// printout read 9.99 off, 90.00 after and 90.00 beside 玖拾元零壹分).
TEST_P(AmountLimitWindow, ASalesSettledAmountIsPrintedAsItsPageShowsIt)
{
    ASSERT_NO_FATAL_FAILURE(openWithVouchers());
    DialogScriptOf<QDialog> script({[&](QDialog* f) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        adjusting(f);
        enter(f->findChild<QLineEdit*>(QStringLiteral("ENewPrice")), {QStringLiteral("90.005")});
        QTest::mouseClick(okOf(f), Qt::LeftButton);
        if (f->isVisible()) {
            ADD_FAILURE() << "the adjustment was refused";
            QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("BtCancel")), Qt::LeftButton);
        }
    }});
    ASSERT_TRUE(chooseFromPageMenu(out.get(), QStringLiteral("调整结算价格(&A)...")));
    ASSERT_EQ(script.shown, 1);
    EXPECT_EQ(value(Format(QStringLiteral("select WareAmount from V_OutStoreRoom where IID=%s"), {g(out->GetID())})).toDouble(),
              90.005);
    window->ShowElement(static_cast<IVoucherElement*>(out.get()));
    auto* page = dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->EmbedWB->toPlainText().contains(QStringLiteral("总金额90.01"))) << page->EmbedWB->toPlainText().toStdString();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("voucher.pdf"));
    window->PrintPreview->Printer().setOutputFormat(QPrinter::PdfFormat);
    window->PrintPreview->Printer().setOutputFileName(pdf);
    window->Action(QStringLiteral("acPrint"))->trigger();
    ASSERT_EQ(pdftest::PageCount(pdf), 1);
    const QString text = pdftest::PageText(pdf, 1).simplified().remove(u' ');
    for (const char* printed : {"优惠金额10.00", "折后金额90.01", "合计(金额大写):玖拾元零壹分", "合计(金额小写):90.01元"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(printed))) << printed << "\n" << text.toStdString();
}

// The export wizard's row figures (the first and last row of a range, the
// rows per sheet), typed and pasted into the real window's wizard as a
// clerk does, on a voucher's page: each that is no whole number from 1 to
// 65535 is refused at its box, naming it and the bounds, with the wizard
// open and the text kept; the figures typed right (full width too) are the
// ones the export takes. Spin boxes held them: a sixth digit typed was
// dropped (70000 became 7000), and 0, a fraction or a grouped figure put
// the box's old value back, without a word.
TEST_P(AmountLimitWindow, TheExportWizardsRowFiguresAreTakenAsTypedOrRefusedAtTheirBox)
{
    ASSERT_NO_FATAL_FAILURE(openWithVouchers());
    QTemporaryDir dir;
    // Each figure entered, then 下一步 clicked: the box refused at (the
    // wizard checks the first row, the last, the rows per sheet in turn)
    // with its title, or none once the wizard has taken them all.
    const QString fromRefused = QStringLiteral("起始记录 不是合法的数值。"),
                  toRefused = QStringLiteral("结束记录 不是合法的数值。"),
                  perSheetRefused = QStringLiteral("每页记录数 不是合法的数值。");
    const struct {
        const char* box;
        Entered entered;
        const char* refusedAt;
    } figures[] = {
        {"ENumPerPage", {QStringLiteral("abc"), false, perSheetRefused}, "ENumPerPage"},
        {"ENumPerPage", {QStringLiteral("-3"), true, perSheetRefused}, "ENumPerPage"},
        {"EToo", {QStringLiteral("70000"), false, toRefused}, "EToo"},
        {"EToo", {QStringLiteral("1,000"), true, toRefused}, "EToo"},
        {"EFrom", {QStringLiteral("0"), false, fromRefused}, "EFrom"},
        {"EFrom", {QStringLiteral("2.5"), false, fromRefused}, "EFrom"},
        {"EFrom", {QStringLiteral("２"), false, toRefused}, "EToo"},
        {"EToo", {QStringLiteral("60000"), true, perSheetRefused}, "ENumPerPage"},
        {"ENumPerPage", {QStringLiteral("３0"), false}, ""},
    };
    QStringList seen, expected;
    int from = 0, to = 0, perSheet = 0;
    DialogScriptOf<TFmExportToExcel> script({[&](TFmExportToExcel* w) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        enter(w->findChild<QLineEdit*>(QStringLiteral("EFilePath")), {dir.path() + u'/'});
        auto* open = w->findChild<QCheckBox*>(QStringLiteral("ESaveAndOpen"));
        QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(6, open->height() / 2));
        if (open->isChecked()) return w->reject(), void(ADD_FAILURE() << "the open box stayed ticked");
        auto* range = w->findChild<QRadioButton*>(QStringLiteral("ERange"));
        QTest::mouseClick(range, Qt::LeftButton, {}, QPoint(6, range->height() / 2));
        if (!range->isChecked()) return w->reject(), void(ADD_FAILURE() << "the range was not chosen");
        auto* next = w->findChild<QPushButton*>(QStringLiteral("bNext"));
        for (const auto& f : figures) {
            auto* box = w->findChild<QLineEdit*>(QString::fromLatin1(f.box));
            if (!box) return w->reject(), void(ADD_FAILURE() << f.box);
            enter(box, f.entered);
            QTest::mouseClick(next, Qt::LeftButton);
            const QWidget* at = w->isVisible() ? w->LastBalloon().control : nullptr;
            seen << QStringLiteral("%1 %2 %3 at %4 %5 %6")
                        .arg(QString::fromLatin1(f.box), f.entered.text, w->isVisible() ? "open" : "closed",
                             at ? at->objectName() : QString(), at ? w->LastBalloon().title : QString(), box->text());
            if (!w->isVisible()) {
                from = w->GetFrom();
                to = w->GetTo();
                perSheet = w->GetRowsPerSheet();
                return;
            }
        }
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("bCancel")), Qt::LeftButton);
    }});
    boxes.answer(IDOK);  // a cancel is confirmed
    ASSERT_TRUE(chooseFromPageMenu(in.get(), QStringLiteral("保存为Excel Xml电子表格(&X)")));
    ASSERT_EQ(script.shown, 1);
    for (const auto& f : figures)
        expected << QStringLiteral("%1 %2 %3 at %4 %5 %6")
                        .arg(QString::fromLatin1(f.box), f.entered.text, *f.refusedAt ? "open" : "closed",
                             QString::fromLatin1(f.refusedAt), f.entered.refusal, f.entered.text);
    EXPECT_EQ(seen.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    EXPECT_EQ(QStringList({QString::number(from), QString::number(to), QString::number(perSheet)}),
              QStringList({QStringLiteral("2"), QStringLiteral("60000"), QStringLiteral("30")}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// A row copied from a spreadsheet (its cells split by tabs) pasted into a
// goods line's figure cell, in the cell's editor and on the grid, by Ctrl+V
// as a clerk pastes: refused at the cell, naming it and saying the
// clipboard held several cells, the cell and the lines as they were and
// nothing written; it landed whole in the one cell, which then showed a
// stand-in quantity and was refused as a line without one. A column of
// figures still fills the column downward.
TEST_P(AmountLimitWindow, SeveralCellsPastedIntoAGoodsLinesFigureAreRefusedAtTheCell)
{
    ASSERT_NO_FATAL_FAILURE(openWithVouchers());
    const QString count = QStringLiteral("select Count(1) from V_InStoreRoom");
    const QString before = value(count);
    QStringList seen;
    SelectLastRow pick;
    DialogScriptOf<TFmGoodsVoucher> script({[&](TFmGoodsVoucher* f) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        PickByName(f->OrganEdit, QStringLiteral("东风配件"));
        TAdvDrawGrid* grid = f->DrawGrid1;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 1).center());
        TypeKeys(QApplication::focusWidget(), QStringLiteral("A-1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        const int quantityCol = grid->Col();
        TypeKeys(QApplication::focusWidget(), QStringLiteral("3"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        TypeKeys(QApplication::focusWidget(), QStringLiteral("12.5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Back to the quantity, where "4" is typed over it and not yet
        // written.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(quantityCol, 1).center());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        const int rows = grid->RowCount();
        TypeKeys(QApplication::focusWidget(), QStringLiteral("4"));
        const auto state = [&](const char* how) {
            TCtrBalloon* b = TCtrBalloon::GlobalBalloon();
            const bool shown = b && b->Visible();
            seen << QStringLiteral("%1: %2 | %3 | editor %4 | cells %5 x %6 | rows %7")
                        .arg(QLatin1String(how), shown ? b->Title() : QString(),
                             shown ? b->Text().split(QStringLiteral("\r\n")).last() : QString(),
                             grid->EditorShown() ? grid->Editor()->text() : QStringLiteral("hidden"),
                             grid->GetEditText(quantityCol, 1), grid->GetEditText(quantityCol + 1, 1))
                        .arg(grid->RowCount() - rows);
            if (b) b->Hide();
        };
        // A spreadsheet's row, and two of its rows.
        QApplication::clipboard()->setText(QStringLiteral("5\t13.5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        state("row in the editor");
        QApplication::clipboard()->setText(QStringLiteral("5\t13.5\r\n6\t14\r\n"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        state("rows in the editor");
        // The grid itself, the editor's "4" written first (Enter, on to the
        // price): the line's number clicked, and Ctrl+V.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::mouseClick(grid->verticalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(grid->verticalHeader()->width() / 2, grid->CellRect(1, 1).center().y()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        state("rows on the grid");
        // One column of figures fills the quantities downward.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(quantityCol, 1).center());
        QApplication::clipboard()->setText(QStringLiteral("7\r\n8\r\n"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        seen << QStringLiteral("column: %1 %2").arg(grid->GetEditText(quantityCol, 1), grid->GetEditText(quantityCol, 2));
        boxes.answer(IDYES);  // the lines typed are given up
        QTest::mouseClick(f->BtCancel, Qt::LeftButton);
    }});
    ASSERT_TRUE(clickTaskButton("acInStoreRoom"));
    ASSERT_EQ(script.shown, 1);
    const QString refused = QStringLiteral("数量 不能粘贴多个单元格。 | ") +
                            QStringLiteral("提示:剪贴板中的内容有 2 列(以制表符分隔),第 1 行的 [数量] 只能粘贴一个单元格,"
                                           "或同一列的多行。什么也没有粘贴。");
    const QStringList expected{
        QStringLiteral("row in the editor: ") + refused + QStringLiteral(" | editor 4 | cells 3 x 12.5 | rows 0"),
        QStringLiteral("rows in the editor: ") + refused + QStringLiteral(" | editor 4 | cells 3 x 12.5 | rows 0"),
        QStringLiteral("rows on the grid: ") + QString(refused).replace(QStringLiteral("数量"), QStringLiteral("单价")) +
            QStringLiteral(" | editor 12.5 | cells 4 x 12.5 | rows 0"),
        QStringLiteral("column: 7 8"),
    };
    EXPECT_EQ(seen.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    EXPECT_EQ(value(count), before) << "a voucher was written";
}

// One box of a figure that is not an amount: how its form opens, what must
// be filled first for the form to reach the figure's check, what is
// entered (each refused but the last, which is taken and closes the form,
// unless it is refused too), and what the book holds before and after.
struct FigureBox {
    const char* name;
    std::function<bool(AmountLimitWindow&)> open;
    std::function<void(QDialog*)> before;
    const char* box;
    QList<Entered> entered;
    std::function<QString(AmountLimitWindow&)> stored;
    QString storedAfter;
};

// What a whole-number box refuses whatever its bounds, with the caption of
// its refusal: a fraction among them, which was rounded away.
QList<Entered> noWholeNumbers(const QString& caption)
{
    const QString refusal = caption + QStringLiteral(" 不是合法的数值。");
    QList<Entered> list;
    for (const char* text : {"abc", "12abc", "-", "1,234.5", "1.2.3", "99999999999", "12.5"})
        list << Entered{QString::fromLatin1(text), false, refusal};
    list << Entered{QStringLiteral("12 abc"), true, refusal};
    return list;
}

TEST_P(AmountLimitWindow, AFigureThatDoesNotReadOrLiesOutsideItsBoundsIsRefusedAtItsBox)
{
    ASSERT_NO_FATAL_FAILURE(openWithVouchers());
    const QString rate1 = QStringLiteral("折扣率 不是合法的数值。"), rate2 = QStringLiteral("加价率 不是合法的数值。"),
                  count = QStringLiteral("实际库存 不是合法的数值。"),
                  heads = QStringLiteral("员工人数 不是合法的数值。"), width = QStringLiteral("宽度 不是合法的数值。"),
                  margin = QStringLiteral("左边距 不是合法的数值。");
    const auto customer = [](int item) {
        return [item](QDialog* f) {
            typeInto(f, "ECust_Name1", QStringLiteral("西山农机%1").arg(item));
            auto* choice = f->findChild<QRadioButton*>(QStringLiteral("EPriceStyle%1").arg(item));
            QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(4, choice->height() / 2));
        };
    };
    const auto customerRate = [](AmountLimitWindow& t) {
        return t.value(QStringLiteral("select Count(1) from ECust")) + QLatin1Char('|') +
               t.value(QStringLiteral("select coalesce(Max(PriceRate),0) from ECust where CustName like '西山%'"));
    };
    const auto dispatch = [](QDialog* f) {
        SelectLastRow pick;
        QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("lSn")), Qt::LeftButton);
        PickByName(f->findChild<QWidget*>(QStringLiteral("EModelElement")), QStringLiteral("PC200"));
        typeInto(f, "EHost_serial_number", QStringLiteral("M-100"));
        PickByName(f->findChild<QWidget*>(QStringLiteral("ECustElement")), QStringLiteral("东风机械"));
        typeInto(f, "ELinkMan_Name", QStringLiteral("王五"));
    };
    const auto dispatches = [](AmountLimitWindow& t) {
        return t.value(QStringLiteral("select Count(1) from V_Assignment")) + QLatin1Char('|') +
               t.value(QStringLiteral("select coalesce(Max(UsedHours),0) from V_Assignment"));
    };
    // A customer an earlier build stored with a mark-up beyond the box's
    // bounds.
    run(Format(QStringLiteral("insert into ECust(IID,PathIID,CustName,PriceStyle,PriceRate) values (%s,%s,'南山农机',2,500)"),
               {g(TGUID::create()), g(KindID(TKind::Customers))}));
    const FigureBox places[] = {
        {"customer's discount rate",
         [](AmountLimitWindow& t) { return t.newFromNode(QStringLiteral("客户"), QStringLiteral("新建 客户")); },
         customer(1), "EPriceRate1",
         noWholeNumbers(QStringLiteral("折扣率")) +
             QList<Entered>{{"", false, rate1}, {"500", false, rate1}, {"9", false, rate1}, {"-5", false, rate1},
                            {"1e3", false, rate1}, {"85.5", false, rate1}, {QStringLiteral("１５０"), true}},
         customerRate, QStringLiteral("3|150")},
        {"customer's mark-up on the cost",
         [](AmountLimitWindow& t) { return t.newFromNode(QStringLiteral("客户"), QStringLiteral("新建 客户")); },
         customer(2), "EPriceRate2",
         QList<Entered>{{"50", false, rate2}, {"301", false, rate2}, {"", false, rate2}, {"abc", false, rate2},
                        {"12.6", false, rate2}, {"130"}},
         customerRate, QStringLiteral("4|150")},
        {"customer's mark-up an earlier build stored outside its bounds",
         [](AmountLimitWindow& t) { return t.editRow(QStringLiteral("客户"), QStringLiteral("南山农机")); },
         // Shown as stored, and refused at OK with the box's bounds; a
         // change of another field is not saved with the bound instead.
         [](QDialog* f) {
             auto* box = f->findChild<QLineEdit*>(QStringLiteral("EPriceRate2"));
             EXPECT_EQ(box->text(), QStringLiteral("500"));
             typeInto(f, "ECust_Phone1", QStringLiteral("13900000000"));
             QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("BtOK")), Qt::LeftButton);
             TCtrBalloon* b = TCtrBalloon::GlobalBalloon();
             EXPECT_TRUE(f->isVisible());
             EXPECT_EQ(b && b->Visible() ? b->Title() : QString(), QStringLiteral("加价率 不是合法的数值。"));
             EXPECT_EQ(box->text(), QStringLiteral("500"));
         },
         "EPriceRate2", QList<Entered>{{"250"}},
         [](AmountLimitWindow& t) {
             return t.value(QStringLiteral("select PriceRate from ECust where CustName='南山农机'")) + QLatin1Char('|') +
                    t.value(QStringLiteral("select coalesce(Phone,'') from ECust where CustName='南山农机'"));
         },
         QStringLiteral("250|13900000000")},
        {"quotation's discount", [](AmountLimitWindow& t) { return t.clickTaskButton("AcQuotation"); },
         [](QDialog* f) {
             SelectLastRow pick;
             PickByName(f->findChild<QWidget*>(QStringLiteral("ECustElement")), QStringLiteral("东风机械"));
         },
         "EPercent",
         // The box takes digits only; a number above 120 can be typed on
         // the way to a shorter one. 120 passes on to the lines, of which
         // there are none.
         // A figure pasted or typed in full width is read; one of four
         // digits is refused, not cut to its first three.
         QList<Entered>{{"130", false, QStringLiteral("折扣 不是合法的数值。")},
                        {"999", false, QStringLiteral("折扣 不是合法的数值。")},
                        {"1000", false, QStringLiteral("折扣 不是合法的数值。")},
                        {"", false, QStringLiteral("折扣不能为空。")},
                        {"9O", false, QStringLiteral("折扣不能为空。")},
                        {"90.5", false, QStringLiteral("折扣 不是合法的数值。")},
                        {QStringLiteral("９０"), true, QStringLiteral("数据无效")},
                        {"120", false, QStringLiteral("数据无效")}},
         [](AmountLimitWindow& t) { return t.value(QStringLiteral("select Count(1) from V_Quotation")); },
         QStringLiteral("0")},
        {"dispatch's running hours", [](AmountLimitWindow& t) { return t.clickTaskButton("AcAssignment"); }, dispatch,
         "EUsedHours", noWholeNumbers(QStringLiteral("使用小时")) + QList<Entered>{{QStringLiteral("１２００"), true}},
         dispatches, QStringLiteral("1|1200")},
        {"dispatch's mileage", [](AmountLimitWindow& t) { return t.clickTaskButton("AcAssignment"); }, dispatch,
         "EKmDistance", noWholeNumbers(QStringLiteral("维修里程")) + QList<Entered>{{QStringLiteral("86000")}},
         dispatches, QStringLiteral("2|1200")},
        {"department's head count",
         [](AmountLimitWindow& t) { return t.newFromKind(TKind::Departments, QStringLiteral("新建 职能部门")); },
         [](QDialog* f) { typeInto(f, "EDepartmentName", QStringLiteral("维修部")); }, "EEmployeeNum",
         // A grouped figure passed the box's filter and was stored as 0.
         noWholeNumbers(QStringLiteral("员工人数")) +
             QList<Entered>{{"1,234", false, heads}, {"-5", false, heads}, {"1000000000", false, heads},
                            {QStringLiteral("１２"), true}},
         [](AmountLimitWindow& t) {
             return t.value(QStringLiteral("select Count(1) from EDepartment")) + QLatin1Char('|') +
                    t.value(QStringLiteral("select coalesce(Max(EmployeeNum),0) from EDepartment"));
         },
         QStringLiteral("1|12")},
        {"custom paper's width",
         [](AmountLimitWindow& t) { return t.pageSetupOf(t.out.get()); },
         // The paper list's last entry, chosen with the keyboard.
         [](QDialog* f) {
             auto* paper = f->findChild<QComboBox*>(QStringLiteral("EPageSize"));
             paper->setFocus();
             QTest::keyClick(paper, Qt::Key_End);
             EXPECT_EQ(paper->currentText(), QStringLiteral("自定义大小"));
         },
         "EPaperWidth",
         // A figure typed without its unit was refused in a word
         // ("数据无效"); one beyond what millimetres are counted in came
         // back as another size.
         QList<Entered>{{"abc", false, width}, {"0", false, width}, {"-5", false, width}, {"1e12", false, width},
                        {"21 cm", false, width}, {QStringLiteral("２５.５"), true}},
         [](AmountLimitWindow& t) { return t.paperOf(t.out.get()); }, QStringLiteral("自定义大小|25.5 厘米")},
        {"left margin", [](AmountLimitWindow& t) { return t.pageSetupOf(t.out.get()); }, [](QDialog*) {},
         "EMarginLeft",
         // A hundredth of a centimetre was rounded to the millimetres kept
         // (1.25 to 1.2), a figure past the spin box's bounds lost its last
         // digit typed (2000 became 200), a grouped one pasted left the
         // old margin, without a word.
         QList<Entered>{{"abc", false, margin}, {"-1", false, margin}, {"1.25", false, margin},
                        {"2000", false, margin}, {"1,5", true, margin}, {QStringLiteral("２.５"), true}},
         [](AmountLimitWindow& t) {
             return t.pageSetupShows(t.out.get(), [](QDialog* f) {
                 return f->findChild<QLineEdit*>(QStringLiteral("EMarginLeft"))->text();
             });
         },
         QStringLiteral("2.5")},
        {"stock count",
         [](AmountLimitWindow& t) {
             ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(t.book);
             return zelvo && t.chooseFromElementMenu(zelvo->GetWare(t.ware).get(), QStringLiteral("调整库存数量(&A)"));
         },
         [](QDialog* f) {
             auto* adjust = f->findChild<QPushButton*>(QStringLiteral("BtAdjust"));
             ASSERT_TRUE(adjust);
             QTest::mouseClick(adjust, Qt::LeftButton);
         },
         "ECount",
         QList<Entered>{{"abc", false, count}, {"12abc", false, count}, {"", false, count}, {"-", false, count},
                        {"1,234.5", false, count}, {"12345678901234567", false, count},
                        {"900000000000000", false, count}, {"4 件", true, count},
                        // Finer than the ten-thousandth kept: was stored
                        // rounded (1.2346, 0) without a word.
                        {"1.23456", false, count}, {"0.00001", true, count}, {QStringLiteral("４"), true}},
         [](AmountLimitWindow& t) {
             return t.value(QStringLiteral("select Count(1) from RWareIn")) + QLatin1Char('|') +
                    QString::number(t.conn->QueryValue(QStringLiteral("select (select Sum(Amount) from RWareIn) - "
                                                                      "(select Sum(Amount) from RWareOut)"))
                                        .toDouble());
         },
         QStringLiteral("2|4")},
    };
    for (const FigureBox& place : places) {
        SCOPED_TRACE(place.name);
        const QString before = place.stored(*this);
        QStringList expected;
        const QStringList seen = enterEach([&] { return place.open(*this); }, place.before,
                                           [&](QDialog* f) { return f->findChild<QLineEdit*>(QLatin1String(place.box)); },
                                           place.entered);
        for (const Entered& e : place.entered)
            expected << (e.refusal.isEmpty() ? QStringLiteral("%1 closed %1 (no balloon)").arg(e.text)
                                             : QStringLiteral("%1 open %1 %2").arg(e.text, e.refusal));
        EXPECT_EQ(seen.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
        EXPECT_EQ(place.stored(*this).toStdString(),
                  (place.entered.last().refusal.isEmpty() ? place.storedAfter : before).toStdString());
        EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? qPrintable(boxes.last().text) : "");
    }
}

}  // namespace

ZELVO_ON_BOTH_ENGINES(AmountLimitWindow);

}  // namespace AmountLimitWindowTestFile
