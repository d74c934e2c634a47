/*
 * Exercises a record class derived from TDBBaseElement, through a test kind stored in a database
 * table. Three things decide what a record offers: its status (0 in use, -1 disabled, -2 deleted
 * or invalid), whether it has an ID, and the rights of the user logged in to its book. From these
 * come the capability objects that the menu, delete, hide and edit commands go through, answered
 * either by the SQL operation or by a no-right object that refuses with a message. The later tests
 * follow a record's changes out to its row, the lists that show it and the book it is bound to.
 */
#include "data/BaseKindFixture.h"
#include "support/RecordingCellView.h"

#include "framework/opclass/NoRightOp.h"
#include "framework/opclass/UIConnectionPoint.h"
#include "core/InterfaceList.h"
#include "interfaces/ListInterfaces.h"

namespace DBBaseElementTestFile {

using namespace basekind;

namespace {

// Which object answered a capability: nothing, the working SQL operation,
// or the no-right one.
enum class Answer { None, Work, NoRight };

// Tells the two operation classes apart by their dynamic type. The check on the working class does
// not stop the test, so an unexpected third class is reported and still counted as Work.
template <class I>
Answer answerOf(const ComPtr<I>& cap)
{
    if (!cap) return Answer::None;
    if (dynamic_cast<TNoPowerBaseElementOP*>(cap.get())) return Answer::NoRight;
    EXPECT_TRUE(dynamic_cast<TSQLBaseElementOP*>(cap.get()));
    return Answer::Work;
}

// The record answers the interface exactly when its getter gives the capability.
template <class I>
Answer offered(TDBBaseElement* e, const ComPtr<I>& cap)
{
    EXPECT_EQ(bool(query<I>(static_cast<IViewElement*>(e))), bool(cap)) << "query and getter differ";
    return answerOf(cap);
}

using DBBaseElement = BaseKindTest;

}  // namespace

TEST_F(DBBaseElement, MaskAndCapabilitiesFollowStatusRightsAndBinding)
{
    enum Who { Entitled, NoRight, NobodyLoggedIn, Unguarded, Unbound };
    struct Case {
        const char* name;
        bool saved;
        int status;
        Who who;
        // The mask follows status and ID, not rights: 7 = 1 + 2 + 4 for a stored record in use, 13
        // = 1 + 4 + 8 for a disabled one. Bit 2 thus goes with disable and bit 8 with enable,
        // while 1 and 4 belong to edit and delete, which both states allow.
        uint8_t mask;
        Answer edit, disable, del, enable;
    };
    // A missing right or a missing user changes who answers, not whether there is an answer;
    // without a book there is no answer at all, though the mask stays 7.
    const Answer N = Answer::None, W = Answer::Work, R = Answer::NoRight;
    const Case cases[] = {
        {"new record", false, 0, Entitled, 0, N, N, N, N},
        {"in use", true, 0, Entitled, 7, W, W, W, N},
        {"disabled", true, -1, Entitled, 13, W, N, W, W},
        {"invalid", true, -2, Entitled, 0, N, N, N, N},
        {"in use, no right", true, 0, NoRight, 7, R, R, R, N},
        {"disabled, no right", true, -1, NoRight, 13, R, N, R, R},
        {"nobody logged in", true, 0, NobodyLoggedIn, 7, R, R, R, N},
        {"kind without rights", true, 0, Unguarded, 7, W, W, W, N},
        {"unbound", true, 0, Unbound, 7, N, N, N, N},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        book->user = c.who == NobodyLoggedIn ? nullptr : ComPtr<IAccountElement>(user);
        user->held.clear();
        if (c.who != NoRight) user->held << qMakePair(kRightGroup, 1) << qMakePair(kRightGroup, 2);
        // The record starts without an ID, which makes it new; giving it a fresh one below is
        // enough to count as stored, whether or not the table has such a row.
        ComPtr<TTestKindElement> e = element(TGUID(), c.who == Unguarded ? &kOpenKind : &kKind);
        if (c.who == Unbound) e->SetAccountBook(nullptr);
        if (c.saved) e->SetID(TGUID::create());
        e->SetStatus(c.status);

        EXPECT_EQ(e->GetOperationMask(), c.mask);
        EXPECT_EQ(offered(e.get(), e->GetEditable()), c.edit);
        EXPECT_EQ(offered(e.get(), e->GetHideAble()), c.disable);
        // IDelAble is the record's own delete command, there while the capability is.
        EXPECT_EQ(offered(e.get(), e->GetDelAble()), c.del);
        EXPECT_EQ(offered(e.get(), e->GetDisHideAble()), c.enable);
    }
    // Edit, disable and enable ask the right of operation code 2, right
    // number 1; delete that of code 9, right number 2.
    for (const auto& asked : user->asked)
        EXPECT_TRUE(asked == qMakePair(kRightGroup, 1) || asked == qMakePair(kRightGroup, 2)) << asked.second;
    user->asked.clear();
    ComPtr<TTestKindElement> e = element(TGUID());
    e->SetID(TGUID::create());
    e->GetDelAble();
    EXPECT_EQ(user->asked, (QList<QPair<TGUID, int>>{qMakePair(kRightGroup, 2)}));
}

TEST_F(DBBaseElement, AnswersItsKindAndDelegatesToItsOperations)
{
    ComPtr<TTestKindElement> e = element(insertRow("0001", "螺丝"));
    IInterface* self = static_cast<IViewElement*>(e.get());

    ComPtr<ITypedElement> typed = query<ITypedElement>(self);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->GetTypeIID(), kBaseElementCategoryIID);
    EXPECT_EQ(typed->GetStatus(), 0);
    e->SetStatus(-1);
    EXPECT_EQ(typed->GetStatus(), 0);  // the picture's status, not the record's
    EXPECT_EQ(query<ISqlBaseElement>(self)->GetStatus(), -1);
    EXPECT_EQ(query<IViewElement>(self)->GetTypeID(), kBaseElementCategoryIID);
    EXPECT_EQ(query<IViewElement>(self)->GetConnectionPoint(), nullptr);

