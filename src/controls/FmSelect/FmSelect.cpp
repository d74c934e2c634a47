/*
 * Runs a modal picker over lists of elements: the caller loads a folder or adds a list to a
 * history, shows the dialog and reads the chosen rows back. Three histories can feed the single
 * list control, and two flags decide which one is current. A change in any of them triggers
 * acRefresh, which reads the current list if needed and redraws. Lists and the cell view call back
 * through a separate interface object that can outlive the form. Reads share one path that tells a
 * failure from a stop by the user, and progress callbacks keep the status panel and the stop
 * action alive meanwhile.
 */
#include "controls/FmSelect/FmSelect.h"

#include <algorithm>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "interfaces/ElementInterfaces.h"
#include "interfaces/Program.h"
#include "core/CellValues.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "core/InterfaceList.h"
#include "controls/CellView/CellView.h"
#include "controls/CellView/MenuItems.h"
#include "controls/SmallEdits/BackgroundTextEdit.h"
#include "framework/opclass/CollectionRoutines.h"
#include "framework/opclass/LIstItemCollection.h"
#include "framework/opclass/SelectedRange.h"
#include "platform/EventPump.h"
#include "platform/MsgBox.h"

namespace {
// Stands in for exec() in RunSelectDialog when set; while it is empty the dialog is shown modally
// as usual.
TSelectDialogRunner g_runner;

// The incremental search gives up after this long, so that typing into a
// long list never stalls.
constexpr uint32_t kLocateBudgetMs = 50;

QString disabledDataText() { return QStringLiteral("不能选择已禁用的数据"); }


// The elements of a search result: an interface list, or a collection's items.
ComPtr<IInterfaceList> listOf(IInterface* result)
{
    // The list interface is tried first and a collection's own items second. A result that is
    // neither gives null, and filterBySearchText then leaves the view as it was.
    if (ComPtr<IInterfaceList> list = query<IInterfaceList>(result)) return list;
    if (ComPtr<ICollection> collection = query<ICollection>(result)) return collection->GetItems();
    return nullptr;
}
}  // namespace

// Basic-data records answer their status as records (ISqlBaseElement); an
// element may answer it as IBaseElement instead.
bool IsBasicData(IInterface* element) { return Supports<IBaseElement>(element) || Supports<ISqlBaseElement>(element); }

bool IsDisabledBasicData(IInterface* element)
{
    // IBaseElement takes precedence: an element that answers it is judged by that status alone and
    // its record status is not asked. Status -1 means disabled in both interfaces, and an element
    // with neither counts as enabled.
    if (ComPtr<IBaseElement> base = query<IBaseElement>(element)) return base->GetStatus() == -1;
    ComPtr<ISqlBaseElement> record = query<ISqlBaseElement>(element);
    return record && record->GetStatus() == -1;
}

bool ListReadFailed(ISynchronizationAble* loader, int code, bool stoppedByUser)
{
    // A stop by the user outranks everything else, since an interrupted read may well return a
    // failing code. Otherwise either sign is enough: a failing code, or a loader left in state 2
    // even though the code reports success. The loader may be null, and then the code alone
    // decides.
    if (stoppedByUser) return false;
    return Failed(code) || (loader && loader->IsSynchronized() == 2);
}

void TellListUnread(IInterface* list, const QString& why, const QString& outcome)
{
    // The caption is looked for in order of preference: the element's, the cell set's, then the
    // kind of item a query collection holds. If none is found the message simply starts without a
    // name.
    QString caption;
    if (ComPtr<IElement> element = query<IElement>(list)) caption = element->GetCaption();
    else if (ComPtr<ICellSet> set = query<ICellSet>(list)) caption = set->GetCaption();
    // The search lists carry no caption (their results page shows none), so
    // the message names them by the kind of voucher they hold.
    if (caption.isEmpty()) {
        if (ComPtr<ISqlCollection> sql = query<ISqlCollection>(list)) caption = sql->GetItemKindCaption();
    }
    QString text = Format(QStringLiteral("%s 列表无法读取, %s。"), {caption, outcome});
    if (!why.isEmpty()) text += QStringLiteral("\n原因: ") + why;
    plat::messageBox(text, QStringLiteral("读取失败"), MB_OK | MB_ICONERROR);
}

// Hands back the runner that was installed before, so a caller can put it back when done. An empty
// runner restores the normal modal display.
TSelectDialogRunner SetSelectDialogRunner(TSelectDialogRunner runner) { return std::exchange(g_runner, std::move(runner)); }

int RunSelectDialog(TFmSelect& dialog)
{
    if (g_runner) return g_runner(dialog);
    return dialog.exec();
}

// --- the dialog's interfaces ------------------------------------------------------------

// Lists, histories and the cell view hold this object rather than the form:
// whatever outlives the form then reaches a window that does nothing.
class TFmSelectIntf : public Implements<TInterfacedObject, IViewWindow, IProgressTaskCallback> {
public:
    explicit TFmSelectIntf(TFmSelect* form) : m_form(form) {}
    ZELVO_CLASS(TFmSelectIntf)
    // From now on the window does nothing (the form is going).
    void Detach() { m_form = nullptr; }

