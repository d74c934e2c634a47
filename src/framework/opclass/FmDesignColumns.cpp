/*
 * Lets the user reorder, rename, show and hide the columns of a list in a modal dialog. LoadFrom
 * takes a copy of the column records and fills the check list from it, one line per record in the
 * same order, so a row number is valid in both. Moves and renames change copy and list together,
 * while ticks live only in the list until StoreTo gathers them and hands the copy back.
 * InstallColumnDesigner wires this sequence up: load, run, and store only after acceptance.
 */
#include "framework/opclass/FmDesignColumns.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/opclass/ColumnsAbleOp.h"

namespace {

TFmDesignColumns::TPrompter g_prompter;

// On entry value is the text offered for editing. With the built-in dialog it is overwritten only
// on OK, so a cancelled prompt leaves the caller's text as it was.
bool prompt(const QString& title, const QString& text, QString& value)
{
    if (g_prompter) return g_prompter(title, text, value);
    bool ok = false;
    const QString answer =
        QInputDialog::getText(QApplication::activeWindow(), title, text, QLineEdit::Normal, value, &ok);
    if (ok) value = answer;
    return ok;
}

// An empty display caption means the column has not been renamed, so the source caption is shown
// instead.
QString lineCaption(const TCellColumn& c) { return c.DisplayCaption.isEmpty() ? c.SourceCaption : c.DisplayCaption; }

}  // namespace

TFmDesignColumns::TPrompter TFmDesignColumns::SetPrompter(TPrompter prompter)
{
    // Handing back the previous prompter lets a caller put it back afterwards; an empty one
    // restores the input dialog.
    return std::exchange(g_prompter, std::move(prompter));
}

TFmDesignColumns::TFmDesignColumns(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FmDesignColumns"));
    setWindowTitle(QStringLiteral("自定义显示列"));

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("CheckListBox1"));
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { itemChanged(item); });

    auto* buttons = new QVBoxLayout;
    // Each command is an action plus a button that only triggers it, so both routes run the same
    // slot. The button is named "b" plus the action's name, which is how the lookup of "bacOK"
    // below finds the OK button.
    auto addAction = [&](const char* name, const QString& caption, const QString& buttonCaption, auto slot) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        auto* button = new QPushButton(buttonCaption, this);
        button->setObjectName(QStringLiteral("b") + QLatin1String(name));
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        buttons->addWidget(button);
        return action;
    };
    addAction("acOK", QStringLiteral("确定"), QStringLiteral("确定"), [this] { accept(); });
    addAction("acCancel", QStringLiteral("取消"), QStringLiteral("取消"), [this] { reject(); });
    addAction("AcUp", QStringLiteral("上移"), QStringLiteral("上移"), [this] { up(); });
    addAction("AcDown", QStringLiteral("下移"), QStringLiteral("下移"), [this] { down(); });
    addAction("AcReLoc", QStringLiteral("重置数据"), QStringLiteral("重置数据"), [this] { LoadFrom(m_columnSet.get()); });
    addAction("AcSystemDefault", QStringLiteral("系统缺省"), QStringLiteral("系统缺省"), [this] { systemDefault(); });
    addAction("AcRenameItem", QStringLiteral("更改列名称"), QStringLiteral("更改列名"), [this] { rename(); });
    buttons->addStretch();
    // Enter confirms, wherever the focus is but on another button.
    if (auto* ok = findChild<QPushButton*>(QStringLiteral("bacOK"))) ok->setDefault(true);

    m_asDefault = new QCheckBox(QStringLiteral("设为默认值"), this);
    m_asDefault->setObjectName(QStringLiteral("EAsDefault"));

    auto* top = new QHBoxLayout;
    top->addWidget(m_list, 1);
    top->addLayout(buttons);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(m_asDefault);
}

TFmDesignColumns::~TFmDesignColumns() = default;

bool TFmDesignColumns::AsDefault() const { return m_asDefault->isChecked(); }