    // IElement and ISynchronizationAble are the SQL operation's, with the
    // record's texts.
    ComPtr<IElement> asElement = query<IElement>(self);
    EXPECT_TRUE(dynamic_cast<TSQLBaseElementOP*>(asElement.get()));
    EXPECT_EQ(asElement->GetCaption(), QStringLiteral("螺丝"));
    EXPECT_EQ(asElement->GetTypeCaption(), QStringLiteral("测试档案"));
    EXPECT_EQ(asElement->GetID(), e->GetID());
    EXPECT_TRUE(dynamic_cast<TSQLBaseElementOP*>(query<ISynchronizationAble>(self).get()));
    EXPECT_TRUE(query<IInnerELement>(self));
    EXPECT_TRUE(SameObject(query<IAccountBookSyntax>(self)->GetAccountBook().get(), book.get()));

    // Only a kind guarded by a right group answers IAuthorityAble.
    ComPtr<IAuthorityAble> guard = query<IAuthorityAble>(self);
    ASSERT_TRUE(guard);
    EXPECT_EQ(guard->GetAuthorityIID(), kRightGroup);
    EXPECT_FALSE(query<IAuthorityAble>(static_cast<IViewElement*>(element(TGUID(), &kOpenKind).get())));
}

TEST_F(DBBaseElement, MayDoTestsAndRightNumbers)
{
    ComPtr<TTestKindElement> e = element(insertRow("0001", "螺丝"));
    // Old text in reason shows that a permitted operation clears it.
    QString reason = QStringLiteral("old");
    EXPECT_TRUE(e->CanDo(4, reason));
    EXPECT_TRUE(reason.isEmpty());
    EXPECT_TRUE(e->CanDo(kBaseCanEdit, reason));
    EXPECT_TRUE(e->CanDo(kBaseCanDisable, reason));
    EXPECT_TRUE(e->CanDo(kBaseCanDelete, reason));

    // The fourth argument marks the row as built in. Its status allows deletion, so the refusal
    // and its reason come from that mark.
    ComPtr<TTestKindElement> builtIn = element(insertRow("0002", "系统", 0, true));
    EXPECT_TRUE(builtIn->Prem().BuiltIn);
    EXPECT_FALSE(builtIn->CanDo(kBaseCanDelete, reason));
    EXPECT_EQ(reason, QStringLiteral("系统内置数据"));

    // Pairs of operation code and right number; codes without a right, such as 0, 3 and 255, give
    // -1, which differs from the valid number 0 of code 1.
    const QList<QPair<int, int>> rights = {{1, 0}, {2, 1}, {9, 2}, {15, 3}, {0, -1}, {3, -1}, {255, -1}};
    for (const auto& [code, right] : rights) EXPECT_EQ(e->GetRightIndex(uint8_t(code)), right) << code;
}

