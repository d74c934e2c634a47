// The clerk's day in the real main window, under the sanitizer build: a
// log-in, the basic data, an import chosen from a list's own menu, every
// kind's page with each of its page commands chosen once from the command
// menu, the inquiries and the month-end closing among them; and every link
// cell of every list: each node of the navigator is clicked, each list its
// page links to is opened (and each list one of those lists' link cells
// opens), and on the first row of every list with rows each link and
// button cell is clicked as a person clicks it. A click opens its target, or
// a box says why not; nothing reaches the event guard, and the program
// lives. A list, kind or command added later is covered here without a line
// of this file changing (the kind consistency test holds every kind's link
// columns to naming their list).

#include <iostream>

#include <QMenu>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>

#include "basic/DialogScript.h"
#include "basic/ImportWizardScript.h"
#include "basic/cust/CustElement.h"
#include "basic/department/Department.h"
#include "basic/provider/ProviderElement.h"
#include "basic/ware/WareElement.h"
#include "controls/CellView/CellView.h"
#include "core/CellValues.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "data/VoucherKind.h"
#include "ui/EventGuardLog.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/WindowClicks.h"

namespace ClerkDayWindowTestFile {

using namespace uitest;

namespace {

// How a list is reached from the navigator: its node, a link of the node's
// page, link cells of the first row of the lists on the way.
struct TStep {
    enum { Node, PageLink, Cell } kind;
    QString text;
    int column = -1;
};
using TPath = QList<TStep>;

QString describe(const TPath& path)
{
    QStringList parts;
    for (const TStep& s : path) parts << (s.kind == TStep::Cell ? QStringLiteral("cell %1").arg(s.column) : s.text);
    return parts.join(QStringLiteral(" > "));
}

// Any modal form a click opens is closed again at once.
class ModalCloser {
public:
    ModalCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) return;
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            else modal->close();
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};

class ClerkDay : public LoggedInBookWindow {
protected:
    void SetUp() override
    {
        LoggedInBookWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A few rows of the basic data; the department with a contact.
        const TGUID department = TGUID::create();
        const QStringList rows{
            Format(QStringLiteral("insert into ECust(IID,PathIID,SerialCode,CustName) values (%s,%s,'K1','东方机械')"),
                   {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(kCustKindIID)}),
            Format(QStringLiteral("insert into EProvider(IID,PathIID,SerialCode,ProviderName) values (%s,%s,'P1','南方配件')"),
                   {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(kProviderKindIID)}),
            Format(QStringLiteral("insert into EWare(IID,PathIID,SerialCode,WareName,UnitName) values (%s,%s,'LX-01','机油滤芯','件')"),
                   {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(kWaresIID)}),
            Format(QStringLiteral("insert into EDepartment(IID,PathIID,DepartmentSN,DepartmentName) values (%s,%s,'01','维修部')"),
                   {conn->GuidToSQL(department), conn->GuidToSQL(kDepartmentKindIID)}),
            Format(QStringLiteral("insert into ELinkMan(IID,SN,LinkName,Organ_IID,OrganType) values (%s,'L1','王师傅',%s,101)"),
                   {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(department)})};
        for (const QString& sql : rows) ASSERT_EQ(conn->Execute(sql), S_OK) << qPrintable(sql);
    }

    QStringList navigatorNodes()
    {
        window->ShowTaskBar(0);
        auto* tree = window->findChild<TFolderView*>();
        QStringList nodes;
        if (!tree) return nodes;
        tree->expandAll();
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (!nodes.contains((*it)->text(0))) nodes << (*it)->text(0);
        return nodes;
    }

    // The navigator's node of that caption clicked; false when a command
    // of the day took it away (a folder deleted).
    bool clickNode(const QString& caption) { return ClickNavigatorNodeIfShown(*window, caption); }

    // The page's links inside the program, by their texts.
    static QStringList pageLinks(QTextBrowser* browser)
    {
        QStringList links;
        for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                const QString href = f.charFormat().anchorHref();
                const QString text = f.text().trimmed();
                const bool outside = href.startsWith(QLatin1String("http")) || href.startsWith(QLatin1String("mailto:"));
                if (f.charFormat().isAnchor() && !outside && !href.isEmpty() && !text.isEmpty() && !links.contains(text))
                    links << text;
            }
        return links;
    }

