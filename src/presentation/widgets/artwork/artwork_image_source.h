#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace nimbral {

// The address of one piece of artwork and the pixel width to decode it at, as the image provider receives
// them.
struct ArtworkImageRequest {
    QString address;
    int decodeWidth = 0;
};

// "image://art/<width>/<address as unpadded base64url>": the encoded address survives the URL handling of
// the image element unchanged, and the width rides in the id rather than in the element's source size,
// which the element multiplies by the screen's pixel ratio.
QString artworkImageSource(const QString &address, int decodeWidth);

// The request of an id (the source without "image://art/"); none for an id that did not come from
// artworkImageSource or whose width lies outside 1 to 4096.
std::optional<ArtworkImageRequest> parseArtworkImageId(QStringView id);

} // namespace nimbral
