/*
 * Checks a page element that carries a given text and a folder that shows its children as an HTML
 * table, resolves path parts to them and reloads on request. The folder is reached through several
 * interfaces, and the tests query each of them from the same object. Its children live in one item
 * list, which LoadData fills: resolving a folder part loads it once, while Synchronize with 0
 * loads it each time. TTestFolder stands in for a subclass by copying a prepared list and counting
 * the loads.
 */
#include <gtest/gtest.h>

#include "app/DynHtmlPageElement.h"
#include "app/Syntax.h"
#include "framework/opclass/UIConnectionPoint.h"
#include "app/VisualSimpleFolder.h"
#include "core/Clock.h"
#include "core/Format.h"

namespace SimpleFolderTestFile {

namespace {

// A linked child as the folder pages show it.
class TLinkChild : public Implements<TInterfacedObject, IHrefElement> {
public:
    TLinkChild(QString caption, QString description, QString icon)
        : caption(std::move(caption)), description(std::move(description)), icon(std::move(icon))
    {
    }
    ZELVO_CLASS(TLinkChild)
    TGUID GetID() override { return id; }
    QString GetCaption() override { return caption; }
    QString GetDescription() override { return description; }
    QString GetTypeCaption() override { return QStringLiteral("客户"); }
    QString GetHref() override { return id.toString(); }
    QString GetIconURL() override { return icon; }

    TGUID id = TGUID::create();
    QString caption, description, icon;
};

// A child with an identity but no link.
class TPlainChild : public Implements<TInterfacedObject, IUniqueObject> {
public:
    ZELVO_CLASS(TPlainChild)
    TGUID GetID() override { return id; }
    TGUID id = TGUID::create();
};

// A folder whose subclass part fills the children on loading.
class TTestFolder : public TVisualSimpleFolder {
public:
    ZELVO_CLASS(TTestFolder)
    QString GetCaption() override { return caption; }
    // Replaces the items on each call, whatever loadResult says, so a load that reports failure
    // has still changed the list.
    int LoadData() override
    {
        ++loads;
        GetItems()->Clear();
        for (IInterface* child : children) GetItems()->Add(child);
        return loadResult;
    }
    // Plain pointers that hold no reference: a test must keep the children alive itself until the
    // last load.
    QList<IInterface*> children;
    QString caption;
    int loads = 0;
    int loadResult = 0;
};

// The places take description, ID, icon, caption and type caption, in that order. The runs of
// spaces belong to the compared text and must match the folder's output exactly.
const QString kRow = QStringLiteral(
    "<TR>                    <TD><A title=\"%1\" href=\"Zizorur:%2\"><img border=\"0\" src=\"%3\">%4</A></TD>"
    "             <TD>%5</TD></TR>");

}  // namespace

// The text given to the constructor comes back unchanged as the page data. The ID is new for each
// page, and the interface queried from the page must report the same one.
TEST(DynHtmlPageElement, AWebPageOfTheGivenText)
{
    ComPtr<TDynHtmlPageElement> page(new TDynHtmlPageElement(QStringLiteral("http://127.0.0.1/a.asp?iid=1")));
    ComPtr<TDynHtmlPageElement> other(new TDynHtmlPageElement(QString()));
    EXPECT_FALSE(page->IsNullID());
    EXPECT_NE(page->GetID(), other->GetID());
    ComPtr<IViewElement> view = query<IViewElement>(page.get());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetID(), page->GetID());
    EXPECT_EQ(view->GetCaption(), QStringLiteral("网页"));
    EXPECT_EQ(view->GetDescription(), QStringLiteral("网页"));
    EXPECT_EQ(view->GetTypeCaption(), QStringLiteral("网页"));
    EXPECT_EQ(view->GetPageKind(), 3);
    EXPECT_EQ(view->GetPageData().toString(), QStringLiteral("http://127.0.0.1/a.asp?iid=1"));
    EXPECT_TRUE(view->GetTypeID().isNull());
    EXPECT_FALSE(view->GetSynchronization());
    EXPECT_FALSE(view->GetConnectionPoint());
    EXPECT_TRUE(page->GetKindIID().isNull());
    EXPECT_TRUE(Supports<IElement>(page.get()));
}

