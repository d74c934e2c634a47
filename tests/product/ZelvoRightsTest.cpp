/*
 * Checks the product's rights catalogue: its 33 groups with their masks, the way from an operation
 * code to a right number, the test of a right against the groups, and the text the masks are
 * stored in. CreateZelvoAuthorityElements fills a list whose masks start at 0; the tests then set
 * masks on single groups and question the free functions. An operation is judged in two steps:
 * ZelvoRightIndex turns family and code into a right number, and UserMay puts that number to the
 * user.
 */
#include <gtest/gtest.h>

#include "app/StandInUser.h"
#include "interfaces/UserRights.h"
#include "product/ZelvoRights.h"

namespace ZelvoRightsTestFile {

namespace {

TGUID kindOf(const char* text) { return StringToGUID(QString::fromLatin1(text)); }

// Linear search by kind. The pointer returned is borrowed: the list keeps the group alive, so it
// must not be used after the list is cleared or gone. A kind without a group gives null, which the
// callers that go straight on to SetMask or GetMask avoid by passing kinds of the catalogue.
IAuthorityELement* groupOf(const TAuthorityElements& groups, const TGUID& kind)
{
    for (const ComPtr<IAuthorityELement>& g : groups)
        if (g->GetID() == kind) return g.get();
    return nullptr;
}

const TGUID kUserAccounts = kindOf("{FD00657F-ADA2-4C4F-B0F2-7E5BC749AB35}");
const TGUID kStoreRooms = kindOf("{382CCAA6-D4A1-46B7-8D37-7CB68F07860D}");  // five names
const TGUID kQuotations = kindOf("{51FE8166-FCFC-4198-A87C-BD6F10BD250C}");
// No group of the catalogue has this kind. The tests lean on that for the "not restricted" answer
// and for the stored entry that reading has to skip.
const TGUID kUnknown = kindOf("{0BADC0DE-0000-4000-8000-000000000001}");

// Every group's all-rights mask, in list order, as the catalogue's names
// give them: 6 names 0x3F, 5 0x1F, 4 0xF, 3 0x7, 2 0x3, 1 0x1.
const int kFullMasks[33] = {0x3F, 0x1F, 0x7,  0x7,  0x3F, 0x3F, 0x7,  0x3F, 0x3F, 0x3F, 0xF,
                            0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3,  0x3,
                            0x7,  0x3F, 0x3F, 0x3F, 0x3F, 0x1F, 0x3F, 0x1F, 0x1F, 0x1F, 0x1};

TEST(RightsCatalogue, ThirtyThreeGroupsWithTheirMasks)
{
    TAuthorityElements groups;
    CreateZelvoAuthorityElements(groups);
    ASSERT_EQ(groups.size(), 33);
    for (int i = 0; i < 33; ++i) {
        SCOPED_TRACE(i + 1);
        // FullMask is called on the concrete class, while the list holds interface pointers. The
        // cast therefore also demands that every group is a TAuthorityElement, and the assertion
        // stops the test before a null is used.
        auto* group = dynamic_cast<TAuthorityElement*>(groups[i].get());
        ASSERT_TRUE(group);
        EXPECT_EQ(group->FullMask(), kFullMasks[i]);
        EXPECT_EQ(group->GetMask(), 0);
    }
    // Granting all rights of "用户账户" gives 31, of "日志系统" 1.
    EXPECT_EQ(groups[31]->GetCaption(), QStringLiteral("用户账户"));
    EXPECT_EQ(groups[32]->GetCaption(), QStringLiteral("日志系统"));
}

TEST(RightsCatalogue, ASampleOfRowsReadsAsWritten)
{
    struct Row {
        // Position in the catalogue counted from one; the loop below reads groups[no - 1], so row
        // 33 is index 32.
        int no;
        const char* cls;
        const char* kind;
        const char* caption;
        const char* group;
        QStringList rights;
    };
    const QStringList voucher{"查阅", "新建", "编辑", "作废", "复核", "反核"};
    const Row rows[] = {
        {1, "TLinkmanAuthorityElement", "{D4D86409-889D-4272-AB7D-59ADDC6DF5D9}", "联系人", "业务部",
         {"查阅", "新建", "编辑(禁启用)", "删除", "查看禁用", "批量导入"}},
        {7, "TOutStoreRoomActionAuthorityElement", "{BDCC2AD2-32EF-4498-9D1F-53DED583EB93}", "出库结算", "销售管理",
         {"现结", "弃结", "调价"}},
        {10, "TMoveWareAuthorityElement", "{B1A89666-FB75-4804-A405-1D70A556A902}", "配件调拨单", "物流管理", voucher},
        {11, "TInPriceAuthorityElement", "{BBA351FF-E435-4BB4-B9B5-D74FCD715724}", "进价管理", "业务部",
         {"单据进价", "参考进价", "调拨单价", "库存成本"}},
        {28, "TStoreRoomAuthorityElement", "{382CCAA6-D4A1-46B7-8D37-7CB68F07860D}", "库房", "业务部",
         {"查阅", "新建", "编辑(禁启用)", "删除", "查看禁用"}},
        {30, "TCapitalAccountAuthorityElement", "{5F174869-4891-48DE-BFF9-D505D6EC8EF7}", "资金账户", "",
         {"查阅", "新建", "编辑(禁启用)", "删除", "查看禁用"}},
        {32, "TMD5AccountAuthorityElement", "{FD00657F-ADA2-4C4F-B0F2-7E5BC749AB35}", "用户账户", "权限管理",
         {"查阅", "新增", "修改权限(停启用)", "修改密码", "删除"}},
        {33, "TquopLogManangerAuthorityElement", "{F1514A57-A4A9-4F90-949F-5D050C4092D8}", "日志系统", "帐户管理",
         {"登陆日志"}},
    };
    TAuthorityElements groups;
    CreateZelvoAuthorityElements(groups);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.no);
        IAuthorityELement* g = groups[r.no - 1].get();
        // ClassName belongs to TObjectRoot and not to the group interface, hence the cast. The
        // names are compared letter for letter, odd spellings included.
        EXPECT_EQ(dynamic_cast<TObjectRoot*>(g)->ClassName(), QString::fromLatin1(r.cls));
        EXPECT_EQ(g->GetID(), kindOf(r.kind));
        EXPECT_EQ(g->GetCaption(), QString::fromUtf8(r.caption));
        EXPECT_EQ(g->GetGroupName(), QString::fromUtf8(r.group));
        EXPECT_EQ(g->GetRightNames(), r.rights);
        EXPECT_EQ(g->GetTypeCaption(), QStringLiteral("权限项"));
    }
    // The stored text follows the list order.
    const QString xml = WriteZelvoRightsXml(groups);
    // Each element is named by the group's kind with its braces, which is not a legal XML name, so
    // a strict XML parser would reject this text. The zeros are the masks of a freshly made
    // catalogue.
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<__AuthorityElements><{D4D86409-889D-4272-AB7D-59ADDC6DF5D9}>0<")));
    EXPECT_TRUE(xml.endsWith(QStringLiteral("<{F1514A57-A4A9-4F90-949F-5D050C4092D8}>0</{F1514A57-A4A9-4F90-949F-"
                                            "5D050C4092D8}></__AuthorityElements>")));
}

