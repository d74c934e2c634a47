// Amounts where the program writes them in ten-thousands (a whole amount of
// 10,000 or more as 万, any other without trailing zeros), read in the real
// main window on both engines: the status bar's sum of a shown voucher and
// of a list, the money, invoice and settlement pages, a ware's reference
// prices, and the balance line of the receipt, payment and service-receipt
// forms once their counterpart is picked by name. Each for 0, a fraction,
// a whole amount below 10,000, 20,000 and 120,000. The forms' boxes are
// never cut at the right by a long balance line; an amount typed that the
// book cannot hold exactly is refused at the form.

#include <functional>

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include "ZelvoKinds.h"
#include "app/CtrBalloon.h"
#include "basic/DialogScript.h"
#include "basic/capital/CapitalAccount.h"
#include "controls/CellView/CellView.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "data/DBManagers.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/TypeKeys.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "ui/ViewPages/FrmViewPage_Html.h"
#include "vouchers/money/FmWareReceiveMoney.h"
#include "vouchers/money/payment/FmWarePayMoney.h"
#include "vouchers/money/srvreceive/FmSrvReceiveMoney.h"
#include "support/Waiting.h"

namespace AmountTextsWindowTestFile {

using namespace uitest;

namespace {

struct Amount {
    const char* value;  // as the book holds it
    const char* shown;  // as the clerk reads it
};
const Amount kAmounts[] = {
    {"0", "0"}, {"12345.5", "12,345.5"}, {"1500", "1,500"}, {"20000", "2万"}, {"120000", "12万"},
};

// The boxes of a form whose right edge lies past what its window shows.
QStringList cutBoxes(QDialog* form)
{
    QStringList cut;
    auto* body = form->findChild<QWidget*>(QStringLiteral("FormBody"));
    auto* area = body ? qobject_cast<QScrollArea*>(body->parentWidget()->parentWidget()) : nullptr;
    if (!area) return {QStringLiteral("no body")};
    QWidget* shown = area->viewport();
    for (QWidget* w : body->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
        const QRect r(w->mapTo(shown, QPoint(0, 0)), w->size());
        if (r.right() >= shown->width() || r.left() < 0) cut << w->objectName();
        // A wrapped label is as high as its lines.
        if (auto* l = qobject_cast<QLabel*>(w); l && l->wordWrap() && l->height() < l->heightForWidth(l->width()))
            cut << w->objectName() + QStringLiteral(" (lines)");
    }
    return cut;
}

// What of a form lies outside the room its screen gives a window: the form
// itself when its layout asks for more, and each box narrower than it needs
// or whose right edge the form or the screen cuts off.
QStringList outsideRoom(QDialog* form)
{
    const QRect room = form->screen()->availableGeometry();
    QStringList out;
    if (form->layout()->minimumSize().width() > room.width() || form->width() > room.width())
        out << QStringLiteral("form %1 (least %2) in %3").arg(form->width()).arg(form->layout()->minimumSize().width()).arg(room.width());
    auto* body = form->findChild<QWidget*>(QStringLiteral("FormBody"));
    if (!body) return {QStringLiteral("no body")};
    for (QWidget* w : body->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
        const int right = w->mapTo(form, QPoint(w->width() - 1, 0)).x();
        const int screenRight = w->mapToGlobal(QPoint(w->width() - 1, 0)).x();
        if (w->width() < w->minimumSizeHint().width() || right >= form->width() || screenRight > room.right())
            out << QStringLiteral("%1 %2 (least %3) to %4 of %5").arg(w->objectName()).arg(w->width())
                       .arg(w->minimumSizeHint().width()).arg(right).arg(std::min(form->width(), room.width()));
    }
    return out;
}

class AmountTextsWindow : public LoggedInBookWindow {
protected:
    QString g(const TGUID& id) { return conn->GuidToSQL(id); }
    void run(const QString& sql) { ASSERT_EQ(conn->Execute(sql), S_OK) << qPrintable(sql); }