TEST(VisualSimpleFolder, IdentityKindAndTexts)
{
    ComPtr<TVisualSimpleFolder> folder(new TVisualSimpleFolder);
    EXPECT_FALSE(folder->IsNullID());
    ComPtr<ITypedElement> typed = query<ITypedElement>(folder.get());
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->GetTypeIID(), TGUID::literal("{97B353D6-EB72-4B9D-9D7C-7A9D54D16FEC}"));
    EXPECT_EQ(typed->GetStatus(), 0);
    ComPtr<IHrefElement> href = query<IHrefElement>(folder.get());
    ASSERT_TRUE(href);
    EXPECT_EQ(href->GetHref(), folder->GetID().toString());
    EXPECT_EQ(href->GetCaption(), QString());
    EXPECT_EQ(href->GetTypeCaption(), QStringLiteral("文件夹"));
    ComPtr<IViewElement> view = query<IViewElement>(folder.get());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetPageKind(), 0);
    EXPECT_FALSE(view->GetConnectionPoint());
    // Compared as objects, since two interfaces of one object can have different pointer values.
    // The folder acts as its own synchronization object.
    EXPECT_TRUE(SameObject(view->GetSynchronization().get(), folder->AsInterface()));
    EXPECT_EQ(query<ISyntax>(folder.get())->GetLastUseTick(), 0u);
}

TEST(VisualSimpleFolder, ChildrenAreTheItemList)
{
    ComPtr<TVisualSimpleFolder> folder(new TVisualSimpleFolder);
    ComPtr<ISimpleFolder> node = query<ISimpleFolder>(folder.get());
    ASSERT_TRUE(node);
    // Equal pointers show that this is the folder's own list and not a copy, so a child added
    // through GetItems is seen through the node as well.
    EXPECT_EQ(node->GetChildren().get(), folder->GetItems().get());
    EXPECT_FALSE(node->HasChildren());
    ComPtr<TPlainChild> child(new TPlainChild);
    folder->GetItems()->Add(child.get());
    EXPECT_TRUE(node->HasChildren());
}

TEST(VisualSimpleFolder, HtmlHasOneEscapedRowPerLinkedChild)
{
    ComPtr<TTestFolder> folder(new TTestFolder);
    ComPtr<TLinkChild> a(new TLinkChild(QStringLiteral("华东<区>"), QStringLiteral("客户 \"A&B\""),
                                        QStringLiteral("res://ZelvoUI.dll/FOLDER.BMP")));
    ComPtr<TPlainChild> plain(new TPlainChild);
    ComPtr<TLinkChild> b(new TLinkChild(QStringLiteral("华北"), QString(), QString()));
    // The children go straight into the item list while the children field stays empty. LoadData
    // would clear them, so the rows below also show that neither GetHtml nor GetPageData loads the
    // folder.
    folder->GetItems()->Add(a.get());
    folder->GetItems()->Add(plain.get());
    folder->GetItems()->Add(b.get());

    // Only two rows are expected: the plain child offers no IHrefElement and is passed over. The
    // arg call with five values fills the places in one pass, so a percent sign inside a value
    // would not be taken for a place.
    const QString rows =
        kRow.arg(QStringLiteral("客户 &quot;A&amp;B&quot;"), a->id.toString(),
                 QStringLiteral("res://ZelvoUI.dll/FOLDER.BMP"), QStringLiteral("华东&lt;区&gt;"),
                 QStringLiteral("客户")) +
        kRow.arg(QString(), b->id.toString(), QString(), QStringLiteral("华北"), QStringLiteral("客户"));
    QString html;
    EXPECT_EQ(query<IHtmlAble>(folder.get())->GetHtml(nullptr, html), 0);
    EXPECT_EQ(html, QStringLiteral("<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" bordercolor=\"#111111\" "
                                   "width=\"90%\">") +
                        rows + QStringLiteral("</table>"));

    folder->caption = QStringLiteral("客户&供应商");
    // The page data uses the same rows but a table of its own, 98% wide instead of 90%, with a
    // first row that holds the escaped caption.
    EXPECT_EQ(folder->GetPageData().toString(),
              QStringLiteral("<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" bordercolor=\"#111111\" "
                             "width=\"98%\"><TR>                    <td class=\"th\" colspan=\"2\"><font size=+2> "
                             "客户&amp;供应商</Font></td>    </TR> ") +
                  rows + QStringLiteral("</TABLE>"));
}

TEST(VisualSimpleFolder, AnEmptyFolderGivesATableWithoutRows)
{
    ComPtr<TVisualSimpleFolder> folder(new TVisualSimpleFolder);
    // Filled beforehand to show that GetHtml replaces the text and does not append to it.
    QString html = QStringLiteral("old");
    folder->GetHtml(nullptr, html);
    EXPECT_EQ(html, QStringLiteral("<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" bordercolor=\"#111111\" "
                                   "width=\"90%\"></table>"));
    EXPECT_EQ(folder->GetPageData().toString(),
              QStringLiteral("<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" bordercolor=\"#111111\" "
                             "width=\"98%\"><TR>                    <td class=\"th\" colspan=\"2\"><font size=+2> "
                             "</Font></td>    </TR> </TABLE>"));
}

