// Blocks of a few KB to a few hundred KB, carved out of 2 MB regions the system is asked to
// back with huge pages. Each region serves one block size; a region whose blocks are all freed
// is kept for the next blocks or given back.
#pragma once

#include <array>
#include <cstddef>
#include <mutex>

// Safe to use from several threads.
class CSurfacePool {
public:
    // Regions are this large and aligned to their size, which finds a block's region.
    static constexpr std::size_t REGION_BYTES = std::size_t{2} << 20;
    // Pooled block sizes; smaller and larger ones go to operator new.
    static constexpr std::size_t SMALLEST_POOLED = 4096;
    static constexpr std::size_t LARGEST_POOLED = 256 * 1024;
    // Regions whose blocks were all freed are kept, up to this many (64 MB), for the next
    // blocks of any size; the rest go back to the system. Closing a document and opening the
    // next then costs no new memory from the system.
    static constexpr std::size_t MOST_SPARE_REGIONS = 32;

    CSurfacePool() = default;
    // Every block must have been freed.
    ~CSurfacePool();
    CSurfacePool(const CSurfacePool&) = delete;
    CSurfacePool& operator=(const CSurfacePool&) = delete;

    void* Allocate(std::size_t bytes);
    void Free(void* block, std::size_t bytes) noexcept;

    // Regions mapped now, spare ones included.
    std::size_t GetRegionCount() const;

    static bool IsPooled(std::size_t bytes) {
        return bytes >= SMALLEST_POOLED && bytes <= LARGEST_POOLED;
    }

private:
    struct Region;
    // Four block sizes to each doubling, so a block wastes at most a fifth of itself.
    static constexpr std::size_t SIZES_PER_DOUBLING = 4;
    static constexpr std::size_t CLASS_COUNT = 6 * SIZES_PER_DOUBLING + 1;

    static std::size_t ClassOf(std::size_t bytes);
    static std::size_t ClassBytes(std::size_t sizeClass);
    Region* TakeRegion(std::size_t sizeClass);
    void RetireRegion(Region* region) noexcept;
    void LinkWithRoom(Region* region) noexcept;
    void UnlinkWithRoom(Region* region) noexcept;

    mutable std::mutex m_mutex;
    // Per size class, the regions that can still hand out a block.
    std::array<Region*, CLASS_COUNT> m_withRoom{};
    std::array<Region*, MOST_SPARE_REGIONS> m_spares{};
    std::size_t m_spareCount = 0;
    std::size_t m_regionCount = 0;
};