    // Every call below checks m_form first, because a list may call long after the dialog has
    // closed.
    ComPtr<IRoute> GetHistory() override { return m_form ? m_form->CurrentHistory() : nullptr; }
    ComPtr<IRoute> GetAuxHistory() override
    {
        return m_form ? ComPtr<IRoute>(m_form->AuxHistory()) : nullptr;
    }
    void RefreshCurrent() override
    {
        if (m_form) m_form->RefreshCurrent();
    }
    void UpdateView() override
    {
        if (m_form) m_form->UpdateView();
    }
    ComPtr<IProgram> GetProgram() override { return m_form ? m_form->m_program : nullptr; }
    ComPtr<IProgressTaskCallback> GetProgressCallback() override
    {
        // The same object serves as window and as progress callback. Without a form there is
        // nothing to report to, so null is returned.
        return m_form ? ComPtr<IProgressTaskCallback>(this) : nullptr;
    }
    void SetStatusText(const QString& text) override
    {
        if (m_form) m_form->SetStatusText(text);
    }
    void SetSumText(const QString&) override {}

    // After Detach the progress calls still answer 0, so a task that is running sees no error from
    // them; it learns to end from IsStopped.
    HRESULT BeginTask(const QString& caption) override { return m_form ? m_form->beginTask(caption) : 0; }
    HRESULT SetProgress(int position, int maximum, const QString& text) override
    {
        return m_form ? m_form->setProgress(position, maximum, text) : 0;
    }
    HRESULT StepText(int position, const QString& text) override
    {
        return m_form ? m_form->stepText(position, text) : 0;
    }
    HRESULT Step(const QString& text) override { return m_form ? m_form->step(text) : 0; }
    // A missing form counts as stopped, so that a task which polls this can end instead of working
    // on for a closed dialog.
    bool IsStopped() override { return m_form ? m_form->m_stopped : true; }
    bool IsEnabled() override { return true; }
    void EndTask() override
    {
        if (m_form) m_form->endTask();
    }

private:
    // Clears itself when the form is destroyed, but only once QObject's destructor runs. Detach
    // clears it at the start of the form's destructor, while the members these methods use still
    // exist.
    QPointer<TFmSelect> m_form;
};

// Status panel 0: the panel's text, or while busy a progress bar (with a
// total) or a moving block (without one) with the progress text centred.
class TSelectStatusPanel : public QWidget {
public:
    explicit TSelectStatusPanel(TFmSelect* form) : QWidget(form), m_form(form)
    {
        setObjectName(QStringLiteral("StatusPanel0"));
        setMinimumHeight(fontMetrics().height() + 4);
    }

    QString text() const
    {
        const TFmSelect& f = *m_form;
        // m_max tells which progress call came last. From setProgress it is a total, and 3 of 12
        // gives the text followed by "3(25%)"; stepText stores -1, which shows the bare position;
        // step stores -2, which shows the text alone. A position of 0 with a total leaves the
        // figures out.
        if (!f.m_busy) return f.m_statusText;
        if (f.m_max >= 1) {
            QString tail;
            if (f.m_pos > 0)
                tail = Format(QStringLiteral("%d(%2.0f%%)"), {f.m_pos, double(f.m_pos) / f.m_max * 100});
            return f.m_progressText + QLatin1Char(' ') + tail;
        }
        if (f.m_max == -1) return Format(QStringLiteral("%s %d"), {f.m_progressText, f.m_pos});
        return f.m_progressText;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        TFmSelect& f = *m_form;
        QPainter painter(this);
        const QRect all = rect();
        if (!f.m_busy) {
            painter.drawText(all.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             f.m_statusText);
            return;
        }
        const QRect inner = all.adjusted(1, 1, -1, -1);
        painter.fillRect(inner, palette().color(QPalette::Window));
        QRect bar;
        if (f.m_max >= 1) {
            // The remainder keeps the bar within the panel when the position runs past the total:
            // 25 of 20 is drawn like 5 of 20, a quarter of the width. The total is at least 1
            // here, so the division is defined.
            const int percent = qRound(double(f.m_pos % f.m_max) * 100 / f.m_max);
            bar = QRect(inner.left(), inner.top(), inner.width() * percent / 100, inner.height());
        } else {
            // The block is a third of the panel but at most 120 pixels, so there is always room
            // left for it to travel.
            const int blockWidth = qMin(inner.width() / 3, 120);
            const uint32_t now = GetTickCount();
            // The phase runs from 0 to 999 and advances by one for every 4 ms since the last
            // paint, so the speed does not depend on how often the panel is repainted. After 400
            // ms it has moved by 100, a tenth of the way; a full sweep takes about 4 seconds and
            // then starts again at the left.
            f.m_phase = int((f.m_phase + (now - f.m_lastTick) / 4) % 1000);
            f.m_lastTick = now;
            // The phase is scaled to the free width: with 600 pixels inside and a block of 120,
            // phase 500 puts the left edge at 240.
            const int left = qRound(double(inner.width() - blockWidth) * f.m_phase / 1000);
            bar = QRect(inner.left() + left, inner.top(), blockWidth, inner.height());
        }
        QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
        // The colours are given as Windows BGR values $00FFEEDD and $00FFAE5E.
        gradient.setColorAt(0, QColor(0xDD, 0xEE, 0xFF));
        gradient.setColorAt(1, QColor(0x5E, 0xAE, 0xFF));
        painter.fillRect(bar, gradient);
        painter.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, text());
    }

private:
    TFmSelect* m_form;
};

