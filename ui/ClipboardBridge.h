// Between the view's clipboard pictures (packed 24-bit DIBs) and the desktop's clipboard,
// which speaks image MIME types (PNG, BMP …). Copy publishes an image every program can
// paste; paste takes a raster image the clipboard offers and hands the view 24 bits.
#pragma once

#include "Dib.h"
#include "PictureDecoder.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <vector>

class QClipboard;
class QMimeData;

// The picture of a packed 24-bit DIB; null when the bytes hold none.
QImage ImageFromDib(const std::vector<std::uint8_t>& dib);
// Any image as a packed 24-bit DIB, bottom-up rows. See-through pixels are laid on white
// paper first, so only opaque pure black stays black.
EDibStatus DibFromImage(const QImage& image, std::vector<std::uint8_t>& dib);

// Publishes the DIB's picture on the clipboard; false when there is no clipboard or no
// picture.
bool PublishDib(QClipboard* clipboard, const std::vector<std::uint8_t>& dib);
// What the clipboard offers as a picture, taken on the GUI thread (the clipboard lives
// there) and decoded anywhere: the encoded bytes of one raster type, or an image this
// program holds decoded itself.
struct CClipboardPicture {
    QByteArray m_bytes;
    QByteArray m_format; // Qt's reader name: "png", "bmp", "jpeg", ...
    QImage m_image;

    bool IsEmpty() const { return m_bytes.isEmpty() && m_image.isNull(); }
};

// The picture to paste. Only raster types are taken (BMP, our own DIB's file form, first,
// then PNG, JPEG, GIF, TIFF, WebP as far as Qt reads them), never a drawing such as SVG.
// bOwnData: the data were put there by this program, so an image held decoded is taken as
// it is.
CClipboardPicture TakeClipboardPicture(const QMimeData* mime, bool bOwnData);
// The picture as a DIB. Encoded images are measured before they are decoded: a side over
// DIB_MAX_SIDE, or more memory than the bytes can account for, is DIB_TOO_LARGE and costs
// nothing; a damaged one is DIB_NO_DATA. A stop asked through watch ends it with DIB_NO_DATA
// and watch->m_bCancel set.
EDibStatus DecodeClipboardPicture(const CClipboardPicture& picture, std::vector<std::uint8_t>& dib,
                                  CDecodeWatch* watch = nullptr);
// Both, here and now.
EDibStatus ReadClipboardDib(const QMimeData* mime, std::vector<std::uint8_t>& dib,
                            bool bOwnData = false);
// Whether mime holds data this process put on the clipboard (not a view of another program's).
bool IsOwnClipboardData(const QMimeData* mime);

// Frames of this program (FrameClip.h bytes) on the clipboard under their own MIME type, for
// another running editor; false when there is no clipboard or nothing to offer.
bool PublishFrames(QClipboard* clipboard, const std::vector<std::uint8_t>& bytes);
// The frames' bytes the clipboard offers under that type; false when it offers none. The
// bytes are not checked here: whoever reads the clip does.
bool ReadClipboardFrames(const QMimeData* mime, std::vector<std::uint8_t>& bytes);
