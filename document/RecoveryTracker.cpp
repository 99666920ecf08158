// Finding the frames a recovery copy lacks by comparing hashes of the pictures.
#include "RecoveryTracker.h"

#include "TavimoroDoc.h"

#include <cstring>
#include <functional>
#include <string_view>

namespace {

constexpr std::uint64_t PRIME1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t PRIME2 = 0xC2B2AE3D27D4EB4FULL;

std::uint64_t Round(std::uint64_t acc, std::uint64_t input) {
    acc += input * PRIME2;
    acc = (acc << 31) | (acc >> 33);
    return acc * PRIME1;
}

// The round of XXH64 on four independent lanes, which keeps up with memory where the standard
// library's byte hash takes 21 ms for a thousand 1024 × 1024 frames (the bench). Whole
// pictures only: the bytes are a multiple of 32 in every frame but the smallest, whose tail
// goes through std::hash.
std::uint64_t HashOf(const CBitmap& bitmap) {
    const std::uint8_t* bits = bitmap.GetBits();
    const std::size_t size = bitmap.GetByteSize();
    const std::size_t whole = size / 32 * 32;
    std::uint64_t lane[4] = {PRIME1 + PRIME2, PRIME2, 0, 0 - PRIME1};
    for (std::size_t at = 0; at < whole; at += 32)
        for (int i = 0; i < 4; ++i) {
            std::uint64_t word;
            std::memcpy(&word, bits + at + 8 * static_cast<std::size_t>(i), sizeof word);
            lane[i] = Round(lane[i], word);
        }
    std::uint64_t hash = std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(bits + whole), size - whole));
    for (const std::uint64_t value : lane)
        hash = Round(hash ^ Round(0, value), size) * PRIME1;
    return hash;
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
