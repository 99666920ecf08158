// CopyContents: the whole animation copied into a document of its own, so that it can be
// written on another thread while the editor goes on.
#include "PixelHelpers.h"
#include "TavimoroDoc.h"

std::unique_ptr<CTavimoroDoc> CTavimoroDoc::CopyContents() const {
    auto copy = std::make_unique<CTavimoroDoc>();
    copy->m_nWidth = m_nWidth;
    copy->m_nHeight = m_nHeight;
    copy->m_nDefaultTime = m_nDefaultTime;
    copy->m_strPathName = m_strPathName;
    copy->m_frameList.reserve(m_frameList.size());
    for (const auto& frame : m_frameList) {
        auto twin = std::make_unique<CFrame>(m_nWidth, m_nHeight, CFrame::CToFill{});
        frame->m_bitmap.GetBitmapBits(twin->m_bitmap.GetByteSize(), twin->m_bitmap.GetBits());
        twin->m_timeExposure = frame->m_timeExposure;
        copy->m_frameList.push_back(std::move(twin));
    }
    copy->m_memoryList.reserve(m_memoryList.size());
    for (const auto& memory : m_memoryList)
        copy->m_memoryList.push_back(std::make_unique<CBitmap>(CopyBitmap(*memory)));
    copy->m_bModified = m_bModified;
    return copy;
}
