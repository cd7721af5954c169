/*
 * Sorts the bar's width into classes by limits that grow with the clamped text scale, and turns
 * durations into clock text.
 */
#include "presentation/widgets/stage/transport_bar_format.h"

#include <algorithm>

namespace nimbral {

TransportWidthClasses transportWidthClasses(double width, double textScale, bool withNextEpisode) {
    const double s = std::clamp(textScale, 1.0, 1.5);
    TransportWidthClasses classes;
    // At scale 1.5 a bar with a next episode is narrow below 680 * 1.5 = 1020, without one below
    // 840.
    classes.narrow = width < (withNextEpisode ? 680 : 560) * s;
    classes.medium = classes.narrow || width < 1080 * s;
    classes.compactTracks = width < (withNextEpisode ? 940 : 800) * s;
    classes.wideNextEpisode = width >= 760 * s;
    return classes;
}

QString formatDuration(std::chrono::microseconds duration) {
    // Fractions are cut, so 59.9 s gives "00:59"; a negative duration counts as zero.
    const qint64 total = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
    const qint64 hours = total / 3600;
    const qint64 minutes = total % 3600 / 60;
    const qint64 seconds = total % 60;
    const auto two = [](qint64 value) { return QString::number(value).rightJustified(2, u'0'); };
    if (hours == 0) return two(minutes) + u':' + two(seconds);
    return two(hours) + u':' + two(minutes) + u':' + two(seconds);
}

} // namespace nimbral
