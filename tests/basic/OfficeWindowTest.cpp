// Departments, contact persons and account headings in the real main
// window, typed and clicked as a person does: each is made through its
// node's new command and dialog, shows in its navigator node and on its
// card, and the delete command takes a contact used nowhere but keeps one a
// department names as its manager.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ZelvoKinds.h"
#include "basic/DialogScript.h"
#include "basic/department/FmDepartment.h"
#include "basic/heading/FmAccountHeading.h"
#include "basic/linkman/FmLinkMan.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "controls/FolderView/FolderView.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "interfaces/DataInterfaces.h"
#include "interfaces/KindCatalogue.h"
#include "platform/MsgBox.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "ui/ViewPages/FrmViewPage_Html.h"
#include "ui/TypeKeys.h"

namespace OfficeWindowTestFile {

using namespace uitest;

namespace {

class OfficeWindow : public MainWindowFixture {
protected:
    OfficeWindow() { RegisterZelvoKinds(); }

    ComPtr<IInterface> node(TFmMain& w, TKind kind) { return w.GetAccountBook()->ResolvePath(KindID(kind).toString()); }
    // Shows the kind's node and runs its new command with the dialog's steps.
    template <class Form>
    void makeNew(TFmMain& w, TKind kind, const QString& command, std::function<void(Form*)> fill)
    {
        w.ShowElement(node(w, kind).get());
        QAction* add = contextCommand(command);
        ASSERT_TRUE(add) << qPrintable(command);
        DialogScriptOf<Form> script({[fill](Form* f) {
            fill(f);
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            // A refused entry fails the test rather than waiting.
            if (f->isVisible()) {
                ADD_FAILURE() << "the dialog refused the entry";
                f->reject();
            }
        }});
        add->trigger();
        ASSERT_EQ(script.shown, 1) << qPrintable(command);
    }
    TGUID idOf(const QString& sql)
    {
        return StringToGUID(window->GetAccountBook()->GetDataConn()->QueryValue(sql).toString());
    }
    // The card of the record, as the page shows it.
    QString card(TFmMain& w, const TGUID& kind, const TGUID& id)
    {
        w.ShowElement(w.GetAccountBook()->ResolvePath(FormatItemPath(kind, id)).get());
        auto* html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
        return html ? html->EmbedWB->toPlainText() : QString();
    }
};

TEST_F(OfficeWindow, ADepartmentAContactOfACustomerAndAnIncomeHeadingAreMadeShownAndKept)
{
    TFmMain& w = open();
    ASSERT_TRUE(w.GetAccountBook());
    ComPtr<ISqlDataConn> conn = w.GetAccountBook()->GetDataConn();
    const TGUID cust = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,CustName) values (%s,%s,%s)"),
                                   {conn->GuidToSQL(cust), conn->GuidToSQL(KindID(TKind::Customers)),
                                    conn->StrToSQL(QStringLiteral("东风机械"))})),
              S_OK);

    // The contact of the customer, picked by typing its name.
    makeNew<TFmLinkMan>(w, TKind::LinkMen, QStringLiteral("新建 联系人 (&N)"), [](TFmLinkMan* f) {
        TypeInto(f->ELinkName, QStringLiteral("张三"));
        TypeInto(f->EMobile, QStringLiteral("13900000000"));
        SelectLastRow pick;
        PickByName(f->EOrganElement, QStringLiteral("东风"));
        EXPECT_EQ(f->EOrganElement->text(), QStringLiteral("东风机械")) << pick.offered.size();
    });
    const TGUID zhang = idOf(QStringLiteral("select IID from ELinkMan where LinkName='张三'"));
    ASSERT_FALSE(zhang.isNull());
    EXPECT_EQ(idOf(Format(QStringLiteral("select Organ_IID from ELinkMan where IID=%s"), {conn->GuidToSQL(zhang)})), cust);

    // The department, with that contact as its manager.
    makeNew<TFmDepartment>(w, TKind::Departments, QStringLiteral("新建 职能部门 (&N)"), [](TFmDepartment* f) {
        TypeInto(f->EDepartmentName, QStringLiteral("维修部"));
        SelectLastRow pick;
        PickByName(f->ELinkManElement, QStringLiteral("张三"));
        TypeInto(f->EEmployeeNum, QStringLiteral("8"));
    });
    const TGUID repair = idOf(QStringLiteral("select IID from EDepartment where DepartmentName='维修部'"));
    ASSERT_FALSE(repair.isNull());
    EXPECT_EQ(idOf(Format(QStringLiteral("select ManagerIID from EDepartment where IID=%s"), {conn->GuidToSQL(repair)})),
              zhang);

    // A contact in the department.
    makeNew<TFmLinkMan>(w, TKind::LinkMen, QStringLiteral("新建 联系人 (&N)"), [](TFmLinkMan* f) {
        TypeInto(f->ELinkName, QStringLiteral("李四"));
        TypeInto(f->EMobile, QStringLiteral("13700000000"));
        SelectLastRow pick;
        PickByName(f->EOrganElement, QStringLiteral("维修部"));
    });
    const TGUID li = idOf(QStringLiteral("select IID from ELinkMan where LinkName='李四'"));
    ASSERT_FALSE(li.isNull());
    EXPECT_EQ(conn->QueryValue(Format(QStringLiteral("select OrganType from ELinkMan where IID=%s"), {conn->GuidToSQL(li)}))
                  .toInt(),
              101);

    // An income heading.
    makeNew<TFmAccountHeading>(w, TKind::IncomeHeadings, QStringLiteral("新建 收入科目 (&N)"), [](TFmAccountHeading* f) {
        QTest::mouseClick(f->LCustSN, Qt::LeftButton);
        TypeInto(f->EHeadingName, QStringLiteral("房租收入"));
    });
    const TGUID rent = idOf(QStringLiteral("select IID from EAccountHeading where HeadingName='房租收入' and Direction=1"));
    ASSERT_FALSE(rent.isNull());

    // Each kind's node is in the navigator; departments stand under the
    // organisation root, listed once it was opened.
    w.ShowTaskBar(0);
    auto* tree = w.findChild<TFolderView*>();
    ASSERT_TRUE(tree);
    w.ShowElement(node(w, TKind::Organs).get());
    for (TKind kind : {TKind::LinkMen, TKind::Departments, TKind::AccountHeadings}) {
        EXPECT_TRUE(tree->FindNode(node(w, kind).get())) << int(kind);
    }
    // Each card shows what was typed.
    EXPECT_TRUE(card(w, KindID(TKind::Departments), repair).contains(QStringLiteral("维修部")));
    EXPECT_TRUE(card(w, KindID(TKind::Departments), repair).contains(QStringLiteral("张三")));
    const QString contactCard = card(w, KindID(TKind::LinkMen), zhang);
    EXPECT_TRUE(contactCard.contains(QStringLiteral("13900000000"))) << qPrintable(contactCard);
    EXPECT_TRUE(contactCard.contains(QStringLiteral("东风机械"))) << qPrintable(contactCard);
    EXPECT_TRUE(card(w, KindID(TKind::AccountHeadings), rent).contains(QStringLiteral("房租收入")));

    // The customer's card links to its contacts.
    card(w, KindID(TKind::Customers), cust);
    auto* html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(html);
    ClickLink(html->EmbedWB, QStringLiteral("通讯录"));
    auto* list = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->LView->GetItemCount(), 1);
    EXPECT_EQ(query<IUniqueObject>(list->LView->GetElementAt(0))->GetID(), zhang);

    // The contact used nowhere is deleted from its row's menu in the address
    // book; the department's manager is kept.
    auto deleteRow = [&](const TGUID& id) {
        w.ShowElement(node(w, TKind::LinkMen).get());
        auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
        ASSERT_TRUE(page);
        int row = -1;
        for (int i = 0; i < page->LView->GetItemCount(); ++i)
            if (ComPtr<IUniqueObject> u = query<IUniqueObject>(page->LView->GetElementAt(i)); u && u->GetID() == id) row = i;
        ASSERT_GE(row, 0);
        page->LView->SetItemIndex(row);
        TMenuItemDynArray items;
        ASSERT_EQ(query<IContextMenuAble>(page->LView->GetElementAt(row))->GetMenuItems(items, IPriorityListItem::IID,
                                                                                        nullptr),
                  0);
        auto it = std::find_if(items.begin(), items.end(),
                               [](const TMenuItem& m) { return m.Caption == QStringLiteral("删除(&D)"); });
        ASSERT_NE(it, items.end());
        boxes.answer(IDYES);
        it->OnClick(*it);
    };
    deleteRow(li);
    EXPECT_EQ(conn->QueryValue(Format(QStringLiteral("select Count(1) from ELinkMan where IID=%s"), {conn->GuidToSQL(li)}))
                  .toInt(),
              0);
    boxes.clear();
    deleteRow(zhang);
    EXPECT_EQ(
        conn->QueryValue(Format(QStringLiteral("select Count(1) from ELinkMan where IID=%s"), {conn->GuidToSQL(zhang)}))
            .toInt(),
        1);
    ASSERT_GT(boxes.count(), 0);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("被系统引用，建议使用禁用"))) << qPrintable(boxes.last().text);
}

}  // namespace

}  // namespace OfficeWindowTestFile
