#pragma once

#include "core/InterfaceList.h"

// Loader routines that read a list before it is used when it is not loaded
// yet, and the routines that find, compare and list elements in interface
// lists.

#include <QList>
#include <QStringList>

#include "interfaces/ListInterfaces.h"

// The load state read from ISynchronizationAble.IsSynchronized: 0 (and 2,
// the last read failed) loads, 1 is loaded; a list reading on in steps (5)
// reads the rest now; any other state (4, reading) answers 1 without loading.
int SynchronizeIfNeeded(IInterface* source, IProgressTaskCallback* progress);
// As SynchronizeIfNeeded, and a loaded list whose source changed loads again.
int RefreshIfNeeded(ISynchronizationAble* loader, IProgressTaskCallback* progress);
int SynchronizeAlways(IInterface* source, IProgressTaskCallback* progress);
// The element's loader; 0 for an element without one.
int SynchronizeElementIfNeeded(IRefreshElement* element, IProgressTaskCallback* progress);
// For a list the user looks at: as RefreshIfNeeded (refresh) or
// SynchronizeIfNeeded, but a loader that reads stepwise returns with its
// first screen of rows and reads the rest from the event loop; one reading on
// goes on. The routines above finish such a read before they answer.
int ShowFirstRowsIfNeeded(ISynchronizationAble* loader, IProgressTaskCallback* progress, bool refresh);
// The rest of a list read stepwise, read now (0 when nothing is left; see
// IStepwiseRead.FinishReading): sorting, totals, selecting all, exporting and
// printing act on the whole list.
int FinishReadingOf(ISynchronizationAble* loader, IProgressTaskCallback* progress);
// Why the loader's last read failed, as it tells (IReadFailure); empty when
// it read, or does not tell.
QString ReadFailureOf(IInterface* loader);
// The loader of the rows an element's cell view page shows; null for an
// element of another page.
ComPtr<ISynchronizationAble> ShownRowsLoader(IViewElement* element);
// The element's list, when still being read, read to its end (its own
// loader and its page's rows): printing and exporting act on every row.
// False when the read failed or the user stopped it.
bool ReadShownListToEnd(IInterface* element, IProgressTaskCallback* progress);

// SameIdentity, IndexOfID and FindByID: core/InterfaceList.h.

// A string list with an object per line (a combo box's items).
struct TObjectStrings {
    QStringList Strings;
    QList<ComPtr<IInterface>> Objects;
    void Clear()
    {
        Strings.clear();
        Objects.clear();
    }
    void AddObject(const QString& text, IInterface* obj)
    {
        Strings << text;
        Objects << ComPtr<IInterface>(obj);
    }
};
// One line per item of the collection: its caption ("未知" for an item that
// is no element), the item as the line's object.
void ListToStrings(ICollection* source, TObjectStrings& strings);

// Searches every manager that answers IVSearchAble for the voucher number and
// collects what they find. Result 0.
int SearchVouchers(IInterfaceList* managers, const QString& text, bool fuzzyMatch, IProgressTaskCallback* progress,
                   ComPtr<IInterfaceList>& result);
