#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "core/ComObject.h"
#include "core/Errors.h"
#include "data/RowMemory.h"
#include "data/ValueRows.h"
#include "support/Waiting.h"

namespace RowMemoryTestFile {

namespace {

constexpr std::size_t kSlot = 40;

// Takes slots until a second chunk opens (the last slot taken is its first);
// answers how many slots a chunk holds.
int fillFirstChunk(TRowSlots& pool, std::vector<void*>& taken)
{
    while (pool.ChunkCount() < 2) taken.push_back(pool.Allocate(kSlot));
    return int(taken.size()) - 1;
}

struct IPooledProbe : IInterface {
    ZELVO_INTERFACE(IInterface, "{5A7E0C31-0000-4000-8000-000000000001}");
    virtual int Value() = 0;
};

// An object made the usual way (listed among the live objects).
class TListedPart final : public Implements<TInterfacedObject, IPooledProbe> {
public:
    ZELVO_CLASS(TListedPart)
    int Value() override { return 1; }
};

// A row made in its class's pool; it may hold an object made the usual
// way, made in its constructor, or fail there once its root is made.
class TPooledRow final : public Implements<TInterfacedObject, IPooledProbe> {
public:
    ZELVO_ROW_SLOTS(TPooledRow)
    TPooledRow(bool withPart, bool fail) : m_part(withPart ? new TListedPart : nullptr)
    {
        if (fail) throw Exception(QStringLiteral("no row"));
    }
    ZELVO_CLASS(TPooledRow)
    int Value() override { return m_part ? 2 : 0; }

private:
    ComPtr<IPooledProbe> m_part;
};

}  // namespace

// Rows made in their class's pool count among the live objects (all and by
// class) once each, as long as they live, whatever they make as they are
// made; a row whose making fails counts no more; objects made the usual way
// meanwhile count as before.
TEST(RowMemory, RowsOfAPoolCountAmongTheLiveObjectsOnceEach)
{
    struct TCase {
        const char* name;
        bool withPart;
        int failing;  // rows whose constructor throws, made among them
    };
    const TCase cases[] = {
        {"plain rows", false, 0},
        {"rows holding a listed object", true, 0},
        {"some rows failing", false, 3},
        {"rows holding a listed object, some failing", true, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int all = plat::liveObjectCount();
        const int rowsBefore = plat::liveObjectCount(QStringLiteral("TPooledRow"));
        const int partsBefore = plat::liveObjectCount(QStringLiteral("TListedPart"));
        std::vector<ComPtr<IPooledProbe>> rows;
        // Enough to open a second chunk of the pool.
        const int count = int(rowmemory::kChunkSize / 64) + 10;
        int failed = 0;
        for (int i = 0; i < count; ++i) {
            const bool fail = i % 1000 == 999 && failed < c.failing;
            if (fail) {
                ++failed;
                EXPECT_THROW(new TPooledRow(c.withPart, true), Exception);
                continue;
            }
            rows.emplace_back(new TPooledRow(c.withPart, false));
        }
        ASSERT_EQ(failed, c.failing);
        const int made = int(rows.size());
        const int parts = c.withPart ? made : 0;
        EXPECT_EQ(plat::liveObjectCount(QStringLiteral("TPooledRow")), rowsBefore + made);
        EXPECT_EQ(plat::liveObjectCount(QStringLiteral("TListedPart")), partsBefore + parts);
        EXPECT_EQ(plat::liveObjectCount(), all + made + parts);
        // An object made the usual way after them is listed.
        ComPtr<IPooledProbe> listed(new TListedPart);
        EXPECT_EQ(plat::liveObjectCount(QStringLiteral("TListedPart")), partsBefore + parts + 1);
        listed.reset();
        rows.resize(rows.size() / 2);
        EXPECT_EQ(plat::liveObjectCount(QStringLiteral("TPooledRow")), rowsBefore + int(rows.size()));
        rows.clear();
        EXPECT_EQ(plat::liveObjectCount(QStringLiteral("TPooledRow")), rowsBefore);
        EXPECT_EQ(plat::liveObjectCount(QStringLiteral("TListedPart")), partsBefore);
        EXPECT_EQ(plat::liveObjectCount(), all);
    }
}

TEST(RowMemory, SlotsAreDistinctAlignedAndKeepWhatIsWrittenInThem)
{
    TRowSlots pool(kSlot);
    std::vector<void*> taken;
    std::set<std::uintptr_t> seen;
    // Enough for several chunks.
    const int count = int(3 * rowmemory::kChunkSize / 48) + 7;
    for (int i = 0; i < count; ++i) {
        void* slot = pool.Allocate(kSlot);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(slot) % 16, 0u);
        ASSERT_TRUE(seen.insert(reinterpret_cast<std::uintptr_t>(slot)).second) << "slot " << i << " handed out twice";
        std::memset(slot, i & 0xFF, kSlot);
        taken.push_back(slot);
    }
    EXPECT_GE(pool.ChunkCount(), 3);
    for (int i = 0; i < count; ++i) {
        const auto* bytes = static_cast<const unsigned char*>(taken[std::size_t(i)]);
        for (std::size_t b = 0; b < kSlot; ++b)
            ASSERT_EQ(bytes[b], i & 0xFF) << "slot " << i << " was overwritten by a neighbour";
    }
    for (void* slot : taken) pool.Free(slot);
    // Only the chunk slots are cut from stays.
    EXPECT_EQ(pool.ChunkCount(), 1);
    // A slot that does not fit is refused, never overruns its neighbour.
    EXPECT_THROW(pool.Allocate(64), std::bad_alloc);
}

TEST(RowMemory, AChunkGoesBackWhenItsLastSlotIsFreedAndFreedSlotsServeFirst)
{
    TRowSlots pool(kSlot);
    const std::size_t mappedBefore = RowChunkBytes();
    std::vector<void*> first;
    const int perChunk = fillFirstChunk(pool, first);
    EXPECT_EQ(RowChunkBytes(), mappedBefore + 2 * rowmemory::kChunkSize);
    void* inSecond = first.back();
    first.pop_back();

    // A freed slot of the full first chunk serves once the second is full.
    void* freedInFirst = first[std::size_t(perChunk) / 2];
    pool.Free(freedInFirst);
    std::vector<void*> second{inSecond};
    while (second.size() < std::size_t(perChunk)) second.push_back(pool.Allocate(kSlot));
    EXPECT_EQ(pool.ChunkCount(), 2);
    EXPECT_EQ(pool.Allocate(kSlot), freedInFirst);
    EXPECT_EQ(pool.ChunkCount(), 2) << "a new chunk was mapped while a freed slot waited";

    // Every slot of the second chunk (no longer the one cut from) freed: it
    // is unmapped at once.
    for (void* slot : second) pool.Free(slot);
    EXPECT_EQ(pool.ChunkCount(), 1);
    EXPECT_EQ(RowChunkBytes(), mappedBefore + rowmemory::kChunkSize);
    for (void* slot : first) pool.Free(slot);
}

TEST(RowMemory, AnArenaOfALongListCountsItsChunksAndLetsThemGo)
{
    const std::size_t mappedBefore = RowChunkBytes();
    {
        TValueArena arena;
        std::vector<char*> blocks;
        // Blocks of a long list: small ones, and one as large as a chunk.
        for (int i = 0; i < 100000; ++i) {
            char* block = arena.Allocate(std::size_t(40 + i % 50));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u);
            std::memset(block, 1, std::size_t(40 + i % 50));
            blocks.push_back(block);
        }
        char* large = arena.Allocate(rowmemory::kChunkSize + 100);
        std::memset(large, 2, rowmemory::kChunkSize + 100);
        EXPECT_GE(RowChunkBytes(), mappedBefore + 2 * rowmemory::kChunkSize);
        EXPECT_EQ(blocks[50][0], 1);
    }
    EXPECT_EQ(RowChunkBytes(), mappedBefore);
}

