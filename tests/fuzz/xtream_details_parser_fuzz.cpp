// An Xtream details reply read both as a series reply ("get_series_info", with its seasons and episodes)
// and as a movie reply ("get_vod_info"): each reader must cope with whatever the other expects.

#include "domain/models/series_episode.h"
#include "fuzz_support.h"
#include "infrastructure/xtream/xtream_details_parser.h"
#include "infrastructure/xtream/xtream_exception.h"

#include <QSet>
#include <cstdint>
#include <exception>
#include <memory>

using namespace nimbral;

namespace {

const QString kServer = QStringLiteral("http://provider.example.test:8080");

// The series is built on the first call and kept in a static, so later inputs get the same
// immutable object and none can change the entry another one starts from.
SeriesItemPtr catalogueSeries() {
    static const SeriesItemPtr series = std::make_shared<const SeriesItem>(SeriesItem::Fields{
        .id = QStringLiteral("xtream_series_9001"),
        .seriesId = QStringLiteral("9001"),
        .number = 1,
        .name = QStringLiteral("Show"),
        .category = QStringLiteral("Drama"),
        .posterUrl = QStringLiteral("https://image.tmdb.org/t/p/w500/poster.jpg"),
        .backdropUrl = QStringLiteral("https://img.example.test/backdrop.jpg"),
        .rating = QStringLiteral("7.5"),
        .isXtream = true,
    });
    return series;
}

VodItemPtr catalogueMovie() {
    static const VodItemPtr movie = std::make_shared<const VodItem>(VodItem::Fields{
        .id = QStringLiteral("xtream_vod_5501"),
        .vodStreamId = QStringLiteral("5501"),
        .number = 1,
        .name = QStringLiteral("The Big Chase"),
        .streamUrl = kServer + QStringLiteral("/movie/u/p/5501.mkv"),
        .category = QStringLiteral("Action"),
        .posterUrl = QStringLiteral("https://img.example.test/poster.jpg"),
        .backdropUrl = QStringLiteral("/backdrop.jpg"),
        .containerExtension = QStringLiteral("mkv"),
        .isXtream = true,
    });
    return movie;
}

// The set drops repeats, so equal sizes mean that no address occurs twice: two equal URLs give a
// set of 1 against a list of 2. The single backdrop must be absent exactly when the list is empty;
// an empty optional never equals a string, so a filled list without a first backdrop fails too.
void checkBackdrops(const QStringList &urls, const std::optional<QString> &first) {
    NIMBRAL_FUZZ_CHECK(QSet<QString>(urls.begin(), urls.end()).size() == urls.size(), urls.join(u' '));
    NIMBRAL_FUZZ_CHECK(urls.isEmpty() ? !first : first == urls.first(), urls.join(u' '));
}

void checkSeries(const SeriesDetails &details) {
    checkBackdrops(details.backdropUrls(), details.backdropUrl());
    // The user name and password are passed in raw, as "fuzz user" and "pa@ss", and must come back
    // percent-encoded. The server is passed with a trailing slash while this prefix has a single
    // one, so a doubled slash in a stream address fails as well.
    const QString prefix = kServer + QStringLiteral("/series/fuzz%20user/pa%40ss/");
    for (const SeriesSeason &season : details.seasons()) {
        NIMBRAL_FUZZ_CHECK(!season.episodes().empty(), season.name());
        // The set starts empty for each season: an id may return in another season but not within
        // its own.
        QSet<QString> ids;
        for (const SeriesEpisode &episode : season.episodes()) {
            NIMBRAL_FUZZ_CHECK(!episode.id().isEmpty() && !ids.contains(episode.id()), episode.id());
            ids.insert(episode.id());
            NIMBRAL_FUZZ_CHECK(!episode.title().isEmpty(), episode.id());
            // The dot ends the id. Without it, an address ending in "123.mkv" would pass for
            // episode 12. What follows the dot is not checked.
            NIMBRAL_FUZZ_CHECK(episode.streamUrl().startsWith(prefix + episode.id() + u'.'), episode.streamUrl());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::useFixedTimeZone();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const QString body = fuzz::textOf(data, size);
    try {
        // Each reader has its own inner try, so a reply refused as a series still goes through the
        // movie reader.
        try {
            checkSeries(XtreamDetailsParser::parseSeriesDetailsResponseSync(
                kServer + u'/', body, QStringLiteral("pa@ss"), catalogueSeries(), QStringLiteral("fuzz user")));
        } catch (const XtreamException &) {
        }
        try {
            const VodDetails details = XtreamDetailsParser::parseVodDetailsResponseSync(body, catalogueMovie());
            checkBackdrops(details.backdropUrls(), details.backdropUrl());
            // A duration is optional, but a present one must be at least a second; zero has to be
            // reported as no duration.
            if (details.durationSeconds()) NIMBRAL_FUZZ_CHECK(*details.durationSeconds() >= 1, body);
        } catch (const XtreamException &) {
        }
    } catch (const std::exception &e) {
        NIMBRAL_FUZZ_CHECK(false, QStringLiteral("unexpected exception: ") + QString::fromUtf8(e.what()));
    }
    return 0;
}
