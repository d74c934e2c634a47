#pragma once

class QThreadPool;

namespace plat {

// Qt's raster painter splits a blend of more than 96 rows (a gradient or a
// line down a tall scroll bar) among the threads of the global pool and the
// window thread waits for them. A pool that has not yet needed them makes
// its threads in the middle of the first such paint: at the log-in that is
// the window's first paint with the book (the home page's scroll bar), and
// the threads' making (each with its stack and its own heap arena) held the
// window 5-30 ms on a busy machine. This has the pool make all its threads
// now, off the window thread's way (the log-in dialog waiting for its
// answer); the window thread only starts their tasks (some 0.1 ms a thread). Tasks already in the
// pool keep their threads: the ones started here wait for each other at most
// a tenth of a second and then give their threads back. `pool` is the
// global pool unless named.
void MakePaintThreadsAhead(QThreadPool* pool = nullptr);
// The same once the next paint pass of the application's windows is over
// (the log-in dialog's first): that paint is not kept waiting for the
// threads' making.
void MakePaintThreadsAfterNextPaint();

}  // namespace plat
