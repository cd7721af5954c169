/*
 * Builds the text that names a track, and the entry that stands for no subtitles. Both public
 * labels go through _label and differ only in whether the title is isolated.
 */
#include "domain/playback/media_track_info.h"

#include "core/text/bidi_isolate.h"
#include "core/text/text.h"

#include <QStringList>

namespace nimbral {

MediaTrackInfo MediaTrackInfo::subtitlesOff() {
    return MediaTrackInfo(QStringLiteral("no"), QStringLiteral("Disabled (Off)"), std::nullopt, std::nullopt,
                          std::nullopt, true);
}

QString MediaTrackInfo::displayLabel() const {
    return _label(false);
}

QString MediaTrackInfo::shownLabel() const {
    return _label(true);
}

// Unknown or blank parts are left out, so no separator is left dangling. Title " Main ", language
// "en", codec "aac" and 2 channels give "Main • EN • AAC • 2ch"; a channel count of 0 or less is
// dropped.
QString MediaTrackInfo::_label(bool isolateTitle) const {
    if (m_isDisabled) return QStringLiteral("Disabled (Off)");

    QStringList parts;
    if (m_title && !text::isBlank(*m_title)) {
        const QString title = text::trim(*m_title);
        parts << (isolateTitle ? text::isolateBidi(title) : title);
    }
    // "und" is compared before trimming, so " und " still shows as "UND".
    if (m_language && !text::isBlank(*m_language) && !text::equalsIgnoringCase(*m_language, u"und")) {
        parts << text::toUpper(text::trim(*m_language));
    }
    if (m_codec && !text::isBlank(*m_codec)) parts << text::toUpper(text::trim(*m_codec));
    if (m_channels && *m_channels > 0) parts << QString::number(*m_channels) + QStringLiteral("ch");

    if (parts.isEmpty()) return QStringLiteral("Track ") + m_id;
    return parts.join(QStringLiteral(" \u2022 "));
}

} // namespace nimbral
