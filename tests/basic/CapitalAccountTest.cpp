// Capital accounts on both engines: the cash account every book starts with,
// the list's default columns, the user's order, the delete test over the
// receipts, and the book's look-up.

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "ZelvoKinds.h"
#include "basic/DialogScript.h"
#include "basic/capital/FmCapitalAccount.h"
#include "basic/capital/CapitalAccount.h"
#include "interfaces/DataInterfaces.h"
#include "product/ProductBookFixture.h"

namespace CapitalAccountTestFile {

namespace {

// Drives the capital account list, its elements and their edit dialog against a book's database,
// and compares what they show with what SQL finds stored. SetUp opens the book through the base
// fixture and binds one list to it. Accounts come from that list's NewItem, are stored by Save,
// and are read back through the list or by direct queries. The tests work on raw element pointers,
// so the references in kept must last until TearDown, which drops them and unbinds the list before
// the base TearDown runs.
class CapitalAccounts : public ProductBook {
protected:
    void SetUp() override
    {
        RegisterZelvoKinds();
        ProductBook::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function, so it has to be
        // checked here before the book is used.
        if (IsSkipped() || HasFatalFailure()) return;
        all = new TAllCapitalAccount;
        all->SetAccountBook(book.get());
    }
    void TearDown() override
    {
        kept.clear();
        // GoogleTest runs TearDown even when SetUp returned early, and then there is no list to
        // unbind.
        if (all) all->SetAccountBook(nullptr);
        all = nullptr;
        ProductBook::TearDown();
    }
    // Makes and stores one account under a new ID, or returns null if the list's item has another
    // class. The pointer returned is not owned by the caller; kept holds the reference. A failed
    // Save is reported but the pointer still comes back, since ASSERT macros cannot be used in a
    // function that returns a value.
    TCapitalAccountElement* add(const QString& name, const QString& sn)
    {
        ComPtr<ICapitalAccountElement> s = query<ICapitalAccountElement>(all->NewItem());
        auto* e = dynamic_cast<TCapitalAccountElement*>(s.get());
        if (!e) return nullptr;
        kept << s;
        e->SetField(QStringLiteral("CapitalAccountName"), name);
        e->SetField(QStringLiteral("SN"), sn);
        e->SetID(TGUID::create());
        EXPECT_EQ(e->Save(), 0);
        return e;
    }
    // Synchronizes the list first, so that stored changes count, then gives the captions in list
    // order.
    QStringList listed()
    {
        ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(static_cast<ISqlCollection*>(all.get()));
        EXPECT_EQ(sync->Synchronize(0, nullptr), 0);
        QStringList names;
        ComPtr<IInterfaceList> items = all->GetItems();
        for (int i = 0; i < items->Count(); ++i) names << query<IElement>(items->Get(i))->GetCaption();
        return names;
    }
    // Writes the receipt row straight into the table, so the status can be any number. A failed
    // insert ends this helper but not the calling test.
    void receiptOn(const TGUID& account, int status)
    {
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_WareReceiveMoney(IID,Status,SN,CapitalAccountIID,"
                                                      "Amount) values (%s,%s,'R1',%s,10)"),
                                       {conn->GuidToSQL(TGUID::create()), QString::number(status),
                                        conn->GuidToSQL(account)})),
                  S_OK);
    }

    ComPtr<TAllCapitalAccount> all;
    // Holds the accounts in the order they were added; the order test relies on that when it picks
    // them by index.
    QList<ComPtr<ICapitalAccountElement>> kept;
};

TEST_P(CapitalAccounts, TheCashAccountIsThereAndOnlyEdited)
{
    EXPECT_EQ(listed(), QStringList{QStringLiteral("现金")});
    ComPtr<ICapitalAccountElement> cash = book->GetCapitalAccount(kCashCapitalAccountIID);
    ASSERT_TRUE(cash);
    auto* e = dynamic_cast<TCapitalAccountElement*>(cash.get());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetOperationMask(), kBaseMaskEdit);
    // The cash account does not even offer the delete interface, which agrees with a mask of edit
    // alone.
    EXPECT_FALSE(query<IDelAble>(cash));
    EXPECT_EQ(e->GetHref(), QStringLiteral("{5F174869-4891-48DE-BFF9-D505D6EC8EF7}.items[%1]")
                                .arg(kCashCapitalAccountIID.toString()));
}

