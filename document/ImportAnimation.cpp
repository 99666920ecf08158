// The merge import: frames of another animation file of the same size come into this one.
// Versions 000 and 001 insert before the given frame; 002 and 003 append, take over the
// file's default time exposure, and 003 also brings its memory store.
//
// What is read gathers aside and joins the document at the end, so a stop asked half-way
// leaves the document as it was. A file that breaks off after its header still gives the
// frames read before the break.
#include "AnimationHistoryState.h"
#include "DocumentErrors.h"
#include "TavimoroDoc.h"
#include "TvmFormat.h"

#include <cerrno>
#include <iterator>
#include <system_error>

namespace {

std::string SizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

} // namespace

CFileResult CTavimoroDoc::ImportAnimation(const std::string& path, int insertAt,
                                          CProgress* progress, bool bWhole) {
    CTvmHeader header;
    std::vector<std::unique_ptr<CFrame>> frames;
    std::vector<std::unique_ptr<CBitmap>> memory;
    CFileResult result;
    try {
        CFileSource file(path);
        CArchive ar(file, path);
        ar.SetProgress(progress);
        header = ReadTvmHeader(ar);
        // The magic first: the size fields of a file that is no animation mean nothing.
        if (header.nVersion < 0)
            return FileFailure(EINVAL, MSG_UNEXPECTED_FORMAT);
        if (header.nWidth != m_nWidth || header.nHeight != m_nHeight)
            return FileFailure(
                EINVAL, FormatWithPath("%1 is ", path) + SizeText(header.nWidth, header.nHeight) +
                            " pixels and this animation " + SizeText(m_nWidth, m_nHeight) +
                            ".\nOnly an animation of the same size can be imported.");
        CTvmRecordReader reader(ar, header.nVersion, m_nWidth, m_nHeight);
        reader.ReadRecords(header, frames, memory);
    } catch (const CArchiveException& e) {
        if (e.GetCause() == CArchiveException::cancelled)
            return FileFailure(ECANCELED, e.what());
        // A file that ends inside its header is no animation file we could recognise.
        const bool bBreak = header.nVersion >= 0 && e.GetCause() == CArchiveException::endOfFile;
        result = FileFailure(EINVAL, bBreak ? FormatWithPath("%1 ends unexpectedly.", path)
                                            : std::string(e.what()));
    } catch (const std::system_error& e) {
        result = FileFailure(e.code().value(), DescribeReadError(e, path));
    } catch (const std::bad_alloc&) {
        return FileFailure(ENOMEM,
                           FormatWithPath("There is not enough memory to import %1.", path));
    }
    // Nothing comes from a file whose header could not be read.
    if (header.nVersion < 0 || (bWhole && !result.IsOk()))
        return result;
    if (!result.IsOk() && !frames.empty())
        result.m_strMessage += "\nThe frames read before that point were imported.";

    // The import is one step of the whole-animation history.
    CHistoryGroup group(m_history);
    if (header.nVersion >= 2) {
        if (m_nDefaultTime != header.nDefaultTime)
            SetDefaultTime(header.nDefaultTime);
        InsertReadFrames(std::move(frames), GetFrameCount());
    } else {
        // Outside the frame list the frames go first, where InsertFrame puts a frame.
        InsertReadFrames(std::move(frames),
                         insertAt >= 0 && insertAt < GetFrameCount() ? insertAt : 0);
    }
    if (!memory.empty()) {
        m_history.GetState().BeforeChange();
        const auto at = static_cast<int>(m_memoryList.size());
        m_memoryList.insert(m_memoryList.end(), std::make_move_iterator(memory.begin()),
                            std::make_move_iterator(memory.end()));
        m_history.GetState().RecordMemoryIn(at, static_cast<int>(memory.size()));
        // Unlike a picture the user stores, what a file brings is part of the import.
        NoteContentChanged();
    }
    return result;
}
