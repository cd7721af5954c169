/*
 * Builds the view models for two gallery pages of catalog panes: a movies and a series grid, and
 * six movies panes in special states. Each pane reads its own controller, which is filled with a
 * generated playlist document and then adjusted through its fields before the pane is made.
 * Posters are painted here and put in the gallery's artwork cache under made-up addresses, so no
 * download is needed. Controllers and panes hang on one holder, made on first use and shared by
 * both pages, which stays until releaseCatalogFixtures drops it.
 */
#include "gallery_catalog_fixtures.h"

#include "gallery_pages.h"
#include "l10n/app_localizations.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/artwork/artwork_cache.h"
#include "presentation/widgets/catalog/catalog_pane_view_model.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/playback_fixtures.h"
#include "support/controller/vod_fixtures.h"
#include "support/run_task.h"

#include <QLinearGradient>
#include <QPainter>

namespace nimbral {

namespace {

using testing::ControllerRig;
using testing::PlayerControllerPeer;

// One rig for each pane, so a favourite, search or error set up for one never shows in another.
// The home state alone is shared by all the panes.
struct CatalogFixtureHolder : QObject {
    ControllerRig movies;
    ControllerRig series;
    // Indexed by the pane number in catalogStatesPage, 0 to 5; a further pane there needs a larger
    // array.
    ControllerRig states[6];
    HomeScreenState homeState;
};

// Returns the slot itself, not the holder, so that one caller can fill it and another can empty
// it. The slot is null before first use and after a release.
std::unique_ptr<CatalogFixtureHolder> &catalogHolderSlot() {
    static std::unique_ptr<CatalogFixtureHolder> instance;
    return instance;
}

QString cataloguePosterAddress(int n) {
    return QStringLiteral("https://posters.gallery.example/catalog%1.jpg").arg(n);
}

// Paints a 2:3 poster, 300 x 450 for a width of 300 and 480 x 720 for 480. The top colour cycles
// through six, so posters 0 and 6 share one; n must not be negative, as it indexes the table.
QImage drawnCataloguePoster(int width, int n) {
    static const QColor tops[] = {0xFF0EA5E9, 0xFFF59E0B, 0xFF10B981, 0xFFEF4444, 0xFF8B5CF6, 0xFF64748B};
    QImage image(QSize(width, width * 3 / 2), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, image.height());
    gradient.setColorAt(0, tops[n % std::size(tops)]);
    gradient.setColorAt(1, QColor(0xFF0F172A));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 255, 255, 50));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(width * 0.3, width * 0.5), width * 0.2, width * 0.2);
    return image;
}

// Every third item has no poster, so the placeholders show between the images.
std::optional<QString> posterOf(int n, int decodeWidth) {
    if (n % 3 == 2) return std::nullopt;
    // The image is in the cache before its address is handed out, stored for the given decode
    // width: 300 for movies and 480 for series.
    galleryArtworkCache()->insert(cataloguePosterAddress(n), decodeWidth, drawnCataloguePoster(decodeWidth, n));
    return cataloguePosterAddress(n);
}

