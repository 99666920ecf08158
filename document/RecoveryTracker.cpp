// Finding the pictures a recovery copy lacks by comparing hashes of the pictures, and where
// in the copy the others already are.
#include "RecoveryTracker.h"

#include "PixelHelpers.h"
#include "RecoveryHash.h"
#include "TavimoroDoc.h"
#include "TvmFormat.h"

#include <cstring>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr int MAX_FIELD = 0xFFFF;

std::uint64_t HashOf(const CBitmap& bitmap) {
    return HashRecoveryPicture(bitmap.GetBits(), bitmap.GetByteSize());
}

bool Fits(long long value) {
    return value >= 0 && value <= MAX_FIELD;
}

// The file's header as a save writes it: the counted magic, then five words.
std::vector<std::uint8_t> HeaderOf(const CTvmLayout& layout, int width, int height,
                                   int defaultTime) {
    const std::string magic = TVM_MAGIC[3];
    std::vector<std::uint8_t> header;
    header.push_back(static_cast<std::uint8_t>(magic.size()));
    header.insert(header.end(), magic.begin(), magic.end());
    for (const std::uint64_t word :
         {layout.nFrames, static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height),
          static_cast<std::uint64_t>(defaultTime), layout.nMemory}) {
        header.push_back(static_cast<std::uint8_t>(word));
        header.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    return header;
}

// The length dword of a record, and a frame's time word before it.
std::vector<std::uint8_t> RecordHeadOf(int time, std::uint64_t pictureSize) {
    std::vector<std::uint8_t> head;
    if (time != CRecoveryRecord::MEMORY) {
        head.push_back(static_cast<std::uint8_t>(time));
        head.push_back(static_cast<std::uint8_t>(time >> 8));
    }
    for (int i = 0; i < 4; ++i)
        head.push_back(static_cast<std::uint8_t>(pictureSize >> (8 * i)));
    return head;
}

} // namespace

bool CRecoveryTracker::IsPendingWritable(CTavimoroDoc& doc) const {
    const CShape& shape = m_pendingShape;
    if (!Fits(shape.nWidth) || !Fits(shape.nHeight) || !Fits(shape.nDefaultTime) ||
        !Fits(static_cast<long long>(m_pendingFrames.size())) ||
        !Fits(static_cast<long long>(shape.memory.size())) ||
        FrameByteSize(shape.nWidth, shape.nHeight) > std::numeric_limits<std::uint32_t>::max())
        return false;
    // A time the file cannot hold is refused by the whole write, with the reason.
    for (const CFrameMark& mark : m_pendingFrames)
        if (!Fits(mark.nTime))
            return false;
    // Pictures are taken by their bytes: each must be as long as the animation's.
    const std::size_t bytes = Stride1(shape.nWidth) * static_cast<std::size_t>(shape.nHeight);
    auto isPlain = [&](const CBitmap& bitmap) {
        return bitmap.IsMonochrome() && bitmap.GetByteSize() == bytes;
    };
    for (int i = 0; i < doc.GetFrameCount(); ++i)
        if (!isPlain(*doc.GetFrameBitmap(i)))
            return false;
    for (const auto& memory : doc.GetMemoryList())
        if (!isPlain(*memory))
            return false;
    return true;
}

