#include "SurfacePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

struct Block {
    std::uint8_t* bytes;
    std::size_t size;
    std::uint8_t mark;
};

Block Take(CSurfacePool& pool, std::size_t size, std::uint8_t mark) {
    auto* bytes = static_cast<std::uint8_t*>(pool.Allocate(size));
    std::memset(bytes, mark, size);
    return {bytes, size, mark};
}

// Every byte of a block still holds its own mark: no other block shares any of it.
bool IsIntact(const Block& block) {
    return std::all_of(block.bytes, block.bytes + block.size,
                       [&](std::uint8_t b) { return b == block.mark; });
}

} // namespace

TEST(SurfacePool, BlocksOfEverySizeKeepTheirBytesApart) {
    // Both ends of the pooled range, the sizes between classes and sizes handed elsewhere.
    const std::size_t sizes[] = {1,     100,    4095,   4096,   4097,   5120,   5121,   9600,
                                 12288, 131072, 200000, 262143, 262144, 262145, 1 << 20};
    CSurfacePool pool;
    std::vector<Block> blocks;
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round)
        for (std::size_t size : sizes)
            blocks.push_back(Take(pool, size, static_cast<std::uint8_t>(random())));
    // Free half in a shuffled order, then refill the holes with other sizes.
    std::shuffle(blocks.begin(), blocks.end(), random);
    for (std::size_t i = blocks.size() / 2; i < blocks.size(); ++i)
        pool.Free(blocks[i].bytes, blocks[i].size);
    blocks.resize(blocks.size() / 2);
    for (int round = 0; round < 20; ++round)
        for (std::size_t size : sizes)
            blocks.push_back(Take(pool, size, static_cast<std::uint8_t>(random())));

    for (const Block& block : blocks)
        EXPECT_TRUE(IsIntact(block)) << block.size << " bytes";
    for (const Block& block : blocks)
        pool.Free(block.bytes, block.size);
    EXPECT_LE(pool.GetRegionCount(), CSurfacePool::MOST_SPARE_REGIONS);
}

TEST(SurfacePool, FreedRegionsGoBackAndSparesAreReused) {
    CSurfacePool pool;
    // A document of 320 x 240 frames that spans more regions than are kept spare.
    const std::size_t regions = CSurfacePool::MOST_SPARE_REGIONS + 8;
    std::vector<Block> frames;
    for (std::size_t i = 0; i < regions * CSurfacePool::REGION_BYTES / 9600; ++i)
        frames.push_back(Take(pool, 9600, static_cast<std::uint8_t>(i)));
    EXPECT_GE(pool.GetRegionCount(), regions);
    for (const Block& frame : frames)
        pool.Free(frame.bytes, frame.size);
    EXPECT_EQ(pool.GetRegionCount(), CSurfacePool::MOST_SPARE_REGIONS);

    // The next document, of another size, starts in the spare regions.
    std::vector<Block> next;
    for (int i = 0; i < 100; ++i)
        next.push_back(Take(pool, 20000, static_cast<std::uint8_t>(i)));
    EXPECT_EQ(pool.GetRegionCount(), CSurfacePool::MOST_SPARE_REGIONS);
    for (const Block& frame : next) {
        EXPECT_TRUE(IsIntact(frame));
        pool.Free(frame.bytes, frame.size);
    }
}

TEST(SurfacePool, ThreadsShareThePool) {
    CSurfacePool pool;
    auto churn = [&pool](std::uint8_t mark, bool* intact) {
        std::vector<Block> held;
        for (int i = 0; i < 20000; ++i) {
            held.push_back(Take(pool, 4096 + 512 * (i % 8), mark));
            if (held.size() > 50) {
                *intact = *intact && IsIntact(held.front());
                pool.Free(held.front().bytes, held.front().size);
                held.erase(held.begin());
            }
        }
        for (const Block& block : held) {
            *intact = *intact && IsIntact(block);
            pool.Free(block.bytes, block.size);
        }
    };
    bool firstIntact = true, secondIntact = true;
    std::thread first(churn, std::uint8_t{0x11}, &firstIntact);
    std::thread second(churn, std::uint8_t{0xEE}, &secondIntact);
    first.join();
    second.join();
    EXPECT_TRUE(firstIntact);
    EXPECT_TRUE(secondIntact);
    EXPECT_LE(pool.GetRegionCount(), CSurfacePool::MOST_SPARE_REGIONS);
}

TEST(SurfacePool, LargeBlocksStartOnHugePagesAndAreReusedBySize) {
    CSurfacePool pool;
    const std::size_t colour = std::size_t{1024} * 1024 * 4;
    Block a = Take(pool, colour, 1);
    Block b = Take(pool, colour + 1, 2);
    for (const Block& block : {a, b}) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.bytes) % CSurfacePool::REGION_BYTES, 0u);
        EXPECT_TRUE(IsIntact(block));
    }
    // Dropped and made again at the same size, a surface takes the one just freed.
    pool.Free(a.bytes, a.size);
    Block again = Take(pool, colour, 3);
    EXPECT_EQ(again.bytes, a.bytes);
    EXPECT_TRUE(IsIntact(b));
    // Each spare goes to one block: eight freed and taken again keep their bytes apart.
    std::vector<Block> many;
    for (int i = 0; i < 8; ++i)
        many.push_back(Take(pool, colour, static_cast<std::uint8_t>(10 + i)));
    for (const Block& block : many)
        pool.Free(block.bytes, block.size);
    for (int i = 0; i < 8; ++i) {
        many[static_cast<std::size_t>(i)] = Take(pool, colour, static_cast<std::uint8_t>(20 + i));
        EXPECT_TRUE(IsIntact(again));
    }
    for (const Block& block : many) {
        EXPECT_TRUE(IsIntact(block));
        pool.Free(block.bytes, block.size);
    }
    pool.Free(again.bytes, again.size);
    pool.Free(b.bytes, b.size);
}
