/*
 * Checks how a base element's SQL side loads, saves, deletes, disables, enables and edits one
 * record of the ETestKind table. Each test puts a row in place, drives the operation through the
 * element, then compares three things: the result code, the element's state in memory and what the
 * table holds. Scripted message boxes stand in for the user, so the number and wording of prompts
 * are part of the expected result. A second connection plays another user who changes or deletes
 * the row between load and command. In these tests 0 means done, 1 refused or nothing done, and
 * E_FAIL that the operation could not be carried out.
 */
#include "data/BaseKindFixture.h"

namespace BaseElementOPTestFile {

using namespace basekind;

namespace {

class BaseElementOP : public BaseKindTest {};
// The tests that reach the database run on both engines (TEST_P).
ZELVO_ON_BOTH_ENGINES(BaseElementOP);

// Shared by the save and command tests: a row that has vanished must give the same message
// whichever operation finds it out.
const QString kChangedText = QStringLiteral("该单据已被其它操作员更改\r\n操作已被中止!");

// Hands out a plain pointer obtained from the element, so the caller's ComPtr has to stay alive
// while it is used.
TSQLBaseElementOP* op(const ComPtr<TTestKindElement>& e) { return e->SqlOp(); }

}  // namespace

TEST_F(BaseElementOP, AControllerWithoutTheSqlSideIsAProgrammingError)
{
    // An interface list is a valid object that lacks the needed interface, so the constructor gets
    // past having a controller at all and fails on what it supports. FAIL() catches a constructor
    // that returns normally.
    ComPtr<IInterfaceList> notARecord = NewInterfaceList();
    try {
        TSQLBaseElementOP bad(notARecord.get());
        FAIL() << "constructed";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.message(), QStringLiteral("不支持ISQLBaseElement (Ado.BaseElementOP)"));
    }
}

TEST_P(BaseElementOP, LoadingReadsTheRowAndTheProbeNoticesAnotherUsersChange)
{
    // Status -1 differs from the 0 a newly saved record gets, so the status check below proves
    // that the value came from the row.
    const TGUID id = insertRow("0001", "螺丝", -1);
    ComPtr<TTestKindElement> e = element();
    e->SetID(id);
    EXPECT_EQ(op(e)->IsSynchronized(), 0);
    // Mode 1 answers 1 here, while mode 0 does the read and turns IsSynchronized from 0 to 1.
    EXPECT_EQ(op(e)->Synchronize(1, nullptr), 1);
    EXPECT_EQ(op(e)->Synchronize(0, nullptr), 0);
    EXPECT_EQ(op(e)->IsSynchronized(), 1);
    EXPECT_EQ(e->GetCaption(), QStringLiteral("螺丝"));
    EXPECT_EQ(e->FieldText(cSN), QStringLiteral("0001"));
    EXPECT_EQ(e->GetStatus(), -1);
    EXPECT_EQ(e->Prem().Comments, QStringLiteral("备注"));
    EXPECT_EQ(e->Prem().PathIID, kRightGroup);
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), e->Prem().ModifiedTime),
              QStringLiteral("2011-08-01 09:00:00.000"));

    EXPECT_FALSE(op(e)->NeedsRefresh());
    // The element keeps the 09:00 modification time it loaded. Moving the row's time from another
    // connection makes the two differ, and NeedsRefresh goes from false to true without a reload.
    ComPtr<ISqlAdoConn> other = connect();
    other->Execute(Format(QStringLiteral("update ETestKind set ModifiedTime=getdate() where IID=%s;"),
                          {other->GuidToSQL(id)}));
    EXPECT_TRUE(op(e)->NeedsRefresh());

    // No row: 1, and the record is not marked read.
    ComPtr<TTestKindElement> missing = element();
    missing->SetID(TGUID::create());
    EXPECT_EQ(op(missing)->Synchronize(0, nullptr), 1);
    EXPECT_EQ(op(missing)->IsSynchronized(), 0);
}

