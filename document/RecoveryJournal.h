// The lean update of a recovery copy. A copy is an ordinary version-003 animation file, whose
// records of one animation all have one size, so frame i sits at a known offset and can be
// rewritten in place. Changed frame records go to a journal first (checksummed and synced),
// then into the copy, then the journal goes: a kill at any moment leaves either a torn journal
// beside the untouched copy, or a whole one that the next start replays.
#pragma once

#include "SafeFileWriter.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

class CBitmap;

// Where the records of an animation of that shape sit in its version-003 file.
struct CTvmLayout {
    std::uint64_t nHeader = 0;
    std::uint64_t nFrameRecord = 0; // time word, length dword, the picture
    std::uint64_t nMemoryRecord = 0;
    std::uint64_t nFrames = 0;
    std::uint64_t nMemory = 0;

    static CTvmLayout Of(int width, int height, std::size_t frames, std::size_t memory);
    std::uint64_t FrameOffset(std::size_t i) const { return nHeader + i * nFrameRecord; }
    std::uint64_t FileLength() const {
        return nHeader + nFrames * nFrameRecord + nMemory * nMemoryRecord;
    }
};

// Frame records bound for one copy, in the journal's own layout: a head, then each record's
// offset in the copy and its bytes, then a checksum of all before it.
class CRecoveryJournal {
public:
    explicit CRecoveryJournal(const CTvmLayout& layout);
    // Frame index's record as the file holds it (Serialize's bytes).
    void AddFrame(std::size_t index, const CBitmap& picture, int time);
    std::size_t GetRecordCount() const { return m_nRecords; }
    const CTvmLayout& GetLayout() const { return m_layout; }
    // The picture bytes held, the memory this update costs.
    std::size_t GetByteSize() const { return m_bytes.size(); }

    // Binds the journal to the copy it updates (its device, inode and length) and seals it
    // with its checksum; then Bytes() is the journal file.
    void Seal(std::uint64_t device, std::uint64_t inode);
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    CTvmLayout m_layout;
    std::size_t m_nRecords = 0;
    std::vector<std::uint8_t> m_bytes;
};

enum class EJournalReplay {
    None,     // no journal
    Torn,     // incomplete or not for this copy: dropped, the copy left as it is
    Replayed, // every record written into the copy and synced
    Failed    // whole, but the copy could not take it: the journal stays
};

// Writes the sealed journal's records into the copy, each at its offset, and syncs the copy.
CFileResult WriteJournalRecords(const std::vector<std::uint8_t>& journal,
                                const std::filesystem::path& copy);
// Called after each record written into a copy; tests slow the writes down with it, as a
// slow disk would, so that a kill lands among them.
void SetRecordWrittenHook(void (*hook)());
// Replays a whole journal left beside a copy into it, then removes the journal; a torn one,
// or one made for another copy, is removed without touching the copy.
EJournalReplay ReplayJournal(const std::filesystem::path& journal,
                             const std::filesystem::path& copy);
