/*
 * Gives an account book its folder nodes: a manager over the lists of one voucher kind, a plain
 * folder, a folder that shows its children as tabs on one page, and a folder that answers searches
 * by asking its children. Interfaces are answered in LocalQuery, partly by helper operations made
 * on first request and kept in members. The book travels downwards: a voucher manager hands it to
 * its lists in Synchronize, a plain folder to its children in AfterLoad. Entering a voucher runs
 * from the menu item through NewCommand to GetNewable, which settles what carries the command out.
 * Pages are built as HTML text, except the searching folder's, which is a cell set.
 */
#include "data/DBManagers.h"

#include "framework/opclass/NoRightOp.h"
#include "interfaces/Program.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "data/DBCollection.h"
#include "data/opclass/RightsGate.h"
#include "framework/opclass/CollectionRoutines.h"
#include "framework/opclass/CollectoinOp.h"
#include "framework/opclass/DesignAbleCellsetOP.h"
#include "framework/opclass/ManagerOP.h"
#include "framework/opclass/RowsetOP.h"

namespace {

constexpr TGUID kFolderImage = TGUID::literal("{97B353D6-EB72-4B9D-9D7C-7A9D54D16FEC}");

QString folderIconURL()
{
    IProgram* program = Program();
    return Format(QStringLiteral("res://%s/FOLDER.BMP"), {program ? program->GetResourceLibName() : QString()});
}

// The tabbed page of a multi-kind manager: its style and the script that
// switches tabs, for `count` - 1 tabs.
const QString kTabStyle = QStringLiteral(
    "<style type=\"text/css\">\r\n"
    "#tab_menu {width:100%%;}\r\n"
    ".tab_style_menu {background:#F3F3EF;cursor:hand;margin:10px 2px 0px 2px;border:1px solid #A1B3BB;"
    "padding:6px 6px 5px 6px;width:200px;float:left;text-align:center;font-size:medium;}\r\n"
    ".tab_style_menu_Selected {background:#fff;cursor:default;margin:9px 0px 0px 0px;border-top:2px solid #F6B336;"
    "border-left:1px solid #919B9C;border-right:1px solid #919B9C;padding:6px 6px 5px 6px;width:230px;float:left;"
    "text-align:center;font-size:medium;font-weight:bold;}\r\n"
    ".tab_style_main {padding:10px 8px;z-index:101;}\r\n"
    ".tab_value {position:absolute;z-index:100;left:-900000px;}\r\n"
    "</style>\r\n"
    "<script type=\"text/javascript\">\r\n"
    "function tab(n) {\r\n"
    "  for (var i = 1; i < %d; i++) {\r\n"
    "    var menu = document.getElementById(\"tab_menu_\" + i);\r\n"
    "    var main = document.getElementById(\"tab_value_\" + i);\r\n"
    "    if (menu) menu.className = (i == n) ? \"tab_style_menu_Selected\" : \"tab_style_menu\";\r\n"
    "    if (main) main.className = (i == n) ? \"tab_style_main\" : \"tab_value\";\r\n"
    "  }\r\n"
    "}\r\n"
    "</script>");
// The tab number is an indexed argument because it is needed three times: in the id, in the tab()
// call and as tabindex. The second child gives id tab_menu_2 and tab(2), and the script then pairs
// it with tab_value_2. Numbers start at 1, as the script's loop does.
const QString kTabSelected = QStringLiteral(
    "<div class=\"tab_style_menu_Selected\" id=\"tab_menu_%0:d\" onclick=\"javascript:tab(%0:d)\"><a   "
    "tabindex=\"%0:d\">%1:s</a></div>");
const QString kTab = QStringLiteral(
    "<div class=\"tab_style_menu\" id=\"tab_menu_%0:d\"  onclick=\"javascript:tab(%0:d)\"><a  "
    "tabindex=\"%0:d\">%1:s</a></div>");
// The selected and unselected forms differ only in their class. The page text goes in as it is, so
// it must already be HTML.
const QString kTabMainSelected = QStringLiteral("<div class=\"tab_style_main\" id=\"tab_value_%0:d\">%1:s</div>");
// A page that is not selected stays in the document, pushed far to the left by its class.
// Switching tabs therefore needs no new request: the script only swaps class names.
const QString kTabMain = QStringLiteral("<div class=\"tab_value\"     id=\"tab_value_%0:d\">%1:s</div>");

}  // namespace

