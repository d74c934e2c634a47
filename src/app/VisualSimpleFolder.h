#pragma once

// A folder of elements shown as an HTML table of links, reachable in object
// paths ("%s.folders[%s]" finds a child by its ID). The navigator's group
// nodes, the drafts folder and the basic-data managers derive from it; the
// subclass fills the children in its LoadData.

#include "interfaces/AppInterfaces.h"
#include "app/Syntax.h"
#include "core/UniqueElement.h"

// The HTML of a folder page, shared by every index page of links: one row per
// child that answers IHrefElement (description as the tip, link, icon,
// caption, kind caption; every value escaped), in child order.
QString FolderLinkRows(IInterfaceList* children);
// The rows as a table fragment (IHtmlAble).
QString FolderHtmlTable(const QString& rows);
// The rows under a head row with the caption (the folder's page).
QString FolderPageTable(const QString& caption, const QString& rows);

class TVisualSimpleFolder
    : public Implements<TCommCollection, IHtmlAble, ISynchronizationAble, ITypedElement, ISimpleFolder, IViewElement,
                        IHrefElement, ISyntax> {
public:
    ZELVO_CLASS(TVisualSimpleFolder)

    // The simple-folder kind (the folder picture).
    TGUID GetTypeIID() override;
    // "...FOLDERS...[{id}]" (any case): the child with that ID, after loading
    // the folder if needed; null when there is none or the bracket holds no
    // GUID. Other parts name nothing here. Stamps the last-use tick.
    ComPtr<IInterface> Resolve(const QString& part) override;
    // Empty here; managers give their caption.
    QString GetCaption() override { return {}; }

    TGUID GetID() override { return TCommCollection::GetID(); }
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override;

    // IHtmlAble: the child table; progress is not used. 0.
    int GetHtml(IProgressTaskCallback* progress, QString& html) override;

    // ISynchronizationAble: direction 0 reloads (Reload's result); writing
    // back is not offered (1).
    int Synchronize(int direction, IProgressTaskCallback* progress) override;
    int IsSynchronized() override { return Loaded() ? 1 : 0; }
    void SetSynchronized(int value) override { SetLoaded(value == 1); }
    bool NeedsRefresh() override { return false; }

    int GetStatus() override { return 0; }

    ComPtr<ISynchronizationAble> GetSynchronization() override;
    ComPtr<IInterfaceList> GetChildren() override { return GetItems(); }
    bool HasChildren() override { return GetItems()->Count() > 0; }

    // The ID as GUID text.
    QString GetHref() override { return GetID().toString(); }
    QString GetIconURL() override { return {}; }

    // 0: an HTML page of the children under the folder's caption.
    int GetPageKind() override { return 0; }
    Variant GetPageData() override;
    TGUID GetTypeID() override { return TCommCollection::GetTypeID(); }
    ComPtr<IUIConnectionPoint> GetConnectionPoint() override;

    uint32_t GetLastUseTick() override { return m_lastUseTick; }

private:
    uint32_t m_lastUseTick = 0;
};
