#include "app/ViewResolver.h"

#include "core/Format.h"
#include "interfaces/ElementInterfaces.h"
#include "interfaces/UserRights.h"
#include "platform/AppTitle.h"
#include "platform/MsgBox.h"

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

void TellNotToBeSeen(const QString& label)
{
    plat::messageBox(Format(QStringLiteral("无法打开“%s”:您没有查看它的权限。"), {label}), plat::AppTitle(),
                     MB_OK | MB_ICONINFORMATION);
}

void OpenLinkTarget(IViewWindow* window, ISqlAccountBookElement* book, IInterface* target, const QString& label)
{
    if (!window || !book) return;
    if (!target) {
        plat::messageBox(Format(QStringLiteral("无法打开“%s”:它已不存在 (已被删除), 或您没有查看它的权限。请刷新本页。"),
                                {label}),
                         plat::AppTitle(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!MayView(book, target)) {
        TellNotToBeSeen(label);
        return;
    }
    if (!Supports<IViewElement>(target)) return;
    if (ComPtr<IRoute> history = window->GetHistory()) history->Add(target);
}
