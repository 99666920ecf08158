// Finding the frames a recovery copy lacks by comparing hashes of the pictures.
#include "RecoveryTracker.h"

#include "TavimoroDoc.h"

#include <functional>
#include <string_view>

namespace {

std::uint64_t HashOf(const CBitmap& bitmap) {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(bitmap.GetBits()), bitmap.GetByteSize()));
}

} // namespace

ERecoveryWrite CRecoveryTracker::Compare(CTavimoroDoc& doc,
                                         std::unique_ptr<CRecoveryJournal>& journal) {
    const CSize size = doc.GetAnimSize();
    m_pendingShape.nWidth = size.cx;
    m_pendingShape.nHeight = size.cy;
    m_pendingShape.nDefaultTime = doc.GetDefaultTime();
    m_pendingShape.strPath = doc.GetPathName();
    m_pendingShape.memory.clear();
    for (const auto& memory : doc.GetMemoryList())
        m_pendingShape.memory.push_back(HashOf(*memory));
    const int frames = doc.GetFrameCount();
    m_pendingFrames.resize(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        m_pendingFrames[static_cast<std::size_t>(i)] = {HashOf(*doc.GetFrameBitmap(i)),
                                                        doc.GetFrameTime(i)};
    if (!m_bKnown || !(m_pendingShape == m_shape) || m_pendingFrames.size() != m_frames.size())
        return ERecoveryWrite::Whole;
    // A time the file cannot hold is refused by the whole write, with the reason.
    for (const CFrameMark& mark : m_pendingFrames)
        if (mark.nTime < 0 || mark.nTime > 0xFFFF)
            return ERecoveryWrite::Whole;

    journal.reset();
    for (int i = 0; i < frames; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (m_pendingFrames[at] == m_frames[at])
            continue;
        if (!journal)
            journal = std::make_unique<CRecoveryJournal>(
                CTvmLayout::Of(size.cx, size.cy, m_frames.size(), m_shape.memory.size()));
        journal->AddFrame(at, *doc.GetFrameBitmap(i), doc.GetFrameTime(i));
        m_frames[at] = m_pendingFrames[at];
    }
    return journal ? ERecoveryWrite::Changed : ERecoveryWrite::None;
}

void CRecoveryTracker::CommitWhole() {
    m_shape = m_pendingShape;
    m_frames = m_pendingFrames;
    m_bKnown = true;
}

void CRecoveryTracker::Forget() {
    m_bKnown = false;
    m_frames.clear();
}
