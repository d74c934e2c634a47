/*
 * Checks the common behaviour of basic-data elements and of vouchers: identity, status, text
 * filtering, copying and resetting. An element keeps its id both in itself and in the record
 * returned by Prem, and SetID has to keep the two equal. Filtering compares the search with the
 * live filter text and with pinyin initials that are worked out once and kept. The two kinds
 * differ in copying: an element passes on its modification time, a voucher does not.
 */
#include <gtest/gtest.h>

#include "app/BaseElement.h"
#include "app/Voucher.h"
#include "support/FixedNow.h"

namespace BaseElementTestFile {

namespace {

// A basic-data kind with a name the tests set, counting its ID hook.
class TNamedElement : public TBaseElement {
public:
    ZELVO_CLASS(TNamedElement)
    QString GetCaption() override { return name; }
    QString GetFilterText() override { return name + QStringLiteral("\r\n") + code; }
    // Calls the base first, so that the record's id is kept up to date by the inherited code, and
    // then counts the call.
    void IDChanged() override
    {
        TBaseElement::IDChanged();
        ++hooks;
    }
    QString name;
    QString code;
    int hooks = 0;
};

}  // namespace

TEST(BaseElement, ANewElementHasNoIdentityAndAnEmptyRecord)
{
    ComPtr<TBaseElement> e(new TBaseElement);
    EXPECT_TRUE(e->IsNullID());
    EXPECT_TRUE(e->Prem().ID.isNull());
    EXPECT_TRUE(e->Prem().PathIID.isNull());
    EXPECT_EQ(e->GetStatus(), 0);
    EXPECT_TRUE(e->IsNormalState());
    EXPECT_EQ(e->Prem().Comments, QString());
    EXPECT_FALSE(e->Prem().BuiltIn);
    EXPECT_EQ(e->GetCaption(), QString());
    EXPECT_EQ(e->GetDescription(), QString());
    EXPECT_EQ(e->GetPageKind(), 0);
    EXPECT_EQ(e->ClassName(), QStringLiteral("TBaseElement"));
}

TEST(BaseElement, TheRecordFollowsTheIDOnceForEachChange)
{
    ComPtr<TNamedElement> e(new TNamedElement);
    const TGUID id = TGUID::create();
    e->SetID(id);
    // Setting the same id again is no change, so the hook must not run: the count stays at 1 until
    // a different id comes.
    e->SetID(id);
    EXPECT_EQ(e->hooks, 1);
    EXPECT_EQ(e->Prem().ID, id);
    const TGUID other = TGUID::create();
    e->SetID(other);
    EXPECT_EQ(e->hooks, 2);
    EXPECT_EQ(e->Prem().ID, other);
}

TEST(BaseElement, StatusAndRecordDate)
{
    ComPtr<TBaseElement> e(new TBaseElement);
    // Status 0 alone is shown as normal here; -1 is kept as it is and makes the element not
    // normal.
    e->SetStatus(-1);
    EXPECT_EQ(e->GetStatus(), -1);
    EXPECT_FALSE(e->IsNormalState());
    e->SetStatus(0);
    EXPECT_TRUE(e->IsNormalState());
    e->Prem().EstablishTime = EncodeDateTime(2025, 11, 3, 9, 30, 0, 0);
    EXPECT_EQ(e->GetRecordDate(), EncodeDateTime(2025, 11, 3, 9, 30, 0, 0));
}

TEST(BaseElement, MatchesByTextOrPinyinInitialsWithoutRegardToCase)
{
    ComPtr<TNamedElement> e(new TNamedElement);
    e->name = QStringLiteral("北京市");
    e->code = QStringLiteral("Bj-007");
    struct Case {
        const char* search;
        bool matches;
    };
    // 北京市 has the initials bjs, so \"bjs\" and \"BJS\" match but the longer \"bjsx\" does not.
    // \"京市\" matches inside the name, and \"bJ-00\" matches the code Bj-007 without regard to
    // case.
    const Case cases[] = {
        {"", true},       {"北京", true},  {"京市", true}, {"bjs", true}, {"BJS", true},
        {"bJ-00", true},  {"sh", false},   {"上海", false}, {"bjsx", false},
    };
    ComPtr<IFilterObject> filter = query<IFilterObject>(e.get());
    ASSERT_TRUE(filter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(filter->MatchesFilter(QString::fromUtf8(c.search)), c.matches);
    }
    EXPECT_FALSE(filter->MatchesGUIDFilter(TGUID::create()));
    EXPECT_EQ(filter->GetID(), e->GetID());
}

TEST(BaseElement, AnEmptySearchMatchesEvenWithoutFilterText)
{
    // The plain class has no text to search, so \"a\" finds nothing, yet an empty search means no
    // filter and lets the element through.
    ComPtr<TBaseElement> e(new TBaseElement);
    EXPECT_TRUE(e->MatchesFilter(QString()));
    EXPECT_FALSE(e->MatchesFilter(QStringLiteral("a")));
}

TEST(BaseElement, TheInitialsAreKeptUntilForgotten)
{
    ComPtr<TNamedElement> e(new TNamedElement);
    e->name = QStringLiteral("北京");
    // This first call works out the initials and keeps them. The empty code still leaves its line
    // break at the end, because name and code are joined before the conversion.
    EXPECT_EQ(e->GetFilterSpell(), QStringLiteral("bj\r\n"));
    // The name changes, the kept initials do not: the old ones still match.
    e->name = QStringLiteral("上海");
    EXPECT_TRUE(e->MatchesFilter(QStringLiteral("bj")));
    EXPECT_FALSE(e->MatchesFilter(QStringLiteral("sh")));
    EXPECT_TRUE(e->MatchesFilter(QStringLiteral("上海")));
    // Code that changes a name must call this. Until then the new text is found but its initials
    // are not, as the checks above show for 上海 and \"sh\".
    e->InvalidateFilterSpell();
    EXPECT_TRUE(e->MatchesFilter(QStringLiteral("sh")));
    EXPECT_FALSE(e->MatchesFilter(QStringLiteral("bj")));
}

TEST(BaseElement, TheElementCaptionIsTheKindsCaption)
{
    ComPtr<TNamedElement> e(new TNamedElement);
    e->name = QStringLiteral("仓库一");
    EXPECT_EQ(e->GetElementCaption(), QStringLiteral("仓库一"));
}

TEST(BaseElement, CopyToCopiesTheIDAndTheWholeRecord)
{
    ComPtr<TBaseElement> source(new TBaseElement);
    source->SetID(TGUID::create());
    // A reference, not a copy: the comparisons below read the source's record as it is after
    // copying, so they also need the source to be unchanged.
    auto& r = source->Prem();
    r.PathIID = TGUID::create();
    r.Status = -1;
    r.Comments = QStringLiteral("备注");
    r.EstablishTime = EncodeDate(2024, 1, 2);
    r.ModifiedTime = EncodeDateTime(2024, 5, 6, 7, 8, 9, 10);
    r.BuiltIn = true;

    ComPtr<TBaseElement> target(new TBaseElement);
    source->CopyTo(target.get());
    EXPECT_EQ(target->GetID(), source->GetID());
    EXPECT_EQ(target->Prem().ID, source->GetID());
    EXPECT_EQ(target->Prem().PathIID, r.PathIID);
    EXPECT_EQ(target->GetStatus(), -1);
    EXPECT_EQ(target->Prem().Comments, r.Comments);
    EXPECT_EQ(target->Prem().EstablishTime, r.EstablishTime);
    EXPECT_EQ(target->Prem().ModifiedTime, r.ModifiedTime);
    EXPECT_TRUE(target->Prem().BuiltIn);

    // Copying onto itself must not lose data, and a null target must be put up with quietly.
    source->CopyTo(source.get());
    EXPECT_EQ(source->Prem().Comments, r.Comments);
    source->CopyTo(nullptr);
}

// --- TVoucher -----------------------------------------------------------------

TEST(Voucher, CaptionIsTheNumberAndDescriptionAddsTheDate)
{
    struct Case {
        const char* sn;
        const char* description;
    };
    // The time of 14:00 is left out of the description. With an empty number the line break stays,
    // so the date is always on the second line.
    const Case cases[] = {
        {"RK-20260305-001", "RK-20260305-001\r\n2026-03-05"},
        {"", "\r\n2026-03-05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sn);
        ComPtr<TVoucher> v(new TVoucher);
        v->Prem().SN = QString::fromUtf8(c.sn);
        v->Prem().VrDate = EncodeDateTime(2026, 3, 5, 14, 0, 0, 0);
        EXPECT_EQ(v->GetCaption(), QString::fromUtf8(c.sn));
        EXPECT_EQ(v->GetDescription(), QString::fromUtf8(c.description));
    }
}

TEST(Voucher, TheRecordFollowsTheID)
{
    ComPtr<TVoucher> v(new TVoucher);
    const TGUID id = TGUID::create();
    v->SetID(id);
    EXPECT_EQ(v->Prem().ID, id);
    EXPECT_EQ(v->GetVoucherFlags(), 0);
    EXPECT_EQ(v->GetPageKind(), 0);
}

TEST(Voucher, ResetPreparesANewEntryAndKeepsTheID)
{
    // Has to stand before DoReset, which takes today's date from the clock. 18:45 is chosen to
    // show that only the day, 2026-07-01, goes into VrDate.
    FixedNow now(EncodeDateTime(2026, 7, 1, 18, 45, 0, 0));
    ComPtr<TVoucher> v(new TVoucher);
    const TGUID id = TGUID::create();
    v->SetID(id);
    v->Prem().SN = QStringLiteral("XS-9");
    v->Prem().VrDate = EncodeDate(2020, 1, 1);
    v->Prem().Status = 1;
    v->Prem().Comments = QStringLiteral("留着");
    v->DoReset();
    EXPECT_EQ(v->Prem().SN, QString());
    EXPECT_EQ(v->Prem().VrDate, EncodeDate(2026, 7, 1));
    EXPECT_EQ(v->Prem().Status, 0);
    EXPECT_EQ(v->GetID(), id);
    EXPECT_EQ(v->Prem().ID, id);
    // Comments outlive the reset along with the id, while number, date and status start afresh.
    EXPECT_EQ(v->GetComments(), QStringLiteral("留着"));
}

TEST(Voucher, CopyToLeavesTheModificationStamp)
{
    ComPtr<TVoucher> source(new TVoucher);
    source->SetID(TGUID::create());
    auto& r = source->Prem();
    r.SN = QStringLiteral("CG-12");
    r.VrDate = EncodeDate(2026, 2, 3);
    r.Status = -4;
    r.Comments = QStringLiteral("冲红");
    r.EstablishTime = EncodeDateTime(2026, 2, 3, 10, 0, 0, 0);
    r.ModifiedTime = EncodeDateTime(2026, 2, 4, 11, 0, 0, 0);

    ComPtr<TVoucher> target(new TVoucher);
    // An odd value that the source does not have, so the check below can tell an untouched stamp
    // from a copied one.
    const TDateTime stamp = EncodeDateTime(2001, 1, 1, 1, 1, 1, 1);
    target->Prem().ModifiedTime = stamp;
    source->CopyTo(target.get());
    EXPECT_EQ(target->GetID(), source->GetID());
    EXPECT_EQ(target->Prem().ID, source->GetID());
    EXPECT_EQ(target->Prem().SN, r.SN);
    EXPECT_EQ(target->Prem().VrDate, r.VrDate);
    EXPECT_EQ(target->Prem().Status, -4);
    EXPECT_EQ(target->GetComments(), r.Comments);
    EXPECT_EQ(target->Prem().EstablishTime, r.EstablishTime);
    EXPECT_EQ(target->Prem().ModifiedTime, stamp);

    // SetStatus writes through to the record, so the status copied before is replaced there too.
    target->SetStatus(1);
    EXPECT_EQ(target->Prem().Status, 1);
}

}  // namespace BaseElementTestFile
