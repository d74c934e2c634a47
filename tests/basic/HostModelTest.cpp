// Host models on both engines: the dialog's refusals in their order, what a
// saved model holds, the name that stays once the model exists, the delete
// refused while a host names the model, disabling, the list row, the card's
// texts, the picture state, folders (drag and drop under the edit right, the
// folder path, the menu), search by pinyin initials; and the product
// catalogue's children by the user's rights.

#include <memory>

#include <QCheckBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "ZelvoKinds.h"
#include "basic/DialogScript.h"
#include "basic/RecordTestSupport.h"
#include "basic/host/FmModel.h"
#include "basic/host/HostModel.h"
#include "basic/production/ProductionManager.h"
#include "basic/ware/WareFolder.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "data/opclass/PathFolderOP.h"
#include "framework/opclass/SelectedRange.h"
#include "interfaces/DataInterfaces.h"
#include "product/ProductBookFixture.h"

namespace HostModelTestFile {

namespace {

// Fixture for the tests below: a model manager attached to the book that ProductBook sets up, with
// helpers that make rows through the manager and read them back straight from the database. That
// lets a test tell what was written from what an element merely holds in memory.
class Models : public ProductBook {
protected:
    void SetUp() override
    {
        RegisterZelvoKinds();
        ProductBook::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be looked for here. The manager then stays null, which TearDown allows for.
        if (IsSkipped() || HasFatalFailure()) return;
        manager = new TModelManager;
        manager->SetAccountBook(book.get());
    }
    void TearDown() override
    {
        // The manager is detached from the book, then it and the kept elements are released, all
        // before ProductBook::TearDown takes its own things down.
        if (manager) manager->SetAccountBook(nullptr);
        manager = nullptr;
        kept.clear();
        ProductBook::TearDown();
    }

    // Makes a model in the given folder, or at the top for a null id, with the two required fields
    // filled, and saves it. The pointer returned is owned by kept and must not be used after
    // TearDown. It is null only when no model element was made; a failed save is recorded as a
    // test failure, but the element still comes back.
    TModelElement* add(const QString& name, const TGUID& folder = TGUID())
    {
        ComPtr<IInterface> made = folder.isNull() ? manager->NewElement()
                                                  : query<ISqlPathFolder>(manager->FindFolder(folder))->NewElement();
        auto* e = dynamic_cast<TModelElement*>(query<IModelElement>(made).get());
        if (!e) return nullptr;
        // Holds the element past this function: made lets go of its reference on return, and the
        // caller gets only a raw pointer.
        kept << ComPtr<IModelElement>(e);
        e->SetField(QStringLiteral("ModelName"), name);
        e->SetField(QStringLiteral("ProductName"), QStringLiteral("挖掘机"));
        e->SetID(TGUID::create());
        EXPECT_EQ(e->Save(), 0) << qPrintable(name);
        return e;
    }
    // Reads one column of the stored row, whatever the elements in memory say. The column name
    // goes into the SQL unquoted, so pass only a literal column name; an id without a row has no
    // value to give.
    Variant column(const TGUID& id, const char* name)
    {
        return conn->QueryValue(Format(QStringLiteral("select %s from EModel where IID=%s"),
                                       {QString::fromLatin1(name), conn->GuidToSQL(id)}));
    }
    // Asks the manager for the model by id, so that checks run on what was loaded and not on the
    // element a test has been changing. Null when the manager gives no model element.
    ComPtr<TModelElement> reload(const TGUID& id)
    {
        return ComPtr<TModelElement>(dynamic_cast<TModelElement*>(query<IModelElement>(manager->LoadElement(id)).get()));
    }
    // Adds a subfolder by running the SQL its parent supplies, with no dialog involved. A null
    // parent stands for the manager itself, which is the top folder. The id is made here and
    // returned, so it can serve as the parent of a further folder.
    TGUID newFolder(const TGUID& parent, const QString& name)
    {
        const TGUID id = TGUID::create();
        ComPtr<ISqlPathFolder> in = parent.isNull() ? ComPtr<ISqlPathFolder>(static_cast<ISqlPathFolder*>(manager.get()))
                                                    : query<ISqlPathFolder>(manager->FindFolder(parent));
        EXPECT_EQ(conn->Execute(in->GetNewSubFolderSQL(id, name)), S_OK);
        return id;
    }

