/*
 * Packs a picture's address and decode width into one image URL and unpacks the id again, so both
 * directions must share one encoding.
 */
#include "presentation/widgets/artwork/artwork_image_source.h"

#include <QByteArray>

namespace nimbral {

namespace {
constexpr QByteArray::Base64Options kEncoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
constexpr int kMaxDecodeWidth = 4096;
} // namespace

QString artworkImageSource(const QString &address, int decodeWidth) {
    return QStringLiteral("image://art/") + QString::number(decodeWidth) + u'/' +
           QString::fromLatin1(address.toUtf8().toBase64(kEncoding));
}

std::optional<ArtworkImageRequest> parseArtworkImageId(QStringView id) {
    // The URL-safe alphabet has no slash, so the first one always ends the width.
    const qsizetype slash = id.indexOf(u'/');
    if (slash <= 0) return std::nullopt;
    bool isNumber = false;
    const int width = id.first(slash).toInt(&isNumber);
    if (!isNumber || width < 1 || width > kMaxDecodeWidth) return std::nullopt;
    // Without the abort flag Qt skips invalid characters and would decode a damaged id into some
    // other address.
    const auto decoded = QByteArray::fromBase64Encoding(id.sliced(slash + 1).toLatin1(),
                                                        kEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) return std::nullopt;
    return ArtworkImageRequest{QString::fromUtf8(decoded.decoded), width};
}

} // namespace nimbral