TEST_P(BaseElementOP, SavingInsertsOrUpdates)
{
    plat::ScriptedMessageBoxes boxes;
    // A new record gets an IID and its row; texts are cut to their widths.
    ComPtr<TTestKindElement> e = element();
    e->SetField(cSN, QStringLiteral("0001"));
    // These are 14 characters and the row is expected to hold the first 12, so an overlong name is
    // shortened and saved, not refused.
    e->SetField(cName, QStringLiteral("十三个字的名字十三个字的名字"));
    // The quote would end the SQL literal early if it were not escaped, and the semicolon and
    // dashes would then be read as SQL. The column must return the text unchanged.
    e->Prem().Comments = QStringLiteral("it's \"quoted\"; -- not a comment");
    e->Prem().PathIID = kRightGroup;
    EXPECT_EQ(op(e)->Save(), 0);
    ASSERT_FALSE(e->IsNullID());
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(column(e->GetID(), "KindName"), QStringLiteral("十三个字的名字十三个字的"));
    EXPECT_EQ(column(e->GetID(), "Comments"), e->Prem().Comments);
    EXPECT_EQ(column(e->GetID(), "Status"), QStringLiteral("0"));
    EXPECT_EQ(TGUID::fromString(column(e->GetID(), "PathIID")), kRightGroup);

    // Stored: the update, which stamps the modification time.
    e->SetField(cName, QStringLiteral("螺丝"));
    EXPECT_EQ(op(e)->Save(), 0);
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(column(e->GetID(), "KindName"), QStringLiteral("螺丝"));

    // A stored record whose row another user deleted meanwhile is not
    // stored again: the save is refused and the delete stands.
    EXPECT_EQ(boxes.count(), 0);
    // The element still has its IID and counts as stored. If the save fell back to an insert when
    // it finds no row, it would bring back what the other user deleted; rows() staying 0 rules
    // that out.
    ComPtr<ISqlAdoConn> other = connect();
    other->Execute(Format(QStringLiteral("delete From ETestKind where IID=%s;"), {other->GuidToSQL(e->GetID())}));
    EXPECT_EQ(op(e)->Save(), 1);
    EXPECT_EQ(rows(), 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, kChangedText);

    // Without an account book nothing can be stored.
    ComPtr<TTestKindElement> unbound(new TTestKindElement);
    unbound->SetField(cSN, QStringLiteral("0009"));
    unbound->SetField(cName, QStringLiteral("孤立"));
    EXPECT_EQ(unbound->Save(), E_FAIL);
}

