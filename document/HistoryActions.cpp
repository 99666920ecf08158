// How each kind of history action is taken back and forward on the document.
#include "AnimationHistoryState.h"
#include "TavimoroDoc.h"

#include <cstddef>

namespace {

using Frames = std::vector<std::unique_ptr<CFrame>>;

// The held frames back at their places, ascending, so each lands where it was.
void PutFrames(Frames& list, CHistoryAction& action) {
    // Each index already counts the frames inserted before it. For A, C, E with B at 1 and D at 3,
    // the list becomes A, B, C, E, then A, B, C, D, E. The action then holds no frames while they
    // are in the list, which Fits checks.
    for (std::size_t k = 0; k < action.indices.size(); ++k)
        list.insert(list.begin() + action.indices[k], std::move(action.frames[k]));
    action.frames.clear();
}

// Frames are taken from the highest index down, so lower indices stay valid, and frames[k] pairs
// with indices[k].
void TakeFrames(Frames& list, CHistoryAction& action) {
    action.frames.resize(action.indices.size());
    for (std::size_t k = action.indices.size(); k-- > 0;) {
        const auto at = list.begin() + action.indices[k];
        action.frames[k] = std::move(*at);
        list.erase(at);
    }
}

// Only the span of indices.size() frames from nFirst moves. Forward, slot i gets old slot
// indices[i]; backward, slot indices[i] gets slot i, which is the inverse. With indices {2, 0, 1},
// A B C becomes C A B and back again.
void Permute(Frames& list, const CHistoryAction& action, bool bForward) {
    const std::size_t count = action.indices.size();
    const auto first = list.begin() + action.nFirst;
    Frames span(std::make_move_iterator(first),
                std::make_move_iterator(first + static_cast<std::ptrdiff_t>(count)));
    for (std::size_t i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(action.indices[i]);
        if (bForward)
            first[static_cast<std::ptrdiff_t>(i)] = std::move(span[k]);
        else
            first[static_cast<std::ptrdiff_t>(k)] = std::move(span[i]);
    }
}

// XOR with the stored rows and bytes applied twice restores the picture, so one call serves both
// directions and Apply ignores bForward here.
void XorPicture(CBitmap& bitmap, const CHistoryAction& action) {
    const std::uint8_t* change = action.xorBits.data();
    for (int y = action.nRow; y < action.nRow + action.nRows; ++y) {
        std::uint8_t* row = bitmap.GetRow(y) + action.nByte;
        for (int x = 0; x < action.nBytes; ++x)
            row[x] ^= *change++;
    }
}

} // namespace

// Apply returns the first frame index touched, or -1 for the default time and the memory store. A
// framesIn forward and a framesOut backward both put frames back.
int CAnimationHistory::CState::Apply(CTavimoroDoc& doc, CHistoryAction& action, bool bForward) {
    using Kind = CHistoryAction::Kind;
    Frames& list = doc.m_frameList;
    switch (action.kind) {
    case Kind::framesIn:
    case Kind::framesOut:
        if (bForward == (action.kind == Kind::framesIn))
            PutFrames(list, action);
        else
            TakeFrames(list, action);
        return action.indices.front();
    case Kind::order:
        Permute(list, action, bForward);
        return action.nFirst;
    case Kind::picture:
        XorPicture(list[static_cast<std::size_t>(action.nFirst)]->m_bitmap, action);
        return action.nFirst;
    case Kind::time:
        list[static_cast<std::size_t>(action.nFirst)]->m_timeExposure =
            bForward ? action.nAfter : action.nBefore;
        return action.nFirst;
    case Kind::defaultTime:
        doc.m_nDefaultTime = bForward ? action.nAfter : action.nBefore;
        return -1;
    case Kind::memoryIn:
    case Kind::memoryOut: {
        auto& store = doc.m_memoryList;
        const auto at = store.begin() + action.nFirst;
        // Putting moves the held bitmaps into the store and empties the action. Taking moves
        // nCount bitmaps from nFirst back into the action.
        if (bForward == (action.kind == Kind::memoryIn)) {
            store.insert(at, std::make_move_iterator(action.memory.begin()),
                         std::make_move_iterator(action.memory.end()));
            action.memory.clear();
        } else {
            action.memory.assign(std::make_move_iterator(at),
                                 std::make_move_iterator(at + action.nCount));
            store.erase(at, at + action.nCount);
        }
        return -1;
    }
    }
    return -1;
}

// Fits checks that the action lands inside the current document. A put needs one held frame per
// index, and its highest index must fit after insertion; for 4 frames and 2 to put, that index is
// at most 5. A take needs no held frames and an existing highest index.
bool CAnimationHistory::CState::Fits(const CTavimoroDoc& doc, const CHistoryAction& action,
                                     bool bForward) {
    using Kind = CHistoryAction::Kind;
    const std::size_t count = doc.m_frameList.size();
    const auto frame = static_cast<std::size_t>(action.nFirst);
    switch (action.kind) {
    case Kind::framesIn:
    case Kind::framesOut: {
        const bool bPut = bForward == (action.kind == Kind::framesIn);
        const std::size_t n = action.indices.size();
        const auto last = static_cast<std::size_t>(action.indices.back());
        return bPut ? action.frames.size() == n && last < count + n
                    : action.frames.empty() && last < count;
    }
    case Kind::order:
        return action.nFirst >= 0 && frame + action.indices.size() <= count;
    case Kind::picture: {
        if (action.nFirst < 0 || frame >= count)
            return false;
        const CBitmap& bitmap = doc.m_frameList[frame]->m_bitmap;
        return action.nRow + action.nRows <= bitmap.GetHeight() &&
               action.nByte + action.nBytes <= bitmap.GetStride();
    }
    case Kind::time:
        return action.nFirst >= 0 && frame < count;
    case Kind::defaultTime:
        return true;
    case Kind::memoryIn:
    case Kind::memoryOut: {
        const std::size_t store = doc.m_memoryList.size();
        const bool bPut = bForward == (action.kind == Kind::memoryIn);
        return action.nFirst >= 0 &&
               (bPut ? frame <= store : frame + static_cast<std::size_t>(action.nCount) <= store);
    }
    }
    return false;
}

// The size counts the action itself, its indices and XOR bits, and any bitmaps it holds. Frames
// and memory are held only while out of the document, so the figure changes as the action is
// applied.
std::size_t CAnimationHistory::CState::ActionBytes(const CHistoryAction& action) {
    std::size_t bytes =
        sizeof(CHistoryAction) + action.indices.size() * sizeof(int) + action.xorBits.size();
    for (const auto& frame : action.frames)
        bytes += sizeof(CFrame) + frame->m_bitmap.GetByteSize();
    for (const auto& memory : action.memory)
        bytes += sizeof(CBitmap) + memory->GetByteSize();
    return bytes;
}