TEST(RightsCatalogue, ElevenGroupsAlwaysShowTheirNodes)
{
    TAuthorityElements groups;
    CreateZelvoAuthorityElements(groups);
    // Collects positions counted from one, like the row numbers of the sample above, not list
    // indexes.
    QList<int> shown;
    for (int i = 0; i < groups.size(); ++i)
        if (groups[i]->HasAnyRight()) shown << i + 1;
    // No mask has been set yet, so these eleven answer true with mask 0. The other 22 need at
    // least one bit, as the first group shows right after this when it gets mask 1.
    EXPECT_EQ(shown, QList<int>({2, 3, 4, 24, 25, 26, 27, 28, 29, 30, 31}));
    groups[0]->SetMask(1);
    EXPECT_TRUE(groups[0]->HasAnyRight());
}

TEST(RightsCatalogue, OperationCodesMapToRightNumbers)
{
    struct Row {
        TRightMap family;
        // Indexed by the operation code itself. Slot 16 stands for all codes from 16 up, since the
        // families answer those alike.
        int rights[17];  // codes 0..15, then any code above
    };
    // In the BasicData row code 1 gives right 1, code 2 right 2, code 9 right 3 and code 15 right
    // 4, and the rest give -1. The same code may mean different rights in different families: code
    // 9 is -1 for Voucher, 3 for BasicData and 4 for UserAccount.
    const Row rows[] = {
        {TRightMap::Voucher, {0, 1, 2, 3, 2, 4, 5, 5, 2, -1, 2, -1, -1, -1, -1, -1, -1}},
        {TRightMap::VoucherList, {-1, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {TRightMap::BasicData, {-1, 1, 2, -1, -1, -1, -1, -1, -1, 3, -1, -1, -1, -1, -1, 4, -1}},
        {TRightMap::UserAccount, {0, 1, -1, -1, -1, -1, -1, -1, -1, 4, -1, 2, 2, 3, 2, -1, -1}},
    };
    for (const Row& r : rows) {
        for (int code = 0; code < 16; ++code) {
            SCOPED_TRACE(testing::Message() << int(r.family) << " code " << code);
            EXPECT_EQ(ZelvoRightIndex(r.family, uint8_t(code)), r.rights[code]);
        }
        // Samples of the upper range, ending at 255, the largest value the uint8_t parameter can
        // carry.
        for (int code : {16, 99, 255}) EXPECT_EQ(ZelvoRightIndex(r.family, uint8_t(code)), r.rights[16]);
    }
}

TEST(RightsCatalogue, TheRightsTest)
{
    TAuthorityElements groups;
    CreateZelvoAuthorityElements(groups);
    // 0x10 is 1 << 4, so right 4 is held and rights 0 to 3 are not.
    groupOf(groups, kStoreRooms)->SetMask(0x10);  // right 4 of five
    // Bits 31 and 0 together. As an int this is -2147483647, so a bit test that relied on the mask
    // being positive would fail here.
    groupOf(groups, kQuotations)->SetMask(int(0x80000001u));
    struct Case {
        const char* what;
        TGUID kind;
        int right;
        bool expected;
    };
    // Three rules override the mask. Right -1 is refused for every kind, with or without a group.
    // A kind without a group is otherwise allowed. A right number past the group's names is
    // allowed too: the store rooms have five names, so 5 and 40 pass although only bit 4 is set,
    // while 3 is within the names, finds its bit clear and is refused. Number 40 has no bit in a
    // 32-bit mask at all, so the answer cannot come from the mask.
    const Case cases[] = {
        {"set bit", kStoreRooms, 4, true},
        {"clear bit", kStoreRooms, 3, false},
        {"beyond the five names", kStoreRooms, 5, true},
        {"far beyond the names", kStoreRooms, 40, true},
        {"bit 31 is beyond six names", kQuotations, 31, true},
        {"bit 0 of a negative mask", kQuotations, 0, true},
        {"bit 1 of a negative mask", kQuotations, 1, false},
        {"minus one asks nothing", kStoreRooms, -1, false},
        {"a kind of no group is not restricted", kUnknown, 0, true},
        {"nor is the null kind", TGUID(), 0, true},
        {"a kind of no group, minus one", kUnknown, -1, false},
        {"listed unguarded kind", ZelvoUnguardedKinds().front(), 3, true},
        {"unguarded kind, minus one", ZelvoUnguardedKinds().front(), -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZelvoHasRight(groups, c.kind, c.right), c.expected);
    }
    // Having any right needs a group with a mask other than 0. The unknown kind therefore fails
    // here although each single right from 0 up was granted for it above.
    EXPECT_TRUE(ZelvoHasAnyRight(groups, kQuotations));
    EXPECT_FALSE(ZelvoHasAnyRight(groups, kUserAccounts));
    EXPECT_FALSE(ZelvoHasAnyRight(groups, kUnknown));
    // No listed unguarded kind is also a group.
    for (const TGUID& kind : ZelvoUnguardedKinds()) EXPECT_FALSE(groupOf(groups, kind)) << kind.toString().toStdString();
}

// An operation whose code maps to -1 is refused to everybody without
// asking, a user who holds everything included; every other one asks the
// user. The one rights question with the code's right number, as every
// guarded element asks it.
TEST(RightsCatalogue, AnOperationOfNoRightIsRefusedWithoutAsking)
{
    class Asked : public TStandInUser {
    public:
        bool HasRight(const TGUID&, int right) override
        {
            // Noted before answering, so that the test can tell a refusal given by the user from
            // one made without asking.
            asked << right;
            return holdsAll;
        }
        QList<int> asked;
        bool holdsAll = true;
    };
    ComPtr<Asked> user(new Asked);
    // The two steps chained: the code becomes a right number, and that number goes to the user. A
    // -1 has to be stopped inside UserMay, because the lambda passes it on unchecked.
    const auto mayRun = [](IAccountElement* who, const TGUID& kind, TRightMap family, uint8_t code) {
        return UserMay(who, kind, ZelvoRightIndex(family, code));
    };
    EXPECT_FALSE(mayRun(user.get(), kQuotations, TRightMap::Voucher, 9));
    EXPECT_FALSE(mayRun(user.get(), kStoreRooms, TRightMap::BasicData, 0));
    // Both codes above map to -1, so the refusals came without a question, although holdsAll would
    // have made the user say yes.
    EXPECT_TRUE(user->asked.isEmpty());
    EXPECT_TRUE(mayRun(user.get(), kQuotations, TRightMap::Voucher, 5));
    user->holdsAll = false;
    EXPECT_FALSE(mayRun(user.get(), kQuotations, TRightMap::Voucher, 5));
    // Voucher code 5 maps to right 4, asked once while everything was held and once after holdsAll
    // was switched off.
    EXPECT_EQ(user->asked, QList<int>({4, 4}));
    // Code 0 maps to a valid right 0, so this refusal is due to the missing user and not to the
    // code.
    EXPECT_FALSE(mayRun(nullptr, kQuotations, TRightMap::Voucher, 0));
}

TEST(RightsCatalogue, StoredRightsTextsThatCannotBeReadGrantNothing)
{
    const QString users = kUserAccounts.toString();
    // %1 stands twice on purpose: QString::arg replaces every occurrence of a marker, so a single
    // call fills the opening and the closing tag with the same kind.
    const QString tag = QStringLiteral("<%1>%2</%1>");
    struct Case {
        const char* what;
        QString xml;
        bool read;
        int usersMask;
    };
    // Reading is all or nothing. In "no number" the user accounts' 31 comes first and is well
    // formed, yet the bad value after it leaves that group at 0 as well. "too big" fails because
    // 99999999999 exceeds the int maximum of 2147483647, while -2147483648 is accepted as the mask
    // with only bit 31. An entry for a kind without a group is no error: it is skipped and the
    // following 3 still counts.
    const Case cases[] = {
        {"empty", QString(), true, 0},
        {"one group", "<__AuthorityElements>" + tag.arg(users, "31") + "</__AuthorityElements>", true, 31},
        {"bit 31", "<__AuthorityElements>" + tag.arg(users, "-2147483648") + "</__AuthorityElements>", true,
         int(0x80000000u)},
        {"unknown group ignored",
         "<__AuthorityElements>" + tag.arg(kUnknown.toString(), "7") + tag.arg(users, "3") + "</__AuthorityElements>",
         true, 3},
        {"cut off", "<__AuthorityElements>" + tag.arg(users, "31") + "<{D4D86409-889D-4272-AB7D", false, 0},
        {"no number", "<__AuthorityElements>" + tag.arg(users, "31") + tag.arg(kStoreRooms.toString(), "x") +
                          "</__AuthorityElements>",
         false, 0},
        {"too big", "<__AuthorityElements>" + tag.arg(users, "99999999999") + "</__AuthorityElements>", false, 0},
        {"mismatched tags", "<__AuthorityElements><" + users + ">31</" + kStoreRooms.toString() + "></__AuthorityElements>",
         false, 0},
        {"text between", "<__AuthorityElements>" + tag.arg(users, "31") + "junk</__AuthorityElements>", false, 0},
        {"not a rights text", QStringLiteral("all"), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TAuthorityElements groups;
        CreateZelvoAuthorityElements(groups);
        // All five rights are held beforehand and 0 is expected afterwards in each case, the
        // readable ones included. Reading therefore replaces the old masks: a group the text does
        // not name loses what it had, and a failed read does not leave earlier rights standing.
        groupOf(groups, kStoreRooms)->SetMask(0x1F);  // whatever was held before
        EXPECT_EQ(ReadZelvoRightsXml(groups, c.xml), c.read);
        EXPECT_EQ(groupOf(groups, kUserAccounts)->GetMask(), c.usersMask);
        EXPECT_EQ(groupOf(groups, kStoreRooms)->GetMask(), 0);
    }
    // What is written reads back.
    TAuthorityElements groups;
    CreateZelvoAuthorityElements(groups);
    // All 32 bits, far more than the six names of this group cover. The mask must come back as -1
    // and not cut down to the full mask 0x3F.
    groupOf(groups, kQuotations)->SetMask(-1);
    TAuthorityElements again;
    CreateZelvoAuthorityElements(again);
    EXPECT_TRUE(ReadZelvoRightsXml(again, WriteZelvoRightsXml(groups)));
    EXPECT_EQ(groupOf(again, kQuotations)->GetMask(), -1);
}

}  // namespace

}  // namespace ZelvoRightsTestFile