// --- voucher manager -----------------------------------------------------------------------

TVrManager::TVrManager() : m_lists(NewInterfaceList()) {}

// The helpers were made over this object's Identity(), so they are freed first, while the manager
// and its lists are still there.
TVrManager::~TVrManager()
{
    m_managerOp.reset();
    m_noRightOp.reset();
    m_bookSyntax.reset();
    m_lists = nullptr;
}

// Interfaces that helper objects implement are handled before the base gets the request.
// GetAccountBook and SetAccountBook rely on this too: they query the manager itself for
// IAccountBookSyntax, so the branch for it must not call them.
HRESULT TVrManager::LocalQuery(const TGUID& iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == ISyntax::IID || iid == IVSearchAble::IID) return ManagerOp()->LocalQuery(iid, out);
    if (iid == IAccountBookSyntax::IID) {
        // Kept for the manager's whole life, because the book set through one query has to be
        // found again by the next.
        if (!m_bookSyntax) m_bookSyntax = std::make_unique<TAccountBookSyntax>(Identity());
        return m_bookSyntax->LocalQuery(iid, out);
    }
    if (iid == INewable::IID) {
        ComPtr<INewable> newable = GetNewable();
        // Whether INewable is offered is worked out anew for each query, so callers should not
        // assume that an earlier answer still holds.
        if (!newable) return E_NOINTERFACE;
        *out = newable.detach();
        return S_OK;
    }
    return Implements::LocalQuery(iid, out);
}

TManagerOP* TVrManager::ManagerOp()
{
    if (!m_managerOp) m_managerOp = std::make_unique<TManagerOP>(Identity());
    return m_managerOp.get();
}

ComPtr<ISqlAccountBookElement> TVrManager::GetAccountBook()
{
    ComPtr<IAccountBookSyntax> binding = query<IAccountBookSyntax>(Identity());
    return binding ? binding->GetAccountBook() : nullptr;
}

void TVrManager::SetAccountBook(ISqlAccountBookElement* book)
{
    if (ComPtr<IAccountBookSyntax> binding = query<IAccountBookSyntax>(Identity())) binding->SetAccountBook(book);
}

// The name comes from the search list, preferably through its INewable, so a list that can enter
// vouchers gives the caption its new command uses. Without a search list a fixed "unknown" text is
// returned.
QString TVrManager::GetCaption()
{
    ComPtr<ISrchSqlCollection> search = GetSearchCollection();
    if (!search) return QStringLiteral("未知");
    if (ComPtr<INewable> newable = query<INewable>(search)) return newable->GetItemKindCaption();
    return search->GetItemKindCaption();
}

QString TVrManager::GetIconURL() { return folderIconURL(); }

TGUID TVrManager::GetTypeIID() { return kFolderImage; }

// Only direction 0 does anything; other values return 1. A manager with a null ID has nothing to
// build and reports success without setting m_loaded.
int TVrManager::Synchronize(int direction, IProgressTaskCallback*)
{
    if (direction != 0) return 1;
    if (GetID().isNull()) return 0;
    // Holds a reference to the manager, so it cannot be freed while the lists are being built.
    ComPtr<IInterface> keep(Identity());
    int r = E_FAIL;
    // An exception while building becomes E_FAIL, so callers only have to look at the returned
    // code and m_loaded stays false.
    try {
        r = BuildCollections();
    } catch (...) {
        r = E_FAIL;
    }
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    // The book is handed out after building, since lists made just now have to receive it. This
    // also happens after a failed build, for whatever lists are present.
    for (int i = 0; i < m_lists->Count(); ++i)
        if (ComPtr<IAccountBookSyntax> list = query<IAccountBookSyntax>(m_lists->Get(i))) list->SetAccountBook(book.get());
    m_loaded = r == 0;
    return r;
}

QString TVrManager::linkRows() { return FolderLinkRows(m_lists.get()); }

