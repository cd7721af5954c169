#pragma once

#include <QByteArrayView>
#include <QSize>
#include <QtGlobal>
#include <optional>

namespace nimbral {

// The most one decode may hold at once, as much as Qt lets one image take. The largest pictures that must still
// decode fit in it at every decode width: a 4,000 × 3,000 picture that Qt reads whole and copies once to scale it
// (96 MB), a progressive JPEG of that size without chroma subsampling, whose coefficients libjpeg keeps for the
// whole picture (72 MB), each beside the scaled picture it gives (up to 9 MB at a backdrop's width).
inline constexpr qint64 kMaxArtworkDecodeWorkingBytes = 128 * 1024 * 1024;

// The bytes Qt's reader of `format` (one of artworkRasterFormat's) holds at its peak while it reads the picture in
// `bytes` at `scaledSize`, told from the picture's header alone, before any pixel is read; none when the header
// cannot be read. Any thread.
std::optional<qint64> artworkDecodeWorkingBytes(QByteArrayView bytes, QByteArrayView format, QSize scaledSize);

} // namespace nimbral