    // Every voucher of the amount, one of a kind, dated today; the customer
    // and the provider open with it.
    // Each amount's customer, provider (the amount their opening balance)
    // and ware (its reference prices), stored before the window reads any.
    void bookCounterparts()
    {
        for (int i = 0; i < 5; ++i) {
            const QString a = QLatin1String(kAmounts[i].value);
            custs[i] = TGUID::create();
            providers[i] = TGUID::create();
            wares[i] = TGUID::create();
            run(Format(QStringLiteral("insert into ECust(IID,PathIID,CustName,InitReceiveAble) values (%s,%s,%s,%s)"),
                       {g(custs[i]), g(KindID(TKind::Customers)), conn->StrToSQL(QStringLiteral("东风机械%1").arg(i)), a}));
            run(Format(QStringLiteral("insert into EProvider(IID,PathIID,ProviderName,PayAble) values (%s,%s,%s,%s)"),
                       {g(providers[i]), g(KindID(TKind::Providers)), conn->StrToSQL(QStringLiteral("东风配件%1").arg(i)), a}));
            run(Format(QStringLiteral("insert into EWare(IID,SerialCode,BarCode,WareName,OutPrice,InPrice) "
                                      "values (%s,%s,'','滤芯',%s,%s)"),
                       {g(wares[i]), conn->StrToSQL(QStringLiteral("A-%1").arg(i)), a, a}));
        }
    }
    void bookAmount(const char* amount)
    {
        const QString a = QLatin1String(amount), today = conn->DateTimeToSQL(book->GetBusinessDate());
        for (const char* table : {"V_WareReceiveMoney", "V_WarePayMoney", "V_SrvReceiveMoney", "V_CommJournalAccount",
                                  "V_OutInVoice", "V_InInVoice", "V_SRVAgreement"})
            run(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        ids.clear();
        // The round's own customer, provider and ware, which open with it.
        cust = custs[round];
        provider = providers[round];
        ware = wares[round];
        auto insert = [&](TKind kind, const QString& table, const QString& columns, const QString& values) {
            const TGUID id = TGUID::create();
            ids << std::pair{kind, id};
            run(Format(QStringLiteral("insert into %s(IID,Status,SN,VrDate,%s) values (%s,0,'N-1',%s,%s)"),
                       {table, columns, g(id), today, values}));
        };
        insert(TKind::Receipts, QStringLiteral("V_WareReceiveMoney"), QStringLiteral("Cust_IID,CustName,CapitalAccountIID,Amount"),
               Format(QStringLiteral("%s,'东风机械',%s,%s"), {g(cust), g(kCashCapitalAccountIID), a}));
        insert(TKind::Payments, QStringLiteral("V_WarePayMoney"), QStringLiteral("Provider_IID,ProviderName,Amount"),
               Format(QStringLiteral("%s,'东风配件',%s"), {g(provider), a}));
        insert(TKind::ServiceReceipts, QStringLiteral("V_SrvReceiveMoney"), QStringLiteral("Cust_IID,CustName,Amount"),
               Format(QStringLiteral("%s,'东风机械',%s"), {g(cust), a}));
        insert(TKind::MoneyVouchers, QStringLiteral("V_CommJournalAccount"),
               QStringLiteral("Organ_IID,OrganType,OrganName,Direction,Amount"),
               Format(QStringLiteral("%s,1,'东风机械',%s,%s"), {g(cust), conn->BoolToSQL(true), a}));
        insert(TKind::IssuedInvoices, QStringLiteral("V_OutInVoice"), QStringLiteral("Cust_IID,Cust_Name,InvoiceType,Amount"),
               Format(QStringLiteral("%s,'东风机械',1,%s"), {g(cust), a}));
        insert(TKind::ReceivedInvoices, QStringLiteral("V_InInVoice"), QStringLiteral("Organ_IID,Organ_Type,InvoiceType,Amount"),
               Format(QStringLiteral("%s,2,1,%s"), {g(provider), a}));
        insert(TKind::Settlements, QStringLiteral("V_SRVAgreement"), QStringLiteral("Cust_IID,WareSetXML,HoursFee,WareAmount"),
               Format(QStringLiteral("%s,'<Wareset></Wareset>',%s,0"), {g(cust), a}));

    }
    // The shown page's text after a caption: the figure that follows it.
    QString figureAfter(const QString& caption)
    {
        auto* page = dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage());
        if (!page) return QStringLiteral("no page");
        const QRegularExpressionMatch m =
            QRegularExpression(QRegularExpression::escape(caption) + QStringLiteral("\\s*(\\S+)")).match(page->EmbedWB->toPlainText());
        return m.hasMatch() ? m.captured(1) : QStringLiteral("no ") + caption;
    }
    void show(TKind kind, const TGUID& id)
    {
        ComPtr<IInterface> e = book->ResolvePath(FormatItemPath(KindID(kind), id));
        ASSERT_TRUE(e) << int(kind);
        window->ShowElement(e.get());
    }

