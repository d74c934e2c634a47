/*
 * Turns a folder's children into HTML link tables and finds a child by the ID in an object path.
 * The free functions build the markup in two steps, first the rows and then a table around them,
 * so other index pages can use the same rows. GetHtml and GetPageData both start from the current
 * items and differ only in the frame. Texts are escaped where they enter a template, and finished
 * rows are passed on as markup.
 */
#include "app/VisualSimpleFolder.h"

#include "framework/opclass/UIConnectionPoint.h"
#include "core/Clock.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"

namespace {
// The templates keep their runs of blanks; "%%" is one percent sign.
const QString kRowTemplate = QStringLiteral(
    "<TR>                    <TD><A title=\"%s\" href=\"Zizorur:%s\"><img border=\"0\" src=\"%s\">%s</A></TD>"
    "             <TD>%s</TD></TR>");
// Takes rows that are finished markup; after formatting the width reads 90%.
const QString kTableTemplate = QStringLiteral(
    "<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" bordercolor=\"#111111\" width=\"90%%\">%s</table>");
const QString kPageTemplate = QStringLiteral(
    "<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" bordercolor=\"#111111\" width=\"98%%\"><TR>"
    "                    <td class=\"th\" colspan=\"2\"><font size=+2> %s</Font></td>    </TR> %s</TABLE>");

constexpr TGUID kSimpleFolderKind = TGUID::literal("{97B353D6-EB72-4B9D-9D7C-7A9D54D16FEC}");

// The GUID between the first '[' and the first ']' of a path part.
std::optional<TGUID> bracketedID(const QString& part)
{
    const qsizetype open = part.indexOf(QLatin1Char('['));
    const qsizetype close = part.indexOf(QLatin1Char(']'));
    // Rejects a missing bracket and a ']' that stands before the '['. For "folders[ab]" open is 7
    // and close is 10, so two characters from position 8 on are taken, "ab", which is then refused
    // unless it reads as a GUID.
    if (open < 0 || close <= open) return std::nullopt;
    return TGUID::fromString(part.mid(open + 1, close - open - 1));
}
}  // namespace

QString FolderLinkRows(IInterfaceList* children)
{
    QString rows;
    // A null list counts as empty and gives no rows.
    const int count = children ? children->Count() : 0;
    for (int i = 0; i < count; ++i) {
        ComPtr<IHrefElement> child = query<IHrefElement>(children->Get(i));
        if (!child) continue;
        // The order of the arguments must follow the placeholders of kRowTemplate: tip, link,
        // icon, caption, kind.
        rows += Format(kRowTemplate, {HtmlEscape(child->GetDescription()), HtmlEscape(child->GetHref()),
                                      HtmlEscape(child->GetIconURL()), HtmlEscape(child->GetCaption()),
                                      HtmlEscape(child->GetTypeCaption())});
    }
    return rows;
}

QString FolderHtmlTable(const QString& rows) { return Format(kTableTemplate, {rows}); }

QString FolderPageTable(const QString& caption, const QString& rows)
{
    // Only the caption is escaped here. The rows are markup already, and escaping them again would
    // show their tags as text.
    return Format(kPageTemplate, {HtmlEscape(caption), rows});
}

TGUID TVisualSimpleFolder::GetTypeIID() { return kSimpleFolderKind; }

QString TVisualSimpleFolder::GetTypeCaption() { return QStringLiteral("文件夹"); }

ComPtr<IInterface> TVisualSimpleFolder::Resolve(const QString& part)
{
    // Stamped before the part is checked, so a lookup that finds nothing counts as use too.
    m_lastUseTick = GetTickCount();
    if (!part.toUpper().contains(QStringLiteral("FOLDERS"))) return nullptr;
    const std::optional<TGUID> id = bracketedID(part);
    if (!id) return nullptr;
    // The children must be there before they are searched, as a path may name a folder that was
    // never opened.
    Load();
    ComPtr<IInterfaceList> items = GetItems();
    for (int i = 0, n = items->Count(); i < n; ++i) {
        ComPtr<IInterface> child = items->Get(i);
        // A child that does not answer IUniqueObject cannot be named by a path and is passed over.
        if (ComPtr<IUniqueObject> u = query<IUniqueObject>(child); u && u->GetID() == *id) return child;
    }
    return nullptr;
}

int TVisualSimpleFolder::GetHtml(IProgressTaskCallback*, QString& html)
{
    html = FolderHtmlTable(FolderLinkRows(GetItems().get()));
    return 0;
}

int TVisualSimpleFolder::Synchronize(int direction, IProgressTaskCallback*)
{
    if (direction != 0) return 1;
    return Reload();
}

ComPtr<ISynchronizationAble> TVisualSimpleFolder::GetSynchronization() { return this; }

Variant TVisualSimpleFolder::GetPageData()
{
    return Variant(FolderPageTable(GetCaption(), FolderLinkRows(GetItems().get())));
}

ComPtr<IUIConnectionPoint> TVisualSimpleFolder::GetConnectionPoint() { return nullptr; }
