// Frames of an animation coded on several threads at once and taken back in order: the
// reading or writing of the file stays on the calling thread, only the independent work of
// each frame (its LZW stream) goes to the workers.
#pragma once

#include <cstddef>
#include <functional>

// Threads worth starting for frame work: the cores this process may run on, at least 1.
int GetFrameWorkerCount();

// Each item goes through three steps: prepare (calling thread, in order), work (any worker)
// and finish (calling thread, in order). At most window items are between prepare and
// finish; slot, below window, names the item's place among them, so per-item buffers can be
// kept by slot and reused. workers counts the threads that work, the calling thread among
// them: rather than wait for the next item to finish it works on one not yet taken.
// worker, below workers, names the thread that works on an item (0 is the calling thread),
// for per-thread state such as a codec's tables.
//
// prepare returning false ends the input: the items prepared before it are still worked
// and finished. finish returning false stops at once: nothing more is finished and the
// function returns false. An exception from any step stops the workers, waits for them and
// leaves to the caller; a worker's comes out when its item's turn to finish comes, so an
// earlier item's failure always wins, as it would one item at a time.
//
// With workers of 1 or less everything runs on the calling thread, one item at a time,
// with no thread started.
struct CFrameSteps {
    std::function<bool(std::size_t index, std::size_t slot)> m_prepare;
    std::function<void(std::size_t slot, int worker)> m_work;
    std::function<bool(std::size_t index, std::size_t slot)> m_finish;
};

// count items through the steps; false when finish stopped them.
bool RunFramesInOrder(std::size_t count, int workers, std::size_t window, const CFrameSteps& steps);
