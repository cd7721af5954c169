#include "presentation/widgets/artwork/artwork_webp_lossless_codes.h"

#include "presentation/widgets/artwork/artwork_cache.h"
#include "presentation/widgets/artwork/artwork_decode.h"
#include "support/ffmpeg_webp.h"
#include "support/lossless_webp_bytes.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace nimbral {

void PrintTo(const WebpLosslessCodes &codes, std::ostream *out) {
    *out << "{sub-image pixels " << codes.subImagePixels << ", groups declared " << codes.declaredGroups << ", named "
         << codes.namedGroups << ", colour cache bits " << codes.colourCacheBits << "}";
}

namespace {

using testing::LowBitsFirst;

struct Stream {
    QByteArray bytes;
    bool header = true; // else a lossy picture's alpha, of the size below
    QSize alphaSize;
};

qint32 little32(const QByteArray &bytes, qsizetype at) {
    return qint32(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8 | quint8(bytes[at + 2]) << 16 |
                  quint32(quint8(bytes[at + 3])) << 24);
}

// The first lossless stream of a WebP file: its VP8L chunk's, or its lossy picture's alpha when stored losslessly.
std::optional<Stream> losslessStreamOf(const QByteArray &file) {
    QSize canvas;
    for (qsizetype at = 12; at + 8 <= file.size();) {
        const qint32 size = little32(file, at + 4);
        const QByteArray type = file.mid(at, 4);
        if (type == "VP8X")
            canvas = QSize((little32(file, at + 12) & 0xFFFFFF) + 1, (little32(file, at + 15) & 0xFFFFFF) + 1);
        if (type == "VP8L") return Stream{file.mid(at + 8, size), true, {}};
        if (type == "ALPH" && (quint8(file[at + 8]) & 0x03) == 1)
            return Stream{file.mid(at + 9, size - 1), false, canvas};
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

std::optional<WebpLosslessCodes> codesOf(const Stream &stream) {
    return stream.header ? webpLosslessCodes(stream.bytes) : webpLosslessAlphaCodes(stream.bytes, stream.alphaSize);
}

// What libwebp makes of the whole file, through Qt's reader.
bool qtReads(const QByteArray &file) {
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "webp");
    return !reader.read().isNull();
}

// A picture with the detail of a photograph: a gradient under speckles, the same on every run.
QImage speckledPicture(QSize size, bool alpha) {
    QImage image(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(0xFF0E7490));
    gradient.setColorAt(1, QColor(0xFFF59E0B));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QRandomGenerator random(105);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int shift = int(random.bounded(24)) - 12;
            const QColor colour(row[x]);
            row[x] = qRgba(std::clamp(colour.red() + shift, 0, 255), std::clamp(colour.green() + shift, 0, 255),
                           std::clamp(colour.blue() - shift, 0, 255), alpha ? (x * 255 / size.width()) : 255);
        }
    }
    return image;
}

QByteArray qtWritten(const QImage &image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "webp");
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

// Real encoders name a handful of groups to a few hundred (their limit is about 2,600 blocks' worth), whatever
// the effort; a picture of many groups is a stranger's, not a photograph's.
constexpr qint64 kMostGroupsOfARealEncoder = 1000;