TEST_F(DBBaseElement, ContextMenusByMenuKindAndStatus)
{
    // A tilde after the caption marks a disabled item, so one comparison covers order, captions
    // and enabling.
    auto captions = [](const TMenuItemDynArray& items) {
        QStringList r;
        for (const TMenuItem& i : items) r << i.Caption + (i.Enabled ? "" : "~");
        return r;
    };
    TMenuItemDynArray items;
    ComPtr<TTestKindElement> fresh = element();
    // A new record keeps the usual entries but greys out the commands it has no capability for;
    // refresh stays enabled.
    EXPECT_EQ(fresh->GetMenuItems(items, IPriorityListItem::IID, {}), 0);
    EXPECT_EQ(captions(items), (QStringList{"刷新该行(&R)", "-", "编辑(&E)~", "删除(&D)~", "禁用(&S)~"}));

    ComPtr<TTestKindElement> disabled = element(insertRow("0001", "螺丝", -1));
    EXPECT_EQ(disabled->GetMenuItems(items, IPriorityListItem::IID, {}), 0);
    EXPECT_EQ(captions(items), (QStringList{"刷新该行(&R)", "-", "编辑(&E)", "删除(&D)", "启用(&S)"}));

    ComPtr<TTestKindElement> inUse = element(insertRow("0002", "螺母"));
    EXPECT_EQ(inUse->GetMenuItems(items, IPriorityListItem::IID, {}), 0);
    EXPECT_EQ(captions(items), (QStringList{"刷新该行(&R)", "-", "编辑(&E)", "删除(&D)", "禁用(&S)"}));

    // Any other menu kind: four items, none disabled, even on a new record.
    EXPECT_EQ(fresh->GetMenuItems(items, IHtmlAble::IID, {}), 0);
    EXPECT_EQ(captions(items), (QStringList{"刷新(&R)", "-", "编辑(&E)", "禁用(&S)"}));
    // ...where a command without its capability does nothing.
    int called = 0;
    fresh->GetMenuItems(items, IHtmlAble::IID, [&] { ++called; });
    items[3].OnClick(items[3]);
    EXPECT_EQ(called, 0);

    // Disabling from the menu runs the command and then the callback.
    EXPECT_EQ(inUse->GetMenuItems(items, IPriorityListItem::IID, [&] { ++called; }), 0);
    // Item 4 is the disable command; the status changes both in the record and in its row, and the
    // callback raises called from 0 to 1.
    items[4].OnClick(items[4]);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(inUse->GetStatus(), -1);
    EXPECT_EQ(column(inUse->GetID(), "Status"), QStringLiteral("-1"));

    // Refresh reads the row again and calls back.
    conn->Execute(Format(QStringLiteral("update ETestKind set KindName='螺栓' where IID=%s;"),
                         {conn->GuidToSQL(inUse->GetID())}));
    // The name was changed in the table directly, so the new caption can come only from reading
    // the row again.
    items[0].OnClick(items[0]);
    EXPECT_EQ(inUse->GetCaption(), QStringLiteral("螺栓"));
    EXPECT_EQ(called, 2);
}

