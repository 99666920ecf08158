// Memory for the pixels of surfaces.
//
// A document's frames come and go by the thousand, all of one size. Taken one by one from the
// C heap, each new frame's pages fault in 4 KB at a time, and on a virtual machine that costs
// more than reading the frame. Surfaces of a few KB to a few hundred KB are carved out of
// large regions instead (SurfacePool.h), so filling a new document's frames faults once per
// region.
#pragma once

#include <cstddef>

// Blocks for surfaces; throws std::bad_alloc when the system has no memory left. Blocks
// outside the pooled sizes, and every block in sanitised builds (so that overruns stay
// visible), come from operator new. Free with the same byte count.
void* AllocateSurfaceMemory(std::size_t bytes);
void FreeSurfaceMemory(void* block, std::size_t bytes) noexcept;
