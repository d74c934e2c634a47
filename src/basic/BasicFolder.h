#pragma once

// The folders of a basic-data kind and their root, the kind's manager: the
// engine's folder over the kind's description, answering the kind's folder
// marker, the folder path "{kind}.folders[{IID}]", and, for the manager, the
// navigator row and the path resolution. A kind names its marker, its
// manager's caption and adds only its own commands.

#include <QList>

#include "basic/BasicElement.h"
#include "core/Format.h"

// Moves the records (of folder's kind) into folder with one statement; the
// folders that listed them let them go and folder takes them. Needs the
// kind's edit right (operation: the name in the no-right message). 0 moved,
// 1 refused or nothing to move, else the connection's failure.
int MoveRecordsHere(TSpecificDBPathFolder* folder, const QList<ComPtr<IInterface>>& records, const QString& operation);

template <class Self, class FolderItf>
class TBasicFolder : public Implements<TZelvoDBPathFolder, FolderItf, IHrefElement> {
    using Base = Implements<TZelvoDBPathFolder, FolderItf, IHrefElement>;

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

protected:
    ComPtr<TSpecificDBPathFolder> NewFolder() override { return ComPtr<TSpecificDBPathFolder>(new Self(this->Kind())); }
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