    ComPtr<TModelManager> manager;
    // Owners of the elements that add() hands out as raw pointers.
    QList<ComPtr<IModelElement>> kept;
};

// NewItem blocks while the dialog is up, so the script must exist before the call; its timer runs
// the steps from inside the modal loop. The first step tries each refusal and then saves, the
// second fills the dialog shown again, and the stored rows are checked once NewItem has returned.
TEST_P(Models, TheDialogRefusesInItsOrderThenSavesAndGoesOnEntering)
{
    // Takes the name that the last refusal case tries to use again.
    add(QStringLiteral("PC200"));
    ComPtr<IFolderChildCollection> documents =
        query<IFolderChildCollection>(manager->SqlPathFolderOp()->GetDocuments());
    ASSERT_TRUE(documents);
    const QString required = QStringLiteral("%1 不能为空。\r\n\r\n提示:在本系统中,该项为必填项");
    const QString badPrice = QStringLiteral("参考价格 不是合法的数值。\r\n\r\n提示:在本系统中,参考价格 需>0");
    const QString tooLong = QStringLiteral("%1 长度不能超过%2个字符。\r\n\r\n");
    struct Case {
        QString name, product, factory, price, refusal;
    };
    // Texts exactly at the limits of 30, 100 and 30 characters. They pass as they are, and one
    // more character makes 31, 101 or 31, which is refused.
    const QString n30(30, QLatin1Char('N')), p100(100, QLatin1Char('P')), f30(30, QLatin1Char('F'));
    // Each row gets past the checks that refused the rows above it. The first leaves both required
    // fields empty and must be told of the name. An empty factory or price is no reason to refuse,
    // and the repeated name is reported only when all the fields are in order.
    const Case cases[] = {
        {"", "", "", "", required.arg(QStringLiteral("主机型号"))},
        {"X", "", "", "", required.arg(QStringLiteral("产品名称"))},
        {"X", "挖掘机", "", "-1", badPrice},
        {"X", "挖掘机", "", "一万", badPrice},
        {n30 + QLatin1Char('N'), "挖掘机", "", "", tooLong.arg(QStringLiteral("主机型号")).arg(30)},
        {n30, p100 + QLatin1Char('P'), "", "", tooLong.arg(QStringLiteral("产品名称")).arg(100)},
        {n30, p100, f30 + QLatin1Char('F'), "", tooLong.arg(QStringLiteral("生产厂名称")).arg(30)},
        {QStringLiteral("PC200"), "挖掘机", "", "0", QStringLiteral("主机型号 不能重复。")},
    };
    auto type = [](TFmmodel* f, const Case& c) {
        const std::pair<QLineEdit*, QString> typed[] = {{f->EmodelName, c.name},
                                                        {f->EProductName, c.product},
                                                        {f->EFactory_Name, c.factory},
                                                        {f->EStandPrice, c.price}};
        for (const auto& [box, text] : typed) {
            // insert() passes the text through a validator if the box has one, which setText()
            // would skip; clear() first, or the text would be added to that of the case before.
            box->clear();
            box->insert(text);
        }
    };
    DialogScriptOf<TFmmodel> script({
        [&](TFmmodel* f) {
            EXPECT_EQ(f->windowTitle(), QStringLiteral("主机型号"));
            EXPECT_TRUE(f->cbContinue->isVisible());
            EXPECT_EQ(f->cbContinue->text(), QStringLiteral("保存后,继续新增主机型号"));
            EXPECT_TRUE(f->EmodelName->isEnabled());
            EXPECT_EQ(f->EStandPrice->MoneyUnit(), Mu_Ten_thousand);
            // All cases run on one showing, since a refusal leaves the dialog open. The boxes are
            // cleared each time, so a count of 1 means this case raised exactly one message.
            for (const Case& c : cases) {
                SCOPED_TRACE(qPrintable(c.refusal));
                boxes.clear();
                type(f, c);
                QTest::mouseClick(f->BtOK, Qt::LeftButton);
                ASSERT_EQ(boxes.count(), 1);
                EXPECT_EQ(boxes.last().text, c.refusal);
                EXPECT_EQ(boxes.last().caption, QStringLiteral("主机型号"));
                EXPECT_TRUE(f->isVisible());
            }
            // The longest texts and a price of 0 pass; the price is typed
            // in ten thousands.
            type(f, {n30, p100, f30, QStringLiteral("1.5"), QString()});
            f->EEngineModelList->setPlainText(QStringLiteral("6BT\n6CT"));
            f->EDisposeList->setPlainText(QStringLiteral("加长臂"));
            // Makes the dialog come back after the save, which is what brings the script to its
            // second step.
            f->cbContinue->setChecked(true);
            // No hold options, no ">>".
            EXPECT_FALSE(f->BOption->isVisible());
            boxes.clear();
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            EXPECT_EQ(boxes.count(), 0);
        },
        [&](TFmmodel* f) {
            // The names and the price start empty, the lists carry over.
            EXPECT_TRUE(f->EmodelName->text().isEmpty());
            EXPECT_TRUE(f->EProductName->text().isEmpty());
            EXPECT_EQ(f->EStandPrice->Value(), Currency());
            EXPECT_EQ(f->EEngineModelList->toPlainText(), QStringLiteral("6BT\n6CT"));
            type(f, {QStringLiteral("SK75"), QStringLiteral("小挖"), QString(), QStringLiteral("0"), QString()});
            // Ends the round: with the box unticked NewItem returns after this save. A third
            // showing would find no step left to close it.
            f->cbContinue->setChecked(false);
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
        },
    });
    ComPtr<IInterface> made;
    // Both steps run within this call. What comes back is a list of the models saved, in the order
    // they were entered.
    ASSERT_EQ(documents->NewItem(made), 0);
    EXPECT_EQ(script.shown, 2);
    ComPtr<IInterfaceList> list = query<IInterfaceList>(made);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 2);
    const TGUID first = query<IUniqueObject>(list->Get(0))->GetID();
    EXPECT_EQ(column(first, "ModelName").toString(), n30);
    EXPECT_EQ(column(first, "ProductName").toString(), p100);
    EXPECT_EQ(column(first, "Factory_Name").toString(), f30);
    // The 1.5 typed is in units of ten thousand, so 1.5 x 10000 = 15000 is stored.
    EXPECT_EQ(column(first, "StandPrice").toCurrency(), *Currency::fromString(QStringLiteral("15000")));
    // The box separates its lines with \n, the column with \r\n. The element splits the column
    // into a list again, and its list cell joins the entries with a comma.
    EXPECT_EQ(column(first, "EngineModelList").toString(), QStringLiteral("6BT\r\n6CT"));
    // A model made at the top has the id of the kind itself as its folder.
    EXPECT_EQ(GUIDToString(ColumnGuid(column(first, "PathIID"))), kModelKindIID.toString());
    ComPtr<TModelElement> saved = reload(first);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->GetEngineModelList(), (QStringList{QStringLiteral("6BT"), QStringLiteral("6CT")}));
    EXPECT_EQ(saved->GetColumnValue(4).toString(), QStringLiteral("6BT,6CT"));
    EXPECT_EQ(saved->GetColumnValue(3).toCurrency(), *Currency::fromString(QStringLiteral("15000")));
    const TGUID second = query<IUniqueObject>(list->Get(1))->GetID();
    EXPECT_EQ(column(second, "ModelName").toString(), QStringLiteral("SK75"));
    EXPECT_EQ(column(second, "EngineModelList").toString(), QStringLiteral("6BT\r\n6CT"));