namespace {

// A list that shows records: a cellset whose rows are kept in a list that
// links them back (IInnerELement), and that tells its views.
class TTestCellSet : public Implements<TInterfacedObject, ICellSet, IUIConnectionPoint> {
public:
    TTestCellSet() : m_items(new TContainedinterfacedList(static_cast<ICellSet*>(this))) {}
    ~TTestCellSet() override
    {
        // The cellset owns the list and deletes it itself. Emptying it first lets the rows go
        // while the list is still whole.
        m_items->Clear();
        delete m_items;
    }
    ZELVO_CLASS(TTestCellSet)
    TGUID GetID() override { return {}; }
    QString GetCaption() override { return {}; }
    ComPtr<IInterfaceList> GetItems() override { return ComPtr<IInterfaceList>(m_items); }
    // The cell and sum methods are empty, as the test looks at the row count and at the sinks
    // alone.
    void GetCellValue(int, int, Variant&) override {}
    void GetRichCellValue(int, int, Variant&) override {}
    quint32 GetCellFlags(int, int) override { return 0; }
    QString GetRangeSumText(int, int) override { return {}; }
    QString GetTotalSumText() override { return {}; }
    bool CanSum() override { return false; }
    ComPtr<ICellsetFunc> GetCellsetFunc() override { return nullptr; }
    ComPtr<IColumnsAble> GetColumnsAble() override { return nullptr; }
    ComPtr<ISynchronizationAble> GetSynchronization() override { return nullptr; }
    bool SupportsSink(const TGUID&) override { return true; }
    int Advise(IInterface* sink) override { return m_sinks->Add(sink); }
    int Unadvise(IInterface* sink) override { return m_sinks->Remove(sink); }
    ComPtr<IInterfaceList> GetSinks() override { return m_sinks; }

private:
    TContainedinterfacedList* m_items;
    ComPtr<IInterfaceList> m_sinks = NewInterfaceList();
};

}  // namespace

TEST_F(DBBaseElement, ADeletedRecordLeavesTheListsThatShowIt)
{
    user->held << qMakePair(kRightGroup, 2);  // the delete right
    ComPtr<TTestKindElement> a = element(insertRow("0001", "螺丝"));
    ComPtr<TTestKindElement> b = element(insertRow("0002", "螺母"));
    ComPtr<TTestCellSet> list(new TTestCellSet);
    ComPtr<RecordingCellView> view(new RecordingCellView);
    list->Advise(static_cast<ICellView*>(view.get()));
    list->GetItems()->Add(static_cast<IViewElement*>(a.get()));
    list->GetItems()->Add(static_cast<IViewElement*>(b.get()));

    // Answers are used in order: the first delete gets No and stops, the second gets Yes and goes
    // through.
    plat::ScriptedMessageBoxes boxes({IDNO, IDYES});
    // Not confirmed: 1, nothing changes.
    EXPECT_EQ(query<IDelAble>(static_cast<IViewElement*>(a.get()))->Delete(false), 1);
    EXPECT_EQ(list->GetItems()->Count(), 2);
    EXPECT_EQ(rows(), 2);

    EXPECT_EQ(a->Delete(false), 0);
    EXPECT_EQ(a->GetStatus(), -2);
    EXPECT_EQ(rows(), 1);
    ASSERT_EQ(list->GetItems()->Count(), 1);
    EXPECT_TRUE(SameObject(list->GetItems()->Get(0).get(), static_cast<IViewElement*>(b.get())));
    EXPECT_EQ(view->synced, 1);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().text, QStringLiteral("确认要删除螺丝\r\n警告:该操作不可恢复!"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("确认测试档案删除"));
    EXPECT_EQ(boxes.last().flags, 52);

    // Deleted (-2): no delete capability any more, so 1 and no list change.
    EXPECT_EQ(a->Delete(true), 1);
    EXPECT_EQ(view->synced, 1);
}

