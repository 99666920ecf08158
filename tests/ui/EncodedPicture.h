// A picture as the bytes a file or the clipboard would hold in the given format.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

inline QByteArray Encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}