TEST_P(CapitalAccounts, ListColumnsAndOrder)
{
    TCapitalAccountElement* bank = add(QStringLiteral("工行 <基本户>"), QStringLiteral("工行"));
    TCapitalAccountElement* post = add(QStringLiteral("邮储"), QStringLiteral("邮"));
    ASSERT_TRUE(bank && post);
    bank->SetField(QStringLiteral("Bankofdeposit"), QString(60, QLatin1Char('B')));
    ASSERT_EQ(bank->Save(), 0);

    // Shown by default: short name, name, bank, account number; the rest hidden.
    struct Col { int n; const char* caption; bool shown; };
    // An option of 0 means the column is shown, so columns 4 to 7 must give something other than
    // 0.
    for (const Col& c : {Col{0, "账户简称", true}, Col{1, "账户名称", true}, Col{2, "开户行", true},
                         Col{3, "帐号", true}, Col{4, "备注", false}, Col{5, "类型", false},
                         Col{6, "建立时间", false}, Col{7, "修改时间", false}}) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(bank->GetColumnCaption(c.n), QString::fromUtf8(c.caption));
        EXPECT_EQ(bank->GetColumnOption(c.n) == 0, c.shown);
    }
    EXPECT_EQ(bank->GetColumnCount(), 8);
    EXPECT_EQ(bank->GetColumnValue(5).toString(), QStringLiteral("资金账户"));
    EXPECT_EQ(bank->GetDescription(), QStringLiteral("工行 <基本户>\r\n工行"));
    // The title is the description and the link text is the name. Both are escaped, while the line
    // break in the title stays as it is.
    EXPECT_EQ(bank->GetLinkHtml(),
              QStringLiteral("<A title=\"工行 &lt;基本户&gt;\r\n工行\" href=\"zizorur:%1\">工行 &lt;基本户&gt;</A>")
                  .arg(bank->GetHref()));

    // Two accounts in the user's order get Frequency 2 and 1.
    ASSERT_EQ(all->SaveOrder({kept[1], kept[0]}), 0);
    for (auto [e, f] : {std::pair{post, 2}, std::pair{bank, 1}})
        EXPECT_EQ(conn->QueryValue(Format(QStringLiteral("select Frequency from ECapitalAccount where IID=%s"),
                                          {conn->GuidToSQL(e->GetID())}))
                      .toInt(),
                  f);
    // The higher Frequency comes first: 2 for the second account added, 1 for the first. The cash
    // account is in the list too, so just the first two captions are compared.
    EXPECT_EQ(listed().mid(0, 2), (QStringList{QStringLiteral("邮储"), QStringLiteral("工行 <基本户>")}));

    // Read back through the list: the bank is cut to 50 characters.
    ComPtr<ICapitalAccountElement> again = query<ICapitalAccountElement>(
        all->Resolve(QStringLiteral("ITEMS[%1]").arg(bank->GetID().toString())));
    ASSERT_TRUE(again);
    EXPECT_EQ(dynamic_cast<TCapitalAccountElement*>(again.get())->FieldText(QStringLiteral("Bankofdeposit")).size(),
              50);
}

TEST_P(CapitalAccounts, AReceiptHoldsTheAccountBack)
{
    struct Case { const char* name; int receiptStatus; bool deletable; };
    // 99 is no status but the mark for adding no receipt. Each case gets its own account, so a
    // receipt from one case cannot hold back the next. A receipt with status -5 blocks the delete
    // just as one with status 0 does.
    for (const Case& c : {Case{"no receipt", 99, true}, Case{"posted receipt", 0, false},
                          Case{"void receipt", -5, false}}) {
        SCOPED_TRACE(c.name);
        TCapitalAccountElement* a = add(QString::fromUtf8(c.name), QString());
        ASSERT_TRUE(a);
        if (c.receiptStatus != 99) receiptOn(a->GetID(), c.receiptStatus);
        QString reason;
        EXPECT_EQ(a->CanDelete(reason), c.deletable);
        if (!c.deletable) { EXPECT_EQ(reason, QStringLiteral("被系统引用，建议使用禁用")); }
        EXPECT_EQ(a->Delete(true) == 0, c.deletable);
    }
    // The cash account and the two refused ones remain; the account without a receipt is gone.
    EXPECT_EQ(listed().size(), 3);
}

