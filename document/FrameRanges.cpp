// Operations on a set of frames at once: duplicate, delete, move, reverse, one time for all,
// and the frame clipboard's copy and paste. Each is one step of the whole-animation history.
#include "AnimationHistoryState.h"
#include "DocumentErrors.h"
#include "PixelHelpers.h"
#include "TavimoroDoc.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <numeric>

namespace {

// The indices that name a frame, ascending and once each.
std::vector<int> ValidFrames(const std::vector<int>& frames, int count) {
    // Out-of-range indices are dropped before the sort, and std::unique then removes the
    // neighbours the sort brings together. For example {5, 2, 9, 2, -1} with count 6 keeps {5, 2,
    // 2}, sorts to {2, 2, 5} and returns {2, 5}.
    std::vector<int> valid;
    for (int i : frames)
        if (i >= 0 && i < count)
            valid.push_back(i);
    std::sort(valid.begin(), valid.end());
    valid.erase(std::unique(valid.begin(), valid.end()), valid.end());
    return valid;
}

std::string SizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

std::string ReplaceArg(std::string text, const char* arg, const std::string& value) {
    const auto at = text.find(arg);
    // Only the first occurrence of arg is replaced, and exactly two characters are overwritten,
    // which fits markers such as "%1". Text without the marker comes back unchanged.
    return at == std::string::npos ? text : text.replace(at, 2, value);
}

// Frames of a file hold at most this many.
constexpr int MAX_FRAMES = 0xFFFF;

} // namespace

// Each copy is built from the frame's bits at the document size and keeps its time. All copies go
// in as one block right after the last chosen frame. For example frames {1, 3} insert copies of 1
// and 3 at index 4, and 4 is returned. With no valid index the result is -1 and nothing changes.
int CTavimoroDoc::DuplicateFrames(const std::vector<int>& frames) {
    const std::vector<int> valid = ValidFrames(frames, GetFrameCount());
    if (valid.empty())
        return -1;
    std::vector<std::unique_ptr<CFrame>> copies;
    for (int i : valid) {
        const CFrame& frame = *m_frameList[static_cast<std::size_t>(i)];
        auto copy = std::make_unique<CFrame>(m_nWidth, m_nHeight, frame.m_bitmap.GetBits());
        copy->m_timeExposure = frame.m_timeExposure;
        copies.push_back(std::move(copy));
    }
    const int at = valid.back() + 1;
    InsertReadFrames(std::move(copies), at);
    return at;
}

void CTavimoroDoc::DeleteFrames(const std::vector<int>& frames) {
    const std::vector<int> valid = ValidFrames(frames, GetFrameCount());
    if (valid.empty())
        return;
    // The group spans both the removal and any AppendFrame below, so an emptied list and its
    // replacement frame stay together.
    CHistoryGroup group(m_history);
    CAnimationHistory::CState& history = m_history.GetState();
    history.BeforeChange();
    std::vector<std::unique_ptr<CFrame>> gone(valid.size());
    // Erasing from the highest index down keeps the lower indices still to be erased pointing at
    // the same frames. gone[k] stays paired with valid[k]; for valid {1, 3}, frame 3 goes first,
    // then frame 1.
    for (std::size_t k = valid.size(); k-- > 0;) {
        const auto at = m_frameList.begin() + valid[k];
        gone[k] = std::move(*at);
        m_frameList.erase(at);
    }
    history.RecordFramesOut(valid, std::move(gone));
    NoteContentChanged();
    // The editor always needs a frame to draw on.
    if (m_frameList.empty())
        AppendFrame();
}

namespace {

// new[i] = old[order[i]] over the whole list.
void Permute(std::vector<std::unique_ptr<CFrame>>& list, const std::vector<int>& order) {
    std::vector<std::unique_ptr<CFrame>> permuted(list.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        permuted[i] = std::move(list[static_cast<std::size_t>(order[i])]);
    list = std::move(permuted);
}

bool IsIdentity(const std::vector<int>& order) {
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] != static_cast<int>(i))
            return false;
    return true;
}

} // namespace

