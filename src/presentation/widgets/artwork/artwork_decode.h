#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

namespace nimbral {

// The Qt format name of a picture that holds pixels and nothing else (PNG, JPEG, GIF, BMP, WebP), told by
// its first bytes; none for anything else, whatever it is called or served as.
std::optional<QByteArray> artworkRasterFormat(const QByteArray &bytes);

// The image in the bytes, scaled to the width with its proportions kept; a null image when they hold none
// or hold a format that is not one of artworkRasterFormat's. Only the first frame of an animation. Any
// thread.
QImage decodeArtwork(const QByteArray &bytes, int decodeWidth);

} // namespace nimbral