// The dialog: a new account is refused without its name, then saved with
// every box (bank and account number cut to 50); an existing one is edited
// without the continue box. The card shows the texts escaped.
TEST_P(CapitalAccounts, TheDialogAddsAndEditsAnAccount)
{
    const QString longBank = QString(60, QChar(u'银'));
    // The script must exist before Save shows the dialog, as its steps run while Save is waiting.
    // The first click on OK comes with an empty name and has to leave the dialog open.
    DialogScriptOf<TFmCapitalAccount> script({[&](TFmCapitalAccount* f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("资金账户"));
        EXPECT_TRUE(f->cbContinue->isVisible());
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        EXPECT_TRUE(f->isVisible());
        QTest::keyClicks(f->ESN, QStringLiteral("GH"));
        f->ECapitalAccountName->insert(QStringLiteral("工行<基本户>"));
        f->EBankofdeposit->insert(longBank);
        f->EAccount->insert(QStringLiteral("6222 & 01"));
        f->EComments->setPlainText(QStringLiteral("对公"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    ComPtr<ICapitalAccountElement> fresh = query<ICapitalAccountElement>(all->NewItem());
    kept << fresh;
    ComPtr<IADvEdit> edit = query<IADvEdit>(fresh);
    ASSERT_TRUE(edit);
    ComPtr<IInterface> form = edit->CreateEditForm();
    ASSERT_TRUE(form);
    bool again = true;
    edit->SetID(TGUID());
    EXPECT_EQ(edit->Save(again, form.get()), 0);
    EXPECT_FALSE(again);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("账户名称 不能为空。\r\n\r\n提示:在本系统中,凡带*号的项为必填项"));
    // Built after Save, because the ID was reset above and the row is looked up by the ID the
    // account has now.
    const QString where = Format(QStringLiteral(" from ECapitalAccount where IID=%s"), {conn->GuidToSQL(fresh->GetID())});
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select CapitalAccountName") + where).toString(), QStringLiteral("工行<基本户>"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select SN") + where).toString(), QStringLiteral("GH"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Bankofdeposit") + where).toString(), longBank.left(50));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Acount") + where).toString(), QStringLiteral("6222 & 01"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Comments") + where).toString(), QStringLiteral("对公"));

    auto* account = dynamic_cast<TCapitalAccountElement*>(fresh.get());
    ASSERT_TRUE(account);
    const QString card = account->GetPageData().toString();
    EXPECT_TRUE(card.contains(QStringLiteral("工行&lt;基本户&gt;"))) << qPrintable(card);
    EXPECT_TRUE(card.contains(QStringLiteral("6222 &amp; 01")));
    EXPECT_FALSE(card.contains(QStringLiteral("<基本户>")));

    DialogScriptOf<TFmCapitalAccount> change({[&](TFmCapitalAccount* f) {
        EXPECT_FALSE(f->cbContinue->isVisible());
        EXPECT_EQ(f->ECapitalAccountName->text(), QStringLiteral("工行<基本户>"));
        // setText replaces the stored number, where insert would add to it.
        f->EAccount->setText(QStringLiteral("6222-02"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    // The temporary reference to the form lives until the whole expression ends, so the form
    // outlasts the Save call.
    EXPECT_EQ(edit->Save(again, edit->CreateEditForm().get()), 0);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Acount") + where).toString(), QStringLiteral("6222-02"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select CapitalAccountName") + where).toString(), QStringLiteral("工行<基本户>"));
}

// The TEST_P bodies above run only through an instantiation such as this one.
ZELVO_ON_BOTH_ENGINES(CapitalAccounts);

}  // namespace

}  // namespace CapitalAccountTestFile
