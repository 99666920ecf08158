// CopyContents and CopyContentsTo: the whole animation copied into a document of its own, so
// that it can be written on another thread while the editor goes on.
#include "PixelHelpers.h"
#include "TavimoroDoc.h"

std::unique_ptr<CTavimoroDoc> CTavimoroDoc::CopyContents() const {
    auto copy = std::make_unique<CTavimoroDoc>();
    CopyContentsTo(*copy);
    return copy;
}

void CTavimoroDoc::CopyContentsTo(CTavimoroDoc& copy) const {
    // Pictures of another size cannot be reused.
    if (copy.m_nWidth != m_nWidth || copy.m_nHeight != m_nHeight)
        copy.DeleteContents();
    copy.m_nWidth = m_nWidth;
    copy.m_nHeight = m_nHeight;
    copy.m_nDefaultTime = m_nDefaultTime;
    copy.m_strPathName = m_strPathName;
    copy.m_bModified = m_bModified;
    // The sound's bytes and samples are shared, never copied.
    copy.m_pSound = m_pSound ? std::make_unique<CSoundTrack>(*m_pSound) : nullptr;

    // Frames the copy already has take the bits in place: no allocation, no page to fault in.
    if (copy.m_frameList.size() > m_frameList.size())
        copy.m_frameList.resize(m_frameList.size());
    copy.m_frameList.reserve(m_frameList.size());
    for (std::size_t i = 0; i < m_frameList.size(); ++i) {
        if (i == copy.m_frameList.size())
            copy.m_frameList.push_back(
                std::make_unique<CFrame>(m_nWidth, m_nHeight, CFrame::CToFill{}));
        CFrame& twin = *copy.m_frameList[i];
        m_frameList[i]->m_bitmap.GetBitmapBits(twin.m_bitmap.GetByteSize(),
                                               twin.m_bitmap.GetBits());
        twin.m_timeExposure = m_frameList[i]->m_timeExposure;
    }

    if (copy.m_memoryList.size() > m_memoryList.size())
        copy.m_memoryList.resize(m_memoryList.size());
    for (std::size_t i = 0; i < m_memoryList.size(); ++i) {
        const CBitmap& memory = *m_memoryList[i];
        if (i < copy.m_memoryList.size() && copy.m_memoryList[i]->GetSize() == memory.GetSize() &&
            copy.m_memoryList[i]->GetBitsPerPixel() == memory.GetBitsPerPixel())
            memory.GetBitmapBits(memory.GetByteSize(), copy.m_memoryList[i]->GetBits());
        else if (i < copy.m_memoryList.size())
            copy.m_memoryList[i] = std::make_unique<CBitmap>(CopyBitmap(memory));
        else
            copy.m_memoryList.push_back(std::make_unique<CBitmap>(CopyBitmap(memory)));
    }
}
