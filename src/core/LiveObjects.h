#pragma once

// The rows of long lists are counted among the live objects by the pools
// they are made in, not linked one by one into the list of live objects:
// a read of a million rows took the list's lock, and wrote into the row
// made before, twice for every row (made and let go).

namespace plat::liveobjects {

// What tells how many objects of one class a pool holds now.
class TCounter {
public:
    virtual const char* ClassName() const = 0;
    virtual int Live() const = 0;

protected:
    ~TCounter() = default;
};

// The object about to be made at `slot` on this thread is one of a
// counter's pool: it is left out of the list of live objects. Said by the
// pool as it hands the slot out, just before the object is made there.
void MadeInPool(void* slot);
// The slot is given back: when its object was never made (the arguments of
// its constructor threw), the mark goes with it, so that nothing made later
// at that address is taken for the pool's.
void BackToPool(void* slot);
// A pool's counter, counted with the live objects from now on, until it
// is removed.
void AddCounter(const TCounter* counter);
void RemoveCounter(const TCounter* counter);

}  // namespace plat::liveobjects
