// A selection dialog whose list cannot be read, in the real main window on
// both engines: the clerk opens it on a voucher form as a clerk does (the
// counterpart's button, a name typed and Enter, a ware number typed in the
// grid and Enter, a folder entered in the dialog) and is told, in the
// program's words, that the list could not be read and why; nothing is
// picked and no dialog shows an empty list as if the book held nothing. The
// record that cannot be read is one an earlier build stored with an amount
// beyond what the program counts in, written straight into the table. A list
// that reads, or is merely empty, opens as before, without a word.

#include <iterator>

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QTimer>

#include "basic/DialogScript.h"
#include "basic/cust/CustElement.h"
#include "basic/provider/ProviderElement.h"
#include "basic/ware/WareElement.h"
#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/CellView/CellView.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "controls/FmSelect/FmSelect.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "product/GoodsInterfaces.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/TypeKeys.h"
#include "ui/WindowClicks.h"
#include "vouchers/goods/FmGoodsVoucher.h"

namespace SelectionReadFailureWindowTestFile {

using namespace uitest;

namespace {

// How the clerk opens the selection.
// A name typed and Enter, then Tab: the clerk moves on from the box.
enum class Opening { OrganButton, TypedName, TypedNameThenTab, WareNumber };
// Where the record that cannot be read stands: in the kind's root, or in
// the folder below it (which the clerk enters in the dialog, or a search
// reads).
enum class Broken { None, Root, Folder };

struct Kind {
    const char* formButton;  // the task bar's button that opens the form
    const char* table;
    const char* folderTable;
    const char* nameColumn;
    const char* amountColumn;
    TGUID root;
};

const Kind kCustomers{"acOutStoreRoom", "ECust", "ECustFolder", "CustName", "InitReceiveAble", kCustKindIID};
const Kind kProviders{"acInStoreRoom", "EProvider", "EProviderFolder", "ProviderName", "PayAble", kProviderKindIID};
const Kind kWares{"acInStoreRoom", "EWare", "EWareFolder", "WareName", "InPrice", kWaresIID};

struct Case {
    const char* name;
    const Kind& kind;
    Opening opening;
    Broken broken;
    bool entersFolder;  // the clerk walks into the folder in the dialog
};

// The places a list that cannot be read is met. A search by a typed name
// reads the root's records and the folder's: either failing fails it.
const Case kCases[] = {
    {"customer by the button", kCustomers, Opening::OrganButton, Broken::Root, false},
    {"customer by the button, its folder entered", kCustomers, Opening::OrganButton, Broken::Folder, true},
    {"customer by its name and Enter", kCustomers, Opening::TypedName, Broken::Root, false},
    {"customer in a folder by its name and Enter", kCustomers, Opening::TypedName, Broken::Folder, false},
    {"customer by its name, Enter, then on with Tab", kCustomers, Opening::TypedNameThenTab, Broken::Root, false},
    {"provider by the button", kProviders, Opening::OrganButton, Broken::Root, false},
    {"provider by the button, its folder entered", kProviders, Opening::OrganButton, Broken::Folder, true},
    {"ware by a number typed in the grid", kWares, Opening::WareNumber, Broken::Root, false},
    {"ware in a folder by a number typed in the grid", kWares, Opening::WareNumber, Broken::Folder, false},
};

// What an earlier build stored: beyond what the program counts in
// (±922,337,203,685,477.5807), so no row holding it can be read.
const QString kEarlierBuildsAmount = QStringLiteral("950000000000000");

// The voucher tables a search by number reads.
const char* const kVoucherTables[] = {"V_InStoreRoom", "V_OutStoreRoom"};

class SelectionReadFailure : public LoggedInBookWindow {
protected:
    QString g(const TGUID& id) { return conn->GuidToSQL(id); }
    void run(const QString& sql) { ASSERT_EQ(conn->Execute(sql), S_OK) << qPrintable(sql); }

    // The kind's records: one in its root and one in a folder below it,
    // both named "东方…", and the one that cannot be read where the case
    // puts it.
    void addRecords(const Case& c)
    {
        const Kind& k = c.kind;
        const TGUID folder = TGUID::create();
        run(Format(QStringLiteral("insert into %s(IID,PathIID,FolderName) values (%s,%s,'老客户')"),
                   {QString::fromLatin1(k.folderTable), g(folder), g(k.root)}));
        const auto add = [&](const TGUID& path, const QString& amount) {
            ++m_serial;
            run(Format(QStringLiteral("insert into %s(IID,PathIID,Status,SerialCode,%s,%s) values (%s,%s,0,'S%d','东方%d',%s)"),
                       {QString::fromLatin1(k.table), QString::fromLatin1(k.nameColumn), QString::fromLatin1(k.amountColumn),
                        g(TGUID::create()), g(path), m_serial, m_serial, amount}));
        };
        add(k.root, QStringLiteral("10"));
        add(folder, QStringLiteral("10"));
        if (c.broken != Broken::None) add(c.broken == Broken::Root ? k.root : folder, kEarlierBuildsAmount);
    }