void TFmDesignColumns::LoadFrom(IColumnsAble* columnSet)
{
    // The column set is kept for StoreTo and the reset commands. Loading again discards
    // unconfirmed moves, renames and ticks, which is all that AcReLoc needs; a null set leaves an
    // empty list.
    m_columnSet = ComPtr<IColumnsAble>(columnSet);
    m_columns = columnSet ? columnSet->GetColumns() : TCellColumns{};
    fillList();
}

void TFmDesignColumns::StoreTo()
{
    // Ticks are read back by position, which holds because exchange moves record and line
    // together. Until this runs, the Visible flags in m_columns do not reflect what the user has
    // ticked.
    const int n = std::min(int(m_columns.size()), m_list->count());
    for (int i = 0; i < n; ++i) m_columns[i].Visible = m_list->item(i)->checkState() == Qt::Checked;
    if (m_columnSet) m_columnSet->SetColumns(m_columns);
}

void TFmDesignColumns::fillList()
{
    // Adding items and setting their checks emits itemChanged; the flag keeps that handler from
    // ticking the first line while the list is half built.
    m_filling = true;
    m_list->clear();
    for (const TCellColumn& c : m_columns) {
        auto* item = new QListWidgetItem(lineCaption(c), m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(c.Visible ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

void TFmDesignColumns::itemChanged(QListWidgetItem*)
{
    // The first column always stays visible.
    if (m_filling || m_list->count() == 0) return;
    QListWidgetItem* first = m_list->item(0);
    // Ticking the item emits itemChanged again, but that nested call finds it checked and stops.
    if (first->checkState() != Qt::Checked) first->setCheckState(Qt::Checked);
}

void TFmDesignColumns::exchange(int a, int b)
{
    SwapCellColumns(m_columns, a, b);
    // The four setter calls below each emit itemChanged. Without the flag the handler could tick
    // row 0 midway, and the swap would then carry on from a changed state.
    m_filling = true;
    QListWidgetItem* ia = m_list->item(a);
    QListWidgetItem* ib = m_list->item(b);
    const QString text = ia->text();
    const Qt::CheckState state = ia->checkState();
    ia->setText(ib->text());
    ia->setCheckState(ib->checkState());
    ib->setText(text);
    ib->setCheckState(state);
    m_filling = false;
    // Run by hand once the swap is complete, because an unticked column may just have arrived in
    // row 0. The argument is unused, so null will do.
    itemChanged(nullptr);
    // The selection follows the moved column to b, so pressing the button repeatedly carries the
    // same column further.
    m_list->setCurrentRow(b);
}

void TFmDesignColumns::up()
{
    const int row = m_list->currentRow();
    if (row > 0 && row < m_list->count()) exchange(row, row - 1);
}

void TFmDesignColumns::down()
{
    const int row = m_list->currentRow();
    // With no selection currentRow is -1, which would pass the upper test alone, hence the check
    // against 0.
    if (row >= 0 && row < m_list->count() - 1) exchange(row, row + 1);
}

void TFmDesignColumns::systemDefault()
{
    if (!m_columnSet) return;
    // These calls work on the column set itself, so cancelling the dialog later does not undo
    // them. The reload then replaces the edited copy with the set's new columns.
    m_columnSet->LoadColumns();
    m_columnSet->ResetColumns();
    LoadFrom(m_columnSet.get());
}

void TFmDesignColumns::rename()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_list->count() || row >= m_columns.size()) return;
    // The prompt starts from the source caption, not from an earlier rename. Confirming an empty
    // text clears the display caption, and the line falls back to the source caption.
    QString text = m_columns[row].SourceCaption;
    if (!prompt(QStringLiteral("显示名称"), QStringLiteral("请输入新的显示名称"), text)) return;
    m_columns[row].DisplayCaption = text;
    m_list->item(row)->setText(lineCaption(m_columns[row]));
}

void InstallColumnDesigner()
{
    SetColumnDesigner([](IColumnsAble* columns, bool& saveAsDefault) {
        TFmDesignColumns dialog(QApplication::activeWindow());
        dialog.LoadFrom(columns);
        // On cancel the column set gets no StoreTo and saveAsDefault keeps the caller's value.
        if (dialog.exec() != QDialog::Accepted) return false;
        dialog.StoreTo();
        saveAsDefault = dialog.AsDefault();
        return true;
    });
}
