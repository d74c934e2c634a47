// The inbound voucher in the real main window: the make-voucher bar opens
// the entry form, its checks refuse in their order, the typed voucher is
// saved posted after the question, and the book holds it and its stock rows.

#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "basic/BasicKinds.h"
#include "basic/DialogScript.h"
#include "basic/provider/ProviderElement.h"
#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/AdvDrawGrid/AdvInplaceEdit.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "core/Format.h"
#include "core/Option.h"
#include "product/GoodsInterfaces.h"
#include "product/ZelvoInterfaces.h"
#include "ui/MainWindowTestSupport.h"
#include "vouchers/VoucherKinds.h"
#include "vouchers/goods/inbound/FmInStoreRoom.h"

using namespace uitest;

namespace {

class InStoreRoomWindow : public MainWindowFixture {
protected:
    InStoreRoomWindow()
    {
        RegisterBasicKinds();
        RegisterVoucherKinds();
    }
};

TEST_F(InStoreRoomWindow, TheBarsButtonEntersAVoucherThatIsPostedIntoTheStockJournal)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    const TGUID ware = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,SerialCode,BarCode,WareName) values (%s,%s,'',%s);"),
                                   {conn->GuidToSQL(ware), conn->StrToSQL(QStringLiteral("A-1")),
                                    conn->StrToSQL(QStringLiteral("滤清器"))})),
              S_OK);
    ComPtr<TProviderManager> providers(new TProviderManager);
    providers->SetAccountBook(book.get());
    ComPtr<IProviderElement> provider = query<IProviderElement>(providers->NewElement());
    auto* p = dynamic_cast<TProviderElement*>(provider.get());
    ASSERT_TRUE(p);
    p->SetField(provider::ProviderName, QStringLiteral("东风配件"));
    p->SetID(TGUID::create());
    ASSERT_EQ(p->Save(), 0);

    w.ShowTaskBar(2);
    auto* button = w.findChild<QPushButton*>(QStringLiteral("acInStoreRoom"));
    ASSERT_TRUE(button);

    struct Refusal {
        QString title;
        QString textStart;
    };
    QList<Refusal> refusals;
    QWidget* lastControl = nullptr;
    boxes.answer(IDCANCEL);  // the first question is declined: the form stays
    boxes.answer(IDOK);
    DialogScriptOf<TFmInStoreRoom> script({[&](TFmInStoreRoom* f) {
        auto ok = [&] {
            f->LastBalloonTitle.clear();
            f->LastBalloonText.clear();
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            refusals.append({f->LastBalloonTitle, f->LastBalloonText.section(QLatin1Char('\r'), 0, 0)});
            lastControl = f->LastBalloonControl;
        };
        EXPECT_FALSE(f->ESN->text().isEmpty()) << "a new voucher draws its number";
        EXPECT_GT(f->EStoreRoomElement->count(), 0);
        // Number and provider both missing: the number is refused first.
        f->ESN->clear();
        f->EProviderElement->Clear();
        ok();
        EXPECT_EQ(lastControl, f->ESN);
        QTest::mouseClick(f->Lsn, Qt::LeftButton);
        EXPECT_FALSE(f->ESN->text().isEmpty());
        ok();
        EXPECT_EQ(lastControl, f->EProviderElement);
        f->EProviderElement->SetElement(query<IElement>(provider).get());
        ok();  // no goods line yet
        EXPECT_EQ(lastControl, f->DrawGrid1);
        if (lastControl != f->DrawGrid1) {
            f->reject();
            return;
        }
        // One line in the grid: the ware (as the look-up sets it), then
        // quantity 3 and price 4 typed into their cells.
        ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
        ComPtr<IWareElement> found = zelvo->FindWareBySerialCode(QStringLiteral("A-1"));
        ASSERT_TRUE(found);
        ComPtr<IWareRow> line = query<IWareRow>(f->DrawGrid1->RowSet()->GetRow(0));
        ASSERT_TRUE(line);
        line->SetWare(found.get());
        f->DrawGrid1->setFocus();
        for (const auto& [col, text] : {std::pair{5, "3"}, std::pair{6, "4"}}) {
            ASSERT_TRUE(f->DrawGrid1->SetCurrentCell(col, 1));
            f->DrawGrid1->ShowEditor();
            f->DrawGrid1->Editor()->selectAll();
            QTest::keyClicks(f->DrawGrid1->Editor(), QString::fromLatin1(text));
            f->DrawGrid1->PostEditor();
        }
        ok();  // the posting question declined: still open, focus on the draft box
        EXPECT_TRUE(f->isVisible());
        ok();  // asked again, confirmed
    }});
    button->click();
    ASSERT_EQ(script.shown, 1);
    

    const QList<QPair<QString, QString>> expected = {
        {QStringLiteral("必录项"), QStringLiteral("[单据编号]不能为空。")},
        {QStringLiteral("必录项"), QStringLiteral("[供货商]不能为空。")},
        {QStringLiteral("数据无效"), QStringLiteral("配件清单无条目或配件数量为0")},
        {QString(), QString()},
        {QString(), QString()},
    };
    ASSERT_EQ(refusals.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(refusals[i].title, expected[i].first) << i;
        EXPECT_EQ(refusals[i].textStart, expected[i].second) << i;
    }
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("入库录入"));
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("确认过账配件入库单。")));

    // The book: one posted voucher of the provider, and its one stock row.
    QStringList vouchers;
    ASSERT_EQ(conn->QueryStrings(Format(QStringLiteral("select Status from V_InStoreRoom where Provider_IID=%s"),
                                        {conn->GuidToSQL(query<IUniqueObject>(provider)->GetID())}),
                                 vouchers),
              S_OK);
    ASSERT_EQ(vouchers, QStringList{QStringLiteral("0")});
    QStringList rows;
    ASSERT_EQ(conn->QueryStrings(Format(QStringLiteral("select Amount from RWareIn where WareIID=%s"),
                                        {conn->GuidToSQL(ware)}),
                                 rows),
              S_OK);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toDouble(), 3.0);
}