    // A window of its own for each case: the lists it read are the book's
    // as the case left it, not what an earlier case's window keeps.
    void openWindow()
    {
        window.reset();
        open(Admin());
    }

    // Opens the form, then the selection as the case says; answers whether
    // the form's box or its first goods line took a pick, and how many
    // selection dialogs (of the runner's count) the selection showed.
    bool openSelection(const Case& c, const int& dialogs, int& shown)
    {
        bool picked = false;
        DialogScriptOf<TFmGoodsVoucher> script({[&](TFmGoodsVoucher* f) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(f));
            switch (c.opening) {
            case Opening::OrganButton: QTest::mouseClick(f->OrganButton, Qt::LeftButton); break;
            case Opening::TypedName: PickByName(f->OrganEdit, QStringLiteral("东方")); break;
            case Opening::TypedNameThenTab:
                PickByName(f->OrganEdit, QStringLiteral("东方"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                break;
            case Opening::WareNumber: {
                TAdvDrawGrid* grid = f->DrawGrid1;
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 1).center());
                TypeKeys(QApplication::focusWidget(), QStringLiteral("zz"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                break;
            }
            }
            QApplication::processEvents();
            if (c.opening == Opening::WareNumber) {
                ComPtr<IRowSet> set = f->DrawGrid1->RowSet();
                ComPtr<IWareRow> line = set && set->GetItems()->Count() > 0 ? query<IWareRow>(set->GetRow(0)) : nullptr;
                picked = line && line->GetWare();
            } else {
                picked = f->OrganEdit->HasElement();
            }
            boxes.answer(IDYES);  // a question as the form closes
            QTest::mouseClick(f->BtCancel, Qt::LeftButton);
            if (f->isVisible()) f->done(QDialog::Rejected);
            // Leaving the box, as the form closes, does not look a text up
            // again that Enter looked up.
            shown = dialogs;
        }});
        EXPECT_TRUE(ClickTaskButton(*window, c.kind.formButton));
        EXPECT_EQ(script.shown, 1) << "the form did not open";
        return picked;
    }

    // What a case came to: whether a record was picked, how many selection
    // dialogs showed while the form was open, and the rows each list showed.
    struct Outcome {
        bool picked = false;
        int shown = 0;
        QList<int> rows;
    };
    // The case's records (none when empty) in the book, a window of its
    // own, the selection opened and answered as a person does; afterwards
    // the book holds none of the kind's records again.
    Outcome tryCase(const Case& c, bool empty);

    QList<plat::ScriptedMessageBoxes::Question> readFailures() const
    {
        QList<plat::ScriptedMessageBoxes::Question> said;
        for (const auto& q : boxes.asked())
            if (q.caption == QStringLiteral("读取失败")) said << q;
        return said;
    }

    // A voucher numbered "东方" in each table the search by number reads, and,
    // when broken, one more of the number in the last of them, of an amount
    // an earlier build stored: a list read before the failing one holds a
    // hit, which must not be shown as all there is.
    void addVouchers(bool broken)
    {
        const auto add = [&](const char* table, const QString& amount) {
            run(Format(QStringLiteral("insert into %s(IID,Status,SN,VrDate,WareAmount) values (%s,1,'东方',%s,%s)"),
                       {QString::fromLatin1(table), g(TGUID::create()), conn->DateTimeToSQL(Now()), amount}));
        };
        for (const char* table : kVoucherTables) add(table, QStringLiteral("10"));
        if (broken) add(kVoucherTables[std::size(kVoucherTables) - 1], kEarlierBuildsAmount);
    }