    // Opens the receipt, payment and service-receipt forms by their task
    // buttons, picks the round's counterpart by name in each, hands the form
    // to look and cancels it.
    void onMoneyForms(const std::function<void(TFmMoneyVoucher*)>& look)
    {
        SelectLastRow pick;
        auto pickAndLook = [&](TFmMoneyVoucher* f, TElementEdit* edit, const QString& name) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(f));
            PickByName(edit, name);
            look(f);
            QTest::mouseClick(f->BtCancel, Qt::LeftButton);
        };
        DialogScriptOf<TFmWareReceiveMoney> receipt(
            {[&](TFmWareReceiveMoney* f) { pickAndLook(f, f->ECustElement, custName()); }});
        DialogScriptOf<TFmWarePayMoney> payment(
            {[&](TFmWarePayMoney* f) { pickAndLook(f, f->EProviderELement, providerName()); }});
        DialogScriptOf<TFmSrvReceiveMoney> service(
            {[&](TFmSrvReceiveMoney* f) { pickAndLook(f, f->ECustElement, custName()); }});
        for (const char* action : {"acReceiveMoney", "acPayMoney", "AcSrvReceiveMoney"}) {
            QPushButton* button = nullptr;
            for (int bar = 0; bar < 4 && !button; ++bar) {
                window->ShowTaskBar(bar);
                for (QPushButton* b : window->findChildren<QPushButton*>(QLatin1String(action)))
                    if (b->isVisible()) button = b;
            }
            ASSERT_TRUE(button) << action;
            QTest::mouseClick(button, Qt::LeftButton);
        }
        ASSERT_EQ(receipt.shown + payment.shown + service.shown, 3);
    }

    ComPtr<ISqlAccountBookElement> book;
    QString custName() const { return QStringLiteral("东风机械%1").arg(round); }
    QString providerName() const { return QStringLiteral("东风配件%1").arg(round); }

    TGUID custs[5], providers[5], wares[5];
    TGUID cust, provider, ware;
    int round = 0;
    QList<std::pair<TKind, TGUID>> ids;
};

