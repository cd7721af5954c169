/*
 * Builds the movie and series details view models for gallery pages, with each view model on a
 * controller rig of its own put straight into one state: loading, failed, or watched. A page
 * function fills the artwork cache, then calls moviePage or seriesPage, which builds the rig,
 * selects the sample item, lets a callback write the state into the controller's fields and only
 * then constructs the view model. The rigs and one shared HomeScreenState sit in a static holder
 * made on first use. The view models go to the page's owner, so release the holder after their
 * last use.
 */
#include "gallery_details_pages_fixture.h"

#include "gallery_pages.h"
#include "l10n/app_localizations.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/artwork/artwork_cache.h"
#include "presentation/widgets/details/details_backdrop.h"
#include "presentation/widgets/details/details_hero_state.h"
#include "presentation/widgets/details/episode_row_rules.h"
#include "presentation/widgets/details/movie_details_view_model.h"
#include "presentation/widgets/details/series_details_view_model.h"
#include "support/controller/controller_rig.h"
#include "support/controller/playback_fixtures.h"
#include "support/controller/vod_fixtures.h"

#include <QLinearGradient>
#include <QPainter>

namespace nimbral {

namespace {

using testing::ControllerRig;
using testing::PlayerControllerPeer;

// One rig per view model, so a state written into one controller cannot show up in another. Movies
// use slots 0 to 2 for loading, failed and watched; series use the same three, and slot 3 belongs
// to the episode rows page. A new state needs a larger array as well as a new index.
struct DetailsPagesHolder {
    ControllerRig movies[3];
    ControllerRig series[4];
    HomeScreenState homeState;
};

std::unique_ptr<DetailsPagesHolder> &detailsPagesHolderSlot() {
    static std::unique_ptr<DetailsPagesHolder> instance;
    return instance;
}

// Creates the holder when the slot is empty, so the pages may be built in any order, and a call
// after the release starts with new rigs.
DetailsPagesHolder &detailsPagesHolder() {
    if (!detailsPagesHolderSlot()) detailsPagesHolderSlot() = std::make_unique<DetailsPagesHolder>();
    return *detailsPagesHolderSlot();
}

// Each address serves twice, as the cache key in fillDetailsPagesArtwork and as the URL on the
// sample items. Both uses must keep the same string, or the item asks for a picture that was never
// put in the cache.
const QString kMoviePoster = u"https://art.gallery.example/pages/movie-poster.jpg"_qs;
const QString kMovieBackdrop = u"https://art.gallery.example/pages/movie-backdrop.jpg"_qs;
const QString kSeriesPoster = u"https://art.gallery.example/pages/series-poster.jpg"_qs;
const QString kSeriesBackdrop = u"https://art.gallery.example/pages/series-backdrop.jpg"_qs;
const QString kStill = u"https://art.gallery.example/pages/still-3.jpg"_qs;

// Paints a picture from sizes and colours alone, so no image file is needed. The gradient fill
// comes first because a new QImage has uninitialised pixels and the fill covers them all. The disc
// scales with the height: at 720 pixels its radius is 129.6 and its centre lies 259.2 from the
// top.
QImage drawn(QSize size, QColor top, QColor bottom, QColor disc) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width() * 0.3, size.height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(QPointF(size.width() * 0.68, size.height() * 0.36), size.height() * 0.18, size.height() * 0.18);
    return image;
}

// Inserts each picture under its address together with the decode width taken from the widgets'
// own constants, and draws it at exactly that width. The cache pointer is dereferenced here, so
// the gallery's cache must exist before a page is built.
void fillDetailsPagesArtwork() {
    ArtworkCache &cache = *galleryArtworkCache();
    const int poster = kDetailsPosterDecodeWidth;
    // Multiplying before dividing keeps the 2:3 shape in integer arithmetic: a width of 300 gives
    // 450, whereas 3 / 2 on its own would be 1.
    cache.insert(kMoviePoster, poster, drawn({poster, poster * 3 / 2}, 0xFF7C3AED, 0xFF111827, 0x55FFFFFF));
    cache.insert(kSeriesPoster, poster, drawn({poster, poster * 3 / 2}, 0xFF0D9488, 0xFF0B1120, 0x55FFFFFF));
    const int backdrop = DetailsBackdrop::kDecodeWidth;
    cache.insert(kMovieBackdrop, backdrop, drawn({backdrop, 720}, 0xFF1E3A8A, 0xFF020617, 0x88F8FAFC));
    cache.insert(kSeriesBackdrop, backdrop, drawn({backdrop, 720}, 0xFF065F46, 0xFF030712, 0x8867E8F9));
    const int still = EpisodeRowRules::kThumbnailDecodeWidth;
    cache.insert(kStill, still, drawn({still, still * 9 / 16}, 0xFFF97316, 0xFF431407, 0x99FEF3C7));
}

QString pick(bool arabic, const char16_t *english, const char16_t *arabicText) {
    return QString::fromUtf16(arabic ? arabicText : english);
}

// --- Movies ---

VodItemPtr galleryMovie(bool arabic) {
    VodItem::Fields fields;
    fields.id = u"m1"_qs;
    fields.number = 1;
    fields.name = pick(arabic, u"EN - The Long Orbit (2024)", u"المدار الطويل (2024)");
    fields.category = pick(arabic, u"Science Fiction", u"خيال علمي");
    fields.streamUrl = u"http://127.0.0.1:9/movie/m1.mkv"_qs;
    fields.containerExtension = u"mkv"_qs;
    fields.posterUrl = kMoviePoster;
    fields.backdropUrl = kMovieBackdrop;
    fields.releaseYear = u"2024"_qs;
    fields.rating = u"7.8"_qs;
    fields.genre = pick(arabic, u"Drama / Sci-Fi", u"دراما / خيال علمي");
    fields.durationLabel = u"02:06:00"_qs;
    return std::make_shared<const VodItem>(std::move(fields));
}

VodDetails galleryMovieDetails(const VodItemPtr &movie, bool arabic) {
    VodDetails::Fields fields;
    fields.movie = movie;
    fields.plot = pick(arabic,
                       u"A salvage pilot adrift beyond Neptune picks up a signal from a ship that vanished forty "
                       u"years ago, and must decide whether to follow it home.",
                       u"تلتقط طيّارة إنقاذ تائهة خلف نبتون إشارة من سفينة اختفت قبل أربعين عامًا، وعليها أن تقرر "
                       u"إن كانت ستتبعها إلى الوطن.");
    fields.director = u"Mara Lindqvist"_qs;
    fields.country = pick(arabic, u"Sweden", u"السويد");
    fields.releaseDate = u"2024-03-08"_qs;
    fields.castMembers = CastMemberList{CastMember({u"Ines Duarte"_qs, u"Captain Vale"_qs, std::nullopt}),
                                        CastMember({u"Tomas Berg"_qs, u"Ossian"_qs, std::nullopt}),
                                        CastMember({u"Leila Haddad"_qs, std::nullopt, std::nullopt})};
    fields.trailerUrl = u"https://www.youtube.com/watch?v=aqz-KE-bpKQ"_qs;
    return VodDetails(std::move(fields));
}

// The callback runs once the movie is selected, so it can add to that state, and the view model is
// constructed last so that it starts from the finished controller. L10nBridge::provided() is
// dereferenced here, so the bridge must be set up earlier.
MovieDetailsViewModel *moviePage(ControllerRig &rig, bool arabic, QObject &owner,
                                 const std::function<void(PlayerControllerPeer &, const VodItemPtr &)> &arrange) {
    PlayerControllerPeer &controller = rig.build();
    const VodItemPtr movie = galleryMovie(arabic);
    controller.m_selectedMovie = movie;
    arrange(controller, movie);
    return new MovieDetailsViewModel(controller, detailsPagesHolder().homeState, *L10nBridge::provided(),
                                     {{}, galleryArtworkCache()}, &owner);
}

// --- Series ---

SeriesItemPtr gallerySeries(bool arabic) {
    SeriesItem::Fields fields;
    fields.id = u"s1"_qs;
    // episodeProgress spells the same "s1" in its content key and seriesId; change them together
    // or the saved progress no longer belongs to this series.
    fields.seriesId = u"s1"_qs;
    fields.number = 1;
    fields.name = pick(arabic, u"Northern Lights", u"الأضواء الشمالية");
    fields.category = pick(arabic, u"Documentary", u"وثائقي");
    fields.posterUrl = kSeriesPoster;
    fields.backdropUrl = kSeriesBackdrop;
    fields.plot = pick(arabic, u"A year with the people who live and work under the aurora.",
                       u"عام مع الناس الذين يعيشون ويعملون تحت الشفق القطبي.");
    fields.genre = pick(arabic, u"Documentary | Nature", u"وثائقي | طبيعة");
    fields.releaseDate = u"2023-01-12"_qs;
    fields.rating = u"8.4"_qs;
    fields.isXtream = true;
    return std::make_shared<const SeriesItem>(std::move(fields));
}

// Derives id, stream and duration label from the number: 3 gives "e3" and "00:43:00". The label
// pattern uses the number as the second digit of the minutes, so it fits 0 to 9 only; 10 would
// give "00:410:00".
SeriesEpisode galleryEpisode(bool arabic, int number, const char16_t *english, const char16_t *arabicTitle,
                             std::optional<QString> still = std::nullopt) {
    SeriesEpisode::Fields fields;
    fields.id = QStringLiteral("e%1").arg(number);
    fields.seasonNumber = 1;
    fields.episodeNumber = number;
    fields.title = pick(arabic, english, arabicTitle);
    fields.streamUrl = QStringLiteral("http://127.0.0.1:9/series/e%1.mkv").arg(number);
    fields.containerExtension = u"mkv"_qs;
    fields.durationLabel = QStringLiteral("00:4%1:00").arg(number);
    fields.plot = pick(arabic, u"Fishermen race the first storm of the winter back to the harbour.",
                       u"يسابق الصيادون أول عاصفة في الشتاء عائدين إلى الميناء.");
    fields.posterUrl = std::move(still);
    // Reads the field just set, because still has been moved from. Episode 3 is the one that
    // passes a still, so the others get false here.
    fields.hasExplicitThumbnail = fields.posterUrl.has_value();
    return SeriesEpisode(std::move(fields));
}

SeriesDetails gallerySeriesDetails(const SeriesItemPtr &series, bool arabic) {
    SeriesEpisodeList first{
        galleryEpisode(arabic, 1, u"Polar Night", u"الليل القطبي"),
        galleryEpisode(arabic, 2, u"The Harbour in the Storm", u"الميناء في العاصفة"),
        galleryEpisode(arabic, 3, u"Reindeer Roads and the Long, Long Walk to the Winter Pastures",
                       u"طرق الرنة والمسيرة الطويلة إلى مراعي الشتاء", kStill),
        galleryEpisode(arabic, 4, u"Ice Roads", u"طرق الجليد"),
        galleryEpisode(arabic, 5, u"First Light", u"الضوء الأول"),
    };
    // Number 6 gives the id "e6". Restarting at 1 would yield a second "e1", and progress keys
    // tell episodes of one series apart by that id alone.
    SeriesEpisodeList second{galleryEpisode(arabic, 6, u"Thaw", u"الذوبان")};
    SeriesDetails::Fields fields;
    fields.series = series;
    fields.plot = series->plot();
    fields.posterUrl = kSeriesPoster;
    fields.backdropUrl = kSeriesBackdrop;
    fields.episodeRunTimeMinutes = u"45"_qs;
    fields.director = u"Sanna Aalto"_qs;
    fields.country = pick(arabic, u"Norway", u"النرويج");
    fields.castMembers = CastMemberList{CastMember({u"Ola Nygaard"_qs, u"Narrator"_qs, std::nullopt})};
    SeriesSeason::Fields one;
    one.seasonNumber = 1;
    one.name = u"Season 1"_qs;
    one.overview = pick(arabic, u"Winter comes early to the fjords, and the town prepares for three months of dark.",
                        u"يأتي الشتاء مبكرًا إلى المضائق، وتستعد البلدة لثلاثة أشهر من الظلام.");
    one.episodes = std::make_shared<const SeriesEpisodeList>(std::move(first));
    SeriesSeason::Fields specials;
    specials.seasonNumber = 0;
    specials.name = u"Specials"_qs;
    specials.episodes = std::make_shared<const SeriesEpisodeList>(std::move(second));
    fields.seasons = {SeriesSeason(std::move(one)), SeriesSeason(std::move(specials))};
    return SeriesDetails(std::move(fields));
}

// The key is made from the series id and the "e" id that galleryEpisode forms, so number must
// match an episode there. updatedAt grows by one second per number, which puts episode 4 two
// seconds after episode 2 and leaves no tie between them.
ContinueWatchingEntry episodeProgress(int number, int64_t position, int64_t duration) {
    ContinueWatchingEntry::Fields fields;
    fields.contentKey = ContinueWatchingEntry::episodeKey(u"s1", QStringLiteral("e%1").arg(number));
    fields.kind = ContinueWatchingKind::episode;
    fields.itemId = QStringLiteral("e%1").arg(number);
    fields.seriesId = u"s1"_qs;
    fields.seasonNumber = 1;
    fields.episodeNumber = number;
    fields.positionSeconds = position;
    fields.durationSeconds = duration;
    fields.updatedAt = Instant::fromMillis(1'760'000'000'000 + number * 1000, false);
    return ContinueWatchingEntry(std::move(fields));
}

// The series with its details, progress on episodes 2 (playing) and 4 (of unknown length).
void arrangeWatchedSeries(PlayerControllerPeer &controller, const SeriesItemPtr &series, bool arabic) {
    controller.m_selectedSeriesDetails = gallerySeriesDetails(series, arabic);
    // Episode 2 stands at 1290 of 2580 seconds, exactly half. Episode 4 has a position of 610
    // seconds and a duration of 0, so no fraction can be worked out for it.
    for (const ContinueWatchingEntry &entry : {episodeProgress(4, 610, 0), episodeProgress(2, 1290, 2580)})
        controller.m_continueWatchingByKey.insertOrAssign(entry.contentKey(), entry);
    // The map is written directly, so the cache derived from it has to be dropped by hand or old
    // entries could still be served.
    controller._invalidateContinueWatchingCache();
    controller.m_currentSnapshot =
        testing::snapshotOf(testing::liveChannel(u"series_ep_e2"_qs), PlaybackStatus::playing);
}

// Keeps the same order as moviePage: select, arrange, then construct. The callback receives the
// selected series so that details can be built around the same pointer.
SeriesDetailsViewModel *seriesPage(ControllerRig &rig, bool arabic, QObject &owner,
                                   const std::function<void(PlayerControllerPeer &, const SeriesItemPtr &)> &arrange) {
    PlayerControllerPeer &controller = rig.build();
    const SeriesItemPtr series = gallerySeries(arabic);
    controller.m_selectedSeries = series;
    arrange(controller, series);
    return new SeriesDetailsViewModel(controller, detailsPagesHolder().homeState, *L10nBridge::provided(),
                                      {{}, galleryArtworkCache()}, &owner);
}

} // namespace