    // Edited: the name is not offered and not written, even when changed
    // in memory.
    DialogScriptOf<TFmmodel> edit({[&](TFmmodel* f) {
        EXPECT_FALSE(f->cbContinue->isVisible());
        EXPECT_FALSE(f->EmodelName->isEnabled());
        f->EProductName->clear();
        f->EProductName->insert(QStringLiteral("大挖"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    ComPtr<IEditable> editable = query<IEditable>(static_cast<IModelElement*>(saved.get()));
    ASSERT_TRUE(editable);
    EXPECT_EQ(editable->Edit(), 0);
    EXPECT_EQ(edit.shown, 1);
    EXPECT_EQ(column(first, "ProductName").toString(), QStringLiteral("大挖"));
    // The save succeeds all the same, and the stored name is still the 30 letters given when the
    // model was made.
    saved->SetField(QStringLiteral("ModelName"), QStringLiteral("改名"));
    EXPECT_EQ(saved->Save(), 0);
    EXPECT_EQ(column(first, "ModelName").toString(), n30);
}

// No dialog takes part here, so the refusal has to come from Save itself: it returns 1, shows the
// message and writes no second row.
TEST_P(Models, ASecondModelOfTheNameIsRefusedWhenSaved)
{
    ASSERT_TRUE(add(QStringLiteral("PC200")));
    ComPtr<IInterface> made = manager->NewElement();
    auto* twin = dynamic_cast<TModelElement*>(query<IModelElement>(made).get());
    ASSERT_TRUE(twin);
    twin->SetField(QStringLiteral("ModelName"), QStringLiteral("PC200"));
    twin->SetField(QStringLiteral("ProductName"), QStringLiteral("挖掘机"));
    EXPECT_EQ(twin->Save(), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("主机型号 不能重复。"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) from EModel")).toInt(), 1);
}

TEST_P(Models, AModelAHostNamesIsNotDeletedButDisabled)
{
    TModelElement* m = add(QStringLiteral("PC200"));
    ASSERT_TRUE(m);
    const TGUID host = TGUID::create();
    // One host row pointing at the model is enough to make it count as referenced.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into CHostObject(IID,Host_model_IID) values (%s,%s)"),
                                   {conn->GuidToSQL(host), conn->GuidToSQL(m->GetID())})),
              S_OK);
    QString reason;
    EXPECT_FALSE(m->CanDo(kBaseCanDelete, reason));
    EXPECT_EQ(reason, QStringLiteral("被系统引用，建议使用禁用"));
    boxes.clear();
    EXPECT_EQ(m->Delete(false), 1);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("被系统引用，建议使用禁用"))) << qPrintable(boxes.last().text);
    // The refused delete leaves the model as it was: Status is still 0 and turns to -1 only
    // through Hide() below.
    EXPECT_EQ(column(m->GetID(), "Status").toInt(), 0);

    // Disabled: the row is greyed and offers enabling.
    ComPtr<IHideAble> hide = query<IHideAble>(static_cast<IModelElement*>(m));
    ASSERT_TRUE(hide);
    EXPECT_EQ(hide->Hide(), 0);
    EXPECT_EQ(column(m->GetID(), "Status").toInt(), -1);
    // Loaded again, so that the column flags follow from the stored Status.
    ComPtr<TModelElement> disabled = reload(m->GetID());
    for (int c = 0; c < disabled->GetColumnCount(); ++c) EXPECT_TRUE(disabled->GetColumnFlags(c) & 0x400) << c;
    ComPtr<IDisHideAble> enable = query<IDisHideAble>(static_cast<IModelElement*>(disabled.get()));
    ASSERT_TRUE(enable);
    EXPECT_EQ(enable->DisHide(), 0);
    EXPECT_EQ(column(m->GetID(), "Status").toInt(), 0);

    // Without the host the model goes.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("delete from CHostObject where IID=%s"), {conn->GuidToSQL(host)})), S_OK);
    // With the reference gone the same model can be deleted, and the table ends up empty.
    ComPtr<TModelElement> free = reload(m->GetID());
    EXPECT_EQ(free->Delete(true), 0);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) from EModel")).toInt(), 0);
}

