/*
 * Keeps a list's columns as an ordered array of records and translates between three numberings:
 * the record position, the display index counted over visible records, and the source index that
 * names the column in the data source. EnsureColumns drives loading: it first tries the saved
 * layout, which is laid over the defaults from the subclass's LoadColumns, and falls back to those
 * defaults alone. The menus, the designer and the sort calls then change the records in memory,
 * and menu clicks report through one stored callback. The layout is written to the option store by
 * SaveAsDefault as four attributes that are indexed alike for reading and writing.
 */
#include "framework/opclass/ColumnsAbleOp.h"

#include <QRegularExpression>
#include <QSet>

#include "core/Errors.h"
#include "core/ExportText.h"
#include "core/Format.h"
#include "core/Option.h"
#include "framework/opclass/ListSupport.h"

namespace {

// One designer serves all column sets; while it is empty, DesignColumns returns 1 without touching
// the columns.
TColumnDesigner g_designer;

// The lines of a saved attribute. Every line break counts (CR LF, CR or LF),
// and an empty last line is a line of its own: captions saved empty at the
// end of the list must still line up with their columns.
QStringList attrLines(const QString& text)
{
    // Empty text gives no lines rather than one empty line, so it fails the count checks of a list
    // that has columns.
    if (text.isEmpty()) return {};
    // CR LF must stand first in the alternation: tried after the single CR it would split "A", CR
    // LF, "B" into three lines instead of two and spoil the line counts.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

}  // namespace

TColumnDesigner SetColumnDesigner(TColumnDesigner designer) { return std::exchange(g_designer, std::move(designer)); }

// --- TColumnsAbleOp ------------------------------------------------------------

TColumnsAbleOp::TColumnsAbleOp(IInterface* controller) : Implements(controller)
{
    // GetOptionKey takes the owner's class name through this interface, so an owner without it is
    // refused at construction.
    if (!Supports<IParentUniqueElement>(controller))
        throw EAssertionFailed(Format(QStringLiteral("%s类不支持IParentUniqueElement接口"), {ClassNameOf(controller)}) +
                               QStringLiteral(" (uColumnsAble)"));
}

TColumnsAbleOp::~TColumnsAbleOp() = default;

QString TColumnsAbleOp::GetModeCaption() { return QStringLiteral("列模式"); }

// An empty list marks the set as not loaded, so the next EnsureColumns loads it again instead of
// keeping no columns.
void TColumnsAbleOp::SetColumns(const TCellColumns& columns)
{
    m_columns = CopyCellColumns(columns);
    m_loaded = !m_columns.isEmpty();
}

bool TColumnsAbleOp::GetColumnVisible(int index)
{
    return index >= 0 && index < m_columns.size() && m_columns[index].Visible;
}

void TColumnsAbleOp::SetColumnVisible(int index, bool visible)
{
    if (index >= 0 && index < m_columns.size()) m_columns[index].Visible = visible;
}

// Counts visible records until the wanted one is reached. With visibility yes, no, yes, display
// index 1 skips record 1 and gives record 2; display index 2 gives -1.
int TColumnsAbleOp::recordOfDisplay(int displayIndex) const
{
    if (displayIndex < 0) return -1;
    int seen = 0;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (!m_columns[i].Visible) continue;
        if (seen == displayIndex) return i;
        ++seen;
    }
    return -1;
}

// The reverse walk, for the sort column. With source indexes 2, 0, 1 in record order and 0 hidden,
// sort column 1 gives display index 1, while sort column 0 gives -1 because it is not shown.
int TColumnsAbleOp::GetSortDisplayIndex()
{
    if (m_sortColumn < 0 || m_sortColumn >= m_columns.size()) return -1;
    int display = 0;
    for (const TCellColumn& c : m_columns) {
        if (c.SourceIndex == m_sortColumn) return c.Visible ? display : -1;
        if (c.Visible) ++display;
    }
    return -1;
}

void TColumnsAbleOp::SortByDisplayColumn(int displayIndex)
{
    const int record = recordOfDisplay(displayIndex);
    if (record >= 0) SetSortColumn(m_columns[record].SourceIndex);
}