// A complete page with the caption above the rows, for showing the manager by itself; GetHtml
// gives only the table, for use inside another page.
Variant TVrManager::GetPageData()
{
    QString html;
    TFmtHtml::MakeRowsetHtmlPage(FolderPageTable(GetCaption(), linkRows()), html);
    return Variant(html);
}

// Appends to html and does not replace it, so text the caller has already gathered is kept.
int TVrManager::GetHtml(IProgressTaskCallback*, QString& html)
{
    html += FolderHtmlTable(linkRows());
    return 0;
}

namespace {
// A voucher kind's one guarded command at its manager: a new voucher.
constexpr TCapability kManagerCapabilities[] = {{INewable::IID, 0, 1}};
}  // namespace

// Returns the search list's INewable or the no-right operation's, as CapabilityOf decides from the
// table and the request; null means the kind has no new command at all. Callers use the result the
// same way in both cases.
ComPtr<INewable> TVrManager::GetNewable()
{
    // Without a search list that enters vouchers the kind has no new command.
    ComPtr<INewable> searchNew = query<INewable>(GetSearchCollection());
    if (!searchNew) return nullptr;
    TCapabilityRequest r;
    r.Element = Identity();
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    // A raw pointer: the local book reference above must outlive the CapabilityOf call.
    r.Book = book.get();
    r.NeedsBook = false;
    // Captures searchNew by value, so the lambda holds its own reference to the list's INewable.
    r.Working = [searchNew](const TGUID& iid, void** out) { return searchNew->QueryInterface(iid, out); };
    // The no-right operation is made only if it is asked for, and is then reused for later
    // requests.
    r.NoRight = [this](const TGUID& iid, void** out) {
        if (!m_noRightOp) m_noRightOp = std::make_unique<TNoPowerVoucherOP>(Identity());
        return m_noRightOp->LocalQuery(iid, out);
    };
    return CapabilityOf<INewable>(kManagerCapabilities, r);
}

// New reports its outcome through element: when it stays null, nothing was entered, and the lists
// and the window are left as they are. Otherwise the lists are deactivated first and the new
// element is shown after that.
void TVrManager::NewCommand()
{
    // Keeps the manager alive for the whole command, which may run long and ends by changing what
    // the window shows.
    ComPtr<IInterface> keep(Identity());
    ComPtr<INewable> newable = GetNewable();
    if (!newable) return;
    ComPtr<IInterface> element;
    newable->New(element);
    if (!element) return;
    for (int i = 0; i < m_lists->Count(); ++i)
        if (ComPtr<IDisActiveAble> list = query<IDisActiveAble>(m_lists->Get(i))) list->Deactivate();
    ShowInBookWindow(GetAccountBook().get(), element.get());
}

int TVrManager::GetMenuItems(TMenuItemDynArray& items, const TGUID&, const TNotifyEvent&)
{
    TMenuItem refresh;
    refresh.Caption = QStringLiteral("刷新(&R)");
    refresh.Name = QStringLiteral("miRefresh");
    refresh.Enabled = false;
    items << refresh << TMenuItem::separator();
    // A kind that cannot enter vouchers shows no new command.
    if (ComPtr<INewable> newable = GetNewable()) {
        TMenuItem item;
        item.Caption = Format(QStringLiteral("新建 %0:s (&N)"), {newable->GetItemKindCaption()});
        item.Name = QStringLiteral("miNew");
        ComPtr<IInterface> keep(Identity());
        // The item carries its own reference to the manager, because the click can come after
        // whoever asked for the menu has let the manager go. The bare this pointer is valid only
        // thanks to keep.
        item.OnClick = [this, keep](TMenuItem&) { NewCommand(); };
        items << item;
    }
    items << TMenuItem::separator();
    return 0;
}

// --- simple database folder ----------------------------------------------------------------

TDBSimpleFolder::~TDBSimpleFolder() = default;

// Children get the book only here, once loading has produced them. Those without
// IAccountBookSyntax are passed over.
int TDBSimpleFolder::AfterLoad()
{
    ComPtr<IInterfaceList> children = GetItems();
    for (int i = 0; i < children->Count(); ++i)
        if (ComPtr<IAccountBookSyntax> child = query<IAccountBookSyntax>(children->Get(i)))
            child->SetAccountBook(m_book.get());
    return 0;
}

