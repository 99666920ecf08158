// The animation document: the frames in order, the memory store of frame copies, the
// default time exposure, the size and the onion-skin depths, with the modified flag and the
// path the framework keeps for a document.
#pragma once

#include "AnimationHistory.h"
#include "Archive.h"
#include "Bitmap.h"
#include "DC.h"
#include "ExportOptions.h"
#include "Frame.h"
#include "FrameClip.h"
#include "SafeFileWriter.h"
#include "SoundTrack.h"
#include "VideoEncoder.h"

#include <memory>
#include <string>
#include <vector>

// What the document needs from the application around it.
class CDocumentHost {
public:
    virtual ~CDocumentHost() = default;
    // Set from start until the first new document has been made.
    virtual bool IsFirstDocument() const = 0;
    virtual void ClearFirstDocument() = 0;
    // The new-animation dialog, preset with width and height; whatever the user does, the
    // two hold the size to use afterwards.
    virtual void RunNewOptionDlg(int& width, int& height) = 0;
};

class CPictureSource;
struct CTwoColourSettings;

class CTavimoroDoc {
public:
    CTavimoroDoc();
    virtual ~CTavimoroDoc();
    CTavimoroDoc(const CTavimoroDoc&) = delete;
    CTavimoroDoc& operator=(const CTavimoroDoc&) = delete;

    void SetHost(CDocumentHost* host) { m_pHost = host; }

    // --- frames --------------------------------------------------------------------------
    CBitmap* GetFrameBitmap(int i);
    CDC* GetFrameDC(int i);
    int GetFrameTime(int i) const;
    void SetFrameTime(int i, int t);
    int GetDefaultTime() const { return m_nDefaultTime; }
    void SetDefaultTime(int t);
    int GetFrameCount() const { return static_cast<int>(m_frameList.size()); }
    CSize GetAnimSize() const { return {m_nWidth, m_nHeight}; }
    void SetAnimSize(int w, int h);
    int AppendFrame();
    void InsertFrame(int i);
    void DeleteFrame(int i); // throws CInvalidArgException for an invalid index
    // Frame `from` taken out and put back so that it ends at index `to`; the others keep
    // their order (FrameOrder.cpp). Throws CInvalidArgException for an invalid index.
    void MoveFrame(int from, int to);

    // --- frame ranges (FrameRanges.cpp) --------------------------------------------------
    // `frames` is a set of frame indices, sorted and without repeats; indices that name no
    // frame are ignored. Each operation is one step of the whole-animation history and
    // marks the document modified when it changes anything.

    // Copies (pictures and times) of the frames, in order, placed right after the last of
    // them; returns the index of the first copy, or -1 when nothing was copied.
    int DuplicateFrames(const std::vector<int>& frames);
    // The frames taken out; when that would leave none, one white frame stays.
    void DeleteFrames(const std::vector<int>& frames);
    // The frames taken out and put back, in their order, as one block at gap `gap` of the
    // list as it was (0 before the first frame, GetFrameCount() after the last); returns
    // the index the first of them has afterwards.
    int MoveFrames(const std::vector<int>& frames, int gap);
    // The frames' pictures and times in reverse order over the same places.
    void ReverseFrames(const std::vector<int>& frames);
    // One time exposure (hundredths, 0 = the default) for all of them.
    void SetFramesTime(const std::vector<int>& frames, int t);
    // Copies of the frames with their times and the animation's size.
    CFrameClip CopyFrames(const std::vector<int>& frames) const;
    // The clip's frames inserted before frame `at` (GetFrameCount() appends). Refused with
    // the reason, changing nothing, when its pictures are of another size or too many.
    CFileResult PasteFrames(const CFrameClip& clip, int at);

    // --- whole-animation history (AnimationHistory.h) ------------------------------------
    // Off by default: then nothing is recorded and undo is the view's, per visit of a frame.
    // Turning it on starts an empty history; turning it off drops it.
    void SetHistoryEnabled(bool bEnabled);
    bool IsHistoryEnabled() const { return m_history.IsEnabled(); }
    CAnimationHistory& GetHistory() { return m_history; }
    const CAnimationHistory& GetHistory() const { return m_history; }

