#include "ui/ViewPages/FrmViewPage.h"

#include <QVBoxLayout>

#include "core/CellValues.h"
#include "core/Format.h"
#include "app/ViewResolver.h"
#include "platform/AppTitle.h"
#include "platform/EventGuard.h"
#include "platform/MsgBox.h"

HRESULT TViewPageIntf::QueryInterface(const TGUID& iid, void** out)
{
    // Only the list page has rows to hand out.
    if (iid == IViewPage2::IID && !(m_frame && m_frame->HasRows())) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    if (iid == IPrintAble::IID && !(m_frame && m_frame->CanPrint())) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    return LocalQuery(iid, out);
}

bool TViewPageIntf::HasFocus()
{
    if (!m_frame) return false;
    QWidget* control = m_frame->MainControl();
    return control && control->hasFocus();
}

void TViewPageIntf::Clear()
{
    if (m_frame) m_frame->Clear();
}

void TViewPageIntf::ShowOn(QWidget* parent)
{
    if (!m_frame || !parent) return;
    // The parent keeps this page alone: every other child is taken off it.
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != m_frame) child->hide();
    if (!parent->layout()) {
        auto* layout = new QVBoxLayout(parent);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    m_frame->setParent(parent);
    parent->layout()->addWidget(m_frame);
    m_frame->show();
}

int TViewPageIntf::ShowData(const Variant& data) { return m_frame ? m_frame->ShowData(data) : 0; }

bool TViewPageIntf::SupportsCommand(const TGUID& cmd) { return m_frame && m_frame->Commands().contains(cmd); }

int TViewPageIntf::ExecuteCommand(const TGUID& cmd)
{
    if (!SupportsCommand(cmd)) return 0;
    return m_frame->ExecuteCommand(cmd);
}

ComPtr<IInterface> TViewPageIntf::GetFocusedElement() { return m_frame ? m_frame->GetFocusedElement() : nullptr; }

ComPtr<IInterfaceList> TViewPageIntf::GetRows() { return m_frame ? m_frame->GetRows() : nullptr; }

ComPtr<IInterfaceList> TViewPageIntf::GetSelectedElements()
{
    return m_frame ? m_frame->GetSelectedElements() : nullptr;
}

bool TViewPageIntf::CanPrint() { return m_frame && m_frame->CanPrint(); }

int TViewPageIntf::PrintTo(IPrinter* dest) { return CanPrint() ? m_frame->PrintTo(dest) : 0; }

TFrmViewPage::TFrmViewPage(QWidget* owner, IViewWindow* window)
    : QFrame(owner), m_intf(new TViewPageIntf(this)), m_window(window)
{
    setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

TFrmViewPage::~TFrmViewPage() = default;

void TFrmViewPage::ShowLinkedElement(ICellSet* set, int column, int row)
{
    if (!set) return;
    // A click on a link is the user's command: a fault in reading the list
    // it opens is told, not fatal.
    ComPtr<ICellSet> held(set);
    plat::RunCommand(this, QStringLiteral("link of ") + set->GetCaption(), [this, held, column, row] {
        ICellSet* cells = held.get();
        if (!(cells->GetCellFlags(column, row) & CellFlags::Link)) return;
        Variant rich;
        cells->GetRichCellValue(column, row, rich);
        Variant shown;
        cells->GetCellValue(column, row, shown);
        const QString label = VarToStr(shown).remove(QStringLiteral("...")).trimmed();
        // A link cell holds the list it opens; anything else there is the
        // list's fault, told and logged instead of ending the program.
        if (rich.type() != VarType::Unknown) {
            qWarning("link cell %d,%d of \"%s\" holds no list", column, row, qUtf8Printable(cells->GetCaption()));
            plat::messageBox(Format(QStringLiteral("“%s”没有可打开的内容。"), {label}), plat::AppTitle(),
                             MB_OK | MB_ICONERROR);
            return;
        }
        ComPtr<IInterface> target = rich.toInterface();
        ComPtr<IAccountBookWindow> window = query<IAccountBookWindow>(m_window);
        ComPtr<ISqlAccountBookElement> book = window ? window->GetAccountBook() : nullptr;
        // The record the row stands for (a report's row of a customer or a
        // ware), read when the list was: once another user has deleted it,
        // its row's links open nothing of it, and say so.
        ComPtr<IInterfaceList> rows = cells->GetItems();
        ComPtr<IShortCutElement> of = rows && row >= 0 && row < rows->Count() ? query<IShortCutElement>(rows->Get(row)) : nullptr;
        ComPtr<IInterface> subject = of ? of->GetTarget() : nullptr;
        const auto subjectGone = [&] {
            return subject && (!target || !SameObject(subject.get(), target.get())) &&
                   GoneSinceRead(subject.get(), m_window ? m_window->GetProgressCallback().get() : nullptr);
        };
        const auto subjectName = [&] {
            ComPtr<IElement> named = query<IElement>(subject);
            return named && !named->GetCaption().trimmed().isEmpty() ? named->GetCaption() : label;
        };
        // The book hands out no list to a user without its right.
        if (!target) {
            if (subjectGone()) TellGone(subjectName());
            else TellNotToBeSeen(label);
            return;
        }
        if (book && MayView(book.get(), target.get()) && subjectGone()) {
            TellGone(subjectName());
            return;
        }
        // What the cell opens: told as a page's link to it is, when it is
        // not the user's or is gone since.
        if (book) OpenLinkTarget(m_window.get(), book.get(), target.get(), label);
        else ShowElement(target.get());
    });
}

void TFrmViewPage::ShowElement(IInterface* element)
{
    if (!m_window || !Supports<IViewElement>(element)) return;
    if (ComPtr<IRoute> history = m_window->GetHistory()) history->Add(element);
}