ERecoveryWrite CRecoveryTracker::Compare(CTavimoroDoc& doc,
                                         std::unique_ptr<CRecoveryUpdate>& update) {
    update.reset();
    const CSize size = doc.GetAnimSize();
    m_pendingShape.nWidth = size.cx;
    m_pendingShape.nHeight = size.cy;
    m_pendingShape.nDefaultTime = doc.GetDefaultTime();
    m_pendingShape.strPath = doc.GetPathName();
    const CSoundTrack* sound = doc.GetSound();
    m_pendingShape.bSound = sound != nullptr;
    m_pendingShape.strSoundPath = sound ? sound->m_strSourcePath : std::string();
    m_pendingShape.nSoundStart = sound ? sound->m_nStartFrame : 0;
    m_pendingShape.nSoundVolume = sound ? sound->m_nVolume : 0;
    m_pendingShape.memory.clear();
    for (const auto& memory : doc.GetMemoryList())
        m_pendingShape.memory.push_back(HashOf(*memory));
    const int frames = doc.GetFrameCount();
    m_pendingFrames.resize(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        m_pendingFrames[static_cast<std::size_t>(i)] = {HashOf(*doc.GetFrameBitmap(i)),
                                                        doc.GetFrameTime(i)};
    // Another picture size changes every record: nothing of the copy is worth keeping.
    if (!m_bKnown || m_pendingShape.nWidth != m_shape.nWidth ||
        m_pendingShape.nHeight != m_shape.nHeight || !IsPendingWritable(doc))
        return ERecoveryWrite::Whole;
    if (m_pendingShape == m_shape && m_pendingFrames == m_frames)
        return ERecoveryWrite::None;
    update = MakeUpdate(doc);
    m_shape = m_pendingShape;
    m_frames = m_pendingFrames;
    return update->m_bRebuilt ? ERecoveryWrite::Rebuilt : ERecoveryWrite::InPlace;
}

std::unique_ptr<CRecoveryUpdate> CRecoveryTracker::MakeUpdate(CTavimoroDoc& doc) const {
    auto update = std::make_unique<CRecoveryUpdate>();
    const int width = m_pendingShape.nWidth, height = m_pendingShape.nHeight;
    const CTvmLayout& from = update->m_old =
        CTvmLayout::Of(width, height, m_frames.size(), m_shape.memory.size());
    const CTvmLayout& to = update->m_new =
        CTvmLayout::Of(width, height, m_pendingFrames.size(), m_pendingShape.memory.size());
    update->m_nHashedSize = Stride1(width) * static_cast<std::size_t>(height);
    if (m_pendingShape.strPath != m_shape.strPath) {
        update->m_bPathChanged = true;
        update->m_strPath = m_pendingShape.strPath;
    }
    if (const CShape& s = m_pendingShape;
        s.bSound != m_shape.bSound || s.strSoundPath != m_shape.strSoundPath ||
        s.nSoundStart != m_shape.nSoundStart || s.nSoundVolume != m_shape.nSoundVolume) {
        update->m_bSoundChanged = true;
        if (s.bSound) {
            update->m_pSound = std::make_unique<CSoundTrack>();
            update->m_pSound->m_strSourcePath = s.strSoundPath;
            update->m_pSound->m_nStartFrame = s.nSoundStart;
            update->m_pSound->m_nVolume = s.nSoundVolume;
        }
    }

    // Where each picture of the copy is.
    std::unordered_map<std::uint64_t, std::uint64_t> inCopy;
    for (std::size_t i = 0; i < m_frames.size(); ++i)
        inCopy.emplace(m_frames[i].nHash, from.FrameOffset(i) + 6);
    for (std::size_t i = 0; i < m_shape.memory.size(); ++i)
        inCopy.emplace(m_shape.memory[i], from.MemoryOffset(i) + 4);

    // The pictures the document still holds: a record of the copy whose picture is among them
    // but elsewhere has moved (a frame inserted or deleted before it), one whose picture is
    // gone was changed.
    std::unordered_set<std::uint64_t> held;
    for (const CFrameMark& mark : m_pendingFrames)
        held.insert(mark.nHash);
    held.insert(m_pendingShape.memory.begin(), m_pendingShape.memory.end());

    // Each record of the new copy: still where it was, moved within the copy, changed to a
    // picture the copy holds, or new.
    struct CPlace {
        CRecoveryRecord record;
        std::uint64_t nOffset = 0; // in the new copy
        bool bKept = false;
        bool bTimeChanged = false;
        const CBitmap* pPicture = nullptr;
    };
    std::vector<CPlace> places;
    std::size_t moved = 0;
    auto place = [&](std::uint64_t hash, int time, std::uint64_t offset, const CFrameMark* old,
                     bool shifted, const CBitmap* picture) {
        CPlace p;
        p.record.nTime = time;
        p.record.nHash = hash;
        p.nOffset = offset;
        p.pPicture = picture;
        p.bKept = old && old->nHash == hash;
        p.bTimeChanged = p.bKept && old->nTime != time;
        if (const auto it = inCopy.find(hash); it != inCopy.end()) {
            p.record.bFromCopy = true;
            p.record.nFrom = it->second;
            moved += !p.bKept && (shifted || (old && held.count(old->nHash)));
        }
        places.push_back(p);
    };
    for (std::size_t i = 0; i < m_pendingFrames.size(); ++i)
        place(m_pendingFrames[i].nHash, m_pendingFrames[i].nTime, to.FrameOffset(i),
              i < m_frames.size() ? &m_frames[i] : nullptr, false,
              doc.GetFrameBitmap(static_cast<int>(i)));
    // Memory records stay where they were only while the frames before them keep their count.
    const bool memoryStays = from.nFrames == to.nFrames;
    for (std::size_t i = 0; i < m_pendingShape.memory.size(); ++i) {
        const CFrameMark old{i < m_shape.memory.size() ? m_shape.memory[i] : 0,
                             CRecoveryRecord::MEMORY};
        place(m_pendingShape.memory[i], CRecoveryRecord::MEMORY, to.MemoryOffset(i),
              memoryStays && i < m_shape.memory.size() ? &old : nullptr, !memoryStays,
              doc.GetMemoryList()[i].get());
    }

    const std::vector<std::uint8_t> header =
        HeaderOf(to, width, height, m_pendingShape.nDefaultTime);
    const std::uint64_t pictureSize = to.PictureSize();
    update->m_bRebuilt = moved > m_nMovedLimit;
    if (update->m_bRebuilt) {
        // Every record written anew; the document gives only the pictures the copy lacks,
        // each once.
        update->m_header = header;
        std::unordered_map<std::uint64_t, std::size_t> taken;
        for (CPlace& p : places) {
            if (!p.record.bFromCopy) {
                const auto [it, fresh] = taken.emplace(p.record.nHash, update->m_pictures.size());
                if (fresh) {
                    const std::uint8_t* bits = p.pPicture->GetBits();
                    update->m_pictures.emplace_back(bits, bits + update->m_nHashedSize);
                    update->m_nSnapshotBytes += update->m_nHashedSize;
                    ++update->m_nSnapshotPictures;
                }
                p.record.nPicture = it->second;
            }
            update->m_records.push_back(p.record);
        }
        return update;
    }

    // In place: only what differs, the header when a count or the default time changed.
    auto journal = std::make_unique<CRecoveryJournal>(from.FileLength(), to.FileLength());
    if (from.nFrames != to.nFrames || from.nMemory != to.nMemory ||
        m_shape.nDefaultTime != m_pendingShape.nDefaultTime)
        journal->AddBytes(0, header.data(), header.size());
    for (const CPlace& p : places) {
        const std::vector<std::uint8_t> head = RecordHeadOf(p.record.nTime, pictureSize);
        if (p.bKept) {
            if (p.bTimeChanged)
                journal->AddBytes(p.nOffset, head.data(), 2);
            continue;
        }
        journal->AddBytes(p.nOffset, head.data(), head.size());
        const std::uint64_t at = p.nOffset + head.size();
        if (p.record.bFromCopy) {
            journal->AddFromCopy(at, p.record.nFrom, static_cast<std::size_t>(pictureSize),
                                 update->m_nHashedSize, p.record.nHash);
        } else {
            journal->AddPicture(at, *p.pPicture, static_cast<std::size_t>(pictureSize));
            update->m_nSnapshotBytes += update->m_nHashedSize;
            ++update->m_nSnapshotPictures;
        }
    }
    update->m_pJournal = std::move(journal);
    return update;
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
