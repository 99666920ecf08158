#include "SurfaceMemory.h"

#include "SurfacePool.h"

#include <new>

namespace {

// AddressSanitizer sees overruns only between blocks of its own heap.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool POOL_SURFACES = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool POOL_SURFACES = false;
#else
constexpr bool POOL_SURFACES = true;
#endif
#else
constexpr bool POOL_SURFACES = true;
#endif

// Never destroyed: surfaces held by other static objects may be freed after main returns.
CSurfacePool& SharedPool() {
    static CSurfacePool* pool = new CSurfacePool;
    return *pool;
}

} // namespace

void* AllocateSurfaceMemory(std::size_t bytes) {
    if (!POOL_SURFACES)
        return ::operator new(bytes);
    return SharedPool().Allocate(bytes);
}

void FreeSurfaceMemory(void* block, std::size_t bytes) noexcept {
    if (!POOL_SURFACES) {
        ::operator delete(block);
        return;
    }
    SharedPool().Free(block, bytes);
}
