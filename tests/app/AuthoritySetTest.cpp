/*
 * Checks rights kept as bit masks. A group element holds one mask in which bit n stands for its
 * right name n, and shows it as a row whose cell 0 is the whole group and whose cell n+1 is right
 * n. A set takes its groups from the catalogue of the book it is bound to, reads their masks from
 * a text and writes them back, and offers them as grid, list and HTML. The free functions at the
 * end answer rights questions from the groups alone. A test that makes sets unbinds them before it
 * ends.
 */
#include <gtest/gtest.h>

#include "StandInAccountBook.h"
#include "TestProgram.h"
#include "app/AuthoritySet.h"
#include "core/CellValues.h"
#include "core/TextUtils.h"

namespace AuthoritySetTestFile {

namespace {

const TGUID kSales = TGUID::literal("{2B1A3C4D-5E6F-4A7B-8C9D-0E1F2A3B4C5D}");
const TGUID kStock = TGUID::literal("{6F5E4D3C-2B1A-4C9D-8E7F-A0B1C2D3E4F5}");
const TGUID kMoney = TGUID::literal("{0A1B2C3D-4E5F-4061-9273-8495A6B7C8D9}");
const TGUID kWide = TGUID::literal("{9C8B7A69-5847-4362-9150-F0E1D2C3B4A5}");
// Six names, so a group with all of these rights has the mask 0x3F, written as 63 in the text.
const QStringList kVoucherRights{"查阅", "新建", "编辑", "作废", "复核", "反核"};

// Makes n distinct names. With 32 of them a group uses the whole int mask, including the sign bit.
QStringList manyRights(int n)
{
    QStringList names;
    for (int i = 0; i < n; ++i) names << QStringLiteral("权%1").arg(i);
    return names;
}

// A book with a catalogue of right groups, new objects at every request.
class TRightsBook : public TStandInAccountBook {
public:
    ZELVO_CLASS(TRightsBook)
    // As the session makes it.
    ComPtr<IInterface> CreateAuthoritySet(const QString& xml) override { return NewAuthoritySet(this, xml); }
    // Empties the list before filling it, so nothing from the caller stays in front. New elements
    // at each call keep two sets on one book from sharing masks.
    HRESULT CreateAuthorityElements(TAuthorityElements& elements) override
    {
        elements.clear();
        for (const auto& g : groups)
            elements << ComPtr<IAuthorityELement>(new TAuthorityElement(g.kind, g.name, QStringLiteral("区"), g.rights));
        return 0;
    }
    struct Group {
        TGUID kind;
        QString name;
        QStringList rights;
    };
    // The order is the index that groupAt and the grid rows use: 0 sales, 1 stock, 2 money, 3
    // wide. The right counts are 6, 3, 1 and 32.
    QList<Group> groups{{kSales, "销售单", kVoucherRights},
                        {kStock, "库存", {"查阅", "调拨", "盘点"}},
                        {kMoney, "收款", {"查阅"}},
                        {kWide, "全权", manyRights(32)}};
};

class AuthoritySet : public ::testing::Test {
protected:
    ComPtr<IInterface> newSet(const QString& xml) { return book->CreateAuthoritySet(xml); }
    // Returns a borrowed pointer that is good only while the set holds the group. After binding to
    // another book the groups are replaced and must be fetched again.
    static TAuthorityElement* groupAt(IInterface* set, int i)
    {
        return dynamic_cast<TAuthorityElement*>(query<ICollection>(set)->GetItems()->Get(i).get());
    }
    // Binding to null takes the set out of its book's attached objects and clears the set's book.
    static void unbind(IInterface* set) { query<IAccountBookSyntax>(set)->SetAccountBook(nullptr); }

