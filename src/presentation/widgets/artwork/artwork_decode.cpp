#include "presentation/widgets/artwork/artwork_decode.h"

#include <QBuffer>
#include <QImageReader>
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

QImage decodeArtwork(const QByteArray &bytes, int decodeWidth) {
    const std::optional<QByteArray> format = artworkRasterFormat(bytes);
    if (!format) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    // Only the named format's reader: no guess from the content may hand the bytes to another one.
    QImageReader reader(&buffer, *format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    const QSize original = reader.size();
    if (original.width() > 0 && original.height() > 0 && decodeWidth > 0) {
        const int height =
            std::max(1, static_cast<int>(std::lround(double(original.height()) * decodeWidth / original.width())));
        reader.setScaledSize(QSize(decodeWidth, height));
    }
    QImage image = reader.read();
    if (image.isNull()) return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace nimbral