// The texts set here are never saved; the checks read the element in memory. The card is HTML and
// must escape them, while the description is plain text and gives them as they are.
TEST_P(Models, TextsPictureCardAndListRow)
{
    TModelElement* m = add(QStringLiteral("<b>ZL&SK</b>"));
    ASSERT_TRUE(m);
    m->SetField(QStringLiteral("Factory_Name"), QStringLiteral("\"厂\"<script>"));
    m->SetField(QStringLiteral("Comments"), QStringLiteral("<a href=x>y</a>"));
    const QString card = m->GetPageData().toString();
    for (const char* raw : {"<b>", "<script>", "<a href"}) EXPECT_FALSE(card.contains(QLatin1String(raw))) << raw;
    // The ampersand is escaped as well as the brackets, each once: & becomes &amp; and < becomes
    // &lt;.
    EXPECT_TRUE(card.contains(QStringLiteral("&lt;b&gt;ZL&amp;SK&lt;/b&gt;"))) << qPrintable(card);
    EXPECT_TRUE(card.contains(QStringLiteral("产品型号")));
    EXPECT_TRUE(card.contains(QStringLiteral("建立日期")));
    EXPECT_EQ(m->GetDescription(), QStringLiteral("<b>ZL&SK</b>\r\n挖掘机"));
    EXPECT_EQ(m->GetHref(), kModelKindIID.toString() + QStringLiteral(".items[") + m->GetID().toString() + QStringLiteral("]"));
    EXPECT_EQ(m->GetIconURL(), QStringLiteral("res://quillmartui.dll/HOSTMODELELEMENT.BMP"));

    // ZL gives 1 wherever it stands in the name and wins over SK, so SKZL is 1 and not 2. Case
    // counts: zl-sk matches neither and gives 0.
    const std::pair<const char*, int> pictures[] = {{"PC-ZL", 1}, {"SK200", 2}, {"SKZL", 1}, {"zl-sk", 0}};
    for (const auto& [name, state] : pictures) {
        m->SetField(QStringLiteral("ModelName"), QString::fromLatin1(name));
        EXPECT_EQ(query<ITypedElement>(static_cast<IModelElement*>(m))->GetStatus(), state) << name;
    }
    QStringList captions;
    for (int c = 0; c < m->GetColumnCount(); ++c) captions << m->GetColumnCaption(c);
    // The order matters as well as the words, because cells are read by index: 3 is the price, 4
    // the engines and 6 the folder path.
    EXPECT_EQ(captions, QStringList({"型号", "产品名称", "生产厂", "参考价格", "配置发动机", "可选配置", "型号路径", "备注",
                                     "建立日期"}));
    EXPECT_EQ(m->GetColumnOption(0), 0);
    EXPECT_EQ(m->GetColumnOption(2), -1);
}

