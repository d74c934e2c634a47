// The goods grid from the keyboard, in the real main window: a clerk types
// each line as number, Enter or Tab, quantity, Enter or Tab, price, Enter,
// and lands on the next line's number; a ware picked in the selection
// dialog takes the quantity typed next; typing into a cell replaces it;
// Escape takes back a cell's edit before it closes anything; and a form
// with lines not saved asks before it closes. The book holds what was typed.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>

#include "ZelvoKinds.h"
#include "basic/BasicKinds.h"
#include "basic/cust/CustElement.h"
#include "basic/DialogScript.h"
#include "basic/provider/ProviderElement.h"
#include "basic/ware/WareElement.h"
#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/AdvDrawGrid/AdvInplaceEdit.h"
#include "controls/CellView/CellView.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "controls/FmSelect/FmSelect.h"
#include "core/Format.h"
#include "product/GoodsInterfaces.h"
#include "product/ZelvoInterfaces.h"
#include "ui/MainWindowTestSupport.h"
#include "vouchers/VoucherKinds.h"
#include "vouchers/goods/inbound/FmInStoreRoom.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "vouchers/goods/outbound/FmOutStoreRoom.h"
#include "basic/storeroom/StoreRoom.h"
#include "data/ColumnValues.h"
#include "data/opclass/SQLVoucherOP.h"
#include "support/Waiting.h"

namespace GoodsGridKeyboardWindowTestFile {

using namespace uitest;

namespace {

class GoodsGridKeyboard : public MainWindowFixture {
protected:
    // As the program starts, every kind registered (a ware's price guide
    // among them): the forms' lists do not hang on which test ran first.
    GoodsGridKeyboard() { RegisterZelvoKinds(); }
    // The window, logged in, with three wares and a provider in its book.
    TFmMain& openWithWares()
    {
        TFmMain& w = open();
        book = w.GetAccountBook();
        EXPECT_TRUE(book);
        ISqlDataConn* conn = book->GetDataConn().get();
        const char* wares[][2] = {{"A-1", "滤清器"}, {"B-2", "机油"}, {"C-3", "火花塞"}, {"D-4", "火花塞帽"}};
        for (const auto& [serial, name] : wares)
            EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,PathIID,Status,SerialCode,BarCode,WareName) "
                                                          "values (%s,%s,0,%s,'',%s);"),
                                           {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(kWaresIID),
                                            conn->StrToSQL(QString::fromUtf8(serial)),
                                            conn->StrToSQL(QString::fromUtf8(name))})),
                      S_OK);
        ComPtr<TProviderManager> providers(new TProviderManager);
        providers->SetAccountBook(book.get());
        provider = query<IProviderElement>(providers->NewElement());
        auto* p = dynamic_cast<TProviderElement*>(provider.get());
        EXPECT_TRUE(p);
        p->SetField(QStringLiteral("ProviderName"), QStringLiteral("东风配件"));
        p->SetID(TGUID::create());
        EXPECT_EQ(p->Save(), 0);
        w.ShowTaskBar(2);
        return w;
    }
    // Keys go where the focus is, as they do for a person.
    static QWidget* focused()
    {
        // A person's next key comes after the window system had its turn.
        QApplication::processEvents();
        QWidget* w = QApplication::focusWidget();
        EXPECT_TRUE(w) << "no control has the focus";
        return w ? w : QApplication::activeModalWidget();
    }
    static void type(const QString& text)
    {
        for (const QChar ch : text) {
            if (ch.unicode() < 0x80) QTest::keyClick(focused(), ch.toLatin1());
            else QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
    static void key(Qt::Key k) { QTest::keyClick(focused(), k); }
    static void clickCell(TAdvDrawGrid* grid, int col, int row)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(col, row).center());
    }
    // The lines of the book's inbound vouchers: number, quantity, price.
    QStringList bookLines()
    {
        QStringList rows;
        EXPECT_EQ(book->GetDataConn()->QueryStrings(
                      QStringLiteral("select w.SerialCode || ':' || cast(r.Amount as integer) || ':' || "
                                     "cast(r.PerPrice * 100 as integer) from RWareIn r join EWare w on w.IID=r.WareIID "
                                     "order by w.SerialCode"),
                      rows),
                  S_OK);
        return rows;
    }
    ComPtr<ISqlAccountBookElement> book;
    ComPtr<IProviderElement> provider;
};

