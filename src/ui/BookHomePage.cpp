/*
 * Builds a start page for an account book as HTML: its name, the current user and a table of links
 * to its top objects. GetPageData() assembles the page anew on each call, and without a book it
 * still returns a page, with the default title and an empty table.
 */
#include "ui/BookHomePage.h"

#include <QStringList>

#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "app/ViewResolver.h"

TBookHomePage::TBookHomePage(ISqlAccountBookElement* book) : m_book(book) { SetID(NewID()); }

QString TBookHomePage::GetCaption() { return m_book ? m_book->GetCaption() : QStringLiteral("主页"); }

Variant TBookHomePage::GetPageData()
{
    QString rows;
    QStringList captions;
    ComPtr<IInterfaceList> objects = m_book ? m_book->GetTopObjects() : nullptr;
    for (int i = 0; objects && i < objects->Count(); ++i) {
        ComPtr<IInterface> object = objects->Get(i);
        ComPtr<IElement> element = query<IElement>(object);
        // Objects that are no view element or that the user may not view get no row.
        if (!element || !Supports<IViewElement>(object) || !MayView(m_book.get(), object.get())) continue;
        // The type's caption stands in for an empty one, also when looking for duplicates.
        const QString caption = element->GetCaption().isEmpty() ? element->GetTypeCaption() : element->GetCaption();
        // One row per name: the organisations the contact form picks from
        // (store rooms among them) are the same 组织机构 to a newcomer.
        if (captions.contains(caption)) continue;
        captions << caption;
        // A group not read yet names nothing after its "包括:".
        QString description = element->GetDescription().trimmed();
        // Both the full-width and the ASCII colon count.
        if (description.endsWith(u'：') || description.endsWith(u':')) description.clear();
        // The link carries the element's id, while the texts are escaped because they land in
        // markup.
        rows += Format(QStringLiteral("<tr><td><a href=\"zizorur:%s\">%s</a></td><td>%s</td></tr>"),
                       {element->GetID().toString(), HtmlEscape(caption), HtmlEscape(description)});
    }
    ComPtr<IAccountElement> user = m_book ? m_book->GetCurrentUser() : nullptr;
    const QString body = Format(
        QStringLiteral("<h2>%s</h2><p>%s</p><table cellpadding=\"4\">%s</table>"),
        {HtmlEscape(GetCaption()),
         HtmlEscape(user ? Format(QStringLiteral("当前用户: %s"), {user->GetDisplayName()}) : QString()), rows});
    return Variant(MakeHtmlPage(body));
}

ComPtr<IInterface> NewBookHomePage(ISqlAccountBookElement* book)
{
    return ComPtr<IInterface>(static_cast<IViewElement*>(new TBookHomePage(book)));
}
