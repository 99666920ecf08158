// Exporting the animation as a numbered sequence of 1-bit PNG files, one a frame: the frame
// rows are PNG's 1-bit greyscale rows as they are, so white stays 1 and black 0. A failure
// (a full disk) leaves no part of the sequence behind.
#include "TavimoroDoc.h"

#include "PictureSequence.h"
#include "PngWriter.h"

CFileResult CTavimoroDoc::ExportPngs(const std::string& path, CProgress* progress) {
    return ExportPngs(path, CExportColours{}, progress);
}

// Other colours than black and white make palette files of the two.
CFileResult CTavimoroDoc::ExportPngs(const std::string& path, const CExportColours& colours,
                                     CProgress* progress) {
    return ExportPictureSequence(
        *this, path, ".png",
        [&colours](const CBitmap& bitmap, std::vector<std::uint8_t>& file) {
            return EncodeTwoColourPng(bitmap.GetBits(), bitmap.GetWidth(), bitmap.GetHeight(),
                                      bitmap.GetStride(), colours, file);
        },
        progress, SEQUENCE_ALL_OR_NOTHING);
}
