/*
 * Checks the objects that stand in for an element's operations when the user lacks the right to
 * them: each call is refused with result 1 and, unless silent, a message naming the user and the
 * operation. A guarded test element routes queries for operation interfaces to such an object and
 * queries for the book binding to an aggregated binding. The refusing object reaches the book
 * through its element, and the user's name through the book. Message boxes are recorded instead of
 * shown, so a table of calls can be checked word for word.
 */
#include <functional>

#include <QGuiApplication>

#include <gtest/gtest.h>

#include "StandInAccountBook.h"
#include "StandInUser.h"
#include "TestProgram.h"
#include "framework/opclass/NoRightOp.h"
#include "app/Syntax.h"
#include "core/Format.h"
#include "platform/MsgBox.h"
#include "platform/AppTitle.h"

namespace NoRightOpTestFile {

namespace {

class TTestUser : public TStandInUser {
public:
    // The two names differ on purpose: the message must carry the first one, so the second one
    // turning up would fail the comparison.
    explicit TTestUser(QString name) : TStandInUser(std::move(name), QStringLiteral("小张")) {}
    ZELVO_CLASS(TTestUser)
};

class TUserBook : public TStandInAccountBook {
public:
    ZELVO_CLASS(TUserBook)
    ComPtr<IAccountElement> GetCurrentUser() override { return user; }
    // Null means that nobody is logged in.
    ComPtr<IAccountElement> user;
};

// An element of a kind whose user holds no rights: every operation of the
// kind is handed out by the no-right object. Bound to its book through an
// aggregated binding.
class TGuardedElement : public Implements<TAggregateParentUniqueElement, IElement> {
public:
    explicit TGuardedElement(bool voucher) : m_voucher(voucher) { SetID(NewID()); }
    ~TGuardedElement() override
    {
        // The helpers are held as plain pointers and belong to the element, so they go with it;
        // those that were not asked for are still null, which delete accepts.
        delete m_voucherOp;
        delete m_baseOp;
        delete m_binding;
    }
    ZELVO_CLASS(TGuardedElement)

    TGUID GetID() override { return TAggregateParentUniqueElement::GetID(); }
    QString GetCaption() override { return {}; }
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override { return {}; }

    HRESULT QueryInterface(const TGUID& iid, void** out) override
    {
        // LocalQuery asks the helper itself. A query that the helper passed on to its parent would
        // come back to this method and go round without end.
        if (iid == IAccountBookSyntax::IID) return binding()->LocalQuery(iid, out);
        static const TGUID voucherOps[] = {IUnCheckAble::IID, IRecheckAble::IID, IRedable::IID,
                                           IPostAble::IID,    IInValidAble::IID, INewable::IID,
                                           IDelAble::IID,     IEditable::IID,    INewOneAble::IID};
        // Delete and edit are in both lists, so the kind of element decides which object answers.
        // An interface outside the list falls through to the element's own LocalQuery.
        static const TGUID baseOps[] = {IDisHideAble::IID, IHideAble::IID, IDelAble::IID, IEditable::IID};
        if (m_voucher) {
            for (const TGUID& op : voucherOps)
                if (iid == op) return voucherOp()->LocalQuery(iid, out);
        } else {
            for (const TGUID& op : baseOps)
                if (iid == op) return baseOp()->LocalQuery(iid, out);
        }
        return LocalQuery(iid, out);
    }

    // The two operation classes are different pointer types, so one side is cast to their common
    // base to give the conditional a single type.
    TAggregatedUniqueElement* op() { return m_voucher ? static_cast<TAggregatedUniqueElement*>(voucherOp()) : baseOp(); }

private:
    TNoPowerVoucherOP* voucherOp()
    {
        // Made at the first query and kept, so later queries reach the same object.
        if (!m_voucherOp) m_voucherOp = new TNoPowerVoucherOP(AsInterface());
        return m_voucherOp;
    }
    TNoPowerBaseElementOP* baseOp()
    {
        if (!m_baseOp) m_baseOp = new TNoPowerBaseElementOP(AsInterface());
        return m_baseOp;
    }
    TAccountBookSyntax* binding()
    {
        if (!m_binding) m_binding = new TAccountBookSyntax(AsInterface());
        return m_binding;
    }

