#include "data/SpecificDBPathFolder.h"

#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "core/TextUtils.h"
#include "interfaces/DataInterfaces.h"
#include "data/opclass/FolderChildCollections.h"

namespace {

const QString kInsertSQL = QStringLiteral("insert into %4:s (IID,PathIID,FolderName,Comments) values (%0:s,%1:s,%2:s,%3:s);");
const QString kSelectSQL = QStringLiteral("select top 1 IID,PathIID,FolderName,Comments,EstablishTime From %1:s Where IID=%0:s ");
const QString kDeleteSQL = QStringLiteral("delete From %1:s   Where IID=%0:s;");
const QString kRenameSQL = QStringLiteral("update %2:s set  FolderName=%1:s  Where IID=%0:s ;");

// The text between the part's first "[" and its first "]", as a GUID.
bool bracketGuid(const QString& part, TGUID& id)
{
    const qsizetype open = part.indexOf(QLatin1Char('['));
    const qsizetype close = part.indexOf(QLatin1Char(']'));
    if (open < 0 || close <= open) return false;
    return TryStringToGUID(part.mid(open + 1, close - open - 1), id);
}

}  // namespace

TSpecificDBPathFolder::TSpecificDBPathFolder(const QString& table) : m_table(table) {}

HRESULT TSpecificDBPathFolder::QueryInterface(const TGUID& iid, void** out)
{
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
    if (m_parent && m_parent->GetID() == pathIID) return m_parent;
    // A folder read from its parent's row lives in that parent's sub-folder
    // list: the parent is that list's folder, reached without a counted
    // link back (the parent holds this folder).
    if (ComPtr<IInnerELement> inner = query<IInnerELement>(Identity())) {
        ComPtr<IInterfaceList> containers = inner->GetParents();
        for (int i = 0; containers && i < containers->Count(); ++i) {
            auto* list = dynamic_cast<TSqlPathFolderChildFolderOP*>(containers->Get(i).get());
            ComPtr<IPathFolder> parent = list ? query<IPathFolder>(list->Controller()) : nullptr;
            if (parent && parent->GetID() == pathIID) return parent;
        }
    }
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
                               StrSQL(GetComments()), m_table});
}

QString TSpecificDBPathFolder::GetSelectSQL() { return Format(kSelectSQL, {GuidSQL(GetID()), m_table}); }

QString TSpecificDBPathFolder::GetDeleteSQL() { return Format(kDeleteSQL, {GuidSQL(GetID()), m_table}); }

QString TSpecificDBPathFolder::GetRenameSQL(const QString& newName)
{
    return Format(kRenameSQL, {GuidSQL(GetID()), StrSQL(newName), m_table});
}

QString TSpecificDBPathFolder::GetNewSubFolderSQL(const TGUID& newID, const QString& newName)
{
    return Format(kInsertSQL, {GuidSQL(newID), GuidSQL(GetID()), StrSQL(newName), StrSQL(QString()), m_table});
}

int TSpecificDBPathFolder::GetRightIndex(uint8_t operationCode) { return BasicDataRightIndex(operationCode); }

ComPtr<IInterface> TSpecificDBPathFolder::LoadFromText(const QString& part)
{
    m_lastUseTick = GetTickCount();
    const QString text = part.toLower();
    TGUID id;
    if (text.contains(QLatin1String("items"))) return bracketGuid(text, id) ? LoadElement(id) : nullptr;
    if (text.contains(QLatin1String("folders"))) return bracketGuid(text, id) ? FindFolder(id) : nullptr;
    return nullptr;
}
