// A selection dialog whose list cannot be read, in the real main window on
// both engines: the clerk opens it on a voucher form as a clerk does (the
// counterpart's button, a name typed and Enter, a ware number typed in the
// grid and Enter) and is told that the list could not be read and why;
// nothing is picked and no dialog shows an empty list as if the book held
// nothing. A list that is merely empty opens as before, without a word.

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
#include "ui/WindowClicks.h"
#include "vouchers/goods/FmGoodsVoucher.h"

namespace SelectionReadFailureWindowTestFile {

using namespace uitest;

namespace {

// How the clerk opens the selection.
enum class Opening { OrganButton, TypedName, WareNumber };

struct Case {
    const char* name;
    const char* formButton;  // the task bar's button that opens the form
    Opening opening;
    const char* table;       // the kind's table
    const char* amountColumn;
    TGUID kind;
};

const Case kCases[] = {
    {"customer by the button", "acOutStoreRoom", Opening::OrganButton, "ECust", "InitReceiveAble", kCustKindIID},
    {"customer by its name and Enter", "acOutStoreRoom", Opening::TypedName, "ECust", "InitReceiveAble", kCustKindIID},
    {"provider by the button", "acInStoreRoom", Opening::OrganButton, "EProvider", "PayAble", kProviderKindIID},
    {"ware by a number typed in the grid", "acInStoreRoom", Opening::WareNumber, "EWare", "InPrice", kWaresIID},
};

class SelectionReadFailure : public LoggedInBookWindow {
protected:
    void SetUp() override
    {
        LoggedInBookWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The customers stand in a folder of their own beside the kind's
        // root: the root's list joins the folder's list to its records.
        const TGUID folder = TGUID::create();
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECustFolder(IID,PathIID,FolderName) values (%s,%s,'老客户')"),
                                       {conn->GuidToSQL(folder), conn->GuidToSQL(kCustKindIID)})),
                  S_OK);
        m_folders.insert(kCustKindIID.toString(), folder);
    }

    // Records of the kind, one in its root and one in its folder when it
    // has one; "坏" makes the read of the kind's list fail as an earlier
    // build's row did.
    void addRecords(const Case& c, bool breaking)
    {
        const QString nameColumn = QString::fromLatin1(c.table) == QStringLiteral("ECust")       ? QStringLiteral("CustName")
                                   : QString::fromLatin1(c.table) == QStringLiteral("EProvider") ? QStringLiteral("ProviderName")
                                                                                                 : QStringLiteral("WareName");
        const TGUID folder = m_folders.value(c.kind.toString(), c.kind);
        for (const TGUID& path : {c.kind, folder}) {
            ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into %s(IID,PathIID,Status,SerialCode,%s) values (%s,%s,0,'%s','东方%s')"),
                                           {QString::fromLatin1(c.table), nameColumn, conn->GuidToSQL(TGUID::create()),
                                            conn->GuidToSQL(path), QString::number(++m_serial), QString::number(m_serial)})),
                      S_OK);
        }
        if (breaking) breakRead(c);
    }
    void breakRead(const Case& c);

    // Keys go where the focus is, as they do for a person.
    static QWidget* focused()
    {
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

    // Opens the form, then the selection as the case says; answers whether
    // the form's box or its first goods line took a pick.
    bool openSelection(TFmMain& w, const Case& c)
    {
        auto* button = w.findChild<QPushButton*>(QString::fromLatin1(c.formButton));
        EXPECT_TRUE(button);
        if (!button) return false;
        bool picked = false;
        DialogScriptOf<TFmGoodsVoucher> script({[&](TFmGoodsVoucher* f) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(f));
            switch (c.opening) {
            case Opening::OrganButton: QTest::mouseClick(f->OrganButton, Qt::LeftButton); break;
            case Opening::TypedName:
                QTest::mouseClick(f->OrganEdit, Qt::LeftButton);
                type(QStringLiteral("东方"));
                QTest::keyClick(focused(), Qt::Key_Return);
                break;
            case Opening::WareNumber: {
                TAdvDrawGrid* g = f->DrawGrid1;
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(1, 1).center());
                type(QStringLiteral("zz"));
                QTest::keyClick(focused(), Qt::Key_Return);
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
            QTimer::singleShot(0, f, [f] { f->done(QDialog::Rejected); });
        }});
        boxes.answer(IDYES);  // a question as the form closes
        button->click();
        EXPECT_EQ(script.shown, 1);
        return picked;
    }

    QList<plat::ScriptedMessageBoxes::Question> readFailures() const
    {
        QList<plat::ScriptedMessageBoxes::Question> said;
        for (const auto& q : boxes.asked())
            if (q.caption == QStringLiteral("读取失败")) said << q;
        return said;
    }

    QHash<QString, TGUID> m_folders;
    int m_serial = 0;
};