    bool m_voucher;
    TNoPowerVoucherOP* m_voucherOp = nullptr;
    TNoPowerBaseElementOP* m_baseOp = nullptr;
    TAccountBookSyntax* m_binding = nullptr;
};

QString refusal(const QString& user, const QString& word)
{
    // Built in full, with the user as %0 and the operation as %1, so that the tests compare the
    // whole message and not just a part of it.
    return Format(QStringLiteral("用户 %0:s 没有权限进行 %1:s 操作,操作取消!\r\n\r\n请联系管理员调整权限或以其他用户登陆。"),
                  {user, word});
}

class NoRightOp : public ::testing::Test {
protected:
    void SetUp() override
    {
        book = new TUserBook;
        book->user = new TTestUser(QStringLiteral("zhangsan"));
    }
    // Binds a new element to the book.
    ComPtr<TGuardedElement> boundElement(bool voucher)
    {
        ComPtr<TGuardedElement> e(new TGuardedElement(voucher));
        // This query creates the binding on first use and ties the element to the book, which then
        // lists it among its attached objects.
        query<IAccountBookSyntax>(e.get())->SetAccountBook(book.get());
        return e;
    }
    // Takes the element off the book's list again; the tests do this before they let go of a bound
    // element.
    static void unbind(TGuardedElement* e) { query<IAccountBookSyntax>(e)->SetAccountBook(nullptr); }

    ComPtr<TTestProgam> program = NewProgram<TTestProgam>();
    // Initialised from program, so it has to stay declared after it.
    TScopedProgram installed{program.get()};
    plat::ScriptedMessageBoxes boxes;
    ComPtr<TUserBook> book;
};

using Call = std::function<int(IInterface*)>;
struct Case {
    const char* name;
    bool voucher;
    Call call;
    const char* word;  // null: nothing is shown
};

// Operations that take a silent flag appear twice: with false they must name the operation, with
// true they refuse without a word.
const Case kCases[] = {
    {"voucher delete", true, [](IInterface* e) { return query<IDelAble>(e)->Delete(false); }, "删除"},
    {"voucher delete silent", true, [](IInterface* e) { return query<IDelAble>(e)->Delete(true); }, nullptr},
    {"voucher edit", true, [](IInterface* e) { return query<IEditable>(e)->Edit(); }, "编辑"},
    {"uncheck", true, [](IInterface* e) { return query<IUnCheckAble>(e)->UnCheck(false); }, "反核"},
    {"uncheck silent", true, [](IInterface* e) { return query<IUnCheckAble>(e)->UnCheck(true); }, nullptr},
    {"recheck", true, [](IInterface* e) { return query<IRecheckAble>(e)->Recheck(false); }, "复核"},
    {"recheck silent", true, [](IInterface* e) { return query<IRecheckAble>(e)->Recheck(true); }, nullptr},
    {"red reversal", true, [](IInterface* e) { return query<IRedable>(e)->RedReverse(false); }, "冲红"},
    {"red reversal silent", true, [](IInterface* e) { return query<IRedable>(e)->RedReverse(true); }, nullptr},
    {"post", true, [](IInterface* e) { return query<IPostAble>(e)->Post(false); }, "草稿过账"},
    {"post silent", true, [](IInterface* e) { return query<IPostAble>(e)->Post(true); }, nullptr},
    {"invalidate", true, [](IInterface* e) { return query<IInValidAble>(e)->Invalidate(false); }, "作废"},
    {"invalidate silent", true, [](IInterface* e) { return query<IInValidAble>(e)->Invalidate(true); }, nullptr},
    {"new", true,
     [](IInterface* e) {
         // Starts out holding the element, so New has to clear it. If it is left set, -1 comes
         // back and the comparison with 1 fails.
         ComPtr<IInterface> made(e);
         const int r = query<INewable>(e)->New(made);
         return made ? -1 : r;
     },
     "新建"},
    {"new one and save", true, [](IInterface* e) { return query<INewOneAble>(e)->NewOneAndSave(); }, "新建"},
    {"new one", true, [](IInterface* e) { return query<INewOneAble>(e)->NewOne(); }, "新建"},
    {"record delete", false, [](IInterface* e) { return query<IDelAble>(e)->Delete(false); }, "删除"},
    {"record delete silent", false, [](IInterface* e) { return query<IDelAble>(e)->Delete(true); }, nullptr},
    {"record edit", false, [](IInterface* e) { return query<IEditable>(e)->Edit(); }, "编辑"},
    {"disable", false, [](IInterface* e) { return query<IHideAble>(e)->Hide(); }, "编辑 禁用"},
    {"enable", false, [](IInterface* e) { return query<IDisHideAble>(e)->DisHide(); }, "编辑 启用"},
};

}  // namespace

TEST_F(NoRightOp, EveryOperationRefusesAndSaysWhyUnlessSilent)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ComPtr<TGuardedElement> e = boundElement(c.voucher);
        // The recorder is shared by the whole table, so it is emptied to count the boxes of one
        // case alone.
        boxes.clear();
        // The result is 1 whether or not a message was shown, so a silent caller can still tell
        // that nothing was done.
        EXPECT_EQ(c.call(e->AsInterface()), 1);
        if (c.word) {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().text, refusal(QStringLiteral("zhangsan"), QString::fromUtf8(c.word)));
            EXPECT_EQ(boxes.last().caption, plat::AppTitle());
            EXPECT_EQ(boxes.last().flags, MB_ICONINFORMATION);
        } else {
            EXPECT_EQ(boxes.count(), 0);
        }
        unbind(e.get());
    }
}