// --- construction -----------------------------------------------------------------------

TFmSelect::TFmSelect(QWidget* parent)
    : QDialog(parent),
      m_selectionHistory(new THistory),
      m_viewHistory(new THistory),
      m_filterHistory(new THistory),
      m_auxHistory(new THistory)
{
    m_intf = new TFmSelectIntf(this);
    setObjectName(QStringLiteral("FmSelect"));
    setWindowTitle(QStringLiteral("选择"));
    buildForm();
    // A change of the three shown histories shows their current element.
    const TRouteEvent refresh = [form = QPointer<TFmSelect>(this)](IRoute*) {
        if (form) form->Action(QStringLiteral("acRefresh"))->trigger();
    };
    // Set after buildForm, because the handler looks up acRefresh by name. The auxiliary history
    // gets no handler, so adding to it does not redraw the dialog.
    m_selectionHistory->SetOnChange(refresh);
    m_viewHistory->SetOnChange(refresh);
    m_filterHistory->SetOnChange(refresh);
    // Needs the view, the search box and all the actions, so it can run only once the form is
    // built.
    UpdateActions();
}

TFmSelect::~TFmSelect()
{
    // Whatever still holds the window reaches nothing from here on; the
    // list control, deleted after the form's members, must not call back.
    m_intf->Detach();
    // The histories hold lists that may hold views; their events must not
    // reach a form that is going.
    for (THistory* h : {m_selectionHistory.get(), m_viewHistory.get(), m_filterHistory.get()})
        h->SetOnChange(TRouteEvent());
    if (m_view) m_view->SetCellSet(nullptr);
}

QAction* TFmSelect::makeAction(const QString& name, const QString& caption)
{
    // The dialog owns the action as its parent, and m_actions keeps it for lookup by name. The
    // name is what the rest of the code uses to reach it.
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    addAction(action);
    m_actions << action;
    return action;
}

QAction* TFmSelect::Action(const QString& name) const
{
    // The comparison is case-sensitive, and the names mix "ac" and "Ac" prefixes. An unknown name
    // gives null, which the callers here use without a check, so a renamed action must be renamed
    // at every lookup too.
    for (QAction* a : m_actions)
        if (a->objectName() == name) return a;
    return nullptr;
}