    // --- memory store --------------------------------------------------------------------
    void StoreInMemory(int i);
    CBitmap* GetMemoryBitmap(int i);
    void RemoveMemory(int i); // throws CInvalidArgException for an invalid index
    std::vector<std::unique_ptr<CBitmap>>& GetMemoryList() { return m_memoryList; }

    // --- onion skin ----------------------------------------------------------------------
    void SetPrevOverlays(int n) { m_nPrevOverlays = n; }
    void SetNextOverlays(int n) { m_nNextOverlays = n; }
    int GetPrevOverlays() const { return m_nPrevOverlays; }
    int GetNextOverlays() const { return m_nNextOverlays; }

    // --- sound (SoundTrack.cpp) ----------------------------------------------------------
    // The sound kept with the animation, or null.
    const CSoundTrack* GetSound() const { return m_pSound.get(); }
    // Attaches the sound in place of any other; marks the document modified.
    void SetSound(std::unique_ptr<CSoundTrack> sound);
    // Marks the document modified when there was one.
    void RemoveSound();
    // Where the sound starts, in hundredths from the first frame: the time exposures of the
    // frames before its start frame (the default applied).
    int GetSoundStartHundredths() const;

    // --- document life -------------------------------------------------------------------
    virtual void Serialize(CArchive& ar);
    virtual void DeleteContents();
    virtual bool OnNewDocument();
    // The file work below steps progress once a frame when given one. A stop asked there
    // ends the work with ECANCELED, leaving no partial file and the document as it was.

    // Reads the file into a fresh document and takes it over only when the whole read
    // succeeds, so a failed open leaves this document as it was.
    CFileResult OnOpenDocument(const std::string& path, CProgress* progress = nullptr);
    // Writes through the safe writer: a failed save leaves the file on disk as it was.
    CFileResult OnSaveDocument(const std::string& path, CProgress* progress = nullptr);
    // Frames of another animation file of the same size, placed by its version
    // (ImportAnimation.cpp). A file that breaks off keeps the frames read before the break
    // and reports it, unless bWhole asks for all or nothing; a refused file or a stop
    // changes nothing.
    CFileResult ImportAnimation(const std::string& path, int insertAt,
                                CProgress* progress = nullptr, bool bWhole = false);
    // Each frame as its own 24-bit BMP file (BmpDocument.cpp); the first failure ends it.
    // Every file is complete: a stop keeps the files written before it.
    CFileResult ExportBitmaps(const std::string& path, CProgress* progress = nullptr);
    // Each frame as its own 1-bit PNG file (PngDocument.cpp), named and stopped as the BMP
    // files are.
    CFileResult ExportPngs(const std::string& path, CProgress* progress = nullptr);
    // The whole animation as a looping GIF (GifDocument.cpp), through the safe writer; the
    // document is left as it is.
    CFileResult ExportGif(const std::string& path, CProgress* progress = nullptr);
    // The same in the options' colours, optimised when they ask for it; the default options
    // give the bytes of the documented export.
    CFileResult ExportGif(const std::string& path, const CGifExportOptions& options,
                          CProgress* progress = nullptr);
    // The PNG sequence painted in two colours of the user's (palette PNG files); the
    // default colours give the documented 1-bit files.
    CFileResult ExportPngs(const std::string& path, const CExportColours& colours,
                           CProgress* progress = nullptr);
    // MP4 or WebM by the options, with the sound when there is one (VideoDocument.cpp).
    CFileResult ExportVideo(const std::string& path, const CVideoOptions& options,
                            CProgress* progress = nullptr);
    // A lossless animated WebP that loops forever.
    CFileResult ExportWebp(const std::string& path, const CExportColours& colours, int scale,
                           CProgress* progress = nullptr);
    // A two-colour GIF from the archive's position to its end: the whole document when
    // newDocument is set, else its frames inserted in file order before frame insertAt. A
    // refused file throws CArchiveException with the text for the user and changes nothing.
    // Steps the archive's progress once a frame, with no total.
    void ReadGif(CArchive& ar, int newDocument, int insertAt);
    // The GIF file's frames inserted before frame insertAt, all or none.
    CFileResult ImportGif(const std::string& path, int insertAt, CProgress* progress = nullptr);

