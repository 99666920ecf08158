#include "RecoveryKeeper.h"

#include "TavimoroDoc.h"

#include <QDebug>
#include <QLoggingCategory>

#include <chrono>
#include <memory>

// QT_LOGGING_RULES="tavimoro.recovery.debug=true" shows what each copy cost.
Q_LOGGING_CATEGORY(lcRecovery, "tavimoro.recovery", QtInfoMsg)

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

CRecoveryKeeper::CRecoveryKeeper(CTavimoroDoc& doc, const std::filesystem::path& folder,
                                 QObject* parent)
    : QObject(parent), m_doc(doc), m_store(folder) {
    connect(&m_timer, &QTimer::timeout, this, &CRecoveryKeeper::Check);
}

CRecoveryKeeper::~CRecoveryKeeper() {
    m_queue.Drain();
}

bool CRecoveryKeeper::Start(int intervalMs, std::string* reason) {
    std::string why;
    if (!m_store.Open(&why)) {
        qWarning("tavimoro: no recovery copies: %s", why.c_str());
        if (reason)
            *reason = why;
        return false;
    }
    m_timer.start(intervalMs);
    return true;
}

void CRecoveryKeeper::Check() {
    if (!m_store.IsOpen() || m_bWriting)
        return;
    if (!m_doc.IsModified()) {
        DocumentSettled();
        return;
    }
    const unsigned long long change = m_doc.GetChangeCount();
    if (m_bHasCopy && change == m_nCopiedChange)
        return;
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<CRecoveryUpdate> update;
    // Without a copy the tracker knows nothing, and asks for a whole one.
    const ERecoveryWrite need = m_tracker.Compare(m_doc, update);
    if (need == ERecoveryWrite::None) {
        m_nCopiedChange = change; // changed and changed back
        return;
    }
    if (need == ERecoveryWrite::Whole) {
        WriteWhole(change, start);
        return;
    }
    m_dLastCopyMs = MillisecondsSince(start);
    m_nCopiedFrames = update->m_nSnapshotPictures;
    m_nLastCopiedBytes = update->m_nSnapshotBytes;
    m_bLastWhole = false;
    std::shared_ptr<CRecoveryUpdate> pending = std::move(update);
    Post([this, pending] { return m_store.WriteUpdate(*pending); }, change);
}

void CRecoveryKeeper::WriteWhole(unsigned long long change,
                                 std::chrono::steady_clock::time_point start) {
    if (!m_pCopy) {
        // The copy's memory is allocated and touched in the background, where a thousand
        // large frames may take a while; this tick fills it once it is there.
        m_bWriting = true;
        const CSize size = m_doc.GetAnimSize();
        const int frames = m_doc.GetFrameCount();
        m_queue.Post([this, size, frames] {
            auto copy = std::make_shared<CTavimoroDoc>();
            copy->SetAnimSize(size.cx, size.cy);
            for (int i = 0; i < frames; ++i)
                copy->AppendFrame();
            QMetaObject::invokeMethod(
                this,
                [this, copy] {
                    m_bWriting = false;
                    m_pCopy = copy;
                    Check();
                },
                Qt::QueuedConnection);
        });
        return;
    }
    // The hashes Check just took are of the document as it is copied now.
    m_tracker.CommitWhole();
    m_doc.CopyContentsTo(*m_pCopy);
    m_dLastCopyMs = MillisecondsSince(start);
    m_nCopiedFrames = m_pCopy->GetFrameCount();
    m_nLastCopiedBytes = 0;
    for (int i = 0; i < m_nCopiedFrames; ++i)
        m_nLastCopiedBytes += m_pCopy->GetFrameBitmap(i)->GetByteSize();
    m_bLastWhole = true;
    // Only the write holds on to the copy: its memory goes once it is on disk.
    std::shared_ptr<CTavimoroDoc> copy = std::move(m_pCopy);
    Post([this, copy] { return m_store.WriteCopy(*copy); }, change);
}

