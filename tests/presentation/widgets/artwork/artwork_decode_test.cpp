#include "presentation/widgets/artwork/artwork_decode.h"

#include "core/io/gzip.h"
#include "support/png_bytes.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>
#include <optional>

namespace nimbral {
namespace {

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
        const QImage image = decodeArtwork(c.bytes, 80);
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

TEST(ArtworkDecodeTest, AnAnimatedGifGivesItsFirstFrame) {
    const QImage image = decodeArtwork(redThenBlueGif(), 4);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(Qt::red));
}

} // namespace
} // namespace nimbral
