// CRecoveryKeeper: keeps a recovery copy of the document while it has unsaved changes, so a
// crash or a kill loses at most one interval of work (60 s).
//
// Each tick the interface thread hashes the pictures (CRecoveryTracker) and copies only those
// the copy on disk lacks; a background thread writes them (CRecoveryStore::WriteUpdate), in
// place through a journal, or into a copy written anew from the old one's records when
// frames moved. Only the first copy, one after a change of picture size, or one after a
// failed write copies the whole document, into a document allocated in the background,
// written whole through the safe writer and let go once written. One write at a time; a tick
// that finds the last copy up to date, or a write still running, does nothing. Once the
// document is saved, replaced or closed cleanly, the copy goes. A signal's end takes the same
// tick at once.
#pragma once

#include "RecoveryStore.h"
#include "RecoveryTracker.h"
#include "WorkQueue.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CTavimoroDoc;

class CRecoveryKeeper : public QObject {
    Q_OBJECT

public:
    static constexpr int DEFAULT_INTERVAL_MS = 60000;

    CRecoveryKeeper(CTavimoroDoc& doc, const std::filesystem::path& folder,
                    QObject* parent = nullptr);
    // Waits for the write in progress; the files stay (Close removes them).
    ~CRecoveryKeeper() override;

    // Claims this instance's place in the folder and starts the timer; false, with the
    // reason in words, when the folder cannot be used (the editor then runs without copies).
    bool Start(int intervalMs = DEFAULT_INTERVAL_MS, std::string* reason = nullptr);
    CRecoveryStore& GetStore() { return m_store; }

    // Copies the document and has the copy written when it has changes the last copy lacks.
    // The timer calls it; so does a restore, at once.
    void Check();
    // The document has no unsaved changes any more (saved, new, opened): the copy goes.
    void DocumentSettled();
    // A claimed copy that the current document (already marked modified) was restored from:
    // it is removed once this instance's own copy of it is written, so the work is on disk
    // all the time.
    void DiscardAfterNextCopy(const CRecoveryCopy& orphan);
    // The program ends without asking (a signal): unsaved work is copied now, and Close
    // leaves the copy for the next start to offer.
    void KeepForNextStart();
    // A clean exit: waits for the writes and removes the copy and the lock.
    void Close();

    // Figures of the last copy, for the curious and the tests: milliseconds spent copying on
    // the interface thread, and writing on the background thread.
    double GetLastCopyMs() const { return m_dLastCopyMs; }
    double GetLastWriteMs() const { return m_dLastWriteMs; }
    int GetWrittenCount() const { return m_nWritten; }
    // Bytes of pictures the last copy took on the interface thread (the memory it holds until
    // written), and pictures in it; whether it was written whole.
    std::size_t GetLastCopiedBytes() const { return m_nLastCopiedBytes; }
    int GetLastCopiedFrames() const { return m_nCopiedFrames; }
    bool WasLastCopyWhole() const { return m_bLastWhole; }

signals:
    // A copy was written (ok) or failed.
    void CopyFinished(bool ok);

private:
    void OnCopyWritten(unsigned long long change, bool ok, const std::string& message,
                       double writeMs);
    void WriteWhole(unsigned long long change, std::chrono::steady_clock::time_point start);
    void Post(std::function<CFileResult()> write, unsigned long long change);

    CTavimoroDoc& m_doc;
    CRecoveryStore m_store;
    QTimer m_timer;
    bool m_bWriting = false;
    bool m_bHasCopy = false; // as the posted jobs leave the folder
    unsigned long long m_nCopiedChange = 0;
    std::optional<CRecoveryCopy> m_pendingOrphan;
    unsigned long long m_nOrphanChange = 0; // the document's change count at the restore
    // The whole copy, from its allocation in the background until it is written.
    std::shared_ptr<CTavimoroDoc> m_pCopy;
    CRecoveryTracker m_tracker;
    bool m_bWarned = false;
    bool m_bKeep = false;
    std::atomic<bool> m_bLastWriteFailed = false; // set by the background thread
    double m_dLastCopyMs = 0;
    double m_dLastWriteMs = 0;
    int m_nWritten = 0;
    int m_nCopiedFrames = 0;
    std::size_t m_nLastCopiedBytes = 0;
    bool m_bLastWhole = false;
    // Last, so it is stopped (its jobs done) before the store they use goes.
    CWorkQueue m_queue;
};