TEST_P(AmountTextsWindow, EveryPlaceWritesAmountsInTenThousands)
{
    ASSERT_NO_FATAL_FAILURE(bookCounterparts());
    open(Admin());
    book = window->GetAccountBook();
    ASSERT_TRUE(book);

    for (round = 0; round < 5; ++round) {
        const Amount& amount = kAmounts[round];
        SCOPED_TRACE(amount.value);
        ASSERT_NO_FATAL_FAILURE(bookAmount(amount.value));
        const QString a = QString::fromUtf8(amount.shown);

        // Each page, and the status bar's sum of the shown voucher.
        const std::pair<TKind, QString> pages[] = {
            {TKind::Receipts, QStringLiteral("金额")},          {TKind::Payments, QStringLiteral("金额")},
            {TKind::ServiceReceipts, QStringLiteral("金额")},   {TKind::MoneyVouchers, QStringLiteral("金额")},
            {TKind::IssuedInvoices, QStringLiteral("价税合计")}, {TKind::ReceivedInvoices, QStringLiteral("价税合计")},
            {TKind::Settlements, QStringLiteral("工时费")},
        };
        for (const auto& [kind, caption] : pages) {
            SCOPED_TRACE(int(kind));
            for (const auto& [k, id] : ids) {
                if (k == kind) {
                    ASSERT_NO_FATAL_FAILURE(show(kind, id));
                }
            }
            EXPECT_EQ(figureAfter(caption).toStdString(), a.toStdString());
            if (kind != TKind::Settlements) {
                EXPECT_EQ(window->SumText().toStdString(), (QStringLiteral("合计=") + a).toStdString());
            }
        }
        ASSERT_NO_FATAL_FAILURE(show(TKind::Wares, ware));
        EXPECT_EQ(figureAfter(QStringLiteral("参考进价:")).toStdString(), a.toStdString());
        EXPECT_EQ(figureAfter(QStringLiteral("参考销价:")).toStdString(), (a + QStringLiteral("参考进价:") + a).toStdString());

        // Today's receipts: the list's sum.
        auto* receipts = dynamic_cast<TVrManager*>(query<ICollection>(book->ResolvePath(KindID(TKind::Receipts).toString())).get());
        ASSERT_TRUE(receipts);
        ASSERT_EQ(receipts->BuildCollections(), 0);
        window->ShowElement(receipts->GetItems()->Get(0).get());
        ASSERT_TRUE(dynamic_cast<TFrmViewPage_CellView*>(window->GetCurrentViewPage()));
        EXPECT_EQ(window->SumText().toStdString(), (QStringLiteral("合计=") + a + QStringLiteral("|共 1 条")).toStdString());

        // The three forms' balance lines, the counterpart picked by name.
        QStringList lines, cut;
        ASSERT_NO_FATAL_FAILURE(onMoneyForms([&](TFmMoneyVoucher* f) {
            // As the clerk sees it once the form is laid out anew.
            (void)QTest::qWaitFor([&] { return cutBoxes(f).isEmpty(); }, testsupport::kWaitLimitMs);
            lines << f->EReceiveAble->text();
            cut << cutBoxes(f);
        }));
        EXPECT_EQ(lines.join(u'|').toStdString(), Format(QStringLiteral("应收0=销售0-已收%0:s+期初%0:s|应付0=入库0-已付%0:s+期初%0:s|"
                                                                         "维修应收0=维修%0:s-已收维护费%0:s"),
                                                          {a})
                                                       .toStdString());
        EXPECT_EQ(cut.join(u'|').toStdString(), "");
    }
}

// Figures of fourteen places, and of fifteen (the largest the program
// counts in), in every part of the balance line: unwrapped, the line would
// push the boxes past the form's right edge. Each form keeps its boxes whole
// and inside itself and the screen, and asks no more width than the screen
// has. Such figures come from sums or from a book written by other means:
// the program stores no single amount of that size.
TEST_P(AmountTextsWindow, LongBalanceLinesKeepEveryBoxInsideTheScreen)
{
    const std::pair<const char*, const char*> figures[] = {{"98765432109876.5", "98,765,432,109,876.5"},
                                                           {"922337203685477.5", "922,337,203,685,477.5"}};
    ASSERT_NO_FATAL_FAILURE(bookCounterparts());
    for (round = 0; round < 2; ++round) {
        const QString a = QLatin1String(figures[round].first);
        run(Format(QStringLiteral("update ECust set InitReceiveAble=%s where IID=%s"), {a, g(custs[round])}));
        run(Format(QStringLiteral("update EProvider set PayAble=%s where IID=%s"), {a, g(providers[round])}));
    }
    open(Admin());
    book = window->GetAccountBook();
    ASSERT_TRUE(book);
    for (round = 0; round < 2; ++round) {
        const auto [big, shown] = figures[round];
        SCOPED_TRACE(big);
        ASSERT_NO_FATAL_FAILURE(bookAmount(big));
        QStringList lines, outside;
        ASSERT_NO_FATAL_FAILURE(onMoneyForms([&](TFmMoneyVoucher* f) {
            (void)QTest::qWaitFor([&] { return outsideRoom(f).isEmpty(); }, testsupport::kWaitLimitMs);
            lines << f->EReceiveAble->text();
            const QStringList o = outsideRoom(f);
            if (!o.isEmpty()) outside << f->objectName() + QStringLiteral(": ") + o.join(QStringLiteral(", "));
        }));
        EXPECT_EQ(lines.join(u'|').toStdString(),
                  Format(QStringLiteral("应收0=销售0-已收%0:s+期初%0:s|应付0=入库0-已付%0:s+期初%0:s|维修应收0=维修%0:s-已收维护费%0:s"),
                         {QString::fromLatin1(shown)})
                      .toStdString());
        EXPECT_EQ(outside.join(u'\n').toStdString(), "");
    }
}

