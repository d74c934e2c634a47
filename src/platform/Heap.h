#pragma once

namespace plat {

// Start-up setting of the C library's heap, made by the program before
// anything else allocates. A save frees and takes again the same few
// hundred kilobytes (the database's statement journal, the batch's texts):
// with the default thresholds each free gives the top of the heap back to
// the system and the next save asks for it again, a quarter of a save's
// time. Freed memory is now kept up to a threshold, while blocks of a
// megabyte and more are mapped of their own and go back when freed, so a
// closed list still returns its memory. Small blocks merge with their
// neighbours as they are freed, never all at once later.
void TuneHeap();

}  // namespace plat
