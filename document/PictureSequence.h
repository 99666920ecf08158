// Exporting the animation as numbered picture files, one a frame: the naming and the
// stop-on-failure rules that the BMP and PNG sequences share.
#pragma once

#include "SafeFileWriter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CBitmap;
class CProgress;
class CTavimoroDoc;

// The chosen path without its file name's extension. Only the file name counts: a "." in a
// folder name is no extension, and a name without one keeps the whole path.
std::string GetSequenceBaseName(const std::string& path);
// The file of the frame with 0-based index i: base, i as "%04d", extension (".bmp", ".png").
std::string GetSequenceFileName(const std::string& base, int index, const char* extension);

// Puts one frame's whole file into out; false when the frame cannot be encoded.
using CFrameEncoder = std::function<bool(const CBitmap& frame, std::vector<std::uint8_t>& out)>;

// What a failure leaves of a sequence export.
enum ESequenceFailure {
    // The files before the failing one are put in place.
    SEQUENCE_KEEP_EARLIER,
    // None is: the files already there stay as they were (as long as the sequence fits in
    // one batch of safe files, that is up to half the open-file limit).
    SEQUENCE_ALL_OR_NOTHING,
};

// Every frame as its own file, named from path by GetSequenceFileName. The files are synced
// and put in place together; the first failure ends the export and leaves what onFailure
// says; a stop asked through progress ends it and puts the files before it in place. A frame
// the encoder refuses is reported as "Frame N has no picture of W x H".
CFileResult ExportPictureSequence(CTavimoroDoc& doc, const std::string& path, const char* extension,
                                  const CFrameEncoder& encode, CProgress* progress,
                                  ESequenceFailure onFailure = SEQUENCE_KEEP_EARLIER);
