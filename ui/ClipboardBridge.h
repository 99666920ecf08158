// Between the view's clipboard pictures (packed 24-bit DIBs) and the desktop's clipboard,
// which speaks image MIME types (PNG, BMP …). Copy publishes an image every program can
// paste; paste takes whatever image the clipboard offers and hands the view 24 bits.
#pragma once

#include "Dib.h"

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
// The first image the clipboard data offers, as a DIB; DIB_NO_DATA for none (or no data). Encoded
// images are measured before they are decoded, so a picture with a side over DIB_MAX_SIDE costs
// nothing.
EDibStatus ReadClipboardDib(const QMimeData* mime, std::vector<std::uint8_t>& dib);