TEST_F(GoodsGridKeyboard, LinesAreTypedWithoutTheMouseAndPosted)
{
    TFmMain& w = openWithWares();
    auto* button = w.findChild<QPushButton*>(QStringLiteral("acInStoreRoom"));
    ASSERT_TRUE(button);
    // Where the grid's editor stands after each step: column, row, text.
    QStringList steps;
    boxes.answer(IDOK);  // the posting question
    // The selection dialog, shown as the program shows it, takes the first
    // ware that matches "火"; then the focus goes back to the form.
    int picked = 0;
    QStringList offered;
    const TSelectDialogRunner previous = SetSelectDialogRunner([&](TFmSelect& d) {
        ++picked;
        QTimer::singleShot(50, &d, [&d, &offered] {
            int row = 0;
            for (int r = 0; r < d.LView()->GetItemCount(); ++r)
                if (ComPtr<IElement> e = query<IElement>(d.LView()->GetElementAt(r))) {
                    offered << e->GetCaption();
                    if (e->GetCaption().endsWith(QStringLiteral("火花塞"))) row = r;
                }
            offered.sort();
            d.LView()->selectionModel()->setCurrentIndex(d.LView()->model()->index(row, 0),
                                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            d.UpdateActions();
            d.Action(QStringLiteral("acSelect"))->trigger();
            if (d.isVisible()) d.done(QDialog::Rejected);
        });
        return d.exec();
    });
    DialogScriptOf<TFmInStoreRoom> script({[&](TFmInStoreRoom* f) {
        TAdvDrawGrid* g = f->DrawGrid1;
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        auto at = [&](const char* what) {
            QApplication::processEvents();
            const bool editing = QApplication::focusWidget() == g->Editor();
            steps << Format(QStringLiteral("%s %d,%d %s%s"),
                            {QString::fromUtf8(what), g->Col(), g->Row(), g->Editor()->text(),
                             editing ? QString() : QStringLiteral(" (no editor)")});
        };
        f->EProviderElement->SetElement(query<IElement>(provider).get());
        int columns = 0;
        for (int c = 1; c < g->ColCount(); ++c) columns += g->columnWidth(c - 1);
        EXPECT_EQ(columns, g->viewport()->width()) << "the columns fill the grid's width";
        EXPECT_GT(g->columnWidth(1), g->columnWidth(0)) << "the name takes the room";
        clickCell(g, 1, 1);
        type(QStringLiteral("A-1"));
        key(Qt::Key_Return);
        at("number Enter");
        type(QStringLiteral("3"));
        key(Qt::Key_Return);
        at("quantity Enter");
        type(QStringLiteral("4.5"));
        key(Qt::Key_Return);
        at("price Enter");
        type(QStringLiteral("B-2"));
        key(Qt::Key_Tab);
        at("number Tab");
        type(QStringLiteral("2"));
        key(Qt::Key_Tab);
        at("quantity Tab");
        type(QStringLiteral("10"));
        key(Qt::Key_Enter);  // the keypad's Enter
        at("price keypad Enter");
        // Part of a name: the selection dialog picks, the quantity follows.
        type(QStringLiteral("火"));
        key(Qt::Key_Return);
        at("picked");
        type(QStringLiteral("5"));
        key(Qt::Key_Return);
        type(QStringLiteral("1"));
        // Back to the first line's quantity, typed over; Shift+Tab back.
        key(Qt::Key_Up);
        key(Qt::Key_Up);
        key(Qt::Key_Backtab);
        at("back to the first quantity");
        type(QStringLiteral("6"));
        key(Qt::Key_Tab);
        at("typed over");
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        if (f->isVisible()) {
            ADD_FAILURE() << f->LastBalloonTitle.toStdString() << ' ' << f->LastBalloonText.toStdString();
            f->EisDraft->setChecked(true);
            QTimer::singleShot(0, f, [f] { f->done(QDialog::Rejected); });
        }
    }});
    button->click();
    SetSelectDialogRunner(previous);
    ASSERT_EQ(script.shown, 1);
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(offered.size(), 2) << offered.join(u'|').toStdString();
    const QStringList expected = {
        QStringLiteral("number Enter 5,1 1"),
        QStringLiteral("quantity Enter 6,1 0"),
        QStringLiteral("price Enter 1,2 "),
        QStringLiteral("number Tab 5,2 1"),
        QStringLiteral("quantity Tab 6,2 0"),
        QStringLiteral("price keypad Enter 1,3 "),
        QStringLiteral("picked 5,3 1"),
        QStringLiteral("back to the first quantity 5,1 3"),
        QStringLiteral("typed over 6,1 4.5"),
    };
    EXPECT_EQ(steps, expected) << steps.join(u'|').toStdString();
    EXPECT_EQ(bookLines(), (QStringList{QStringLiteral("A-1:6:450"), QStringLiteral("B-2:2:1000"),
                                        QStringLiteral("C-3:5:100")}));
}

// A new line's price is offered, not left at zero: with a provider the
// ware's latest purchase price to the cent (its reference price while it was
// never bought). The clerk keeps it by going on with Enter.
TEST_F(GoodsGridKeyboard, ANewLineOffersTheLatestPurchasePrice)
{
    TFmMain& w = openWithWares();
    auto* button = w.findChild<QPushButton*>(QStringLiteral("acInStoreRoom"));
    ASSERT_TRUE(button);
    ASSERT_EQ(book->GetDataConn()->Execute(QStringLiteral("update EWare set InPrice=12.5 where SerialCode='A-1';")), S_OK);
    QStringList offered;
    // One voucher: number, quantity, then the price as offered or typed over.
    const auto enter = [&](const char* quantity, const char* price) {
        boxes.answer(IDOK);  // the posting question
        DialogScriptOf<TFmInStoreRoom> script({[&](TFmInStoreRoom* f) {
            TAdvDrawGrid* g = f->DrawGrid1;
            EXPECT_TRUE(QTest::qWaitForWindowActive(f));
            f->EProviderElement->SetElement(query<IElement>(provider).get());
            clickCell(g, 1, 1);
            type(QStringLiteral("A-1"));
            key(Qt::Key_Return);
            type(QString::fromLatin1(quantity));
            key(Qt::Key_Return);
            QApplication::processEvents();
            offered << g->Editor()->text();
            if (*price) type(QString::fromLatin1(price));
            key(Qt::Key_Return);
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            if (f->isVisible()) {
                ADD_FAILURE() << f->LastBalloonTitle.toStdString() << ' ' << f->LastBalloonText.toStdString();
                f->EisDraft->setChecked(true);
                QTimer::singleShot(0, f, [f] { f->done(QDialog::Rejected); });
            }
        }});
        button->click();
        EXPECT_EQ(script.shown, 1);
    };
    enter("1", "11.236");  // never bought: the reference price is offered
    enter("2", "");        // bought at 11.236: 11.24 is offered and kept
    EXPECT_EQ(offered, (QStringList{QStringLiteral("12.5"), QStringLiteral("11.24")})) << offered.join(u'|').toStdString();
    QStringList lines = bookLines();
    lines.sort();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("A-1:1:1123"), QStringLiteral("A-1:2:1124")}));
}

