#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace nimbral {

// Trailer fields hold a full address, a bare video id or a placeholder word; these turn them into a
// playable address or the video id. Pure, never fails, safe on any thread.
class TrailerUrlNormalizer {
public:
    // An http(s) address with a dotted host (without its "autoplay" parameters), or the watch page of a
    // bare 11-character video id; none for placeholders and anything else.
    static std::optional<QString> normalize(const std::optional<QString> &raw);
    // The video id of a bare id, a short link, or a watch, embed, shorts, "v" or live address.
    static std::optional<QString> extractYoutubeVideoId(QStringView text);
};

} // namespace nimbral
