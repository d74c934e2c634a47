// A clerk's keys on the stock voucher forms, in the real main window on both
// engines: the counterpart is typed and picked with Enter in the selection
// dialog, then the same keys go on through the store room, the movement
// kind, the date and the employee into the goods grid. Each key lands on the
// control the form shows focused, so the inbound and the outbound form given
// the same keys store the same room and the same line.

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "basic/DialogScript.h"
#include "basic/cust/CustElement.h"
#include "basic/provider/ProviderElement.h"
#include "basic/storeroom/StoreRoom.h"
#include "basic/ware/WareElement.h"
#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/AdvDrawGrid/AdvInplaceEdit.h"
#include "controls/CellView/CellView.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "controls/FmSelect/FmSelect.h"
#include "core/Format.h"
#include "product/ZelvoInterfaces.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "vouchers/goods/inbound/FmInStoreRoom.h"
#include "vouchers/goods/outbound/FmOutStoreRoom.h"

namespace VoucherFormKeysWindowTestFile {

using namespace uitest;

namespace {

class VoucherFormKeys : public LoggedInBookWindow {
protected:
    void SetUp() override
    {
        LoggedInBookWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Two counterparts of each side answer "东风": the selection dialog
        // shows them and the clerk picks with Enter. A second store room
        // below the default one.
        const QStringList rows{
            Format(QStringLiteral("insert into ECust(IID,PathIID,SerialCode,CustName) values (%s,%s,'K1','东风车队')"),
                   {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(kCustKindIID)}),
            Format(QStringLiteral("insert into ECust(IID,PathIID,SerialCode,CustName) values (%s,%s,'K2','东风物流')"),
                   {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(kCustKindIID)}),
            Format(QStringLiteral("insert into EProvider(IID,PathIID,SerialCode,ProviderName) values (%s,%s,'P1','东风配件')"),
                   {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(kProviderKindIID)}),
            Format(QStringLiteral("insert into EProvider(IID,PathIID,SerialCode,ProviderName) values (%s,%s,'P2','东风汽修')"),
                   {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(kProviderKindIID)}),
            Format(QStringLiteral("insert into EStoreRoom(IID,PathIID,Status,SerialCode,StoreRoomName) values (%s,%s,0,'0002','二号库房')"),
                   {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(kStoreRoomKindIID)}),
            Format(QStringLiteral("insert into EWare(IID,PathIID,SerialCode,BarCode,WareName,InPrice,OutPrice) "
                                  "values (%s,%s,'B-7','','刹车片',100,121)"),
                   {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(kWaresIID)})};
        for (const QString& sql : rows) ASSERT_EQ(conn->Execute(sql), S_OK) << qPrintable(sql);
    }

