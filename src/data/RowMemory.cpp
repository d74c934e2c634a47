#include "data/RowMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <cstdint>
#include <new>

#include <QCoreApplication>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ROW_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ROW_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ROW_POISON(p, n) ((void)(p), (void)(n))
#define ROW_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {
std::atomic<std::size_t> g_rowChunkBytes{0};
}  // namespace

std::size_t RowChunkBytes() { return g_rowChunkBytes.load(); }

namespace {

// hugePages: only for chunks the reserve's own thread maps and touches. A
// huge page faulted where the kernel must first make room for it stops the
// faulting thread while memory is compacted; that thread must never be the
// one building a list's rows for the window.
char* mapRowChunk(bool hugePages)
{
    // Twice the size, then the ends cut off: what is left is aligned, as a
    // huge page must be.
    const std::size_t span = rowmemory::kChunkSize * 2;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    char* start = static_cast<char*>(mapped);
    const auto at = reinterpret_cast<std::uintptr_t>(start);
    char* chunk = start + ((rowmemory::kChunkSize - at % rowmemory::kChunkSize) % rowmemory::kChunkSize);
    if (chunk > start) munmap(start, std::size_t(chunk - start));
    if (char* end = chunk + rowmemory::kChunkSize; end < start + span) munmap(end, std::size_t(start + span - end));
    // Only advice: where the kernel has no huge page, small pages serve.
    if (hugePages) madvise(chunk, rowmemory::kChunkSize, MADV_HUGEPAGE);
    return chunk;
}

// A few chunks mapped and touched ahead by a thread of its own, so that the
// thread that builds rows does not wait while the kernel clears their pages,
// and the chunks of a list just closed serve the next one. The thread runs
// while the program's application object lives: it starts with the first
// chunk taken while there is one, or earlier when asked to fill ahead (a
// log-in asks once the window has shown the book), and is stopped and
// joined as the object goes, so no thread of the program is still at work
// once it returns from main (the end of the run's sanitizer checks stop
// every thread and read what they hold). Without the thread chunks are
// mapped where they are asked for. The reserve itself is never destroyed:
// rows let go during the program's exit still give their chunks back to it.
class TRowChunkReserve {
public:
    static TRowChunkReserve& instance()
    {
        static auto* reserve = new TRowChunkReserve;
        return *reserve;
    }

    char* take()
    {
        std::lock_guard guard(m_lock);
        startFilling();
        m_lastTake = std::chrono::steady_clock::now();
        char* chunk = nullptr;
        if (!m_ready.empty()) {
            chunk = m_ready.back();
            m_ready.pop_back();
        }
        m_wake.notify_one();
        return chunk;
    }
    // The thread started and the reserve filled before any chunk is taken.
    // A few at once (the window that asks has just shown), the rest once
    // the lists have been quiet a while.
    void fillAhead()
    {
        std::lock_guard guard(m_lock);
        startFilling();
        m_lastTake = std::chrono::steady_clock::now();
        m_wake.notify_one();
    }
    std::size_t readyCount()
    {
        std::lock_guard guard(m_lock);
        return m_ready.size();
    }
    // Keeps a chunk let go for the next list when the reserve has room.
    bool keep(char* chunk)
    {
        std::lock_guard guard(m_lock);
        if (m_ready.size() >= rowmemory::kReadyChunks) return false;
        m_ready.push_back(chunk);
        return true;
    }

private:
    // While a list takes chunks the thread keeps only a few ahead, refilled
    // once half of them are gone: the first rows of a list take a chunk or
    // two, and the kernel clearing their successors on the same core would
    // lengthen the wait for its first screen; a long read takes chunks
    // steadily and finds them refilled. The rest of the reserve (some 130 ms
    // of the kernel's work) is touched once no chunk has been taken for a
    // second, between the lists, where it holds up no one; a read's steps
    // take chunks every few tens of milliseconds.
    static constexpr std::size_t kBusyReady = 4;
    static constexpr std::size_t kBusyLow = kBusyReady / 2;
    static constexpr std::chrono::milliseconds kQuiet{1000};

    // Under the lock: how many chunks the thread keeps touched now, and
    // when that may grow to the whole reserve.
    std::size_t target(std::chrono::steady_clock::time_point now) const
    {
        if (now - m_lastTake >= kQuiet) return rowmemory::kReadyChunks;
        if (m_ready.size() <= kBusyLow) return kBusyReady;
        return 0;
    }

    // Under the lock.
    void startFilling()
    {
        if (m_thread.joinable() || m_stopped || !QCoreApplication::instance()) return;
        m_thread = std::thread([this] { fill(); });
        qAddPostRoutine(&stopReserve);
    }

    // Run as the application object goes (on its thread); the thread is not
    // started again.
    static void stopReserve()
    {
        TRowChunkReserve& reserve = instance();
        std::thread ending;
        {
            std::lock_guard guard(reserve.m_lock);
            reserve.m_stopped = true;
            ending = std::move(reserve.m_thread);
            reserve.m_wake.notify_all();
        }
        if (ending.joinable()) ending.join();
    }