// --- multi-kind manager --------------------------------------------------------------------

HRESULT TMutiVrManager::LocalQuery(const TGUID& iid, void** out)
{
    // The folder has no menu of its own: it hands out that of its first child, and reports
    // E_NOINTERFACE when it has no children or the first has no menu.
    if (iid == IContextMenuAble::IID) {
        if (!out) return E_POINTER;
        *out = nullptr;
        ComPtr<IInterfaceList> children = GetItems();
        ComPtr<IContextMenuAble> menu = children->Count() > 0 ? query<IContextMenuAble>(children->Get(0)) : nullptr;
        if (!menu) return E_NOINTERFACE;
        *out = menu.detach();
        return S_OK;
    }
    return TDBSimpleFolder::LocalQuery(iid, out);
}

// Children are asked in order and the first that resolves the part wins, so with equal names the
// earlier child hides the later one.
ComPtr<IInterface> TMutiVrManager::Resolve(const QString& part)
{
    ComPtr<IInterfaceList> children = GetItems();
    for (int i = 0; i < children->Count(); ++i)
        if (ComPtr<ISyntax> child = query<ISyntax>(children->Get(i)))
            if (ComPtr<IInterface> found = child->Resolve(part)) return found;
    return nullptr;
}

// Builds all tabs and all child pages into one document, with one child selected. Tabs and pages
// are made in separate loops but both number a child i + 1, so they still match when a child lacks
// a caption or a page.
Variant TMutiVrManager::GetPageData()
{
    // Must come before GetItems, so that the children are there to be counted.
    Load();
    ComPtr<IInterfaceList> children = GetItems();
    const int count = children->Count();
    // The tab of the child used last; never-used children and ties leave
    // the first one selected.
    int selected = 0;
    uint32_t newest = 0;
    for (int i = 0; i < count; ++i) {
        ComPtr<ISyntax> child = query<ISyntax>(children->Get(i));
        const uint32_t tick = child ? child->GetLastUseTick() : 0;
        // Strictly greater, so the earlier child keeps a tie. Ticks 0, 40, 40 select index 1: 40 >
        // 0 moves the selection there, and 40 > 40 then fails.
        if (tick > newest) {
            newest = tick;
            selected = i;
        }
    }
    QString tabs, mains;
    for (int i = 0; i < count; ++i) {
        ComPtr<IInterface> child = children->Get(i);
        if (ComPtr<IElement> element = query<IElement>(child))
            tabs += Format(i == selected ? kTabSelected : kTab, {i + 1, HtmlEscape(element->GetCaption())});
    }
    for (int i = 0; i < count; ++i) {
        ComPtr<IInterface> child = children->Get(i);
        // The child is brought up to date before its HTML is taken, including children whose tab
        // is not selected, because the script can show them later without asking again.
        SynchronizeIfNeeded(child.get(), nullptr);
        if (ComPtr<IHtmlAble> page = query<IHtmlAble>(child)) {
            QString html;
            page->GetHtml(nullptr, html);
            mains += Format(i == selected ? kTabMainSelected : kTabMain, {i + 1, html});
        }
    }
    // The script loops while i is below its bound, hence count + 1: three children give 4, and i
    // runs over 1, 2 and 3.
    const QString body = Format(QStringLiteral("%s<div> %s %s</div>"),
                                {Format(kTabStyle, {count + 1}), Format(QStringLiteral("<div id=\"tab_menu\">%s </div>"), {tabs}),
                                 Format(QStringLiteral("<div id=\"tab_main\">%s</div>"), {mains})});
    QString html;
    TFmtHtml::MakeRowsetHtmlPage(body, html);
    return Variant(html);
}

// --- database manager ----------------------------------------------------------------------

TDbManager::TDbManager() = default;

TDbManager::~TDbManager()
{
    m_cellsetOp.reset();
    m_listItemOp.reset();
}

