/*
 * Checks the painting of QR matrices in two ways. Whole tiles go from text through the encoder and
 * the painter into an image, which zbar scans back to bytes. Small hand-made matrices are checked
 * by single pixels, which pins down module size, quiet zone and colour.
 */
#include "presentation/widgets/qr/qr_matrix_painter.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <zbar.h>

namespace nimbral {
namespace {

// Every QR code zbar finds in the image, as raw bytes (binary mode: no character set guessing).
std::vector<QByteArray> decodeQrCodes(const QImage &image) {
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    // QImage pads each scan line to a multiple of four bytes, while zbar expects rows without
    // gaps, so only the first width() bytes of each row are copied.
    for (int y = 0; y < gray.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(gray.constScanLine(y)), gray.width());

    zbar::zbar_image_scanner_t *scanner = zbar::zbar_image_scanner_create();
    // Switching everything off must come first: ZBAR_NONE addresses all symbologies, so the
    // reverse order would disable QR codes again.
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
    zbar::zbar_image_t *zimage = zbar::zbar_image_create();
    zbar::zbar_image_set_format(zimage, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(zimage, gray.width(), gray.height());
    // No cleanup handler is given, so zbar only borrows the buffer; pixels keeps ownership and has
    // to outlive zimage.
    zbar::zbar_image_set_data(zimage, pixels.constData(), pixels.size(), nullptr);

    // Each result is a copy with an explicit length, so it stays valid after the image and its
    // symbols are destroyed below, and zero bytes would not cut it short.
    std::vector<QByteArray> found;
    if (zbar::zbar_scan_image(scanner, zimage) > 0) {
        for (const zbar::zbar_symbol_t *symbol = zbar::zbar_image_first_symbol(zimage); symbol;
             symbol = zbar::zbar_symbol_next(symbol))
            found.emplace_back(zbar::zbar_symbol_get_data(symbol),
                               static_cast<qsizetype>(zbar::zbar_symbol_get_data_length(symbol)));
    }
    zbar::zbar_image_destroy(zimage);
    zbar::zbar_image_scanner_destroy(scanner);
    return found;
}

QImage paintedTile(const QString &text) {
    QImage image(static_cast<int>(qrTileSize), static_cast<int>(qrTileSize), QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it is filled before anything is drawn.
    image.fill(Qt::white);
    QPainter painter(&image);
    paintQrTile(painter, QrEncoder::encodeToMatrix(text));
    return image;
}

TEST(QrMatrixPainterTest, PaintedTilesScanBackToTheirText) {
    const QString pairingAddress =
        "https://pair.nimbral.example/companion/link?device=ab12cd34ef56ab78cd90ef12&code=7F3K9QX2&v=2&n=" +
        QString(38, 'z');
    // Pins the address at the encoder's limit, which gives the densest symbol, 41 modules a side;
    // one more byte would give no symbol at all.
    ASSERT_EQ(pairingAddress.toUtf8().size(), 134);
    // From smallest to largest symbol: one byte, then 134 bytes, and between them in size the
    // Arabic text, whose 16 letters take two bytes each and with 3 spaces make 35.
    const QString texts[] = {"7", pairingAddress, QString::fromUtf8("مرحبا بكم في المشغل")};
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const std::vector<QByteArray> decoded = decodeQrCodes(paintedTile(text));
        ASSERT_EQ(decoded.size(), 1u);
        EXPECT_EQ(decoded[0], text.toUtf8());
    }
}

TEST(QrMatrixPainterTest, DarkModulesAreSquaresOffsetByTheQuietZone) {
    const QrMatrix matrix = {{false, true}, {true, false}};
    QImage image(60, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Two modules plus a quiet zone of two on either side make the 6. The samples below hit module
    // centres, for example x = 20 + 1 · 10 + 5 = 35 for column 1, so edges play no part.
    paintQrMatrix(painter, matrix, 60); // 6 modules across: 10 px each, symbol from (20, 20)
    painter.end();
    const QRgb dark = 0xFF061118;
    EXPECT_EQ(image.pixel(35, 25), dark);             // row 0, column 1
    EXPECT_EQ(image.pixel(25, 35), dark);             // row 1, column 0
    EXPECT_EQ(image.pixel(25, 25), QRgb(0xFFFFFFFF)); // row 0, column 0 is light
    EXPECT_EQ(image.pixel(15, 35), QRgb(0xFFFFFFFF)); // quiet zone
    EXPECT_EQ(image.pixel(45, 25), QRgb(0xFFFFFFFF)); // right of the symbol
}

TEST(QrMatrixPainterTest, MatrixWithoutRowsLeavesTheImageUntouched) {
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(QColor(12, 34, 56));
    // copy() makes a separate image, so the comparison has pixels that the painter cannot reach.
    const QImage before = image.copy();
    QPainter painter(&image);
    paintQrMatrix(painter, QrMatrix{}, 40);
    painter.end();
    EXPECT_EQ(image, before);
}

TEST(QrMatrixPainterTest, TooLongTextLeavesTheTileBlank) {
    const QImage tile = paintedTile(QString(135, 'x'));
    EXPECT_TRUE(decodeQrCodes(tile).empty());
    EXPECT_EQ(tile.pixel(88, 88), QRgb(0xFFFFFFFF));
}

} // namespace
} // namespace nimbral
