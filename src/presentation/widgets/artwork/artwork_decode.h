#pragma once

#include "core/text/outside_data_bounds.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <functional>
#include <optional>

namespace nimbral {

// The Qt format name of a picture that holds pixels and nothing else (PNG, JPEG, GIF, BMP, WebP), told by
// its first bytes; none for anything else, whatever it is called or served as.
std::optional<QByteArray> artworkRasterFormat(const QByteArray &bytes);

// The size a picture that declares `declared` is decoded at: scaled to the width with its proportions kept,
// or, where that would make it taller than the bound, fitted within the bound's height. None for an empty size
// or width, and for a shape more extreme than kMaxArtworkSideOverOther.
std::optional<QSize> artworkDecodeSize(QSize declared, int decodeWidth);

// The image in the bytes at artworkDecodeSize of the size they declare, chosen before any pixel is read; a null
// image when they hold none, declare no size, an extreme shape or more than kMaxArtworkDeclaredPixels, would pass
// `maxBytes` at that size, would make the reader hold more than kMaxArtworkDecodeWorkingBytes on the way, or hold
// a format that is not one of artworkRasterFormat's, or a JPEG of more than kMaxArtworkJpegScans scans. Only the first
// frame of an animation; a picture stored turned a quarter is turned upright and bounded the same way. Before it
// reads a pixel it takes what the reader will hold from artworkDecodeBudget(), waiting on a worker for running
// decodes to give back theirs (on the application's thread it never waits); a null image, read from nothing, when
// `abandoned` then says nobody waits for it any more.
QImage decodeArtwork(const QByteArray &bytes, int decodeWidth, qint64 maxBytes,
                     const std::function<bool()> &abandoned = {});

} // namespace nimbral
