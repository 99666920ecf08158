/*
 * Hands out pixel blocks from three sources chosen by size: below SMALLEST_POOLED from operator
 * new, up to LARGEST_POOLED from 2 MB regions that each serve one size class, and above that from
 * mappings of their own. A region lends freed blocks first, then carves new ones from its
 * untouched tail. Free finds a block's region by masking the block's address, because regions are
 * aligned to their size. Regions that can still lend are chained per class; a region whose last
 * block comes back is kept as a spare or unmapped. One mutex guards all lists and counters, but
 * mapping and unmapping of large blocks happen outside it.
 */
#include "SurfacePool.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace {

struct FreeBlock {
    FreeBlock* next;
};

// Maps a region aligned to its size: twice the size is asked for and the slack on either
// side given back.
void* MapRegion() {
    constexpr std::size_t size = CSurfacePool::REGION_BYTES;
    void* mapped =
        mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    // Rounds start up to the next multiple of size, e.g. start 0x7f0000123000 with size 0x200000
    // gives 0x7f0000200000; since 2 × size was mapped, aligned + size still lies inside the
    // mapping.
    const std::uintptr_t aligned = (start + size - 1) & ~(std::uintptr_t{size} - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    const std::uintptr_t end = start + 2 * size;
    // The head trim is aligned − start and this tail trim is size minus that, so together they
    // give back exactly size bytes; when start is already aligned, only the tail goes.
    if (end > aligned + size)
        munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    // Both only advice. Where the system has no huge pages, the region still comes in with
    // one call rather than a fault per page; older kernels skip that too.
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    madvise(reinterpret_cast<void*>(aligned), size, MADV_POPULATE_WRITE);
    return reinterpret_cast<void*>(aligned);
}

// Large blocks take whole pages.
std::size_t LargeLength(std::size_t bytes) {
    constexpr std::size_t page = 4096;
    // For example, 300000 bytes gives 303104 (74 pages); Free recomputes the same length from the
    // same byte count, so munmap and the spare-size match agree with the mapping.
    return (bytes + page - 1) / page * page;
}

// A mapping of length bytes starting on a region boundary, so that the system can back each
// whole 2 MB of it with one huge page; a tail short of that takes small pages only as touched.
void* MapLarge(std::size_t length) {
    constexpr std::size_t align = CSurfacePool::REGION_BYTES;
    // Guards length + align against wrapping before it is passed to mmap.
    if (length > SIZE_MAX - align)
        throw std::bad_alloc();
    void* mapped =
        mmap(nullptr, length + align, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + align - 1) & ~(std::uintptr_t{align} - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    const std::uintptr_t end = start + length + align;
    if (end > aligned + length)
        munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

} // namespace

// Sits at the start of its region; the blocks follow.
struct CSurfacePool::Region {
    Region* prev;
    Region* next;
    FreeBlock* freed;
    std::size_t sizeClass;
    std::size_t blockBytes;
    // Offset of the first block never handed out.
    std::size_t untouched;
    std::size_t live;

    // Space kept for this header before the first block; TakeRegion checks at compile time that
    // the header fits.
    static constexpr std::size_t FIRST_BLOCK = 64;

    void Reset(std::size_t cls, std::size_t bytes) {
        prev = next = nullptr;
        freed = nullptr;
        sizeClass = cls;
        blockBytes = bytes;
        untouched = FIRST_BLOCK;
        live = 0;
    }
    // A region has room while it has a freed block or while one more whole block fits before the
    // region's end.
    bool HasRoom() const { return freed != nullptr || untouched + blockBytes <= REGION_BYTES; }
    std::uint8_t* Base() { return reinterpret_cast<std::uint8_t*>(this); }
};

static_assert(CSurfacePool::REGION_BYTES >= 8 * CSurfacePool::LARGEST_POOLED,
              "a region holds several of the largest blocks");

CSurfacePool::~CSurfacePool() {
    for (std::size_t i = 0; i < m_spareLargeCount; ++i)
        munmap(m_spareLarge[i].block, m_spareLarge[i].length);
    for (std::size_t i = 0; i < m_spareCount; ++i)
        munmap(m_spares[i], REGION_BYTES);
    // Regions with room hold no live block once everything was freed, so none is left here.
}

std::size_t CSurfacePool::ClassBytes(std::size_t sizeClass) {
    // Class c is a power of two from SMALLEST_POOLED plus c mod 4 quarters of it: class 0 is 4096,
    // class 5 is 8192 + 2048 = 10240, and class 24 is 262144, which is LARGEST_POOLED and the
    // reason CLASS_COUNT is 25.
    const std::size_t doubling = SMALLEST_POOLED << (sizeClass / SIZES_PER_DOUBLING);
    return doubling + doubling / SIZES_PER_DOUBLING * (sizeClass % SIZES_PER_DOUBLING);
}

std::size_t CSurfacePool::ClassOf(std::size_t bytes) {
    std::size_t sizeClass = 0;
    // Linear search for the smallest class that fits, e.g. 5000 bytes gives class 1 (5120); bytes
    // ≤ LARGEST_POOLED bounds the result at 24.
    while (ClassBytes(sizeClass) < bytes)
        ++sizeClass;
    return sizeClass;
}

void* CSurfacePool::Allocate(std::size_t bytes) {
    if (bytes > LARGEST_POOLED)
        return AllocateLarge(bytes);
    // Reached only for sizes below SMALLEST_POOLED.
    if (!IsPooled(bytes))
        return ::operator new(bytes);
    const std::size_t sizeClass = ClassOf(bytes);
    std::lock_guard lock(m_mutex);
    Region* region = m_withRoom[sizeClass];
    if (region == nullptr) {
        region = TakeRegion(sizeClass);
        LinkWithRoom(region);
    }
    void* block;
    if (region->freed != nullptr) {
        block = region->freed;
        region->freed = region->freed->next;
    } else {
        block = region->Base() + region->untouched;
        region->untouched += region->blockBytes;
    }
    ++region->live;
    // Keeps the invariant that every region on a with-room list can lend, so the list head never
    // has to be checked again.
    if (!region->HasRoom())
        UnlinkWithRoom(region);
    return block;
}

void CSurfacePool::Free(void* block, std::size_t bytes) noexcept {
    if (block == nullptr)
        return;
    if (bytes > LARGEST_POOLED) {
        FreeLarge(block, bytes);
        return;
    }
    if (!IsPooled(bytes)) {
        ::operator delete(block);
        return;
    }
    // Correct only for blocks that Allocate took from a region, which is why bytes must equal the
    // size passed to Allocate.
    auto* region = reinterpret_cast<Region*>(reinterpret_cast<std::uintptr_t>(block) &
                                             ~(std::uintptr_t{REGION_BYTES} - 1));
    std::lock_guard lock(m_mutex);
    // Read before the push, because the push itself gives the region room; a region that had none
    // was off its list and must be linked again.
    const bool hadRoom = region->HasRoom();
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = region->freed;
    region->freed = freed;
    --region->live;
    if (region->live == 0) {
        if (hadRoom)
            UnlinkWithRoom(region);
        RetireRegion(region);
    } else if (!hadRoom) {
        LinkWithRoom(region);
    }
}

void* CSurfacePool::AllocateLarge(std::size_t bytes) {
    const std::size_t length = LargeLength(bytes);
    {
        std::lock_guard lock(m_mutex);
        for (std::size_t i = 0; i < m_spareLargeCount; ++i) {
            if (m_spareLarge[i].length == length) {
                void* block = m_spareLarge[i].block;
                m_spareLargeBytes -= length;
                // Fills the gap with the last entry; the order of spares does not matter.
                m_spareLarge[i] = m_spareLarge[--m_spareLargeCount];
                return block;
            }
        }
    }
    // Mapping happens outside the lock, so other threads are not held up by the system call.
    return MapLarge(length);
}

void CSurfacePool::FreeLarge(void* block, std::size_t bytes) noexcept {
    const std::size_t length = LargeLength(bytes);
    {
        std::lock_guard lock(m_mutex);
        // Keeps the block only while both the count and the byte total stay within their limits;
        // otherwise it is unmapped after the lock is released.
        if (m_spareLargeCount < MOST_SPARE_LARGE &&
            m_spareLargeBytes + length <= MOST_SPARE_LARGE_BYTES) {
            m_spareLarge[m_spareLargeCount++] = {block, length};
            m_spareLargeBytes += length;
            return;
        }
    }
    munmap(block, length);
}

std::size_t CSurfacePool::GetRegionCount() const {
    std::lock_guard lock(m_mutex);
    return m_regionCount;
}

CSurfacePool::Region* CSurfacePool::TakeRegion(std::size_t sizeClass) {
    static_assert(sizeof(Region) <= Region::FIRST_BLOCK);
    Region* region;
    if (m_spareCount > 0) {
        // A spare region may have served any class before; Reset discards its old free list and
        // resizes it for the new class.
        region = m_spares[--m_spareCount];
    } else {
        region = static_cast<Region*>(MapRegion());
        // Counts mapped regions, spares included, and falls only when RetireRegion unmaps one.
        ++m_regionCount;
    }
    region->Reset(sizeClass, ClassBytes(sizeClass));
    return region;
}

void CSurfacePool::RetireRegion(Region* region) noexcept {
    // Runs under the lock held by Free.
    if (m_spareCount < MOST_SPARE_REGIONS) {
        m_spares[m_spareCount++] = region;
        return;
    }
    munmap(region, REGION_BYTES);
    --m_regionCount;
}

void CSurfacePool::LinkWithRoom(Region* region) noexcept {
    Region*& head = m_withRoom[region->sizeClass];
    region->prev = nullptr;
    region->next = head;
    if (head != nullptr)
        head->prev = region;
    head = region;
}

void CSurfacePool::UnlinkWithRoom(Region* region) noexcept {
    // A region with no previous entry is the head of its class's list.
    if (region->prev != nullptr)
        region->prev->next = region->next;
    else
        m_withRoom[region->sizeClass] = region->next;
    if (region->next != nullptr)
        region->next->prev = region->prev;
    region->prev = region->next = nullptr;
}
