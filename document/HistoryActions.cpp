// How each kind of history action is taken back and forward on the document.
#include "AnimationHistoryState.h"
#include "TavimoroDoc.h"

#include <cstddef>

namespace {

using Frames = std::vector<std::unique_ptr<CFrame>>;

// The held frames back at their places, ascending, so each lands where it was.
void PutFrames(Frames& list, CHistoryAction& action) {
    for (std::size_t k = 0; k < action.indices.size(); ++k)
        list.insert(list.begin() + action.indices[k], std::move(action.frames[k]));
    action.frames.clear();
}

void TakeFrames(Frames& list, CHistoryAction& action) {
    action.frames.resize(action.indices.size());
    for (std::size_t k = action.indices.size(); k-- > 0;) {
        const auto at = list.begin() + action.indices[k];
        action.frames[k] = std::move(*at);
        list.erase(at);
    }
}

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

void XorPicture(CBitmap& bitmap, const CHistoryAction& action) {
    const std::uint8_t* change = action.xorBits.data();
    for (int y = action.nRow; y < action.nRow + action.nRows; ++y) {
        std::uint8_t* row = bitmap.GetRow(y) + action.nByte;
        for (int x = 0; x < action.nBytes; ++x)
            row[x] ^= *change++;
    }
}

} // namespace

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

std::size_t CAnimationHistory::CState::ActionBytes(const CHistoryAction& action) {
    std::size_t bytes =
        sizeof(CHistoryAction) + action.indices.size() * sizeof(int) + action.xorBits.size();
    for (const auto& frame : action.frames)
        bytes += sizeof(CFrame) + frame->m_bitmap.GetByteSize();
    for (const auto& memory : action.memory)
        bytes += sizeof(CBitmap) + memory->GetByteSize();
    return bytes;
}