    void fill()
    {
        std::unique_lock lock(m_lock);
        // Filling up to the busy target goes on until it is reached, even
        // as the chunks taken meanwhile lower the count again.
        bool busyFill = false;
        while (!m_stopped) {
            const auto now = std::chrono::steady_clock::now();
            const std::size_t want = std::max(target(now), busyFill ? kBusyReady : 0);
            if (m_ready.size() >= want) {
                busyFill = false;
                if (m_ready.size() >= rowmemory::kReadyChunks) m_wake.wait(lock);
                else m_wake.wait_until(lock, m_lastTake + kQuiet);
                continue;
            }
            busyFill = want == kBusyReady;
            lock.unlock();
            char* chunk = nullptr;
            try {
                chunk = mapRowChunk(true);
                for (std::size_t at = 0; at < rowmemory::kChunkSize; at += 4096) chunk[at] = 0;
            } catch (const std::bad_alloc&) {
                // No memory now: the rows' own thread maps when it needs.
            }
            lock.lock();
            if (!chunk) {
                m_wake.wait(lock);
                continue;
            }
            // A list closed meanwhile may have filled the reserve.
            if (m_ready.size() >= rowmemory::kReadyChunks) munmap(chunk, rowmemory::kChunkSize);
            else m_ready.push_back(chunk);
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::vector<char*> m_ready;
    std::thread m_thread;
    bool m_stopped = false;
    // The last take or ask to fill ahead (none yet: the first take finds
    // the lists quiet).
    std::chrono::steady_clock::time_point m_lastTake{};
};

}  // namespace

namespace rowmemory {

char* MapChunk()
{
    char* chunk = TRowChunkReserve::instance().take();
    if (!chunk) chunk = mapRowChunk(false);
    g_rowChunkBytes += kChunkSize;
    return chunk;
}

void FillAhead() { TRowChunkReserve::instance().fillAhead(); }

std::size_t ReadyChunks() { return TRowChunkReserve::instance().readyCount(); }

void UnmapChunk(char* chunk)
{
    if (!chunk) return;
    g_rowChunkBytes -= kChunkSize;
    if (!TRowChunkReserve::instance().keep(chunk)) munmap(chunk, kChunkSize);
}

}  // namespace rowmemory

// A chunk's own bookkeeping sits at its start; the slots follow.
struct TRowSlots::Chunk {
    int live = 0;
    bool listed = false;  // in m_withRoom
    void* freed = nullptr;  // freed slots, each holding the next one's address
    char* next = nullptr;   // the first slot never handed out
    char* end = nullptr;
};

namespace {
constexpr std::size_t kRowSlotAlign = 16;
constexpr std::size_t kRowChunkHeader = (sizeof(void*) * 6 + kRowSlotAlign - 1) / kRowSlotAlign * kRowSlotAlign;
}  // namespace

TRowSlots::TRowSlots(std::size_t slotSize, const char* className)
    : m_slotSize((std::max(slotSize, sizeof(void*)) + kRowSlotAlign - 1) / kRowSlotAlign * kRowSlotAlign),
      m_className(className)
{
    static_assert(sizeof(Chunk) <= kRowChunkHeader);
    if (m_className) plat::liveobjects::AddCounter(this);
}

TRowSlots::~TRowSlots()
{
    if (m_className) plat::liveobjects::RemoveCounter(this);
    // Slots still taken keep their chunks (a pool goes only at exit).
    if (m_current && m_current->live == 0) release(m_current);
}

TRowSlots::Chunk* TRowSlots::chunkOf(void* slot) const
{
    const auto at = reinterpret_cast<std::uintptr_t>(slot);
    return reinterpret_cast<Chunk*>(at - at % rowmemory::kChunkSize);
}

void TRowSlots::release(Chunk* chunk)
{
    ROW_UNPOISON(chunk, rowmemory::kChunkSize);
    rowmemory::UnmapChunk(reinterpret_cast<char*>(chunk));
    --m_chunks;
}

int TRowSlots::Live() const
{
    std::lock_guard guard(m_lock);
    return m_live;
}

void* TRowSlots::Allocate(std::size_t size)
{
    if (size > m_slotSize) throw std::bad_alloc();
    std::lock_guard guard(m_lock);
    // The object made in the slot next is counted here, not listed.
    auto handOut = [this](Chunk* c, void* slot) {
        ROW_UNPOISON(slot, m_slotSize);
        ++c->live;
        if (m_className) {
            ++m_live;
            plat::liveobjects::MadeInPool(slot);
        }
        return slot;
    };
    for (;;) {
        if (Chunk* c = m_current) {
            if (void* slot = c->freed) {
                ROW_UNPOISON(slot, m_slotSize);
                c->freed = *static_cast<void**>(slot);
                return handOut(c, slot);
            }
            if (c->next + m_slotSize <= c->end) {
                void* slot = c->next;
                c->next += m_slotSize;
                return handOut(c, slot);
            }
        }
        // The current chunk is full: one that has freed slots, or a new one.
        if (!m_withRoom.empty()) {
            m_current = m_withRoom.back();
            m_withRoom.pop_back();
            m_current->listed = false;
            continue;
        }
        char* memory = rowmemory::MapChunk();
        auto* c = new (memory) Chunk;
        c->next = memory + kRowChunkHeader;
        c->end = memory + rowmemory::kChunkSize;
        ROW_POISON(c->next, std::size_t(c->end - c->next));
        m_current = c;
        ++m_chunks;
    }
}

void TRowSlots::Free(void* slot)
{
    if (!slot) return;
    if (m_className) plat::liveobjects::BackToPool(slot);
    std::lock_guard guard(m_lock);
    Chunk* c = chunkOf(slot);
    *static_cast<void**>(slot) = c->freed;
    c->freed = slot;
    ROW_POISON(slot, m_slotSize);
    --c->live;
    if (m_className) --m_live;
    if (c == m_current) return;
    if (c->live == 0) {
        if (c->listed) m_withRoom.erase(std::find(m_withRoom.begin(), m_withRoom.end(), c));
        release(c);
    } else if (!c->listed) {
        c->listed = true;
        m_withRoom.push_back(c);
    }
}

int TRowSlots::ChunkCount() const
{
    std::lock_guard guard(m_lock);
    return m_chunks;
}