QVariantMap detailsMoviePagesPage(const AppLocalizations &l10n, QObject &owner) {
    fillDetailsPagesArtwork();
    // An exact match: a locale name with a region, such as "ar_EG", would get the English sample
    // texts.
    const bool arabic = l10n.localeName() == u"ar";
    DetailsPagesHolder &h = detailsPagesHolder();
    auto *loading = moviePage(h.movies[0], arabic, owner, [](PlayerControllerPeer &controller, const VodItemPtr &) {
        controller.m_isLoadingMovieDetails = true;
    });
    auto *failed = moviePage(h.movies[1], arabic, owner, [](PlayerControllerPeer &controller, const VodItemPtr &) {
        controller.m_movieDetailsError = u"HTTP 503 Service Unavailable"_qs;
    });
    auto *watched =
        moviePage(h.movies[2], arabic, owner, [arabic](PlayerControllerPeer &controller, const VodItemPtr &movie) {
            controller.m_selectedMovieDetails = galleryMovieDetails(movie, arabic);
            const ContinueWatchingEntry saved = testing::movieEntry(movie->id(), 3725, Instant::fromMillis(0, false));
            controller.m_continueWatchingByKey.insertOrAssign(saved.contentKey(), saved);
            controller._invalidateContinueWatchingCache();
            controller.m_currentSnapshot =
                testing::snapshotOf(testing::liveChannel(movie->playableChannelId()), PlaybackStatus::playing,
                                    {.videoWidth = 1920, .videoHeight = 1080, .videoCodec = u"h264"_qs});
        });
    // Done after construction because it is reached through the view model's cast() and not
    // through the controller that the callback arranges.
    watched->cast()->toggleMediaInfo();
    return {{"loading", QVariant::fromValue(loading)},
            {"failed", QVariant::fromValue(failed)},
            {"watched", QVariant::fromValue(watched)}};
}