// Amounts typed into a receipt that the book cannot hold exactly: beyond
// what the program counts in at all, sixteen places, just past the
// largest a double keeps to the ten-thousandth (600000000000.0003 would come
// back as .0002), and finer than the ten-thousandth (12.34567 was stored as
// 12.3457 and 0.00001 as 0 without a word). Each is refused at the form with the amount's balloon
// naming the range, the form stays open and nothing is written; the largest
// amount the book holds is saved and read back to the last ten-thousandth.
TEST_P(AmountTextsWindow, AmountsBeyondWhatTheBookHoldsAreRefusedAtTheForm)
{
    ASSERT_NO_FATAL_FAILURE(bookCounterparts());
    open(Admin());
    book = window->GetAccountBook();
    ASSERT_TRUE(book);
    const char* beyond[] = {"987654321098765.43", "98765432109876.54", "549755813888.0001", "-549755813888.0001",
                            "600000000000.0003", "12.34567", "0.00001", "１２.３４５６７"};
    QStringList refused;
    bool closed = false;
    SelectLastRow pick;
    DialogScriptOf<TFmWareReceiveMoney> receipt({[&](TFmWareReceiveMoney* f) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        PickByName(f->ECustElement, custName());
        PickByName(f->ECapitalAccountElement, QStringLiteral("现金"));
        for (const char* typed : beyond) {
            TypeInto(f->EAmount, QString::fromUtf8(typed));
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            TCtrBalloon* b = TCtrBalloon::GlobalBalloon();
            refused << QStringLiteral("%1 %2 %3%4").arg(QString::fromUtf8(typed), f->isVisible() ? "open" : "closed",
                                                         b && b->Visible() ? b->Title() : QString(),
                                                         b && b->Visible() ? b->Text().simplified() : QString());
            if (!f->isVisible()) return;
        }
        TypeInto(f->EAmount, QStringLiteral("549755813887.9999"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        closed = !f->isVisible();
    }});
    QPushButton* button = nullptr;
    for (int bar = 0; bar < 4 && !button; ++bar) {
        window->ShowTaskBar(bar);
        for (QPushButton* b : window->findChildren<QPushButton*>(QStringLiteral("acReceiveMoney")))
            if (b->isVisible()) button = b;
    }
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(receipt.shown, 1);

    QStringList expected;
    for (const char* typed : beyond)
        expected << QStringLiteral("%1 open 金额 不是合法的数值。提示:在本系统中,金额 需在 ±549,755,813,888.00 之内,小数最多 4 位")
                        .arg(QString::fromUtf8(typed));
    EXPECT_EQ(refused.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    EXPECT_TRUE(closed);
    EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? qPrintable(boxes.last().text) : "");
    std::unique_ptr<TADORecordset> rows = conn->OpenRecordset(QStringLiteral("select Amount from V_WareReceiveMoney"));
    ASSERT_TRUE(rows && !rows->eof());
    EXPECT_EQ(rows->fields().money(0).raw(), 5497558138879999);
    rows->moveNext();
    EXPECT_TRUE(rows->eof());
}

}  // namespace

ZELVO_ON_BOTH_ENGINES(AmountTextsWindow);

}  // namespace AmountTextsWindowTestFile
