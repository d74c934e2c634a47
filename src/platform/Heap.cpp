#include "platform/Heap.h"

#include <malloc.h>

namespace plat {

void TuneHeap()
{
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
}

}  // namespace plat
