#include "platform/Heap.h"

#include <malloc.h>

namespace plat {

void TuneHeap()
{
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    // No bins of small blocks kept apart from their neighbours: a long
    // list's sort frees a million small keys, and the next larger block
    // asked for (any paint's) first merged them all in one piece, a third of
    // a second with the window waiting. Freed blocks merge as they are freed
    // instead, a little at a time.
    mallopt(M_MXFAST, 0);
}

}  // namespace plat
