// The document's model operations and its new-document step. Reading and writing files is
// in TvmFormat.cpp and DocumentFiles.cpp, the merge import in ImportAnimation.cpp.
#include "TavimoroDoc.h"

#include "DocumentErrors.h"
#include "PixelHelpers.h"

CTavimoroDoc::CTavimoroDoc() = default;

CTavimoroDoc::~CTavimoroDoc() {
    DeleteContents();
}

CBitmap* CTavimoroDoc::GetFrameBitmap(int i) {
    return i >= 0 && i < GetFrameCount() ? &m_frameList[static_cast<std::size_t>(i)]->m_bitmap
                                         : nullptr;
}

CDC* CTavimoroDoc::GetFrameDC(int i) {
    return i >= 0 && i < GetFrameCount() ? &m_frameList[static_cast<std::size_t>(i)]->m_dc
                                         : nullptr;
}

int CTavimoroDoc::GetFrameTime(int i) const {
    return i >= 0 && i < GetFrameCount() ? m_frameList[static_cast<std::size_t>(i)]->m_timeExposure
                                         : 0;
}

void CTavimoroDoc::SetFrameTime(int i, int t) {
    if (i < 0 || i >= GetFrameCount())
        return;
    CFrame& frame = *m_frameList[static_cast<std::size_t>(i)];
    if (frame.m_timeExposure != t)
        NoteContentChanged();
    frame.m_timeExposure = t;
}

void CTavimoroDoc::SetDefaultTime(int t) {
    m_nDefaultTime = t;
    NoteContentChanged();
}

void CTavimoroDoc::SetAnimSize(int w, int h) {
    m_nWidth = w;
    m_nHeight = h;
}

int CTavimoroDoc::AppendFrame() {
    m_frameList.push_back(std::make_unique<CFrame>(m_nWidth, m_nHeight));
    NoteContentChanged();
    return GetFrameCount() - 1;
}

void CTavimoroDoc::InsertFrame(int i) {
    const auto at = i >= 0 && i < GetFrameCount() ? static_cast<std::size_t>(i) : 0;
    m_frameList.insert(m_frameList.begin() + static_cast<std::ptrdiff_t>(at),
                       std::make_unique<CFrame>(m_nWidth, m_nHeight));
    NoteContentChanged();
}

void CTavimoroDoc::TakeReadFrames(std::vector<std::unique_ptr<CFrame>> frames, int width,
                                  int height, int newDocument, int insertAt) {
    if (newDocument) {
        DeleteContents();
        SetAnimSize(width, height);
        m_frameList = std::move(frames);
        // A file may hold no picture at all; the editor always needs a frame to draw on.
        if (m_frameList.empty())
            m_frameList.push_back(std::make_unique<CFrame>(width, height));
        return;
    }
    // Outside the frame list the frames go first, where InsertFrame puts a frame.
    InsertReadFrames(std::move(frames), insertAt >= 0 && insertAt < GetFrameCount() ? insertAt : 0);
}

// Every import ends here, so frames taken in mark the document as the frame commands do.
void CTavimoroDoc::InsertReadFrames(std::vector<std::unique_ptr<CFrame>> frames, int at) {
    if (frames.empty())
        return;
    m_frameList.insert(m_frameList.begin() + at, std::make_move_iterator(frames.begin()),
                       std::make_move_iterator(frames.end()));
    NoteContentChanged();
}

void CTavimoroDoc::DeleteFrame(int i) {
    if (i < 0 || i >= GetFrameCount())
        throw CInvalidArgException();
    m_frameList.erase(m_frameList.begin() + i);
    NoteContentChanged();
}

void CTavimoroDoc::StoreInMemory(int i) {
    CBitmap* bitmap = GetFrameBitmap(i);
    if (!bitmap)
        return;
    bitmap->SetBitmapDimension(m_nWidth, m_nHeight);
    m_memoryList.push_back(std::make_unique<CBitmap>(CopyBitmap(*bitmap)));
}

CBitmap* CTavimoroDoc::GetMemoryBitmap(int i) {
    return i >= 0 && i < static_cast<int>(m_memoryList.size())
               ? m_memoryList[static_cast<std::size_t>(i)].get()
               : nullptr;
}

void CTavimoroDoc::RemoveMemory(int i) {
    if (i < 0 || i >= static_cast<int>(m_memoryList.size()))
        throw CInvalidArgException();
    m_memoryList.erase(m_memoryList.begin() + i);
}

void CTavimoroDoc::DeleteContents() {
    m_frameList.clear();
    m_memoryList.clear();
}

bool CTavimoroDoc::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(false);
    if (m_pHost && !m_pHost->IsFirstDocument()) {
        int width = 160;
        int height = 120;
        m_pHost->RunNewOptionDlg(width, height);
        m_nWidth = width;
        m_nHeight = height;
    }
    if (m_pHost)
        m_pHost->ClearFirstDocument();
    AppendFrame();
    SetModifiedFlag(false);
    m_nDefaultTime = 10;
    return true;
}

std::string CTavimoroDoc::GetTitle() const {
    if (m_strPathName.empty())
        return "Untitled";
    const auto slash = m_strPathName.find_last_of('/');
    return slash == std::string::npos ? m_strPathName : m_strPathName.substr(slash + 1);
}

void CTavimoroDoc::TakeContentsFrom(CTavimoroDoc& other) {
    DeleteContents();
    m_frameList = std::move(other.m_frameList);
    m_memoryList = std::move(other.m_memoryList);
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    m_nDefaultTime = other.m_nDefaultTime;
    m_nFileVersion = other.m_nFileVersion;
    other.m_frameList.clear();
    other.m_memoryList.clear();
}