void TFmSelect::buildForm()
{
    // The actions come first because the buttons below take them as default actions, and the
    // connections come last because they need both the actions and the widgets. Actions without a
    // caption get no button and are triggered by name. AcToSelectModel has none of its own either:
    // it takes over TbSelect while a linked list is viewed.
    QAction* acSelect = makeAction(QStringLiteral("acSelect"), QStringLiteral(" 选择 "));
    QAction* acCancel = makeAction(QStringLiteral("acCancel"), QStringLiteral("取消"));
    QAction* acFilter = makeAction(QStringLiteral("acFilter"), QStringLiteral("过滤"));
    QAction* acPrior = makeAction(QStringLiteral("acPrior"), QStringLiteral("向前"));
    QAction* acNext = makeAction(QStringLiteral("acNext"), QStringLiteral("向后"));
    QAction* acMutiSelect = makeAction(QStringLiteral("acMutiSelect"), QString());
    QAction* acSingleSelect = makeAction(QStringLiteral("acSingleSelect"), QString());
    QAction* acStop = makeAction(QStringLiteral("acStop"), QStringLiteral("停止"));
    QAction* acRefresh = makeAction(QStringLiteral("acRefresh"), QString());
    QAction* acSelectAll = makeAction(QStringLiteral("acSelectAll"), QStringLiteral("全选"));
    QAction* acViewImg = makeAction(QStringLiteral("AcViewImg"), QStringLiteral("图释"));
    QAction* acToSelectModel = makeAction(QStringLiteral("AcToSelectModel"), QStringLiteral("返回 "));
    QAction* acFiltercurr = makeAction(QStringLiteral("AcFiltercurr"), QString());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_coolBar = new QWidget(this);
    m_coolBar->setObjectName(QStringLiteral("CoolBar1"));
    auto* barLayout = new QHBoxLayout(m_coolBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QToolBar(m_coolBar);
    m_toolBar->setObjectName(QStringLiteral("Tbarmenu"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolBar->setFont(QApplication::font("QMenu"));
    barLayout->addWidget(m_toolBar, 1);
    // A button with a default action takes its caption, enabled state and click from that action,
    // so UpdateActions need only change actions. The null case is for TbOp, which only opens a
    // menu.
    auto button = [this](const QString& name, QAction* action) {
        auto* b = new QToolButton(m_toolBar);
        b->setObjectName(name);
        if (action) b->setDefaultAction(action);
        m_toolBar->addWidget(b);
        return b;
    };
    m_tbSelect = button(QStringLiteral("TbSelect"), acSelect);
    button(QStringLiteral("TbCancel"), acCancel);
    m_toolBar->addSeparator();
    QToolButton* tbPrior = button(QStringLiteral("TbPrior"), acPrior);
    m_pmPrior = new QMenu(this);
    m_pmPrior->setObjectName(QStringLiteral("pmPrior"));
    tbPrior->setMenu(m_pmPrior);
    // A click on the button moves one step, while its arrow opens the menu of entries to jump to.
    // TbNext works the same way.
    tbPrior->setPopupMode(QToolButton::MenuButtonPopup);
    QToolButton* tbNext = button(QStringLiteral("TbNext"), acNext);
    m_pmNext = new QMenu(this);
    m_pmNext->setObjectName(QStringLiteral("pmNext"));
    tbNext->setMenu(m_pmNext);
    tbNext->setPopupMode(QToolButton::MenuButtonPopup);
    button(QStringLiteral("TbStop"), acStop);
    m_toolBar->addSeparator();
    m_tbOp = button(QStringLiteral("TbOp"), nullptr);
    m_tbOp->setText(QStringLiteral("操作"));
    m_ppmCmd = new QMenu(this);
    m_ppmCmd->setObjectName(QStringLiteral("ppmCmd"));
    m_tbOp->setMenu(m_ppmCmd);
    m_tbOp->setPopupMode(QToolButton::InstantPopup);
    // An expanding spacer: it takes up the free width and so pushes the search box and the filter
    // button to the right edge.
    m_blank = new QWidget(m_toolBar);
    m_blank->setObjectName(QStringLiteral("plBlank"));
    m_blank->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(m_blank);
    m_search = new TBackgroundTextEdit(m_toolBar);
    m_search->setObjectName(QStringLiteral("ESearch"));
    m_search->SetBackgroundText(QStringLiteral("搜索"));
    m_search->setMinimumWidth(120);
    m_search->installEventFilter(this);
    m_toolBar->addWidget(m_search);
    button(QStringLiteral("TbFilter"), acFilter);
    layout->addWidget(m_coolBar);

    m_view = new TCellView(this);
    m_view->setObjectName(QStringLiteral("LView"));
    m_view->setShowGrid(false);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->installEventFilter(this);
    layout->addWidget(m_view, 1);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(false);
    m_panel = new TSelectStatusPanel(this);
    m_statusBar->addWidget(m_panel, 1);
    layout->addWidget(m_statusBar);
    resize(640, 440);

    connect(acSelect, &QAction::triggered, this, [this] { doSelect(); });
    connect(acCancel, &QAction::triggered, this, [this] { reject(); });
    connect(acFilter, &QAction::triggered, this, [this] { doFilter(); });
    connect(acPrior, &QAction::triggered, this, [this] { doPrior(); });
    connect(acNext, &QAction::triggered, this, [this] { doNext(); });
    connect(acMutiSelect, &QAction::triggered, this, [this] {
        m_view->SetMultiSelect(true);
        Action(QStringLiteral("acSelectAll"))->setVisible(true);
        UpdateActions();
    });
    connect(acSingleSelect, &QAction::triggered, this, [this] {
        m_view->SetMultiSelect(false);
        Action(QStringLiteral("acSelectAll"))->setVisible(false);
        UpdateActions();
    });
    // Two records of the same click. m_stopped is polled by the running task and is cleared by the
    // next beginTask; m_stopRequests only counts up, so readList can still see the stop after a
    // nested task has cleared the flag.
    connect(acStop, &QAction::triggered, this, [this] {
        m_stopped = true;
        ++m_stopRequests;
    });
    connect(acRefresh, &QAction::triggered, this, [this] { UpdateView(); });
    connect(acSelectAll, &QAction::triggered, this, [this] { m_view->SelectAll(Progress()); });
    connect(acViewImg, &QAction::triggered, this, [this] { doViewImg(); });
    connect(acToSelectModel, &QAction::triggered, this, [this] { doToSelectModel(); });
    connect(acFiltercurr, &QAction::triggered, this, [this] { doFilterCurrent(); });

    // The entries depend on which history is current and where it stands, so both menus are
    // emptied and filled again each time they open.
    connect(m_pmPrior, &QMenu::aboutToShow, this, [this] {
        m_pmPrior->clear();
        TMenuItemDynArray items;
        if (ComPtr<IRoute> h = CurrentHistory()) h->GetBackMenuItems(items);
        AddMenuItems(m_pmPrior, items);
    });
    connect(m_pmNext, &QMenu::aboutToShow, this, [this] {
        m_pmNext->clear();
        TMenuItemDynArray items;
        if (ComPtr<IRoute> h = CurrentHistory()) h->GetForwardMenuItems(items);
        AddMenuItems(m_pmNext, items);
    });
    connect(m_ppmCmd, &QMenu::aboutToShow, this, [this] { FillCommandMenu(); });

    // Typing has two effects: a change of the text moves the current row to the first match, and
    // the release of the key then filters the list.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { SearchTextChanged(text); });
    connect(m_search, &TBackgroundTextEdit::keyReleased, this, [this](int) { SearchKeyReleased(); });
    // The enabled states are recomputed first, so that the decision rests on the row just clicked
    // and not on the state before it.
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this] {
        QAction* select = Action(QStringLiteral("acSelect"));
        UpdateActions();
        if (select->isEnabled()) select->trigger();
    });
    connect(m_view, &TCellView::selectionChangedByUser, this, [this] { UpdateActions(); });
    connect(m_view, &TCellView::linkCellClicked, this, [this](int column, int row) { OpenLinkCell(column, row); });
    m_view->setDragEnabled(true);
    connect(m_view, &TCellView::mouseDropDrag, this, [this] { startDrag(); });
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { showContextMenu(pos); });
}

// --- the caller's sequence --------------------------------------------------------------