void CRecoveryKeeper::Post(std::function<CFileResult()> write, unsigned long long change) {
    m_bWriting = true;
    m_bHasCopy = true;
    m_nCopiedChange = change;
    m_queue.Post([this, write = std::move(write), change]() mutable {
        const auto begin = std::chrono::steady_clock::now();
        const CFileResult result = write();
        write = nullptr; // the copied pictures go here, on this thread
        const double ms = MillisecondsSince(begin);
        const bool ok = result.IsOk();
        m_bLastWriteFailed = !ok;
        const std::string message = result.m_strMessage;
        // Back to the interface thread; dropped if the keeper is gone by then.
        QMetaObject::invokeMethod(
            this, [this, change, ok, message, ms] { OnCopyWritten(change, ok, message, ms); },
            Qt::QueuedConnection);
    });
}

void CRecoveryKeeper::OnCopyWritten(unsigned long long change, bool ok, const std::string& message,
                                    double writeMs) {
    m_bWriting = false;
    m_dLastWriteMs = writeMs;
    qCDebug(lcRecovery,
            "%d frames (%s, %zu bytes): %.2f ms on the interface thread, %.2f ms writing %s",
            m_nCopiedFrames, m_bLastWhole ? "whole" : "in place", m_nLastCopiedBytes, m_dLastCopyMs,
            writeMs, ok ? "in the background" : "(failed)");
    if (ok) {
        ++m_nWritten;
        // Only a copy of the restored work may stand in for the copy it came from.
        if (m_pendingOrphan && change >= m_nOrphanChange) {
            m_store.Discard(*m_pendingOrphan);
            m_pendingOrphan.reset();
        }
    } else {
        // The last good copy, if any, stays; the next tick writes it whole again.
        m_tracker.Forget();
        if (m_nCopiedChange == change)
            m_nCopiedChange = 0;
        if (!m_bWarned)
            qWarning("tavimoro: the recovery copy could not be written: %s", message.c_str());
        m_bWarned = true;
    }
    emit CopyFinished(ok);
    // A save that came while the copy was written has made it needless.
    if (!m_doc.IsModified())
        DocumentSettled();
    else if (ok && m_pendingOrphan)
        Check(); // a restore that came while this copy was written
}

void CRecoveryKeeper::DocumentSettled() {
    if (!m_store.IsOpen() || m_doc.IsModified())
        return;
    // The restored work is saved or given up: the copy it came from is no longer needed.
    if (m_pendingOrphan) {
        m_store.Discard(*m_pendingOrphan);
        m_pendingOrphan.reset();
    }
    // The copy's memory is not kept while nothing is unsaved (a write still running holds
    // on to it until it ends).
    m_pCopy.reset();
    m_tracker.Forget();
    if (!m_bHasCopy)
        return;
    m_bHasCopy = false;
    // After any write still queued, which it undoes.
    m_queue.Post([this] { m_store.RemoveCopy(); });
}

void CRecoveryKeeper::DiscardAfterNextCopy(const CRecoveryCopy& orphan) {
    m_pendingOrphan = orphan;
    m_nOrphanChange = m_doc.GetChangeCount();
    m_nCopiedChange = 0;
    m_bHasCopy = false;
    m_tracker.Forget();
}

void CRecoveryKeeper::KeepForNextStart() {
    m_timer.stop();
    m_queue.Drain();
    if (!m_store.IsOpen() || !m_doc.IsModified())
        return; // nothing unsaved: a clean end
    m_bKeep = true;
    // The report of the last write is still queued for the event loop, which runs no more.
    if (m_bLastWriteFailed)
        m_tracker.Forget();
    // The same tick as the timer's, here and now: only what the copy lacks, unless there is
    // no copy yet.
    std::unique_ptr<CRecoveryUpdate> update;
    CFileResult result;
    switch (m_tracker.Compare(m_doc, update)) {
    case ERecoveryWrite::None:
        break;
    case ERecoveryWrite::Whole:
        m_tracker.CommitWhole();
        result = m_store.WriteCopy(*m_doc.CopyContents());
        break;
    default:
        result = m_store.WriteUpdate(*update);
        break;
    }
    if (!result.IsOk()) {
        // The last good copy, if any, and the one it was restored from stay.
        qWarning("tavimoro: the recovery copy could not be written: %s",
                 result.m_strMessage.c_str());
        return;
    }
    if (m_pendingOrphan) {
        m_store.Discard(*m_pendingOrphan);
        m_pendingOrphan.reset();
    }
}

void CRecoveryKeeper::Close() {
    m_timer.stop();
    m_queue.Drain();
    // Kept: the store lets its locks go with the program, and the files stay.
    if (!m_bKeep)
        m_store.Close();
}
