// A cooperating unit typed into its form in a folder of the real main
// window on both engines: the code by its button, the opening receivable by
// keys; the unit is in the folder's list, in the book and on its card with
// its folder path.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ZelvoKinds.h"
#include "basic/DialogScript.h"
#include "basic/reforgan/FmRefOrgan.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "core/Format.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/WindowClicks.h"

namespace RefOrganWindowTestFile {

using namespace uitest;

namespace {

// Adds nothing to the logged-in window fixture; it gives this file a suite name of its own, which
// the tests and the engine line at the end share.
class RefOrganWindow : public LoggedInBookWindow {};

TEST_P(RefOrganWindow, AUnitTypedIntoItsFormInAFolderIsListedKeptAndShown)
{
    const TGUID east = TGUID::create();
    // The folder is in the table before the window opens, so the navigator can find it when it
    // reads its nodes.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ERefOrganFolder(IID,PathIID,FolderName) values (%s,%s,'华东')"),
                                   {conn->GuidToSQL(east), conn->GuidToSQL(KindID(TKind::RefOrgans))})),
              S_OK);
    open(Admin());
    ASSERT_TRUE(ClickNavigatorNode(*window, QStringLiteral("协作单位")));
    // The folder chosen here decides where the new unit goes; the PathIID check below depends on
    // it.
    ASSERT_TRUE(ClickNavigatorNode(*window, QStringLiteral("华东")));
    // Has to exist before the command is chosen, as the form opens and closes inside that call.
    DialogScriptOf<TFmRefOrgan> form({[](TFmRefOrgan* f) {
        f->EOrganName->insert(QStringLiteral("华东<维修>站"));
        QTest::keyClick(f->EOrganName, Qt::Key_Return);
        // Return in the name field moves on to the amount and does not accept the form.
        EXPECT_EQ(f->focusWidget(), f->EOpeningReceivePayAble);
        QTest::keyClicks(f->EOpeningReceivePayAble, QStringLiteral("98765.4321"));
        // Emptied first, so that the code found afterwards can only come from the click. The table
        // holds no unit yet, which makes it 0001.
        f->ESerialCode->clear();
        QTest::mouseClick(f->LCustSN, Qt::LeftButton);
        EXPECT_EQ(f->ESerialCode->text(), QStringLiteral("0001"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    ASSERT_TRUE(ChooseCommand(*window, QStringLiteral("新建 协作单位 (&N)")));
    // Exactly one form: after OK no further one opened for another entry.
    EXPECT_EQ(form.shown, 1);

    // The tail shared by the queries below. It matches the name with its plain angle brackets, as
    // the column must hold it unescaped.
    const QString where = QStringLiteral(" from ERefOrgan where RefOrganName='华东<维修>站'");
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1)") + where).toInt(), 1);
    EXPECT_EQ(ColumnGuid(conn->QueryValue(QStringLiteral("select PathIID") + where)), east);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select OpeningReceivePayAble") + where).toCurrency(),
              *Currency::fromString(QStringLiteral("98765.4321")));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select SerialCode") + where).toString(), QStringLiteral("0001"));

    TCellView* view = ShownList(*window);
    ASSERT_TRUE(view);
    const int row = RowWithText(view, QStringLiteral("华东<维修>站"));
    // No match must stop the test here, because the row is used as an index for the card.
    ASSERT_GE(row, 0);
    const QString card = CardOfRow(*window, view, row);
    // The name is looked for with plain brackets, so CardOfRow has to give the text as shown and
    // not its HTML.
    EXPECT_TRUE(card.contains(QStringLiteral("华东<维修>站"))) << qPrintable(card);
    EXPECT_TRUE(card.contains(QStringLiteral("0001"))) << qPrintable(card);
    (void)window->grab();
}

}  // namespace

// Gives the suite its parameters, without which the test above would not run.
ZELVO_ON_BOTH_ENGINES(RefOrganWindow);

}  // namespace RefOrganWindowTestFile