    TCellView* shownList()
    {
        auto* page = dynamic_cast<TFrmViewPage_CellView*>(window->GetCurrentViewPage());
        return page ? page->LView : nullptr;
    }

    // Walks the path from the navigator; false when a step finds nothing.
    bool replay(const TPath& path)
    {
        for (const TStep& s : path) {
            if (s.kind == TStep::Node) {
                if (!clickNode(s.text)) return false;
            } else if (s.kind == TStep::PageLink) {
                auto* html = dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage());
                if (!html) return false;
                ClickLink(html->EmbedWB, s.text);
            } else {
                TCellView* view = shownList();
                if (!view || view->GetItemCount() == 0) return false;
                ClickCellText(view, s.column, 0);
            }
            QApplication::processEvents();
        }
        return true;
    }

    // The list the path shows: every link cell of its first row clicked,
    // and the lists they open walked in turn.
    void walkList(const TPath& path)
    {
        TCellView* view = shownList();
        if (!view) return;
        ComPtr<ICellSet> set = view->GetCellSet();
        const QString caption = set->GetCaption();
        if (m_lists.contains(caption)) return;
        m_lists.insert(caption);
        if (view->GetItemCount() == 0) return;
        ++m_withRows;
        const int columns = view->model()->columnCount();
        for (int c = 1; c < columns; ++c) {
            view = shownList();
            if (!view || view->GetCellSet()->GetCaption() != caption) {
                if (!replay(path)) return;
                view = shownList();
                if (!view) return;
            }
            if (!(view->GetCellSet()->GetCellFlags(c, 0) & CellFlags::Link)) continue;
            SCOPED_TRACE(qPrintable(describe(path) + QStringLiteral(" > cell %1").arg(c)));
            ++m_clicked;
            ComPtr<IInterface> before = window->GetHistory()->GetCurrent();
            const int asked = boxes.count();
            ClickCellText(view, c, 0);
            ASSERT_TRUE(window->isVisible());
            const bool opened = window->GetHistory()->GetCurrent().get() != before.get();
            EXPECT_TRUE(opened || boxes.count() > asked) << "the click opened nothing and said nothing";
            if (boxes.count() > asked) {
                m_told << boxes.last().text;
                // Only the book's refusal, never a list's fault.
                EXPECT_FALSE(boxes.last().text.contains(QStringLiteral("没有可打开的内容"))) << qPrintable(boxes.last().text);
            }
            if (opened && path.size() < 4) {
                TPath deeper = path;
                deeper << TStep{TStep::Cell, QString(), c};
                walkList(deeper);
            }
        }
    }

    // The enabled commands the window's command menu offers for what it
    // shows now.
    QStringList commandCaptions()
    {
        emit window->ppmCmd->aboutToShow();
        QStringList captions;
        for (QAction* a : window->ppmCmd->actions())
            if (!a->isSeparator() && !a->menu() && a->isEnabled() && !a->text().isEmpty() && !captions.contains(a->text()))
                captions << a->text();
        return captions;
    }
    // The command chosen by mouse in the popped-up command menu; false when
    // the menu no longer offers it.
    bool chooseCommand(const QString& caption) { return ChooseFromCommandMenu(*window, caption); }

    QSet<QString> m_lists;
    int m_withRows = 0;
    int m_clicked = 0;
    QStringList m_told;
};