// A large line keeps all its digits: the total's ruled cells are each at
// least a digit wide, the quantity, price and the foot's sum fit their
// columns, in the form as it opens and narrowed to its smallest width (what
// a small or scaled screen gives it). The name still takes what is left.
TEST_F(GoodsGridKeyboard, ALargeLineTotalShowsWholeInANarrowForm)
{
    TFmMain& w = openWithWares();
    auto* button = w.findChild<QPushButton*>(QStringLiteral("acInStoreRoom"));
    ASSERT_TRUE(button);
    QStringList cut;
    DialogScriptOf<TFmInStoreRoom> script({[&](TFmInStoreRoom* f) {
        TAdvDrawGrid* g = f->DrawGrid1;
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        clickCell(g, 1, 1);
        type(QStringLiteral("A-1"));
        key(Qt::Key_Return);
        type(QStringLiteral("2"));
        key(Qt::Key_Return);
        type(QStringLiteral("61728.39"));
        key(Qt::Key_Return);
        const QFontMetrics fm = g->fontMetrics();
        const auto check = [&](const char* size) {
            QApplication::processEvents();
            ComPtr<IRowSet> set = g->RowSet();
            for (int c = 1; c < g->ColCount(); ++c) {
                const QString caption = set->GetColumnCaption(c - 1);
                const int width = g->columnWidth(c - 1);
                Variant value;
                set->GetCellValue(c - 1, 0, value);
                const quint32 flags = set->GetCellFlags(c - 1, 0);
                // Ruled money: ten digit cells and the rules between them.
                const int needed = (flags & 0x20000002u) == 0x20000002u
                                       ? 10 * fm.horizontalAdvance(QLatin1Char('0')) + 9
                                       : fm.horizontalAdvance(value.toString()) + 6;
                if (width < needed || width - 12 < fm.horizontalAdvance(g->FootText(c)))
                    cut << Format(QStringLiteral("%s %s: %d px for %s / %s"),
                                  {QString::fromUtf8(size), caption, width, value.toString(), g->FootText(c)});
            }
            EXPECT_GT(g->columnWidth(1), fm.horizontalAdvance(QStringLiteral("滤清器"))) << size;
        };
        check("as opened");
        f->resize(f->minimumSizeHint().width(), f->height());
        check("narrowed");
        EXPECT_EQ(g->FootText(7), QStringLiteral("123,456.78"));
        f->EisDraft->setChecked(true);
        QTimer::singleShot(0, f, [f] { f->done(QDialog::Rejected); });
    }});
    button->click();
    EXPECT_EQ(script.shown, 1);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'|').toStdString();
}