    // Outside pictures as frames (PictureDocument.cpp), converted to two colours by
    // settings; without settings they are taken only if every one has two colours, else
    // the result is ERR_NEEDS_CONVERSION and nothing changes. Open makes them the whole
    // document, named path; import inserts them before frame insertAt, all or none.
    CFileResult OpenPictures(CPictureSource& source, const CTwoColourSettings* settings,
                             const std::string& path, CProgress* progress = nullptr);
    CFileResult ImportPictures(CPictureSource& source, const CTwoColourSettings* settings,
                               int insertAt, CProgress* progress = nullptr);
    // The refusals that do not depend on the pictures' colours (size, count), so that they
    // come before the user is asked about a conversion.
    CFileResult CanTakePictures(const CPictureSource& source, int newDocument) const;
    // The same, throwing CArchiveException as ReadGif does.
    void ReadPictures(CPictureSource& source, const CTwoColourSettings* settings, int newDocument,
                      int insertAt, CProgress* progress);

    bool IsModified() const { return m_bModified; }
    // Every change of the animation's content comes here and marks the document modified:
    // the frame operations and imports of this class, and the view for the pictures it
    // draws. Opening, a new document and a save clear the flag with SetModifiedFlag(false).
    void NoteContentChanged() { SetModifiedFlag(true); }
    void SetModifiedFlag(bool modified = true) {
        m_bModified = modified;
        if (modified)
            ++m_nChangeCount;
    }
    // Grows with every change that marks the document modified, so a copy taken earlier
    // can tell whether it is still up to date.
    unsigned long long GetChangeCount() const { return m_nChangeCount; }
    // A document of its own with copies of the frames, their time exposures, the memory
    // store, the size, the default time exposure and the path (DocumentCopy.cpp): what a
    // background thread may write while this one goes on changing.
    std::unique_ptr<CTavimoroDoc> CopyContents() const;
    // The same into an earlier copy, whose pictures of the same size are reused: taken again
    // and again, it costs a memory copy and no allocation.
    void CopyContentsTo(CTavimoroDoc& copy) const;
    const std::string& GetPathName() const { return m_strPathName; }
    void SetPathName(const std::string& path) { m_strPathName = path; }
    // The file name without its folder, or "Untitled".
    std::string GetTitle() const;
    // The version (0..3) of the animation file this document was last read from; -1 when
    // it was not read from one.
    int GetFileVersion() const { return m_nFileVersion; }

private:
    void TakeContentsFrom(CTavimoroDoc& other);
    // Frames read from a file, all of width × height: the whole document when newDocument
    // is set (one blank frame when there are none), else inserted before frame insertAt.
    void TakeReadFrames(std::vector<std::unique_ptr<CFrame>> frames, int width, int height,
                        int newDocument, int insertAt);
    // Imported frames before frame `at`; the frame count appends.
    void InsertReadFrames(std::vector<std::unique_ptr<CFrame>> frames, int at);
    void CheckPictures(const CPictureSource& source, int newDocument) const;
    // ReadGif's way for GIFs its reader does not take: the file's bytes before the archive's
    // position in seen.
    void ReadCompositedGif(CArchive& ar, std::vector<std::uint8_t>& seen, int newDocument,
                           int insertAt, int nStatus);

    std::vector<std::unique_ptr<CFrame>> m_frameList;
    std::vector<std::unique_ptr<CBitmap>> m_memoryList;
    int m_nDefaultTime = 10;
    int m_nWidth = 160;
    int m_nHeight = 120;
    int m_nPrevOverlays = 1;
    int m_nNextOverlays = 1;

    bool m_bModified = false;
    unsigned long long m_nChangeCount = 0;
    std::string m_strPathName;
    int m_nFileVersion = -1;
    CDocumentHost* m_pHost = nullptr;
    std::unique_ptr<CSoundTrack> m_pSound;
    CAnimationHistory m_history{*this};

    friend class CTvmReader;
    friend class CAnimationHistory;
};
