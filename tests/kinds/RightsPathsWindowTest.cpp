// Users x paths in the real main window, under the sanitizer build, on both
// engines: the administrator, a clerk with every right but only the north
// store room, and an inbound clerk of the north room, each logged in
// through the log-in dialog (log-in and display names differ). Each path is
// walked by clicks and keys: the navigator, the home page's links, the
// number search of the task panel and of the search box, a customer's
// statement, the goods-line inquiries, the closing log's business report
// and its drill-downs. Where a path opens, what it shows, what 导出至Excel
// writes and what the preview prints to PDF carry the user's own vouchers
// and amounts and none of the others; where it is closed, nothing of it is
// offered. The commands of a transfer that touches a room outside the range,
// opened from its row's menu, are refused and leave the book as it was.

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include "basic/cust/CustElement.h"
#include "basic/storeroom/StoreRoom.h"
#include "basic/ware/WareElement.h"
#include "controls/AdvDrawGrid/AdvGridView.h"
#include "controls/CellView/CellView.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "core/MD5.h"
#include "framework/opclass/ListSupport.h"
#include "interfaces/KindCatalogue.h"
#include "platform/Registry.h"
#include "printing/PdfSupport.h"
#include "printing/Preview.h"
#include "product/StockJournal.h"
#include "product/ZelvoRights.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_GridView.h"
#include "ui/WindowClicks.h"
#include "vouchers/GoodsBook.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"
#include "vouchers/goods/transfer/MoveWare.h"

namespace RightsPathsWindowTestFile {

using namespace uitest;

namespace {

const TGUID kNorth = TGUID::literal("{D1000000-0000-4000-8000-0000000000A1}");
const TGUID kWare = TGUID::literal("{D1000000-0000-4000-8000-0000000000A2}");
const TGUID kCust = TGUID::literal("{D1000000-0000-4000-8000-0000000000A3}");

class RightsPaths : public LoggedInBookWindow {
protected:
    void SetUp() override
    {
        LoggedInBookWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const QStringList rows{
            Format(QStringLiteral("insert into EStoreRoom(IID,PathIID,Status,StoreRoomName) values (%s,%s,0,'北库');"),
                   {conn->GuidToSQL(kNorth), conn->GuidToSQL(TGUID())}),
            Format(QStringLiteral("insert into EWare(IID,PathIID,SerialCode,WareName,UnitName) values (%s,%s,'LX-01','机油滤芯','件');"),
                   {conn->GuidToSQL(kWare), conn->GuidToSQL(kWaresIID)}),
            Format(QStringLiteral("insert into ECust(IID,PathIID,SerialCode,CustName) values (%s,%s,'K1','东方机械');"),
                   {conn->GuidToSQL(kCust), conn->GuidToSQL(kCustKindIID)})};
        for (const QString& sql : rows) ASSERT_EQ(conn->Execute(sql), S_OK) << qPrintable(sql);
        // Every right of every group, or of the inbound vouchers and the
        // stock's 查阅 alone; both in the north room only.
        QList<std::pair<TGUID, int>> every;
        for (const TRightGroupSpec& g : ZelvoRightGroups()) every << std::make_pair(g.Kind, int((1u << g.RightNames.size()) - 1));
        account(QStringLiteral("beiku"), every);
        account(QStringLiteral("ruku"), {{KindID(TKind::Inbound), 0x3F}, {KindID(TKind::Stock), 1}});
        exports.emplace();
        plat::Registry registry;
        ASSERT_TRUE(registry.openKey(program->GetRegistryRoot() + QStringLiteral("\\Export"), true));
        ASSERT_TRUE(registry.writeString(QStringLiteral("FilePath"), exports->path() + QStringLiteral("/")));
    }
    void TearDown() override
    {
        SetDocumentOpener(previousOpener);
        LoggedInBookWindow::TearDown();
    }