TEST_P(Models, FoldersTakeModelsByDragUnderTheEditRightAndGiveTheirPath)
{
    EXPECT_EQ(manager->GetCaption(), QStringLiteral("主机型号"));
    EXPECT_EQ(manager->GetTypeCaption(), QStringLiteral("管理器"));
    const TGUID big = newFolder(TGUID(), QStringLiteral("挖掘机"));
    const TGUID heavy = newFolder(big, QStringLiteral("大型"));
    TModelElement* a = add(QStringLiteral("PC200"));
    // The two models start in different folders, one at the top and one in the outer folder, so a
    // single drag has to gather both into the inner one.
    TModelElement* b = add(QStringLiteral("PC360"), big);
    ASSERT_TRUE(a && b);
    ComPtr<IInterface> target = manager->FindFolder(heavy);
    ComPtr<IDropTargetContainer> drop = query<IDropTargetContainer>(target);
    ASSERT_TRUE(drop);
    const std::unique_ptr<QMimeData> both =
        DraggedRows({static_cast<IModelElement*>(a), static_cast<IModelElement*>(b)});
    // Without the edit right nothing moves.
    user->allRights = false;
    EXPECT_EQ(drop->GetDropEffect(both.get()), DROPEFFECT_NONE);
    user->allRights = true;
    ASSERT_EQ(drop->GetDropEffect(both.get()), DROPEFFECT_MOVE);
    ASSERT_EQ(drop->Drop(both.get(), DROPEFFECT_MOVE), S_OK);
    EXPECT_EQ(conn->QueryValue(Format(QStringLiteral("select Count(1) from EModel where PathIID=%s"),
                                      {conn->GuidToSQL(heavy)}))
                  .toInt(),
              2);
    ComPtr<TModelElement> moved = reload(a->GetID());
    // The path runs from the outermost folder inwards, joined by a backslash, and leaves out the
    // manager's own caption.
    EXPECT_EQ(moved->GetColumnValue(6).toString(), QStringLiteral("挖掘机\\大型"));

    // The folder menu: the folder's own commands, nothing that does
    // nothing and no order command.
    TMenuItemDynArray items;
    ASSERT_EQ(query<IContextMenuAble>(target)->GetMenuItems(items, ICellView::IID, nullptr), 0);
    QStringList captions;
    for (const TMenuItem& i : items) captions << i.Caption;
    EXPECT_TRUE(captions.contains(QStringLiteral("新建 主机型号 (&N)"))) << qPrintable(captions.join('|'));
    EXPECT_FALSE(captions.contains(QStringLiteral("保存当前目录顺序(&Q)")));
    EXPECT_FALSE(captions.contains(QStringLiteral("数据同步更新(&S)...")));

    // Found by the pinyin initials of the product name, in any folder.
    EXPECT_EQ(FoundCount(static_cast<ISqlPathFolder*>(manager.get()), QStringLiteral("wjj")), 2);
}

