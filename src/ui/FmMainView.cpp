// The main window's history, its view pages and the commands that work on
// the element shown.

#include <QTabBar>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "interfaces/Program.h"
#include "core/Format.h"
#include "core/MoneyText.h"
#include "core/Option.h"
#include "controls/CellView/MenuItems.h"
#include "controls/FmSelect/FmSelect.h"
#include "framework/opclass/CollectionRoutines.h"
#include "interfaces/ReadFailure.h"
#include "interfaces/StepwiseRead.h"
#include "interfaces/ListInterfaces.h"
#include "ui/BookHomePage.h"
#include "ui/FmMain.h"
#include "ui/FmMainIntf.h"
#include "ui/StatusBarFoot.h"
#include "ui/ViewWindowIdleTasks.h"
#include "platform/AppTitle.h"
#include "platform/MsgBox.h"
#include "app/ViewResolver.h"

ComPtr<IInterface> TFmMain::current() const { return m_history ? m_history->GetCurrent() : nullptr; }

bool TFmMain::currentIs(const TGUID& iid) const
{
    ComPtr<IInterface> element = current();
    void* out = nullptr;
    if (!element || element->QueryInterface(iid, &out) != S_OK || !out) return false;
    static_cast<IInterface*>(out)->Release();
    return true;
}

void TFmMain::ShowElement(IInterface* element)
{
    if (m_history && element) m_history->Add(element);
}

// --- view pages --------------------------------------------------------------------------------

TFrmViewPage* TFmMain::GetViewPage(int kind)
{
    for (const TViewPage& entry : m_pages)
        if (entry.Kind == kind) return entry.Page;
    TViewPage entry;
    entry.Kind = kind;
    entry.Page = m_factory.CreateViewPage(this, static_cast<IViewWindow*>(m_intf.get()), kind);
    m_pages.push_back(entry);
    // Entry i lives on notebook page i: the notebook starts with one page.
    while (NbView->count() < int(m_pages.size())) {
        auto* page = new QWidget(NbView);
        page->setObjectName(QString::number(kind));
        NbView->addWidget(page);
    }
    if (entry.Page) entry.Page->ViewPage()->ShowOn(NbView->widget(int(m_pages.size()) - 1));
    return entry.Page;
}

bool TFmMain::ActivateViewPage(TFrmViewPage* page)
{
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (page && m_pages[i].Page == page) {
            NbView->setCurrentIndex(int(i));
            return true;
        }
    return false;
}

TFrmViewPage* TFmMain::GetCurrentViewPage() const
{
    const int index = NbView->currentIndex();
    if (index < 0 || index >= int(m_pages.size())) return nullptr;
    // While the designed page shows, no element page is current.
    return NbView->currentWidget() && m_pages[index].Page &&
                   m_pages[index].Page->parentWidget() == NbView->currentWidget()
               ? m_pages[index].Page
               : nullptr;
}

void TFmMain::setElementCaption(IViewElement* element)
{
    ComPtr<IElement> company = m_book ? m_book->GetMyCompany() : nullptr;
    const QString companyCaption = company ? company->GetCaption() : QString();
    // Without an own company the caption is the element's alone.
    setWindowTitle(companyCaption.isEmpty() ? element->GetCaption()
                                            : Format(QStringLiteral("%s - %s"), {element->GetCaption(), companyCaption}));
}

int TFmMain::UpdateView()
{
    ComPtr<IViewElement> element = query<IViewElement>(current());
    if (element && m_book) {
        m_statusText.clear();
        m_sumText.clear();
        // A list shows its first rows at once and reads the rest while shown.
        auto* progress = static_cast<IProgressTaskCallback*>(m_intf.get());
        ComPtr<IStepwiseRead> reading;
        if (ComPtr<ISynchronizationAble> rows = ShownRowsLoader(element.get());
            rows && SameObject(rows.get(), element->GetSynchronization().get())) {
            ShowFirstRowsIfNeeded(rows.get(), progress, false);
            reading = query<IStepwiseRead>(rows);
        } else {
            SynchronizeElementIfNeeded(element.get(), progress);
        }
        setElementCaption(element.get());
        // The sum is of every row: a list still being read has none yet.
        // A long one is added up while the window takes its events: a
        // log-off meanwhile leaves nothing of the book to show, and the
        // program that holds the window may delete it.
        if (ComPtr<ISumAble> sum = query<ISumAble>(element); sum && !(reading && reading->ReadingOn())) {
            QPointer<TFmMain> self(this);
            const QString sumText = Format(QStringLiteral("合计=%s"), {FormatMoneyTenThousands(sum->GetSum())});
            if (!self || !m_book) return 0;
            m_sumText = sumText;
        }
        if (TFrmViewPage* page = GetViewPage(element->GetPageKind())) {
            page->Clear();
            ActivateViewPage(page);
            page->ShowData(element->GetPageData());
            m_paintNextTurn = true;
        }
        SBarFoot->update();
    }
    m_stopped = true;
    return 0;
}

