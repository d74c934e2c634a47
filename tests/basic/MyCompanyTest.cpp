// The own company: its property text, the book's row and name, the slogan's
// fall-back, and its dialog behind the administrators' right.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ZelvoKinds.h"
#include "basic/DialogScript.h"
#include "basic/company/FmMyCompany.h"
#include "interfaces/DataInterfaces.h"
#include "product/ProductBookFixture.h"

namespace MyCompanyTestFile {

namespace {

// Writes a full set of properties to text and reads it back, then reads a hand-made text into a
// list that already holds values.
TEST(MyCompanyText, ValuesRoundTripAndOldTextsStillRead)
{
    QStringList values;
    for (int i = 0; i < mycompany::PropertyCount; ++i) values << QStringLiteral("v%1").arg(i);
    // Fax carries its own closing tag and another property's opening tag, so a value written raw
    // would end early and spill into Phone.
    values[mycompany::Fax] = QStringLiteral("010</__Fax><__Phone>x");
    values[mycompany::CompanyName] = QStringLiteral("A&B <公司>");
    const QString text = MyCompanyPropertyText(values);
    EXPECT_TRUE(text.startsWith(QStringLiteral("\r\n<__Acount>")));
    QStringList back(mycompany::PropertyCount);
    ReadMyCompanyProperties(text, back);
    EXPECT_EQ(back, values);

    // A stored text of the old plain form: a missing tag keeps the value,
    // a money text that is no number reads as 0.
    QStringList kept(mycompany::PropertyCount);
    // Set beforehand because the text below has no Fax tag, and the reader must leave that slot
    // alone.
    kept[mycompany::Fax] = QStringLiteral("before");
    ReadMyCompanyProperties(QStringLiteral("\r\n<__CompanyName>老店</__CompanyName>\r\n<__InitialMoney>abc</__InitialMoney>"),
                            kept);
    EXPECT_EQ(kept[mycompany::CompanyName], QStringLiteral("老店"));
    EXPECT_EQ(kept[mycompany::Fax], QStringLiteral("before"));
    TMyCompanyElement c;
    c.SetValue(mycompany::InitialMoney, kept[mycompany::InitialMoney]);
    EXPECT_EQ(c.InitialMoney(), Currency());
}

class MyCompany : public ProductBook {
protected:
    void SetUp() override
    {
        RegisterZelvoKinds();
        ProductBook::SetUp();
        // A skip or fatal failure in the base set-up returns only from that function, so without
        // this check the next line could use a book that was never made.
        if (IsSkipped() || HasFatalFailure()) return;
        company = ComPtr<TMyCompanyElement>(dynamic_cast<TMyCompanyElement*>(
            query<IMyCompanyElement>(book->GetMyCompany()).get()));
    }
    void TearDown() override
    {
        // The element is let go before the base tears down what it set up.
        company = nullptr;
        ProductBook::TearDown();
    }
    QString stored(const char* column)
    {
        return conn->QueryValue(Format(QStringLiteral("select %s from DbValue where IID=%s"),
                                       {QString::fromLatin1(column), conn->GuidToSQL(kMyCompanyRowIID)}))
            .toString();
    }
    ComPtr<TMyCompanyElement> company;
};

TEST_P(MyCompany, SavedNameIsTheBooksNameAndAMissingRowIsWritten)
{
    ASSERT_TRUE(company);
    // The quote would end an SQL string and the dashes start an SQL comment if the name were not
    // quoted for the statement.
    company->SetValue(mycompany::CompanyName, QStringLiteral("O'Hara 汽配 -- 总店"));
    company->SetValue(mycompany::Phone, QStringLiteral("0571-1"));
    ASSERT_EQ(company->Save(), 0);
    EXPECT_EQ(stored("StrValue"), QStringLiteral("O'Hara 汽配 -- 总店"));
    // A second element reads the row afresh, so the phone comes from the database and not from
    // company's memory.
    ComPtr<TMyCompanyElement> again(new TMyCompanyElement);
    again->SetAccountBook(book.get());
    ASSERT_EQ(again->Synchronize(0, nullptr), 0);
    EXPECT_EQ(again->GetPhone(), QStringLiteral("0571-1"));
    // The slogan falls back to the program's company line.
    EXPECT_EQ(again->GetSlogan(), program->GetCompanyText());
    again->SetAccountBook(nullptr);

    // With the row gone an update alone would change nothing, so Save has to write a new row from
    // the values company still holds.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("delete from DbValue where IID=%s"), {conn->GuidToSQL(kMyCompanyRowIID)})),
              S_OK);
    ASSERT_EQ(company->Save(), 0);
    EXPECT_EQ(stored("StrValue"), QStringLiteral("O'Hara 汽配 -- 总店"));
}

TEST_P(MyCompany, TheDialogNeedsTheAdministratorsRightAndAName)
{
    ASSERT_TRUE(company);
    user->allRights = false;
    EXPECT_EQ(company->EditCompany(), 1);
    ASSERT_EQ(boxes.count(), 1);
    user->allRights = true;
    // The script runs while EditCompany has the form open: the first OK is refused and the form
    // stays, the second saves.
    DialogScriptOf<TFmMyCompany> script({[](TFmMyCompany* f) {
        f->ECompanyName->clear();
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        EXPECT_TRUE(f->isVisible());
        f->ECompanyName->insert(QStringLiteral("新名称"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    EXPECT_EQ(company->EditCompany(), 0);
    EXPECT_EQ(script.shown, 1);
    // The count runs on from the rights refusal: one box from there, one for the empty name.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().text, QStringLiteral("本公司名称 不能为空。\r\n\r\n提示:在本系统中,凡带*号的项为必填项"));
    EXPECT_EQ(stored("StrValue"), QStringLiteral("新名称"));
    EXPECT_EQ(company->GetCompanyName(), QStringLiteral("新名称"));
}

ZELVO_ON_BOTH_ENGINES(MyCompany);

}  // namespace

}  // namespace MyCompanyTestFile
