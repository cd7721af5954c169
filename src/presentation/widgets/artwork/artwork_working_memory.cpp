#include "presentation/widgets/artwork/artwork_working_memory.h"

#include "core/text/outside_data_bounds.h"
#include "presentation/widgets/artwork/artwork_webp_lossless_codes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace nimbral {

namespace {

// Bytes of a 32-bit pixel, the format Qt's readers hand over and scale in.
constexpr qint64 kPixelBytes = 4;

// Reads numbers of the header; an offset past the end gives none.
class HeaderBytes {
public:
    explicit HeaderBytes(QByteArrayView bytes) : m_bytes(bytes) {}

    std::optional<quint32> byte(qsizetype at) const {
        if (at < 0 || at >= m_bytes.size()) return std::nullopt;
        return quint32(quint8(m_bytes[at]));
    }
    std::optional<quint32> bigEndian16(qsizetype at) const { return number(at, 2, false); }
    std::optional<quint32> littleEndian16(qsizetype at) const { return number(at, 2, true); }
    std::optional<quint32> littleEndian24(qsizetype at) const { return number(at, 3, true); }
    std::optional<quint32> littleEndian32(qsizetype at) const { return number(at, 4, true); }
    std::optional<quint32> bigEndian32(qsizetype at) const { return number(at, 4, false); }
    bool startsWithAt(qsizetype at, QByteArrayView text) const {
        return at >= 0 && at + text.size() <= m_bytes.size() && m_bytes.sliced(at, text.size()) == text;
    }
    // The bytes from `at` on, at most `size` of them.
    QByteArrayView sliced(qsizetype at, qint64 size) const {
        if (at < 0 || at >= m_bytes.size()) return {};
        return m_bytes.sliced(at, qsizetype(std::min<qint64>(size, m_bytes.size() - at)));
    }

private:
    std::optional<quint32> number(qsizetype at, int width, bool littleEndian) const {
        if (at < 0 || at + width > m_bytes.size()) return std::nullopt;
        quint32 value = 0;
        for (int i = 0; i < width; ++i) {
            const quint32 part = quint8(m_bytes[at + (littleEndian ? width - 1 - i : i)]);
            value = (value << 8) | part;
        }
        return value;
    }

