// The document's model operations and its new-document step. Reading and writing files is
// in TvmFormat.cpp and DocumentFiles.cpp, the merge import in ImportAnimation.cpp.
#include "TavimoroDoc.h"

#include "AnimationHistoryState.h"
#include "DocumentErrors.h"
#include "PixelHelpers.h"

CTavimoroDoc::CTavimoroDoc() = default;

// DeleteContents is virtual, but called from the destructor it runs this class's own version:
// history first, then frames, memory and sound.
CTavimoroDoc::~CTavimoroDoc() {
    DeleteContents();
}

// Outside 0..count-1 gives null rather than throwing.
CBitmap* CTavimoroDoc::GetFrameBitmap(int i) {
    return i >= 0 && i < GetFrameCount() ? &m_frameList[static_cast<std::size_t>(i)]->m_bitmap
                                         : nullptr;
}

CDC* CTavimoroDoc::GetFrameDC(int i) {
    return i >= 0 && i < GetFrameCount() ? &m_frameList[static_cast<std::size_t>(i)]->m_dc
                                         : nullptr;
}

// Out of range gives 0, which is also the stored value meaning the default time.
int CTavimoroDoc::GetFrameTime(int i) const {
    return i >= 0 && i < GetFrameCount() ? m_frameList[static_cast<std::size_t>(i)]->m_timeExposure
                                         : 0;
}

void CTavimoroDoc::SetFrameTime(int i, int t) {
    if (i < 0 || i >= GetFrameCount())
        return;
    CFrame& frame = *m_frameList[static_cast<std::size_t>(i)];
    // Setting the same time returns here, so it makes no history step and leaves the modified flag
    // and change count alone.
    if (frame.m_timeExposure == t)
        return;
    // BeforeChange comes before the write and RecordTime after it with both values, so an undo can
    // put the old time back.
    m_history.GetState().BeforeChange();
    const int before = frame.m_timeExposure;
    frame.m_timeExposure = t;
    m_history.GetState().RecordTime(i, before, t);
    NoteContentChanged();
}

void CTavimoroDoc::SetDefaultTime(int t) {
    m_history.GetState().BeforeChange();
    const int before = m_nDefaultTime;
    m_nDefaultTime = t;
    m_history.GetState().RecordDefaultTime(before, t);
    NoteContentChanged();
}

// Only the size fields change: frames already there keep their size, and no history step or
// modified mark is made.
void CTavimoroDoc::SetAnimSize(int w, int h) {
    m_nWidth = w;
    m_nHeight = h;
}

int CTavimoroDoc::AppendFrame() {
    m_history.GetState().BeforeChange();
    m_frameList.push_back(std::make_unique<CFrame>(m_nWidth, m_nHeight));
    m_history.GetState().RecordFramesIn(GetFrameCount() - 1, 1);
    NoteContentChanged();
    return GetFrameCount() - 1;
}

void CTavimoroDoc::InsertFrame(int i) {
    // Any index outside 0..count-1 inserts at the front: with 5 frames, InsertFrame(5) and
    // InsertFrame(-1) both give index 0.
    const auto at = i >= 0 && i < GetFrameCount() ? static_cast<std::size_t>(i) : 0;
    m_history.GetState().BeforeChange();
    m_frameList.insert(m_frameList.begin() + static_cast<std::ptrdiff_t>(at),
                       std::make_unique<CFrame>(m_nWidth, m_nHeight));
    m_history.GetState().RecordFramesIn(static_cast<int>(at), 1);
    NoteContentChanged();
}