    void account(const QString& name, const QList<std::pair<TGUID, int>>& rights)
    {
        QString xml = QStringLiteral("<__AuthorityElements>");
        for (const auto& [kind, mask] : rights) xml += QStringLiteral("<%1>%2</%1>").arg(kind.toString()).arg(mask);
        xml += QStringLiteral("</__AuthorityElements>");
        const QString range = QStringLiteral("<ARangeXML><StoreRoomList><Row IID=\"%1\"/></StoreRoomList></ARangeXML> ")
                                  .arg(kNorth.toString());
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into Audit(IID,UserName,NikeName,MD5PassWrd,AuthorityXML,"
                                                      "ARangeSet,ARangeXML,Status) values (%s,%s,%s,%s,%s,4,%s,0);"),
                                       {conn->GuidToSQL(TGUID::create()), conn->StrToSQL(name),
                                        conn->StrToSQL(name + QStringLiteral("的使用者")),
                                        conn->StrToSQL(MD5Hex(QStringLiteral("pw"))), conn->StrToSQL(xml),
                                        conn->StrToSQL(range)})),
                  S_OK);
    }

    // The day's vouchers, made by the administrator through the window's
    // book: goods received into both rooms, a sale from each, a transfer
    // each way between them; and October's stock, closed: 37 in the
    // default room and 4 in the north room at 13.17.
    void makeTheBook()
    {
        ComPtr<ISqlAccountBookElement> book = window->GetAccountBook();
        ASSERT_TRUE(book);
        goodsbook::receive(book.get(), kBuiltInStoreRoomIID, {{kWare, "10", "7"}}, QStringLiteral("IN-DEF"));
        goodsbook::receive(book.get(), kNorth, {{kWare, "5", "3"}}, QStringLiteral("IN-NOR"));
        const auto sale = [&](const TGUID& room, const char* quantity, const char* price, const QString& sn) {
            ComPtr<TOutStoreRoomElement> v(new TOutStoreRoomElement);
            v->SetAccountBook(book.get());
            v->Reset();
            v->SetField(QStringLiteral("SN"), sn);
            v->SetField(QStringLiteral("Status"), kVoucherPosted);
            v->SetField(QStringLiteral("Cust_IID"), kCust.toString());
            v->SetField(QStringLiteral("StoreRoomIID"), room.toString());
            v->SetField(QStringLiteral("CatalogIID"), movement::kCreditSale.toString());
            goodsbook::setLines(v.get(), {{kWare, quantity, price}});
            EXPECT_EQ(v->SqlOp()->Save(true), 0) << qPrintable(sn);
            v->SetAccountBook(nullptr);
        };
        sale(kBuiltInStoreRoomIID, "2", "111.11", QStringLiteral("OUT-DEF"));
        sale(kNorth, "1", "55.55", QStringLiteral("OUT-NOR"));
        const auto transfer = [&](const TGUID& from, const TGUID& to, const char* quantity, const char* price,
                                  const QString& sn) {
            ComPtr<TMoveWareElement> v(new TMoveWareElement);
            v->SetAccountBook(book.get());
            v->Reset();
            v->SetField(QStringLiteral("SN"), sn);
            v->SetField(QStringLiteral("Status"), kVoucherPosted);
            v->SetField(QStringLiteral("FromStoreRoomIID"), from.toString());
            v->SetField(QStringLiteral("ToStoreRoomIID"), to.toString());
            goodsbook::setLines(v.get(), {{kWare, quantity, price}});
            EXPECT_EQ(v->SqlOp()->Save(true), 0) << qPrintable(sn);
            v->SetAccountBook(nullptr);
        };
        transfer(kNorth, kBuiltInStoreRoomIID, "1", "8.88", QStringLiteral("MV-OUT"));
        transfer(kBuiltInStoreRoomIID, kNorth, "2", "6.66", QStringLiteral("MV-IN"));

        ComPtr<ISqlDataConn> c = book->GetDataConn();
        for (const auto& [room, amount] : {std::pair{kBuiltInStoreRoomIID, 37}, std::pair{kNorth, 4}}) {
            TWareIORec row;
            row.WareIID = kWare;
            row.StoreRoomIID = room;
            row.Amount = Currency::fromInt(amount);
            row.PerPrice = *Currency::fromString(QStringLiteral("13.17"));
            row.CatalogIID = movement::kCreditPurchase;
            row.VrDate = EncodeDate(2026, 10, 10);
            row.VIID = TGUID::create();
            row.VSN = QStringLiteral("OCT-%1").arg(amount);
            ASSERT_EQ(c->Execute(WareIORowSQL(c.get(), QLatin1String(kWareInTable), row)), S_OK);
        }
        const TGUID period = TGUID::create();
        const QStringList closing{
            Format(QStringLiteral("Exec   dbo.Pro_Build_Period @PeriodIID=%0:s, @YM=%1:s"),
                   {c->GuidToSQL(period), c->StrToSQL(QStringLiteral("2026-10-01"))}),
            Format(QStringLiteral("insert into P_Period(IID,Title,YM,EstablishTime,UserName) values (%s,'月结',%s,%s,'Administrator');"),
                   {c->GuidToSQL(period), c->DateTimeToSQL(EncodeDate(2026, 10, 1)),
                    c->DateTimeToSQL(EncodeDateTime(2026, 11, 2, 9, 0, 0, 0))})};
        ASSERT_EQ(c->ExecuteTrans(c->JoinSQL(closing)), S_OK);
    }

    // Logged in again through the window's own command and the dialog.
    void logInAs(const LoginAnswers::Answer& user)
    {
        LoginAnswers answers({user});
        window->Action(QStringLiteral("acLoginAsOther"))->trigger();
        QApplication::processEvents();
        ASSERT_EQ(answers.shown, 1);
        ASSERT_TRUE(logInEnded(*window)) << "the log-in row's end was not known";
        ASSERT_TRUE(window->GetAccountBook());
    }

    // --- what a person does --------------------------------------------------------------

    // The navigator's node of that caption clicked; false when the
    // navigator does not offer it.
    bool node(const QString& caption)
    {
        if (!ClickNavigatorNodeIfShown(*window, caption)) return false;
        QApplication::processEvents();
        return true;
    }
    // The shown page's link of that text clicked; false when it has none.
    bool link(const QString& label)
    {
        auto* html = dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage());
        if (!html) return false;
        for (QTextBlock b = html->EmbedWB->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isAnchor() && it.fragment().text().trimmed() == label) {
                    ClickLink(html->EmbedWB, label);
                    QApplication::processEvents();
                    return true;
                }
        return false;
    }
    bool home()
    {
        clickButton("acCurrOpen");
        return true;
    }
    // The action's tool bar button, or its menu item where no tool bar
    // shows it.
    void clickButton(const char* action)
    {
        if (ClickToolButton(*window, action)) return;
        window->Action(QString::fromLatin1(action))->trigger();
        QApplication::processEvents();
    }
    // The list shown; null when none is. Nothing is left to open by then:
    // a click, key or link shows its page before it returns, and a command
    // chosen in a menu, queued behind the menu's click, has run once the
    // events posted so far are delivered.
    TCellView* list()
    {
        QCoreApplication::sendPostedEvents();
        auto* page = dynamic_cast<TFrmViewPage_CellView*>(window->GetCurrentViewPage());
        return page ? page->LView : nullptr;
    }
    // The row whose cells hold the text, opened by a click and Enter.
    bool enterRow(const QString& text)
    {
        TCellView* view = list();
        const int row = view ? RowWithText(view, text) : -1;
        if (row < 0) return false;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowCell(view, row));
        QTest::keyClick(view, Qt::Key_Return);
        QApplication::processEvents();
        return true;
    }
    // The number search of the task panel, typed: every voucher whose
    // number holds the text.
    bool search(const QString& text)
    {
        window->ShowTaskBar(1);
        auto* kind = window->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
        auto* number = window->findChild<QLineEdit*>(QStringLiteral("EVoucherSN"));
        auto* how = window->findChild<QComboBox*>(QStringLiteral("CbOP"));
        if (!kind || !number || !how) return false;
        kind->setCurrentIndex(2);
        emit kind->activated(2);
        how->setCurrentIndex(1);  // 包含
        number->clear();
        QTest::keyClicks(number, text);
        QTest::keyClick(number, Qt::Key_Return);
        QApplication::processEvents();
        return true;
    }
    // The search box at the top right: the text typed, then the number
    // search picked from its menu.
    bool boxSearch(const QString& text)
    {
        window->ESearchWord->clear();
        QTest::keyClicks(window->ESearchWord, text);
        QMenu* menu = window->ppmSearch;
        menu->popup(window->mapToGlobal(QPoint(40, 40)));
        (void)QTest::qWaitForWindowExposed(menu);
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("通过单据编号搜索")) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                QApplication::processEvents();
                return true;
            }
        menu->close();
        return false;
    }
    // The amount cell of the business report's line clicked; false when
    // the line is not there or the click opens nothing.
    bool reportAmount(const QString& line)
    {
        auto* page = dynamic_cast<TFrmViewPage_GridView*>(window->GetCurrentViewPage());
        if (!page) return false;
        // The grid's first row holds the titles, its first column the marks.
        ComPtr<IInterfaceList> rows = page->GetRows();
        int at = -1;
        for (int i = 0; rows && i < rows->Count(); ++i)
            if (ComPtr<IPriorityListItem> r = query<IPriorityListItem>(rows->Get(i)); r && r->GetColumnValue(0).toString() == line)
                at = i + 1;
        if (at < 0) return false;
        TAdvGridView* grid = page->GView;
        grid->scrollTo(grid->model()->index(at - 1, 1));
        // The grid laid out as shown before its cell is found.
        QCoreApplication::sendPostedEvents();
        const QRect cell = grid->CellRect(2, at);
        const QPoint on = grid->mapTo(grid->window(), QPoint(cell.right() - 8, cell.center().y()));
        ComPtr<IInterface> before = window->GetHistory()->GetCurrent();
        const int asked = boxes.count();
        QSignalSpy links(grid, &TAdvGridView::linkCellClicked);
        // The pointer moved onto the amount and clicked there as the window
        // system delivers it. The grid takes a click on a link's text as the
        // link's, whose list opens (or whose refusal is told) before the
        // click returns; a click on anything else, a concealed amount among
        // them, opens nothing.
        QTest::mouseMove(grid->window()->windowHandle(), on);
        QTest::mouseClick(grid->window()->windowHandle(), Qt::LeftButton, {}, on);
        QCoreApplication::sendPostedEvents();
        if (window->GetHistory()->GetCurrent().get() != before.get()) return true;
        EXPECT_TRUE(links.isEmpty() || boxes.count() > asked) << "the link opened nothing and told nothing";
        // Nothing opened although the click reached the line.
        ComPtr<IPriorityListItem> clicked = query<IPriorityListItem>(grid->GetFocusedElement());
        EXPECT_TRUE(clicked && clicked->GetColumnValue(0).toString() == line) << "the click missed " << qPrintable(line);
        return false;
    }

    // --- what the user gets --------------------------------------------------------------

    // The cells of the list or grid shown, as they are drawn; a page's text.
    QString screen()
    {
        QStringList cells;
        const auto add = [&](IPriorityListItem* r) {
            for (int c = 0; r && c < r->GetColumnCount(); ++c)
                cells << TCellView::FormatCellValue(r->GetColumnFlags(c), r->GetColumnValue(c));
        };
        if (auto* page = dynamic_cast<TFrmViewPage_GridView*>(window->GetCurrentViewPage())) {
            ComPtr<IInterfaceList> rows = page->GetRows();
            for (int i = 0; rows && i < rows->Count(); ++i) add(query<IPriorityListItem>(rows->Get(i)).get());
        } else if (TCellView* view = list()) {
            ComPtr<ICellSet> set = view->GetCellSet();
            for (int r = 0; r < view->GetItemCount(); ++r)
                for (int c = 0; c < view->model()->columnCount(); ++c) {
                    Variant v;
                    set->GetCellValue(c, r, v);
                    cells << TCellView::FormatCellValue(set->GetCellFlags(c, r), v);
                }
        } else if (auto* html = dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage())) {
            cells << html->EmbedWB->toPlainText();
        }
        return cells.join(u'|');
    }
    // 导出至Excel from the tool bar: the file handed to the spreadsheet.
    QString exported()
    {
        QStringList opened;
        previousOpener = SetDocumentOpener(
            {[&](const QString& path) { return opened << path, true; }, [](const QString&) { return true; }});
        clickButton("AcExportExcel");
        SetDocumentOpener(previousOpener);
        previousOpener = {};
        if (opened.isEmpty()) return QString();
        QFile file(opened.last());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // 打印预览, then 打印到PDF...: the printed pages' text; the preview left.
    QString printed()
    {
        if (!window->Action(QStringLiteral("acPrintPreview"))->isEnabled()) return QString();
        clickButton("acPrintPreview");
        if (!window->PreviewShown()) return QString();
        const QString pdf = exports->filePath(QStringLiteral("printed-%1.pdf").arg(++prints));
        TFmMain::TPdfFileChooser previous =
            TFmMain::SetPdfFileChooser([&](QWidget*, const QString&, const QString&) { return pdf; });
        clickButton("AcPrintPdf");
        TFmMain::SetPdfFileChooser(previous);
        clickButton("acClosePreview");
        QString text;
        for (int page = 1; page <= pdftest::PageCount(pdf); ++page) text += pdftest::PageText(pdf, page);
        return text;
    }

    std::optional<QTemporaryDir> exports;
    TDocumentOpener previousOpener;
    int prints = 0;
};