    int m_serial = 0;
};

// The dialog as a person answers it: the folder's row entered with a click
// and Enter when the case says so, then the first record (not a folder)
// clicked and Enter. The rows each list showed are noted.
TSelectDialogRunner answerDialog(const Case& c, int& shown, QList<int>& rowsShown)
{
    return [&c, &shown, &rowsShown](TFmSelect& d) {
        ++shown;
        QTimer::singleShot(0, &d, [&c, &d, &rowsShown] {
            TCellView* view = d.LView();
            const auto enterRow = [view](int row) {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowCell(view, row));
                QTest::keyClick(view, Qt::Key_Return);
            };
            rowsShown << view->GetItemCount();
            if (c.entersFolder) {
                const int folder = RowWithText(view, QStringLiteral("老客户"));
                EXPECT_GE(folder, 0) << "no folder offered";
                if (folder >= 0) enterRow(folder);
                rowsShown << view->GetItemCount();
            }
            for (int r = 0; d.isVisible() && r < view->GetItemCount(); ++r)
                if (!Supports<ICellSet>(view->GetElementAt(r))) {
                    enterRow(r);
                    break;
                }
            if (d.isVisible()) d.done(QDialog::Rejected);
        });
        return d.exec();
    };
}

SelectionReadFailure::Outcome SelectionReadFailure::tryCase(const Case& c, bool empty)
{
    Outcome o;
    if (!empty) addRecords(c);
    openWindow();
    boxes.clear();
    int dialogs = 0;
    const TSelectDialogRunner previous = SetSelectDialogRunner(answerDialog(c, dialogs, o.rows));
    o.picked = openSelection(c, dialogs, o.shown);
    SetSelectDialogRunner(previous);
    run(Format(QStringLiteral("delete from %s"), {QString::fromLatin1(c.kind.table)}));
    run(Format(QStringLiteral("delete from %s"), {QString::fromLatin1(c.kind.folderTable)}));
    return o;
}

TEST_P(SelectionReadFailure, AListThatCannotBeReadSaysWhyInTheProgramsWordsAndNothingIsPicked)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Outcome o = tryCase(c, false);
        EXPECT_FALSE(o.picked) << "a record was picked from a list that could not be read";
        // Entering the folder is done in the dialog the root's list opened.
        EXPECT_EQ(o.shown, c.entersFolder ? 1 : 0) << "the selection dialog showed a list as if it were read";
        // A typed name that picked nothing is looked up once, however the
        // clerk moves on from its box: one look-up, one message.
        const auto said = readFailures();
        EXPECT_EQ(said.size(), 1) << "the clerk was not told once that the list could not be read";
        for (const auto& q : said) {
            const std::string text = q.text.toStdString();
            EXPECT_TRUE(q.text.contains(QStringLiteral(" 列表无法读取, 无法从中选择。"))) << text;
            EXPECT_TRUE(q.text.contains(QStringLiteral("原因: "))) << "no reason given: " << text;
            // The reason in the program's words, naming the amount's range.
            EXPECT_TRUE(q.text.contains(QStringLiteral("超出金额范围"))) << text;
            for (const char* english : {"overflow", "Overflow", "variant", "Currency"})
                EXPECT_FALSE(q.text.contains(QLatin1String(english))) << text;
        }
    }
}

// The same places with records that read, and with none: the dialog opens
// and picks, or opens empty, without a word.
TEST_P(SelectionReadFailure, AReadableOrEmptyListOpensWithoutAWord)
{
    for (const bool empty : {true, false}) {
        for (const Case& read : kCases) {
            // Empty, a folder cannot be entered; a typed name finds one of
            // the two records and the dialog offers both.
            const Case c{read.name, read.kind, read.opening, Broken::None, read.entersFolder && !empty};
            SCOPED_TRACE(std::string(c.name) + (empty ? ", empty" : ", read"));
            const Outcome o = tryCase(c, empty);
            EXPECT_TRUE(readFailures().isEmpty()) << readFailures().first().text.toStdString();
            EXPECT_EQ(o.shown, 1) << "the selection was opened again for a text already looked up";
            ASSERT_FALSE(o.rows.isEmpty());
            EXPECT_EQ(o.rows.last() > 0, !empty) << o.rows.last();
            EXPECT_EQ(o.picked, !empty);
        }
    }
}

// The main window's search box over the same lists, and over the vouchers
// by their number: the clerk types a name or a number and searches with
// Enter, the button or a mode of its menu. The clerk is told that a list
// cannot be read, and why, and no hits are shown as if they were all there
// are; a list that reads shows its hits without a word.
enum class SearchBy { Enter, Button, ModeMenu };
struct SearchCase {
    const char* name;
    const Kind* kind;  // null: the vouchers, searched by their number
    const char* mode;  // the search button's menu item of the kind
    SearchBy by;
    Broken broken;
    // The name the message gives the unread list; null: not checked here.
    const char* listName = nullptr;
};
const SearchCase kSearchCases[] = {
    {"wares by Enter", &kWares, "配件", SearchBy::Enter, Broken::Root},
    {"wares in a folder by the button", &kWares, "配件", SearchBy::Button, Broken::Folder},
    {"customers by the mode's menu item", &kCustomers, "客户", SearchBy::ModeMenu, Broken::Root},
    {"customers in a folder by the mode's menu item", &kCustomers, "客户", SearchBy::ModeMenu, Broken::Folder},
    {"vouchers by their number and Enter", nullptr, "通过单据编号搜索", SearchBy::Enter, Broken::Root, "配件出库单"},
    {"vouchers by their number and the mode's menu item", nullptr, "通过单据编号搜索", SearchBy::ModeMenu, Broken::Root,
     "配件出库单"},
};