// Sorting by the front column again flips the direction between 1 and 2; another column starts at
// 1. From an empty list, calls with 3, 3, 5 give {3} with 1, {3} with 2, then {5, 3} with 1. The
// list does not hold the default sort from SetSortState, so the first call starts at 1 even on the
// default column.
void TColumnsAbleOp::SetSortColumn(int sourceIndex)
{
    m_sortColumn = sourceIndex;
    if (m_sortColumns.isEmpty()) {
        m_sortColumns = {sourceIndex};
        m_sortDirection = 1;
    } else if (m_sortColumns.first() == sourceIndex) {
        m_sortDirection = m_sortDirection == 1 ? 2 : 1;
    } else {
        // The column moves to the front; an earlier entry of it further back
        // stays where it is (it then breaks no tie the front one left).
        m_sortDirection = 1;
        m_sortColumns.prepend(sourceIndex);
    }
}

// Matches by source index, so the caption follows the sum column when records are reordered;
// without a match the general word for a total is used.
QString TColumnsAbleOp::GetSumCaption()
{
    for (const TCellColumn& c : m_columns)
        if (c.SourceIndex == m_sumColumn) return c.SourceCaption;
    return QStringLiteral("合计");
}

int TColumnsAbleOp::ReloadColumns()
{
    const int r = LoadSavedColumns();
    m_loaded = r == 0;
    return r;
}

// A failed load leaves the set unloaded, so each later call tries again. LoadColumns may run twice
// here, since LoadSavedColumns calls it too once it has found a saved layout.
int TColumnsAbleOp::EnsureColumns()
{
    if (m_loaded) return 0;
    int r = ReloadColumns();
    if (r != 0) {
        r = LoadColumns();
        m_loaded = r == 0;
    }
    return r;
}

// Deletes the stored layout only. The records in memory stay as they are, which is why the reset
// menu item also calls LoadColumns.
int TColumnsAbleOp::ResetColumns()
{
    if (TOption* option = Option()) return option->DeleteColumnOption(GetOptionKey());
    return 0;
}

void TColumnsAbleOp::ShowAllColumns()
{
    for (TCellColumn& c : m_columns) c.Visible = true;
}

// Existing list columns are reused and missing ones added, so afterwards the list has exactly the
// visible columns, in record order.
int TColumnsAbleOp::ApplyToListColumns(TListColumns& columns)
{
    const int r = EnsureColumns();
    const int visible = GetVisibleCount();
    for (int j = 0; j < visible; ++j) {
        if (j >= columns.Count()) columns.Add();
        columns.SetCaption(j, GetColumnCaptionOf(j));
        columns.SetImageIndex(j, -1);
    }
    // Runs from the end so that a deletion does not shift the indexes still to be visited.
    for (int k = columns.Count() - 1; k >= visible; --k) columns.Delete(k);
    return r;
}

int TColumnsAbleOp::ApplyToListColumnsOrdered(TListColumns& columns, const QList<int>& order)
{
    const int r = ApplyToListColumns(columns);
    // An order saved for a different number of columns would not fit, so it is ignored and the
    // record order stands.
    if (order.size() == columns.Count()) columns.SetColumnOrder(order);
    return r;
}

void TColumnsAbleOp::changed()
{
    if (m_onChange) m_onChange();
}

// The commands after the column items. Each item keeps the column set (and
// so its element) alive for as long as the menu exists.
void TColumnsAbleOp::appendCommandItems(TMenuItemDynArray& items)
{
    ComPtr<IColumnsAble> keep(this);
    TMenuItem all;
    all.Caption = QStringLiteral("显示所有列(&A)");
    all.OnClick = [this, keep](TMenuItem&) {
        ShowAllColumns();
        changed();
    };
    TMenuItem reset;
    reset.Caption = QStringLiteral("重置显示列(&D)");
    reset.OnClick = [this, keep](TMenuItem&) {
        LoadColumns();
        ResetColumns();
        changed();
    };
    TMenuItem design;
    design.Caption = QStringLiteral("自定义显示列(&O)");
    design.OnClick = [this, keep](TMenuItem&) {
        if (DesignColumns() == 0) changed();
    };
    items << all << reset << design;
}

