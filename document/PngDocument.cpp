// Exporting the animation as a numbered sequence of 1-bit PNG files, one a frame: the frame
// rows are PNG's 1-bit greyscale rows as they are, so white stays 1 and black 0. A failure
// (a full disk) leaves no part of the sequence behind.
#include "TavimoroDoc.h"

#include "PictureSequence.h"
#include "PngWriter.h"

CFileResult CTavimoroDoc::ExportPngs(const std::string& path, CProgress* progress) {
    return ExportPictureSequence(
        *this, path, ".png",
        [](const CBitmap& bitmap, std::vector<std::uint8_t>& file) {
            return EncodeMonoPng(bitmap.GetBits(), bitmap.GetWidth(), bitmap.GetHeight(),
                                 bitmap.GetStride(), file);
        },
        progress, SEQUENCE_ALL_OR_NOTHING);
}
