#include "presentation/widgets/artwork/artwork_decode.h"

#include "core/io/gzip.h"
#include "presentation/widgets/artwork/artwork_cache.h"
#include "presentation/widgets/artwork/artwork_policy.h"
#include "presentation/widgets/artwork/artwork_repeated_parts.h"
#include "presentation/widgets/artwork/artwork_working_memory.h"
#include "presentation/widgets/details/cast_row_geometry.h"
#include "presentation/widgets/details/details_backdrop.h"
#include "presentation/widgets/details/details_hero_state.h"
#include "support/ffmpeg_webp.h"
#include "support/lossless_webp_bytes.h"
#include "support/peak_memory.h"
#include "support/png_bytes.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace nimbral {
namespace {

using testing::LowBitsFirst;
using testing::riffChunk;
using testing::webpFile;

QByteArray encoded(QSize size, const char *format, QColor color = Qt::green) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

// Two 1 × 1 frames, red then blue, as a hand-written GIF: Qt has no GIF writer.
QByteArray redThenBlueGif() {
    const char bytes[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00"
                         "\xff\x00\x00\x00\x00\xff"                 // palette: red, blue
                         "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00" // frame 1
                         "\x02\x02\x44\x01\x00"                     // clear, index 0, end
                         "\x21\xf9\x04\x00\x0a\x00\x00\x00"         // 100 ms before frame 2
                         "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00" // frame 2
                         "\x02\x02\x4c\x01\x00"                     // clear, index 1, end
                         "\x3b";
    return QByteArray(bytes, sizeof(bytes) - 1);
}

// A GIF of one colour at any size. Every pair of pixels follows a clear code, so each code keeps three bits and
// no table is needed to write it.
QByteArray oneColourGif(QSize size) {
    QByteArray bytes("GIF89a");
    const auto little16 = [&bytes](int value) {
        bytes.append(char(value & 0xFF));
        bytes.append(char(value >> 8));
    };
    little16(size.width());
    little16(size.height());
    bytes.append("\x80\x00\x00\x22\xD3\xEE\x00\x00\x00", 9); // two colours, the first used
    bytes.append(',');
    little16(0);
    little16(0);
    little16(size.width());
    little16(size.height());
    bytes.append('\0');
    bytes.append('\x02'); // codes of two bits' colours: clear 4, end 5

    QByteArray data;
    quint32 pending = 0;
    int pendingBits = 0;
    const auto code = [&](quint32 value) {
        pending |= value << pendingBits;
        pendingBits += 3;
        while (pendingBits >= 8) {
            data.append(char(pending & 0xFF));
            pending >>= 8;
            pendingBits -= 8;
        }
    };
    for (qint64 left = qint64(size.width()) * size.height(); left > 0; left -= 2) {
        code(4);
        code(0);
        if (left > 1) code(0);
    }
    code(5);
    if (pendingBits > 0) data.append(char(pending));
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        bytes.append(char(block.size()));
        bytes.append(block);
    }
    bytes.append('\0');
    bytes.append(';');
    return bytes;
}

QByteArray written(const QImage &image, const char *format, const std::function<void(QImageWriter &)> &options) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    options(writer);
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

QByteArray progressiveJpeg(const QImage &image) {
    return written(image, "jpeg", [](QImageWriter &writer) { writer.setProgressiveScanWrite(true); });
}

// A photograph's worth of detail, so that every scan of a JPEG carries coefficients.
QImage gradientPicture(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(0xFF0E7490));
    gradient.setColorAt(0.5, QColor(0xFFF59E0B));
    gradient.setColorAt(1, QColor(0xFF7C3AED));
    painter.fillRect(image.rect(), gradient);
    return image;
}

