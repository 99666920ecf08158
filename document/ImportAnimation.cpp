// The merge import: frames of another animation file of the same size come into this one.
// Versions 000 and 001 insert before the given frame; 002 and 003 append, take over the
// file's default time exposure, and 003 also brings its memory store.
#include "DocumentErrors.h"
#include "TavimoroDoc.h"
#include "TvmFormat.h"

#include <system_error>

void CTavimoroDoc::ImportAnimation(const std::string& path, int insertAt) {
    try {
        CFileSource file(path);
        CArchive ar(file, path);
        const CTvmHeader header = ReadTvmHeader(ar);
        if (header.nWidth != m_nWidth || header.nHeight != m_nHeight || header.nVersion < 0)
            return;
        const bool appends = header.nVersion >= 2;
        if (appends)
            m_nDefaultTime = header.nDefaultTime;
        CTvmRecordReader reader(ar, header.nVersion, m_nWidth, m_nHeight);
        int at = insertAt;
        for (int i = 0; i < header.nFrames; ++i) {
            auto frame = reader.ReadFrame();
            if (appends) {
                m_frameList.push_back(std::move(frame));
            } else {
                // Past the end (or before the start) the frame goes where InsertFrame puts it.
                const int index = at >= 0 && at < GetFrameCount() ? at : 0;
                m_frameList.insert(m_frameList.begin() + index, std::move(frame));
                at = index + 1;
            }
        }
        for (int i = 0; i < header.nMemory; ++i)
            m_memoryList.push_back(reader.ReadMemoryBitmap());
    } catch (const CArchiveException&) {
        // Silent by design: what came in before the fault stays.
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
}
