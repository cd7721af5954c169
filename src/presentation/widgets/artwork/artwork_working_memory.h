#pragma once

#include <QByteArrayView>
#include <QSize>
#include <QtGlobal>
#include <optional>

namespace nimbral {

// The bytes Qt's reader of `format` (one of artworkRasterFormat's) holds at its peak while it reads the picture in
// `bytes` at `scaledSize`, told from the picture's header alone, before any pixel is read; none when the header
// cannot be read. Any thread.
std::optional<qint64> artworkDecodeWorkingBytes(QByteArrayView bytes, QByteArrayView format, QSize scaledSize);

} // namespace nimbral