// The JPEG with its frame header declaring another size; its scans still describe the pixels it was written with.
QByteArray declaringSize(QByteArray jpeg, QSize declared) {
    for (qsizetype at = 2; at + 9 < jpeg.size();) {
        const quint8 marker = quint8(jpeg[at + 1]);
        if (marker >= 0xC0 && marker <= 0xC2) {
            jpeg[at + 5] = char(declared.height() >> 8);
            jpeg[at + 6] = char(declared.height() & 0xFF);
            jpeg[at + 7] = char(declared.width() >> 8);
            jpeg[at + 8] = char(declared.width() & 0xFF);
            return jpeg;
        }
        at += 2 + (quint8(jpeg[at + 2]) << 8 | quint8(jpeg[at + 3]));
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// The JPEG with its last scan repeated until it holds `scans` scans; libjpeg reads every one of them.
QByteArray withScans(const QByteArray &jpeg, int scans) {
    const qsizetype lastScan = jpeg.lastIndexOf("\xFF\xDA");
    const qsizetype end = jpeg.size() - 2;
    const QByteArray scan = jpeg.mid(lastScan, end - lastScan);
    QByteArray repeated = jpeg.left(end);
    for (int held = jpegScanCount(jpeg); held < scans; ++held)
        repeated += scan;
    return repeated + jpeg.right(2);
}

void appendLittle(QByteArray &bytes, quint32 value, int width) {
    for (int i = 0; i < width; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// An 8-bit run-length BMP of two colours that declares `declared` and ends its pixels at once: a few dozen bytes.
QByteArray runLengthBmp(QSize declared) {
    const QByteArray palette("\x00\x00\xFF\x00\x00\xFF\x00\x00", 8);
    const QByteArray pixels("\x00\x01", 2); // end of the picture
    const quint32 pixelsAt = 14 + 40 + palette.size();
    QByteArray bytes("BM");
    appendLittle(bytes, pixelsAt + pixels.size(), 4);
    appendLittle(bytes, 0, 4);
    appendLittle(bytes, pixelsAt, 4);
    for (const auto &[value, width] :
         std::initializer_list<std::pair<quint32, int>>{{40, 4},
                                                        {quint32(declared.width()), 4},
                                                        {quint32(declared.height()), 4},
                                                        {1, 2},
                                                        {8, 2},
                                                        {1, 4}, // run-length coded, 8 bits a pixel
                                                        {quint32(pixels.size()), 4},
                                                        {2835, 4},
                                                        {2835, 4},
                                                        {2, 4},
                                                        {2, 4}})
        appendLittle(bytes, value, width);
    return bytes + palette + pixels;
}

// A GIF whose screen and first image declare the given sizes, with a single pixel's data; its image asks to be
// undone once shown, so the reader keeps a copy of what lay beneath.
QByteArray sparseGif(QSize screen, QSize image) {
    QByteArray bytes("GIF89a");
    appendLittle(bytes, screen.width(), 2);
    appendLittle(bytes, screen.height(), 2);
    bytes.append("\x80\x00\x00\x22\xD3\xEE\x00\x00\x00", 9);
    bytes.append("\x21\xF9\x04\x0C\x0A\x00\x00\x00", 8); // restore what lay beneath after 100 ms
    bytes.append(',');
    appendLittle(bytes, 0, 4);
    appendLittle(bytes, image.width(), 2);
    appendLittle(bytes, image.height(), 2);
    bytes.append("\x00\x02\x02\x4C\x01\x00;", 7); // clear, colour 0, end
    return bytes;
}

quint32 crc32(QByteArrayView bytes) {
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0U - (crc & 1)));
    }
    return ~crc;
}

void appendBig32(QByteArray &bytes, quint32 value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
}

// A chunk of a PNG: its length, type, data and checksum. qCompress's output past its four bytes of length is what
// a PNG's compressed data holds.
QByteArray pngChunk(const char *type, const QByteArray &data) {
    QByteArray chunk;
    appendBig32(chunk, quint32(data.size()));
    const QByteArray typed = QByteArray(type) + data;
    chunk.append(typed);
    appendBig32(chunk, crc32(typed));
    return chunk;
}

QByteArray pngHeader(QSize size) {
    QByteArray header;
    appendBig32(header, quint32(size.width()));
    appendBig32(header, quint32(size.height()));
    header.append("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, not interlaced
    return pngChunk("IHDR", header);
}

// A black 8-bit RGB PNG of any size in a few bytes per thousand pixels: one deflate block that copies 258 zero
// bytes at a time. Qt reads such a PNG row by row into the scaled picture, so only its time grows with its size.
QByteArray blackPng(QSize size) {
    QByteArray deflate("\x78\x01", 2);
    quint32 pending = 0;
    int pendingBits = 0;
    const auto bits = [&](quint32 value, int count) {
        pending |= value << pendingBits;
        pendingBits += count;
        while (pendingBits >= 8) {
            deflate.append(char(pending & 0xFF));
            pending >>= 8;
            pendingBits -= 8;
        }
    };
    const auto code = [&](quint32 value, int count) { // Huffman codes go in from their first bit
        quint32 reversed = 0;
        for (int i = 0; i < count; ++i)
            reversed |= ((value >> i) & 1) << (count - 1 - i);
        bits(reversed, count);
    };
    bits(0b011, 3); // the last block, fixed codes
    const auto zero = [&] { code(0x30, 8); };
    const qint64 total = qint64(size.height()) * (1 + 3 * qint64(size.width())); // a filter byte a row
    zero();
    qint64 left = total - 1;
    for (; left >= 258; left -= 258) {
        code(0b11000101, 8); // 258 bytes
        code(0, 5);          // from one byte back
    }
    for (; left > 0; --left)
        zero();
    code(0, 7); // end of the block
    if (pendingBits > 0) deflate.append(char(pending));
    appendBig32(deflate, quint32(total % 65521) << 16 | 1); // Adler-32 of zeros

    return QByteArray("\x89PNG\r\n\x1a\n") + pngHeader(size) + pngChunk("IDAT", deflate) + pngChunk("IEND", {});
}

// A 16 × 16 PNG whose pixels come after `count` compressed texts of `textBytes` letters each: a few kilobytes a
// text, as the letters repeat.
QByteArray pngWithCompressedTexts(int count, int textBytes) {
    const QByteArray text = QByteArray("Comment\0\0", 9) + qCompress(QByteArray(textBytes, 'a'), 9).mid(4);
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n") + pngHeader(QSize(16, 16));
    for (int i = 0; i < count; ++i)
        png += pngChunk("zTXt", text);
    const QByteArray rows(16 * (1 + 3 * 16), '\0');
    return png + pngChunk("IDAT", qCompress(rows).mid(4)) + pngChunk("IEND", {});
}

// A lossless bitstream of one colour at any size in a dozen bytes: each of its five codes has a single symbol, so
// a pixel takes no bits at all.
QByteArray oneColourLosslessChunk(QSize size) {
    LowBitsFirst bits;
    bits.put(0x2F, 8);
    bits.put(quint32(size.width() - 1), 14);
    bits.put(quint32(size.height() - 1), 14);
    bits.put(0, 4);                                               // no alpha, version 0
    bits.put(0, 3);                                               // no transform, no colour cache, one group of codes
    for (const quint32 symbol : {0xD3, 0x22, 0xEE, 0xFF, 0x00}) { // green, red, blue, alpha, distance
        bits.put(0b101, 3);                                       // a simple code of one symbol of eight bits
        bits.put(symbol, 8);
    }
    return riffChunk("VP8L", bits.bytes());
}

// The chunks of a still WebP file that make its picture: the bitstream, and a lossy one's alpha.
QByteArray webpPictureChunks(const QByteArray &file) {
    QByteArray picture;
    for (qsizetype at = 12; at + 8 <= file.size();) {
        const quint32 size = quint8(file[at + 4]) | quint8(file[at + 5]) << 8 | quint8(file[at + 6]) << 16 |
                             quint32(quint8(file[at + 7])) << 24;
        const QByteArray type = file.mid(at, 4);
        const qsizetype next = at + 8 + size + (size & 1);
        if (type == "ALPH" || type == "VP8 " || type == "VP8L") picture.append(file.mid(at, next - at));
        at = next;
    }
    return picture;
}

void appendLittle24(QByteArray &bytes, int value) {
    appendLittle(bytes, quint32(value), 3);
}

// An animation of `frames` frames, each the whole canvas and drawn with `picture` (chunks as webpPictureChunks
// gives them).
QByteArray animatedWebp(QSize canvas, const QByteArray &picture, int frames, bool alpha) {
    QByteArray header(1, char(0x02 | (alpha ? 0x10 : 0))); // an animation, with or without alpha
    header.append(3, '\0');
    appendLittle24(header, canvas.width() - 1);
    appendLittle24(header, canvas.height() - 1);
    QByteArray chunks = riffChunk("VP8X", header) + riffChunk("ANIM", QByteArray(6, '\0'));
    for (int i = 0; i < frames; ++i) {
        QByteArray frame(6, '\0'); // at the top left
        appendLittle24(frame, canvas.width() - 1);
        appendLittle24(frame, canvas.height() - 1);
        appendLittle24(frame, 100);
        frame.append('\0');
        chunks += riffChunk("ANMF", frame + picture);
    }
    return webpFile(chunks);
}

// A still picture of `canvas` drawn with `picture` (chunks as webpPictureChunks gives them), behind the extended
// header.
QByteArray extendedWebp(QSize canvas, const QByteArray &picture) {
    QByteArray header(4, '\0');
    appendLittle24(header, canvas.width() - 1);
    appendLittle24(header, canvas.height() - 1);
    return webpFile(riffChunk("VP8X", header) + picture);
}

// A lossy picture of `size` whose alpha is the lossless stream `alpha`, which holds no header of its own.
QByteArray lossyWithLosslessAlpha(QSize size, const QByteArray &lossyFile, const QByteArray &alpha) {
    QByteArray header(1, char(0x10)); // alpha
    header.append(3, '\0');
    appendLittle24(header, size.width() - 1);
    appendLittle24(header, size.height() - 1);
    const QByteArray lossless(1, char(0x01)); // stored losslessly, unfiltered
    return webpFile(riffChunk("VP8X", header) + riffChunk("ALPH", lossless + alpha) + webpPictureChunks(lossyFile));
}

QByteArray webpAsQtWritesIt(const QImage &image, int quality) {
    return written(image, "webp", [quality](QImageWriter &writer) { writer.setQuality(quality); });
}

// A picture of one colour as libwebp writes it; half of it transparent when asked.
QImage flatPicture(QSize size, bool halfTransparent) {
    QImage image(size, halfTransparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(QColor(0xFF22D3EE));
    if (halfTransparent) QPainter(&image).fillRect(0, 0, size.width() / 2, size.height(), Qt::transparent);
    return image;
}

// The JPEG with an Exif note that it was stored turned a quarter clockwise: upright, its sides swap.
QByteArray turnedAQuarter(const QByteArray &jpeg) {
    const QByteArray exif("Exif\0\0"
                          "MM\0\x2A\0\0\0\x08"                 // big-endian TIFF, first directory at 8
                          "\0\x01"                             // one entry
                          "\x01\x12\0\x03\0\0\0\x01\0\x06\0\0" // orientation, one short: 6
                          "\0\0\0\0",                          // no next directory
                          6 + 8 + 2 + 12 + 4);
    QByteArray segment("\xFF\xE1");
    segment.append(char((exif.size() + 2) >> 8));
    segment.append(char((exif.size() + 2) & 0xFF));
    segment.append(exif);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

const QByteArray kSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">)"
                        R"(<rect width="40" height="20" fill="#00ff00"/></svg>)";

// Pictures from strangers are read from the raster formats that name nothing outside themselves, told
// apart by their own first bytes; every other format Qt could read (an installed plugin's included) is
// refused, also where it would draw a harmless picture.
TEST(ArtworkDecodeTest, ReadsOnlyRasterFormatsKnownByTheirFirstBytes) {
    ASSERT_TRUE(QImageReader::supportedImageFormats().contains("svg"))
        << "without Qt's SVG image plugin (scripts/install-deps.sh installs it) the SVG rows prove nothing";
    ASSERT_TRUE(QImageReader::supportedImageFormats().contains("webp"))
        << "Qt reads WebP only through the image formats plugins, which scripts/install-deps.sh installs";
    struct Case {
        const char *name;
        QByteArray bytes;
        std::optional<QSize> decoded; // at a decode width of 80; none: no image
    };
    const Case cases[] = {
        {"png", testing::pngBytes(QSize(200, 100)), QSize(80, 40)},
        {"jpeg", encoded(QSize(160, 120), "JPEG"), QSize(80, 60)},
        {"bmp", encoded(QSize(40, 40), "BMP"), QSize(80, 80)},
        {"gif", redThenBlueGif(), QSize(80, 80)},
        {"webp", encoded(QSize(100, 50), "WEBP"), QSize(80, 40)},
        // The layouts whose headers differ in where they keep their size.
        {"progressive jpeg", progressiveJpeg(gradientPicture(QSize(160, 120))), QSize(80, 60)},
        {"grey jpeg",
         written(gradientPicture(QSize(160, 120)).convertToFormat(QImage::Format_Grayscale8), "jpeg",
                 [](QImageWriter &) {}),
         QSize(80, 60)},
        {"palette png",
         written(gradientPicture(QSize(160, 80)).convertToFormat(QImage::Format_Indexed8), "png",
                 [](QImageWriter &) {}),
         QSize(80, 40)},
        {"palette bmp",
         written(gradientPicture(QSize(160, 80)).convertToFormat(QImage::Format_Indexed8), "bmp",
                 [](QImageWriter &) {}),
         QSize(80, 40)},
        {"lossless webp", written(gradientPicture(QSize(100, 50)), "webp", [](QImageWriter &w) { w.setQuality(100); }),
         QSize(80, 40)},
        {"webp with transparency",
         written(gradientPicture(QSize(100, 50))
                     .convertToFormat(QImage::Format_ARGB32)
                     .transformed(QTransform().rotate(30)),
                 "webp", [](QImageWriter &) {}),
         QSize(80, 67)},
        {"tiff", encoded(QSize(8, 8), "TIFF"), std::nullopt},
        {"svg", kSvg, std::nullopt},
        {"svg after an XML declaration", "<?xml version=\"1.0\"?>\n" + kSvg, std::nullopt},
        {"svg after a byte-order mark and blanks", "\xEF\xBB\xBF \n\t" + kSvg, std::nullopt},
        {"gzip-compressed svg", io::gzipCompress(kSvg), std::nullopt},
        {"xpm", encoded(QSize(8, 8), "XPM"), std::nullopt},
        {"xbm", encoded(QSize(8, 8), "XBM"), std::nullopt},
        {"ppm", encoded(QSize(8, 8), "PPM"), std::nullopt},
        {"ico", encoded(QSize(16, 16), "ICO"), std::nullopt},
        {"svg behind a png signature", "\x89PNG\r\n\x1a\n" + kSvg, std::nullopt},
        {"html", "<html><body>surely not a picture</body></html>", std::nullopt},
        {"empty", QByteArray(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = decodeArtwork(c.bytes, 80, ArtworkCache::kMaxBytes);
        if (!c.decoded) {
            EXPECT_TRUE(image.isNull()) << "decoded as " << image.width() << "x" << image.height();
            continue;
        }
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), *c.decoded);
    }
}

// Qt reads WebP only through an optional plugin, so its signature is checked on its own, beside RIFF files that
// are not WebP.
TEST(ArtworkDecodeTest, TellsTheFormatByItsFirstBytesAlone) {
    struct Case {
        QByteArray bytes;
        std::optional<QByteArray> format;
    };
    const Case cases[] = {
        {QByteArray("RIFF\x24\x00\x00\x00WEBPVP8 ", 16), "webp"},
        {QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16), std::nullopt},
        {QByteArray("RIFX\x24\x00\x00\x00WEBPVP8 ", 16), std::nullopt},
        {"RIFFWEBP", std::nullopt},
        {"GIF88a", std::nullopt},
        {"\xFF\xD8", std::nullopt},
        {" \x89PNG\r\n\x1a\n", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(artworkRasterFormat(c.bytes), c.format);
    }
}

// A picture of a few hundred bytes may declare any shape; scaled to the width alone, a 1 × 65,535 logo took
// gigabytes. Whatever the shape and the view's width, the picture decodes within a small box the cache can keep,
// or, a shape so extreme that it would be drawn as a sliver or nothing, gives way to the monogram.
TEST(ArtworkDecodeTest, APictureOfAnyShapeDecodesWithinABoundedBoxOrGivesWayToTheMonogram) {
    ASSERT_TRUE(QImageReader::supportedImageFormats().contains("webp"))
        << "Qt reads WebP only through the image formats plugins, which scripts/install-deps.sh installs";
    struct Shape {
        const char *name;
        QByteArray bytes;
        bool monogram;
    };
    const Shape shapes[] = {
        {"png 1x65535", testing::pngBytes(QSize(1, 65535)), true},
        {"png 2x600", testing::pngBytes(QSize(2, 600)), true},
        {"png 1x30000", testing::pngBytes(QSize(1, 30000)), true},
        {"png 65535x1", testing::pngBytes(QSize(65535, 1)), true},
        {"png 40x640", testing::pngBytes(QSize(40, 640)), false},
        {"png 640x40", testing::pngBytes(QSize(640, 40)), false},
        {"jpeg 1x65500", encoded(QSize(1, 65500), "JPEG"), true},
        {"jpeg 40x640", encoded(QSize(40, 640), "JPEG"), false},
        {"jpeg 1x65500 turned a quarter", turnedAQuarter(encoded(QSize(1, 65500), "JPEG")), true},
        {"jpeg 640x40 turned a quarter", turnedAQuarter(encoded(QSize(640, 40), "JPEG")), false},
        {"gif 1x65535", oneColourGif(QSize(1, 65535)), true},
        {"gif 40x640", oneColourGif(QSize(40, 640)), false},
        {"bmp 1x65535", encoded(QSize(1, 65535), "BMP"), true},
        {"bmp 40x640", encoded(QSize(40, 640), "BMP"), false},
        {"webp 1x16383", encoded(QSize(1, 16383), "WEBP"), true},
        {"webp 40x640", encoded(QSize(40, 640), "WEBP"), false},
    };
    const std::pair<const char *, int> widths[] = {
        {"logo", ArtworkPolicy::kLogoDecodeWidth},
        {"largest poster", 480},
        {"details poster", kDetailsPosterDecodeWidth},
        {"backdrop", DetailsBackdrop::kDecodeWidth},
        {"largest cast photo", CastRowGeometry::photoDecodeWidth(3)},
    };
    for (const Shape &shape : shapes) {
        ASSERT_FALSE(shape.bytes.isEmpty()) << shape.name;
        for (const auto &[view, width] : widths) {
            SCOPED_TRACE(std::string(shape.name) + " at the " + view + " width " + std::to_string(width));
            const QImage image = decodeArtwork(shape.bytes, width, ArtworkCache::kMaxBytes);
            if (shape.monogram) {
                EXPECT_TRUE(image.isNull()) << image.width() << "x" << image.height();
                continue;
            }
            ASSERT_FALSE(image.isNull());
            EXPECT_LE(image.width(), kMaxArtworkSideOverDecodeWidth * width) << image.width() << "x" << image.height();
            EXPECT_LE(image.height(), kMaxArtworkSideOverDecodeWidth * width) << image.width() << "x" << image.height();
            EXPECT_LE(image.sizeInBytes(), ArtworkCache::kMaxBytes);
        }
    }
}

// Within the box a picture keeps its proportions: scaled to the width, or fitted to the box's height when it is
// taller, upright when it was stored turned.
TEST(ArtworkDecodeTest, APictureKeepsItsProportionsWithinTheBox) {
    struct Case {
        const char *name;
        QByteArray bytes;
        int width;
        QSize decoded;
    };
    const Case cases[] = {
        {"a poster", testing::pngBytes(QSize(200, 300)), 300, QSize(300, 450)},
        {"three times as tall as wide", testing::pngBytes(QSize(100, 300)), 76, QSize(76, 228)},
        {"four times as tall as wide", testing::pngBytes(QSize(100, 400)), 76, QSize(57, 228)},
        {"sixteen times as tall as wide", testing::pngBytes(QSize(10, 160)), 76, QSize(14, 228)},
        {"sixteen times as wide as tall", testing::pngBytes(QSize(160, 10)), 76, QSize(76, 5)},
        {"a backdrop", encoded(QSize(640, 360), "JPEG"), 1280, QSize(1280, 720)},
        {"a still stored turned", turnedAQuarter(encoded(QSize(90, 160), "JPEG")), 320, QSize(320, 180)},
        {"a portrait stored turned", turnedAQuarter(encoded(QSize(600, 100), "JPEG")), 100, QSize(50, 300)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeArtwork(c.bytes, c.width, ArtworkCache::kMaxBytes).size(), c.decoded);
    }
}

TEST(ArtworkDecodeTest, APictureThatWouldPassTheByteLimitAtItsSizeIsNotRead) {
    const QByteArray poster = testing::pngBytes(QSize(200, 300));
    EXPECT_EQ(decodeArtwork(poster, 100, 100 * 150 * 4).size(), QSize(100, 150));
    EXPECT_TRUE(decodeArtwork(poster, 100, 100 * 150 * 4 - 1).isNull());
}

// A picture of a few hundred bytes may declare a size whose reading holds gigabytes on the way, whatever the
// size it is scaled to: libjpeg keeps the coefficients of a whole progressive picture, Qt reads a BMP or a GIF
// whole before it scales it, and libwebp decodes a lossless WebP into a buffer of its own beside Qt's, with a canvas
// for an animation. Texts that no view shows cost memory too: libpng inflates each compressed one and Qt copies it.
// Nor is the size all: libwebp builds tables for every group of prefix codes a lossless stream (or a lossy picture's
// lossless alpha) names before its pixels, so 295 KB naming 65,536 groups held 373 MB at 1,024 × 1,024.
// What the picture declares decides before any pixel is read; a real photograph still decodes at every width.
TEST(ArtworkDecodeTest, ADecodeHoldsABoundedWorkingMemoryWhateverSizeThePictureDeclares) {
    ASSERT_TRUE(QImageReader::supportedImageFormats().contains("webp"))
        << "Qt reads WebP only through the image formats plugins, which scripts/install-deps.sh installs";
    const QByteArray tinyProgressive = progressiveJpeg(gradientPicture(QSize(16, 16)));
    const QByteArray photograph = progressiveJpeg(gradientPicture(QSize(4000, 3000)));
    QBuffer photographBytes;
    photographBytes.setData(photograph);
    photographBytes.open(QIODevice::ReadOnly);
    ASSERT_EQ(QImageReader(&photographBytes, "jpeg").size(), QSize(4000, 3000));
    const QByteArray lossy = webpAsQtWritesIt(flatPicture(QSize(4000, 3000), false), 75);
    const QSize groupsSize(1024, 1024);
    const std::vector<quint32> ownGroups = testing::everyBlockItsOwnGroup(groupsSize);
    std::vector<quint32> twoGroupsNamed(ownGroups.size(), 0);
    twoGroupsNamed.back() = 65535;
    const QByteArray losslessPhotograph =
        testing::ffmpegWebp("testsrc2=size=4000x3000", {"-lossless", "1", "-compression_level", "4"});
    constexpr qsizetype kFewBytes = 1024;
    constexpr qsizetype kPhotographBytes = 4 * 1024 * 1024;
    struct Case {
        const char *name;
        QByteArray bytes;
        bool decodes;
        qsizetype under; // bytes
    };
    const Case cases[] = {
        {"progressive jpeg declaring 16000x16000", declaringSize(tinyProgressive, QSize(16000, 16000)), false,
         kFewBytes},
        {"progressive jpeg declaring 30000x30000", declaringSize(tinyProgressive, QSize(30000, 30000)), false,
         kFewBytes},
        {"run-length bmp declaring 5500x5500", runLengthBmp(QSize(5500, 5500)), false, kFewBytes},
        {"gif whose image declares 5500x5500", sparseGif(QSize(5500, 5500), QSize(5500, 5500)), false, kFewBytes},
        {"gif whose screen declares 5500x5500 around one pixel", sparseGif(QSize(5500, 5500), QSize(1, 1)), false,
         kFewBytes},
        {"lossless webp declaring 8000x4000", webpFile(oneColourLosslessChunk(QSize(8000, 4000))), false, kFewBytes},
        {"animated lossless webp declaring 5000x3000",
         animatedWebp(QSize(5000, 3000), oneColourLosslessChunk(QSize(5000, 3000)), 2, false), false, kFewBytes},
        {"animated lossy webp of 4000x3000", animatedWebp(QSize(4000, 3000), webpPictureChunks(lossy), 2, false), false,
         64 * 1024},
        {"lossless webp of 1024x1024 naming 65536 groups of codes",
         webpFile(riffChunk("VP8L", testing::losslessStreamNamingGroups(groupsSize, ownGroups, true))), false,
         320 * 1024},
        {"lossy webp of 1024x1024 whose lossless alpha names 65536 groups of codes",
         lossyWithLosslessAlpha(groupsSize, webpAsQtWritesIt(flatPicture(groupsSize, false), 75),
                                testing::losslessStreamNamingGroups(groupsSize, ownGroups, false)),
         false, 320 * 1024},
        {"16x16 png after eight compressed texts of 8 MB", pngWithCompressedTexts(8, 7'900'000), true, 64 * 1024},
        {"progressive jpeg photograph of 4000x3000", photograph, true, kPhotographBytes},
        {"lossless webp of 4000x3000", webpAsQtWritesIt(flatPicture(QSize(4000, 3000), false), 100), true,
         kPhotographBytes},
        {"lossy webp of 4000x3000", lossy, true, kPhotographBytes},
        // libwebp builds only the groups a stream names once it declares more than a thousand.
        {"lossless webp of 1024x1024 declaring 65536 groups of codes and naming two",
         webpFile(riffChunk("VP8L", testing::losslessStreamNamingGroups(groupsSize, twoGroupsNamed, true))), true,
         320 * 1024},
        {"lossless webp of 4000x3000 as ffmpeg writes it", losslessPhotograph, true, kPhotographBytes},
        {"lossy webp of 3000x2000 with alpha", webpAsQtWritesIt(flatPicture(QSize(3000, 2000), true), 75), true,
         kPhotographBytes},
    };
    const std::pair<const char *, int> widths[] = {
        {"logo", ArtworkPolicy::kLogoDecodeWidth},
        {"largest poster", 480},
        {"backdrop", DetailsBackdrop::kDecodeWidth},
    };
    for (const Case &c : cases) {
        ASSERT_LT(c.bytes.size(), c.under) << c.name;
        for (const auto &[view, width] : widths) {
            SCOPED_TRACE(std::string(c.name) + " at the " + view + " width " + std::to_string(width));
            const testing::PeakMemory peak;
            const QImage image = decodeArtwork(c.bytes, width, ArtworkCache::kMaxBytes);
            EXPECT_LE(peak.extraBytes(), kMaxArtworkDecodeWorkingBytes);
            EXPECT_EQ(image.isNull(), !c.decodes) << image.width() << "x" << image.height();
            if (c.decodes) {
                EXPECT_EQ(image.width(), width);
            }
        }
    }
}

// libwebp refuses a lossless frame whose stream declares another size than the file's chunks give it. Such a frame
// is refused from its headers: the walk of its codes would go by the size the stream declares, and 56 bytes
// declaring 16,384 × 16,384 in a frame of one pixel held a worker for 0.6 s before libwebp refused them.
TEST(ArtworkDecodeTest, ALosslessFrameWhoseStreamDeclaresAnotherSizeIsNotRead) {
    const QSize frame(64, 64);
    const QByteArray stream = oneColourLosslessChunk(frame);
    const QByteArray largerStream = oneColourLosslessChunk(QSize(16384, 16384));
    struct Case {
        const char *name;
        QByteArray bytes;
        bool read;
    };
    const Case cases[] = {
        {"still, as declared", extendedWebp(frame, stream), true},
        {"still, declaring 16384x16384 in a frame of 1x1", extendedWebp(QSize(1, 1), largerStream), false},
        {"still, declaring 64x64 in a frame of 64x63", extendedWebp(QSize(64, 63), stream), false},
        {"animated, as declared", animatedWebp(frame, stream, 1, false), true},
        {"animated, declaring 16384x16384 in a frame of 1x1", animatedWebp(QSize(1, 1), largerStream, 1, false), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(artworkDecodeWorkingBytes(c.bytes, "webp", QSize(76, 76)).has_value(), c.read);
        const QImage image = decodeArtwork(c.bytes, ArtworkPolicy::kLogoDecodeWidth, ArtworkCache::kMaxBytes);
        EXPECT_EQ(image.isNull(), !c.read);
    }
}

// Each scan of a progressive JPEG walks every coefficient of its components again, however few bytes it holds: a
// grey 6,900 × 6,900 picture whose last scan was repeated 2,000 times, 335 KB, held a worker for 105 s. A JPEG of
// more scans than a real picture holds is not read; a real picture's scans are.
TEST(ArtworkDecodeTest, AJpegOfMoreScansThanARealPictureHoldsIsNotRead) {
    const QByteArray grey = progressiveJpeg(gradientPicture(QSize(64, 64)).convertToFormat(QImage::Format_Grayscale8));
    const QByteArray colour = progressiveJpeg(gradientPicture(QSize(160, 120)));
    struct Case {
        const char *name;
        QByteArray bytes;
        bool decodes;
    };
    const Case cases[] = {
        {"grey declaring 6900x6900, its last scan repeated 2000 times",
         withScans(declaringSize(grey, QSize(6900, 6900)), 2006), false},
        {"colour of as many scans as any picture may hold", withScans(colour, kMaxArtworkJpegScans), true},
        {"colour of one scan more", withScans(colour, kMaxArtworkJpegScans + 1), false},
        {"colour as libjpeg writes it", colour, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = decodeArtwork(c.bytes, ArtworkPolicy::kLogoDecodeWidth, ArtworkCache::kMaxBytes);
        EXPECT_EQ(image.isNull(), !c.decodes) << image.width() << "x" << image.height();
    }
}

// Memory is not the only cost of a declared size: an 8-bit PNG costs none but is read row by row, and a baseline
// JPEG declaring 30,000 × 30,000 is read at an eighth; each held a worker for seconds. A picture declaring more
// pixels than any photograph is not read; one as large as a camera's still is.
TEST(ArtworkDecodeTest, APictureDeclaringMorePixelsThanAnyPhotographIsNotRead) {
    const QByteArray tinyBaseline = encoded(QSize(16, 16), "JPEG");
    struct Case {
        const char *name;
        QByteArray bytes;
        bool decodes;
    };
    const Case cases[] = {
        {"baseline jpeg declaring 30000x30000", declaringSize(tinyBaseline, QSize(30000, 30000)), false},
        {"baseline jpeg declaring one row more than the most", declaringSize(tinyBaseline, QSize(8000, 6001)), false},
        {"baseline jpeg declaring the most", declaringSize(tinyBaseline, QSize(8000, 6000)), true},
        {"8-bit png declaring 12000x12000", blackPng(QSize(12000, 12000)), false},
        {"8-bit png of 4000x3000", blackPng(QSize(4000, 3000)), true},
    };
    const std::pair<const char *, int> widths[] = {
        {"logo", ArtworkPolicy::kLogoDecodeWidth},
        {"backdrop", DetailsBackdrop::kDecodeWidth},
    };
    for (const Case &c : cases) {
        ASSERT_LT(c.bytes.size(), 4 * 1024 * 1024) << c.name;
        for (const auto &[view, width] : widths) {
            SCOPED_TRACE(std::string(c.name) + " at the " + view + " width " + std::to_string(width));
            const QImage image = decodeArtwork(c.bytes, width, ArtworkCache::kMaxBytes);
            EXPECT_EQ(image.isNull(), !c.decodes) << image.width() << "x" << image.height();
        }
    }
}

TEST(ArtworkDecodeTest, AnAnimatedGifGivesItsFirstFrame) {
    const QImage image = decodeArtwork(redThenBlueGif(), 4, ArtworkCache::kMaxBytes);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(Qt::red));
}

} // namespace
} // namespace nimbral
