// A selection dialog whose list cannot be read, in the real main window on
// both engines: the clerk opens it on a voucher form as a clerk does (the
// counterpart's button, a name typed and Enter, a ware number typed in the
// grid and Enter, a folder entered in the dialog) and is told, in the
// program's words, that the list could not be read and why; nothing is
// picked and no dialog shows an empty list as if the book held nothing. The
// record that cannot be read is one an earlier build stored with an amount
// beyond what the program counts in, written straight into the table. A list
// that reads, or is merely empty, opens as before, without a word.

#include <QPushButton>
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
enum class Opening { OrganButton, TypedName, WareNumber };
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
    {"provider by the button", kProviders, Opening::OrganButton, Broken::Root, false},
    {"provider by the button, its folder entered", kProviders, Opening::OrganButton, Broken::Folder, true},
    {"ware by a number typed in the grid", kWares, Opening::WareNumber, Broken::Root, false},
    {"ware in a folder by a number typed in the grid", kWares, Opening::WareNumber, Broken::Folder, false},
};

// What an earlier build stored: beyond what the program counts in
// (±922,337,203,685,477.5807), so no row holding it can be read.
const QString kEarlierBuildsAmount = QStringLiteral("950000000000000");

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
            // Leaving the box as the form closes looks its text up again.
            shown = dialogs;
            boxes.answer(IDYES);  // a question as the form closes
            QTest::mouseClick(f->BtCancel, Qt::LeftButton);
            if (f->isVisible()) f->done(QDialog::Rejected);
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
        // A typed name that picked nothing is looked up again as Enter
        // moves on from its box: the clerk may be told twice.
        const auto said = readFailures();
        EXPECT_GE(said.size(), 1) << "the clerk was not told that the list could not be read";
        EXPECT_LE(said.size(), c.opening == Opening::TypedName ? 2 : 1);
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
            EXPECT_EQ(o.shown, c.opening == Opening::TypedName && empty ? 2 : 1);
            ASSERT_FALSE(o.rows.isEmpty());
            EXPECT_EQ(o.rows.last() > 0, !empty) << o.rows.last();
            EXPECT_EQ(o.picked, !empty);
        }
    }
}

ZELVO_ON_BOTH_ENGINES(SelectionReadFailure);

}  // namespace

}  // namespace SelectionReadFailureWindowTestFile