int TFmMain::RefreshCurrent()
{
    ComPtr<IInterface> element = current();
    if (ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(element)) {
        auto* progress = static_cast<IProgressTaskCallback*>(m_intf.get());
        ComPtr<ISynchronizationAble> rows = ShownRowsLoader(query<IViewElement>(element).get());
        // The rows a list shows are read again from their first screen, as
        // when it opened.
        auto readAgain = [&rows, progress](ISynchronizationAble* loader) {
            // The element may answer for its rows' loader without reading stepwise itself.
            if (ComPtr<IStepwiseRead> stepwise = rows && SameObject(loader, rows.get()) ? query<IStepwiseRead>(rows) : nullptr)
                return stepwise->SynchronizeFirstRows(progress);
            return loader->Synchronize(0, progress);
        };
        if (sync->IsSynchronized() != 4 && readAgain(sync.get()) == S_FALSE && !Supports<ICollection>(element)) {
            // A record's read that finds no row finds it deleted by someone
            // else: said, and its page left as it was last read.
            ComPtr<IElement> named = query<IElement>(element);
            plat::messageBox(Format(QStringLiteral("“%s”已不存在 (已被删除)。"), {named ? named->GetCaption() : QString()}),
                             plat::AppTitle(), MB_OK | MB_ICONINFORMATION);
            return 0;
        }
        // A folder's own row is not the list it shows: the rows are read
        // again too, so that rows another user saved appear.
        if (rows && !SameObject(rows.get(), sync.get()) && rows->IsSynchronized() != 4) readAgain(rows.get());
        return UpdateView();
    }
    TFrmViewPage* page = GetCurrentViewPage();
    if (!page || !page->Commands().contains(cmdSynchronize)) return 0;
    page->ExecuteCommand(cmdSynchronize);
    return UpdateView();
}

ComPtr<IInterface> TFmMain::GetFocusedElement()
{
    if (TFrmViewPage* page = GetCurrentViewPage(); page && page->HasRows()) return page->GetFocusedElement();
    return current();
}

void TFmMain::currentChanged()
{
    UpdateView();
    UpdateActions();
    if (ComPtr<ITaskBar> bar = TaskBar(ETabs->currentIndex())) bar->CurrentElementChanged();
}

// --- history -----------------------------------------------------------------------------------

void TFmMain::goBack(int steps) { goThroughHistory(-steps); }

void TFmMain::goForward(int steps) { goThroughHistory(steps); }

// Back and Forward come back to an element as it was when last shown. A
// record another user changed since is read again before it shows; one
// deleted since is said to be gone and passed over, on to the entry beyond
// it, so that its page never shows as if it were there.
void TFmMain::goThroughHistory(int steps)
{
    m_stopped = true;
    const int way = steps < 0 ? -1 : 1;
    for (int n = steps; m_history && n != 0; n += way) {
        const auto go = [this, n](bool move) { return n < 0 ? m_history->GoBack(-n, move) : m_history->GoForward(n, move); };
        ComPtr<IInterface> target = go(false);
        if (!target) return;
        if (!goneSinceShown(target.get())) {
            go(true);
            return;
        }
    }
}

bool TFmMain::goneSinceShown(IInterface* element)
{
    if (!GoneSinceRead(element, static_cast<IProgressTaskCallback*>(m_intf.get()))) return false;
    ComPtr<IElement> named = query<IElement>(element);
    plat::messageBox(Format(QStringLiteral("无法回到“%s”:它已不存在 (已被删除)。"), {named ? named->GetCaption() : QString()}),
                     plat::AppTitle(), MB_OK | MB_ICONINFORMATION);
    return true;
}

QString TFmMain::PriorHint()
{
    ComPtr<IElement> element = query<IElement>(m_history ? m_history->GoBack(1, false) : nullptr);
    return element ? Format(QStringLiteral("返回 %0:s"), {element->GetCaption()}) : QString();
}

QString TFmMain::NextHint()
{
    ComPtr<IElement> element = query<IElement>(m_history ? m_history->GoForward(1, false) : nullptr);
    return element ? Format(QStringLiteral("向前 %0:s"), {element->GetCaption()}) : QString();
}

void TFmMain::FillHistoryMenu(QMenu* menu, bool back)
{
    menu->clear();
    if (!m_history || !bookIdle()) return;
    TMenuItemDynArray items;
    if (back) m_history->GetBackMenuItems(items);
    else m_history->GetForwardMenuItems(items);
    // An entry is gone to as the buttons go (what runs stops first, a
    // record deleted since is passed over); an item's tag is its steps.
    for (TMenuItem& item : items)
        item.OnClick = [this, back](TMenuItem& sender) { goThroughHistory(back ? -sender.Tag : sender.Tag); };
    AddMenuItems(menu, items);
}

