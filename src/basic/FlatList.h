#pragma once

// The list node of a basic-data kind kept as one flat list without folders
// (store rooms, capital accounts): every record, disabled ones too, in the
// user's order; a record found by IID among the read rows or read by itself.

#include "basic/BasicElement.h"
#include "data/DBCollection.h"

class TFlatRecordList : public Implements<TDBCollection, ISyntax, IPriorityListItem> {
public:
    // caption: the node's caption, description and type caption of its
    // records; itemCaption: the kind of one item.
    TFlatRecordList(const TBaseElementKind* kind, QString caption, QString itemCaption);
    ZELVO_CLASS(TFlatRecordList)

    TGUID GetID() override { return TDBCollection::GetID(); }
    QString GetCaption() override { return m_caption; }
    QString GetDescription() override { return m_caption; }
    QString GetTypeCaption() override { return QStringLiteral("基本信息"); }
    QString GetHref() override;
    QString GetIconURL() override { return QStringLiteral("res://ZelvoUI.dll/FOLDER.BMP"); }

    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override;
    QString GetListSQL() override;
    // Among the read rows, else read by itself; null when it cannot be read.
    ComPtr<IInterface> FindItem(const TGUID& id) override;
    ComPtr<IInterface> NewItem() override;
    QString GetItemKindCaption() override { return m_itemCaption; }

    // "items[{IID}]" in any letter case; "folders[{its own ID}]" (its link)
    // the list itself; anything else nothing.
    ComPtr<IInterface> Resolve(const QString& part) override;
    uint32_t GetLastUseTick() override { return m_lastUseTick; }

    // The list's menu, then "保存当前目录顺序(&Q)" (the order shown now).
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;

    int GetColumnCount() override { return 2; }
    QString GetColumnCaption(int column) override;
    Variant GetColumnValue(int column) override;
    int GetColumnOption(int column) override { return column == 0 || column == 1 ? 0 : -1; }
    quint32 GetColumnFlags(int) override { return 0x10000000; }

protected:
    // The user's order from the given records, first highest; the kind's
    // edit right is asked.
    int saveOrder(const QList<TBasicElement*>& rowsInOrder);
    // A new list-row record of the kind, bound to the list's book.
    ComPtr<TBasicElement> bound();

private:
    const TBaseElementKind* m_kind;
    QString m_caption, m_itemCaption;
    uint32_t m_lastUseTick = 0;
};
