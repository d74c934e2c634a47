/*
 * Turns the rows of one table into bound record objects and hands them out by list row, by ID or
 * by link. The kind given to the constructor supplies the table, the columns and the element
 * factory, and ItemFromRow, FindItem and NewItem all start from bound(), so a record carries the
 * list's account book before anything is read into it. GetListSQL fixes the column order that
 * ItemFromRow relies on, and GetHref writes the link that Resolve reads back.
 */
#include "basic/FlatList.h"

#include "core/Clock.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "core/TextUtils.h"
#include "data/ColumnValues.h"

TFlatRecordList::TFlatRecordList(const TBaseElementKind* kind, QString caption, QString itemCaption)
    : m_kind(kind), m_caption(std::move(caption)), m_itemCaption(std::move(itemCaption))
{
    // The list takes the kind's manager IID as its own ID, so GetHref names that GUID both before
    // and inside the brackets, and Resolve can match it.
    SetID(kind->ManagerIID);
}

QString TFlatRecordList::GetHref()
{
    return Format(QStringLiteral("%s.folders[%s]"), {m_kind->ManagerIID.toString(), GetID().toString()});
}

ComPtr<TBasicElement> TFlatRecordList::bound()
{
    ComPtr<TBasicElement> e(dynamic_cast<TBasicElement*>(m_kind->NewElement(m_kind).get()));
    if (e) e->SetAccountBook(GetAccountBook().get());
    return e;
}

ComPtr<IInterface> TFlatRecordList::ItemFromRow(const QList<Variant>& row)
{
    ComPtr<TBasicElement> e = bound();
    if (!e) return nullptr;
    // GetListSQL selects IID first and then the kind's columns, so value 0 is the ID and value i
    // belongs to Columns[i - 1]. Changing one order without the other puts values into the wrong
    // fields.
    e->SetID(ColumnGuid(row.value(0)));
    for (int i = 1; i < row.size(); ++i) e->SetFieldValue(i, row[i]);
    e->GetSynchronization()->SetSynchronized(1);
    return ComPtr<IInterface>(e->Identity());
}

QString TFlatRecordList::GetListSQL()
{
    QStringList names{QStringLiteral("IID")};
    for (const TBaseColumn& c : m_kind->Columns) names << c.Name;
    return QStringLiteral("select ") + names.join(QLatin1Char(',')) + QStringLiteral(" From ") + m_kind->Table +
           QStringLiteral(" order by Frequency DESC, EstablishTime asc ;");
}

ComPtr<IInterface> TFlatRecordList::FindItem(const TGUID& id)
{
    if (ComPtr<IInterface> found = TDBCollection::FindItem(id)) return found;
    if (id.isNull()) return nullptr;
    ComPtr<TBasicElement> e = bound();
    if (!e) return nullptr;
    e->SetID(id);
    // Any result but 0 counts as unreadable: the record is taken off the book again and the caller
    // gets null.
    if (e->GetSynchronization()->Synchronize(0, nullptr) != 0) {
        e->SetAccountBook(nullptr);
        return nullptr;
    }
    return ComPtr<IInterface>(e->Identity());
}

ComPtr<IInterface> TFlatRecordList::NewItem()
{
    // A kind without an entry form cannot be entered: no "new" command
    // rather than one that opens nothing.
    if (!m_kind->EditForm) return nullptr;
    ComPtr<TBasicElement> e = bound();
    return e ? ComPtr<IInterface>(e->Identity()) : nullptr;
}

ComPtr<IInterface> TFlatRecordList::Resolve(const QString& part)
{
    m_lastUseTick = GetTickCount();
    const QString lower = part.toLower();
    // "items" is tested first and wins when a part contains both words.
    const bool items = lower.contains(QStringLiteral("items"));
    if (!items && !lower.contains(QStringLiteral("folders"))) return nullptr;
    const int open = lower.indexOf(QLatin1Char('[')), close = lower.indexOf(QLatin1Char(']'));
    if (open < 0 || close <= open) return nullptr;
    TGUID id;
    if (!TryStringToGUID(part.mid(open + 1, close - open - 1), id)) return nullptr;
    if (items) return FindItem(id);
    // The list's own link names it as its one folder under its kind: the
    // list is that folder, there is no other.
    return id == GetID() ? ComPtr<IInterface>(Identity()) : nullptr;
}

QString TFlatRecordList::GetColumnCaption(int column)
{
    return column == 0 ? QStringLiteral("名称") : column == 1 ? QStringLiteral("类型") : QString();
}

Variant TFlatRecordList::GetColumnValue(int column)
{
    return column == 0 ? Variant(GetCaption()) : column == 1 ? Variant(QStringLiteral("文件夹")) : Variant();
}

int TFlatRecordList::saveOrder(const QList<TBasicElement*>& rowsInOrder)
{
    return SaveRecordOrder(Self(), GetAccountBook().get(), m_kind, rowsInOrder);
}

int TFlatRecordList::GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange)
{
    // A nonzero result of the base menu is passed on unchanged and nothing is added; the print
    // menu ends without the order command.
    if (const int r = TDBCollection::GetMenuItems(items, kind, onChange); r != 0) return r;
    if (kind == IPrintAble::IID) return 0;
    AddSaveOrderMenuItem(items, Self(), GetAccountBook().get(), m_kind, onChange);
    return 0;
}