// Makes the one document both grid controllers load: twelve movies and eight series. The Arabic
// list swaps only some titles and keeps the positions, so ids such as m1 or m3 mean the same entry
// in either language, and the long title is m5 in both.
PlaylistDocumentPtr catalogue(bool arabic) {
    const QStringList movies =
        arabic ? QStringList{u"رحلة الصحراء"_qs,  u"The Quiet Harbour"_qs,
                             u"ليالي المدينة"_qs, u"Northern Lights"_qs,
                             u"البحر الأزرق"_qs,  u"A Very Long Title That Needs Two Lines To Fit"_qs,
                             u"الحارس"_qs,        u"Midnight Train"_qs,
                             u"Sunrise"_qs,       u"أبطال الملاعب"_qs,
                             u"Echoes"_qs,        u"Harbour"_qs}
               : QStringList{u"Desert Run"_qs,  u"The Quiet Harbour"_qs,
                             u"City Nights"_qs, u"Northern Lights"_qs,
                             u"Blue Sea"_qs,    u"A Very Long Title That Needs Two Lines To Fit"_qs,
                             u"The Guard"_qs,   u"Midnight Train"_qs,
                             u"Sunrise"_qs,     u"Stadium Heroes"_qs,
                             u"Echoes"_qs,      u"Harbour"_qs};
    testing::DocumentBuilder builder;
    for (int n = 0; n < movies.size(); ++n) {
        VodItem::Fields fields;
        fields.id = QStringLiteral("m%1").arg(n);
        fields.number = n + 1;
        fields.name = movies[n];
        fields.category = n % 2 ? u"Drama"_qs : u"Action"_qs;
        fields.posterUrl = posterOf(n, 300);
        // Rated or not, with a year or not, so the badges and meta rows show each way.
        if (n % 2 == 0) fields.rating = QString::number(6.1 + 0.3 * n, 'f', 1);
        // Items 3, 7 and 11 go without a year, while m0 gets 1998 and m10 gets 2018. With the
        // ratings on even items, from 6.1 for m0 to 9.1 for m10, m3 has neither.
        if (n % 4 != 3) fields.releaseYear = QString::number(1998 + 2 * n);
        builder.movieItem(std::make_shared<const VodItem>(std::move(fields)));
    }
    for (int n = 0; n < 8; ++n) {
        SeriesItem::Fields fields;
        fields.id = QStringLiteral("s%1").arg(n);
        fields.seriesId = fields.id;
        fields.number = n + 1;
        // The conditional covers both tests, so an Arabic run mixes the languages: s0 is "Series
        // 1" and s1 has the Arabic word with 2.
        fields.name = (arabic && n % 2 ? u"مسلسل "_qs : u"Series "_qs) + QString::number(n + 1);
        fields.category = u"Crime"_qs;
        // Starting at 100 keeps these addresses apart from the movies' 0 to 11. It also shifts the
        // gaps: 101, 104 and 107 leave a remainder of 2, so s1, s4 and s7 have no poster.
        fields.posterUrl = posterOf(100 + n, 480);
        if (n % 3 == 0) fields.rating = QStringLiteral("8.%1").arg(n);
        fields.releaseDate = QString::number(2010 + n);
        // Playlist series with parsed episodes show their count where the star would be.
        if (n == 2 || n == 3) {
            // s2 has episodes and no rating, while s3 has both, with a rating of 8.3, so the page
            // shows the count with and without a competing star.
            SeriesEpisodeList episodes;
            for (int e = 1; e <= 12; ++e)
                episodes.push_back(testing::seriesEpisode(QStringLiteral("s%1e%2").arg(n).arg(e), 1, e));
            fields.m3uEpisodes = std::make_shared<const SeriesEpisodeList>(std::move(episodes));
        }
        builder.seriesItem(std::make_shared<const SeriesItem>(std::move(fields)));
    }
    return builder.build();
}

// Builds the holder when the slot is empty, so a page asked for after a release starts from fresh
// controllers.
CatalogFixtureHolder &catalogHolder() {
    if (!catalogHolderSlot()) catalogHolderSlot() = std::make_unique<CatalogFixtureHolder>();
    return *catalogHolderSlot();
}

} // namespace

void releaseCatalogFixtures() {
    // The panes are children of the holder and end with it, so pointers taken from either page's
    // map are dead after this. Resetting an empty slot does nothing.
    catalogHolderSlot().reset();
}

QVariantMap catalogGridPage(const AppLocalizations &l10n, QObject &) {
    CatalogFixtureHolder &h = catalogHolder();
    L10nBridge &bridge = *L10nBridge::provided();
    const bool arabic = l10n.localeName() == u"ar";

    PlayerControllerPeer &movies = h.movies.build();
    movies.applyPlaylistDocument(catalogue(arabic), false);
    // A copy of the list, so the item passed to the toggle stays valid even if the toggle makes
    // the controller rebuild its filtered movies.
    const VodItemList list = *movies.filteredMovies();
    movies.toggleFavoriteMovie(*list[1]);
    // Goes straight into the map, past the controller's own way of recording progress. The key
    // must name an id that catalogue() makes, and the cache over the map has to be invalidated
    // afterwards for the entry to be seen.
    movies.m_continueWatchingByKey.insertOrAssign(
        ContinueWatchingEntry::movieKey(u"m3"),
        testing::movieEntry(u"m3"_qs, 2400, Instant::fromMillis(1'760'000'000'000, false)));
    movies._invalidateContinueWatchingCache();
    // A playing movie appears in the snapshot as a channel whose id is "movie_" and the item id,
    // so this marks m0 as the one playing.
    movies.m_currentSnapshot = testing::snapshotOf(testing::liveChannel(u"movie_m0"_qs), PlaybackStatus::playing);

    PlayerControllerPeer &series = h.series.build();
    series.applyPlaylistDocument(catalogue(arabic), false);
    // Run to its end here, so the size is already in force when the series pane is made.
    testing::runTask(series.setPosterSize(CatalogPosterSize::extraLarge));
    series.toggleFavoriteSeries(*series.filteredSeries()->at(0));
    series.m_continueWatchingByKey.insertOrAssign(
        ContinueWatchingEntry::episodeKey(u"s0", u"s0e1"),
        testing::episodeEntry(u"s0"_qs, u"s0e1"_qs, 800, Instant::fromMillis(1'760'000'000'000, false)));
    series._invalidateContinueWatchingCache();

    // Parented to the holder and not to the page's owner, which is why that parameter has no name:
    // the panes live until the release.
    auto *moviesPane =
        new CatalogPaneViewModel(CatalogPaneViewModel::Kind::Movies, movies, h.homeState, bridge, *h.movies.timers, &h);
    auto *seriesPane =
        new CatalogPaneViewModel(CatalogPaneViewModel::Kind::Series, series, h.homeState, bridge, *h.series.timers, &h);
    return {{"movies", QVariant::fromValue(moviesPane)}, {"series", QVariant::fromValue(seriesPane)}};
}