void CTavimoroDoc::TakeReadFrames(std::vector<std::unique_ptr<CFrame>> frames, int width,
                                  int height, int newDocument, int insertAt) {
    if (newDocument) {
        // Clearing the history here means the read is no undoable step, and nothing on this path
        // marks the document modified.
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
    m_history.GetState().BeforeChange();
    // Moved-from unique_ptrs leave frames at its old size, full of nulls, so frames.size() below
    // still counts the inserted frames.
    m_frameList.insert(m_frameList.begin() + at, std::make_move_iterator(frames.begin()),
                       std::make_move_iterator(frames.end()));
    m_history.GetState().RecordFramesIn(at, static_cast<int>(frames.size()));
    NoteContentChanged();
}

void CTavimoroDoc::DeleteFrame(int i) {
    // The index is checked before BeforeChange, so a bad index throws with no history step begun.
    if (i < 0 || i >= GetFrameCount())
        throw CInvalidArgException();
    m_history.GetState().BeforeChange();
    std::vector<std::unique_ptr<CFrame>> gone;
    // Moved out before the erase so the history owns the frame and an undo can put it back.
    gone.push_back(std::move(m_frameList[static_cast<std::size_t>(i)]));
    m_frameList.erase(m_frameList.begin() + i);
    m_history.GetState().RecordFramesOut({i}, std::move(gone));
    NoteContentChanged();
}

void CTavimoroDoc::StoreInMemory(int i) {
    CBitmap* bitmap = GetFrameBitmap(i);
    if (!bitmap)
        return;
    bitmap->SetBitmapDimension(m_nWidth, m_nHeight);
    m_history.GetState().BeforeChange();
    m_memoryList.push_back(std::make_unique<CBitmap>(CopyBitmap(*bitmap)));
    m_history.GetState().RecordMemoryIn(static_cast<int>(m_memoryList.size()) - 1, 1);
}

CBitmap* CTavimoroDoc::GetMemoryBitmap(int i) {
    return i >= 0 && i < static_cast<int>(m_memoryList.size())
               ? m_memoryList[static_cast<std::size_t>(i)].get()
               : nullptr;
}

void CTavimoroDoc::RemoveMemory(int i) {
    if (i < 0 || i >= static_cast<int>(m_memoryList.size()))
        throw CInvalidArgException();
    m_history.GetState().BeforeChange();
    std::unique_ptr<CBitmap> gone = std::move(m_memoryList[static_cast<std::size_t>(i)]);
    m_memoryList.erase(m_memoryList.begin() + i);
    m_history.GetState().RecordMemoryOut(i, std::move(gone));
}

// A whole document going away takes its history with it (new, open, every whole read).
void CTavimoroDoc::DeleteContents() {
    m_history.Clear();
    m_frameList.clear();
    m_memoryList.clear();
    m_pSound.reset();
}

void CTavimoroDoc::SetHistoryEnabled(bool bEnabled) {
    m_history.SetEnabled(bEnabled);
}

bool CTavimoroDoc::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(false);
    // The first document skips the dialog and keeps its current size; each later one offers the
    // dialog preset to 160 × 120.
    if (m_pHost && !m_pHost->IsFirstDocument()) {
        int width = 160;
        int height = 120;
        m_pHost->RunNewOptionDlg(width, height);
        m_nWidth = width;
        m_nHeight = height;
    }
    if (m_pHost)
        m_pHost->ClearFirstDocument();
    // AppendFrame records a history step and marks the document modified; both are undone just
    // below, though the change count it raised stays raised.
    AppendFrame();
    SetModifiedFlag(false);
    // Written directly rather than through SetDefaultTime, so no history step is recorded for it.
    m_nDefaultTime = 10;
    // The first frame is where the new document starts, not a step to take back.
    m_history.Clear();
    return true;
}

std::string CTavimoroDoc::GetTitle() const {
    if (m_strPathName.empty())
        return "Untitled";
    // Only '/' separates folders: "anims/walk.tvm" gives "walk.tvm", while a path with no '/' is
    // returned whole.
    const auto slash = m_strPathName.find_last_of('/');
    return slash == std::string::npos ? m_strPathName : m_strPathName.substr(slash + 1);
}

void CTavimoroDoc::TakeContentsFrom(CTavimoroDoc& other) {
    DeleteContents();
    // Frames and memory move over but not the sound, so this document is left without one after
    // DeleteContents.
    m_frameList = std::move(other.m_frameList);
    m_memoryList = std::move(other.m_memoryList);
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    m_nDefaultTime = other.m_nDefaultTime;
    m_nFileVersion = other.m_nFileVersion;
    // A moved-from vector is valid but unspecified; clearing it leaves other certainly empty.
    other.m_frameList.clear();
    other.m_memoryList.clear();
}