// Escape first takes back what was typed into the cell; with nothing typed
// it closes the form, which asks first when lines would be lost. Cancel and
// the window's close button ask the same; a form without new lines closes
// unasked.
TEST_F(GoodsGridKeyboard, EscapeTakesBackTheCellThenTheFormAsksBeforeLosingLines)
{
    TFmMain& w = openWithWares();
    auto* button = w.findChild<QPushButton*>(QStringLiteral("acInStoreRoom"));
    ASSERT_TRUE(button);
    enum class Close { Escape, Cancel, CloseButton };
    struct Case {
        const char* name;
        bool typeLine;
        Close how;
        QList<int> answers;  // to "discard?", asked in turn
        int asked;
        bool closed;
    };
    const Case cases[] = {
        {"no lines: Escape closes unasked", false, Close::Escape, {}, 0, true},
        {"lines: Escape asks, kept", true, Close::Escape, {IDNO}, 1, false},
        {"lines: Escape asks, discarded", true, Close::Escape, {IDYES}, 1, true},
        {"lines: Cancel asks, discarded", true, Close::Cancel, {IDYES}, 1, true},
        {"lines: close button asks, kept", true, Close::CloseButton, {IDNO}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        for (int a : c.answers) boxes.answer(a);
        QString cellAfterEscape = QStringLiteral("?");
        bool stillOpen = false;
        int shownBefore = 0;
        DialogScriptOf<TFmInStoreRoom> script({[&](TFmInStoreRoom* f) {
            TAdvDrawGrid* g = f->DrawGrid1;
            EXPECT_TRUE(QTest::qWaitForWindowActive(f));
            clickCell(g, 1, 1);
            if (c.typeLine) {
                type(QStringLiteral("A-1"));
                key(Qt::Key_Return);
                type(QStringLiteral("7"));
                // The cell's edit is taken back; the form stays.
                key(Qt::Key_Escape);
                cellAfterEscape = g->Editor()->text();
                shownBefore = boxes.count();
                EXPECT_TRUE(f->isVisible());
            }
            switch (c.how) {
            case Close::Escape: key(Qt::Key_Escape); break;
            case Close::Cancel: QTest::mouseClick(f->BtCancel, Qt::LeftButton); break;
            case Close::CloseButton: f->close(); break;
            }
            stillOpen = f->isVisible();
            if (stillOpen) QTimer::singleShot(0, f, [f] { f->done(QDialog::Rejected); });
        }});
        button->click();
        ASSERT_EQ(script.shown, 1);
        EXPECT_EQ(shownBefore, 0) << "the cell's Escape asks nothing";
        if (c.typeLine) {
            EXPECT_EQ(cellAfterEscape, QStringLiteral("1")) << "the quantity as it was";
        }
        EXPECT_EQ(boxes.count(), c.asked);
        if (c.asked) {
            EXPECT_EQ(boxes.last().text, QStringLiteral("录入的配件清单尚未保存,确定放弃吗?"));
            EXPECT_EQ(boxes.last().caption, QStringLiteral("配件入库单"));
        }
        EXPECT_EQ(stillOpen, !c.closed);
    }
    EXPECT_TRUE(bookLines().isEmpty());
}

// The foot counts every row of the set, as the row numbers do: the empty
// row a line is typed into too. Each step of a clerk's work, and the
// count the foot shows after it.
TEST_F(GoodsGridKeyboard, TheFootCountsEveryRowOfTheSet)
{
    TFmMain& w = openWithWares();
    auto* button = w.findChild<QPushButton*>(QStringLiteral("acInStoreRoom"));
    ASSERT_TRUE(button);
    QStringList feet, names, codes;
    DialogScriptOf<TFmInStoreRoom> script({[&](TFmInStoreRoom* f) {
        TAdvDrawGrid* g = f->DrawGrid1;
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        auto step = [&](const char* what) {
            feet << QString::fromUtf8(what) + u' ' + g->FootText(0) + u' ' +
                        QString::number(g->RowSet()->GetItems()->Count());
        };
        step("opened");
        clickCell(g, 1, 1);
        for (const char* serial : {"A-1", "B-2", "C-3"}) {
            type(QString::fromLatin1(serial));
            key(Qt::Key_Return);
            type(QStringLiteral("2"));
            key(Qt::Key_Return);
            type(QStringLiteral("5"));
            key(Qt::Key_Return);
        }
        EXPECT_EQ(g->Row(), 4);
        step("typed");
        // Three lines pasted at the name of row 4: a line takes its name
        // from its part, so rows 4 to 6 are there, still empty.
        ASSERT_EQ(g->RowSet()->GetColumnCaption(1), QStringLiteral("名称"));
        clickCell(g, 2, 4);
        QApplication::clipboard()->setText(QStringLiteral("滤芯\n机油\n火花塞\n"));
        QTest::keyClick(focused(), Qt::Key_V, Qt::ControlModifier);
        step("pasted");
        for (int row = 4; row <= 6; ++row) names << g->GetEditText(2, row);
        // Down from an empty row adds none; from a row with a part, one.
        clickCell(g, 1, 6);
        key(Qt::Key_Down);
        step("down from an empty row");
        type(QStringLiteral("D-4"));
        key(Qt::Key_Down);
        step("down from a line");
        // Row 5 chosen by its number and deleted from the grid's menu.
        QTest::mouseClick(g->verticalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(g->verticalHeader()->width() / 2, g->CellRect(1, 5).center().y()));
        QTimer::singleShot(0, g, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !QTest::qWaitForWindowExposed(menu)) return;
            for (QAction* a : menu->actions())
                if (a->text() == QStringLiteral("删除(&D)")) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    return;
                }
            menu->close();
        });
        const QPoint at(g->verticalHeader()->width() / 2, g->CellRect(1, 5).center().y());
        QContextMenuEvent menuKey(QContextMenuEvent::Mouse, at, g->verticalHeader()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(g->verticalHeader()->viewport(), &menuKey);
        // The command runs once the menu is done with the click.
        EXPECT_TRUE(QTest::qWaitFor([g] { return g->RowSet()->GetItems()->Count() < 7; }, testsupport::kWaitLimitMs))
            << "no line deleted within five minutes";
        step("row 5 deleted");
        for (int row = 1; row <= g->RowSet()->GetItems()->Count(); ++row) codes << g->GetEditText(1, row);
        QTimer::singleShot(0, f, [f] { f->done(QDialog::Rejected); });
    }});
    boxes.answer(IDYES);  // the lines are given up
    button->click();
    ASSERT_EQ(script.shown, 1);
    EXPECT_EQ(feet, (QStringList{QStringLiteral("opened 计1项 1"), QStringLiteral("typed 计4项 4"),
                                 QStringLiteral("pasted 计6项 6"), QStringLiteral("down from an empty row 计6项 6"),
                                 QStringLiteral("down from a line 计7项 7"), QStringLiteral("row 5 deleted 计6项 6")}))
        << feet.join(u'|').toStdString();
    EXPECT_EQ(names, (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(codes, (QStringList{QStringLiteral("A-1"), QStringLiteral("B-2"), QStringLiteral("C-3"), QString(),
                                  QStringLiteral("D-4"), QString()}))
        << codes.join(u'|').toStdString();
}

// The outbound form's hints, where the pointer rests: at a line's unit the
// stock of that line's ware in the chosen store room, row by row (the first
// row included); at its quantity the line's own message, which the stock
// hint once covered. The foot counts the set's rows: the lines typed and
// the empty row waiting for the next one.
TEST_F(GoodsGridKeyboard, TheOutboundHintsShowTheStockAndTheLinesOwnMessage)
{
    TFmMain& w = openWithWares();
    ISqlDataConn* conn = book->GetDataConn().get();
    // In stock: A-1 4, B-2 7, C-3 9 in the built-in store room.
    ComPtr<TInStoreRoomElement> in(new TInStoreRoomElement);
    in->SetAccountBook(book.get());
    in->Reset();
    in->SetField(QStringLiteral("SN"), QStringLiteral("IN-1"));
    in->SetField(QStringLiteral("Status"), kVoucherPosted);
    in->SetField(QStringLiteral("StoreRoomIID"), kBuiltInStoreRoomIID.toString());
    QString xml = QStringLiteral("<Wareset>");
    for (const auto& [serial, number] : {std::pair{"A-1", 4}, std::pair{"B-2", 7}, std::pair{"C-3", 9}})
        xml += QStringLiteral("<WareRow WareIID=\"%1\" Number=\"%2\" PerPrice=\"2\"/>")
                   .arg(ColumnGuid(conn->QueryValue(
                                       Format(QStringLiteral("select IID from EWare where SerialCode='%s'"), {QString::fromLatin1(serial)})))
                            .toString())
                   .arg(number);
    in->SetField(QStringLiteral("WareSetXML"), xml + QStringLiteral("</Wareset>"));
    ASSERT_EQ(in->SqlOp()->Save(true), 0);
    in->SetAccountBook(nullptr);
    auto* button = w.findChild<QPushButton*>(QStringLiteral("acOutStoreRoom"));
    ASSERT_TRUE(button);
    QStringList units, quantities;
    QString foot;
    DialogScriptOf<TFmOutStoreRoom> script({[&](TFmOutStoreRoom* f) {
        TAdvDrawGrid* g = f->DrawGrid1;
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        f->EStoreRoomElement->SelectByID(kBuiltInStoreRoomIID);
        clickCell(g, 1, 1);
        // C-3 one piece, A-1 five (one more than there is), B-2 half a piece.
        for (const auto& [serial, quantity] : {std::pair{"C-3", "1"}, std::pair{"A-1", "5"}, std::pair{"B-2", "0.5"}}) {
            type(QString::fromLatin1(serial));
            key(Qt::Key_Return);
            type(QString::fromLatin1(quantity));
            key(Qt::Key_Return);
            key(Qt::Key_Return);
        }
        auto hintAt = [g](int col, int row) {
            const QPoint at = g->CellRect(col, row).center();
            QHelpEvent help(QEvent::ToolTip, at, g->viewport()->mapToGlobal(at));
            QApplication::sendEvent(g->viewport(), &help);
            const QString hint = QToolTip::isVisible() ? QToolTip::text() : QString();
            // A hidden tip fades out: until it has gone it still reads as shown.
            QToolTip::hideText();
            EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
            return hint;
        };
        for (int row = 1; row <= 3; ++row) {
            units << hintAt(4, row);
            quantities << hintAt(5, row);
        }
        foot = g->FootText(0);
        QTimer::singleShot(0, f, [f] { f->done(QDialog::Rejected); });
    }});
    button->click();
    ASSERT_EQ(script.shown, 1);
    const QString room = QStringLiteral("默认库房");
    EXPECT_EQ(units, (QStringList{room + QStringLiteral(" 存量 9"), room + QStringLiteral(" 存量 4"),
                                  room + QStringLiteral(" 存量 7")}))
        << units.join(u'|').toStdString();
    EXPECT_EQ(quantities, (QStringList{QString(), QStringLiteral("现有库存量¥4.00不足以出库"),
                                       QStringLiteral("出库数量不能为负数或零")}))
        << quantities.join(u'|').toStdString();
    EXPECT_EQ(foot, QStringLiteral("计4项"));
}

// A customer picked with the 客户 button on the outbound form: the box
// that shows it has the focus, so the keys that follow go where the clerk
// sees them and leave the movement kind as it was.
TEST_F(GoodsGridKeyboard, AfterACustomerIsPickedItsBoxHasTheFocus)
{
    TFmMain& w = openWithWares();
    ISqlDataConn* conn = book->GetDataConn().get();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,Status,SerialCode,CustName) "
                                                  "values (%s,%s,0,'K1','东方机械')"),
                                   {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(kCustKindIID)})),
              S_OK);
    const TSelectDialogRunner previous = SetSelectDialogRunner([](TFmSelect& d) {
        QTimer::singleShot(0, &d, [&d] {
            EXPECT_TRUE(QTest::qWaitFor([&d] { return d.LView()->GetItemCount() > 0; }, testsupport::kWaitLimitMs))
                << "the pick list read no customer within five minutes";
            d.LView()->selectionModel()->setCurrentIndex(d.LView()->model()->index(0, 0),
                                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            d.UpdateActions();
            d.Action(QStringLiteral("acSelect"))->trigger();
            if (d.isVisible()) d.done(QDialog::Rejected);
        });
        return d.exec();
    });
    auto* button = w.findChild<QPushButton*>(QStringLiteral("acOutStoreRoom"));
    ASSERT_TRUE(button);
    QString focusedName, customer;
    int catalogBefore = -1, catalogAfter = -1;
    DialogScriptOf<TFmOutStoreRoom> script({[&](TFmOutStoreRoom* f) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        catalogBefore = f->ECatalog->currentIndex();
        QTest::mouseClick(f->OrganButton, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitForWindowActive(f)) << "the form is not active again after the pick";
        QWidget* at = focused();
        focusedName = at ? at->objectName() : QString();
        customer = f->OrganEdit->text();
        key(Qt::Key_Return);
        key(Qt::Key_Down);
        catalogAfter = f->ECatalog->currentIndex();
        QTimer::singleShot(0, f, [f] { f->done(QDialog::Rejected); });
    }});
    boxes.answer(IDYES);
    button->click();
    SetSelectDialogRunner(previous);
    ASSERT_EQ(script.shown, 1);
    EXPECT_EQ(customer, QStringLiteral("东方机械"));
    EXPECT_EQ(focusedName, QStringLiteral("ECustElement"));
    EXPECT_EQ(catalogAfter, catalogBefore) << "the movement kind changed under keys meant elsewhere";
}

