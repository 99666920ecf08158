// The read ahead of start-up (DocumentPrefetch.h) and its hand-over to OnOpenDocument.
#include "DocumentPrefetch.h"

#include "DocumentPrefetchSlot.h"

#include <filesystem>
#include <system_error>

namespace {

std::string AbsolutePath(const std::string& path) {
    // A path starting with '/' is kept as it is. If making it absolute fails, the path is returned
    // unchanged.
    if (!path.empty() && path.front() == '/')
        return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

} // namespace

CDocumentPrefetchSlot& CDocumentPrefetchSlot::Get() {
    static CDocumentPrefetchSlot slot;
    return slot;
}

// Joins any running read, because destroying a joinable std::thread would terminate the program.
CDocumentPrefetchSlot::~CDocumentPrefetchSlot() {
    Drop();
}

void CDocumentPrefetchSlot::Start(const std::string& path) {
    // Joins any earlier read before the members its thread writes are replaced.
    Drop();
    m_strPath = AbsolutePath(path);
    m_pStaging = std::make_unique<CTavimoroDoc>();
    // The thread writes m_result and m_bRead. These are read only after a join, in Take or Drop.
    m_thread = std::thread([this] {
        try {
            m_result = ReadDocumentFile(*m_pStaging, m_strPath, nullptr);
            m_bRead = true;
        } catch (...) {
            // Left to the ordinary open, which reports what went wrong.
        }
    });
}

bool CDocumentPrefetchSlot::Take(const std::string& path, CFileResult& result,
                                 std::unique_ptr<CTavimoroDoc>& staging) {
    if (!m_thread.joinable())
        return false;
    m_thread.join();
    // The path as given is compared with the absolute form stored by Start. A read that threw
    // leaves m_bRead false and never matches.
    const bool bOurs = m_bRead && path == m_strPath;
    if (bOurs) {
        result = m_result;
        staging = std::move(m_pStaging);
    }
    // After a move m_pStaging is already null, so Drop only clears the rest.
    Drop();
    return bOurs;
}

void CDocumentPrefetchSlot::Drop() {
    if (m_thread.joinable())
        m_thread.join();
    m_pStaging.reset();
    m_strPath.clear();
    m_result = {};
    m_bRead = false;
}

void PrefetchDocument(const std::string& path) {
    CDocumentPrefetchSlot::Get().Start(path);
}
