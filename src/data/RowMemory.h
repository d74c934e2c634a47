#pragma once

// Where the rows of long lists live. A list of a million rows asks for
// hundreds of megabytes that nothing touched before, and on a virtual machine
// the first touch of each 4 KB page costs more than building the row on it:
// the memory of the rows comes in chunks of 2 MB, aligned and offered to the
// kernel as huge pages, so a chunk costs one fault instead of five hundred.
// A thread of its own keeps chunks touched ahead while the application
// object lives (it is joined as that goes), so the thread that builds the
// rows does not wait while the kernel clears them, and the chunks of a list
// just closed serve the next one. On a virtual machine a page new to the
// process costs its first touch some 15 us (the host backs it then), a
// chunk 8-15 ms, while a chunk the process already holds is written in a
// tenth of a millisecond: a folder of 120,000 records fills some fourteen
// chunks, and touching them during its read took as long again as the
// read of its records itself. So the reserve holds enough for such a list
// (32 MB), touched between the lists, where it holds up no one; a read
// only keeps a few ahead while it takes them.
//
// RowChunkBytes tells how many bytes of chunks the rows hold at the moment
// (a heap figure that left them out would lie); the few kept ahead are not
// counted.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

#include "core/LiveObjects.h"

namespace rowmemory {

inline constexpr std::size_t kChunkSize = std::size_t(2) << 20;
// The chunks the reserve keeps touched ahead once the lists are quiet, and
// the most it keeps of those let go.
inline constexpr std::size_t kReadyChunks = 16;
// A chunk of kChunkSize bytes aligned to kChunkSize (not cleared: it may
// have served a list before); throws std::bad_alloc when there is no memory.
char* MapChunk();
void UnmapChunk(char* chunk);
// Starts the thread that keeps chunks touched ahead and has it fill them
// now, before any is taken: the first list read does not share its core
// with the kernel clearing them (needs the application object).
void FillAhead();
// The chunks kept touched ahead at the moment.
std::size_t ReadyChunks();

}  // namespace rowmemory

// The bytes of the row chunks mapped now.
std::size_t RowChunkBytes();

// Objects of one size (a row class's own operator new and delete), carved
// from chunks: no malloc a row, and a chunk whose objects are all freed goes
// back to the system at once. Safe from any thread.
// A pool named for its class counts the objects made in its slots among the
// live objects (plat::liveObjectCount), as the objects' own list does for
// the rest; each slot it hands out must take an object of that class, made
// at once.
class TRowSlots final : private plat::liveobjects::TCounter {
public:
    explicit TRowSlots(std::size_t slotSize, const char* className = nullptr);
    ~TRowSlots();
    TRowSlots(const TRowSlots&) = delete;
    TRowSlots& operator=(const TRowSlots&) = delete;

    // size must be the slot size the pool was made for.
    void* Allocate(std::size_t size);
    void Free(void* slot);
    // Chunks held, for tests.
    int ChunkCount() const;

private:
    const char* ClassName() const override { return m_className; }
    int Live() const override;

    struct Chunk;
    Chunk* chunkOf(void* slot) const;
    void release(Chunk* chunk);

    std::size_t m_slotSize;
    const char* m_className;
    mutable std::mutex m_lock;
    int m_live = 0;
    // The chunk new slots are cut from, and the others that have freed slots.
    Chunk* m_current = nullptr;
    std::vector<Chunk*> m_withRoom;
    int m_chunks = 0;
};

// What the rows of one read share (the layout and the arena of their
// values, the cursor), held by each row and by its list while it reads:
// counted in itself, so that a row holds it by a pointer (8 bytes; a
// shared pointer takes 16, and a list of a million rows holds a million).
// Held with ComPtr; goes with its last holder, on any thread.
template <class T>
class TRowsShared {
public:
    TRowsShared() = default;
    TRowsShared(const TRowsShared&) = delete;
    TRowsShared& operator=(const TRowsShared&) = delete;
    int AddRef() { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }
    int Release()
    {
        const int left = m_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete static_cast<T*>(this);
        return left;
    }

protected:
    ~TRowsShared() = default;

private:
    std::atomic<int> m_count{0};
};

// A row class gets its memory from the pool of its own size with
//   ZELVO_ROW_SLOTS(TMyRow)
// in its public part; the class must be final (a derived class would not fit)
// and its object root its first base (as Implements<> lays it), and its
// constructor's arguments make no other row of a pool.
#define ZELVO_ROW_SLOTS(Class)                                                                  \
    static TRowSlots& rowSlots()                                                                \
    {                                                                                           \
        static TRowSlots* pool = new TRowSlots(sizeof(Class), #Class); /* outlives the rows */  \
        return *pool;                                                                           \
    }                                                                                           \
    static void* operator new(std::size_t size) { return rowSlots().Allocate(size); }            \
    static void operator delete(void* p) { rowSlots().Free(p); }
