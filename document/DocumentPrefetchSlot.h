// The one read ahead of start-up and what it produced, shared by PrefetchDocument and
// OnOpenDocument; nothing else uses it.
#pragma once

#include "TavimoroDoc.h"

#include <memory>
#include <string>
#include <thread>

class CProgress;

// Reads the file at path into staging, a fresh document, catching what a read throws into
// the result the user is shown (DocumentFiles.cpp).
CFileResult ReadDocumentFile(CTavimoroDoc& staging, const std::string& path, CProgress* progress);

// Used from one thread, the one that opens documents.
class CDocumentPrefetchSlot {
public:
    static CDocumentPrefetchSlot& Get();
    ~CDocumentPrefetchSlot();

    void Start(const std::string& path);
    // Waits for the read; true, with its result and the document read (on success), when it
    // was of path. Either way the slot is empty afterwards.
    bool Take(const std::string& path, CFileResult& result, std::unique_ptr<CTavimoroDoc>& staging);

private:
    CDocumentPrefetchSlot() = default;
    void Drop();

    std::thread m_thread;
    std::string m_strPath;
    std::unique_ptr<CTavimoroDoc> m_pStaging;
    CFileResult m_result;
    bool m_bRead = false; // the thread finished without an exception
};
