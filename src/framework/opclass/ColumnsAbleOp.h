#pragma once

// The column set of a list: one record per source column, which of them are
// shown, in which order and under which caption, the sort and sum columns,
// the column menu, and the user's layout kept per list class in the option
// store under "\ColumnOption".

#include <functional>
#include <memory>

#include "core/XmlOps.h"
#include "interfaces/ListInterfaces.h"

// The column designer dialog, opened modally on a column set. It replaces
// the column list itself when confirmed (IColumnsAble.SetColumns) and says
// whether its "设为默认值" box was ticked. True when confirmed.
using TColumnDesigner = std::function<bool(IColumnsAble* columns, bool& saveAsDefault)>;
// Installed by the dialog's library; without one the designer counts as
// cancelled. Returns the previous one.
TColumnDesigner SetColumnDesigner(TColumnDesigner designer);

// Contained in the element that owns the list (its count is the element's);
// the element must answer IParentUniqueElement.
class TColumnsAbleOp
    : public Implements<TContainedObject, IColumnsAble, ISynchronizationAble, IContextMenuAble, IXmlAttrObject> {
public:
    explicit TColumnsAbleOp(IInterface* controller);
    ~TColumnsAbleOp() override;

    // IColumnsAble
    QString GetModeCaption() override;
    TCellColumns GetColumns() override { return m_columns; }
    void SetColumns(const TCellColumns& columns) override;
    bool GetColumnVisible(int index) override;
    void SetColumnVisible(int index, bool visible) override;
    int GetSortColumn() override { return m_sortColumn; }
    int GetSortDisplayIndex() override;
    void SortByDisplayColumn(int displayIndex) override;
    quint8 GetSortDirection() override { return m_sortDirection; }
    QList<int> GetSortColumns() override { return m_sortColumns; }
    int GetSumColumn() override { return m_sumColumn; }
    void SetSumColumn(int index) override { m_sumColumn = index; }
    QString GetSumCaption() override;
    // The default columns: 0, 1 when the source has no columns, E_FAIL
    // when there is no source.
    int LoadColumns() override = 0;
    int ReloadColumns() override;
    int EnsureColumns() override;
    int ResetColumns() override;
    void ShowAllColumns() override;
    int ApplyToListColumns(TListColumns& columns) override;
    int ApplyToListColumnsOrdered(TListColumns& columns, const QList<int>& order) override;
    int BuildColumnMenu(TMenuItemDynArray& items, const TNotifyEvent& onChange) override;
    int BuildColumnMenuOrdered(TMenuItemDynArray& items, const QList<int>& order, const TNotifyEvent& onChange) override;
    ComPtr<IContextMenuAble> GetContextMenu() override { return ComPtr<IContextMenuAble>(this); }
    ComPtr<ISynchronizationAble> GetSynchronization() override { return ComPtr<ISynchronizationAble>(this); }
    int DesignColumns() override;
    int GetVisibleCount() override;
    QString GetColumnCaption(int displayIndex) override { return GetColumnCaptionOf(displayIndex); }
    QString GetOptionKey() override;

    // ISynchronizationAble: 0 loads the saved layout, 1 saves it.
    int Synchronize(int direction, IProgressTaskCallback* progress) override;
    int IsSynchronized() override { return m_loaded ? 1 : 0; }
    void SetSynchronized(int) override {}
    bool NeedsRefresh() override { return false; }

    // IContextMenuAble: the column menu.
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;

    // IXmlAttrObject: the saved layout.
    QString GetNodeName() override { return QStringLiteral("ColumnsAble"); }
    QString GetAttrName(int index) override;
    Variant GetAttrValue(int index) override;
    void SetAttrValue(int index, const Variant& value) override;
    int GetAttrCount() override { return 4; }

    // Source index of a visible column; 0 when there is none.
    int GetSourceColumn(int displayIndex);
    // Untouched when there is no such column.
    void GetVisibleColumn(int displayIndex, TCellColumn& column);
    // The display caption, else the source caption; empty without the column.
    QString GetColumnCaptionOf(int displayIndex);
    // 1 when nothing is saved; otherwise the default columns' result, with
    // the saved layout applied over them when they loaded.
    int LoadSavedColumns();
    int SaveAsDefault();
    void SetSortColumn(int sourceIndex);
    // Stored as given, without touching the sort-column list.
    void SetSortDirection(quint8 direction) { m_sortDirection = direction; }

    bool IsLoaded() const { return m_loaded; }

protected:
    TCellColumns& Columns() { return m_columns; }
    void SetLoaded(bool loaded) { m_loaded = loaded; }
    void SetSortState(int column, quint8 direction)
    {
        m_sortColumn = column;
        m_sortDirection = direction;
    }
    void changed();

private:
    int recordOfDisplay(int displayIndex) const;
    IXmlAble* tagOp();
    void appendCommandItems(TMenuItemDynArray& items);

    int m_sortColumn = 0;
    quint8 m_sortDirection = 0;
    int m_sumColumn = -1;
    std::unique_ptr<TTagXmlOp> m_tagXmlOp;
    TNotifyEvent m_onChange;
    TCellColumns m_columns;
    QList<int> m_sortColumns;
    bool m_loaded = false;
};

// A column set whose default columns come from the owner's IDesignAbleCellset.
class TDesignAbleCellsetColumnsAbleOp : public TColumnsAbleOp {
public:
    using TColumnsAbleOp::TColumnsAbleOp;
    ZELVO_CLASS(TDesignAbleCellsetColumnsAbleOp)
    int LoadColumns() override;
};

// A column set with several column modes, each mode a column set of its
// own; the layout key stays the owner's class whatever the mode. The owner
// keeps the mode column sets (usually contained in it as well) alive for as
// long as this one: they are not counted here, since counting objects that
// count through the same owner would keep the owner alive for good. Modes
// are chosen by the owner, so the column menu offers none.
class TMutiColumnsAbleOp : public TColumnsAbleOp {
public:
    TMutiColumnsAbleOp(IInterface* controller, const QList<IColumnsAble*>& modes);
    ZELVO_CLASS(TMutiColumnsAbleOp)
    int LoadColumns() override;
    // Null when the mode lies outside the modes.
    ComPtr<IColumnsAble> GetModeColumns();
    // A new mode makes the next EnsureColumns rebuild the list.
    void SetMode(int mode);
    int Mode() const { return m_mode; }

private:
    QList<IColumnsAble*> m_modes;
    int m_mode = 0;
};
