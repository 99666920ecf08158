// The lean update of a recovery copy. A copy is an ordinary version-003 animation file, whose
// records of one animation all have one size, so frame i sits at a known offset and can be
// rewritten in place. The bytes bound for the copy go to a journal first (checksummed and
// synced), then into the copy, then the journal goes: a kill at any moment leaves either a
// torn journal beside the untouched copy, or a whole one that the next start replays.
//
// A journal may also change the copy's length (frames or memory entries added or taken away
// at the end, with the header rewritten): it names the length before and after, and the copy
// is taken as its own at either, since a kill may come after the length was set.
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
    // The picture's bytes in a record, after its time word (frames) and length dword.
    std::uint64_t PictureSize() const { return nMemoryRecord - 4; }
    std::uint64_t FrameOffset(std::size_t i) const { return nHeader + i * nFrameRecord; }
    std::uint64_t MemoryOffset(std::size_t i) const {
        return nHeader + nFrames * nFrameRecord + i * nMemoryRecord;
    }
    std::uint64_t FileLength() const {
        return nHeader + nFrames * nFrameRecord + nMemory * nMemoryRecord;
    }
};

// The bytes bound for one copy, in the journal's own layout: a head, then each entry's offset
// in the copy, its length and its bytes, then a checksum of all before it.
class CRecoveryJournal {
public:
    // For a copy of oldLength bytes that ends newLength bytes long.
    CRecoveryJournal(std::uint64_t oldLength, std::uint64_t newLength);

    void AddBytes(std::uint64_t offset, const void* bytes, std::size_t size);
    // The picture as a record holds it, size bytes: zeros where the bitmap is shorter, as a
    // save leaves them.
    void AddPicture(std::uint64_t offset, const CBitmap& picture, std::size_t size);
    // size bytes at offset whose content the copy itself holds at from now: read from it
    // (ReadFromCopy) before the journal is sealed. The first hashedSize bytes of them must
    // hash to hash, or the copy is not the one the tracker knows.
    void AddFromCopy(std::uint64_t offset, std::uint64_t from, std::size_t size,
                     std::size_t hashedSize, std::uint64_t hash);
    // Reads the bytes AddFromCopy named; false when the copy cannot give them as expected.
    bool ReadFromCopy(int fd);

    // Entries: a picture, a record's head, the header.
    std::size_t GetRecordCount() const { return m_nRecords; }
    std::uint64_t GetOldLength() const { return m_nOldLength; }
    std::uint64_t GetNewLength() const { return m_nNewLength; }
    // The bytes held, the memory this update costs.
    std::size_t GetByteSize() const { return m_bytes.size(); }

    // Binds the journal to the copy it updates (its device and inode) and seals it with its
    // checksum; then Bytes() is the journal file.
    void Seal(std::uint64_t device, std::uint64_t inode);
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    std::uint8_t* AddEntry(std::uint64_t offset, std::size_t size);

    struct CFromCopy {
        std::size_t nAt; // where in m_bytes
        std::uint64_t nFrom;
        std::size_t nSize;
        std::size_t nHashed;
        std::uint64_t nHash;
    };

    std::uint64_t m_nOldLength = 0;
    std::uint64_t m_nNewLength = 0;
    std::size_t m_nRecords = 0;
    std::vector<std::uint8_t> m_bytes;
    std::vector<CFromCopy> m_fromCopy;
};

enum class EJournalReplay {
    None,     // no journal
    Torn,     // incomplete or not for this copy: dropped, the copy left as it is
    Replayed, // every entry written into the copy, its length set and synced
    Failed    // whole, but the copy could not take it: the journal stays
};

// The copy a journal may be replayed into, as fstat tells it.
struct CJournalTarget {
    std::uint64_t nDevice = 0;
    std::uint64_t nInode = 0;
    std::uint64_t nLength = 0;
};
// Binds a journal's bytes before their checksum (its head and entries) to a copy and appends
// the checksum, as CRecoveryJournal::Seal does; bytes shorter than the head are left alone.
void SealJournalBytes(std::vector<std::uint8_t>& body, std::uint64_t device, std::uint64_t inode);
// Whether the bytes are a whole, sealed journal made for that copy, every entry inside the
// length it leaves.
bool IsWholeJournalFor(const std::vector<std::uint8_t>& journal, const CJournalTarget& copy);

// Writes the sealed journal's entries into the copy, each at its offset, sets its length and
// syncs it.
CFileResult WriteJournalRecords(const std::vector<std::uint8_t>& journal,
                                const std::filesystem::path& copy);
// Called after each record written into a copy (in place or into a copy written anew); tests
// slow the writes down with it, as a slow disk would, so that a kill lands among them.
void SetRecordWrittenHook(void (*hook)());
void NoteRecordWritten();
// Replays a whole journal left beside a copy into it, then removes the journal; a torn one,
// or one made for another copy, is removed without touching the copy.
EJournalReplay ReplayJournal(const std::filesystem::path& journal,
                             const std::filesystem::path& copy);
