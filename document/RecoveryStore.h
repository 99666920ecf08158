// The recovery copies of the running editors, in the user's state folder
// ($XDG_STATE_HOME/tavimoro, else ~/.local/state/tavimoro). Each running instance has an id
// and up to three files:
//
//   ID.lock   exists from Open to Close and is flock()ed all that time; the kernel drops the
//             lock when the process dies, however it dies, so a lock anyone can take again
//             marks an instance that is gone;
//   ID.tvm    the last recovery copy of its document, an ordinary animation file;
//   ID.path   the document's own path at that copy (empty for an untitled one);
//   ID.journal  while a copy is updated in place, the frame records bound for it
//             (RecoveryJournal.h): a start that finds a whole one replays it.
//
// The folder is the user's alone (0700): one that another user owns or may enter is not
// used. The files are 0600 and made without following links, and only regular files of the
// user's own are read back; a copy's path is only a suggestion (IsOwnDocumentPath).
//
// A whole copy, and one rebuilt from the last copy's records, go through the safe writer, so a
// kill in the middle of a write leaves the previous copy; an update in place goes through the
// journal, so a kill leaves the previous copy or the new one. Close, on a clean exit, removes all
// three; a kill leaves them for the next start to offer.
#pragma once

#include "RecoveryJournal.h"
#include "RecoveryUpdate.h"
#include "SafeFileWriter.h"

#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CTavimoroDoc;

// A copy left by an instance that is gone.
struct CRecoveryCopy {
    std::string m_strId;
    std::filesystem::path m_copyPath;
    // The path the document had; empty for an untitled one.
    std::string m_strDocumentPath;
    std::time_t m_time = 0; // when the copy was written
};

class CRecoveryStore {
public:
    // $XDG_STATE_HOME/tavimoro when that is an absolute path, else ~/.local/state/tavimoro;
    // empty when neither can be told.
    static std::filesystem::path GetDefaultFolder();
    static constexpr const char* LOCK_EXTENSION = ".lock";
    static constexpr const char* COPY_EXTENSION = ".tvm";
    static constexpr const char* PATH_EXTENSION = ".path";
    static constexpr const char* JOURNAL_EXTENSION = ".journal";

    explicit CRecoveryStore(std::filesystem::path folder);
    // Releases every lock; the files stay (Close removes this instance's own).
    ~CRecoveryStore();
    CRecoveryStore(const CRecoveryStore&) = delete;
    CRecoveryStore& operator=(const CRecoveryStore&) = delete;

    // Makes the folder (for the user alone) and this instance's lock. False, with the reason
    // in words, when it cannot or when the folder is not the user's alone: the editor then
    // runs without recovery copies.
    bool Open(std::string* reason = nullptr);
    bool IsOpen() const { return m_nLock >= 0; }
    const std::filesystem::path& GetFolder() const { return m_folder; }
    // This instance's copy.
    std::filesystem::path GetCopyPath() const;

    // The copies of instances that are gone, newest first, each with a whole journal left
    // beside it replayed (a torn one dropped). Each stays locked by this store until Discard
    // or Release, so two editors starting together never offer the same copy. The lock of a
    // gone instance that left no copy is cleared away.
    std::vector<CRecoveryCopy> ClaimOrphans();
    // Removes a claimed copy's files.
    void Discard(const CRecoveryCopy& orphan);
    // Leaves a claimed copy for a later start.
    void Release(const CRecoveryCopy& orphan);

    // Writes the document as this instance's copy through the safe writer; the document is
    // the caller's own copy (it is marked saved). May run on another thread than the rest,
    // one call at a time, as may RemoveCopy.
    CFileResult WriteCopy(CTavimoroDoc& copy);
    // Writes a tick's update (CRecoveryTracker): the path when it changed, then the copy in
    // place (UpdateCopy) or rebuilt from its own records and the update's pictures through
    // the safe writer, then the sound's note when it changed. The copy must be the one the update
    // was made for (its length, and the hashes of the pictures taken from it); otherwise, or when
    // anything fails, the caller writes it whole. Same threading as WriteCopy.
    CFileResult WriteUpdate(CRecoveryUpdate& update);
    // Writes the journal into this instance's copy in place: the pictures it takes from the
    // copy read first, then the journal, synced, then the copy, then the journal goes.
    CFileResult UpdateCopy(CRecoveryJournal& journal);
    std::filesystem::path GetJournalPath() const;
    void RemoveCopy();
    // Whether a copy's path may be saved to as it is: an existing regular file of the user's
    // own (not a link) in a folder of the user's own. Anything else is only proposed.
    static bool IsOwnDocumentPath(const std::string& path);
    // A clean end: this instance's copy and lock are removed.
    void Close();

private:
    std::filesystem::path FileOf(const std::string& id, const char* extension) const;
    void RemoveFilesOf(const std::string& id);
    void Unlock(const std::string& id);
    CFileResult RebuildCopy(const CRecoveryUpdate& update);

    std::filesystem::path m_folder;
    std::string m_strId;
    int m_nLock = -1;
    std::mutex m_mutex; // guards m_orphanLocks
    std::map<std::string, int> m_orphanLocks;
};
