#pragma once

// The folders of a basic-data kind and their root, the kind's manager: the
// engine's folder over the kind's description, answering the kind's folder
// marker, the folder path "{kind}.folders[{IID}]", and, for the manager, the
// navigator row and the path resolution. A kind names its marker, its
// manager's caption and adds only its own commands.

#include <QList>

#include "app/TreeViewControlDropTarget.h"

#include "basic/BasicElement.h"
#include "core/Format.h"

// Moves the records (of folder's kind) into folder with one statement; the
// folders that listed them let them go and folder takes them. Needs the
// kind's edit right (operation: the name in the no-right message). 0 moved,
// 1 refused or nothing to move, else the connection's failure.
int MoveRecordsHere(TSpecificDBPathFolder* folder, const QList<ComPtr<IInterface>>& records, const QString& operation);

// The records of the kind that dragged data of this program carries; empty
// when it carries anything else too.
QList<ComPtr<IInterface>> DraggedRecordsOf(const TBaseElementKind* kind, const QMimeData* data);
// Whether the user may move records of the folder's kind by dragging them.
bool MayDropRecords(TSpecificDBPathFolder* folder);

// The spreadsheet import of the kinds that import (basic/BatchImport.h).
struct TImportKind;
const TImportKind* FindImportKind(const TBaseElementKind* kind);
void AddImportMenuItem(TMenuItemDynArray& items, ISqlPathFolder* folder, const TImportKind* import,
                       const TNotifyEvent& onChange);

template <class Self, class FolderItf>
class TBasicFolder : public Implements<TZelvoDBPathFolder, FolderItf, IHrefElement, IDropTargetContainer> {
    using Base = Implements<TZelvoDBPathFolder, FolderItf, IHrefElement, IDropTargetContainer>;

public:
    using Base::Base;

    HRESULT QueryInterface(const TGUID& iid, void** out) override
    {
        return TSpecificDBPathFolder::QueryInterface(iid, out);
    }
    TGUID GetID() override { return TSpecificDBPathFolder::GetID(); }
    QString GetCaption() override { return TSpecificDBPathFolder::GetCaption(); }
    QString GetDescription() override { return TSpecificDBPathFolder::GetDescription(); }
    QString GetTypeCaption() override { return TSpecificDBPathFolder::GetTypeCaption(); }

    QString GetHref() override
    {
        return Format(QStringLiteral("%s.folders[%s]"), {this->Kind()->ManagerIID.toString(), GetID().toString()});
    }
    QString GetIconURL() override { return QString(); }

    // The folder's menu, then "批量数据导入...(&I)" for a kind that imports
    // and "保存当前目录顺序(&Q)" (the order shown now).
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override
    {
        if (const int r = TZelvoDBPathFolder::GetMenuItems(items, kind, onChange); r != 0) return r;
        if (kind == IPrintAble::IID) return 0;
        if (const TImportKind* import = FindImportKind(this->Kind()))
            AddImportMenuItem(items, static_cast<ISqlPathFolder*>(this), import, onChange);
        if (!OffersOrderSaving()) return 0;
        AddSaveOrderMenuItem(items, static_cast<ISqlPathFolder*>(this), this->GetAccountBook().get(), this->Kind(),
                             onChange);
        return 0;
    }

    // Records of the kind dragged from a list of this program move here,
    // when the user may edit the kind; anything else is refused.
    int GetDropEffect(const QMimeData* data) override
    {
        if (DraggedRecordsOf(this->Kind(), data).isEmpty()) return DROPEFFECT_NONE;
        return MayDropRecords(this) ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
    }
    HRESULT Drop(const QMimeData* data, int effect) override
    {
        if (effect != DROPEFFECT_MOVE) return E_FAIL;
        const QList<ComPtr<IInterface>> records = DraggedRecordsOf(this->Kind(), data);
        if (records.isEmpty()) return E_FAIL;
        return MoveRecordsHere(this, records, QStringLiteral("移动") + this->Kind()->TypeCaption) == 0 ? S_OK : E_FAIL;
    }

protected:
    ComPtr<TSpecificDBPathFolder> NewFolder() override { return ComPtr<TSpecificDBPathFolder>(new Self(this->Kind())); }
    // Kinds listed in a fixed order (account headings, departments) offer
    // no saving of the user's order.
    virtual bool OffersOrderSaving() const { return true; }
};

// The root of a kind's folders, the navigator's node of the kind.
template <class Folder>
class TBasicManager : public Implements<Folder, ISyntax, IPriorityListItem> {
    using Base = Implements<Folder, ISyntax, IPriorityListItem>;

public:
    explicit TBasicManager(const QString& caption) : m_caption(caption)
    {
        this->SetID(this->Kind()->ManagerIID);
        this->SetFolderName(caption);
    }

    HRESULT QueryInterface(const TGUID& iid, void** out) override
    {
        return TSpecificDBPathFolder::QueryInterface(iid, out);
    }
    TGUID GetID() override { return TSpecificDBPathFolder::GetID(); }
    QString GetCaption() override { return m_caption; }
    QString GetDescription() override { return QString(); }
    QString GetTypeCaption() override { return QStringLiteral("管理器"); }
    QString GetHref() override { return GetID().toString(); }
    // The root of a kind's folders is no row of its folder table.
    bool HasOwnRow() override { return false; }

    // ISyntax: "items[{IID}]" and "folders[{IID}]" in any letter case.
    ComPtr<IInterface> Resolve(const QString& part) override { return this->LoadFromText(part); }
    uint32_t GetLastUseTick() override { return TSpecificDBPathFolder::GetLastUseTick(); }

    // IPriorityListItem: name and kind.
    int GetColumnCount() override { return 2; }
    QString GetColumnCaption(int column) override
    {
        return column == 0 ? QStringLiteral("名称") : column == 1 ? QStringLiteral("类型") : QString();
    }
    Variant GetColumnValue(int column) override
    {
        return column == 0 ? Variant(GetCaption()) : column == 1 ? Variant(QStringLiteral("文件夹")) : Variant();
    }
    int GetColumnOption(int column) override { return column == 0 || column == 1 ? 0 : -1; }
    quint32 GetColumnFlags(int) override { return 0x10000000; }

private:
    QString m_caption;
};