void TFmSelect::SetProgram(IProgram* program)
{
    // The program is stored even when null, but the view gets its window and images only from a
    // real one. LoadFolderTree takes its image manager from here, so this call should come before
    // it.
    m_program = program;
    if (!program) return;
    m_view->SetViewWindow(ViewWindow());
    m_view->SetImageListManager(program->GetImageListManager().get());
}

void TFmSelect::LoadFolderTree(IInterface* folder, IProgressTaskCallback* progress)
{
    ComPtr<IImageListManager> images = m_program ? m_program->GetImageListManager() : nullptr;
    // The returned index is not used; the call is made for its effect on the image manager, here
    // for the root and below for each subfolder.
    if (images) images->GetImageIndex(folder);
    // A folder met twice on the way down (a tree that points back at
    // itself) is not walked again.
    QList<IInterface*> seen;
    std::function<void(IFolder*)> walk = [&](IFolder* node) {
        // Folders are compared by Identity, since one object may be reached through different
        // interface pointers. With A holding B and B pointing back at A, the walk takes A, then B,
        // and returns at the second A.
        if (!node || seen.contains(node->Identity())) return;
        seen << node->Identity();
        ComPtr<IFolderChildCollection> subFolders = node->GetSubFolders();
        if (!subFolders) return;
        // The children have to be read before the items are listed, or a folder not yet loaded
        // would look empty and its branch would be left out.
        SynchronizeIfNeeded(subFolders.get(), progress);
        ComPtr<IInterfaceList> items = subFolders->GetItems();
        for (int i = 0; items && i < items->Count(); ++i) {
            ComPtr<IFolder> sub = query<IFolder>(items->Get(i));
            if (!sub) continue;
            if (images) images->GetImageIndex(sub.get());
            walk(sub.get());
        }
    };
    walk(query<IFolder>(folder).get());
    // Keeps the root as the source that acFilter searches; UpdateActions enables that action only
    // if the source is also a cell set.
    m_source = folder;
    UpdateActions();
}

void TFmSelect::ShowFilterResult(IInterfaceList* list)
{
    // Must be set before the Add below: adding fires the change handler, which draws whatever
    // CurrentHistory returns at that moment.
    m_filterShown = true;
    ComPtr<TFilterCollection> result = TLIstItemCollection::CreateWithItems<TFilterCollection>(list);
    // The history shows what is added (acRefresh).
    m_filterHistory->Add(static_cast<ICollection*>(result.get()));
}

ComPtr<IInterfaceList> TFmSelect::GetSelectedElements()
{
    // With no row selected the caller gets null and not an empty list, so the result must be
    // checked before it is used.
    if (m_view->SelectedCount() == 0) return nullptr;
    return m_view->GetSelectedElements();
}

ComPtr<IInterface> TFmSelect::GetSelectedElement() { return m_view->GetFocusedElement(); }

IViewWindow* TFmSelect::ViewWindow() const { return m_intf.get(); }

IProgressTaskCallback* TFmSelect::Progress() const { return m_intf.get(); }

// --- showing ----------------------------------------------------------------------------

ComPtr<IRoute> TFmSelect::CurrentHistory() const
{
    // A filter result covers the viewed list, and that in turn covers the selection. m_viewing
    // keeps its value while a filter is shown, so clearing m_filterShown returns to the list that
    // lay underneath.
    if (m_filterShown) return ComPtr<IRoute>(m_filterHistory.get());
    if (m_viewing) return ComPtr<IRoute>(m_viewHistory.get());
    return ComPtr<IRoute>(m_selectionHistory.get());
}

void TFmSelect::UpdateView() { showCurrent(true); }

void TFmSelect::showCurrent(bool load)
{
    // With load false the list is drawn as it stands, without another read. If the current element
    // is no cell set, or there is none, the view and the title stay as they were and only the
    // actions are updated.
    ComPtr<IRoute> history = CurrentHistory();
    ComPtr<IInterface> element = history ? history->GetCurrent() : nullptr;
    if (ComPtr<ICellSet> set = query<ICellSet>(element)) {
        // A list that cannot be read still shows what it holds, but the user
        // is told it is not the list: never an empty list as if all were fine.
        ComPtr<ISynchronizationAble> loader = set->GetSynchronization();
        if (load && loader) readList(set.get(), loader.get(), [&] { return RefreshIfNeeded(loader.get(), Progress()); });
        m_view->SetCellSet(set.get());
        setWindowTitle((m_viewing ? QStringLiteral("查看 - ") : QStringLiteral("选择 - ")) + set->GetCaption());
    }
    UpdateActions();
}

bool TFmSelect::readList(IInterface* list, ISynchronizationAble* loader, const std::function<int()>& read)
{
    // The count is compared and not m_stopped, which any task begun during the read would reset. A
    // difference means the user pressed stop while this read was running.
    const int stopsBefore = m_stopRequests;
    QString why;
    try {
        const int code = read();
        // Returns true also when the user stopped the read, so the caller goes on with whatever
        // was loaded up to then.
        if (!ListReadFailed(loader, code, m_stopRequests != stopsBefore)) return true;
        // Both ways of failing meet below: a failing code takes its reason from the loader, an
        // Exception brings its own message. Exceptions of other types pass through to the caller.
        why = ReadFailureOf(loader);
    } catch (const Exception& e) {
        why = e.message();
    }
    SetStatusText(why.isEmpty() ? QStringLiteral("读取失败") : QStringLiteral("读取失败：") + why);
    TellListUnread(list, why);
    return false;
}

