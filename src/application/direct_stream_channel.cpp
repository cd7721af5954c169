/*
 * Builds an ordinary channel value from a typed-in address, trimming it once so that the id, the
 * fallback name and the stream address all derive from the same text.
 */
#include "application/direct_stream_channel.h"

#include "core/security/url_sanitizer.h"
#include "core/text/text.h"
#include "infrastructure/playlist/stable_content_hash.h"

namespace nimbral {

ChannelPtr directStreamChannel(QStringView address, const std::optional<QString> &customTitle, const QString &group) {
    const QString trimmed = text::trim(address);
    Channel::Fields fields;
    // An address pasted with surrounding spaces therefore gets the same id as without them.
    fields.id = QStringLiteral("direct_") + QString::number(StableContentHash().add(trimmed).value());
    fields.number = 0;
    // A title of blanks counts as none.
    if (customTitle && !text::isBlank(*customTitle))
        fields.name = text::trim(*customTitle);
    else
        fields.name = QStringLiteral("Direct Stream (") + UrlSanitizer::displayHostSummary(trimmed) + u')';
    fields.streamUrl = trimmed;
    fields.group = group;
    return std::make_shared<const Channel>(std::move(fields));
}

} // namespace nimbral
