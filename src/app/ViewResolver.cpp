#include "app/ViewResolver.h"

#include "app/Syntax.h"
#include "interfaces/DataInterfaces.h"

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

void TellGone(const QString& label)
{
    plat::messageBox(Format(QStringLiteral("“%s”已不存在 (已被删除)。"), {label}), plat::AppTitle(), MB_OK | MB_ICONINFORMATION);
}

bool ElementNeedsRefresh(IInterface* element)
{
    ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(element);
    ComPtr<IAccountBookSyntax> bound = query<IAccountBookSyntax>(element);
    if (!sync || !bound) return false;
    ComPtr<ISqlAccountBookElement> book = bound->GetAccountBook();
    ComPtr<ISqlDataConn> conn = book ? book->GetDataConn() : nullptr;
    if (!conn || conn->IsConnectionLost() || conn->GetServerKind() == 0) return false;
    return sync->NeedsRefresh();
}

bool GoneSinceRead(IInterface* element, IProgressTaskCallback* progress)
{
    // Lists read themselves again as they show; only a record is read here.
    ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(element);
    if (!sync || Supports<ICollection>(element) || sync->IsSynchronized() != 1 || !ElementNeedsRefresh(element))
        return false;
    // A read that finds no row finds the record gone (a failed read is not that).
    return sync->Synchronize(0, progress) == S_FALSE;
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
    // Whether it is there is no business of a user who may not see it.
    if (!MayView(book, target)) {
        TellNotToBeSeen(label);
        return;
    }
    // A record the list or page held since it was read may have been
    // deleted by someone else meanwhile: its page is not shown as if it
    // were there.
    if (GoneSinceRead(target, window->GetProgressCallback().get())) {
        TellGone(label);
        return;
    }
    if (!Supports<IViewElement>(target)) return;
    if (ComPtr<IRoute> history = window->GetHistory()) history->Add(target);
}