TEST_F(DBBaseElement, ANoRightUserIsToldWhoLacksWhichRight)
{
    user->held.clear();
    ComPtr<TTestKindElement> e = element(insertRow("0001", "螺丝"));
    plat::ScriptedMessageBoxes boxes;
    // A refused delete returns 1, the same result as one that is not confirmed, so the message box
    // is what tells them apart.
    EXPECT_EQ(e->Delete(false), 1);
    EXPECT_EQ(query<IHideAble>(static_cast<IViewElement*>(e.get()))->Hide(), 1);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.asked()[0].text,
              QStringLiteral("用户 zhang 没有权限进行 删除 操作,操作取消!\r\n\r\n请联系管理员调整权限或以其他用户登陆。"));
    // Edit and disable share right number 1, so the message for Hide names both.
    EXPECT_TRUE(boxes.asked()[1].text.contains(QStringLiteral("编辑 禁用")));
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(e->GetStatus(), 0);
}

TEST_F(DBBaseElement, EditAndSaveRunsTheDialogAndStoresTheRecord)
{
    ComPtr<TTestForm> form(new TTestForm);
    // The saved flag makes Save store the record after the dialog closes; the go-on flag comes
    // back to the caller in again.
    form->answer = kEditUISaved | kEditUIGoOn;
    form->fill = [](TDBBaseElement* e) {
        e->SetField(cSN, QStringLiteral("0007"));
        e->SetField(cName, QStringLiteral("垫片"));
    };
    ComPtr<TTestKindElement> e = element();
    bool again = false;
    ComPtr<IADvEdit> edit = query<IADvEdit>(static_cast<IViewElement*>(e.get()));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->Save(again, static_cast<IEditUI*>(form.get())), 0);
    EXPECT_TRUE(again);
    EXPECT_EQ(form->calls, (QStringList{"SetEditElement", "NewModal", "SaveToElement"}));
    EXPECT_TRUE(SameObject(form->bound, static_cast<IViewElement*>(e.get())));
    ASSERT_FALSE(e->IsNullID());
    EXPECT_EQ(e->Prem().ID, e->GetID());
    EXPECT_EQ(column(e->GetID(), "KindName"), QStringLiteral("垫片"));

    // A stored record runs the edit run; a cancelled dialog saves nothing.
    form->calls.clear();
    // Without the saved flag SaveToElement is not called, Save fails, and again drops back to
    // false from the earlier run.
    form->answer = 0;
    form->fill = [](TDBBaseElement* e) { e->SetField(cName, QStringLiteral("改过")); };
    EXPECT_EQ(edit->Save(again, static_cast<IEditUI*>(form.get())), E_FAIL);
    EXPECT_FALSE(again);
    EXPECT_EQ(form->calls, (QStringList{"SetEditElement", "EditModal"}));
    // A dialog with accept off and a null dialog end in E_FAIL as well, so the row keeps the name
    // from the first save.
    form->accept = false;
    EXPECT_EQ(edit->Save(again, static_cast<IEditUI*>(form.get())), E_FAIL);
    EXPECT_EQ(edit->Save(again, nullptr), E_FAIL);
    EXPECT_EQ(column(e->GetID(), "KindName"), QStringLiteral("垫片"));
}

