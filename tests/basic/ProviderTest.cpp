// Providers on both engines: the provider folders (made, renamed, deleted,
// providers dragged in, other records refused) and the provider dialog
// driven off screen - its refusals, the registration ID and continued entry.

#include <memory>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "app/CtrBalloon.h"
#include "ZelvoKinds.h"
#include "basic/DialogScript.h"
#include "basic/RecordTestSupport.h"
#include "basic/cust/CustFolder.h"
#include "basic/provider/FmProvider.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "data/opclass/PathFolderOP.h"
#include "framework/opclass/SelectedRange.h"
#include "product/ProductBookFixture.h"

namespace ProviderTestFile {

namespace {

// Copies the title and text of the global balloon while it is visible, and returns two empty
// strings when there is no balloon or it is hidden. The dialog steps call it straight after each
// click, because a later refusal would show in the same balloon.
std::pair<QString, QString> balloon()
{
    TCtrBalloon* b = TCtrBalloon::GlobalBalloon();
    return b && b->Visible() ? std::make_pair(b->Title(), b->Text()) : std::make_pair(QString(), QString());
}

// Elements are made through the manager, which works on the account book of the base fixture. The
// tests handle them as raw pointers, so the fixture must hold the references that keep them alive.
class Providers : public ProductBook {
protected:
    void SetUp() override
    {
        RegisterZelvoKinds();
        ProductBook::SetUp();
        // A skip or fatal failure in the base set-up only leaves that function, so it has to be
        // tested for here before the book is used. Returning early leaves the manager null, which
        // TearDown allows for.
        if (IsSkipped() || HasFatalFailure()) return;
        manager = new TProviderManager;
        manager->SetAccountBook(book.get());
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp stopped early, hence the null check. The
        // manager lets go of the book and is released before the base fixture takes its own state
        // down.
        if (manager) manager->SetAccountBook(nullptr);
        manager = nullptr;
        ProductBook::TearDown();
    }

    // Makes a provider the way the program does: a new element from the manager, then its name, a
    // fresh ID and a save. The returned pointer is borrowed from the fixture. It is null only when
    // the new element is of another class; a failed save is recorded as a test failure and the
    // element still comes back.
    TProviderElement* add(const QString& name)
    {
        ComPtr<IProviderElement> p = query<IProviderElement>(manager->NewElement());
        auto* e = dynamic_cast<TProviderElement*>(p.get());
        if (!e) return nullptr;
        // The local reference ends with this function, so the one stored here is what keeps the
        // returned raw pointer valid for the rest of the test.
        kept << p;
        e->SetField(QStringLiteral("ProviderName"), name);
        e->SetID(TGUID::create());
        EXPECT_EQ(e->Save(), 0) << qPrintable(name);
        return e;
    }
    // Reads one column straight from the table, so a check sees what was stored and not what an
    // element still holds in memory. The column name goes into the statement as plain text and
    // must be a literal name of an EProvider column.
    Variant column(const TGUID& id, const char* name)
    {
        return conn->QueryValue(Format(QStringLiteral("select %s from EProvider where IID=%s"),
                                       {QString::fromLatin1(name), conn->GuidToSQL(id)}));
    }
    // Loads the record by its ID through the manager instead of using the element a test already
    // holds. The result owns its own reference, taken before the temporary ones in the statement
    // are released, and is null if no provider element came back.
    ComPtr<TProviderElement> reload(const TGUID& id)
    {
        ComPtr<IInterface> loaded = manager->LoadElement(id);
        return ComPtr<TProviderElement>(dynamic_cast<TProviderElement*>(query<IProviderElement>(loaded).get()));
    }
    // Counts only the providers filed directly in the folder; those in its sub-folders have
    // another PathIID.
    int inFolder(const TGUID& folder)
    {
        return conn->QueryValue(Format(QStringLiteral("select Count(1) from EProvider where PathIID=%s"),
                                       {conn->GuidToSQL(folder)}))
            .toInt();
    }

