#include "presentation/widgets/artwork/artwork_decode.h"

#include "presentation/widgets/artwork/artwork_decode_budget.h"
#include "presentation/widgets/artwork/artwork_repeated_parts.h"
#include "presentation/widgets/artwork/artwork_working_memory.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace nimbral {

namespace {

struct Signature {
    QByteArrayView start;
    QByteArrayView atEight; // empty when only the start counts
    const char *format;
};

// Formats such as SVG can name other files or addresses that their reader would then open, and installed
// plugins add more; so the bytes choose among these formats and nothing else.
constexpr Signature kSignatures[] = {
    {"\x89PNG\r\n\x1a\n", {}, "png"},
    {"\xFF\xD8\xFF", {}, "jpeg"},
    {"GIF87a", {}, "gif"},
    {"GIF89a", {}, "gif"},
    {"BM", {}, "bmp"},
    {"RIFF", "WEBP", "webp"}, // the chunk size lies between
};

// Of the format the image is handed over in.
constexpr qint64 kBytesPerPixel = 4;

// Decodes run on workers; the window's thread, where only a test program decodes, must never wait for them.
bool onTheWindowsThread() {
    const QCoreApplication *application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

} // namespace

std::optional<QByteArray> artworkRasterFormat(const QByteArray &bytes) {
    const QByteArrayView view(bytes);
    for (const Signature &signature : kSignatures) {
        if (!view.startsWith(signature.start)) continue;
        if (!signature.atEight.isEmpty() && (view.size() < 8 + signature.atEight.size() ||
                                             view.sliced(8, signature.atEight.size()) != signature.atEight))
            continue;
        return QByteArray(signature.format);
    }
    return std::nullopt;
}

std::optional<QSize> artworkDecodeSize(QSize declared, int decodeWidth) {
    if (declared.isEmpty() || decodeWidth <= 0) return std::nullopt;
    const qint64 shortSide = std::min(declared.width(), declared.height());
    if (std::max(declared.width(), declared.height()) > kMaxArtworkSideOverOther * shortSide) return std::nullopt;
    const int maxHeight = kMaxArtworkSideOverDecodeWidth * decodeWidth;
    const double scale =
        std::min(double(decodeWidth) / declared.width(), double(maxHeight) / double(declared.height()));
    return QSize(std::clamp(int(std::lround(declared.width() * scale)), 1, decodeWidth),
                 std::clamp(int(std::lround(declared.height() * scale)), 1, maxHeight));
}

QImage decodeArtwork(const QByteArray &bytes, int decodeWidth, qint64 maxBytes,
                     const std::function<bool()> &abandoned) {
    const std::optional<QByteArray> format = artworkRasterFormat(bytes);
    if (!format) return {};
    if (*format == "jpeg" && jpegScanCount(bytes) > kMaxArtworkJpegScans) return {};
    QBuffer buffer;
    // Even the size is read after the chunks that come before the pixels, texts included.
    buffer.setData(*format == "png" ? withoutPngTexts(bytes) : bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    // Only the named format's reader: no guess from the content may hand the bytes to another one.
    QImageReader reader(&buffer, *format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    // The reader scales before it turns the picture upright, so a stored quarter turn swaps the sides here.
    const bool quarterTurned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize declared = reader.size();
    if (qint64(declared.width()) * declared.height() > kMaxArtworkDeclaredPixels) return {};
    const std::optional<QSize> upright =
        artworkDecodeSize(quarterTurned ? declared.transposed() : declared, decodeWidth);
    // Qt checks its allocation limit against the stored size only; the scaled one is bounded here.
    if (!upright || qint64(upright->width()) * upright->height() * kBytesPerPixel > maxBytes) return {};
    const QSize scaled = quarterTurned ? upright->transposed() : *upright;
    // What the reader holds on the way (libjpeg's coefficients, a whole BMP or GIF) follows the declared size,
    // not the scaled one, and nothing of Qt's bounds it.
    const std::optional<qint64> working = artworkDecodeWorkingBytes(bytes, *format, scaled);
    if (!working || *working > kMaxArtworkDecodeWorkingBytes) return {};
    ArtworkDecodeBudget &budget = artworkDecodeBudget();
    const ArtworkDecodeBudget::Share share = onTheWindowsThread() ? budget.takeAtOnce(*working) : budget.take(*working);
    if (abandoned && abandoned()) return {};
    reader.setScaledSize(scaled);
    QImage image = reader.read();
    if (image.isNull()) return {};
    // A reader that scaled to another size than asked must not hand over a larger picture.
    const int maxSide = kMaxArtworkSideOverDecodeWidth * decodeWidth;
    if (image.width() > maxSide || image.height() > maxSide) return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace nimbral
