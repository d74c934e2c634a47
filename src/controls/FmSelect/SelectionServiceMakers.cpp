#include "controls/FmSelect/SelectionServiceMakers.h"

#include <functional>

#include <QList>

#include "interfaces/Program.h"
#include "core/Errors.h"
#include "core/InterfaceList.h"
#include "controls/CellView/CellView.h"
#include "controls/SmallEdits/BackgroundTextEdit.h"
#include "framework/opclass/CollectionRoutines.h"
#include "controls/FmSelect/FmSelect.h"
#include "interfaces/SelectionService.h"

namespace {

// What the search before the dialog found.
struct TSearch {
    ComPtr<IInterfaceList> hits;
    ComPtr<IInterface> taken;  // the single clear hit, when there is one
    // A list the search had to read could not be read (why: the reader's
    // words): its hits are not all there are, and none is taken.
    bool failed = false;
    QString why;
};

// Step 2: the hits of the text; a single usable basic-data row is taken at
// once. An empty text never takes anything.
TSearch search(IInterface* source, const QString& text, IProgressTaskCallback* progress)
{
    TSearch s;
    if (text.isEmpty()) return s;
    ComPtr<IFilterAble> filterAble = query<IFilterAble>(source);
    if (!filterAble) return s;
    ComPtr<IInterface> result;
    const int code = filterAble->FilterByText(text, result, progress);
    if (ListReadFailed(nullptr, code, progress && progress->IsStopped())) {
        s.failed = true;
        s.why = ReadFailureOf(source);
        return s;
    }
    s.hits = query<IInterfaceList>(result);
    if (!s.hits)
        if (ComPtr<ICollection> collection = query<ICollection>(result)) s.hits = collection->GetItems();
    if (!s.hits || s.hits->Count() != 1) return s;
    ComPtr<IInterface> hit = s.hits->Get(0);
    // A disabled record is not taken silently: the dialog shows it among the hits.
    if (Supports<IPriorityListItem>(hit) && !Supports<ICollection>(hit) && IsBasicData(hit.get()) &&
        !IsDisabledBasicData(hit.get()))
        s.taken = hit;
    return s;
}

// Step 3: the source's own list, read when it is not loaded or changed.
// False when that read failed (why: the reader's words, when it has them).
bool prepareOwnList(IInterface* source, IProgressTaskCallback* progress, QString& why)
{
    ComPtr<ICellSet> set = query<ICellSet>(source);
    ComPtr<ISynchronizationAble> loader = set ? set->GetSynchronization() : nullptr;
    if (!loader) return true;
    const int code = RefreshIfNeeded(loader.get(), progress);
    if (!ListReadFailed(loader.get(), code, progress && progress->IsStopped())) return true;
    why = ReadFailureOf(loader.get());
    return false;
}

// The whole selection: search, prepare, and the dialog when nothing was taken.
// Answers the dialog's choice through pick (called only on OK).
ComPtr<IInterface> run(IProgram* program, IInterface* source, const QString& text, bool many, bool folder,
                       const std::function<void(TFmSelect&)>& pick)
{
    if (!program) return nullptr;
    ComPtr<IProgressTaskCallback> progress = program->CreateProgressCallback();
    TSearch found;
    bool taskOpen = false;
    // A list that cannot be read opens no dialog, which would show it empty
    // as if the book held nothing: the user is told why, and nothing is picked.
    bool read = true;
    QString why;
    try {
        if (progress) {
            progress->BeginTask(QStringLiteral("初始化"));
            taskOpen = true;
        }
        found = search(source, text, progress.get());
        if (found.failed) {
            read = false;
            why = found.why;
        } else if (!found.taken) {
            read = prepareOwnList(source, progress.get(), why);
            if (read && folder) LoadFolderTree(source, progress.get());
        }
    } catch (const Exception& e) {
        read = false;
        why = e.message();
    }
    if (taskOpen) progress->EndTask();
    if (!read) {
        TellListUnread(source, why);
        return nullptr;
    }
    if (found.taken) return found.taken;

    TFmSelect dialog;
    dialog.SetProgram(program);
    dialog.Action(many ? QStringLiteral("acMutiSelect") : QStringLiteral("acSingleSelect"))->trigger();
    if (folder) dialog.LoadFolderTree(source, progress.get());
    dialog.ESearch()->setText(text);
    dialog.SelectionHistory()->Add(source);
    if (found.hits && found.hits->Count() > 0) dialog.ShowFilterResult(found.hits.get());
    if (RunSelectDialog(dialog) == QDialog::Accepted) pick(dialog);
    return nullptr;
}

ComPtr<IInterface> selectOne(IProgram* program, IInterface* source, const QString& text, bool folder)
{
    ComPtr<IInterface> chosen;
    ComPtr<IInterface> taken = run(program, source, text, false, folder, [&](TFmSelect& dialog) {
        if (dialog.LView()->SelectedCount() > 0) chosen = dialog.GetSelectedElement();
    });
    return taken ? taken : chosen;
}

ComPtr<IInterfaceList> selectMany(IProgram* program, IInterface* source, const QString& text, bool folder)
{
    ComPtr<IInterfaceList> chosen;
    ComPtr<IInterface> taken = run(program, source, text, true, folder,
                                   [&](TFmSelect& dialog) { chosen = dialog.GetSelectedElements(); });
    if (taken) {
        chosen = NewInterfaceList();
        chosen->Add(taken.get());
    }
    return chosen;
}

}  // namespace