    ComPtr<TProviderManager> manager;
    // Owns what add() returns; emptying it during a test could leave the test's raw pointers
    // dangling.
    QList<ComPtr<IProviderElement>> kept;
};

TEST_P(Providers, FoldersTakeProvidersAndRefuseOtherRecords)
{
    EXPECT_EQ(manager->GetCaption(), QStringLiteral("供货商"));
    EXPECT_EQ(manager->GetDescription(), QStringLiteral("供货商"));
    EXPECT_EQ(manager->GetTypeCaption(), QStringLiteral("管理器"));
    for (int c : {0, 1}) EXPECT_EQ(manager->GetColumnFlags(c), 0u) << c;
    const TGUID fid = TGUID::create();
    // The manager only builds the insert statement and the test runs it. The ID is chosen by the
    // caller, which is how the folder can be looked up right afterwards.
    ASSERT_EQ(conn->Execute(manager->GetNewSubFolderSQL(fid, QStringLiteral("本地"))), S_OK);
    EXPECT_EQ(conn->QueryValue(Format(QStringLiteral("select FolderName from EProviderFolder where IID=%s"),
                                      {conn->GuidToSQL(fid)}))
                  .toString(),
              QStringLiteral("本地"));
    // This reference must live as long as the raw folder pointer taken from it on the next line,
    // which is used to the end of the test.
    ComPtr<IInterface> found = manager->FindFolder(fid);
    auto* folder = dynamic_cast<TProviderFolder*>(query<IProviderFolder>(found).get());
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->GetHref(), kProviderKindIID.toString() + QStringLiteral(".folders[") + fid.toString() +
                                     QStringLiteral("]"));
    ASSERT_EQ(folder->SqlPathFolderOp()->Rename(QStringLiteral("外地")), 0);
    // The folder is resolved again by its path, so the new caption is checked through the manager
    // and not just on the object that was renamed.
    EXPECT_EQ(query<IElement>(manager->Resolve(QStringLiteral("folders[%1]").arg(fid.toString())))->GetCaption(),
              QStringLiteral("外地"));

    // Providers dragged onto it move in; a customer, or a customer among
    // them, is refused.
    TProviderElement* a = add(QStringLiteral("甲厂"));
    TProviderElement* b = add(QStringLiteral("乙厂"));
    ASSERT_TRUE(a && b);
    ComPtr<TCustManager> customers(new TCustManager);
    customers->SetAccountBook(book.get());
    ComPtr<IInterface> customer = customers->NewElement();
    auto* c = dynamic_cast<TCustElement*>(query<ICustElement>(customer).get());
    ASSERT_TRUE(c);
    c->SetField(QStringLiteral("CustName"), QStringLiteral("客户甲"));
    c->SetID(TGUID::create());
    ASSERT_EQ(c->Save(), 0);
    ComPtr<IDropTargetContainer> target = query<IDropTargetContainer>(found);
    ASSERT_TRUE(target);
    // The first drag holds the customer alone, the second a provider together with the customer.
    // The mixed one matters most: one foreign record must stop the whole drop, so the provider
    // beside it may not move either.
    const std::unique_ptr<QMimeData> refused[] = {DraggedRows({static_cast<ICustElement*>(c)}),
                                                   DraggedRows({static_cast<IProviderElement*>(a),
                                                            static_cast<ICustElement*>(c)})};
    for (const auto& data : refused) {
        ASSERT_TRUE(data);
        EXPECT_EQ(target->GetDropEffect(data.get()), DROPEFFECT_NONE);
        // Drop is called although the effect was none, because it has to refuse by itself and not
        // rely on the caller having asked first.
        EXPECT_NE(target->Drop(data.get(), DROPEFFECT_MOVE), S_OK);
    }
    EXPECT_EQ(inFolder(fid), 0);
    // The customer must still be filed directly under its own kind, which shows that the refused
    // drops did not change its path.
    EXPECT_EQ(conn->QueryValue(Format(QStringLiteral("select Count(1) from ECust where PathIID=%s"),
                                      {conn->GuidToSQL(kCustKindIID)}))
                  .toInt(),
              1);
    const std::unique_ptr<QMimeData> both =
        DraggedRows({static_cast<IProviderElement*>(a), static_cast<IProviderElement*>(b)});
    ASSERT_EQ(target->GetDropEffect(both.get()), DROPEFFECT_MOVE);
    ASSERT_EQ(target->Drop(both.get(), DROPEFFECT_MOVE), S_OK);
    EXPECT_EQ(inFolder(fid), 2);
    QStringList listed;
    ASSERT_EQ(conn->QueryStrings(folder->GetElementsSQL(), listed), S_OK);
    EXPECT_EQ(listed.size(), 2);