TEST(RowMemory, TheReserveFillsAheadBeforeAnyTakeAndKeepsWhatListsLetGo)
{
    // Asked ahead (as a log-in asks), the chunks are there before a list
    // takes its first one.
    rowmemory::FillAhead();
    auto reserveFull = [] { return rowmemory::ReadyChunks() == rowmemory::kReadyChunks; };
    ASSERT_TRUE(testsupport::holdsWithin(60, reserveFull)) << "the reserve holds " << rowmemory::ReadyChunks() << " chunks";
    // A list reads through the whole reserve and on: each chunk it takes is
    // one touched ahead while any is left.
    std::vector<char*> taken;
    for (std::size_t i = 0; i < rowmemory::kReadyChunks + 4; ++i) {
        taken.push_back(rowmemory::MapChunk());
        ASSERT_NE(taken.back(), nullptr);
        std::memset(taken.back(), 3, rowmemory::kChunkSize);
    }
    // Once the list's takes have stopped, the reserve is touched whole again.
    EXPECT_TRUE(testsupport::holdsWithin(60, reserveFull)) << "the reserve holds " << rowmemory::ReadyChunks() << " chunks";
    // The list closed: the reserve keeps no more than its own, the rest of
    // the chunks go back to the system.
    for (char* chunk : taken) rowmemory::UnmapChunk(chunk);
    EXPECT_EQ(rowmemory::ReadyChunks(), rowmemory::kReadyChunks);
    // A chunk let go while the reserve has room serves the next list. (The
    // reserve's own thread may fill the room first, if this thread is held
    // up long enough between the two: a few tries.)
    bool kept = false;
    for (int i = 0; i < 5 && !kept; ++i) {
        char* first = rowmemory::MapChunk();
        rowmemory::UnmapChunk(first);
        char* next = rowmemory::MapChunk();
        kept = next == first;
        rowmemory::UnmapChunk(next);
    }
    EXPECT_TRUE(kept) << "a chunk let go was not kept for the next list";
}

}  // namespace RowMemoryTestFile
