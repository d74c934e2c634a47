// The kind catalogue in the real main window: every built kind with a
// make-voucher button on the task bar opens its entry form when the button
// is clicked, as a user does it; a new catalogue row is covered here
// without a line of this file changing.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "ZelvoKinds.h"
#include "interfaces/KindCatalogue.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_Html.h"
#include "support/Waiting.h"

namespace KindWindowTestFile {

using namespace uitest;

namespace {

class KindWindow : public MainWindowFixture {
protected:
    KindWindow() { RegisterZelvoKinds(); }
};

// The modal form that shows while the click runs: its class, then closed.
class ModalCatcher {
public:
    ModalCatcher()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) return;
            caught << QString::fromLatin1(modal->metaObject()->className());
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            else modal->close();
        });
        m_timer.start(20);
    }
    QStringList caught;

private:
    QTimer m_timer;
};

TEST_F(KindWindow, EveryBuiltKindsTaskBarButtonOpensItsEntryForm)
{
    TFmMain& w = open();
    ASSERT_TRUE(w.GetAccountBook());
    w.ShowTaskBar(2);
    int buttons = 0;
    for (const TKindRow& row : KindRows()) {
        if (!row.TaskAction || !row.Built) continue;
        SCOPED_TRACE(row.TaskAction);
        auto* button = w.findChild<QPushButton*>(QLatin1String(row.TaskAction));
        ASSERT_TRUE(button) << "no button on the task bar";
        EXPECT_EQ(button->text(), QString::fromUtf8(row.Caption));
        ++buttons;
        ModalCatcher catcher;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !catcher.caught.isEmpty(); }, testsupport::kWaitLimitMs)) << "no entry form opened within five minutes";
    }
    EXPECT_GT(buttons, 0);
}

// The book's home page, opened with the 主页 button, names each node once
// and no group with an empty "包括:".
TEST_F(KindWindow, TheHomePageNamesEachNodeOnce)
{
    TFmMain& w = open();
    ASSERT_TRUE(w.GetAccountBook());
    QToolButton* home = nullptr;
    for (QToolButton* b : w.findChildren<QToolButton*>())
        if (b->defaultAction() && b->defaultAction()->objectName() == QStringLiteral("acCurrOpen") && b->isVisible()) home = b;
    ASSERT_TRUE(home);
    QTest::mouseClick(home, Qt::LeftButton);
    QApplication::processEvents();
    auto* page = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    const QString text = page->EmbedWB->toPlainText();
    EXPECT_EQ(text.count(QStringLiteral("组织机构")), 1) << text.toStdString();
    for (const QString& line : text.split(u'\n')) {
        const QString t = line.trimmed();
        EXPECT_FALSE(t.endsWith(QStringLiteral("包括：")) || t.endsWith(QStringLiteral("包括:"))) << t.toStdString();
    }
}

}  // namespace

}  // namespace KindWindowTestFile