    // A provider that an inbound voucher names keeps its folder from going;
    // without the voucher the folder goes with its providers.
    const TGUID voucher = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_InStoreRoom(IID,Status,SN,Provider_IID) "
                                                  "values (%s,0,'R1',%s)"),
                                   {conn->GuidToSQL(voucher), conn->GuidToSQL(a->GetID())})),
              S_OK);
    QString reason;
    // The voucher names only the first of the two providers in the folder, and that one reference
    // is enough to block the folder.
    EXPECT_FALSE(folder->SqlPathFolderOp()->CanDelete(reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("被系统引用，建议使用禁用"))) << qPrintable(reason);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("delete from V_InStoreRoom where IID=%s"), {conn->GuidToSQL(voucher)})),
              S_OK);
    ASSERT_EQ(folder->SqlPathFolderOp()->DeleteWithContents(true), 0);
    // Both counts cover the whole table. They can be zero because the test made one folder, and
    // its only two providers had been moved into it.
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) from EProviderFolder")).toInt(), 0);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) from EProvider")).toInt(), 0);
    // TearDown detaches only the fixture's own manager, so this local one has to let go of the
    // book here.
    customers->SetAccountBook(nullptr);
}

TEST_P(Providers, TheDialogRefusesBadInputKeepsTheRegistrationIDAndGoesOnEntering)
{
    // This record serves twice: the dialog then proposes 0002 as the next number, and its name is
    // the duplicate that the second refusal needs.
    add(QStringLiteral("老厂"));
    ComPtr<IFolderChildCollection> documents =
        query<IFolderChildCollection>(manager->SqlPathFolderOp()->GetDocuments());
    ASSERT_TRUE(documents);
    const QString factor = QStringLiteral("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
    QList<std::pair<QString, QString>> refusals;
    // The script must exist before NewItem opens the dialog, and each step handles one showing of
    // it. The steps capture by reference, so the ID and the list of refusals are declared earlier
    // and outlive them.
    DialogScriptOf<TFmProvider> script({
        [&](TFmProvider* f) {
            EXPECT_EQ(f->windowTitle(), QStringLiteral("供货商"));
            EXPECT_TRUE(f->cbContinue->isVisible());
            EXPECT_EQ(f->ESerialCode->text(), QStringLiteral("0002"));
            EXPECT_FALSE(f->AgentGroup->isVisible());
            // The name is still empty, so this click is refused and the dialog stays open for the
            // steps that follow.
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            refusals << balloon();
            f->EProviderName->insert(QStringLiteral("老厂"));
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            refusals << balloon();
            // QLineEdit::insert adds at the cursor, so without the clear the name would become
            // 老厂新厂.
            f->EProviderName->clear();
            f->EProviderName->insert(QStringLiteral("新厂"));
            f->EPayAble->SetValue(*Currency::fromString(QStringLiteral("88.5")));
            f->EisAgent->setChecked(true);
            EXPECT_TRUE(f->AgentGroup->isVisible());
            f->EFactorIIDInProvider->setText(factor);
            // Enter in the remarks breaks the line and stays there.
            f->EComments->setFocus();
            QTest::keyClick(f->EComments, Qt::Key_Return);
            EXPECT_EQ(f->focusWidget(), static_cast<QWidget*>(f->EComments));
            EXPECT_EQ(f->EComments->toPlainText(), QStringLiteral("\n"));
            f->EComments->clear();
            f->ESpokesman_Name->setFocus();
            QTest::keyClick(f->ESpokesman_Name, Qt::Key_Return);
            EXPECT_EQ(f->focusWidget(), f->EAddress);
            // Ticking this makes the dialog come back after the save, which is what the second
            // step waits for.
            f->cbContinue->setChecked(true);
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
        },
        [&](TFmProvider* f) {
            // Next number, the name emptied, the payable and the ID kept.
            EXPECT_EQ(f->ESerialCode->text(), QStringLiteral("0003"));
            EXPECT_TRUE(f->EProviderName->text().isEmpty());
            EXPECT_EQ(f->EPayAble->Value(), *Currency::fromString(QStringLiteral("88.5")));
            EXPECT_TRUE(f->EisAgent->isChecked());
            f->EProviderName->insert(QStringLiteral("三厂"));
            // An ID not typed whole is none, ticked or not.
            f->EFactorIIDInProvider->setText(QStringLiteral("{0A1B"));
            // Unticked, so that this save ends the entry; the script has no third step.
            f->cbContinue->setChecked(false);
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
        },
    });
    ComPtr<IInterface> made;
    ASSERT_EQ(documents->NewItem(made), 0);
    EXPECT_EQ(script.shown, 2);
    ASSERT_EQ(refusals.size(), 2);
    EXPECT_EQ(refusals[0], std::make_pair(QStringLiteral("供货商名称 不能为空。"),
                                          QStringLiteral("提示:在本系统中,凡带*号的项为必填项")));
    EXPECT_EQ(refusals[1], std::make_pair(QStringLiteral("供货商名称 不能重复。"),
                                          QStringLiteral("提示:系统发现该供货商名称(老厂)已存在")));
    // NewItem hands back a list of everything entered in the run, in order of entry: 新厂 first,
    // then 三厂. The list keeps both elements alive for the raw pointers below.
    ComPtr<IInterfaceList> list = query<IInterfaceList>(made);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 2);
    auto* fresh = dynamic_cast<TProviderElement*>(query<IProviderElement>(list->Get(0)).get());
    auto* third = dynamic_cast<TProviderElement*>(query<IProviderElement>(list->Get(1)).get());
    ASSERT_TRUE(fresh && third);
    EXPECT_EQ(column(fresh->GetID(), "ProviderName").toString(), QStringLiteral("新厂"));
    EXPECT_EQ(column(fresh->GetID(), "SerialCode").toString(), QStringLiteral("0002"));
    EXPECT_EQ(reload(fresh->GetID())->FieldGuid(QStringLiteral("FactorIIDInProvider")), StringToGUID(factor));
    EXPECT_EQ(reload(fresh->GetID())->Field(QStringLiteral("PayAble")).toCurrency(),
              *Currency::fromString(QStringLiteral("88.5")));
    // The agent box was still ticked in the second step, yet the cut-off text {0A1B must be stored
    // as a null ID.
    EXPECT_TRUE(reload(third->GetID())->FieldGuid(QStringLiteral("FactorIIDInProvider")).isNull());
    EXPECT_EQ(column(third->GetID(), "SerialCode").toString(), QStringLiteral("0003"));

    // Opened again: ticked with the ID shown; emptying the box stores none.
    ComPtr<TProviderElement> again = reload(fresh->GetID());
    DialogScriptOf<TFmProvider> edit({[&](TFmProvider* f) {
        // Continued entry is offered for new records only, so the box is hidden when a stored
        // provider is edited.
        EXPECT_FALSE(f->cbContinue->isVisible());
        EXPECT_TRUE(f->EisAgent->isChecked());
        EXPECT_TRUE(f->AgentGroup->isVisible());
        EXPECT_EQ(f->EFactorIIDInProvider->text(), factor);
        f->EFactorIIDInProvider->clear();
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    bool goOn = true;
    ComPtr<IInterface> form = again->CreateEditForm();
    EXPECT_EQ(again->EditAndSave(form.get(), goOn), 0);
    EXPECT_EQ(edit.shown, 1);
    EXPECT_TRUE(reload(fresh->GetID())->FieldGuid(QStringLiteral("FactorIIDInProvider")).isNull());
    // Emptying the ID must leave the rest of the record as it was.
    EXPECT_EQ(column(fresh->GetID(), "ProviderName").toString(), QStringLiteral("新厂"));
}

TEST_P(Providers, TheRecordsChecksRefusalsCardPathAndSearch)
{
    // The name carries tags and an ampersand on purpose: the card check below needs them to prove
    // the escaping, and the search for j&c needs the ampersand.
    TProviderElement* a = add(QStringLiteral("<i>甲&厂</i>"));
    ASSERT_TRUE(a);
    // A second provider of the name is refused by the save itself.
    ComPtr<IInterface> made = manager->NewElement();
    auto* twin = dynamic_cast<TProviderElement*>(query<IProviderElement>(made).get());
    ASSERT_TRUE(twin);
    twin->SetField(QStringLiteral("ProviderName"), QStringLiteral("<i>甲&厂</i>"));
    // Cleared first, so that the single box counted below can only come from this save.
    boxes.clear();
    EXPECT_EQ(twin->Save(), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("供货商名称 不能重复。"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) from EProvider")).toInt(), 1);

    // Named by an inbound voucher: not deleted, disabled instead (the row
    // keeps its colours).
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_InStoreRoom(IID,Status,SN,Provider_IID) "
                                                  "values (%s,0,'R1',%s)"),
                                   {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(a->GetID())})),
              S_OK);
    QString reason;
    EXPECT_FALSE(a->CanDo(kBaseCanDelete, reason));
    EXPECT_EQ(reason, QStringLiteral("被系统引用，建议使用禁用"));
    boxes.clear();
    EXPECT_EQ(a->Delete(false), 1);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("被系统引用，建议使用禁用"))) << qPrintable(boxes.last().text);
    ComPtr<IHideAble> hide = query<IHideAble>(static_cast<IProviderElement*>(a));
    ASSERT_TRUE(hide);
    EXPECT_EQ(hide->Hide(), 0);
    EXPECT_EQ(column(a->GetID(), "Status").toInt(), -1);
    ComPtr<TProviderElement> disabled = reload(a->GetID());
    // Only the 0x400 bit is tested; other flags of the column may be set.
    EXPECT_EQ(disabled->GetColumnFlags(0) & 0x400, 0u);
    // Enabling runs on the element loaded after the Hide, while the result is read from the table
    // by the same ID.
    ComPtr<IDisHideAble> enable = query<IDisHideAble>(static_cast<IProviderElement*>(disabled.get()));
    ASSERT_TRUE(enable);
    EXPECT_EQ(enable->DisHide(), 0);
    EXPECT_EQ(column(a->GetID(), "Status").toInt(), 0);

    // The card shows the name as text.
    const QString card = reload(a->GetID())->GetPageData().toString();
    EXPECT_FALSE(card.contains(QStringLiteral("<i>")));
    EXPECT_TRUE(card.contains(QStringLiteral("&lt;i&gt;甲&amp;厂&lt;/i&gt;"))) << qPrintable(card);

    // Filed in a sub-folder: the list's path column names both folders.
    const TGUID local = TGUID::create(), north = TGUID::create();
    ASSERT_EQ(conn->Execute(manager->GetNewSubFolderSQL(local, QStringLiteral("本地"))), S_OK);
    // The statement comes from the first folder and not from the manager, which puts 北区 inside 本地.
    // The outer folder must already be stored, or FindFolder could not return it.
    ASSERT_EQ(conn->Execute(query<ISqlPathFolder>(manager->FindFolder(local))->GetNewSubFolderSQL(north, QStringLiteral("北区"))),
              S_OK);
    auto* folder = dynamic_cast<TProviderFolder*>(query<IProviderFolder>(manager->FindFolder(north)).get());
    ASSERT_TRUE(folder);
    ASSERT_EQ(MoveRecordsHere(folder, {ComPtr<IInterface>(static_cast<IProviderElement*>(a))}, QStringLiteral("移动")), 0);
    // The path starts at the outermost folder and leaves out the provider root, which gives 本地\北区.
    EXPECT_EQ(reload(a->GetID())->GetColumnValue(9).toString(), QStringLiteral("本地\\北区"));

    // Found by the pinyin initials of the name, in any folder.
    ASSERT_TRUE(add(QStringLiteral("乙厂")));
    // 乙厂 has the initials yc and lies outside the sub-folder, while the first provider is inside
    // it. Each search must find exactly one: in the first name the ampersand stands between j and
    // c, so yc does not match it and j&c does.
    EXPECT_EQ(FoundCount(static_cast<ISqlPathFolder*>(manager.get()), QStringLiteral("yc")), 1);
    EXPECT_EQ(FoundCount(static_cast<ISqlPathFolder*>(manager.get()), QStringLiteral("j&c")), 1);
}

}  // namespace

// TEST_P only defines the tests; they run once parameters are supplied, here one run for each
// engine.
ZELVO_ON_BOTH_ENGINES(Providers);

}  // namespace ProviderTestFile
