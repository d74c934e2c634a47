#pragma once

// The customer folders (ECustFolder) and their root, the customer manager:
// the engine's folder over the customer kind, with the customer's commands
// on top - the user's order and moving customers by drag and drop.

#include "basic/cust/CustElement.h"

class TCustFolder : public Implements<TZelvoDBPathFolder, ICustFolder, IHrefElement> {
public:
    explicit TCustFolder(const TBaseElementKind* kind = CustKind()) : Implements(kind) {}
    ZELVO_CLASS(TCustFolder)

    HRESULT QueryInterface(const TGUID& iid, void** out) override
    {
        return TSpecificDBPathFolder::QueryInterface(iid, out);
    }
    TGUID GetID() override { return TSpecificDBPathFolder::GetID(); }
    QString GetCaption() override { return TSpecificDBPathFolder::GetCaption(); }
    QString GetDescription() override { return TSpecificDBPathFolder::GetDescription(); }
    QString GetTypeCaption() override { return TSpecificDBPathFolder::GetTypeCaption(); }

    // "{kind}.folders[{IID}]"; no icon.
    QString GetHref() override;
    QString GetIconURL() override { return QString(); }

    // Moves the customers into this folder with one statement; the folders
    // that listed them let them go and this one takes them. Needs the
    // customers' edit right. 0 moved, 1 refused or nothing to move, else the
    // connection's failure.
    int MoveHere(const QList<ComPtr<ICustElement>>& customers);
    // The user's order: the first of the given rows gets the highest
    // Frequency, the last 1. Needs the customers' edit right.
    int SaveOrder(const QList<ComPtr<ICustElement>>& rowsInOrder);
    // The menu command: the order of the folder's rows as the user sees
    // them now becomes the stored order.
    int SaveShownOrder();

    // The folder's menu, then "保存当前目录顺序(&Q)".
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;

protected:
    ComPtr<TSpecificDBPathFolder> NewFolder() override;

private:
    bool mayEdit(const QString& operation);
};

// The root of the customer folders and the navigator's "客户" node.
class TCustManager : public Implements<TCustFolder, ISyntax, IPriorityListItem> {
public:
    TCustManager();
    ZELVO_CLASS(TCustManager)

    HRESULT QueryInterface(const TGUID& iid, void** out) override
    {
        return TSpecificDBPathFolder::QueryInterface(iid, out);
    }
    TGUID GetID() override { return TSpecificDBPathFolder::GetID(); }
    QString GetCaption() override { return QStringLiteral("客户"); }
    QString GetDescription() override { return QString(); }
    QString GetTypeCaption() override { return QStringLiteral("管理器"); }
    QString GetHref() override { return GetID().toString(); }
    // The root of the customer folders is no ECustFolder row.
    bool HasOwnRow() override { return false; }

    // ISyntax: "items[{IID}]" and "folders[{IID}]" in any letter case.
    ComPtr<IInterface> Resolve(const QString& part) override { return LoadFromText(part); }
    uint32_t GetLastUseTick() override { return TSpecificDBPathFolder::GetLastUseTick(); }

    // IPriorityListItem: name and kind.
    int GetColumnCount() override { return 2; }
    QString GetColumnCaption(int column) override;
    Variant GetColumnValue(int column) override;
    int GetColumnOption(int column) override { return column == 0 || column == 1 ? 0 : -1; }
    quint32 GetColumnFlags(int) override { return 0x10000000; }
};
