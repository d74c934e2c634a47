#include <gtest/gtest.h>

#include "app/AuthoritySet.h"
#include "app/StandInAccountBook.h"
#include "product/ZelvoAccount.h"

namespace ZelvoAccountTestFile {

namespace {

const TGUID kSales = TGUID::literal("{5D1C2B3A-4E5F-4A6B-9C7D-8E9FA0B1C2D3}");
const TGUID kUnguarded = TGUID::literal("{A1B2C3D4-E5F6-4789-8ABC-DEF012345678}");

class TGroupsBook : public TStandInAccountBook {
public:
    ZELVO_CLASS(TGroupsBook)
    HRESULT CreateAuthorityElements(TAuthorityElements& elements) override
    {
        QStringList names;
        for (int i = 0; i < 32; ++i) names << QStringLiteral("权%1").arg(i);
        elements.clear();
        elements << ComPtr<IAuthorityELement>(new TAuthorityElement(kSales, "销售单", "区", names));
        return 0;
    }
};

// The account answers its rights by the same rule as the authority set,
// bit 31 included (a mask holding it is negative).
TEST(ZelvoAccountRights, MaskRuleMatchesTheAuthoritySet)
{
    ComPtr<TGroupsBook> book(new TGroupsBook);
    ComPtr<TZelvoAccountElement> user(new TZelvoAccountElement);
    user->SetAccountBook(book.get());
    ComPtr<IAuthorityELement> group = query<IAuthorityELement>(user->GetAuthorityElements()->Get(0));
    ASSERT_TRUE(group);

    struct Case {
        int mask;
        bool any;
        bool right0;
        bool right31;
    };
    const Case cases[] = {
        {0, false, false, false},
        {1, true, true, false},
        {int(0x80000000u), true, false, true},
        {-1, true, true, true},
    };
    for (const Case& c : cases) {
        group->SetMask(c.mask);
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(user->HasAnyRight(kSales), c.any);
        EXPECT_EQ(user->HasRight(kSales, 0), c.right0);
        EXPECT_EQ(user->HasRight(kSales, 31), c.right31);
        EXPECT_FALSE(user->HasRight(kSales, -1));
    }
    // A kind without a group is not restricted, yet holds no group's
    // rights; right -1 stays nobody's.
    EXPECT_TRUE(user->HasRight(kUnguarded, 3));
    EXPECT_FALSE(user->HasRight(kUnguarded, -1));
    EXPECT_FALSE(user->HasAnyRight(kUnguarded));
    user->SetAccountBook(nullptr);
}

}  // namespace

}  // namespace ZelvoAccountTestFile