// Tab through the inbound header goes left to right, top to bottom: each
// picker button before the box it stands left of, and the date one stop
// (not one for its year, month and day).
TEST_F(GoodsGridKeyboard, TabThroughTheInboundHeaderMeetsEachFieldOnceInPlaceOrder)
{
    TFmMain& w = openWithWares();
    auto* button = w.findChild<QPushButton*>(QStringLiteral("acInStoreRoom"));
    ASSERT_TRUE(button);
    // The form's widgets are gone once it closes: everything is read while it shows.
    QStringList names, expected;
    DialogScriptOf<TFmInStoreRoom> script({[&](TFmInStoreRoom* f) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        f->Lsn->setFocus();
        QList<QWidget*> stops{focused()};
        for (int i = 0; i < 8; ++i) {
            key(Qt::Key_Tab);
            stops << focused();
        }
        for (QWidget* stop : stops) names << (stop ? stop->objectName() : QStringLiteral("-"));
        for (QWidget* field : {static_cast<QWidget*>(f->Lsn), static_cast<QWidget*>(f->ESN),
                               static_cast<QWidget*>(f->OrganButton), static_cast<QWidget*>(f->OrganEdit)})
            expected << field->objectName();
        // Whatever stands between, the date is left by one Tab.
        const qsizetype date = stops.indexOf(f->EVrDate);
        EXPECT_GE(date, 4);
        if (date >= 0) {
            EXPECT_NE(stops.value(date + 1), f->EVrDate) << "Tab leaves the date";
        }
        QTimer::singleShot(0, f, [f] { f->done(QDialog::Rejected); });
    }});
    button->click();
    ASSERT_EQ(script.shown, 1);
    ASSERT_GE(names.size(), 4);
    EXPECT_EQ(names.mid(0, 4), expected) << names.join(u'|').toStdString();
}