TEST_F(NoRightOp, QuestionsAnswerNoWithoutAMessage)
{
    for (bool voucher : {true, false}) {
        ComPtr<TGuardedElement> e = boundElement(voucher);
        QString reason;
        EXPECT_FALSE(query<IDelAble>(e.get())->CanDelete(reason));
        EXPECT_EQ(reason, QStringLiteral("没有权限进行删除操作"));
        unbind(e.get());
    }
    ComPtr<TGuardedElement> v = boundElement(true);
    QString reason;
    EXPECT_FALSE(query<IRecheckAble>(v.get())->CanRecheck(reason));
    EXPECT_FALSE(reason.isEmpty());
    // The string is used again, so it is emptied to show that CanUnCheck gives a reason of its
    // own.
    reason.clear();
    EXPECT_FALSE(query<IUnCheckAble>(v.get())->CanUnCheck(reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(query<INewable>(v.get())->GetItemKindCaption(), QStringLiteral("无权限"));
    EXPECT_EQ(boxes.count(), 0);
    unbind(v.get());
}

TEST_F(NoRightOp, TheOperationAnswersItsElementsIdentityAndBinding)
{
    ComPtr<TGuardedElement> e = boundElement(false);
    EXPECT_EQ(e->op()->GetID(), e->GetID());
    ComPtr<IAccountBookSyntax> syntax = GetAccountBookSyntaxOf(e->op());
    ASSERT_TRUE(syntax);
    // The cast brings the book to the interface type used for the binding, so that the two
    // addresses can be compared.
    EXPECT_EQ(syntax->GetAccountBook().get(), static_cast<ISqlAccountBookElement*>(book.get()));
    EXPECT_EQ(GetAccountBookSyntaxOf(nullptr), nullptr);
    unbind(e.get());
}

TEST_F(NoRightOp, BindingDecidesWhoseNameTheMessageCarries)
{
    ComPtr<TGuardedElement> e = boundElement(true);
    // Fetched once and read again after unbinding, when it gives 0: the list follows the book and
    // is not a snapshot.
    ComPtr<IInterfaceList> attached = book->GetAttachedObjects();
    EXPECT_EQ(attached->Count(), 1);
    query<IEditable>(e.get())->Edit();
    EXPECT_EQ(boxes.last().text, refusal(QStringLiteral("zhangsan"), QStringLiteral("编辑")));

    // Nobody logged in: the name is left empty.
    book->user = nullptr;
    query<IEditable>(e.get())->Edit();
    EXPECT_EQ(boxes.last().text, refusal(QString(), QStringLiteral("编辑")));

    // Unbound: the book lets the element go, and the name stays empty.
    book->user = new TTestUser(QStringLiteral("lisi"));
    unbind(e.get());
    EXPECT_EQ(attached->Count(), 0);
    query<IEditable>(e.get())->Edit();
    EXPECT_EQ(boxes.last().text, refusal(QString(), QStringLiteral("编辑")));
    EXPECT_EQ(boxes.count(), 3);
}

TEST_F(NoRightOp, ShownEvenWithoutAProgramObject)
{
    ComPtr<TGuardedElement> e = boundElement(false);
    {
        // Takes the installed program away for this block alone; the name still arrives, because
        // it comes from the book.
        TScopedProgram none(nullptr);
        query<IHideAble>(e.get())->Hide();
    }
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, refusal(QStringLiteral("zhangsan"), QStringLiteral("编辑 禁用")));
    unbind(e.get());
}

}  // namespace NoRightOpTestFile