QVariantMap detailsSeriesPagesPage(const AppLocalizations &l10n, QObject &owner) {
    fillDetailsPagesArtwork();
    const bool arabic = l10n.localeName() == u"ar";
    DetailsPagesHolder &h = detailsPagesHolder();
    auto *loading = seriesPage(h.series[0], arabic, owner, [](PlayerControllerPeer &controller, const SeriesItemPtr &) {
        controller.m_isLoadingSeriesDetails = true;
    });
    auto *failed = seriesPage(h.series[1], arabic, owner, [](PlayerControllerPeer &controller, const SeriesItemPtr &) {
        controller.m_seriesDetailsError = u"Connection timed out"_qs;
    });
    auto *watched =
        seriesPage(h.series[2], arabic, owner, [arabic](PlayerControllerPeer &controller, const SeriesItemPtr &series) {
            arrangeWatchedSeries(controller, series, arabic);
        });
    return {{"loading", QVariant::fromValue(loading)},
            {"failed", QVariant::fromValue(failed)},
            {"watched", QVariant::fromValue(watched)}};
}

QVariantMap detailsEpisodeRowsPage(const AppLocalizations &l10n, QObject &owner) {
    fillDetailsPagesArtwork();
    const bool arabic = l10n.localeName() == u"ar";
    // Same arrangement as the watched series page but on its own rig, so both pages can exist at
    // once without sharing a controller.
    auto *page = seriesPage(detailsPagesHolder().series[3], arabic, owner,
                            [arabic](PlayerControllerPeer &controller, const SeriesItemPtr &series) {
                                arrangeWatchedSeries(controller, series, arabic);
                            });
    return {{"page", QVariant::fromValue(page)}};
}

// Destroys the seven rigs and the shared home state together. If no page was built, the slot is
// empty and reset() does nothing.
void releaseDetailsPagesFixture() {
    detailsPagesHolderSlot().reset();
}

} // namespace nimbral