    QByteArrayView m_bytes;
};

qint64 pixels(qint64 width, qint64 height) {
    return width * height;
}

qint64 ceilDiv(qint64 value, qint64 by) {
    return (value + by - 1) / by;
}

// Qt's JPEG reader lets libjpeg scale by n/8, with n the smallest that keeps the picture at least the size
// asked for, and scales what it gets to that size itself.
qint64 jpegScaledReadBytes(qint64 width, qint64 height, QSize scaledSize) {
    const double shrink = std::min(double(width) / scaledSize.width(), double(height) / scaledSize.height());
    const qint64 eighths = std::clamp<qint64>(qint64(std::ceil(8 / shrink)), 1, 8);
    return pixels(ceilDiv(width * eighths, 8), ceilDiv(height * eighths, 8)) * kPixelBytes;
}

// libjpeg keeps the coefficients of the whole picture when it needs more than one pass over them: for a
// progressive picture, and for one whose first scan holds fewer components than the picture.
std::optional<qint64> jpegWorkingBytes(const HeaderBytes &header, QSize scaledSize) {
    struct Component {
        quint32 horizontal = 0;
        quint32 vertical = 0;
    };
    qint64 width = 0;
    qint64 height = 0;
    bool progressive = false;
    std::vector<Component> components;
    qsizetype at = 2;
    while (true) {
        const std::optional<quint32> lead = header.byte(at);
        const std::optional<quint32> marker = header.byte(at + 1);
        if (!lead || !marker) return std::nullopt;
        // Bytes between segments are skipped by libjpeg with a warning, as are fill bytes before a marker.
        if (*lead != 0xFF || *marker == 0x00) {
            ++at;
            continue;
        }
        if (*marker == 0xFF) {
            ++at;
            continue;
        }
        if (*marker == 0x01 || (*marker >= 0xD0 && *marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (*marker == 0xD9) return std::nullopt;
        const std::optional<quint32> length = header.bigEndian16(at + 2);
        if (!length || *length < 2) return std::nullopt;
        const quint32 kind = *marker;
        const bool isFrame = kind >= 0xC0 && kind <= 0xCF && kind != 0xC4 && kind != 0xC8 && kind != 0xCC;
        if (isFrame && components.empty()) {
            const std::optional<quint32> lines = header.bigEndian16(at + 5);
            const std::optional<quint32> columns = header.bigEndian16(at + 7);
            const std::optional<quint32> count = header.byte(at + 9);
            if (!lines || !columns || !count || *lines == 0 || *columns == 0 || *count == 0) return std::nullopt;
            height = *lines;
            width = *columns;
            progressive = kind == 0xC2 || kind == 0xC6 || kind == 0xCA || kind == 0xCE;
            for (quint32 i = 0; i < *count; ++i) {
                const std::optional<quint32> sampling = header.byte(at + 11 + 3 * qsizetype(i));
                if (!sampling) return std::nullopt;
                const Component component{*sampling >> 4, *sampling & 0x0F};
                if (component.horizontal == 0 || component.vertical == 0) return std::nullopt;
                components.push_back(component);
            }
        }
        if (kind == 0xDA) {
            if (components.empty()) return std::nullopt;
            const std::optional<quint32> inScan = header.byte(at + 4);
            if (!inScan) return std::nullopt;
            qint64 bytes = jpegScaledReadBytes(width, height, scaledSize);
            if (progressive || *inScan < components.size()) {
                quint32 mostAcross = 0;
                quint32 mostDown = 0;
                for (const Component &component : components) {
                    mostAcross = std::max(mostAcross, component.horizontal);
                    mostDown = std::max(mostDown, component.vertical);
                }
                for (const Component &component : components) {
                    const qint64 across = ceilDiv(width * component.horizontal, qint64(mostAcross) * 8);
                    const qint64 down = ceilDiv(height * component.vertical, qint64(mostDown) * 8);
                    // Whole blocks of 8 × 8 coefficients of two bytes, in whole units of the component's sampling.
                    bytes += pixels(ceilDiv(across, component.horizontal) * component.horizontal,
                                    ceilDiv(down, component.vertical) * component.vertical) *
                             64 * 2;
                }
            }
            return bytes;
        }
        at += 2 + qsizetype(*length);
    }
}

// Qt's PNG reader scales 8-bit colour pictures row by row as it reads them; every other kind it reads whole and
// then copies to scale.
std::optional<qint64> pngWorkingBytes(const HeaderBytes &header) {
    if (!header.startsWithAt(12, "IHDR")) return std::nullopt;
    const std::optional<quint32> width = header.bigEndian32(16);
    const std::optional<quint32> height = header.bigEndian32(20);
    const std::optional<quint32> depth = header.byte(24);
    const std::optional<quint32> colour = header.byte(25);
    const std::optional<quint32> interlace = header.byte(28);
    if (!width || !height || !depth || !colour || !interlace || *width == 0 || *height == 0) return std::nullopt;
    const bool rowByRow = *interlace == 0 && *depth == 8 && (*colour == 2 || *colour == 6);
    if (rowByRow) return qint64(*width) * kPixelBytes * 2;
    const qint64 pixelBytes = *depth == 16 ? 2 * kPixelBytes : kPixelBytes;
    return pixels(*width, *height) * pixelBytes * 2;
}

// Qt's GIF reader draws the first frame on a canvas of the screen's size, or the frame's where that is larger,
// and keeps a copy of it for the frame's disposal.
std::optional<qint64> gifWorkingBytes(const HeaderBytes &header) {
    const std::optional<quint32> screenWidth = header.littleEndian16(6);
    const std::optional<quint32> screenHeight = header.littleEndian16(8);
    const std::optional<quint32> flags = header.byte(10);
    if (!screenWidth || !screenHeight || !flags) return std::nullopt;
    qsizetype at = 13;
    if (*flags & 0x80) at += 3 * (qsizetype(2) << (*flags & 0x07));
    while (true) {
        const std::optional<quint32> block = header.byte(at);
        if (!block) return std::nullopt;
        if (*block == 0x21) {
            at += 2;
            for (std::optional<quint32> length = header.byte(at); length; length = header.byte(at)) {
                at += 1 + qsizetype(*length);
                if (*length == 0) break;
            }
            continue;
        }
        if (*block != 0x2C) return std::nullopt;
        const std::optional<quint32> left = header.littleEndian16(at + 1);
        const std::optional<quint32> top = header.littleEndian16(at + 3);
        const std::optional<quint32> width = header.littleEndian16(at + 5);
        const std::optional<quint32> height = header.littleEndian16(at + 7);
        if (!left || !top || !width || !height) return std::nullopt;
        const qint64 canvasWidth = std::max<qint64>(*screenWidth, qint64(*left) + *width);
        const qint64 canvasHeight = std::max<qint64>(*screenHeight, qint64(*top) + *height);
        return pixels(canvasWidth, canvasHeight) * kPixelBytes * 2;
    }
}

// Qt's BMP reader reads the whole picture at its stored depth; a palette picture is then made 32-bit to scale.
std::optional<qint64> bmpWorkingBytes(const HeaderBytes &header) {
    const std::optional<quint32> infoSize = header.littleEndian32(14);
    if (!infoSize) return std::nullopt;
    std::optional<quint32> width, height, bitsPerPixel;
    if (*infoSize == 12) {
        width = header.littleEndian16(18);
        height = header.littleEndian16(20);
        bitsPerPixel = header.littleEndian16(24);
    } else {
        width = header.littleEndian32(18);
        height = header.littleEndian32(22);
        bitsPerPixel = header.littleEndian16(28);
    }
    if (!width || !height || !bitsPerPixel) return std::nullopt;
    // Signed in the longer headers: a negative height stores the rows top down.
    const qint64 columns = *infoSize == 12 ? qint64(*width) : qint64(qint32(*width));
    const qint64 rows = *infoSize == 12 ? qint64(*height) : std::abs(qint64(qint32(*height)));
    if (columns <= 0 || rows <= 0) return std::nullopt;
    const qint64 storedBytes = *bitsPerPixel <= 8 ? 1 + kPixelBytes : kPixelBytes;
    return pixels(columns, rows) * storedBytes;
}

// What the frame a WebP file shows first is made of, as its chunks tell.
struct WebpFrame {
    qint64 width = 0;
    qint64 height = 0;
    bool lossless = false;
    bool alphaPlane = false; // a lossy frame's alpha, stored apart
    // The lossless bitstream, or the lossy frame's alpha when stored losslessly (then without a header).
    QByteArrayView losslessStream;
};

WebpFrame webpFrame(qint64 width, qint64 height, bool lossless = false, QByteArrayView losslessStream = {}) {
    WebpFrame frame;
    frame.width = width;
    frame.height = height;
    frame.lossless = lossless;
    frame.losslessStream = losslessStream;
    return frame;
}

// The frame in the chunks from `at` to `end` (those of a still file, or those inside an animation frame): the first
// bitstream, with the alpha chunk that may come before it.
std::optional<WebpFrame> webpFrameIn(const HeaderBytes &header, qsizetype at, qsizetype end, qint64 width,
                                     qint64 height) {
    // The alpha's first byte tells how the rest is stored: its lowest two bits 1 for a lossless stream.
    constexpr quint32 kLosslessAlpha = 1;
    WebpFrame frame = webpFrame(width, height);
    while (at + 8 <= end) {
        const std::optional<quint32> size = header.littleEndian32(at + 4);
        if (!size) return std::nullopt;
        const qint64 dataBytes = std::min<qint64>(*size, end - (at + 8));
        if (header.startsWithAt(at, "ALPH")) {
            frame.alphaPlane = true;
            const std::optional<quint32> storage = header.byte(at + 8);
            if (storage && (*storage & 0x03) == kLosslessAlpha && dataBytes > 0)
                frame.losslessStream = header.sliced(at + 9, dataBytes - 1);
        }
        if (header.startsWithAt(at, "VP8L")) {
            frame.lossless = true;
            frame.losslessStream = header.sliced(at + 8, dataBytes);
        }
        if (header.startsWithAt(at, "VP8 ") || header.startsWithAt(at, "VP8L")) return frame;
        at += 8 + qsizetype(*size) + (*size & 1);
    }
    return std::nullopt;
}

// libwebp builds every group of prefix codes before it reads a pixel, each with a table sized for the longest codes
// its five alphabets could have (the first's grows with the colour cache), and keeps the transforms' pictures and
// the picture of groups beside them. Measured with libwebp 1.2.4: the entries of one group's tables, of four bytes
// each, by the colour cache's bits, and its record of the group.
constexpr std::array<qint64, 12> kLibwebpTableEntriesPerGroup = {2954, 2956, 2958, 2962, 2970, 2986,
                                                                 3018, 3082, 3212, 3468, 3980, 5004};
constexpr qint64 kLibwebpTableEntryBytes = 4;
constexpr qint64 kLibwebpGroupRecordBytes = 568;
// Past this many groups declared libwebp builds only those the picture of groups names, through a table of all the
// declared ones. It does the same for fewer in a picture of fewer pixels than groups, counted here as declared: at
// most 20 MB over, for a picture of under a thousand pixels.
constexpr qint64 kLibwebpMostGroupsBuiltAsDeclared = 1000;

qint64 libwebpCodesBytes(const WebpLosslessCodes &codes) {
    const bool namedOnly = codes.declaredGroups > kLibwebpMostGroupsBuiltAsDeclared;
    const qint64 groups = namedOnly ? codes.namedGroups : codes.declaredGroups;
    const qint64 groupBytes = kLibwebpTableEntriesPerGroup[size_t(codes.colourCacheBits)] * kLibwebpTableEntryBytes +
                              kLibwebpGroupRecordBytes;
    const qint64 mapping = namedOnly ? codes.declaredGroups * qint64(sizeof(qint32)) : 0;
    return groups * groupBytes + mapping + codes.subImagePixels * kPixelBytes;
}

// Qt's WebP reader copies the whole file, then decodes the first frame into a picture of its own, which it scales
// afterwards through a premultiplied copy when the picture has an alpha channel. libwebp decodes a lossless frame
// into a buffer of its own beside Qt's, and a lossy frame's alpha into a plane and the alpha's own lossless buffer.
// An animation is drawn onto a canvas of the whole size, through a copy of the frame, and the demuxer keeps a record
// of every frame of it.
std::optional<qint64> webpWorkingBytes(const HeaderBytes &header, qsizetype fileBytes) {
    // Measured: about a hundred bytes a frame.
    constexpr qint64 kDemuxerFrameBytes = 128;
    constexpr qint64 kPlaneBytes = 1;
    std::optional<WebpFrame> frame;
    qint64 canvasPixels = 0;
    bool alphaChannel = false;
    qint64 frames = 1;
    if (header.startsWithAt(12, "VP8 ")) {
        const std::optional<quint32> across = header.littleEndian16(26);
        const std::optional<quint32> down = header.littleEndian16(28);
        if (across && down) frame = webpFrame(*across & 0x3FFF, *down & 0x3FFF);
    } else if (header.startsWithAt(12, "VP8L")) {
        const std::optional<quint32> size = header.littleEndian32(21);
        const std::optional<quint32> streamBytes = header.littleEndian32(16);
        if (size && streamBytes)
            frame =
                webpFrame((*size & 0x3FFF) + 1, ((*size >> 14) & 0x3FFF) + 1, true, header.sliced(20, *streamBytes));
        alphaChannel = size && (*size >> 28 & 1) != 0;
    } else if (header.startsWithAt(12, "VP8X")) {
        const std::optional<quint32> flags = header.byte(20);
        const std::optional<quint32> across = header.littleEndian24(24);
        const std::optional<quint32> down = header.littleEndian24(27);
        if (!flags || !across || !down) return std::nullopt;
        const qint64 width = qint64(*across) + 1;
        const qint64 height = qint64(*down) + 1;
        alphaChannel = (*flags & 0x10) != 0;
        const bool animated = (*flags & 0x02) != 0;
        if (!animated) {
            frame = webpFrameIn(header, 30, fileBytes, width, height);
        } else {
            canvasPixels = pixels(width, height);
            frames = 0;
            for (qsizetype at = 30; at + 8 <= fileBytes;) {
                const std::optional<quint32> size = header.littleEndian32(at + 4);
                if (!size) return std::nullopt;
                if (header.startsWithAt(at, "ANMF")) {
                    ++frames;
                    const std::optional<quint32> frameWidth = header.littleEndian24(at + 14);
                    const std::optional<quint32> frameHeight = header.littleEndian24(at + 17);
                    if (frames == 1 && frameWidth && frameHeight)
                        frame = webpFrameIn(header, at + 24, std::min<qsizetype>(fileBytes, at + 8 + *size),
                                            qint64(*frameWidth) + 1, qint64(*frameHeight) + 1);
                }
                at += 8 + qsizetype(*size) + (*size & 1);
            }
        }
    }
    if (!frame || frame->width == 0 || frame->height == 0) return std::nullopt;
    // libwebp refuses a lossless frame whose stream declares another size than its chunks, and the walk of its codes
    // would go by the stream's: 56 bytes declaring 16,384 × 16,384 in a frame of one pixel held a worker 0.6 s.
    if (frame->lossless &&
        webpLosslessDeclaredSize(frame->losslessStream) != QSize(int(frame->width), int(frame->height)))
        return std::nullopt;
    const qint64 framePixels = pixels(frame->width, frame->height);
    const qint64 libwebpOwn = frame->lossless     ? framePixels * kPixelBytes
                              : frame->alphaPlane ? framePixels * (kPlaneBytes + kPixelBytes)
                                                  : 0;
    const qint64 qtFrame = framePixels * kPixelBytes;
    qint64 held = 0;
    if (canvasPixels == 0) {
        held = qtFrame + std::max(libwebpOwn, alphaChannel ? qtFrame : 0);
    } else {
        const qint64 canvas = canvasPixels * kPixelBytes;
        held = canvas + qtFrame + std::max({libwebpOwn, qtFrame, canvas});
    }
    held += fileBytes + frames * kDemuxerFrameBytes;
    // Reading the codes costs time with the small pictures before them: only for a picture that may still fit.
    if ((!frame->lossless && frame->losslessStream.isEmpty()) || held > kMaxArtworkDecodeWorkingBytes) return held;
    const std::optional<WebpLosslessCodes> codes =
        frame->lossless ? webpLosslessCodes(frame->losslessStream)
                        : webpLosslessAlphaCodes(frame->losslessStream, QSize(int(frame->width), int(frame->height)));
    if (!codes) return std::nullopt;
    return held + libwebpCodesBytes(*codes);
}

} // namespace

std::optional<qint64> artworkDecodeWorkingBytes(QByteArrayView bytes, QByteArrayView format, QSize scaledSize) {
    if (scaledSize.isEmpty()) return std::nullopt;
    const HeaderBytes header(bytes);
    std::optional<qint64> reading;
    if (format == "jpeg")
        reading = jpegWorkingBytes(header, scaledSize);
    else if (format == "png")
        reading = pngWorkingBytes(header);
    else if (format == "gif")
        reading = gifWorkingBytes(header);
    else if (format == "bmp")
        reading = bmpWorkingBytes(header);
    else if (format == "webp")
        reading = webpWorkingBytes(header, bytes.size());
    if (!reading) return std::nullopt;
    return *reading + pixels(scaledSize.width(), scaledSize.height()) * kPixelBytes;
}

} // namespace nimbral