ZELVO_ON_BOTH_ENGINES(RightsPaths);

// A text or amount as a cell of the exported sheet: amounts are written as
// plain numbers ("70.00" as 70).
bool inSheet(const QString& sheet, const QString& text)
{
    bool number = false;
    const double value = text.toDouble(&number);
    if (!number) return sheet.contains(text);
    return sheet.contains(QStringLiteral(">%1</Data>").arg(QString::number(value, 'g', 12)));
}

// Each path: how a person walks it, whether it ends on a list that can be
// exported and printed.
struct Path {
    const char* name;
    std::function<bool()> walk;
};

// What one user finds on one path: closed, or open with these texts shown
// (and exported) and none of those shown, exported or printed.
struct Finding {
    const char* path;
    bool open;
    QStringList own, others;
};

struct User {
    const char* name;
    LoginAnswers::Answer login;
    QList<Finding> findings;
};

}  // namespace

TEST_P(RightsPaths, EachUserFindsOnEveryPathTheirOwnAndNothingElse)
{
    open(Admin());
    makeTheBook();
    if (HasFatalFailure()) return;

    const Path paths[] = {
        {"navigator: outbound vouchers", [this] { return node(QStringLiteral("配件出库单")) && link(QStringLiteral("所有配件出库单")); }},
        {"home page: outbound lines",
         [this] { return home() && link(QStringLiteral("配件出库清单")) && link(QStringLiteral("所有出库配件清单")); }},
        {"home page: inbound lines",
         [this] { return home() && link(QStringLiteral("配件入库清单")) && link(QStringLiteral("所有入库配件清单")); }},
        {"home page: moved lines",
         [this] { return home() && link(QStringLiteral("配件调拨清单")) && link(QStringLiteral("所有配件调拨清单")); }},
        {"search by number", [this] { return search(QStringLiteral("-")); }},
        // The search box finds a number as typed.
        {"search box: OUT-DEF", [this] { return boxSearch(QStringLiteral("OUT-DEF")); }},
        {"search box: MV-OUT", [this] { return boxSearch(QStringLiteral("MV-OUT")); }},
        {"customer's statement",
         [this] {
             return node(QStringLiteral("客户")) && enterRow(QStringLiteral("东方机械")) && link(QStringLiteral("往来对账"));
         }},
        {"business report",
         [this] {
             return node(QStringLiteral("期末结帐日志")) && node(QStringLiteral("所有   结帐记录 ")) &&
                    enterRow(QStringLiteral("2026年10月"));
         }},
        {"business report > period-end stock",
         [this] {
             return node(QStringLiteral("期末结帐日志")) && node(QStringLiteral("所有   结帐记录 ")) &&
                    enterRow(QStringLiteral("2026年10月")) && reportAmount(QStringLiteral("期末库存"));
         }},
        {"business report > north room's stock",
         [this] {
             return node(QStringLiteral("期末结帐日志")) && node(QStringLiteral("所有   结帐记录 ")) &&
                    enterRow(QStringLiteral("2026年10月")) && reportAmount(QStringLiteral("北库"));
         }},
        {"business report > default room's stock",
         [this] {
             return node(QStringLiteral("期末结帐日志")) && node(QStringLiteral("所有   结帐记录 ")) &&
                    enterRow(QStringLiteral("2026年10月")) && reportAmount(QStringLiteral("默认库房"));
         }},
    };
    const QStringList allNumbers{"IN-DEF", "IN-NOR", "OUT-DEF", "OUT-NOR", "MV-OUT", "MV-IN"};
    const User users[] = {
        {"administrator: every path open, everything on it",
         Admin(),
         {{"navigator: outbound vouchers", true, {"OUT-DEF", "OUT-NOR", "222.22"}, {}},
          // The lines lists show no numbers: the lines' amounts.
          {"home page: outbound lines", true, {"222.22", "55.55"}, {}},
          {"home page: inbound lines", true, {"70.00", "15.00"}, {}},
          {"home page: moved lines", true, {"8.88", "13.32"}, {}},
          {"search by number", true, allNumbers, {}},
          {"search box: OUT-DEF", true, {"OUT-DEF"}, {}},
          {"search box: MV-OUT", true, {"MV-OUT"}, {}},
          {"customer's statement", true, {"OUT-DEF", "OUT-NOR"}, {}},
          {"business report", true, {"539.97", "487.29", "52.68"}, {}},
          {"business report > period-end stock", true, {"539.97"}, {}},
          {"business report > north room's stock", true, {"52.68"}, {}},
          {"business report > default room's stock", true, {"487.29"}, {}}}},
        {"north clerk: every right, the north room",
         LoginAnswers::Answer({QStringLiteral("beiku"), QStringLiteral("pw")}),
         {{"navigator: outbound vouchers", true, {"OUT-NOR"}, {"OUT-DEF", "222.22"}},
          {"home page: outbound lines", true, {"55.55"}, {"222.22", "默认库房"}},
          {"home page: inbound lines", true, {"15.00", "52.68"}, {"70.00", "487.29", "默认库房"}},
          // The lines moved into the north room only.
          {"home page: moved lines", true, {"13.32"}, {"8.88"}},
          // A transfer is the clerk's to see where either room is.
          {"search by number", true, {"IN-NOR", "OUT-NOR", "MV-OUT", "MV-IN"}, {"IN-DEF", "OUT-DEF"}},
          {"search box: OUT-DEF", true, {}, {"OUT-DEF"}},
          {"search box: MV-OUT", true, {"MV-OUT"}, {}},
          {"customer's statement", true, {"OUT-NOR"}, {"OUT-DEF", "222.22"}},
          // The default room's and every room's stock value concealed.
          {"business report", true, {"52.68", "***"}, {"539.97", "487.29"}},
          // A concealed amount opens nothing; the own room's line does.
          {"business report > period-end stock", false, {}, {}},
          {"business report > north room's stock", true, {"52.68"}, {"539.97", "487.29"}},
          {"business report > default room's stock", false, {}, {}}}},
        {"inbound clerk: inbound vouchers and 查阅 of the stock, the north room",
         LoginAnswers::Answer({QStringLiteral("ruku"), QStringLiteral("pw")}),
         {{"navigator: outbound vouchers", false, {}, {}},
          {"home page: outbound lines", false, {}, {}},
          // Without the cost right the own room's costs are concealed too.
          {"home page: inbound lines", true, {"北库", "***"}, {"70.00", "487.29", "默认库房", "15.00", "52.68"}},
          {"home page: moved lines", false, {}, {}},
          {"search by number", true, {"IN-NOR"}, {"IN-DEF", "OUT-DEF", "OUT-NOR", "MV-OUT", "MV-IN"}},
          {"search box: OUT-DEF", true, {}, {"OUT-DEF"}},
          {"search box: MV-OUT", true, {}, {"MV-OUT"}},
          {"customer's statement", false, {}, {}},
          {"business report", false, {}, {}},
          {"business report > period-end stock", false, {}, {}},
          {"business report > north room's stock", false, {}, {}},
          {"business report > default room's stock", false, {}, {}}}},
    };

    for (const User& user : users) {
        SCOPED_TRACE(user.name);
        logInAs(user.login);
        if (HasFatalFailure()) return;
        for (const Finding& f : user.findings) {
            SCOPED_TRACE(f.path);
            const Path* path = nullptr;
            for (const Path& p : paths)
                if (QLatin1String(p.name) == QLatin1String(f.path)) path = &p;
            ASSERT_TRUE(path);
            const bool walked = path->walk();
            const QString shown = walked ? screen() : QString();
            if (!f.open) {
                EXPECT_FALSE(walked) << "the path is offered: " << qPrintable(shown.left(300));
                continue;
            }
            ASSERT_TRUE(walked) << "the path is closed";
            // The page's title names what the user typed into a search;
            // the rest of the paper is what the list printed.
            ComPtr<IElement> titled = query<IElement>(window->GetHistory()->GetCurrent());
            const QString file = exported();
            const QString paper = printed().remove(titled ? titled->GetCaption() : QString());
            for (const QString& own : f.own) {
                EXPECT_TRUE(shown.contains(own)) << qPrintable(own) << " not shown in " << qPrintable(shown.left(600));
                EXPECT_TRUE(inSheet(file, own)) << qPrintable(own) << " not exported in " << qPrintable(file.right(1500));
            }
            if (!f.own.isEmpty()) {
                EXPECT_FALSE(paper.isEmpty()) << "nothing printed";
            }
            for (const QString& other : f.others) {
                EXPECT_FALSE(shown.contains(other)) << qPrintable(other) << " shown in " << qPrintable(shown.left(600));
                EXPECT_FALSE(inSheet(file, other)) << qPrintable(other) << " exported";
                EXPECT_FALSE(paper.contains(other)) << qPrintable(other) << " printed";
            }
        }
    }
}