TEST_P(BaseElementOP, SavingRefusesEmptyRequiredAndDuplicateValues)
{
    const TGUID taken = insertRow("0001", "螺丝");
    struct Case {
        const char* name;
        QString sn, kindName;
        QString message;
    };
    // Each case breaks one rule and leaves the other field valid, so the message can be tied to
    // its field. The name of two spaces shows that blanks count as empty.
    const Case cases[] = {
        {"empty number", "", "垫片", "编号 不能为空。\r\n\r\n提示:在本系统中,凡带*号的项为必填项"},
        {"blank name", "0002", "  ", "档案名称 不能为空。\r\n\r\n提示:在本系统中,凡带*号的项为必填项"},
        {"number of another row", "0001", "垫片", "编号 不能重复。"},
        // The name is compared after it was cut to its width.
        {"name of another row", "0002", "螺丝", "档案名称 不能重复。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the count of 1 covers this save alone.
        plat::ScriptedMessageBoxes boxes;
        ComPtr<TTestKindElement> e = element();
        e->SetField(cSN, c.sn);
        e->SetField(cName, c.kindName);
        EXPECT_EQ(op(e)->Save(), 1);
        // A refused save must leave the record without an IID; with one it would look stored
        // although no row exists.
        EXPECT_TRUE(e->IsNullID());
        EXPECT_EQ(rows(), 1);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, c.message);
        EXPECT_EQ(boxes.last().flags, 48);
    }

    // The row's own values are no duplicate of itself.
    plat::ScriptedMessageBoxes boxes;
    // Loaded from the row and saved unchanged, this record matches its own number and name. The
    // duplicate check therefore has to leave out the record's own IID.
    ComPtr<TTestKindElement> same = element(taken);
    EXPECT_EQ(op(same)->Save(), 0);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(BaseElementOP, DeleteAsksRefusesAndStaysQuietWhenSilent)
{
    struct Case {
        const char* name;
        bool builtIn;
        bool silent;
        QList<int> answers;
        int result;
        int status;  // after
        int rowsAfter;
        int boxes;
    };
    // After a delete the row is gone and -2 exists only in the element. The single box is the
    // question in the first two cases but the refusal in "built in", which is why that case has no
    // scripted answer. Silent drops the boxes, not the rule: a built-in record is still refused
    // with 1.
    const Case cases[] = {
        {"confirmed", false, false, {IDYES}, 0, -2, 0, 1},
        {"not confirmed", false, false, {IDNO}, 1, 0, 1, 1},
        {"silent", false, true, {}, 0, -2, 0, 0},
        {"built in", true, false, {}, 1, 0, 1, 1},
        {"built in, silent", true, true, {}, 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "not confirmed" leaves its row behind, which would spoil the row count of the next case.
        conn->Execute(QStringLiteral("delete From ETestKind;"));
        ComPtr<TTestKindElement> e = element(insertRow("0001", "螺丝", 0, c.builtIn));
        plat::ScriptedMessageBoxes boxes(c.answers);
        EXPECT_EQ(op(e)->Delete(c.silent), c.result);
        EXPECT_EQ(e->GetStatus(), c.status);
        EXPECT_EQ(rows(), c.rowsAfter);
        EXPECT_EQ(boxes.count(), c.boxes);
        if (c.builtIn && !c.silent) {
            EXPECT_EQ(boxes.last().text, QStringLiteral("无法删除螺丝:系统内置数据\r\n\r\n请检查是否可删除"));
            EXPECT_EQ(boxes.last().caption, QStringLiteral("删除测试档案提示"));
            EXPECT_EQ(boxes.last().flags, 16);
        }
    }
    ComPtr<TTestKindElement> e = element(insertRow("0002", "螺母"));
    QString reason;
    EXPECT_TRUE(op(e)->CanDelete(reason));
}

TEST_P(BaseElementOP, ACommandOnARowAnotherUserDeletedIsRefused)
{
    using Command = int (*)(TSQLBaseElementOP*);
    struct Case {
        const char* name;
        int status;
        Command run;
    };
    // Each starting status is one the command would change, disable from 0 and enable from -1, so
    // an unchanged status afterwards shows that the refusal came before the element was touched.
    const Case cases[] = {
        {"disable", 0, [](TSQLBaseElementOP* o) { return o->Hide(); }},
        {"enable", -1, [](TSQLBaseElementOP* o) { return o->DisHide(); }},
        {"delete", 0, [](TSQLBaseElementOP* o) { return o->Delete(false); }},
    };
    ComPtr<ISqlAdoConn> other = connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<TTestKindElement> e = element(insertRow("0001", "螺丝", c.status));
        other->Execute(Format(QStringLiteral("delete From ETestKind where IID=%s;"), {other->GuidToSQL(e->GetID())}));
        // The answer is for delete, which asks first and then reports the refusal. Disable and
        // enable ask nothing, so the test requires at least one box and looks at the last.
        plat::ScriptedMessageBoxes boxes({IDYES});
        EXPECT_EQ(c.run(op(e)), 1);
        EXPECT_EQ(e->GetStatus(), c.status);
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, kChangedText);
        EXPECT_EQ(boxes.last().caption, QStringLiteral("操作被中止"));
        EXPECT_EQ(boxes.last().flags, 48);
        // A refused command must leave no rows in ChangeGuard either.
        EXPECT_EQ(count("select Count(1) From ChangeGuard;"), 0);
    }
    // Saving: the row is there when the save looks, and gone when its
    // update runs. The update is refused; nothing is stored again.
    ComPtr<TTestKindElement> saved = element(insertRow("0003", "垫圈"));
    saved->SetField(cName, QStringLiteral("改名"));
    // The hook deletes the row at the last moment, so only the update itself can notice. It
    // captures by reference: a copied ComPtr would make the element hold itself and never be
    // released.
    saved->beforeUpdate = [&] {
        other->Execute(Format(QStringLiteral("delete From ETestKind where IID=%s;"), {other->GuidToSQL(saved->GetID())}));
    };
    {
        plat::ScriptedMessageBoxes boxes;
        EXPECT_EQ(op(saved)->Save(), 1);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, kChangedText);
        EXPECT_EQ(count(Format(QStringLiteral("select Count(1) From ETestKind where IID=%s;"),
                               {conn->GuidToSQL(saved->GetID())})),
                  0);
    }

    // Silent: refused without a word.
    ComPtr<TTestKindElement> e = element(insertRow("0002", "螺母"));
    other->Execute(Format(QStringLiteral("delete From ETestKind where IID=%s;"), {other->GuidToSQL(e->GetID())}));
    plat::ScriptedMessageBoxes boxes;
    EXPECT_EQ(op(e)->Delete(true), 1);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(BaseElementOP, DisableAndEnableAskNothingAndChangeOnlyWhatWasStored)
{
    plat::ScriptedMessageBoxes boxes;
    ComPtr<TTestKindElement> e = element(insertRow("0001", "螺丝"));
    EXPECT_EQ(op(e)->Hide(), 0);
    EXPECT_EQ(e->GetStatus(), -1);
    // The row already has -1, yet the answer must be 0; a result of 1 would confuse "already
    // disabled" with "row gone".
    EXPECT_EQ(column(e->GetID(), "Status"), QStringLiteral("-1"));
    // Twice: the statement runs again, the status stays.
    EXPECT_EQ(op(e)->Hide(), 0);
    EXPECT_EQ(e->GetStatus(), -1);
    EXPECT_EQ(op(e)->DisHide(), 0);
    EXPECT_EQ(e->GetStatus(), 0);
    EXPECT_EQ(column(e->GetID(), "Status"), QStringLiteral("0"));
    EXPECT_EQ(boxes.count(), 0);

    // A statement the database refuses: E_FAIL, the status as it was.
    conn->Execute(QStringLiteral("drop table ETestKind;"));
    EXPECT_EQ(op(e)->Hide(), E_FAIL);
    EXPECT_EQ(e->GetStatus(), 0);
    // Set in memory only, so that enabling has a status to change; it must still be -1 after the
    // failed statement.
    e->SetStatus(-1);
    EXPECT_EQ(op(e)->DisHide(), E_FAIL);
    EXPECT_EQ(e->GetStatus(), -1);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(BaseElementOP, EditRunsTheDialogOnlyWhenTheMaskAllows)
{
    ComPtr<TTestForm> form(new TTestForm);
    form->fill = [](TDBBaseElement* e) { e->SetField(cName, QStringLiteral("螺栓")); };
    plat::ScriptedMessageBoxes boxes;

    // A record that was never loaded or saved is turned down before the form is touched, hence the
    // empty call list.
    ComPtr<TTestKindElement> fresh = element();
    fresh->form = static_cast<IEditUI*>(form.get());
    EXPECT_EQ(op(fresh)->Edit(), E_FAIL);
    EXPECT_TRUE(form->calls.isEmpty());

    ComPtr<TTestKindElement> e = element(insertRow("0001", "螺丝"));
    e->form = static_cast<IEditUI*>(form.get());
    EXPECT_EQ(op(e)->Edit(), 0);
    // The order matters: the form gets the element, runs, and writes its fields back before the
    // row is stored.
    EXPECT_EQ(form->calls, (QStringList{"SetEditElement", "EditModal", "SaveToElement"}));
    EXPECT_EQ(column(e->GetID(), "KindName"), QStringLiteral("螺栓"));

    // Cancelled, refused by the dialog, or no dialog at all: E_FAIL, nothing stored.
    form->fill = [](TDBBaseElement* e) { e->SetField(cName, QStringLiteral("不该存")); };
    form->answer = 0;
    EXPECT_EQ(op(e)->Edit(), E_FAIL);
    form->answer = kEditUISaved;
    form->accept = false;
    EXPECT_EQ(op(e)->Edit(), E_FAIL);
    e->form = nullptr;
    EXPECT_EQ(op(e)->Edit(), E_FAIL);
    EXPECT_EQ(column(e->GetID(), "KindName"), QStringLiteral("螺栓"));
    EXPECT_EQ(boxes.count(), 0);

    // Statuses whose mask has no edit bit say why, under the application title.
    static const TBaseElementKind noEditWhenDisabled = [] {
        // Only the mask for disabled records is replaced, leaving out the edit bit; statuses -2
        // and 5 are refused by the kind as it stands. The copy is static so its address stays
        // valid for the element that is given it.
        TBaseElementKind k = kKind;
        k.MaskDisabled = kBaseMaskDelete | kBaseMaskEnable;
        return k;
    }();
    const QList<QPair<int, QString>> texts = {{-1, "该基本信息螺栓已经停用,不能编辑"},
                                              {-2, "该基本信息螺栓已经作废,不能编辑"},
                                              {5, "该基本信息螺栓不能编辑"}};
    ComPtr<TTestKindElement> locked = element(e->GetID(), &noEditWhenDisabled);
    for (const auto& [status, text] : texts) {
        // Changed in memory only; the row is the same throughout, so its name 螺栓 appears in each
        // message.
        locked->SetStatus(status);
        EXPECT_EQ(op(locked)->Edit(), E_FAIL);
        EXPECT_EQ(boxes.last().text, text);
        EXPECT_EQ(boxes.last().flags, 48);
    }
    // One box for each of the three statuses; the failed edits before them added none.
    EXPECT_EQ(boxes.count(), 3);
}

}  // namespace BaseElementOPTestFile
