// A day of money in the real main window, by keys and mouse: an inbound
// voucher posted from a provider, paid with a payment voucher from the
// task bar, the office rent booked with a general money voucher on an
// expense heading; each in its navigator list, the payment on the
// provider's statement of account, the rent's page naming its counterpart;
// the general money voucher's balloons one by one in their order.

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "ZelvoKinds.h"
#include "app/CtrBalloon.h"
#include "basic/DialogScript.h"
#include "basic/capital/CapitalAccount.h"
#include "basic/provider/ProviderElement.h"
#include "controls/CellView/CellView.h"
#include "core/HtmlHelpers.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "controls/FmSelect/FmSelect.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "core/Format.h"
#include "product/ZelvoInterfaces.h"
#include "ui/GridKeys.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "ui/WindowClicks.h"
#include "vouchers/goods/inbound/FmInStoreRoom.h"
#include "vouchers/money/general/FmCommJournalAccount.h"
#include "vouchers/money/payment/FmWarePayMoney.h"

namespace MoneyWindowTestFile {

using namespace uitest;

namespace {

// A hidden or missing balloon yields two empty strings, so a refusal that never appeared can't
// match an expected text. simplified() turns line breaks and runs of spaces into single spaces,
// which is why the expected texts further down are written on one line.
std::pair<QString, QString> balloon()
{
    TCtrBalloon* b = TCtrBalloon::GlobalBalloon();
    return b && b->Visible() ? std::pair{b->Title(), b->Text().simplified()} : std::pair<QString, QString>{};
}

class MoneyWindow : public MainWindowFixture {
protected:
    // Kinds are registered in the constructor because googletest runs it before SetUp, where the
    // window and its account book are opened.
    MoneyWindow() { RegisterZelvoKinds(); }

    // The order matters: the window supplies the book, the book its connection, and the rows have
    // to be inserted before their elements are looked up by ID. A failed ASSERT here keeps the
    // test body from running.
    void SetUp() override
    {
        TFmMain& w = open();
        book = w.GetAccountBook();
        ASSERT_TRUE(book);
        conn = book->GetDataConn();
        zelvo = query<IZelvoAccountBookElement>(book);
        providerID = TGUID::create();
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EProvider(IID,PathIID,ProviderName) values (%s,%s,%s)"),
                                       {conn->GuidToSQL(providerID), conn->GuidToSQL(kProviderKindIID),
                                        conn->StrToSQL(QStringLiteral("东风配件"))})),
                  S_OK);
        headingID = TGUID::create();
        // The heading goes under the ChargeHeadings kind with Direction 0; the test later reads
        // Direction 0 from the rent voucher and a negative sum from its element.
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EAccountHeading(IID,PathIID,SerialCode,HeadingName,Direction) "
                                                      "values (%s,%s,'F-1',%s,0)"),
                                       {conn->GuidToSQL(headingID), conn->GuidToSQL(KindID(TKind::ChargeHeadings)),
                                        conn->StrToSQL(QStringLiteral("房租"))})),
                  S_OK);
        ware = TGUID::create();
        // A-1 is the number the test types into the inbound grid, so the two must stay the same.
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,SerialCode,BarCode,WareName) values (%s,'A-1','',%s);"),
                                       {conn->GuidToSQL(ware), conn->StrToSQL(QStringLiteral("滤清器"))})),
                  S_OK);
        provider = zelvo->GetProvider(providerID);
        heading = zelvo->GetAccountHeading(headingID);
        // The cash account is fetched by its fixed ID and, unlike the provider and the heading,
        // isn't inserted here; the book must already hold it.
        cash = zelvo->GetCapitalAccount(kCashCapitalAccountIID);
        ASSERT_TRUE(provider && heading && cash);
    }
    // The task bar's button of the kind.
    QPushButton* taskButton(const char* action)
    {
        window->ShowTaskBar(2);
        auto* b = window->findChild<QPushButton*>(QLatin1String(action));
        EXPECT_TRUE(b) << action;
        return b;
    }
    // The kind's navigator node clicked, then its list of the caption shown.
    TCellView* listOf(const TGUID& kind, const QString& node, const QString& caption)
    {
        // Null without a failure of its own is possible here and when the folders can't be built,
        // so a caller has to check the result.
        if (!ClickNavigatorNode(*window, node)) return nullptr;
        auto* manager = dynamic_cast<TVrManager*>(query<ICollection>(book->ResolvePath(kind.toString())).get());
        EXPECT_TRUE(manager);
        // The folders are read from GetItems() only after BuildCollections() has returned 0.
        if (!manager || manager->BuildCollections() != 0) return nullptr;
        for (int i = 0; i < manager->GetItems()->Count(); ++i) {
            ComPtr<IInterface> folder = manager->GetItems()->Get(i);
            // Captions must match exactly: a folder for today and one for the month differ only in
            // their first characters.
            if (query<IElement>(folder)->GetCaption() != caption) continue;
            window->ShowElement(folder.get());
            // The page is read after ShowElement, which changes the current one; a page that isn't
            // a cell list gives null through the cast.
            auto* page = dynamic_cast<TFrmViewPage_CellView*>(window->GetCurrentViewPage());
            EXPECT_TRUE(page) << qPrintable(caption);
            return page ? page->LView : nullptr;
        }
        ADD_FAILURE() << "no list " << qPrintable(caption);
        return nullptr;
    }
    // Database values come back as text, so a numeric column is compared with a string such as
    // "0".
    QString value(const QString& sql) { return VarToStr(conn->QueryValue(sql)); }

    ComPtr<ISqlAccountBookElement> book;
    ComPtr<ISqlDataConn> conn;
    ComPtr<IZelvoAccountBookElement> zelvo;
    TGUID providerID, headingID, ware;
    ComPtr<IProviderElement> provider;
    ComPtr<IAccountHeadingElement> heading;
    ComPtr<ICapitalAccountElement> cash;
};

}  // namespace