void TFmSelect::RefreshCurrent()
{
    ComPtr<IRoute> history = CurrentHistory();
    ComPtr<IInterface> element = history ? history->GetCurrent() : nullptr;
    ComPtr<ISynchronizationAble> loader = query<ISynchronizationAble>(element);
    // A read that failed was told once: the view shows the list as it is.
    const bool read = !loader || readList(element.get(), loader.get(), [&] { return loader->Synchronize(0, Progress()); });
    showCurrent(read);
}

void TFmSelect::SetStatusText(const QString& text)
{
    // While a task is busy the panel shows the progress text instead; this text is kept and
    // appears when the task ends.
    m_statusText = text;
    if (m_panel) m_panel->update();
}

QString TFmSelect::StatusPanelText() const { return m_panel->text(); }

void TFmSelect::UpdateActions()
{
    // A current row is enough even when nothing is marked as selected. While a linked list is
    // viewed, acSelect stays off whatever the row.
    const bool rowSelected = m_view->SelectedCount() > 0 || m_view->ItemIndex() >= 0;
    Action(QStringLiteral("acSelect"))->setEnabled(!m_viewing && rowSelected);
    // Going back is possible in three ways, the same ones doPrior tries: closing the filter
    // result, leaving the viewed list, or a step back in the selection history.
    Action(QStringLiteral("acPrior"))
        ->setEnabled(m_filterShown || m_viewing || !m_selectionHistory->IsAtStart());
    // While selecting, the viewed lists count as lying beyond the end of the selection history.
    // After a link was opened and left again, acNext therefore stays enabled and leads back to it.
    const bool nextEnabled = m_viewing ? !CurrentHistory()->IsAtEnd()
                                       : (!m_selectionHistory->IsAtEnd() || m_viewHistory->GetCurrent());
    Action(QStringLiteral("acNext"))->setEnabled(nextEnabled);
    Action(QStringLiteral("AcToSelectModel"))->setEnabled(m_viewing);
    Action(QStringLiteral("acSelectAll"))->setEnabled(m_view->MultiSelect());
    const QString text = m_search->text();
    // Searching needs a source that is a cell set and a text; a text equal to the source's own
    // caption is not taken as a search.
    ComPtr<ICellSet> sourceSet = query<ICellSet>(m_source);
    Action(QStringLiteral("acFilter"))
        ->setEnabled(sourceSet && !text.isEmpty() && text != sourceSet->GetCaption());
    Action(QStringLiteral("AcViewImg"))->setEnabled(Supports<IThumbViewElement>(m_view->GetFocusedElement()));
    Action(QStringLiteral("acStop"))->setEnabled(m_depth > 0);
}

// --- actions ----------------------------------------------------------------------------

