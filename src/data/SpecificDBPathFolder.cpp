/*
 * Writes the SQL for one folder and the records filed in it, and turns IDs and rows into objects.
 * Table names, record columns and record order come from m_kind. GUIDs and texts become literals
 * through the connection of the folder's account book, so a book has to be set before a statement
 * is asked for. A lookup by ID makes an object, binds it to the book, sets its ID and synchronizes
 * it; a row already read fills the object directly and marks it synchronized.
 */
#include "data/SpecificDBPathFolder.h"

#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "core/TextUtils.h"
#include "data/DBBaseElement.h"
#include "interfaces/DataInterfaces.h"
#include "data/opclass/FolderChildCollections.h"

namespace {

// The number in a placeholder picks the argument, not the position in the text: %4 is the table,
// passed fifth though written first.
const QString kInsertSQL = QStringLiteral("insert into %4:s (IID,PathIID,FolderName,Comments) values (%0:s,%1:s,%2:s,%3:s);");
const QString kSelectSQL = QStringLiteral("select top 1 %2:s From %1:s Where IID=%0:s ");
const QString kDeleteSQL = QStringLiteral("delete From %1:s   Where IID=%0:s;");
const QString kRenameSQL = QStringLiteral("update %2:s set  FolderName=%1:s  Where IID=%0:s ;");
const QString kSubFoldersSQL = QStringLiteral(
    "select %2:s From %1:s where PathIID =%0:s Order by FolderName;");
const QString kElementCountSQL = QStringLiteral("select Count(1) From %1:s where PathIID =%0:s;");
// No blank stands before %3, so the order text has to bring its own leading one.
const QString kElementsSQL = QStringLiteral("select %2:s From %1:s where PathIID =%0:s%3:s;");

// The text between the part's first "[" and its first "]", as a GUID.
bool bracketGuid(const QString& part, TGUID& id)
{
    const qsizetype open = part.indexOf(QLatin1Char('['));
    const qsizetype close = part.indexOf(QLatin1Char(']'));
    // A missing "]" gives -1 and fails the second test too. In "items[{G}]" open is 5, and the
    // text handed on starts at 6, braces included.
    if (open < 0 || close <= open) return false;
    return TryStringToGUID(part.mid(open + 1, close - open - 1), id);
}

}  // namespace

TSpecificDBPathFolder::TSpecificDBPathFolder(const TBaseElementKind* kind) : m_kind(kind)
{
    if (!m_kind) throw EAssertionFailed(QStringLiteral("TSpecificDBPathFolder: no kind"));
}