// The stages build on one another in one window and one book: the inbound voucher creates the debt
// of 120, the payment settles it, and the statement needs both. The rent then uses the same
// provider as its counterpart.
TEST_F(MoneyWindow, AnInboundVoucherPaidAndTheRentBooked)
{
    TFmMain& w = *window;
    // The inbound voucher: 3 filters at 40 from the provider, posted.
    boxes.answer(IDOK);
    // The script must exist before the task bar button is clicked, since it fills the form that
    // click opens; shown is checked afterwards to prove that it ran.
    DialogScriptOf<TFmInStoreRoom> inbound({[&](TFmInStoreRoom* f) {
        f->EProviderElement->SetElement(query<IElement>(provider).get());
        TypeWareNumber(f->DrawGrid1, 1, QStringLiteral("A-1"));
        // Columns 5 and 6 of row 1 take quantity and price: 3 × 40 gives the 120 expected as
        // payable.
        TypeIntoCell(f->DrawGrid1, 5, 1, QStringLiteral("3"));
        TypeIntoCell(f->DrawGrid1, 6, 1, QStringLiteral("40"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    taskButton("acInStoreRoom")->click();
    ASSERT_EQ(inbound.shown, 1);
    // The same condition serves the inbound view, the payable table and the payment view, each of
    // which has a Provider_IID column.
    const QString where = Format(QStringLiteral(" where Provider_IID=%s"), {conn->GuidToSQL(providerID)});
    ASSERT_EQ(value(QStringLiteral("select Status from V_InStoreRoom") + where), QStringLiteral("0"));
    ASSERT_EQ(conn->QueryValue(QStringLiteral("select OrderInAmount from R_ProviderPayAble") + where).toCurrency(),
              Currency::fromInt(120));

    // The payment of the 120: the provider's payable line shows what is
    // owed once the provider is picked.
    QString paymentSN;
    DialogScriptOf<TFmWarePayMoney> payment({[&](TFmWarePayMoney* f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("配件付款单"));
        // The first OK comes while no provider is chosen. The refusal leaves the form open, so the
        // same script can go on to fill it.
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        EXPECT_EQ(balloon().first, QStringLiteral("收款单位... 不能为空。"));
        // The number is copied out while the form exists, to be compared later with the saved row
        // and both lists.
        paymentSN = f->ESN->text();
        EXPECT_FALSE(paymentSN.isEmpty()) << "the held option numbers the payment";
        f->EProviderELement->SetElement(query<IElement>(provider).get());
        f->ECapitalAccountElement->SetElement(query<IElement>(cash).get());
        f->EAmount->setFocus();
        QTest::keyClicks(f->EAmount, QStringLiteral("120"));
        f->EBankdraftSN->setFocus();
        QTest::keyClicks(f->EBankdraftSN, QStringLiteral("ZP-7"));
        QTest::keyClicks(f->EAgreement_SN, QStringLiteral("PO-1"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    taskButton("acPayMoney")->click();
    ASSERT_EQ(payment.shown, 1);
    EXPECT_EQ(value(QStringLiteral("select SN from V_WarePayMoney") + where), paymentSN);
    EXPECT_EQ(value(QStringLiteral("select ProviderName from V_WarePayMoney") + where), QStringLiteral("东风配件"));
    EXPECT_EQ(value(QStringLiteral("select Agreement_SN from V_WarePayMoney") + where), QStringLiteral("PO-1"));
    // Payments are kept in a column apart from OrderInAmount, so 120 received against 120 paid is
    // what leaves nothing owed.
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select OrderPayedAmount from R_ProviderPayAble") + where).toCurrency(),
              Currency::fromInt(120));

    // In today's payments, and on the provider's statement of account (the
    // card's first list): the inbound voucher, then the payment, balance 0.
    TCellView* list = listOf(KindID(TKind::Payments), QStringLiteral("配件付款单"), QStringLiteral("本日配件付款单"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetItemCount(), 1);
    EXPECT_GE(RowWithText(list, paymentSN), 0);
    // The statement is addressed as the provider's item path plus a suffix, so it is resolved from
    // the book like any other element.
    ComPtr<IInterface> statement = book->ResolvePath(FormatItemPath(kProviderKindIID, providerID) + QStringLiteral(".c_a_v"));
    ASSERT_TRUE(statement);
    w.ShowElement(statement.get());
    auto* card = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(card);
    // The count is one more than the two vouchers; only the payment's row is then looked up by its
    // text.
    ASSERT_EQ(card->LView->GetItemCount(), 3);
    EXPECT_GE(RowWithText(card->LView, paymentSN), 0);

    // The rent: refused box by box in the form's order, then booked on the
    // expense heading against the provider.
    QList<std::pair<QString, QString>> refusals;
    DialogScriptOf<TFmCommJournalAccount> rent({[&](TFmCommJournalAccount* f) {
        // Each call adds exactly one pair, the focused box and the balloon's text, read after the
        // click has run the form's checks. If the form refused nothing or focused another box, the
        // pair would differ from the expected one.
        auto ok = [&] {
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            refusals << std::pair{f->focusWidget() ? f->focusWidget()->objectName() : QString(), balloon().second};
        };
        EXPECT_EQ(f->windowTitle(), QStringLiteral("一般资金凭证"));
        // The number is emptied so that the first check fails; clicking the label afterwards
        // generates a new one, and the next OK gets as far as the counterpart.
        f->ESN->clear();
        ok();
        QTest::mouseClick(f->lSn, Qt::LeftButton);
        ok();
        // The counterpart from the organisation tree: 供货商, then the
        // provider, each reached with the arrow keys and taken with Enter.
        QStringList kinds;
        // This script is nested because the selection dialog opens on top of the rent form, from
        // the SpeedButton1 click below.
        DialogScriptOf<TFmSelect> organs({[&](TFmSelect* d) {
            TCellView* view = d->LView();
            // The top-level names are gathered before anything is entered, because entering a kind
            // changes the rows shown.
            for (int r = 0; r < view->GetItemCount(); ++r) {
                Variant v;
                view->GetCellSet()->GetCellValue(0, r, v);
                kinds << VarToStr(v);
            }
            // The row is searched anew on each call, as the second call sees the provider's level.
            // Home puts the cursor on row 0, so the number of Down presses equals the row index:
            // 供货商 at index 1 needs one press.
            auto enterRow = [&](const QString& text) {
                const int row = uitest::RowWithText(view, text);
                ASSERT_GE(row, 0) << qPrintable(text);
                view->setFocus();
                QTest::keyClick(view, Qt::Key_Home);
                for (int i = 0; i < row; ++i) QTest::keyClick(view, Qt::Key_Down);
                QTest::keyClick(view, Qt::Key_Return);
            };
            enterRow(QStringLiteral("供货商"));
            enterRow(QStringLiteral("东风配件"));
        }});
        QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        EXPECT_EQ(organs.shown, 1);
        EXPECT_EQ(kinds, (QStringList{QStringLiteral("部门档案"), QStringLiteral("供货商"), QStringLiteral("客户"),
                                      QStringLiteral("协作单位")}));
        EXPECT_EQ(f->EOrganElement->GetElementID(), providerID);
        EXPECT_EQ(f->EOrganName->text(), QStringLiteral("东风配件"));
        // With number and counterpart in place, this OK stops at the empty summary.
        ok();
        f->EAccountHeadingElement->SetElement(query<IElement>(heading).get());
        QTest::mouseClick(f->AcBuildSumary, Qt::LeftButton);
        EXPECT_EQ(f->ESummay->toPlainText(), QStringLiteral("东风配件 房租"));
        // The heading was set only so that the button could build the summary from both names.
        // Clearing it leaves the summary text standing, so the next OK stops at the capital
        // account and the one after that at the heading.
        f->EAccountHeadingElement->Clear();
        ok();
        f->ECapitalAccountElement->SetElement(query<IElement>(cash).get());
        ok();
        f->EAccountHeadingElement->SetElement(query<IElement>(heading).get());
        ok();
        f->EAmount->setFocus();
        QTest::keyClicks(f->EAmount, QStringLiteral("3000.5"));
        // This click bypasses ok() because the form is now complete and should be accepted; a
        // seventh pair would break the comparison.
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    taskButton("acCommJournalAccount")->click();
    ASSERT_EQ(rent.shown, 1);
    // One entry for each ok() call, in call order; reordering the form's checks changes this list.
    const QList<std::pair<QString, QString>> expected = {
        {QStringLiteral("ESN"), QStringLiteral("[单据编号]不能为空。 点击 单据编号>> 标签按钮可自动生成编号。")},
        {QStringLiteral("EOrganElement"), QStringLiteral("[往来单位]不能为空。")},
        {QStringLiteral("ESummay"), QStringLiteral("[摘要]不能为空。")},
        {QStringLiteral("ECapitalAccountElement"), QStringLiteral("[资金账户]不能为空。")},
        {QStringLiteral("EAccountHeadingElement"), QStringLiteral("[资金科目]不能为空。")},
        {QStringLiteral("EAmount"), QStringLiteral("请确认 金额 不等于零")},
    };
    EXPECT_EQ(refusals, expected);
    // This fragment starts at "from", so each query below only puts its own column in front.
    const QString rentWhere = Format(QStringLiteral(" from V_CommJournalAccount where Organ_IID=%s and AccountHeadIID=%s"),
                                     {conn->GuidToSQL(providerID), conn->GuidToSQL(headingID)});
    // A count of 1 shows that none of the six refused attempts left a row, and that the values
    // read next come from a single voucher.
    EXPECT_EQ(value(QStringLiteral("select Count(1)") + rentWhere), QStringLiteral("1"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Amount") + rentWhere).toCurrency(), Currency::fromDouble(3000.5));
    EXPECT_EQ(value(QStringLiteral("select OrganType") + rentWhere), QStringLiteral("2"));
    EXPECT_EQ(value(QStringLiteral("select Direction") + rentWhere), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("select Summary") + rentWhere), QStringLiteral("东风配件 房租"));
    EXPECT_EQ(value(QStringLiteral("select Status") + rentWhere), QStringLiteral("0"));
    // The number was generated by the label click and never copied in the script, so it is read
    // back from the row.
    const QString rentSN = value(QStringLiteral("select SN") + rentWhere);

    // In this month's general money vouchers, as an expense; its page links
    // the provider.
    list = listOf(KindID(TKind::MoneyVouchers), QStringLiteral("一般资金凭证"), QStringLiteral("本月一般资金凭证"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetItemCount(), 1);
    const int row = RowWithText(list, rentSN);
    ASSERT_GE(row, 0);
    ComPtr<IInterface> voucher = book->ResolvePath(
        FormatItemPath(KindID(TKind::MoneyVouchers), ColumnGuid(conn->QueryValue(QStringLiteral("select IID") + rentWhere))));
    ASSERT_TRUE(voucher);
    const QString page = query<IViewElement>(voucher)->GetPageData().toString();
    // The link is expected to carry the provider's full item path, kind and ID; the whole page is
    // printed if it's absent.
    EXPECT_TRUE(page.contains(QStringLiteral("zizorur:") + FormatItemPath(kProviderKindIID, providerID))) << qPrintable(page);
    // The row stores 3000.5 as a positive amount, while the element's sum counts the expense as
    // -3000.5.
    EXPECT_EQ(query<ISumAble>(voucher)->GetSum(), Currency::fromDouble(-3000.5));
}

}  // namespace MoneyWindowTestFile