void TFmSelect::doSelect()
{
    // The focused row decides whether this click opens a list or closes the dialog. For closing,
    // the focused element and every selected one are checked, and a single disabled record refuses
    // the whole choice with the dialog left open.
    ComPtr<IInterface> focused = m_view->GetFocusedElement();
    if (Supports<ICellSet>(focused)) {
        // A row that is a list opens it; the dialog stays, with the list's
        // first row current, so the next Enter goes on from there.
        CurrentHistory()->Add(focused.get());
        focusList();
        UpdateActions();
        return;
    }
    bool refused = IsDisabledBasicData(focused.get());
    if (!refused) {
        ComPtr<IInterfaceList> selected = m_view->GetSelectedElements();
        for (int i = 0; selected && i < selected->Count() && !refused; ++i)
            refused = IsDisabledBasicData(selected->Get(i).get());
    }
    if (refused) {
        plat::messageBox(disabledDataText(), QStringLiteral("选择提醒"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    accept();
}

void TFmSelect::doPrior()
{
    // One press undoes one layer: first the filter result, then a step within the current history,
    // and at the start of the viewed lists the return to the selection.
    if (m_filterShown) {
        m_filterShown = false;
        UpdateView();
        return;
    }
    ComPtr<IRoute> history = CurrentHistory();
    if (!history->IsAtStart()) history->GoBack(1, true);
    else if (m_viewing) doToSelectModel();
    UpdateActions();
}

void TFmSelect::doNext()
{
    ComPtr<IRoute> history = CurrentHistory();
    if (!history->IsAtEnd()) {
        history->GoForward(1, true);
    } else if (!m_viewing && m_viewHistory->GetCurrent()) {
        // Set before UpdateView, which picks the history by this flag. The viewed list is still
        // current in its own history, so nothing has to be added.
        m_viewing = true;
        UpdateView();
        // The first button now offers the way back, since acSelect is disabled while viewing;
        // doToSelectModel swaps it again.
        m_tbSelect->setDefaultAction(Action(QStringLiteral("AcToSelectModel")));
    }
    UpdateActions();
}

void TFmSelect::doToSelectModel()
{
    // Only the flag changes; the view history keeps its entries, and this is what lets doNext come
    // back to them.
    m_viewing = false;
    UpdateView();
    m_tbSelect->setDefaultAction(Action(QStringLiteral("acSelect")));
}

void TFmSelect::doFilterCurrent()
{
    // Takes the history beneath the filter and not CurrentHistory. Each new search text is thus
    // applied to the full list, not to the previous result, and shortening the text brings rows
    // back.
    filterBySearchText((m_viewing ? m_viewHistory : m_selectionHistory)->GetCurrent().get());
}

void TFmSelect::doFilter() { filterBySearchText(m_source.get()); }

void TFmSelect::filterBySearchText(IInterface* source)
{
    // A source that cannot filter is passed over silently. If the read fails, readList has told
    // the user and the method ends with the current view unchanged.
    ComPtr<IFilterAble> filterAble = query<IFilterAble>(source);
    if (!filterAble) return;
    ComPtr<IInterface> result;
    // A search that could not read the list says so rather than finding nothing.
    ComPtr<ISynchronizationAble> loader = query<ISynchronizationAble>(source);
    if (!readList(source, loader.get(), [&] { return filterAble->FilterByText(m_search->text(), result, Progress()); }))
        return;
    ComPtr<IInterfaceList> list = listOf(result.get());
    if (list) ShowFilterResult(list.get());
}

void TFmSelect::doViewImg()
{
    ComPtr<IThumbViewElement> thumb = query<IThumbViewElement>(m_view->GetFocusedElement());
    if (thumb) m_view->SetBKImgURL(thumb->GetImgURL());
}

void TFmSelect::OpenLinkCell(int column, int row)
{
    ComPtr<ICellSet> set = m_view->GetCellSet();
    if (!set) return;
    // Three conditions must hold before anything changes: the cell is flagged as a link, its value
    // is an interface, and that interface is a cell set. A click on anything else is ignored.
    if (!(set->GetCellFlags(column, row) & CellFlags::Link)) return;
    Variant value;
    set->GetRichCellValue(column, row, value);
    ComPtr<ICellSet> list = query<ICellSet>(value.type() == VarType::Unknown ? value.toInterface() : nullptr);
    if (!list) return;
    // Has to precede the Add below, whose change handler asks CurrentHistory which list to draw.
    m_viewing = true;
    m_tbSelect->setDefaultAction(Action(QStringLiteral("AcToSelectModel")));
    m_viewHistory->Add(list.get());
    UpdateActions();
}

void TFmSelect::FillCommandMenu()
{
    m_ppmCmd->clear();
    ComPtr<IRoute> history = CurrentHistory();
    ComPtr<IContextMenuAble> menu = query<IContextMenuAble>(history ? history->GetCurrent() : nullptr);
    if (!menu) return;
    TMenuItemDynArray items;
    // The guarded pointer matters because the menu items keep this callback and might run it after
    // the view is gone.
    const TNotifyEvent reload = [view = QPointer<TCellView>(m_view)] {
        if (view) view->Reload();
    };
    // A result of 0 is success; with any other the menu stays empty, as it was just cleared.
    if (menu->GetMenuItems(items, ICellView::IID, reload) == 0) AddMenuItems(m_ppmCmd, items);
}

void TFmSelect::startDrag()
{
    // The selected rows travel as the list's data (text, CSV, HTML and the
    // element list), copied or moved.
    ComPtr<IInterface> range;
    // Asks for the selected rows as a range object. If that object offers no data, no drag begins.
    SelectedRangeOfView(m_view->CellViewIntf(), range);
    ComPtr<IDataObject> data = query<IDataObject>(range);
    if (!data) return;
    // Qt disposes of the drag object itself, and setMimeData hands the data over to it, so neither
    // is deleted here. exec returns when the drop is done or cancelled.
    auto* drag = new QDrag(m_view);
    drag->setMimeData(data->CreateMimeData());
    drag->exec(Qt::CopyAction | Qt::MoveAction);
}

void TFmSelect::showContextMenu(const QPoint& pos)
{
    // The view's point counts from the control's top, header included.
    const QPoint point = m_view->viewport()->mapTo(m_view, pos);
    TMenuItemDynArray items;
    // A nonzero result means the view has no menu for this point; an empty set of items is treated
    // alike, so no blank menu pops up.
    if (m_view->GetContextMenuItems(point, items) != 0 || items.isEmpty()) return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PpmVIewElement"));
    AddMenuItems(&menu, items);
    // Uses the original position, which belongs to the viewport, and not the converted point that
    // was needed only for the lookup. exec blocks until the menu closes, so the menu can live on
    // the stack.
    menu.exec(m_view->viewport()->mapToGlobal(pos));
}

// --- search -----------------------------------------------------------------------------

void TFmSelect::SearchTextChanged(const QString& text)
{
    UpdateActions();
    ComPtr<IRoute> history = CurrentHistory();
    ComPtr<ICellSet> set = query<ICellSet>(history ? history->GetCurrent() : nullptr);
    // An emptied box moves nothing here; SearchKeyReleased ends the filter in that case.
    if (!set || text.isEmpty()) return;
    ComPtr<IInterfaceList> items = set->GetItems();
    const uint32_t start = GetTickCount();
    // The index within the items is used directly as the row in the view, so the two must be in
    // the same order. Items that cannot be matched are skipped but still count as rows.
    for (int r = 0; items && r < items->Count(); ++r) {
        ComPtr<IFilterObject> filter = query<IFilterObject>(items->Get(r));
        if (!filter) continue;
        if (filter->MatchesFilter(text)) {
            m_view->ClearSelection();
            m_view->SetItemIndex(r);
            m_view->scrollTo(m_view->model()->index(r, 0));
            return;
        }
        // Checked after each miss, so at least one item is always tried. When the 50 ms are used
        // up, the current row and the selection stay where they were.
        if (GetTickCount() - start > kLocateBudgetMs) return;
    }
}

void TFmSelect::SearchKeyReleased()
{
    // Runs on the release of any key in the box, arrows and Shift included, so the filter is
    // applied again even if the text did not change. An empty box drops the filter and shows the
    // list beneath.
    if (!m_search->text().isEmpty()) {
        Action(QStringLiteral("AcFiltercurr"))->trigger();
        return;
    }
    m_filterShown = false;
    UpdateView();
}

void TFmSelect::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Wide enough for every column of the list (within the screen), and the
    // focus on the list with a current row, so "选择" works at once.
    const int columns = m_view->horizontalHeader()->length() + m_view->verticalHeader()->width() +
                        2 * m_view->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                        layout()->contentsMargins().left() + layout()->contentsMargins().right();
    // Nine tenths of the usable screen width: on 1920 pixels the limit is 1728. The dialog is only
    // ever widened to fit its columns; one that is already wide enough keeps its size.
    const int room = screen() ? screen()->availableGeometry().width() * 9 / 10 : columns;
    if (columns > width()) resize(std::min(columns, room), height());
    focusList();
    UpdateActions();
}

void TFmSelect::keyPressEvent(QKeyEvent* event)
{
    // Enter never closes the dialog by itself: in the list it selects, in
    // the search box it moves to the list.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFmSelect::focusList()
{
    m_view->setFocus();
    // The first row is taken only when no row is current, so returning from the search box keeps
    // the match that was located there.
    if (m_view->ItemIndex() < 0 && m_view->GetItemCount() > 0) {
        m_view->SetItemIndex(0);
        m_view->scrollTo(m_view->model()->index(0, 0));
    }
}

bool TFmSelect::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Down leads to the list just as Enter does. Returning true consumes the key, so the box
        // and the dialog do not handle it as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
            focusList();
            return true;
        }
    }
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            QAction* select = Action(QStringLiteral("acSelect"));
            UpdateActions();
            if (select->isEnabled()) select->trigger();
            // Consumed even when acSelect is disabled, so that Enter does nothing further in the
            // list.
            return true;
        }
        // A letter or digit typed in the list goes on in the search box.
        const QString text = key->text();
        // Only a single ASCII letter or digit qualifies: "a", "A" and "7" move on, while "é", a
        // space or Ctrl+A stay with the list. Shift is not excluded, so capitals work.
        if (text.size() == 1 && text.at(0).isLetterOrNumber() && text.at(0).unicode() < 128 &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            m_search->setFocus();
            // The key press is swallowed here, so its character is inserted by hand. That changes
            // the text, and SearchTextChanged looks for the match at once.
            m_search->insert(text);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- progress ---------------------------------------------------------------------------

QString TFmSelect::progressPrefix() const
{
    return m_captions.join(QLatin1Char('\\')) + QStringLiteral("\\ ");
}

void TFmSelect::repaintStatus()
{
    // update only schedules a repaint, and the task holds this thread. Handling a message after it
    // gives the panel a chance to repaint and a click on stop a chance to arrive, which also means
    // that other handlers may run inside a progress call.
    if (m_panel) m_panel->update();
    plat::processOneMessage();
}

HRESULT TFmSelect::beginTask(const QString& caption)
{
    Action(QStringLiteral("acStop"))->setEnabled(true);
    // Cleared for nested tasks too; the stop counter is left alone, since readList compares it
    // across the whole read.
    m_stopped = false;
    m_busy = true;
    m_captions << caption;
    // Each BeginTask adds one caption and one level, and endTask takes both away, so the calls
    // have to come in pairs.
    ++m_depth;
    m_phase = 0;
    m_lastTick = GetTickCount();
    SetStatusText(caption);
    return 0;
}

HRESULT TFmSelect::setProgress(int pos, int max, const QString& text)
{
    m_pos = pos;
    // A total of 1 or more makes the panel draw a bar with a percentage; a smaller one falls back
    // to the moving block.
    m_max = max;
    m_progressText = progressPrefix() + text;
    repaintStatus();
    return 0;
}

HRESULT TFmSelect::stepText(int pos, const QString& text)
{
    m_pos = pos;
    // Marks an unknown total: the panel shows the moving block together with the position.
    m_max = -1;
    m_progressText = progressPrefix() + text;
    repaintStatus();
    return 0;
}

HRESULT TFmSelect::step(const QString& text)
{
    ++m_pos;
    // Also without a total, but text() leaves the position out, although it is still counted up.
    m_max = -2;
    m_progressText = progressPrefix() + text;
    repaintStatus();
    return 0;
}

void TFmSelect::endTask()
{
    // Busy ends with any task, also while outer ones remain open.
    m_busy = false;
    // The guards keep a surplus EndTask from driving the depth below zero or taking from an empty
    // list.
    if (m_depth > 0) --m_depth;
    if (!m_captions.isEmpty()) m_captions.removeLast();
    // Only the outermost task disables stop and clears the status text, so an inner task that ends
    // leaves the user able to stop the outer one.
    if (m_depth == 0) {
        Action(QStringLiteral("acStop"))->setEnabled(false);
        SetStatusText(QString());
        m_phase = 0;
        m_lastTick = GetTickCount();
    }
}