int TColumnsAbleOp::BuildColumnMenu(TMenuItemDynArray& items, const TNotifyEvent& onChange)
{
    EnsureColumns();
    // There is one callback per column set, not per menu: building another menu redirects the
    // clicks of an earlier one as well.
    m_onChange = onChange;
    ComPtr<IColumnsAble> keep(this);
    auto captionOf = [](const TCellColumn& c) { return c.DisplayCaption.isEmpty() ? c.SourceCaption : c.DisplayCaption; };
    for (int i = 0; i < m_columns.size(); ++i) {
        TMenuItem item;
        item.Caption = captionOf(m_columns[i]);
        item.AutoCheck = true;
        item.Checked = m_columns[i].Visible;
        item.Tag = i;
        // The first column can never be hidden.
        item.Enabled = i != 0;
        // The new visibility is read from the sender, so this relies on AutoCheck having switched
        // Checked before the click arrives.
        item.OnClick = [this, keep, i](TMenuItem& sender) {
            SetColumnVisible(i, sender.Checked);
            changed();
        };
        items << item;
    }
    items << TMenuItem::separator();
    TMenuItem sum;
    sum.Caption = QStringLiteral("设定打印合计列");
    for (int i = 0; i < m_columns.size(); ++i) {
        TMenuItem item;
        item.Caption = captionOf(m_columns[i]);
        item.AutoCheck = true;
        item.RadioItem = true;
        item.GroupIndex = 10;
        // Compared by source index; with the initial sum column of -1 no item is checked.
        item.Checked = m_columns[i].SourceIndex == m_sumColumn;
        item.Tag = i;
        item.OnClick = [this, keep, i](TMenuItem&) {
            // The records can be replaced between building the menu and the click, so the captured
            // position is checked again.
            if (i < m_columns.size()) m_sumColumn = m_columns[i].SourceIndex;
            changed();
        };
        sum.Items << item;
    }
    items << sum << TMenuItem::separator();
    appendCommandItems(items);
    return 0;
}

int TColumnsAbleOp::BuildColumnMenuOrdered(TMenuItemDynArray& items, const QList<int>& order,
                                           const TNotifyEvent& onChange)
{
    EnsureColumns();
    m_onChange = onChange;
    ComPtr<IColumnsAble> keep(this);
    // The records as the header shows them: each header position whose
    // column is not its own exchanges the two display columns, once per pair.
    TCellColumns copy = CopyCellColumns(m_columns);
    QList<int> positions;  // record position of each display index
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].Visible) positions << i;
    if (order.size() == positions.size()) {
        // An exchange shows up at both of its positions. Order 1, 0, 2 meets the pair (0, 1) at i
        // = 0 and again at i = 1; swapping twice would undo it.
        QSet<QPair<int, int>> done;
        for (int i = 0; i < order.size(); ++i) {
            const int j = order[i];
            if (j == i || j < 0 || j >= positions.size()) continue;
            const QPair<int, int> pair(qMin(i, j), qMax(i, j));
            if (done.contains(pair)) continue;
            done.insert(pair);
            SwapCellColumns(copy, positions[i], positions[j]);
        }
    }
    for (int i = 0; i < copy.size(); ++i) {
        const TCellColumn& c = copy[i];
        int record = -1;
        // The position in the copy may differ from that in m_columns, which the click changes, so
        // the record is looked up by its source index.
        for (int k = 0; k < m_columns.size(); ++k)
            if (m_columns[k].SourceIndex == c.SourceIndex) record = k;
        TMenuItem item;
        item.Caption = c.DisplayCaption.isEmpty() ? c.SourceCaption : c.DisplayCaption;
        item.AutoCheck = true;
        item.Checked = c.Visible;
        item.Tag = record;
        item.Enabled = i != 0;
        item.OnClick = [this, keep, record](TMenuItem& sender) {
            SetColumnVisible(record, sender.Checked);
            changed();
        };
        items << item;
    }
    items << TMenuItem::separator();
    appendCommandItems(items);
    return 0;
}

int TColumnsAbleOp::GetMenuItems(TMenuItemDynArray& items, const TGUID&, const TNotifyEvent& onChange)
{
    return BuildColumnMenu(items, onChange);
}