// The product catalogue lists the host models and the wares, each only for
// a user with some right of the kind.
TEST_P(Models, TheProductCatalogueShowsTheKindsTheUserHoldsRightsOn)
{
    // The kinds the user has no right on, and the captions the catalogue must then list, in that
    // order.
    struct Case {
        QList<TGUID> without;
        QStringList children;
    };
    const Case cases[] = {
        {{}, {QStringLiteral("主机型号"), QStringLiteral("配件目录")}},
        {{kModelKindIID}, {QStringLiteral("配件目录")}},
        {{KindID(TKind::Wares)}, {QStringLiteral("主机型号")}},
        {{kModelKindIID, KindID(TKind::Wares)}, {}},
    };
    ComPtr<IInterface> node = book->ResolvePath(KindID(TKind::Products).toString());
    // A plain pointer into the object that node holds, so node has to outlive it.
    auto* catalogue = dynamic_cast<TProductionManager*>(query<ISimpleFolder>(node).get());
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(catalogue->GetCaption(), QStringLiteral("产品目录"));
    EXPECT_EQ(catalogue->GetDescription(), QStringLiteral("包括：\r\n主机和配件目录"));
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.children.join('|')));
        user->noGroups = c.without;
        // The children are read again under the rights just set; without this the items would
        // still be those of the case before.
        ASSERT_EQ(catalogue->GetSynchronization()->Synchronize(0, nullptr), 0);
        QStringList children;
        for (int i = 0; i < catalogue->GetItems()->Count(); ++i)
            children << query<IElement>(catalogue->GetItems()->Get(i))->GetCaption();
        EXPECT_EQ(children, c.children);
    }
}

}  // namespace

// Tests written with TEST_P run only where their suite is instantiated, which this does for the
// fixture.
ZELVO_ON_BOTH_ENGINES(Models);

}  // namespace HostModelTestFile