// What libwebp itself writes, through Qt and through ffmpeg, at the efforts they offer: a lossless picture, and a
// lossy one whose alpha is stored losslessly. Every one is read to its groups and still decodes.
TEST(ArtworkWebpLosslessCodesTest, ReadsTheGroupsOfEveryRealEncodersPicture) {
    ASSERT_TRUE(QImageReader::supportedImageFormats().contains("webp"))
        << "Qt reads WebP only through the image formats plugins, which scripts/install-deps.sh installs";
    const QString detailed = "testsrc2=size=640x480,noise=alls=6:allf=t";
    struct Case {
        const char *name;
        QByteArray file;
    };
    const Case cases[] = {
        {"qt lossless", qtWritten(speckledPicture(QSize(640, 480), false), 100)},
        {"qt lossless with alpha", qtWritten(speckledPicture(QSize(640, 480), true), 100)},
        {"qt lossy with alpha", qtWritten(speckledPicture(QSize(640, 480), true), 75)},
        {"ffmpeg lossless, least effort", testing::ffmpegWebp(detailed, {"-lossless", "1", "-compression_level", "0"})},
        {"ffmpeg lossless, middle effort",
         testing::ffmpegWebp(detailed, {"-lossless", "1", "-compression_level", "3"})},
        {"ffmpeg lossless, most effort",
         testing::ffmpegWebp(detailed, {"-lossless", "1", "-compression_level", "6", "-quality", "100"})},
        {"ffmpeg lossless of few colours",
         testing::ffmpegWebp("testsrc2=size=640x480,format=pal8", {"-lossless", "1", "-pix_fmt", "bgra"})},
        {"ffmpeg lossy with alpha",
         testing::ffmpegWebp(detailed + ",format=yuva420p,geq=lum='lum(X,Y)':cb='cb(X,Y)':cr='cr(X,Y)':a='X/3'",
                             {"-quality", "75"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Stream> stream = losslessStreamOf(c.file);
        ASSERT_TRUE(stream) << "no lossless stream in " << c.file.size() << " bytes";
        const std::optional<WebpLosslessCodes> codes = codesOf(*stream);
        ASSERT_TRUE(codes);
        EXPECT_GE(codes->declaredGroups, 1);
        EXPECT_LE(codes->declaredGroups, kMostGroupsOfARealEncoder);
        EXPECT_GE(codes->namedGroups, 1);
        EXPECT_LE(codes->namedGroups, codes->declaredGroups);
        EXPECT_FALSE(decodeArtwork(c.file, 480, ArtworkCache::kMaxBytes).isNull());
    }
}

// The groups a stream names are told apart from those it only declares: libwebp builds the named ones alone past a
// thousand declared. The figures are those of the picture of groups, whoever wrote it.
TEST(ArtworkWebpLosslessCodesTest, CountsTheGroupsDeclaredAndNamed) {
    const QSize size(1024, 1024);
    const std::vector<quint32> everyBlock = testing::everyBlockItsOwnGroup(size);
    std::vector<quint32> twoNamed(everyBlock.size(), 0);
    twoNamed.back() = 65535;
    const std::vector<quint32> threeBlocks = {0, 7, 7};
    struct Case {
        const char *name;
        Stream stream;
        WebpLosslessCodes codes;
    };
    const Case cases[] = {
        {"every block its own group",
         {testing::losslessStreamNamingGroups(size, everyBlock, true), true, {}},
         {.subImagePixels = 256 * 256, .declaredGroups = 65536, .namedGroups = 65536}},
        {"two groups named of 65536",
         {testing::losslessStreamNamingGroups(size, twoNamed, true), true, {}},
         {.subImagePixels = 256 * 256, .declaredGroups = 65536, .namedGroups = 2}},
        {"a colour cache of 11 bits",
         {testing::losslessStreamNamingGroups(QSize(12, 4), threeBlocks, true, 11), true, {}},
         {.subImagePixels = 3, .declaredGroups = 8, .namedGroups = 2, .colourCacheBits = 11}},
        {"a lossy picture's alpha, every block its own group",
         {testing::losslessStreamNamingGroups(size, everyBlock, false), false, size},
         {.subImagePixels = 256 * 256, .declaredGroups = 65536, .namedGroups = 65536}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codesOf(c.stream), c.codes);
    }
}

// The parts of a stream up to its groups, for an 8 × 8 picture whose picture of groups (2 × 2) is read with
// `codes` and holds `pixels`; after them one group of codes of one symbol.
QByteArray smallStream(const std::function<void(LowBitsFirst &)> &codes,
                       const std::function<void(LowBitsFirst &)> &pixels,
                       const std::function<void(LowBitsFirst &)> &beforeCache = {}) {
    LowBitsFirst bits;
    testing::putLosslessHeader(bits, QSize(8, 8));
    if (beforeCache) {
        beforeCache(bits);
    } else {
        bits.put(0, 1); // no transform
        bits.put(0, 1); // no colour cache
    }
    bits.put(1, 1); // a picture of groups, in blocks of 4 × 4
    bits.put(0, 3);
    bits.put(0, 1); // without a colour cache
    codes(bits);
    pixels(bits);
    for (int code = 0; code < 5; ++code)
        testing::putOneSymbolCode(bits, 0);
    return bits.bytes();
}

// Green reads a literal with the code 0 and a copy of `lengthSymbol` with the code 1; every other code has one
// symbol, the distance's that of the pixel above.
std::function<void(LowBitsFirst &)> literalOrCopy(int lengthSymbol) {
    return [lengthSymbol](LowBitsFirst &bits) {
        testing::putEqualLengthCode(bits, 280, {0, lengthSymbol}, 1);
        for (int code = 0; code < 4; ++code)
            testing::putOneSymbolCode(bits, 0);
    };
}

void literal(LowBitsFirst &bits) {
    bits.put(0, 1);
}

void fourLiterals(LowBitsFirst &bits) {
    for (int i = 0; i < 4; ++i)
        literal(bits);
}

// A stream libwebp refuses is refused before it reaches libwebp, without a crash or a read past its end; one it
// reads is read. Each malformed stream differs from the well-formed one above it in one part.
TEST(ArtworkWebpLosslessCodesTest, RefusesTheStreamsLibwebpRefuses) {
    const auto header = [](quint32 signature, quint32 version) {
        LowBitsFirst bits;
        bits.put(signature, 8);
        bits.put(7, 14);
        bits.put(7, 14);
        bits.put(0, 1);
        bits.put(version, 3);
        return bits.bytes() + smallStream(literalOrCopy(256), fourLiterals).mid(5);
    };
    const auto cache = [](quint32 flag, quint32 bits) {
        return [flag, bits](LowBitsFirst &out) {
            out.put(0, 1);
            out.put(flag, 1);
            if (flag != 0) out.put(bits, 4);
        };
    };
    const auto transforms = [](std::initializer_list<quint32> kinds) {
        return [kinds](LowBitsFirst &bits) {
            for (const quint32 kind : kinds) {
                bits.put(1, 1);
                bits.put(kind, 2);
            }
            bits.put(0, 1);
            bits.put(0, 1);
        };
    };
    struct Case {
        const char *name;
        QByteArray stream;
        bool read;
    };
    const QByteArray wellFormed = smallStream(literalOrCopy(256), fourLiterals);
    const Case cases[] = {
        {"well formed", wellFormed, true},
        {"a signature other than 0x2F", header(0x2E, 0), false},
        {"a version other than 0", header(0x2F, 1), false},
        {"a colour cache of 11 bits", smallStream(literalOrCopy(256), fourLiterals, cache(1, 11)), true},
        {"a colour cache of 12 bits", smallStream(literalOrCopy(256), fourLiterals, cache(1, 12)), false},
        {"a colour cache of no bits", smallStream(literalOrCopy(256), fourLiterals, cache(1, 0)), false},
        {"green subtracted", smallStream(literalOrCopy(256), fourLiterals, transforms({2})), true},
        {"green subtracted twice", smallStream(literalOrCopy(256), fourLiterals, transforms({2, 2})), false},
        {"codes of more symbols than codes of their length",
         smallStream(
             [](LowBitsFirst &bits) {
                 testing::putEqualLengthCode(bits, 280, {0, 1, 2}, 1);
                 for (int code = 0; code < 4; ++code)
                     testing::putOneSymbolCode(bits, 0);
             },
             fourLiterals),
         false},
        {"a copy of two pixels from the row above",
         smallStream(literalOrCopy(257),
                     [](LowBitsFirst &bits) {
                         literal(bits);
                         literal(bits);
                         bits.put(1, 1);
                     }),
         true},
        {"a copy from before the first pixel",
         smallStream(literalOrCopy(256), [](LowBitsFirst &bits) { bits.put(1, 1); }), false},
        {"a copy past the last pixel",
         smallStream(literalOrCopy(279),
                     [](LowBitsFirst &bits) {
                         literal(bits);
                         literal(bits);
                         bits.put(1, 1);
                         bits.put(0, 10); // 3,073 pixels
                     }),
         false},
        {"more lengths than symbols",
         smallStream(
             [](LowBitsFirst &bits) {
                 bits.put(0, 1); // normal
                 bits.put(0, 4); // the lengths 17, 18, 0, 1
                 for (const quint32 length : {0, 0, 1, 1})
                     bits.put(length, 3);
                 bits.put(1, 1); // how many lengths follow: 2 + 279, of 280 symbols
                 bits.put(3, 3);
                 bits.put(279, 8);
             },
             fourLiterals),
         false},
        {"a run of zero lengths past the last symbol",
         smallStream(
             [](LowBitsFirst &bits) {
                 bits.put(0, 1);
                 bits.put(0, 4); // the lengths 17, 18, 0, 1
                 for (const quint32 length : {0, 1, 1, 0})
                     bits.put(length, 3);
                 bits.put(0, 1);
                 bits.put(0, 1); // 1 → 0: the first symbol's code of none
                 for (int run = 0; run < 2; ++run) {
                     bits.put(1, 1);   // 18: a run of 11 + 127 zeros, twice
                     bits.put(127, 7); // then 5 symbols left
                 }
                 bits.put(1, 1);
                 bits.put(0, 7);
             },
             fourLiterals),
         false},
        {"a code that no symbol has",
         smallStream(
             [](LowBitsFirst &bits) {
                 testing::putEqualLengthCode(bits, 280, {0, 1}, 2); // 00 and 01; 1x is no code
                 for (int code = 0; code < 4; ++code)
                     testing::putOneSymbolCode(bits, 0);
             },
             [](LowBitsFirst &bits) { bits.putCode(0b10, 2); }),
         false},
        {"ends within the picture of groups", wellFormed.left(wellFormed.size() - 4), false},
        {"ends within its header", wellFormed.left(3), false},
        {"empty", QByteArray(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(webpLosslessCodes(c.stream).has_value(), c.read);
        EXPECT_EQ(qtReads(testing::webpFile(testing::riffChunk("VP8L", c.stream))), c.read);
    }
}

// A stream cut anywhere is refused, and libwebp refuses it too, or it is read as the whole stream is: nothing past
// the groups is read.
TEST(ArtworkWebpLosslessCodesTest, AStreamCutShortIsRefusedOrReadAsAWhole) {
    const QByteArray files[] = {
        testing::ffmpegWebp("testsrc2=size=320x240,noise=alls=6:allf=t", {"-lossless", "1", "-compression_level", "6"}),
        qtWritten(speckledPicture(QSize(320, 240), true), 75),
    };
    for (const QByteArray &file : files) {
        const std::optional<Stream> whole = losslessStreamOf(file);
        ASSERT_TRUE(whole);
        const std::optional<WebpLosslessCodes> codes = codesOf(*whole);
        ASSERT_TRUE(codes);
        const qsizetype streamAt = file.indexOf(whole->bytes);
        for (qsizetype cut = 0; cut < whole->bytes.size(); cut += 1 + cut / 16) {
            SCOPED_TRACE(std::to_string(cut) + " of " + std::to_string(whole->bytes.size()) + " bytes");
            Stream part = *whole;
            part.bytes = whole->bytes.left(cut);
            const std::optional<WebpLosslessCodes> read = codesOf(part);
            if (read) {
                EXPECT_EQ(*read, *codes);
                continue;
            }
            EXPECT_FALSE(qtReads(file.left(streamAt + cut)));
        }
    }
}

} // namespace
} // namespace nimbral