QVariantMap catalogStatesPage(const AppLocalizations &, QObject &) {
    CatalogFixtureHolder &h = catalogHolder();
    L10nBridge &bridge = *L10nBridge::provided();
    const QString source = QStringLiteral("src_gallery");
    // Sets up pane n in a fixed order: build the controller, select the movies section, let the
    // caller arrange its state, and only then make the pane, which so starts out with the finished
    // state.
    const auto pane = [&](int n, const std::function<void(PlayerControllerPeer &)> &arrange) {
        PlayerControllerPeer &controller = h.states[n].build();
        controller.selectSection(ContentSection::movies);
        arrange(controller);
        return QVariant::fromValue(new CatalogPaneViewModel(CatalogPaneViewModel::Kind::Movies, controller, h.homeState,
                                                            bridge, *h.states[n].timers, &h));
    };
    const auto twoMovies = [] { return testing::DocumentBuilder().movie("m1", "Action").movie("m2", "Drama"); };
    QVariantList panes;
    // No document is applied, only the refresh flag, so the pane has nothing to list while a load
    // is under way.
    panes << pane(0, [](PlayerControllerPeer &c) { c.m_isBackgroundRefreshing = true; });
    panes << pane(1, [&](PlayerControllerPeer &c) {
        c.applyPlaylistDocument(twoMovies().build(), false);
        // The padded query reaches the controller as typed, so the pane also shows what becomes of
        // the outer spaces.
        c.setSearchQuery(QStringLiteral("  Dune "), ContentSection::movies);
    });
    panes << pane(2, [&](PlayerControllerPeer &c) {
        c.applyPlaylistDocument(twoMovies().build(), false);
        // m2 is the only Drama movie, so once it is restricted that category is empty though the
        // document still holds it. The fields are set directly, so the sections must be recomputed
        // before the category is selected.
        c.parentalControlActive = true;
        c.restrictedItemIds = {QStringLiteral("m2")};
        c._recomputeAllSections();
        c.selectCategory(QStringLiteral("Drama"));
    });
    // The source is set and its document has a live channel but no movies, so the section is empty
    // with neither a filter nor an error to blame.
    panes << pane(3, [&](PlayerControllerPeer &c) {
        c.applyPlaylistDocument(testing::DocumentBuilder().channel("c1", "News").build(), false);
        c.m_activeSourceId = source;
    });
    // The same document as the pane before, plus a section error, which sets a failed load apart
    // from a list that is simply empty.
    panes << pane(4, [&](PlayerControllerPeer &c) {
        c.applyPlaylistDocument(testing::DocumentBuilder()
                                    .channel("c1", "News")
                                    .sectionError(ContentSection::movies, u"The movie list could not be loaded."_qs)
                                    .build(),
                                false);
        c.m_activeSourceId = source;
    });
    // The error comes with three movies here, so it has to share the pane with a grid instead of
    // replacing it.
    panes << pane(5, [&](PlayerControllerPeer &c) {
        c.m_activeSourceId = source;
        c.applyPlaylistDocument(testing::DocumentBuilder()
                                    .movie("m1", "Action", u"Desert Run"_qs)
                                    .movie("m2", "Drama", u"City Nights"_qs)
                                    .movie("m3", "Drama", u"Blue Sea"_qs)
                                    .sectionError(ContentSection::movies, u"Some movies could not be loaded."_qs)
                                    .build(),
                                false);
    });
    return {{"panes", panes}};
}

} // namespace nimbral
