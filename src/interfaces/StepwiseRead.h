#pragma once

// A loader that shows its first rows before it has read them all: the rest
// is read in steps from the event loop while the user looks, and whatever
// acts on the whole list finishes the read first.

#include <functional>

#include "core/Interfaces.h"

struct IStepwiseRead : IInterface {
    ZELVO_INTERFACE(IInterface, "{E4EA7CA2-DFA3-4530-A2CD-CDF025E64E05}");
    // Reads anew as Synchronize(0) does, but returns once the first screen
    // of rows is read; the code is Synchronize's.
    virtual int SynchronizeFirstRows(IProgressTaskCallback* progress) = 0;
    // Rows are still to be read.
    virtual bool ReadingOn() = 0;
    // Reads what is left now: 0, S_FALSE when the user stopped it (the list
    // then counts as failed), E_FAIL.
    virtual int FinishReading(IProgressTaskCallback* progress) = 0;
    // Stops reading; the rows read so far no longer count as the list.
    virtual void StopReading() = 0;
    // Whoever shows the rows inside a list of its own (a folder's contents:
    // its sub-folders, then these rows) learns of them as the list's own
    // views do: rowsRead(false) after a step whose rows the views were told
    // of, rowsRead(true) once the read ends, stopped or not. Before each
    // step it is asked whether anybody still shows them (watched); when not,
    // the read stops, as for a list no view shows. One observer at a time;
    // an empty one removes it.
    struct TStepObserver {
        std::function<void(bool ended)> rowsRead;
        std::function<bool()> watched;
    };
    virtual void SetStepObserver(TStepObserver observer) = 0;
    // A view painted the rows. The first step after the first rows waits
    // for their first paint and comes a turn of the event loop after it:
    // due at a fixed time, it often ran in the same piece of the window's
    // work as that paint, and a key waited for both.
    virtual void ScreenPainted() = 0;
};
