#pragma once

#include <QByteArrayView>
#include <QSize>
#include <QtGlobal>
#include <optional>

namespace nimbral {

// What a lossless WebP stream declares before its first pixel, and libwebp builds and keeps before it reads one:
// the small pictures its transforms and its choice of codes are stored as, and the groups of prefix codes.
struct WebpLosslessCodes {
    // The pixels of the transforms' pictures and of the picture naming each block's group, added up.
    qint64 subImagePixels = 0;
    // The groups the stream holds: one more than the largest the picture of groups names.
    qint64 declaredGroups = 1;
    // The groups that picture names, each once.
    qint64 namedGroups = 1;
    // Of the picture's own colour cache; 0 without one.
    int colourCacheBits = 0;

    friend bool operator==(const WebpLosslessCodes &, const WebpLosslessCodes &) = default;
};

// The size the header of the lossless stream in `vp8l` declares; none without a header.
std::optional<QSize> webpLosslessDeclaredSize(QByteArrayView vp8l);

// The codes of the lossless stream in `vp8l`, a VP8L chunk's data from its signature byte on. Reads only up to the
// groups themselves, decoding the small pictures before them: time in proportion to their pixels and the bytes,
// memory to the picture of groups. None when the stream is malformed or ends before the groups, as libwebp would
// refuse it. Any thread.
std::optional<WebpLosslessCodes> webpLosslessCodes(QByteArrayView vp8l);

// The same for a lossy picture's alpha stored losslessly: an ALPH chunk's data after its first byte, a stream
// without a header, of the picture's size.
std::optional<WebpLosslessCodes> webpLosslessAlphaCodes(QByteArrayView stream, QSize size);

} // namespace nimbral