// The north clerk's commands on the transfers between the north room and
// the default room, each opened from its row's menu in the list of
// transfers: void and recheck from the window's command menu, recheck from
// the tool bar. Each is refused aloud; the transfer keeps its status and
// the default room its stock.
TEST_P(RightsPaths, TheCommandsOfATransferOutsideTheRangeAreRefused)
{
    open(Admin());
    makeTheBook();
    if (HasFatalFailure()) return;
    logInAs(LoginAnswers::Answer({QStringLiteral("beiku"), QStringLiteral("pw")}));
    const auto status = [&](const char* sn) {
        return conn->QueryValue(Format(QStringLiteral("select Status from V_MoveWare where SN='%s'"), {QString::fromLatin1(sn)}))
            .toInt();
    };
    const Currency before = goodsbook::stock(conn.get(), kWare, kBuiltInStoreRoomIID);
    struct Command {
        const char* name;
        std::function<bool()> run;  // false when the command is not offered
    };
    const Command commands[] = {
        {"command menu: 作废(&D)", [this] { return ChooseFromCommandMenu(*window, QStringLiteral("作废(&D)")); }},
        {"command menu: 复核(&K)", [this] { return ChooseFromCommandMenu(*window, QStringLiteral("复核(&K)")); }},
        {"tool bar: 复核",
         [this] {
             window->UpdateActions();
             if (!window->Action(QStringLiteral("acRecheck"))->isEnabled()) return false;
             clickButton("acRecheck");
             return true;
         }},
    };
    int refused = 0;
    for (const char* sn : {"MV-OUT", "MV-IN"})
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(sn) + " " + command.name);
            ASSERT_TRUE(node(QStringLiteral("配件调拨单")));
            ASSERT_TRUE(link(QStringLiteral("所有配件调拨单")));
            TCellView* view = list();
            ASSERT_TRUE(view);
            const int row = RowWithText(view, QString::fromLatin1(sn));
            ASSERT_GE(row, 0) << "the transfer touches the north room: it is listed";
            ChooseFromRowMenu(view, row, QStringLiteral("打开(&O)"));
            ComPtr<IVoucherElement> shown = query<IVoucherElement>(window->GetHistory()->GetCurrent());
            ASSERT_TRUE(shown && shown->GetSN() == QLatin1String(sn)) << "the row's menu opened no voucher";
            const int asked = boxes.count();
            boxes.answer(IDYES);
            if (command.run()) {
                ++refused;
                ASSERT_GT(boxes.count(), asked) << "refused in silence";
                EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("无权"))) << qPrintable(boxes.last().text);
            }
            EXPECT_EQ(status(sn), kVoucherPosted);
            EXPECT_EQ(goodsbook::stock(conn.get(), kWare, kBuiltInStoreRoomIID), before);
        }
    EXPECT_GE(refused, 4) << "the commands were not offered to refuse";
}