// The word and the ID match in either case, and text before a dot is accepted, as in {X}.Folders.
// An unknown ID, a malformed one, a missing bracket or another word gives null. The item list
// starts empty, so the first hit is possible only because resolving loads the folder.
TEST(VisualSimpleFolder, ResolvesFolderPartsToChildren)
{
    plat::ManualClock clock(5000);
    ComPtr<TTestFolder> folder(new TTestFolder);
    ComPtr<TPlainChild> plain(new TPlainChild);
    ComPtr<TLinkChild> linked(new TLinkChild(QStringLiteral("a"), QString(), QString()));
    folder->children = {plain->AsInterface(), linked->AsInterface()};
    const QString plainID = plain->id.toString();

    struct Case {
        QString part;
        IInterface* expected;
    };
    const Case cases[] = {
        {QStringLiteral("FOLDERS[%1]").arg(plainID), plain->AsInterface()},
        {QStringLiteral("folders[%1]").arg(plainID.toLower()), plain->AsInterface()},
        {QStringLiteral("{X}.Folders[%1]").arg(linked->id.toString()), linked->AsInterface()},
        {QStringLiteral("folders[%1]").arg(TGUID::create().toString()), nullptr},
        {QStringLiteral("folders[not a guid]"), nullptr},
        {QStringLiteral("folders[%1").arg(plainID), nullptr},
        {QStringLiteral("folders"), nullptr},
        {QStringLiteral("items[%1]").arg(plainID), nullptr},
    };
    ComPtr<ISyntax> syntax = query<ISyntax>(folder.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part.toStdString());
        // A step before each case gives it a tick of its own, 5010 for the first and 5020 for the
        // second. A part that resolves to nothing must move the last use too.
        clock.advance(10);
        ComPtr<IInterface> next = syntax->Resolve(c.part);
        EXPECT_TRUE(c.expected ? SameObject(next.get(), c.expected) : !next);
        EXPECT_EQ(syntax->GetLastUseTick(), clock.now());
    }
    // Loaded on the first folder part, not again.
    EXPECT_EQ(folder->loads, 1);
}

// The loading depends on the word in front of the bracket, so a part that the folder does not
// handle costs no load.
TEST(VisualSimpleFolder, AnItemsPartDoesNotLoadTheFolder)
{
    ComPtr<TTestFolder> folder(new TTestFolder);
    EXPECT_FALSE(folder->Resolve(QStringLiteral("items[%1]").arg(TGUID::create().toString())));
    EXPECT_EQ(folder->loads, 0);
}

TEST(VisualSimpleFolder, ReachableThroughTheObjectPathResolver)
{
    ComPtr<TTestFolder> folder(new TTestFolder);
    ComPtr<TPlainChild> child(new TPlainChild);
    // Not yet in the item list: the child can be found only if resolving the path makes the folder
    // load.
    folder->children = {child->AsInterface()};
    ComPtr<TSynaxManage> manager(new TSynaxManage);
    manager->AddObject(folder->AsInterface(), true);
    const QString path = Format(kFoldersPathFormat, {folder->GetID().toString(), child->id.toString()});
    EXPECT_TRUE(SameObject(manager->ResolvePath(path).get(), child->AsInterface()));
    manager->Clear();
}

// Synchronize with 1 gives back 1 and loads nothing. With 0 it loads each time, even when the mark
// is already set, and returns the result of LoadData. The mark is 1 after a result of 0 and drops
// back to 0 after any other, here 3.
TEST(VisualSimpleFolder, SynchronizationReloadsAndKeepsTheLoadedMark)
{
    ComPtr<TTestFolder> folder(new TTestFolder);
    ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(folder.get());
    ASSERT_TRUE(sync);
    EXPECT_EQ(sync->IsSynchronized(), 0);
    EXPECT_FALSE(sync->NeedsRefresh());

    EXPECT_EQ(sync->Synchronize(1, nullptr), 1);
    EXPECT_EQ(folder->loads, 0);
    EXPECT_EQ(sync->Synchronize(0, nullptr), 0);
    EXPECT_EQ(sync->Synchronize(0, nullptr), 0);
    EXPECT_EQ(folder->loads, 2);
    EXPECT_EQ(sync->IsSynchronized(), 1);

    // SetSynchronized changes the mark alone. It is left at 1 here so that the failed load below
    // has a mark to take away.
    sync->SetSynchronized(0);
    EXPECT_EQ(sync->IsSynchronized(), 0);
    sync->SetSynchronized(1);
    EXPECT_EQ(sync->IsSynchronized(), 1);

    folder->loadResult = 3;
    EXPECT_EQ(sync->Synchronize(0, nullptr), 3);
    EXPECT_EQ(sync->IsSynchronized(), 0);
}

}  // namespace SimpleFolderTestFile
