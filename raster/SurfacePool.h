// Blocks of a few KB to a few hundred KB, carved out of 2 MB regions the system is asked to
// back with huge pages. Each region serves one block size; a region whose blocks are all freed
// is kept for the next blocks or given back. Larger blocks (colour surfaces) are mappings of
// their own, also huge-page aligned: taken page by page, a 1024 x 1024 colour surface costs a
// thousand faults, which on a virtual machine is most of the editor's start.
#pragma once

#include <array>
#include <cstddef>
#include <mutex>

// Safe to use from several threads.
class CSurfacePool {
public:
    // Regions are this large and aligned to their size, which finds a block's region.
    static constexpr std::size_t REGION_BYTES = std::size_t{2} << 20;
    // Pooled block sizes; smaller ones go to operator new, larger ones are mapped.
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

    // Freed large blocks kept for the next of the same size (a drag makes and drops the same
    // surfaces over and over), at most this many and this many bytes in all.
    static constexpr std::size_t MOST_SPARE_LARGE = 4;
    static constexpr std::size_t MOST_SPARE_LARGE_BYTES = std::size_t{16} << 20;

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
    void* AllocateLarge(std::size_t bytes);
    void FreeLarge(void* block, std::size_t bytes) noexcept;

    struct LargeBlock {
        void* block;
        std::size_t length;
    };

    mutable std::mutex m_mutex;
    // Per size class, the regions that can still hand out a block.
    std::array<Region*, CLASS_COUNT> m_withRoom{};
    std::array<Region*, MOST_SPARE_REGIONS> m_spares{};
    std::size_t m_spareCount = 0;
    std::array<LargeBlock, MOST_SPARE_LARGE> m_spareLarge{};
    std::size_t m_spareLargeCount = 0;
    std::size_t m_spareLargeBytes = 0;
    std::size_t m_regionCount = 0;
};