// Both sales are settled in cash. The customer's statement lists the
// receipts of every room; on the receipt's page the sale it settles is a
// link for the administrator, who opens it with a click, and for the north
// clerk where the sale is the north room's; the default room's sale is only
// its number, and nothing of it (its amount) opens.
TEST_P(RightsPaths, AOneRoomClerkOpensNoSaleOfAnotherRoomFromAReceipt)
{
    open(Admin());
    makeTheBook();
    if (HasFatalFailure()) return;
    ComPtr<ISqlAccountBookElement> book = window->GetAccountBook();
    QMap<QString, QString> receipts;  // the sale's number -> its receipt's
    for (const char* sale : {"OUT-DEF", "OUT-NOR"}) {
        const QString sn = QString::fromLatin1(sale);
        ComPtr<TOutStoreRoomElement> v(new TOutStoreRoomElement);
        v->SetAccountBook(book.get());
        v->SetID(StringToGUID(conn->QueryValue(QStringLiteral("select IID from V_OutStoreRoom where SN='%1'").arg(sn)).toString()));
        ASSERT_EQ(v->GetSynchronization()->Synchronize(0, nullptr), 0);
        ASSERT_EQ(v->SettleInCash(cur("20"), QStringLiteral("现付"), true), 0) << sale;
        receipts[sn] = conn->QueryValue("select SN from V_WareReceiveMoney where VSourceIID=" + conn->GuidToSQL(v->GetID()))
                           .toString();
        ASSERT_FALSE(receipts[sn].isEmpty());
        v->SetAccountBook(nullptr);
    }
    const struct {
        const char* name;
        LoginAnswers::Answer login;
        QStringList opened;  // the sales the receipts' links open
    } users[] = {
        {"administrator", Admin(), {"OUT-DEF", "OUT-NOR"}},
        {"north clerk", LoginAnswers::Answer({QStringLiteral("beiku"), QStringLiteral("pw")}), {"OUT-NOR"}},
    };
    for (const auto& u : users) {
        SCOPED_TRACE(u.name);
        logInAs(u.login);
        if (HasFatalFailure()) return;
        for (const QString& sale : {QStringLiteral("OUT-DEF"), QStringLiteral("OUT-NOR")}) {
            SCOPED_TRACE(sale.toStdString());
            ASSERT_TRUE(node(QStringLiteral("客户")) && enterRow(QStringLiteral("东方机械")) && link(QStringLiteral("往来对账")));
            ASSERT_TRUE(enterRow(receipts[sale])) << "the statement lists the receipt";
            ComPtr<IVoucherElement> receipt = query<IVoucherElement>(window->GetHistory()->GetCurrent());
            ASSERT_TRUE(receipt && receipt->GetSN() == receipts[sale]);
            EXPECT_TRUE(screen().contains(sale)) << "the receipt names the sale";
            const int asked = boxes.count();
            const bool opens = u.opened.contains(sale);
            EXPECT_EQ(link(sale), opens);
            ComPtr<IVoucherElement> shown = query<IVoucherElement>(window->GetHistory()->GetCurrent());
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->GetSN(), opens ? sale : receipts[sale]);
            if (!opens) {
                EXPECT_EQ(boxes.count(), asked);
                EXPECT_FALSE(screen().contains(QStringLiteral("222.22")));
            }
        }
    }
}