// gap is a position in the old list, clamped to 0..count. The new order is the unchosen frames
// before gap, then the chosen ones ascending, then the unchosen frames from gap on. For example
// count 5, frames {1, 3}, gap 5 gives order {0, 2, 4, 1, 3}, and the block starts at 3.
int CTavimoroDoc::MoveFrames(const std::vector<int>& frames, int gap) {
    const int count = GetFrameCount();
    const std::vector<int> valid = ValidFrames(frames, count);
    gap = std::clamp(gap, 0, count);
    std::vector<bool> chosen(static_cast<std::size_t>(count));
    for (int i : valid)
        chosen[static_cast<std::size_t>(i)] = true;
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < gap; ++i)
        if (!chosen[static_cast<std::size_t>(i)])
            order.push_back(i);
    // The unchosen frames before gap are counted here, and that count is where the moved block
    // begins in the new list.
    const int first = static_cast<int>(order.size());
    order.insert(order.end(), valid.begin(), valid.end());
    for (int i = gap; i < count; ++i)
        if (!chosen[static_cast<std::size_t>(i)])
            order.push_back(i);
    // An order that leaves every frame in place records nothing but still reports where the block
    // is. For example frames {1, 2} with gap 2 return 1.
    if (valid.empty() || IsIdentity(order))
        return valid.empty() ? -1 : first;
    CAnimationHistory::CState& history = m_history.GetState();
    history.BeforeChange();
    Permute(m_frameList, order);
    history.RecordOrder(order);
    NoteContentChanged();
    return first;
}

// Only the chosen positions trade frames; the rest map to themselves. For example valid {0, 2, 5}
// with 6 frames gives order {5, 1, 2, 3, 4, 0}. Fewer than two valid frames is a no-op.
void CTavimoroDoc::ReverseFrames(const std::vector<int>& frames) {
    const std::vector<int> valid = ValidFrames(frames, GetFrameCount());
    if (valid.size() < 2)
        return;
    std::vector<int> order(static_cast<std::size_t>(GetFrameCount()));
    std::iota(order.begin(), order.end(), 0);
    for (std::size_t k = 0; k < valid.size(); ++k)
        order[static_cast<std::size_t>(valid[k])] = valid[valid.size() - 1 - k];
    CAnimationHistory::CState& history = m_history.GetState();
    history.BeforeChange();
    Permute(m_frameList, order);
    history.RecordOrder(order);
    NoteContentChanged();
}

void CTavimoroDoc::SetFramesTime(const std::vector<int>& frames, int t) {
    // One group holds every SetFrameTime call, so a time set on many frames is one step.
    CHistoryGroup group(m_history);
    for (int i : ValidFrames(frames, GetFrameCount()))
        SetFrameTime(i, t);
}

// The clip records the document size with each valid frame's raw bits and time, in ascending frame
// order. If no index is valid, the list of frames is empty.
CFrameClip CTavimoroDoc::CopyFrames(const std::vector<int>& frames) const {
    CFrameClip clip;
    clip.nWidth = m_nWidth;
    clip.nHeight = m_nHeight;
    for (int i : ValidFrames(frames, GetFrameCount())) {
        const CFrame& frame = *m_frameList[static_cast<std::size_t>(i)];
        const std::uint8_t* bits = frame.m_bitmap.GetBits();
        clip.frames.push_back({{bits, bits + frame.m_bitmap.GetByteSize()}, frame.m_timeExposure});
    }
    return clip;
}

CFileResult CTavimoroDoc::PasteFrames(const CFrameClip& clip, int at) {
    if (clip.IsEmpty())
        return {};
    // Besides matching width and height, every frame's bits must be exactly Stride1(width) times
    // height bytes, so a clip whose data disagrees with its size is refused.
    const std::size_t picture = Stride1(m_nWidth) * static_cast<std::size_t>(m_nHeight);
    bool bSameSize = clip.nWidth == m_nWidth && clip.nHeight == m_nHeight;
    for (const auto& frame : clip.frames)
        bSameSize = bSameSize && frame.bits.size() == picture;
    if (!bSameSize)
        return FileFailure(EINVAL, ReplaceArg(ReplaceArg(MSG_PASTE_OTHER_SIZE, "%1",
                                                         SizeText(clip.nWidth, clip.nHeight)),
                                              "%2", SizeText(m_nWidth, m_nHeight)));
    // The count is checked before anything is allocated. With 65530 frames present, at most 5 more
    // fit.
    if (clip.frames.size() > static_cast<std::size_t>(MAX_FRAMES - GetFrameCount()))
        return FileFailure(EFBIG, MSG_PASTE_TOO_MANY);
    std::vector<std::unique_ptr<CFrame>> frames;
    // Frames are built aside, so a bad_alloc part-way returns a failure with the document
    // untouched.
    try {
        frames.reserve(clip.frames.size());
        for (const auto& frame : clip.frames) {
            frames.push_back(std::make_unique<CFrame>(m_nWidth, m_nHeight, frame.bits.data()));
            frames.back()->m_timeExposure = frame.nTime;
        }
    } catch (const std::bad_alloc&) {
        return FileFailure(ENOMEM, MSG_PASTE_NO_MEMORY);
    }
    CHistoryGroup group(m_history);
    // at is clamped, so a negative index inserts first and one past the end appends.
    InsertReadFrames(std::move(frames), std::clamp(at, 0, GetFrameCount()));
    return {};
}
