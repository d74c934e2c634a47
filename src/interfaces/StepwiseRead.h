#pragma once

// A loader that shows its first rows before it has read them all: the rest
// is read in steps from the event loop while the user looks, and whatever
// acts on the whole list finishes the read first.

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
};