// The form follows the user's stored hold options: without "自动编号" a new
// voucher comes without a number; the ">>" menu lists the kind's options as
// stored.
TEST_F(InStoreRoomWindow, TheFormFollowsTheStoredHoldOptions)
{
    TFmMain& w = open();
    ASSERT_TRUE(w.GetAccountBook());
    const QString holdKey = QStringLiteral("TInStoreRoomElement");
    Option()->WriteHoldParam(holdKey, 0x1A);
    w.ShowTaskBar(2);
    auto* button = w.findChild<QPushButton*>(QStringLiteral("acInStoreRoom"));
    ASSERT_TRUE(button);
    QStringList menuSeen;
    QString sn = QStringLiteral("?");
    DialogScriptOf<TFmInStoreRoom> script({[&](TFmInStoreRoom* f) {
        sn = f->ESN->text();
        QTest::mouseClick(f->cbContinue, Qt::LeftButton);
        QTimer::singleShot(0, f, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            for (QAction* a : menu->actions()) menuSeen << Format(QStringLiteral("%s:%d"), {a->text(), int(a->isChecked())});
            menu->close();
        });
        QTest::mouseClick(f->BOption, Qt::LeftButton);
        QTest::mouseClick(f->BtCancel, Qt::LeftButton);
    }});
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(script.shown, 1);
    EXPECT_EQ(sn, QString());
    EXPECT_EQ(menuSeen, (QStringList{QStringLiteral("自动编号:0"), QStringLiteral("保持入库时间:1"),
                                     QStringLiteral("保持供货商:0"), QStringLiteral("保持经办人:1"),
                                     QStringLiteral("保持库房:1")}));
    Option()->WriteHoldParam(holdKey, 0x1B);
}

}  // namespace
