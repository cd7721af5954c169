#pragma once

#include <QByteArrayView>
#include <QSize>
#include <QtGlobal>
#include <optional>

namespace nimbral {

// The bytes Qt's reader of `format` (one of artworkRasterFormat's) holds at its peak while it reads the picture in
// `bytes` at `scaledSize`, told from the picture's headers, before any pixel is read (a lossless WebP's codes are
// read up to its pixels); none when they cannot be read. A figure past kMaxArtworkDecodeWorkingBytes may leave out
// what was not read to find it. Any thread.
std::optional<qint64> artworkDecodeWorkingBytes(QByteArrayView bytes, QByteArrayView format, QSize scaledSize);

} // namespace nimbral