TEST_F(DBBaseElement, ConfirmInvalidateByStatus)
{
    ComPtr<TTestKindElement> e = element(insertRow("0001", "螺丝"));
    // One answer for each question asked: OK for status 0, Cancel for status -1. The notice for
    // status -2 is the third box, and status 3 returns false without any box, which keeps the
    // count at 3.
    plat::ScriptedMessageBoxes boxes({IDOK, IDCANCEL});
    EXPECT_TRUE(e->ConfirmInvalidate());
    EXPECT_EQ(boxes.last().text, QStringLiteral("确实要作废螺丝吗!"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("确认作废"));
    EXPECT_EQ(boxes.last().flags, 33);
    e->SetStatus(-1);
    EXPECT_FALSE(e->ConfirmInvalidate());
    e->SetStatus(-2);
    EXPECT_FALSE(e->ConfirmInvalidate());
    EXPECT_EQ(boxes.last().text, QStringLiteral("螺丝已经作废了,不能二次作废!"));
    EXPECT_EQ(boxes.last().flags, 64);
    e->SetStatus(3);
    EXPECT_FALSE(e->ConfirmInvalidate());
    EXPECT_EQ(boxes.count(), 3);
}

TEST_F(DBBaseElement, SerialCodesCountTheRows)
{
    ComPtr<TTestKindElement> e = element();
    QString code;
    // The next code is the row count plus one, padded to four digits: no rows give 0001.
    EXPECT_TRUE(e->NewSerialCode(QStringLiteral("ETestKind"), code));
    EXPECT_EQ(code, QStringLiteral("0001"));
    insertRow("a", "a");
    insertRow("b", "b");
    // Two rows give 2 + 1, so 0003. Their own codes, a and b, play no part: the number depends on
    // how many rows there are and not on the highest code.
    EXPECT_TRUE(e->NewSerialCode(QStringLiteral("ETestKind"), code));
    EXPECT_EQ(code, QStringLiteral("0003"));

    // 9,999 rows: the next code takes a fifth digit.
    ASSERT_EQ(conn->Execute(QStringLiteral("create table ECountMe (N INTEGER);")), S_OK);
    ASSERT_EQ(conn->Execute(QStringLiteral("insert into ECountMe(N) values (1);")), S_OK);
    // Each pass doubles the table: one row becomes 2 to the power 14, or 16384, and the delete
    // cuts it back to 9999. The rowid numbers run from 1 in this fresh table.
    for (int i = 0; i < 14; ++i) conn->Execute(QStringLiteral("insert into ECountMe(N) select N From ECountMe;"));
    ASSERT_EQ(conn->Execute(QStringLiteral("delete From ECountMe where rowid>9999;")), S_OK);
    EXPECT_EQ(e->CountRows(QStringLiteral("ECountMe")), 9999);
    EXPECT_TRUE(e->NewSerialCode(QStringLiteral("ECountMe"), code));
    EXPECT_EQ(code, QStringLiteral("10000"));

    // A count that fails hands out no number.
    EXPECT_EQ(e->CountRows(QStringLiteral("NoSuchTable")), -1);
    EXPECT_FALSE(e->NewSerialCode(QStringLiteral("NoSuchTable"), code));
    EXPECT_TRUE(code.isEmpty());
}

TEST_F(DBBaseElement, BindingCopyingAndAFreshOperationAfterUnbinding)
{
    ComPtr<TTestKindElement> e = element(insertRow("0001", "螺丝"));
    IInterface* self = static_cast<IViewElement*>(e.get());
    EXPECT_EQ(book->GetAttachedObjects()->IndexOf(self), 0);
    // Kept as a bare pointer for comparison. held below keeps the object alive, so the new
    // operation cannot get the same address by chance.
    TSQLBaseElementOP* first = e->SqlOp();
    EXPECT_EQ(first->IsSynchronized(), 1);
    // Somebody still holds the operation's interface across the unbinding.
    ComPtr<ISynchronizationAble> held = e->GetSynchronization();

    // Unbinding takes the record off the book's list and drops its operation; the next one, made
    // after binding again, starts as not read.
    e->SetAccountBook(nullptr);
    EXPECT_EQ(book->GetAttachedObjects()->Count(), 0);
    EXPECT_EQ(held->IsSynchronized(), 1);  // still a live object
    e->SetAccountBook(book.get());
    EXPECT_NE(e->SqlOp(), first);
    EXPECT_EQ(e->SqlOp()->IsSynchronized(), 0);

    // A change of ID makes the record read again.
    e->GetSynchronization()->Synchronize(0, nullptr);
    e->SetID(TGUID::create());
    EXPECT_EQ(e->GetSynchronization()->IsSynchronized(), 0);

    ComPtr<TTestKindElement> copy(new TTestKindElement);
    e->CopyTo(copy.get());
    EXPECT_EQ(copy->GetID(), e->GetID());
    EXPECT_EQ(copy->GetCaption(), QStringLiteral("螺丝"));
    EXPECT_EQ(copy->FieldText(cSN), QStringLiteral("0001"));
    EXPECT_TRUE(SameObject(copy->GetAccountBook().get(), book.get()));
}

}  // namespace DBBaseElementTestFile