HRESULT TSpecificDBPathFolder::QueryInterface(const TGUID& iid, void** out)
{
    // Refused before the base class is asked, since the class itself does implement the interface;
    // out is cleared as COM expects of a failed query.
    if (iid == IAuthorityAble::IID && GetAuthorityIID().isNull()) {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    return TDBPathFolder::QueryInterface(iid, out);
}

void TSpecificDBPathFolder::SetAccountBook(ISqlAccountBookElement* book)
{
    // The parent link is counted: unbinding lets it go, so that a parent
    // listing this folder and this folder do not keep each other.
    if (!book) m_parent = nullptr;
    TDBPathFolder::SetAccountBook(book);
}

ComPtr<IPathFolder> TSpecificDBPathFolder::GetParentFolder()
{
    const TGUID pathIID = GetPathIID();
    // The ID is compared on each call, so a changed PathIID drops the old parent from use.
    if (m_parent && m_parent->GetID() == pathIID) return m_parent;
    // A folder read from its parent's row lives in that parent's sub-folder
    // list: the parent is that list's folder, reached without a counted
    // link back (the parent holds this folder).
    if (ComPtr<IInnerELement> inner = query<IInnerELement>(Identity())) {
        ComPtr<IInterfaceList> containers = inner->GetParents();
        for (int i = 0; containers && i < containers->Count(); ++i) {
            // The folder can stand in several containers; those that are not sub-folder lists fail
            // the cast and are passed over.
            auto* list = dynamic_cast<TSqlPathFolderChildFolderOP*>(containers->Get(i).get());
            ComPtr<IPathFolder> parent = list ? query<IPathFolder>(list->Controller()) : nullptr;
            if (parent && parent->GetID() == pathIID) return parent;
        }
    }
    // For a root this stores null, which also releases a parent kept from before.
    m_parent = query<IPathFolder>(FindFolder(pathIID));
    return m_parent;
}

QString TSpecificDBPathFolder::GuidSQL(const TGUID& id)
{
    ComPtr<ISqlDataConn> conn = GetConnection();
    if (!conn) throw Exception(Format(QStringLiteral("文件夹%s没有帐套"), {TDBPathFolder::GetFolderName()}));
    return conn->GuidToSQL(id);
}

QString TSpecificDBPathFolder::StrSQL(const QString& text)
{
    ComPtr<ISqlDataConn> conn = GetConnection();
    if (!conn) throw Exception(Format(QStringLiteral("文件夹%s没有帐套"), {TDBPathFolder::GetFolderName()}));
    return conn->StrToSQL(text);
}

QString TSpecificDBPathFolder::GetInsertSQL()
{
    return Format(kInsertSQL, {GuidSQL(GetID()), GuidSQL(GetPathIID()), StrSQL(TDBPathFolder::GetFolderName()),
                               StrSQL(GetComments()), GetTable()});
}

// The column list comes from RowFields(), as in GetSubFoldersSQL, so both statements return a
// folder's columns in the same order.
QString TSpecificDBPathFolder::GetSelectSQL() { return Format(kSelectSQL, {GuidSQL(GetID()), GetTable(), RowFields().SelectList()}); }

QString TSpecificDBPathFolder::GetDeleteSQL() { return Format(kDeleteSQL, {GuidSQL(GetID()), GetTable()}); }

QString TSpecificDBPathFolder::GetRenameSQL(const QString& newName)
{
    return Format(kRenameSQL, {GuidSQL(GetID()), StrSQL(newName), GetTable()});
}

QString TSpecificDBPathFolder::GetNewSubFolderSQL(const TGUID& newID, const QString& newName)
{
    // This folder's own ID goes in as PathIID, which makes the new row its child.
    return Format(kInsertSQL, {GuidSQL(newID), GuidSQL(GetID()), StrSQL(newName), StrSQL(QString()), GetTable()});
}

int TSpecificDBPathFolder::GetRightIndex(uint8_t operationCode) { return BasicDataRightIndex(operationCode); }

ComPtr<IInterface> TSpecificDBPathFolder::LoadFromText(const QString& part)
{
    m_lastUseTick = GetTickCount();
    const QString text = part.toLower();
    TGUID id;
    // "items" is tested first, so a part holding both words is taken as a record. A malformed GUID
    // gives null without a lookup.
    if (text.contains(QLatin1String("items"))) return bracketGuid(text, id) ? LoadElement(id) : nullptr;
    if (text.contains(QLatin1String("folders"))) return bracketGuid(text, id) ? FindFolder(id) : nullptr;
    return nullptr;
}

// --- the kind's records and folders ---------------------------------------------------

ComPtr<TSpecificDBPathFolder> TSpecificDBPathFolder::NewFolder()
{
    // Virtual so that a derived class gets its own type back from FindFolder and SubFolderFromRow.
    return ComPtr<TSpecificDBPathFolder>(new TSpecificDBPathFolder(m_kind));
}

ComPtr<TDBBaseElement> TSpecificDBPathFolder::boundElement()
{
    ComPtr<TDBBaseElement> e = NewKindElement(m_kind);
    e->SetAccountBook(GetAccountBook().get());
    return e;
}

QString TSpecificDBPathFolder::GetElementCountSQL()
{
    // Counts in the kind's record table, not in the folder table that GetTable() names.
    return Format(kElementCountSQL, {GuidSQL(GetID()), m_kind->Table});
}

QString TSpecificDBPathFolder::GetElementsSQL()
{
    // IID has to stay first and the rest in the order of Columns, because ElementFromRow reads by
    // position: columns A and B give "IID,A,B", so A is row[1].
    QStringList names{QStringLiteral("IID")};
    for (const TBaseColumn& c : m_kind->Columns) names << c.Name;
    const QString order = m_kind->ElementOrder.isEmpty() ? QString() : QStringLiteral(" Order by ") + m_kind->ElementOrder;
    return Format(kElementsSQL, {GuidSQL(GetID()), m_kind->Table, names.join(QLatin1Char(',')), order});
}

ComPtr<IInterface> TSpecificDBPathFolder::LoadElement(const TGUID& id)
{
    ComPtr<TDBBaseElement> e = boundElement();
    e->SetID(id);
    // Any result but 0 counts as not found, and the half-made record is dropped.
    if (e->GetSynchronization()->Synchronize(0, nullptr) != 0) return nullptr;
    return ComPtr<IInterface>(e->Identity());
}

ComPtr<IInterface> TSpecificDBPathFolder::ElementFromRow(const QList<Variant>& row)
{
    ComPtr<TDBBaseElement> e = boundElement();
    e->SetID(ColumnGuid(row.value(0)));
    // The row index serves as the field number; 0 is the ID, set above.
    for (int i = 1; i < row.size(); ++i) e->SetFieldValue(i, row[i]);
    e->GetSynchronization()->SetSynchronized(1);
    return ComPtr<IInterface>(e->Identity());
}

ComPtr<IInterface> TSpecificDBPathFolder::NewElement()
{
    ComPtr<TDBBaseElement> e = boundElement();
    // Files the new record here; it is not marked synchronized, unlike one made from a row.
    e->Prem().PathIID = GetID();
    return ComPtr<IInterface>(e->Identity());
}

QString TSpecificDBPathFolder::GetSubFoldersSQL() { return Format(kSubFoldersSQL, {GuidSQL(GetID()), GetTable(), RowFields().SelectList()}); }

ComPtr<IInterface> TSpecificDBPathFolder::FindFolder(const TGUID& id)
{
    // Ends the parent search of a root without touching the database.
    if (id.isNull()) return nullptr;
    ComPtr<TSpecificDBPathFolder> f = NewFolder();
    // Bound before synchronizing, because GetSelectSQL throws on a folder that has no connection.
    f->SetAccountBook(GetAccountBook().get());
    f->SetID(id);
    if (f->GetFolderSynchronization()->Synchronize(0, nullptr) != 0) return nullptr;
    return ComPtr<IInterface>(f->Identity());
}

ComPtr<IInterface> TSpecificDBPathFolder::SubFolderFromRow(const QList<Variant>& row)
{
    ComPtr<TSpecificDBPathFolder> f = NewFolder();
    f->SetAccountBook(GetAccountBook().get());
    // The row must hold the columns GetSubFoldersSQL selects, in that order.
    f->SetFieldValues(row);
    f->GetFolderSynchronization()->SetSynchronized(1);
    return ComPtr<IInterface>(f->Identity());
}
