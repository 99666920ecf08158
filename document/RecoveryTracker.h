// What a recovery copy holds, frame by frame, so that a tick writes only the frames changed
// since the last copy: a 64-bit hash of each picture with its time exposure, and the shape of
// the file (size, counts, default time, memory store, path). A changed shape needs the whole
// copy written again.
#pragma once

#include "RecoveryJournal.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CTavimoroDoc;

enum class ERecoveryWrite {
    None,    // the copy is up to date
    Changed, // the journal holds the changed frames
    Whole    // the copy must be written whole
};

class CRecoveryTracker {
public:
    // Compares the document with the copy. Changed: the journal made here holds the changed
    // frames, and the copy is taken to hold the document from now on. Whole: the copy is
    // taken to hold it only once CommitWhole is called, after the document was copied.
    ERecoveryWrite Compare(CTavimoroDoc& doc, std::unique_ptr<CRecoveryJournal>& journal);
    void CommitWhole();
    // The copy is gone or its write failed: the next one is whole.
    void Forget();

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
        bool operator==(const CShape&) const = default;
    };

    bool m_bKnown = false;
    CShape m_shape;
    std::vector<CFrameMark> m_frames;
    CShape m_pendingShape;
    std::vector<CFrameMark> m_pendingFrames;
};