ComPtr<IInterface> SelectFromFolder(IProgram* program, IInterface* folder, const QString& text)
{
    return selectOne(program, folder, text, true);
}

ComPtr<IInterfaceList> SelectManyFromFolder(IProgram* program, IInterface* folder, const QString& text)
{
    return selectMany(program, folder, text, true);
}

ComPtr<IInterface> SelectFromCollection(IProgram* program, IInterface* collection, const QString& text)
{
    return selectOne(program, collection, text, false);
}

ComPtr<IInterfaceList> SelectManyFromCollection(IProgram* program, IInterface* collection, const QString& text)
{
    return selectMany(program, collection, text, false);
}

ComPtr<IInterface> SelectElementFrom(IProgram* program, IInterface* source, const QString& text)
{
    if (Supports<IFolder>(source)) return SelectFromFolder(program, source, text);
    if (Supports<ICollection>(source)) return SelectFromCollection(program, source, text);
    return nullptr;
}

ComPtr<IInterfaceList> SelectElementsFrom(IProgram* program, IInterface* source, const QString& text)
{
    if (Supports<IFolder>(source)) return SelectManyFromFolder(program, source, text);
    if (Supports<ICollection>(source)) return SelectManyFromCollection(program, source, text);
    return nullptr;
}

void LoadFolderTree(IInterface* folder, IProgressTaskCallback* progress)
{
    // A folder met twice on the way down (a tree that points back at
    // itself) is not loaded again, so the walk always ends.
    QList<IInterface*> seen;
    std::function<void(IInterface*)> walk = [&](IInterface* node) {
        ComPtr<IFolder> f = query<IFolder>(node);
        if (!f || seen.contains(f->Identity())) return;
        seen << f->Identity();
        if (Supports<ICellSet>(node)) SynchronizeIfNeeded(node, progress);
        ComPtr<IFolderChildCollection> subFolders = f->GetSubFolders();
        if (!subFolders) return;
        SynchronizeIfNeeded(subFolders.get(), progress);
        ComPtr<IInterfaceList> items = subFolders->GetItems();
        for (int i = 0; items && i < items->Count(); ++i) walk(items->Get(i).get());
    };
    walk(folder);
}

namespace {
class TSelectionService : public Implements<TInterfacedObject, ISelectionService> {
public:
    ZELVO_CLASS(TSelectionService)
    ComPtr<IInterface> SelectElement(IProgram* program, IInterface* source, const QString& text) override
    {
        return SelectElementFrom(program, source, text);
    }
    ComPtr<IInterfaceList> SelectElements(IProgram* program, IInterface* source, const QString& text) override
    {
        return SelectElementsFrom(program, source, text);
    }
};
}  // namespace

void InstallSelectionServices()
{
    if (ComPtr<ISelectionService> present = RegisteredSelectionService())
        if (dynamic_cast<TSelectionService*>(present.get())) return;
    RegisterSelectionService(ComPtr<ISelectionService>(new TSelectionService).get());
}
