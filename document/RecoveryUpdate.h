// One tick's update of a recovery copy, made by the tracker on the interface thread and written
// by the store in the background. It holds only the pictures that the copy on disk lacks (the
// snapshot); every other picture is taken from the copy itself, where the tracker knows it to
// be. Either the copy is updated in place through a journal (frames changed, added or taken
// away at the end, a new default time or memory store), or, when records move (a frame
// inserted, deleted or moved in the middle), a new copy is written beside it, from the old
// copy's records and the snapshot, and renamed over it.
#pragma once

#include "RecoveryJournal.h"
#include "SoundTrack.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSafeFileWriter;

// A record of the new copy: a frame with its time, or a memory entry.
struct CRecoveryRecord {
    static constexpr int MEMORY = -1;
    int nTime = MEMORY;
    bool bFromCopy = false;
    std::uint64_t nFrom = 0;  // the picture's offset in the old copy, when taken from it
    std::size_t nPicture = 0; // else its index in the snapshot
    std::uint64_t nHash = 0;
};

struct CRecoveryUpdate {
    CTvmLayout m_old;
    CTvmLayout m_new;
    // The bytes of a picture as the document holds it (the first bytes of its record's
    // picture, the rest zeros): what the hash covers.
    std::size_t m_nHashedSize = 0;
    // The path file's new text, when it changed.
    bool m_bPathChanged = false;
    std::string m_strPath;
    // The sound's note (where it is read from, its start and volume), when it changed; null
    // for none. Its bytes are not copied.
    bool m_bSoundChanged = false;
    std::unique_ptr<CSoundTrack> m_pSound;

    bool m_bRebuilt = false;
    // In place: the bytes bound for the copy, those from the copy itself still to be read.
    std::unique_ptr<CRecoveryJournal> m_pJournal;
    // Rebuilt: the new file's header, then its records in order, frames then memory.
    std::vector<std::uint8_t> m_header;
    std::vector<CRecoveryRecord> m_records;
    std::vector<std::vector<std::uint8_t>> m_pictures; // m_nHashedSize bytes each

    // Bytes of pictures copied from the document, the memory the tick holds on top of the
    // document until written; and how many pictures.
    std::size_t m_nSnapshotBytes = 0;
    int m_nSnapshotPictures = 0;

    // Whether the copy's file is touched at all (a new path alone is not).
    bool TouchesCopy() const {
        return m_bRebuilt || (m_pJournal && m_pJournal->GetRecordCount() > 0);
    }
};

// Writes the rebuilt copy into the writer: its header, then each record with its picture
// read from the old copy (checked against its hash) or taken from the snapshot. False when
// the old copy does not hold what the update expects or the writer failed.
bool WriteRebuiltCopy(const CRecoveryUpdate& update, int oldCopy, CSafeFileWriter& writer);