TEST_P(ClerkDay, EveryLinkCellOfEveryListTheNavigatorOpensOpensItsTargetOrSaysWhy)
{
    open(Admin());
    ModalCloser closer;
    EventGuardLog log;
    const QStringList nodes = navigatorNodes();
    ASSERT_FALSE(nodes.isEmpty());
    for (const QString& node : nodes) {
        const TPath path{TStep{TStep::Node, node}};
        if (!replay(path)) continue;
        if (shownList()) {
            walkList(path);
            continue;
        }
        auto* html = dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage());
        if (!html) continue;
        for (const QString& link : pageLinks(html->EmbedWB)) {
            TPath linked = path;
            linked << TStep{TStep::PageLink, link};
            if (!replay(linked)) continue;
            walkList(linked);
        }
    }
    // The department's head count opens its address book.
    EXPECT_TRUE(m_lists.contains(QStringLiteral("维修部 通讯录明细"))) << qPrintable(QStringList(m_lists.values()).join(u'|'));
    EXPECT_TRUE(log.lines.isEmpty()) << qPrintable(log.lines.join(u'\n'));
    EXPECT_GE(m_withRows, 4);
    EXPECT_GE(m_clicked, 4);
    std::cout << "lists " << m_lists.size() << ", with rows " << m_withRows << ", link cells clicked " << m_clicked
              << ", refusals " << m_told.size() << std::endl;
}

// The day's page commands on one engine: they reach the book through the
// same statements the engine tests run on both, and the walk is long.
class ClerkDayOnOneBook : public ClerkDay {};

TEST_P(ClerkDayOnOneBook, EveryPageCommandOfEveryKindRunsOnceWithoutAFault)
{
    // A draft of every voucher kind, as a clerk leaves them during the day.
    int kinds = 0;
    for (const TVoucherKind* kind : VoucherKinds()) {
        if (kind->Table.isEmpty()) continue;
        ++kinds;
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into %s(IID,Status,SN,VrDate) values (%s,-1,%s,%s);"),
                                       {kind->Table, conn->GuidToSQL(TGUID::create()),
                                        conn->StrToSQL(QStringLiteral("D-%1").arg(kinds)), conn->DateTimeToSQL(Now())})),
                  S_OK)
            << qPrintable(kind->Table);
    }
    const TGUID folder = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECustFolder(IID,PathIID,FolderName) values (%s,%s,'导入客户')"),
                                   {conn->GuidToSQL(folder), conn->GuidToSQL(kCustKindIID)})),
              S_OK);
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("customers.xlsx"));
    ASSERT_TRUE(WriteCustomerSheet(xlsx, 20));

    open(Admin());
    EventGuardLog log;
    // The import, from the folder's command menu.
    {
        ASSERT_TRUE(ClickNavigatorNode(*window, QStringLiteral("导入客户")));
        DialogScriptOf<TFmBatchImportWizard> wizard({ImportAsProposed(xlsx, QStringLiteral("客户"))});
        ASSERT_TRUE(chooseCommand(QStringLiteral("批量数据导入...(&I)")));
        EXPECT_EQ(wizard.shown, 1);
        EXPECT_EQ(conn->QueryValue(Format(QStringLiteral("select Count(1) from ECust where PathIID=%s"),
                                          {conn->GuidToSQL(folder)}))
                      .toInt(),
                  20);
    }

    // Every node's page, and each command of its command menu chosen once;
    // a form a command opens is closed again, a question gets its default
    // answer.
    ModalCloser closer;
    int commands = 0;
    for (const QString& node : navigatorNodes()) {
        if (!replay({TStep{TStep::Node, node}})) continue;
        for (const QString& caption : commandCaptions()) {
            SCOPED_TRACE(qPrintable(node + QStringLiteral(" > ") + caption));
            if (!replay({TStep{TStep::Node, node}})) break;
            if (!chooseCommand(caption)) continue;
            ++commands;
            ASSERT_TRUE(window->isVisible());
            ASSERT_TRUE(window->GetAccountBook()) << "the book was closed";
        }
    }
    EXPECT_TRUE(log.lines.isEmpty()) << qPrintable(log.lines.join(u'\n'));
    EXPECT_GE(commands, kinds);
    std::cout << "page commands chosen " << commands << ", boxes " << boxes.count() << std::endl;
}

}  // namespace

ZELVO_ON_BOTH_ENGINES(ClerkDay);
INSTANTIATE_TEST_SUITE_P(Engines, ClerkDayOnOneBook, ::testing::Values(DbEngine::SQLite),
                         [](const ::testing::TestParamInfo<DbEngine>& info) { return engineLabel(info.param); });

}  // namespace ClerkDayWindowTestFile