void SelectionReadFailure::breakRead(const Case& c)
{
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update %s set %s=950000000000000 where SerialCode='%d'"),
                                   {QString::fromLatin1(c.table), QString::fromLatin1(c.amountColumn), m_serial})),
              S_OK);
}

// The dialog as a person answers it: the first record (not a folder)
// clicked, then Enter. The rows it showed are counted.
TSelectDialogRunner pickFirstRecord(int& shown, int& rowsShown)
{
    return [&shown, &rowsShown](TFmSelect& d) {
        ++shown;
        QTimer::singleShot(0, &d, [&d, &rowsShown] {
            TCellView* view = d.LView();
            rowsShown = view->GetItemCount();
            for (int r = 0; r < view->GetItemCount(); ++r)
                if (!Supports<ICellSet>(view->GetElementAt(r))) {
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowCell(view, r));
                    QTest::keyClick(view, Qt::Key_Return);
                    break;
                }
            if (d.isVisible()) d.done(QDialog::Rejected);
        });
        return d.exec();
    };
}

TEST_P(SelectionReadFailure, DISABLED_AListThatCannotBeReadSaysWhyAndNothingIsPicked)
{
    TFmMain& w = open(Admin());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        addRecords(c, true);
        int shown = 0, rows = -1;
        const TSelectDialogRunner previous = SetSelectDialogRunner(pickFirstRecord(shown, rows));
        const bool picked = openSelection(w, c);
        SetSelectDialogRunner(previous);
        EXPECT_FALSE(picked) << "a record was picked from a list that could not be read";
        EXPECT_EQ(shown, 0) << "the selection dialog showed " << rows << " rows as if the list were read";
        const auto said = readFailures();
        ASSERT_EQ(said.size(), 1) << "the clerk was not told (once) that the list could not be read";
        EXPECT_TRUE(said[0].text.contains(QStringLiteral("列表无法读取"))) << said[0].text.toStdString();
        EXPECT_TRUE(said[0].text.contains(QStringLiteral("原因: "))) << "no reason given: " << said[0].text.toStdString();
        // The row stays as the earlier build left it; the next kind starts clean.
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("delete from %s"), {QString::fromLatin1(c.table)})), S_OK);
    }
}

// The same kinds with records that read, and with none: the dialog opens and
// picks, or opens empty, without a word.
TEST_P(SelectionReadFailure, DISABLED_AReadableOrEmptyListOpensWithoutAWord)
{
    TFmMain& w = open(Admin());
    for (const bool empty : {true, false}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + (empty ? ", empty" : ", read"));
            boxes.clear();
            if (!empty) addRecords(c, false);
            int shown = 0, rows = -1;
            const TSelectDialogRunner previous = SetSelectDialogRunner(pickFirstRecord(shown, rows));
            const bool picked = openSelection(w, c);
            SetSelectDialogRunner(previous);
            EXPECT_TRUE(readFailures().isEmpty()) << readFailures().first().text.toStdString();
            EXPECT_EQ(shown, 1);
            if (!empty) {
                EXPECT_GT(rows, 0);
                EXPECT_TRUE(picked);
            } else {
                EXPECT_EQ(rows, 0);
            }
        }
    }
}

ZELVO_ON_BOTH_ENGINES(SelectionReadFailure);

}  // namespace

}  // namespace SelectionReadFailureWindowTestFile
