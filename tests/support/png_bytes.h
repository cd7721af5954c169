#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

namespace nimbral::testing {

// A PNG of one colour, as an image server would send it.
inline QByteArray pngBytes(QSize size, QColor color = QColor(0xFF22D3EE)) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace nimbral::testing
