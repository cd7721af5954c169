/*
 * Builds short episode codes from optional season and episode numbers with one shared padding
 * helper; the two functions differ only in what they return when a number is missing.
 */
#include "presentation/widgets/details/episode_code.h"

namespace nimbral {

namespace {

QString padded(int64_t number) {
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

QString episodeCode(const std::optional<int64_t> &seasonNumber, const std::optional<int64_t> &episodeNumber) {
    if (!episodeNumber) return QStringLiteral("EP");
    if (!seasonNumber) return u'E' + padded(*episodeNumber);
    return u'S' + padded(*seasonNumber) + u'E' + padded(*episodeNumber);
}

QString heroEpisodeCode(const std::optional<int64_t> &seasonNumber, const std::optional<int64_t> &episodeNumber) {
    // Episode 7 without a season gives "E01" here, but "E07" from episodeCode().
    if (!seasonNumber || !episodeNumber) return QStringLiteral("E01");
    return u'S' + padded(*seasonNumber) + u'E' + padded(*episodeNumber);
}

} // namespace nimbral
