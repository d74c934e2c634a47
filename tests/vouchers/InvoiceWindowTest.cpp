// Invoices in the real main window on both engines, by keys and mouse: the
// task bar's 销项发票 button opens the entry form, which refuses a missing
// number, a missing customer and a zero total with their balloons; the
// customer picked by name brings its tax data; price and tax add up to the
// total. The invoice of 1,000.00 plus 170.00 tax, red-reversed from its
// row's menu, leaves the all-invoices list with a total of 0.00.

#include <QButtonGroup>
#include <QDateEdit>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include "app/CtrBalloon.h"
#include "basic/DialogScript.h"
#include "basic/cust/CustElement.h"
#include "controls/CellView/CellView.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "core/Format.h"
#include "core/MoneyText.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/TypeKeys.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "ui/ViewPages/FrmViewPage_Html.h"
#include "ui/WindowClicks.h"
#include "vouchers/money/issued/FmOutInVoice.h"

namespace InvoiceWindowTestFile {

using namespace uitest;

namespace {

std::pair<QString, QString> balloon()
{
    TCtrBalloon* b = TCtrBalloon::GlobalBalloon();
    return b && b->Visible() ? std::pair{b->Title(), b->Text().simplified()} : std::pair<QString, QString>{};
}

class InvoiceWindow : public LoggedInBookWindow {
protected:
    void SetUp() override
    {
        LoggedInBookWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,CustName,Address,Phone,TaxCode,"
                                                      "Bankofdeposit,Acount) values (%s,%s,%s,%s,%s,%s,%s,%s)"),
                                       {conn->GuidToSQL(custID), conn->GuidToSQL(kCustKindIID),
                                        conn->StrToSQL(QStringLiteral("东风机械")),
                                        conn->StrToSQL(QStringLiteral("长安街1号")), conn->StrToSQL(QStringLiteral("010-1")),
                                        conn->StrToSQL(QStringLiteral("TX-9")), conn->StrToSQL(QStringLiteral("工行")),
                                        conn->StrToSQL(QStringLiteral("6222"))})),
                  S_OK);
    }
    // The task bar's button of the action, on whichever page holds it.
    QPushButton* taskButton(TFmMain& w, const char* action)
    {
        for (int page = 0; page < 8; ++page) {
            w.ShowTaskBar(page);
            QApplication::processEvents();
            auto* button = w.findChild<QPushButton*>(QString::fromLatin1(action));
            if (button && button->isVisible()) return button;
        }
        return nullptr;
    }
    TCellView* openList(TFmMain& w, const QString& node, const QString& link)
    {
        if (!ClickNavigatorNode(w, node)) return nullptr;
        auto* html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
        EXPECT_TRUE(html) << "the node shows no page";
        if (!html) return nullptr;
        ClickLink(html->EmbedWB, link);
        auto* list = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
        EXPECT_TRUE(list) << "the link shows no list";
        return list ? list->LView : nullptr;
    }
    // The page's menu by a right click; the enabled item of that caption
    // clicked, or the menu closed. The enabled items' captions.
    static QStringList chooseFromPageMenu(TFrmViewPage_Html* page, const QString& caption)
    {
        QStringList enabled;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            QAction* chosen = nullptr;
            for (QAction* a : menu->actions()) {
                if (!a->isEnabled() || a->isSeparator()) continue;
                enabled << a->text();
                if (a->text() == caption) chosen = a;
            }
            if (chosen) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
            else menu->close();
        });
        const QPoint at(8, 8);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, page->EmbedWB->viewport()->mapToGlobal(at));
        QApplication::sendEvent(page->EmbedWB->viewport(), &event);
        QApplication::processEvents();
        // The command runs once the menu is done with the click.
        QApplication::processEvents();
        return enabled;
    }
    // The tool bar's 刷新 button.
    static void clickRefresh(TFmMain& w)
    {
        QAction* a = w.Action(QStringLiteral("acRefresh"));
        w.UpdateActions();
        for (QToolBar* bar : w.findChildren<QToolBar*>())
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a)); button && button->isVisible()) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no 刷新 button";
    }
    int rows(const QString& where)
    {
        return conn->QueryValue(QStringLiteral("select Count(1) from V_OutInVoice where ") + where).toInt();
    }

    TGUID custID = TGUID::create();
};