// A date typed into the inbound voucher's date box as a clerk types it,
// tabbing in: with dashes, slashes or dots, without marks, with one-digit
// months and days, in full-width digits. The box holds the day typed.
TEST_F(GoodsGridKeyboard, ADateTypedIntoTheVoucherIsTheDayTyped)
{
    TFmMain& w = openWithWares();
    auto* button = w.findChild<QPushButton*>(QStringLiteral("acInStoreRoom"));
    ASSERT_TRUE(button);
    const struct {
        const char* typed;
        QDate day;
    } cases[] = {
        {"2026-12-18", QDate(2026, 12, 18)}, {"20261218", QDate(2026, 12, 18)},  {"2026/12/18", QDate(2026, 12, 18)},
        {"2027-1-5", QDate(2027, 1, 5)},     {"2027.3.9", QDate(2027, 3, 9)},    {"２０２６－１２－１８", QDate(2026, 12, 18)},
        {"２０２８／２／２９", QDate(2028, 2, 29)},
    };
    QStringList seen;
    DialogScriptOf<TFmInStoreRoom> script({[&](TFmInStoreRoom* f) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        for (const auto& c : cases) {
            f->EVrDate->setDate(QDate(2025, 7, 9));
            f->EVrDate->setFocus(Qt::TabFocusReason);
            type(QString::fromUtf8(c.typed));
            key(Qt::Key_Tab);
            if (f->EVrDate->date() != c.day)
                seen << QString::fromUtf8(c.typed) + QStringLiteral(" -> ") + f->EVrDate->date().toString(Qt::ISODate);
        }
        QTimer::singleShot(0, f, [f] { f->done(QDialog::Rejected); });
    }});
    button->click();
    ASSERT_EQ(script.shown, 1);
    EXPECT_TRUE(seen.isEmpty()) << seen.join(u'|').toStdString();
}

}  // namespace

}  // namespace GoodsGridKeyboardWindowTestFile
