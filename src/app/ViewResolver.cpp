#include "app/ViewResolver.h"

#include "interfaces/ElementInterfaces.h"
#include "interfaces/UserRights.h"

bool MayView(ISqlAccountBookElement* book, IInterface* element)
{
    if (!book || !element) return false;
    ComPtr<IAccountElement> user = book->GetCurrentUser();
    if (!user) return false;
    ComPtr<IAuthorityAble> guarded = query<IAuthorityAble>(element);
    if (!guarded) return true;
    return UserMayAny(user, guarded->GetAuthorityIID());
}

ComPtr<IInterface> ResolveViewPath(ISqlAccountBookElement* book, const QString& path)
{
    if (!book || path.trimmed().isEmpty()) return nullptr;
    ComPtr<IInterface> found = book->ResolvePath(path.trimmed());
    return MayView(book, found.get()) ? found : nullptr;
}

ComPtr<IInterface> ResolveViewLink(ISqlAccountBookElement* book, const QString& link)
{
    static const QString scheme = QStringLiteral("zizorur:");
    if (!link.startsWith(scheme, Qt::CaseInsensitive)) return nullptr;
    return ResolveViewPath(book, link.mid(scheme.size()));
}
