#include "presentation/widgets/artwork/artwork_repeated_parts.h"

#include <cstring>

namespace nimbral {

namespace {

quint8 byteAt(QByteArrayView bytes, qsizetype at) {
    return quint8(bytes[at]);
}

// Markers that stand alone, without a length: the start and end of the picture, restarts, the temporary one.
bool standsAlone(quint8 marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

// Where the entropy-coded data that begins at `at` ends: at the first marker that is neither a stuffed zero byte
// nor a restart, the first byte of the marker's fill included.
qsizetype endOfScanData(QByteArrayView jpeg, qsizetype at) {
    const qsizetype size = jpeg.size();
    while (at + 1 < size) {
        const void *found = std::memchr(jpeg.data() + at, 0xFF, size_t(size - at));
        if (found == nullptr) return size;
        at = static_cast<const char *>(found) - jpeg.data();
        if (at + 1 >= size) return size;
        const quint8 next = byteAt(jpeg, at + 1);
        if (next == 0xFF) {
            ++at;
            continue;
        }
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
            at += 2;
            continue;
        }
        return at;
    }
    return size;
}

quint32 bigEndian32(QByteArrayView bytes, qsizetype at) {
    return quint32(byteAt(bytes, at)) << 24 | quint32(byteAt(bytes, at + 1)) << 16 |
           quint32(byteAt(bytes, at + 2)) << 8 | quint32(byteAt(bytes, at + 3));
}

} // namespace

int jpegScanCount(QByteArrayView jpeg) {
    int scans = 0;
    const qsizetype size = jpeg.size();
    // As libjpeg does between segments: stray bytes and fill bytes before a marker are passed over.
    for (qsizetype at = 2; at + 1 < size;) {
        const quint8 marker = byteAt(jpeg, at + 1);
        if (byteAt(jpeg, at) != 0xFF || marker == 0xFF || marker == 0x00) {
            ++at;
            continue;
        }
        if (marker == 0xD9) break;
        if (standsAlone(marker)) {
            at += 2;
            continue;
        }
        if (at + 3 >= size) break;
        at += 2 + (qsizetype(byteAt(jpeg, at + 2)) << 8 | byteAt(jpeg, at + 3));
        if (marker == 0xDA) {
            ++scans;
            at = endOfScanData(jpeg, at);
        }
    }
    return scans;
}

QByteArray withoutPngTexts(const QByteArray &png) {
    constexpr qsizetype kSignatureBytes = 8;
    // Length, type and checksum around each chunk's data.
    constexpr qsizetype kChunkFrameBytes = 12;
    const QByteArrayView view(png);
    QByteArray kept;
    qsizetype keptUpTo = 0;
    for (qsizetype at = kSignatureBytes; at + kChunkFrameBytes <= view.size();) {
        const qsizetype end = at + kChunkFrameBytes + qsizetype(bigEndian32(view, at));
        // libpng fails at a chunk that runs past the end, with or without what follows it.
        if (end > view.size()) break;
        const QByteArrayView type = view.sliced(at + 4, 4);
        if (type == "tEXt" || type == "zTXt" || type == "iTXt") {
            kept.append(view.sliced(keptUpTo, at - keptUpTo));
            keptUpTo = end;
        }
        if (type == "IEND") break;
        at = end;
    }
    if (keptUpTo == 0) return png;
    kept.append(view.sliced(keptUpTo));
    return kept;
}

} // namespace nimbral