// The names cross over here: ICellSet is answered by CellsetOp, but IDesignAbleCellset by
// ListItemOp.
HRESULT TDbManager::LocalQuery(const TGUID& iid, void** out)
{
    if (iid == ICellSet::IID) return CellsetOp()->LocalQuery(iid, out);
    if (iid == IDesignAbleCellset::IID) return ListItemOp()->LocalQuery(iid, out);
    return Implements::LocalQuery(iid, out);
}

// The object is stored before its columns are loaded, so a request for ICellSet made during the
// load reaches this same object and does not start a second one. Columns are loaded only this
// once.
TDesignAbleCellsetOP* TDbManager::CellsetOp()
{
    if (!m_cellsetOp) {
        m_cellsetOp = std::make_unique<TDesignAbleCellsetOP>(Identity());
        m_cellsetOp->ColumnsOp()->LoadColumns();
    }
    return m_cellsetOp.get();
}

TLIstItemCollectionOP* TDbManager::ListItemOp()
{
    if (!m_listItemOp) m_listItemOp = std::make_unique<TLIstItemCollectionOP>(Identity());
    return m_listItemOp.get();
}

// The page is the cell set itself, wrapped as an interface in the Variant, not HTML as with the
// other managers here.
Variant TDbManager::GetPageData() { return Variant(ComPtr<ICellSet>(static_cast<ICellSet*>(CellsetOp()))); }

// Asks every child that can filter and gathers the hits into one list. If the first answers with 3
// hits and the second with 2, the first one's list ends up with 5 and is what the caller receives,
// in child order. Duplicates are not removed.
int TDbManager::collect(const std::function<int(IFilterAble*, ComPtr<IInterface>&)>& ask, ComPtr<IInterface>& result)
{
    result = nullptr;
    ComPtr<IInterfaceList> children = GetItems();
    ComPtr<IInterfaceList> all;
    int code = 0;
    for (int i = 0; i < children->Count(); ++i) {
        ComPtr<IFilterAble> child = query<IFilterAble>(children->Get(i));
        if (!child) continue;
        ComPtr<IInterface> part;
        code = ask(child.get(), part);
        // A folder answers its hits as a list or as a collection of them.
        ComPtr<IInterfaceList> found = query<IInterfaceList>(part);
        if (!found)
            if (ComPtr<ICollection> c = query<ICollection>(part)) found = c->GetItems();
        // An answer without a list leaves all null, so the next child's answer takes its place as
        // the result.
        if (!all) {
            // The first child's list is the result; the others join it.
            all = found;
            result = part;
            continue;
        }
        if (found)
            for (int k = 0; k < found->Count(); ++k) all->Add(found->Get(k).get());
    }
    return code;
}

// Stops at the first child that sets result, and later children are not asked. Success is judged
// by result alone and not by the child's code: 0 when something was found, 1 when nothing was.
int TDbManager::findFirst(const std::function<int(IFilterAble*, ComPtr<IInterface>&)>& ask, ComPtr<IInterface>& result)
{
    result = nullptr;
    ComPtr<IInterfaceList> children = GetItems();
    for (int i = 0; i < children->Count(); ++i) {
        ComPtr<IFilterAble> child = query<IFilterAble>(children->Get(i));
        if (!child) continue;
        ask(child.get(), result);
        if (result) return 0;
    }
    return 1;
}

int TDbManager::FilterByText(const QString& text, ComPtr<IInterface>& result, IProgressTaskCallback* progress)
{
    return collect([&](IFilterAble* c, ComPtr<IInterface>& r) { return c->FilterByText(text, r, progress); }, result);
}

int TDbManager::FilterByState(const TGUID& state, ComPtr<IInterface>& result, IProgressTaskCallback* progress)
{
    return collect([&](IFilterAble* c, ComPtr<IInterface>& r) { return c->FilterByState(state, r, progress); }, result);
}

int TDbManager::FindByID(const TGUID& id, ComPtr<IInterface>& result)
{
    return findFirst([&](IFilterAble* c, ComPtr<IInterface>& r) { return c->FindByID(id, r); }, result);
}

int TDbManager::GetItemByID(const TGUID& id, ComPtr<IInterface>& result)
{
    return findFirst([&](IFilterAble* c, ComPtr<IInterface>& r) { return c->GetItemByID(id, r); }, result);
}