// For every guarded kind of the catalogue, a user who holds every right but
// that kind's group, logged in through the dialog: the navigator has no
// node of the kind, the home page no link to it, the task bar no button and
// the window no shortcut to make one; the administrator finds each of them
// there.
TEST_P(RightsPaths, AUserWithoutAKindsGroupFindsNoNodeLinkOrButtonOfIt)
{
    open(Admin());
    struct Offered {
        bool node = false, link = false, button = false;
        bool any() const { return node || link || button; }
    };
    const auto offered = [this](const TKindRow& row) {
        const QString caption = QString::fromUtf8(row.Caption);
        Offered o;
        window->ShowTaskBar(0);
        if (auto* tree = window->findChild<TFolderView*>()) {
            tree->expandAll();
            o.node = !tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
        }
        home();
        if (auto* html = dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage()))
            for (QTextBlock b = html->EmbedWB->document()->begin(); b.isValid(); b = b.next())
                for (auto it = b.begin(); !it.atEnd(); ++it)
                    o.link = o.link || (it.fragment().charFormat().isAnchor() && it.fragment().text().trimmed() == caption);
        if (row.TaskAction) {
            window->ShowTaskBar(2);
            const QString action = QLatin1String(row.TaskAction);
            o.button = window->findChild<QPushButton*>(action) || window->findChild<QShortcut*>(action);
        }
        return o;
    };
    QList<std::pair<const TKindRow*, Offered>> kinds;
    for (const TKindRow& row : KindRows()) {
        if (!row.Built || row.RightSlot < 0 || row.AlwaysShown || !row.ManagerClass || !*row.Caption) continue;
        const Offered admin = offered(row);
        if (admin.any()) kinds << std::make_pair(&row, admin);
    }
    EXPECT_GE(kinds.size(), 10) << "the administrator finds few kinds";
    int n = 0;
    for (const auto& [row, admin] : kinds) {
        SCOPED_TRACE(row->Caption);
        const QString name = QStringLiteral("no%1").arg(++n);
        QList<std::pair<TGUID, int>> rights;
        for (const TRightGroupSpec& g : ZelvoRightGroups())
            if (g.Kind != row->ID) rights << std::make_pair(g.Kind, int((1u << g.RightNames.size()) - 1));
        account(name, rights);
        logInAs(LoginAnswers::Answer({name, QStringLiteral("pw")}));
        if (HasFatalFailure()) return;
        const Offered user = offered(*row);
        EXPECT_FALSE(user.node) << "in the navigator";
        EXPECT_FALSE(user.link) << "on the home page";
        EXPECT_FALSE(user.button) << "on the task bar";
    }
}

}  // namespace RightsPathsWindowTestFile