TEST_P(InvoiceWindow, AnInvoiceIssuedAndRedReversedLeavesTheAllListAtZero)
{
    TFmMain& w = open(Admin());
    QPushButton* button = taskButton(w, "AcOutInVoice");
    ASSERT_TRUE(button) << "no task bar button for issued invoices";

    using Refusal = std::tuple<QString, QString, QString>;  // box, title, text
    QList<Refusal> refusals;
    QString sn, taxCode;
    Currency shownTotal;
    SelectLastRow picker;
    DialogScriptOf<TFmOutInVoice> script({[&](TFmOutInVoice* f) {
        auto ok = [&] {
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            const auto [title, text] = balloon();
            refusals << Refusal{f->focusWidget() ? f->focusWidget()->objectName() : QString(), title, text};
        };
        EXPECT_EQ(f->windowTitle(), QStringLiteral("销项发票"));
        EXPECT_FALSE(f->ESN->text().isEmpty()) << "numbered by the held default";
        TypeInto(f->ESN, QString());
        QTest::keyClick(f->ESN, Qt::Key_Backspace);
        ok();
        QTest::mouseClick(f->LSN, Qt::LeftButton);
        sn = f->ESN->text();
        ok();
        PickByName(f->ECustElement, QStringLiteral("东风机械"));
        taxCode = f->ECust_taxCode->text();
        ok();
        // Past what the book holds exactly: refused at the box, which names the range.
        TypeInto(f->EPurePrice, QStringLiteral("600000000000.0003"));
        ok();
        TypeInto(f->EPurePrice, QStringLiteral("1000"));
        TypeInto(f->ETax, QStringLiteral("-549755813888.0001"));
        ok();
        TypeInto(f->EPurePrice, QStringLiteral("1000"));
        TypeInto(f->ETax, QStringLiteral("170"));
        ClickInto(f->EUseFor);
        shownTotal = f->EAmount->Value();
        TypeKeys(f->EUseFor, QStringLiteral("parts"));
        QTest::mouseClick(f->findChild<QRadioButton*>(QStringLiteral("EInvocieType2")), Qt::LeftButton);
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(script.shown, 1);

    const QList<Refusal> expected{
        {QStringLiteral("ESN"), QStringLiteral("单据编号>> 不能为空。"), QStringLiteral("提示:在本系统中,该项为必填项")},
        {QStringLiteral("ECustElement"), QStringLiteral("客户 不能为空。"), QStringLiteral("提示:请选择输入")},
        {QStringLiteral("EAmount"), QStringLiteral("价税合计 不是合法的数值。"), QStringLiteral("提示:在本系统中,金额>0")},
        {QStringLiteral("EPurePrice"), QStringLiteral("不含税价 不是合法的数值。"),
         QStringLiteral("提示:在本系统中,不含税价 需在 ±549,755,813,888.00 之内,小数最多 4 位")},
        {QStringLiteral("ETax"), QStringLiteral("税金 不是合法的数值。"),
         QStringLiteral("提示:在本系统中,税金 需在 ±549,755,813,888.00 之内,小数最多 4 位")},
    };
    EXPECT_EQ(refusals, expected);
    EXPECT_FALSE(sn.isEmpty());
    EXPECT_EQ(taxCode, QStringLiteral("TX-9"));
    EXPECT_EQ(shownTotal, Currency::fromDouble(1170));

    // In the book: posted, the customer's data as printed, 1,170.00, type 2.
    const QString mine = Format(QStringLiteral("SN=%s and Cust_IID=%s"), {conn->StrToSQL(sn), conn->GuidToSQL(custID)});
    ASSERT_EQ(rows(mine + QStringLiteral(" and Status=0")), 1);
    auto field = [&](const char* column) {
        return conn->QueryValue(Format(QStringLiteral("select %s from V_OutInVoice where "), {QString::fromLatin1(column)}) +
                                mine);
    };
    EXPECT_EQ(field("Amount").toCurrency(), Currency::fromDouble(1170));
    EXPECT_EQ(field("Cust_Name").toString(), QStringLiteral("东风机械"));
    EXPECT_EQ(field("Cust_Acount").toString(), QStringLiteral("6222"));
    EXPECT_EQ(field("UseFor").toString(), QStringLiteral("parts"));
    EXPECT_EQ(field("InvoiceType").toInt(), 2);

    // The all list; the row opened with Enter, the invoice's page's menu
    // 冲红(&V), and its question answered Yes.
    TCellView* view = openList(w, QStringLiteral("销项发票"), QStringLiteral("所有销项发票"));
    ASSERT_TRUE(view);
    ASSERT_EQ(view->GetItemCount(), 1);
    const int row = RowWithText(view, sn);
    ASSERT_GE(row, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowCell(view, row));
    QTest::keyClick(view, Qt::Key_Return);
    auto* page = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page) << "the row opens no page";
    EXPECT_TRUE(page->EmbedWB->toPlainText().contains(QStringLiteral("运输发票")));
    EXPECT_TRUE(page->EmbedWB->toPlainText().contains(QStringLiteral("TX-9")));
    boxes.answer(IDYES);
    const QStringList shown = chooseFromPageMenu(page, QStringLiteral("冲红(&V)"));
    EXPECT_TRUE(shown.contains(QStringLiteral("冲红(&V)"))) << qPrintable(shown.join(u'|'));
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("确认销项发票冲红"));

    EXPECT_EQ(rows(QStringLiteral("SN=") + conn->StrToSQL(sn)), 2);
    EXPECT_EQ(rows(mine + QStringLiteral(" and Status=-3")), 1);
    EXPECT_EQ(rows(mine + QStringLiteral(" and Status=-4 and Amount=-1170")), 1);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select sum(Amount) from V_OutInVoice")).toCurrency(), Currency());

    // The page now offers neither 作废 nor 冲红 (shown, not enabled).
    for (const QString& item : chooseFromPageMenu(page, QString()))
        EXPECT_FALSE(item.startsWith(QStringLiteral("作废")) || item.startsWith(QStringLiteral("冲红")))
            << qPrintable(item);

    // Shown again, the list holds the pair and totals 0.00; neither row
    // offers 作废 or 冲红 once opened.
    view = openList(w, QStringLiteral("销项发票"), QStringLiteral("所有销项发票"));
    ASSERT_TRUE(view);
    clickRefresh(w);
    ASSERT_EQ(view->GetItemCount(), 2);
    // The red pair is told apart in the list itself: its state is a column
    // the list shows without the clerk choosing it.
    QStringList headers;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (!view->isColumnHidden(c)) headers << view->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_TRUE(headers.contains(QStringLiteral("单据状态"))) << qPrintable(headers.join(u'|'));
    EXPECT_TRUE(w.SumText().startsWith(QStringLiteral("合计=0|")))
        << qPrintable(w.SumText());
    for (int r = 0; r < 2; ++r) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowCell(view, r));
        QTest::keyClick(view, Qt::Key_Return);
        auto* opened = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
        ASSERT_TRUE(opened);
        // The copy's log says 红票, the source's 冲红.
        const QString text = opened->EmbedWB->toPlainText();
        EXPECT_TRUE(text.contains(r == 0 ? QStringLiteral("红票:") : QStringLiteral("冲红:"))) << qPrintable(text);
        // The amount in ten-thousands, the state beside the red pair.
        const QRegularExpressionMatch amount = QRegularExpression(QStringLiteral("价税合计\\s*(\\S+)")).match(text);
        EXPECT_EQ(amount.captured(1), r == 0 ? QStringLiteral("-1,170") : QStringLiteral("1,170")) << qPrintable(text);
        EXPECT_TRUE(text.contains(r == 0 ? QStringLiteral("状态: 红票(Des)") : QStringLiteral("状态: 红票(Src)")))
            << qPrintable(text);
        for (const QString& item : chooseFromPageMenu(opened, QString()))
            EXPECT_FALSE(item.startsWith(QStringLiteral("作废")) || item.startsWith(QStringLiteral("冲红")))
                << qPrintable(item);
        view = openList(w, QStringLiteral("销项发票"), QStringLiteral("所有销项发票"));
        ASSERT_TRUE(view);
    }
}

}  // namespace

ZELVO_ON_BOTH_ENGINES(InvoiceWindow);

}  // namespace InvoiceWindowTestFile