int TColumnsAbleOp::DesignColumns()
{
    EnsureColumns();
    if (!g_designer) return 1;
    bool saveAsDefault = false;
    if (!g_designer(this, saveAsDefault)) return 1;
    // Saving must come after the designer returns, because it serializes the records the designer
    // has just set.
    if (saveAsDefault) SaveAsDefault();
    return 0;
}

int TColumnsAbleOp::GetVisibleCount()
{
    int n = 0;
    for (const TCellColumn& c : m_columns)
        if (c.Visible) ++n;
    return n;
}

// The key is the class name, not the instance, so lists of the same class share one saved layout.
QString TColumnsAbleOp::GetOptionKey()
{
    if (auto parent = query<IParentUniqueElement>(Controller())) {
        if (TElementClass cls = parent->GetElementClass()) return QString::fromLatin1(cls->Name);
    }
    return QString();
}

int TColumnsAbleOp::GetSourceColumn(int displayIndex)
{
    const int record = recordOfDisplay(displayIndex);
    return record >= 0 ? m_columns[record].SourceIndex : 0;
}

void TColumnsAbleOp::GetVisibleColumn(int displayIndex, TCellColumn& column)
{
    const int record = recordOfDisplay(displayIndex);
    if (record >= 0) column = m_columns[record];
}

QString TColumnsAbleOp::GetColumnCaptionOf(int displayIndex)
{
    const int record = recordOfDisplay(displayIndex);
    if (record < 0) return QString();
    const TCellColumn& c = m_columns[record];
    return c.DisplayCaption.isEmpty() ? c.SourceCaption : c.DisplayCaption;
}

int TColumnsAbleOp::Synchronize(int direction, IProgressTaskCallback*)
{
    if (direction == 0) return LoadSavedColumns();
    if (direction == 1) return SaveAsDefault();
    return 1;
}

IXmlAble* TColumnsAbleOp::tagOp()
{
    if (!m_tagXmlOp) m_tagXmlOp = std::make_unique<TTagXmlOp>(static_cast<IColumnsAble*>(this));
    return m_tagXmlOp.get();
}

int TColumnsAbleOp::LoadSavedColumns()
{
    TOption* option = Option();
    QString text;
    if (!option || !option->ReadColumnOption(GetOptionKey(), text) || text.isEmpty()) return 1;
    // The defaults must be loaded first: the saved attributes only reorder, rename and hide
    // existing records, and are skipped when their counts do not match.
    const int r = LoadColumns();
    if (r == 0) tagOp()->Set_XMLValue(text);
    return r;
}

int TColumnsAbleOp::SaveAsDefault()
{
    if (TOption* option = Option()) option->WriteColumnOption(GetOptionKey(), tagOp()->Get_XMLValue());
    return 0;
}

// The index ties each name to its branch in GetAttrValue and SetAttrValue, and GetAttrCount must
// cover them all.
QString TColumnsAbleOp::GetAttrName(int index)
{
    switch (index) {
    case 0: return QStringLiteral("AbsoluteIndexSequence");
    case 1: return QStringLiteral("DisplayCaptions");
    case 2: return QStringLiteral("Captions");
    case 3: return QStringLiteral("VisibleSet");
    default: return QString();
    }
}

Variant TColumnsAbleOp::GetAttrValue(int index)
{
    QStringList lines;
    switch (index) {
    case 0:
        for (const TCellColumn& c : m_columns) lines << IntToStr(c.SourceIndex);
        return Variant(lines.join(kCrLf));
    case 1:
        for (const TCellColumn& c : m_columns) lines << c.DisplayCaption;
        return Variant(lines.join(kCrLf));
    case 2:
        for (const TCellColumn& c : m_columns) lines << c.SourceCaption;
        return Variant(lines.join(kCrLf));
    case 3: {
        // One bit per record; the layout has room for 32 columns.
        quint32 set = 0;
        // Bits stand for record positions, not source indexes: with records 0 and 2 shown the set
        // is 1 | 4 = 5.
        for (int i = 0; i < m_columns.size() && i < 32; ++i)
            if (m_columns[i].Visible) set |= 1u << i;
        // With record 31 shown the number turns negative; reading casts it back to unsigned, so
        // the bit survives.
        return Variant(int(set));
    }
    default:
        return Variant();
    }
}