    ComPtr<TRightsBook> book{new TRightsBook};
};

}  // namespace

TEST_F(AuthoritySet, GroupShowsItsMaskCellByCell)
{
    ComPtr<TAuthorityElement> group(new TAuthorityElement(kStock, "库存", "仓库", {"查阅", "调拨", "盘点"}));
    // 5 is binary 101: rights 0 and 2 are held, right 1 is not. So cells 1 and 3 read true and
    // cell 2 false.
    group->SetMask(5);
    IRow* row = group.get();
    EXPECT_EQ(row->GetCellCount(), 4);
    // Cell 0 gives this text when only some rights are held, and a Boolean when all or none are.
    EXPECT_EQ(VarToStr(row->GetCellValue(0)), QStringLiteral("Graped"));
    EXPECT_TRUE(row->GetCellValue(1).toBool());
    EXPECT_FALSE(row->GetCellValue(2).toBool());
    EXPECT_TRUE(row->GetCellValue(3).toBool());
    // With three rights the last cell is 3; a cell past it answers with an empty value instead of
    // failing.
    EXPECT_EQ(VarToStr(row->GetCellValue(4)), QString());
    EXPECT_EQ(VarToStr(row->GetCellHtml(0)), QStringLiteral("<strong>库存</strong>"));
    EXPECT_EQ(VarToStr(row->GetCellHtml(1)), QStringLiteral("查阅"));
    // A right that is not held is greyed out in the HTML, a held one stands as plain text.
    EXPECT_EQ(VarToStr(row->GetCellHtml(2)), QStringLiteral("<div style=\"color: #C0C0C0\">调拨</div>"));
    EXPECT_EQ(VarToStr(row->GetCellHtml(9)), QString());
    EXPECT_EQ(row->GetCellCaption(0), QStringLiteral("库存"));
    EXPECT_EQ(row->GetCellCaption(3), QStringLiteral("盘点"));
    EXPECT_EQ(row->GetCellCaption(4), QString());
    EXPECT_EQ(row->GetCellFlags(3), 0x9020000u);
    EXPECT_EQ(row->GetCellFlags(4), CellFlags::MultiLine);

    // The whole group at once.
    row->SetCellValue(0, Variant(true));
    // Three rights fill bits 0 to 2: 1 + 2 + 4 = 7. Bits without a right name stay clear.
    EXPECT_EQ(group->GetMask(), 7);
    EXPECT_TRUE(row->GetCellValue(0).toBool());
    EXPECT_EQ(row->GetCellValue(0).type(), VarType::Boolean);
    row->SetCellValue(0, Variant(false));
    EXPECT_EQ(group->GetMask(), 0);
    EXPECT_EQ(row->GetCellValue(0).type(), VarType::Boolean);
    EXPECT_FALSE(row->GetCellValue(0).toBool());

    // Single rights; texts that are no Boolean change nothing.
    struct Case {
        int cell;
        Variant value;
        int mask;
    };
    // The cases work on one group, so each mask builds on the one before and the order matters.
    // From 0, cell 2 adds 2, cell 3 adds 4 to make 6, "x" changes nothing, "0" in cell 2 leaves 4,
    // cells 4 and -1 do not exist, and "false" in cell 3 ends at 0.
    const Case cases[] = {
        {2, "True", 2}, {3, "1", 6}, {2, "x", 6}, {2, "0", 4}, {4, true, 4}, {-1, true, 4}, {3, "false", 0},
    };
    for (const Case& c : cases) {
        row->SetCellValue(c.cell, c.value);
        EXPECT_EQ(group->GetMask(), c.mask) << c.cell << " " << VarToStr(c.value).toStdString();
    }

    EXPECT_EQ(group->GetTypeCaption(), QStringLiteral("权限项"));
    EXPECT_EQ(group->GetGroupName(), QStringLiteral("仓库"));
    EXPECT_FALSE(group->HasAnyRight());
    group->SetMask(2);
    EXPECT_TRUE(group->HasAnyRight());
    // A group that names no kind grants nothing.
    ComPtr<TAuthorityElement> unnamed(new TAuthorityElement);
    unnamed->SetMask(1);
    EXPECT_FALSE(unnamed->HasAnyRight());
    // Without a name the caption falls back to the class name, and without rights only the group
    // cell remains.
    EXPECT_EQ(unnamed->GetCaption(), QStringLiteral("TAuthorityElement"));
    EXPECT_EQ(unnamed->GetCellCount(), 1);
}

TEST_F(AuthoritySet, RightsTextRoundTrips)
{
    ComPtr<IInterface> set = newSet(QString());
    groupAt(set.get(), 0)->SetMask(0x3F);
    groupAt(set.get(), 1)->SetMask(5);
    // Bits 31 and 0 together are negative as an int: -2147483648 + 1 = -2147483647, the number
    // expected in the text.
    groupAt(set.get(), 3)->SetMask(int(0x80000001u));
    const QString xml = query<IAuthoritySet>(set)->GetXml();
    // One entry per group in catalogue order, tagged with the kind's ID. The money group is
    // written too, although its mask is 0.
    const QString expected = QStringLiteral("<__AuthorityElements>") + "<" + kSales.toString() + ">63</" +
                             kSales.toString() + ">" + "<" + kStock.toString() + ">5</" + kStock.toString() + ">" +
                             "<" + kMoney.toString() + ">0</" + kMoney.toString() + ">" + "<" + kWide.toString() +
                             ">-2147483647</" + kWide.toString() + ">" + "</__AuthorityElements>";
    EXPECT_EQ(xml, expected);

    ComPtr<IInterface> again = newSet(xml);
    EXPECT_EQ(groupAt(again.get(), 0)->GetMask(), 0x3F);
    EXPECT_EQ(groupAt(again.get(), 1)->GetMask(), 5);
    EXPECT_EQ(groupAt(again.get(), 2)->GetMask(), 0);
    // Compared as unsigned, since the mask with bit 31 set is negative as an int.
    EXPECT_EQ(uint32_t(groupAt(again.get(), 3)->GetMask()), 0x80000001u);
    EXPECT_EQ(query<IAuthoritySet>(again)->GetXml(), xml);

    // A missing entry and one that is no number leave the mask as it was.
    groupAt(again.get(), 0)->SetMask(1);
    query<IAuthoritySet>(again)->SetXml("<" + kStock.toString() + ">abc</" + kStock.toString() + ">");
    EXPECT_EQ(groupAt(again.get(), 0)->GetMask(), 1);
    EXPECT_EQ(groupAt(again.get(), 1)->GetMask(), 5);

    // A book without right groups.
    ComPtr<TRightsBook> empty(new TRightsBook);
    // The catalogue must be emptied before the set is made, because the set takes its groups when
    // it is bound.
    empty->groups.clear();
    ComPtr<IInterface> none = empty->CreateAuthoritySet(xml);
    // The text passed in names four kinds, but only groups from the catalogue are written back, so
    // nothing of it remains.
    EXPECT_EQ(query<IAuthoritySet>(none)->GetXml(), QStringLiteral("<__AuthorityElements></__AuthorityElements>"));

    for (IInterface* s : {set.get(), again.get()}) unbind(s);
    unbind(none.get());
}

TEST_F(AuthoritySet, BindingFollowsTheBook)
{
    const QString xml = "<__AuthorityElements><" + kSales.toString() + ">3</" + kSales.toString() +
                        "></__AuthorityElements>";
    ComPtr<IInterface> set = newSet(xml);
    // The hash of the text it was made from, as the program compares it.
    EXPECT_EQ(query<IHashObject>(set)->GetHash(), HashText(xml));
    ComPtr<TTestProgam> program = NewProgram<TTestProgam>();
    EXPECT_TRUE(program->HashEquals(xml, set.get()));
    // One added space is enough to make the texts differ: the hash covers the text as it stands,
    // not the rights it describes.
    EXPECT_FALSE(program->HashEquals(xml + " ", set.get()));
    EXPECT_FALSE(program->HashEquals(xml, book.get()));

    EXPECT_EQ(book->GetAttachedObjects()->Count(), 1);
    EXPECT_TRUE(SameObject(query<IAccountBookSyntax>(set)->GetAccountBook().get(), book.get()));
    EXPECT_EQ(query<ICollection>(set)->GetItems()->Count(), 4);
    EXPECT_EQ(groupAt(set.get(), 0)->GetMask(), 3);

    // Another book: its catalogue, the masks read before are gone.
    ComPtr<TRightsBook> other(new TRightsBook);
    // With one group fewer, the item count tells the two catalogues apart: 4 before the change, 3
    // after.
    other->groups.removeLast();
    // One call settles both sides: the set leaves the first book's attached objects and joins
    // those of the second.
    query<IAccountBookSyntax>(set)->SetAccountBook(other.get());
    EXPECT_EQ(book->GetAttachedObjects()->Count(), 0);
    EXPECT_EQ(other->GetAttachedObjects()->Count(), 1);
    EXPECT_EQ(query<ICollection>(set)->GetItems()->Count(), 3);
    // The sales group is in both catalogues, yet its mask of 3 is not carried over.
    EXPECT_EQ(groupAt(set.get(), 0)->GetMask(), 0);
    unbind(set.get());
    EXPECT_EQ(other->GetAttachedObjects()->Count(), 0);
    EXPECT_FALSE(query<IAccountBookSyntax>(set)->GetAccountBook());
}

TEST_F(AuthoritySet, DescriptionNamesUpToFourGroups)
{
    ComPtr<IInterface> set = newSet(QString());
    // Four names are followed by dots, while the two names further down stand without them.
    EXPECT_EQ(query<IElement>(set)->GetDescription(), QStringLiteral("销售单,库存,收款,全权..."));
    EXPECT_EQ(query<IElement>(set)->GetCaption(), QString());
    unbind(set.get());
    book->groups = {book->groups[0], book->groups[1]};
    set = newSet(QString());
    EXPECT_EQ(query<IElement>(set)->GetDescription(), QStringLiteral("销售单,库存"));
    unbind(set.get());
}

TEST_F(AuthoritySet, GridListAndMenu)
{
    ComPtr<IInterface> set = newSet(QString());
    auto rows = query<IRowSet>(set);
    ASSERT_TRUE(rows);
    // Seven columns, the group and six rights, although the wide group has 32 rights.
    EXPECT_EQ(rows->GetColumnCount(), 7);
    EXPECT_EQ(rows->GetColumnCaption(0), QStringLiteral("项"));
    EXPECT_EQ(rows->GetColumnCaption(6), QStringLiteral("F"));
    EXPECT_EQ(rows->GetColumnFlags(3), CellFlags::Boolean);
    // The column comes first, then the row: column 2 of row 1 is right 1 of the stock group, hence
    // the mask 2.
    rows->SetCellValue(2, 1, Variant(true));
    EXPECT_EQ(groupAt(set.get(), 1)->GetMask(), 2);
    Variant v;
    rows->GetCellValue(0, 1, v);
    EXPECT_EQ(VarToStr(v), QStringLiteral("Graped"));
    // There is no row 9. The value is set to null, so the text from the call before does not
    // linger.
    rows->GetCellValue(0, 9, v);
    EXPECT_TRUE(v.isNull());
    EXPECT_EQ(rows->GetCellFlags(0, 9), CellFlags::MultiLine);
    // Rights have no total: the result is an empty string and not null, unlike the cell of a
    // missing row.
    rows->SumColumn(1, v);
    EXPECT_EQ(v.type(), VarType::String);
    EXPECT_EQ(VarToStr(v), QString());
    // The rows come from the book's catalogue, so the grid cannot add or insert any.
    EXPECT_FALSE(rows->AddNewRow());
    EXPECT_FALSE(rows->InsertNewRow(0));
    EXPECT_FALSE(rows->GetRow(4));
    EXPECT_EQ(rows->GetRowErrorText(1, 1), QString());
    EXPECT_EQ(query<ISumAble>(set)->GetSum(), Currency());

    // The grid's painter, and the same rows as a list with their HTML.
    EXPECT_TRUE(Supports<IGridDrawAble>(set));
    auto cellset = query<ICellSet>(set);
    ASSERT_TRUE(cellset);
    EXPECT_EQ(cellset->GetColumnsAble()->GetVisibleCount(), 7);
    EXPECT_TRUE(Supports<IColumnsAble>(set));
    cellset->GetRichCellValue(0, 0, v);
    EXPECT_EQ(VarToStr(v), QStringLiteral("<strong>销售单</strong>"));
    QString html;
    ASSERT_TRUE(Supports<IHtmlAble>(set));
    query<IHtmlAble>(set)->GetHtml(nullptr, html);
    EXPECT_TRUE(html.contains(QStringLiteral("<strong>库存</strong>")));

    // The menu for HTML and grid pages; other kinds leave the items alone.
    for (const TGUID& kind : {IHtmlAble::IID, IRowSet::IID}) {
        // The list is made anew for each kind, otherwise the second pass would start with the
        // items of the first.
        TMenuItemDynArray items{TMenuItem::separator()};
        EXPECT_EQ(query<IContextMenuAble>(set)->GetMenuItems(items, kind, [] {}), 0);
        QStringList captions;
        for (const TMenuItem& m : items) captions << m.Caption;
        EXPECT_EQ(captions,
                  (QStringList{"复制(&C)", "-", "用电子表格程序分析(&E)", "用Microsoft Word 发布(&P)"}));
        EXPECT_TRUE(items[0].Enabled);
    }
    TMenuItemDynArray untouched{TMenuItem::separator()};
    query<IContextMenuAble>(set)->GetMenuItems(untouched, ICellView::IID, [] {});
    EXPECT_EQ(untouched.size(), 1);
    unbind(set.get());
}

TEST_F(AuthoritySet, RightsTest)
{
    // 5 gives sales the rights 0 and 2. -2147483648 is bit 31 alone, so the wide group holds only
    // its last right.
    ComPtr<IInterface> set = newSet("<__AuthorityElements><" + kSales.toString() + ">5</" + kSales.toString() + "><" +
                                    kWide.toString() + ">-2147483648</" + kWide.toString() + "></__AuthorityElements>");
    ComPtr<IInterfaceList> groups = query<ICollection>(set)->GetItems();
    const TGUID unknown = TGUID::create();
    struct Case {
        TGUID kind;
        int right;
        bool expected;
    };
    // Rights count from 0 here, one less than the grid cell. A negative right is refused even for
    // an unknown kind. Sales has names 0 to 5, so right 6 is not guarded and is granted although
    // bit 6 is clear; right 32 of the wide group goes the same way.
    const Case cases[] = {
        {unknown, 0, true},  // a kind without a right group is not guarded
        {unknown, -1, false}, {kSales, -1, false}, {kSales, 0, true}, {kSales, 1, false}, {kSales, 2, true},
        {kSales, 6, true},   // beyond the group's right names
        {kWide, 31, true},    {kWide, 30, false},  {kWide, 32, true},
        // The text had no entry for these groups: none of their rights.
        {kStock, 0, false},   {kMoney, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AuthorityHasRight(groups.get(), c.kind, c.right), c.expected) << c.kind.toString().toStdString() << " " << c.right;
    EXPECT_TRUE(AuthorityHasAnyRight(groups.get(), kSales));
    EXPECT_TRUE(AuthorityHasAnyRight(groups.get(), kWide));  // bit 31 alone
    EXPECT_FALSE(AuthorityHasAnyRight(groups.get(), kStock));
    // The two questions differ for an unknown kind: a single right is granted because nothing
    // guards it, but no group holds any right for it, so this one answers false.
    EXPECT_FALSE(AuthorityHasAnyRight(groups.get(), unknown));
    unbind(set.get());
}

}  // namespace AuthoritySetTestFile