// The search button's menu opened and the item clicked, as a clerk does:
// picking a mode searches at once.
void clickSearchMode(TFmMain& w, const QString& caption)
{
    QMenu* menu = w.ppmSearch;
    menu->popup(w.btSearch->mapToGlobal(QPoint(0, w.btSearch->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    for (QAction* a : menu->actions())
        if (a->text() == caption) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            QApplication::processEvents();
            return;
        }
    menu->close();
    FAIL() << "no search mode " << caption.toStdString();
}

TEST_P(SelectionReadFailure, TheSearchBoxTellsWhyAListCannotBeReadAndShowsNoHits)
{
    for (const bool readable : {false, true}) {
        for (const SearchCase& s : kSearchCases) {
            SCOPED_TRACE(std::string(s.name) + (readable ? ", read" : ", unreadable"));
            if (s.kind) addRecords({s.name, *s.kind, Opening::OrganButton, readable ? Broken::None : s.broken, false});
            else addVouchers(!readable);
            openWindow();
            TFmMain& w = *window;
            boxes.clear();
            const ComPtr<IInterface> before = w.GetHistory()->GetCurrent();
            // The mode picked with the box still empty searches nothing (a
            // balloon asks for the text); then the name is typed.
            if (s.by != SearchBy::ModeMenu) clickSearchMode(w, QString::fromUtf8(s.mode));
            TypeInto(w.ESearchWord, QStringLiteral("东方"));
            switch (s.by) {
            case SearchBy::Enter: QTest::keyClick(w.ESearchWord, Qt::Key_Return); break;
            case SearchBy::Button:
                QTest::mouseClick(w.btSearch, Qt::LeftButton, {}, QPoint(4, w.btSearch->height() / 2));
                break;
            case SearchBy::ModeMenu: clickSearchMode(w, QString::fromUtf8(s.mode)); break;
            }
            QApplication::processEvents();
            const ComPtr<IElement> shown = query<IElement>(w.GetHistory()->GetCurrent());
            const QString hitsCaption = QString::fromUtf8(s.mode) + QStringLiteral(" (东方)");
            const auto said = readFailures();
            if (readable) {
                EXPECT_TRUE(said.isEmpty()) << said.first().text.toStdString();
                ASSERT_TRUE(shown);
                EXPECT_EQ(shown->GetCaption(), hitsCaption);
                const ComPtr<ICollection> hits = query<ICollection>(shown);
                ASSERT_TRUE(hits);
                EXPECT_EQ(hits->GetItems()->Count(), 2);
            } else {
                EXPECT_TRUE(SameObject(before.get(), w.GetHistory()->GetCurrent().get()))
                    << "a page was shown: " << (shown ? shown->GetCaption().toStdString() : std::string("?"));
                ASSERT_EQ(said.size(), 1) << "the clerk was not told once that the list could not be read";
                const std::string text = said.first().text.toStdString();
                EXPECT_TRUE(said.first().text.contains(QStringLiteral(" 列表无法读取, 无法在其中搜索。"))) << text;
                if (s.listName) {
                    EXPECT_TRUE(said.first().text.startsWith(QString::fromUtf8(s.listName) +
                                                             QStringLiteral(" 列表无法读取, ")))
                        << "the unread list is not named: " << text;
                }
                EXPECT_TRUE(said.first().text.contains(QStringLiteral("原因: "))) << "no reason given: " << text;
                EXPECT_TRUE(said.first().text.contains(QStringLiteral("超出金额范围"))) << text;
            }
            EXPECT_EQ(w.ESearchWord->text(), QStringLiteral("东方")) << "the typed text was lost";
            window.reset();
            if (s.kind) {
                run(Format(QStringLiteral("delete from %s"), {QString::fromLatin1(s.kind->table)}));
                run(Format(QStringLiteral("delete from %s"), {QString::fromLatin1(s.kind->folderTable)}));
            } else {
                for (const char* table : kVoucherTables)
                    run(Format(QStringLiteral("delete from %s"), {QString::fromLatin1(table)}));
            }
        }
    }
}

ZELVO_ON_BOTH_ENGINES(SelectionReadFailure);

}  // namespace

}  // namespace SelectionReadFailureWindowTestFile
