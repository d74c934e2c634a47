// The kind catalogue in the real main window: every built kind with a
// make-voucher button on the task bar opens its entry form when the button
// is clicked, as a user does it; a new catalogue row is covered here
// without a line of this file changing.

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ZelvoKinds.h"
#include "interfaces/KindCatalogue.h"
#include "ui/MainWindowTestSupport.h"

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
        for (int i = 0; i < 50 && catcher.caught.isEmpty(); ++i) QTest::qWait(20);
        EXPECT_FALSE(catcher.caught.isEmpty()) << "no entry form opened";
    }
    EXPECT_GT(buttons, 0);
}

}  // namespace

}  // namespace KindWindowTestFile