// --- home page ---------------------------------------------------------------------------------

void TFmMain::openHomePage()
{
    if (!m_book) return;
    QString path;
    if (Option()) Option()->GetHomePage(path);
    ComPtr<IInterface> home = ResolveViewPath(m_book.get(), path);
    ComPtr<IViewElement> element = query<IViewElement>(home);
    if (!element) {
        element = query<IViewElement>(NewBookHomePage(m_book.get()));
    }
    if (!element) return;
    SynchronizeElementIfNeeded(element.get(), static_cast<IProgressTaskCallback*>(m_intf.get()));
    ShowElement(element.get());
    Action(QStringLiteral("acCurrOpen"))->setToolTip(element->GetCaption());
}

void TFmMain::setHomePage()
{
    ComPtr<IHrefElement> href = query<IHrefElement>(current());
    if (href && Option()) Option()->SetHomePage(href->GetHref());
}

// --- commands ----------------------------------------------------------------------------------

bool TFmMain::textBoxFocused() const { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; }

bool TFmMain::pageSupports(const TGUID& cmd) const
{
    TFrmViewPage* page = GetCurrentViewPage();
    return page && page->Commands().contains(cmd);
}

void TFmMain::editCommand(const TGUID& cmd, const std::function<void(QLineEdit*)>& edit)
{
    if (auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
        edit(box);
        return;
    }
    routeCommand(cmd);
}

void TFmMain::routeCommand(const TGUID& cmd)
{
    if (TFrmViewPage* page = GetCurrentViewPage(); page && page->ViewPage())
        if (ComPtr<ICmdTarget> target = query<ICmdTarget>(page->ViewPage()); target && target->SupportsCommand(cmd))
            target->ExecuteCommand(cmd);
}

void TFmMain::editCurrent()
{
    ComPtr<IEditable> editable = query<IEditable>(current());
    if (editable && editable->Edit() == 0) UpdateView();
}

void TFmMain::recheckCurrent()
{
    ComPtr<IRecheckAble> recheck = query<IRecheckAble>(current());
    if (recheck && recheck->Recheck(false) == 0) UpdateView();
}

void TFmMain::UpdateActions()
{
    for (auto& [action, enabled] : m_rules) action->setEnabled(enabled && enabled());
    Action(QStringLiteral("acprior"))->setToolTip(PriorHint());
    Action(QStringLiteral("AcNext"))->setToolTip(NextHint());
    TbCmd->setEnabled(bookIdle() && currentIs(IContextMenuAble::IID));
    btSearch->setEnabled(bookIdle());
    ESearchWord->setEnabled(bool(m_book));
    if (!m_logoImages.isEmpty() && !IsBusy() && m_logoIndex != 0) {
        m_logoIndex = 0;
        ImgLogo->setPixmap(QPixmap::fromImage(m_logoImages.first()));
    }
}

void TFmMain::fillContextCommands()
{
    ppmCmd->clear();
    ComPtr<IContextMenuAble> menu = query<IContextMenuAble>(current());
    ComPtr<IViewElement> view = query<IViewElement>(current());
    if (!menu || !view || !bookIdle()) return;
    TGUID kind;
    switch (view->GetPageKind()) {
    case 0: kind = IHtmlAble::IID; break;
    case 1: kind = ICellView::IID; break;
    default: return;
    }
    TMenuItemDynArray items;
    if (menu->GetMenuItems(items, kind, [this] { Action(QStringLiteral("acRefresh"))->trigger(); }) == 0)
        AddMenuItems(ppmCmd, items);
}

// --- quick search ------------------------------------------------------------------------------

void TFmMain::QuickSearch()
{
    if (!bookIdle()) return;
    ESearchWord->setPlaceholderText(m_book->GetSearchCaption());
    const QString text = ESearchWord->text().trimmed();
    if (text.isEmpty()) {
        if (Program()) Program()->ShowBalloon(ESearchWord, QStringLiteral("必录项"), QStringLiteral("请输入搜索索引文字"));
        return;
    }
    ComPtr<IInterface> found = m_book->Search(text, static_cast<IProgressTaskCallback*>(m_intf.get()));
    // A list the search could not read is answered instead of its hits:
    // the clerk is told which and why, and no partial hits are shown.
    if (ComPtr<IReadFailure> failure = query<IReadFailure>(found)) {
        TellListUnread(found.get(), failure->ReadFailure(), QStringLiteral("无法在其中搜索"));
        return;
    }
    if (Supports<IViewElement>(found)) ShowElement(found.get());
}

void TFmMain::FillSearchMenu()
{
    ppmSearch->clear();
    if (!bookIdle()) return;
    TMenuItemDynArray items;
    if (m_book->GetSearchMenuItems(items, [this] { QuickSearch(); }) == 0) AddMenuItems(ppmSearch, items);
}
