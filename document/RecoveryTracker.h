// What a recovery copy on disk holds, record by record, so that a tick copies from the
// document only the pictures the copy lacks: a 64-bit hash of each picture with its time
// exposure, and the shape of the file (size, counts, default time, memory store, path).
// A picture whose hash matches any record in the copy is taken from the copy, wherever it
// moved to; a change of picture size, or a copy that is not known, needs the whole copy.
#pragma once

#include "RecoveryUpdate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CTavimoroDoc;

enum class ERecoveryWrite {
    None,    // the copy is up to date
    InPlace, // the update's journal goes into the copy in place
    Rebuilt, // the update's copy is written anew from the old one and its snapshot
    Whole    // the copy must be written whole from a copy of the document
};

class CRecoveryTracker {
public:
    // An update in place reads at most this many pictures that moved (a frame inserted or
    // deleted before them) from the copy into its journal; more, and the copy is written anew.
    static constexpr std::size_t DEFAULT_MOVED_LIMIT = 16;

    explicit CRecoveryTracker(std::size_t movedLimit = DEFAULT_MOVED_LIMIT)
        : m_nMovedLimit(movedLimit) {}

    // Compares the document with the copy. InPlace or Rebuilt: the update made here holds
    // what the copy lacks, and the copy is taken to hold the document from now on. Whole:
    // the copy is taken to hold it only once CommitWhole is called, after the document was
    // copied.
    ERecoveryWrite Compare(CTavimoroDoc& doc, std::unique_ptr<CRecoveryUpdate>& update);
    void CommitWhole();
    // The copy is gone or its write failed: the next one is whole.
    void Forget();
    bool IsKnown() const { return m_bKnown; }

private:
    struct CFrameMark {
        std::uint64_t nHash = 0;
        int nTime = 0;
        bool operator==(const CFrameMark&) const = default;
    };
    struct CShape {
        int nWidth = 0;
        int nHeight = 0;
        int nDefaultTime = 0;
        std::vector<std::uint64_t> memory;
        std::string strPath;
        // The sound's note: whether there is one, where it is read from, start and volume.
        bool bSound = false;
        std::string strSoundPath;
        int nSoundStart = 0;
        int nSoundVolume = 0;
        bool operator==(const CShape&) const = default;
    };

    // Whether the pending document can be written without a copy of it: every picture of
    // the animation's size, every field inside the file's.
    bool IsPendingWritable(CTavimoroDoc& doc) const;
    std::unique_ptr<CRecoveryUpdate> MakeUpdate(CTavimoroDoc& doc) const;

    std::size_t m_nMovedLimit;
    bool m_bKnown = false;
    CShape m_shape;
    std::vector<CFrameMark> m_frames;
    CShape m_pendingShape;
    std::vector<CFrameMark> m_pendingFrames;
};