    // Keys go where the focus is, as they do for a person; the control
    // that has it is noted.
    QWidget* focused()
    {
        QApplication::processEvents();
        QWidget* w = QApplication::focusWidget();
        if (!w) {
            QWidget* a = QApplication::activeWindow();
            lost << QStringLiteral("no focus in %1").arg(a ? QString::fromLatin1(a->metaObject()->className()) : QStringLiteral("no window"));
            return QApplication::activeModalWidget();
        }
        return w;
    }
    void type(const QString& text)
    {
        for (const QChar ch : text) {
            if (ch.unicode() < 0x80) QTest::keyClick(focused(), ch.toLatin1());
            else QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
    void key(Qt::Key k) { QTest::keyClick(focused(), k); }

    // The clerk's keys from the form's opening on: Enter to the
    // counterpart, its name and Enter (the dialog picks), Enter on to the
    // store room, Down to the second one, Enter over the movement kind,
    // the date and the employee into the grid, then the line. After each
    // step the control that has the focus is noted by its name.
    template <class Form>
    void typeVoucher(Form* f)
    {
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        const auto at = [&] {
            QWidget* w = focused();
            QString name = w ? w->objectName() : QString();
            for (QWidget* p = w; p && name.isEmpty(); p = p->parentWidget()) name = p->objectName();
            path << name;
        };
        at();
        key(Qt::Key_Return);
        at();
        type(QStringLiteral("东风"));
        key(Qt::Key_Return);
        at();
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        at();
        key(Qt::Key_Return);
        at();
        key(Qt::Key_Return);
        at();
        key(Qt::Key_Return);
        at();
        type(QStringLiteral("B-7"));
        key(Qt::Key_Return);
        type(QStringLiteral("35"));
        key(Qt::Key_Return);
        type(QStringLiteral("121"));
        key(Qt::Key_Return);
        at();
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        if (f->isVisible()) {
            ADD_FAILURE() << f->LastBalloonTitle.toStdString() << ' ' << f->LastBalloonText.toStdString();
            QTimer::singleShot(0, f, [f] { f->done(QDialog::Rejected); });
        }
    }

    QStringList path;
    QStringList lost;
};

// The selection dialog as a person answers it: the first of the hits, Enter.
TSelectDialogRunner pickFirstWithEnter(int& shown)
{
    return [&shown](TFmSelect& d) {
        ++shown;
        QTimer::singleShot(50, &d, [&d] {
            QApplication::processEvents();
            QWidget* w = QApplication::focusWidget();
            QTest::keyClick(w ? w : d.LView(), Qt::Key_Return);
            if (d.isVisible()) d.done(QDialog::Rejected);
        });
        return d.exec();
    };
}

TEST_P(VoucherFormKeys, TheSameKeysGiveTheInboundAndTheOutboundTheSameRoomAndLine)
{
    TFmMain& w = open(Admin());
    w.ShowTaskBar(2);
    int picks = 0;
    const TSelectDialogRunner previous = SetSelectDialogRunner(pickFirstWithEnter(picks));
    boxes.answer(IDOK);  // the inbound's posting question
    {
        DialogScriptOf<TFmInStoreRoom> script({[&](TFmInStoreRoom* f) { typeVoucher(f); }});
        auto* button = w.findChild<QPushButton*>(QStringLiteral("acInStoreRoom"));
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(script.shown, 1);
    }
    const QStringList inboundPath = path;
    path.clear();
    boxes.answer(IDOK);  // the outbound's
    {
        DialogScriptOf<TFmOutStoreRoom> script({[&](TFmOutStoreRoom* f) { typeVoucher(f); }});
        auto* button = w.findChild<QPushButton*>(QStringLiteral("acOutStoreRoom"));
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(script.shown, 1);
    }
    SetSelectDialogRunner(previous);
    EXPECT_EQ(picks, 2);
    EXPECT_TRUE(lost.isEmpty()) << lost.join(u'|').toStdString();
    // Enter after the pick goes on to the store room, as on every field;
    // the grid's cell editor takes the line.
    const QString steps = QStringLiteral("ESN|%1|EStoreRoomElement|ECatalog|EVrDate|EEmployee_Name|cellEditor|cellEditor");
    EXPECT_EQ(inboundPath.join(u'|').toStdString(), steps.arg(QStringLiteral("EProviderElement")).toStdString());
    EXPECT_EQ(path.join(u'|').toStdString(), steps.arg(QStringLiteral("ECustElement")).toStdString());

    // The book: both vouchers in the second room with the one line; the
    // room holds nothing after the outbound, the default room was untouched.
    QStringList stored;
    ASSERT_EQ(conn->QueryStrings(
                  QStringLiteral("select s.StoreRoomName || ':' || v.SN || ':' || cast(v.WareAmount as integer) from "
                                 "V_InStoreRoom v join EStoreRoom s on s.IID=v.StoreRoomIID"),
                  stored),
              S_OK);
    QStringList out;
    ASSERT_EQ(conn->QueryStrings(
                  QStringLiteral("select s.StoreRoomName || ':' || v.SN || ':' || cast(v.WareAmount as integer) from "
                                 "V_OutStoreRoom v join EStoreRoom s on s.IID=v.StoreRoomIID"),
                  out),
              S_OK);
    ASSERT_EQ(stored.size(), 1);
    ASSERT_EQ(out.size(), 1);
    EXPECT_TRUE(stored[0].startsWith(QStringLiteral("二号库房:"))) << qPrintable(stored[0]);
    EXPECT_TRUE(stored[0].endsWith(QStringLiteral(":4235"))) << qPrintable(stored[0]);
    EXPECT_TRUE(out[0].startsWith(QStringLiteral("二号库房:"))) << qPrintable(out[0]);
    EXPECT_TRUE(out[0].endsWith(QStringLiteral(":4235"))) << qPrintable(out[0]);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) from R_WareStorageByStoreRoom where Amount<>0")).toInt(), 0);
}

ZELVO_ON_BOTH_ENGINES(VoucherFormKeys);

}  // namespace

}  // namespace VoucherFormKeysWindowTestFile