// Captions and visibility bits were written in record order, so the sequence has to be applied
// before them. Unreadable numbers leave the records as they are.
void TColumnsAbleOp::SetAttrValue(int index, const Variant& value)
{
    const QString text = VarToStr(value);
    switch (index) {
    case 0: {
        const QStringList lines = attrLines(text);
        QList<int> sequence;
        for (const QString& line : lines) {
            int v;
            if (!TryStrToInt(line, v)) return;
            sequence << v;
        }
        const int n = int(m_columns.size());
        // The values serve as positions in the freshly loaded defaults: A, B, C with 2, 0, 1
        // becomes C, A, B. A repeated or out-of-range value such as in 0, 0, 2 would duplicate one
        // column and lose another, so then the default order is kept.
        if (sequence.size() == n) {
            QList<bool> seen(n, false);
            bool permutation = true;
            for (int v : sequence) {
                if (v < 0 || v >= n || seen[v]) {
                    permutation = false;
                    break;
                }
                seen[v] = true;
            }
            if (permutation) {
                TCellColumns rebuilt;
                rebuilt.reserve(n);
                for (int v : sequence) rebuilt << m_columns[v];
                m_columns = rebuilt;
            }
        }
        m_loaded = true;
        break;
    }
    case 1: {
        const QStringList lines = attrLines(text);
        // One line too many or too few would shift captions onto the wrong columns, so none is
        // applied.
        if (lines.size() != m_columns.size()) return;
        for (int i = 0; i < lines.size(); ++i) m_columns[i].DisplayCaption = lines[i];
        break;
    }
    case 3: {
        int set;
        if (!TryStrToInt(text, set)) return;
        // The limit is tested before the shift, since shifting a 32-bit value by 32 or more is
        // undefined; records from 32 on become hidden.
        for (int i = 0; i < m_columns.size(); ++i) m_columns[i].Visible = i < 32 && (quint32(set) & (1u << i));
        break;
    }
    default:
        break;  // the source captions are the source's to give
    }
}

// --- TDesignAbleCellsetColumnsAbleOp ----------------------------------------------

int TDesignAbleCellsetColumnsAbleOp::LoadColumns()
{
    auto cellset = query<IDesignAbleCellset>(Controller());
    if (!cellset) return E_FAIL;
    const int count = cellset->GetColumnCount();
    TCellColumns columns;
    columns.reserve(qMax(count, 0));
    for (int i = 0; i < count; ++i) {
        TCellColumn c;
        c.SourceCaption = cellset->GetColumnCaption(i);
        // Only option 0 makes a column visible by default; one with another option starts hidden
        // but can still be shown from the menu.
        c.Visible = cellset->GetColumnOption(i) == 0;
        c.SourceIndex = i;
        columns << c;
    }
    Columns() = columns;
    SetSortState(cellset->GetDefaultSortColumn(), cellset->GetDefaultSortDirection());
    return columns.isEmpty() ? 1 : 0;
}

// --- TMutiColumnsAbleOp --------------------------------------------------------------

TMutiColumnsAbleOp::TMutiColumnsAbleOp(IInterface* controller, const QList<IColumnsAble*>& modes)
    : TColumnsAbleOp(controller), m_modes(modes)
{
}

ComPtr<IColumnsAble> TMutiColumnsAbleOp::GetModeColumns()
{
    if (m_mode < 0 || m_mode >= m_modes.size()) return nullptr;
    return ComPtr<IColumnsAble>(m_modes[m_mode]);
}

// Only marks the set as stale; the old mode's records stay until the next EnsureColumns. Setting
// the current mode again keeps the user's changes.
void TMutiColumnsAbleOp::SetMode(int mode)
{
    if (mode == m_mode) return;
    m_mode = mode;
    SetLoaded(false);
}

// Makes the mode load its own defaults, then takes over its columns and sort state, even when the
// mode reports a failure.
int TMutiColumnsAbleOp::LoadColumns()
{
    ComPtr<IColumnsAble> mode = GetModeColumns();
    if (!mode) return 1;
    const int r = mode->LoadColumns();
    Columns() = mode->GetColumns();
    SetSortState(mode->GetSortColumn(), mode->GetSortDirection());
    return r;
}
