// New customers entered one after another in the real main window, on both
// engines: the clerk ticks 保存后,继续新增客户 with the mouse and saves three
// customers without leaving the dialog. Ticking the box moves no button and
// keeps the dialog's size; each new customer's dialog opens where and as
// large as the last one, its 确定 under the same point.

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "basic/DialogScript.h"
#include "basic/cust/FmCust.h"
#include "interfaces/DataInterfaces.h"
#include "product/ZelvoInterfaces.h"
#include "ui/LoggedInWindowTestSupport.h"

namespace ContinueModeWindowTestFile {

using namespace uitest;

namespace {

class ContinueMode : public LoggedInBookWindow {};

// Where a dialog stands and the buttons a clerk clicks.
QString placeOf(TFmCust* f)
{
    QApplication::processEvents();
    const auto at = [](QWidget* w) {
        const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    return QStringLiteral("dialog %1 | 确定 %2 | 取消 %3").arg(at(f), at(f->BtOK), at(f->BtCancel));
}

TEST_P(ContinueMode, TickingContinueAndSavingKeepTheDialogsSizeAndPlace)
{
    TFmMain& w = open(Admin());
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    w.ShowElement(book->ResolvePath(kCustKindIID.toString()).get());

    QStringList places;
    QString ticked;
    const auto enter = [&](const char* name, bool goOn) {
        return [&, name, goOn](TFmCust* f) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
            places << placeOf(f);
            if (f->cbContinue->isChecked() != goOn) {
                QTest::mouseClick(f->cbContinue, Qt::LeftButton, {}, QPoint(8, f->cbContinue->height() / 2));
                EXPECT_EQ(f->cbContinue->isChecked(), goOn);
                EXPECT_EQ(f->BOption->isVisible(), goOn);
                if (goOn) ticked = placeOf(f);
            }
            QTest::keyClicks(f->ECust_Name1, QString::fromUtf8(name));
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            if (f->isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                f->reject();
            }
        };
    };
    DialogScriptOf<TFmCust> script({enter("Zhao Liu", true), enter("Qian Qi", true), enter("Sun Ba", false)});
    // The list's command menu, its new-customer command by its key.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu) << "no command menu";
        QTest::keyClick(menu, Qt::Key_N);
    });
    QTest::mouseClick(w.TbCmd, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(script.shown, 3);
    ASSERT_EQ(places.size(), 3);
    EXPECT_EQ(ticked.toStdString(), places[0].toStdString()) << "ticking the box moved the buttons";
    EXPECT_EQ(places[1].toStdString(), places[0].toStdString());
    EXPECT_EQ(places[2].toStdString(), places[0].toStdString());
    QStringList names;
    ASSERT_EQ(conn->QueryStrings(QStringLiteral("select CustName from ECust order by CustName"), names), S_OK);
    names.sort();
    QStringList expected{QStringLiteral("Qian Qi"), QStringLiteral("Sun Ba"), QStringLiteral("Zhao Liu")};
    expected.sort();
    EXPECT_EQ(names, expected);
}

ZELVO_ON_BOTH_ENGINES(ContinueMode);

}  // namespace

}  // namespace ContinueModeWindowTestFile
