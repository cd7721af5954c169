#include "presentation/widgets/artwork/artwork_repeated_parts.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

QByteArray jpeg(QImage image, bool progressive) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

QImage picture(QImage::Format format) {
    QImage image(64, 48, QImage::Format_RGB32);
    QPainter(&image).fillRect(image.rect(), QLinearGradient(0, 0, 64, 48));
    return image.convertToFormat(format);
}

// Every byte of the literal, zeros included.
template <qsizetype N> QByteArray bytes(const char (&literal)[N]) {
    return QByteArray(literal, N - 1);
}

QByteArray segment(quint8 marker, QByteArray content) {
    const qsizetype length = content.size() + 2;
    return QByteArray("\xFF") + char(marker) + char(length >> 8) + char(length & 0xFF) + content;
}

// A scan header of one component, then its coded data.
QByteArray scan(const QByteArray &data) {
    return segment(0xDA, QByteArray("\x01\x01\x00\x00\x3F\x00", 6)) + data;
}

const QByteArray kStart("\xFF\xD8", 2);
const QByteArray kEnd("\xFF\xD9", 2);

// What libjpeg counts as a scan: a scan header among the segments, not the same two bytes inside a segment or in
// coded data (where a 0xFF byte is followed by a zero, or a restart marker keeps the scan going), and nothing past
// the end of the picture.
TEST(ArtworkRepeatedPartsTest, CountsTheScansLibjpegReads) {
    struct Case {
        const char *name;
        QByteArray bytes;
        int scans;
    };
    const Case cases[] = {
        {"baseline colour", jpeg(picture(QImage::Format_RGB32), false), 1},
        {"progressive colour", jpeg(picture(QImage::Format_RGB32), true), 10},
        {"progressive grey", jpeg(picture(QImage::Format_Grayscale8), true), 6},
        {"two scans", kStart + scan("\x12\x34") + scan("\x56") + kEnd, 2},
        {"a scan marker in a comment", kStart + segment(0xFE, "\xFF\xDA\xFF\xDA") + scan("\x12") + kEnd, 1},
        {"a scan marker after a stuffed byte", kStart + scan(bytes("\x12\xFF\x00\xDA\x00")) + kEnd, 1},
        {"restarts in coded data", kStart + scan("\x12\xFF\xD0\x34\xFF\xD7\x56") + scan("\x78") + kEnd, 2},
        {"fill bytes before a marker", kStart + scan("\x12\xFF\xFF\xFF") + scan("\x56") + kEnd, 2},
        {"stray bytes between segments", kStart + bytes("\x00\x11") + scan("\x12") + kEnd, 1},
        {"scans after the end", kStart + scan("\x12") + kEnd + scan("\x34") + scan("\x56"), 1},
        {"no end", kStart + scan("\x12") + scan("\x34"), 2},
        {"cut in a scan header", kStart + scan("\x12") + QByteArray("\xFF\xDA\x00", 3), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jpegScanCount(c.bytes), c.scans);
    }
}

QByteArray chunk(const char *type, const QByteArray &data) {
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((data.size() >> shift) & 0xFF));
    // The checksum is not read here; libpng's own is tested by reading the result.
    return bytes + type + data + QByteArray(4, '\0');
}

// Text chunks go wherever they stand, the rest stays as it was, byte for byte; past the end of the picture or past
// a chunk cut short, nothing is touched.
TEST(ArtworkRepeatedPartsTest, APngLosesItsTextChunksAndNothingElse) {
    const QByteArray signature("\x89PNG\r\n\x1a\n");
    const QByteArray header = chunk("IHDR", QByteArray(13, '\x01'));
    const QByteArray data = chunk("IDAT", "pixels");
    const QByteArray end = chunk("IEND", {});
    const QByteArray text = chunk("tEXt", bytes("Comment\0hello"));
    const QByteArray compressed = chunk("zTXt", bytes("Comment\0\0zz"));
    const QByteArray international = chunk("iTXt", bytes("XML\0\0\0\0\0<x/>"));
    const QByteArray look = chunk("tEXT", "a chunk of another name"); // case counts in chunk names
    struct Case {
        const char *name;
        QByteArray png;
        QByteArray kept;
    };
    const Case cases[] = {
        {"none", signature + header + data + end, signature + header + data + end},
        {"each kind, before and after the pixels", signature + header + text + compressed + data + international + end,
         signature + header + data + end},
        {"another name", signature + header + look + data + end, signature + header + look + data + end},
        {"after the end", signature + header + data + end + text, signature + header + data + end + text},
        {"a chunk cut short", signature + header + text + data.left(10), signature + header + data.left(10)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withoutPngTexts(c.png).toHex().toStdString(), c.kept.toHex().toStdString());
    }
    const QByteArray plain = signature + header + data + end;
    EXPECT_EQ(withoutPngTexts(plain).constData(), plain.constData()) << "copied though nothing went";
}

} // namespace
} // namespace nimbral
