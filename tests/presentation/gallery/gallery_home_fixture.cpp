/*
 * Builds two home dashboard view models over one controller that holds a playlist, saved sources,
 * favourites, recents and three resume points. homeDashboardPage seeds the poster, replaces the
 * static holder, sets the language on the rig and the controller, and then has arrange write the
 * sample state before a dashboard is constructed. Both dashboards share that controller, so
 * "narrow" and "wide" start from the same data. The holder, not the page's owner, is passed to
 * them as owner, and they must not be used after releaseHomeFixture.
 */
#include "gallery_home_fixture.h"

#include "gallery_pages.h"
#include "l10n/app_localizations.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/artwork/artwork_cache.h"
#include "presentation/widgets/home/continue_watching_card.h"
#include "presentation/widgets/home/home_dashboard_view_model.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/playback_fixtures.h"
#include "support/controller/saved_source_fixtures.h"
#include "support/run_task.h"

#include <QLinearGradient>
#include <QPainter>

namespace nimbral {

namespace {

struct HomeFixtureHolder : QObject {
    testing::ControllerRig rig;
};

std::unique_ptr<HomeFixtureHolder> &homeHolderSlot() {
    static std::unique_ptr<HomeFixtureHolder> instance;
    return instance;
}

// Serves as the cache key and as the movie entry's posterUrl; both must stay equal for the poster
// to be found.
const QString kPosterAddress = QStringLiteral("https://posters.gallery.example/night-train.jpg");

// Draws the poster at the shelf's decode width, which is also passed to the cache along with the
// address, so the two must agree. The disc radius is a fixed 50 pixels and does not follow the
// width.
void seedPoster() {
    QImage image(QSize(kShelfPosterDecodeWidth, kShelfPosterDecodeWidth * 3 / 2), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, image.height());
    gradient.setColorAt(0, QColor(0xFF7C3AED));
    gradient.setColorAt(1, QColor(0xFF1E1B4B));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 70));
    painter.drawEllipse(QPointF(image.width() * 0.3, image.height() * 0.35), 50, 50);
    galleryArtworkCache()->insert(kPosterAddress, kShelfPosterDecodeWidth, image);
}

// Takes the fields by value, so the loop in arrange can read contentKey in the same call without
// it having been moved away.
ContinueWatchingEntry resumePoint(ContinueWatchingEntry::Fields fields) {
    return ContinueWatchingEntry(std::move(fields));
}

void arrange(testing::PlayerControllerPeer &controller) {
    testing::DocumentBuilder document;
    document.title(QStringLiteral("Living Room IPTV"))
        .sourceType(PlaylistSourceType::xtreamCodes)
        .xtreamAccountInfo(XtreamAccountInfo(QStringLiteral("Active"), Instant::fromLocalFields(2026, 12, 31), false, 1,
                                             2, true, {}, std::nullopt));
    const char *groups[] = {"News", "Sport", "Kids", "Documentary", "Music"};
    // The remainder deals 25 channels evenly over five groups: c7 falls in Kids, and each group
    // gets five.
    for (int i = 0; i < 25; ++i)
        document.channel(QStringLiteral("c%1").arg(i), QString::fromLatin1(groups[i % 5]),
                         i == 0 ? QStringLiteral("News 24") : QStringLiteral("Channel %1").arg(i));
    for (int i = 0; i < 12; ++i)
        document.movie(QStringLiteral("m%1").arg(i), i % 3 ? QStringLiteral("Drama") : QStringLiteral("Comedy"));
    for (int i = 0; i < 5; ++i)
        document.series(QStringLiteral("s%1").arg(i), QStringLiteral("Crime"));
    controller.applyPlaylistDocument(document.build(), false);

    SavedSourceRecord::Fields active = testing::savedRecord(QStringLiteral("src_a")).fields();
    active.playlistName = QStringLiteral("Living Room IPTV");
    active.lastRefreshAt = Instant::fromLocalFields(2026, 1, 5, 18, 30);
    SavedSourceRecord::Fields other = testing::savedRecord(QStringLiteral("src_b"), SavedSourceKind::m3uUrl).fields();
    other.playlistName = QStringLiteral("Family M3U");
    controller.m_savedSourceRecords = {SavedSourceRecord(active), SavedSourceRecord(other)};
    // Must be the id of one of the records above, here the one whose name equals the document's
    // title.
    controller.m_activeSourceId = QStringLiteral("src_a");
    controller.m_backgroundRefreshError = QStringLiteral("Server timed out");
    // Favourites and recents name channels by id, so they must lie within c0 to c24 made above.
    controller.m_favoriteChannelIds.insert(QStringLiteral("c1"));
    controller.m_favoriteChannelIds.insert(QStringLiteral("c2"));
    controller.m_recentChannelIds = {QStringLiteral("c0"), QStringLiteral("c3"), QStringLiteral("c4")};

    ContinueWatchingEntry::Fields movie;
    movie.contentKey = ContinueWatchingEntry::movieKey(u"m1");
    movie.itemId = QStringLiteral("m1");
    movie.title = QStringLiteral("The Night Train to Lisbon");
    movie.category = QStringLiteral("Drama");
    movie.posterUrl = kPosterAddress;
    movie.positionSeconds = 2700;
    movie.durationSeconds = 6600;
    ContinueWatchingEntry::Fields episode;
    episode.contentKey = ContinueWatchingEntry::episodeKey(u"s1", u"e5");
    episode.kind = ContinueWatchingKind::episode;
    episode.itemId = QStringLiteral("e5");
    episode.seriesId = QStringLiteral("s1");
    episode.seriesName = QStringLiteral("Harbour Detectives");
    episode.seasonNumber = 1;
    episode.episodeNumber = 5;
    episode.title = QStringLiteral("The Lighthouse Keeper");
    episode.positionSeconds = 1260;
    episode.durationSeconds = 2880;
    // Leaves durationSeconds at its default, unlike the film at 2700 of 6600 seconds, about 41
    // percent, and the episode at 1260 of 2880, about 44.
    ContinueWatchingEntry::Fields noDuration;
    noDuration.contentKey = ContinueWatchingEntry::movieKey(u"m2");
    noDuration.itemId = QStringLiteral("m2");
    noDuration.title = QStringLiteral("Mountain Diaries");
    noDuration.category = QStringLiteral("Documentary");
    noDuration.positionSeconds = 300;
    for (ContinueWatchingEntry::Fields *fields : {&movie, &episode, &noDuration}) {
        fields->updatedAt = Instant::fromLocalFields(2026, 1, 5, 20, static_cast<int>(fields->positionSeconds % 60));
        controller.m_continueWatchingByKey.insertOrAssign(fields->contentKey, resumePoint(*fields));
    }
    controller._invalidateContinueWatchingCache();
    controller.m_currentSnapshot =
        testing::snapshotOf(controller.playlist()->channels().front(), PlaybackStatus::playing);
    // The snapshot was assigned to the field directly, so the notifier is brought in line by hand
    // afterwards.
    controller._syncPlaybackNotifier();
}

HomeDashboardViewModel *dashboard(testing::PlayerControllerPeer &controller, QObject &owner) {
    HomeDashboardActions actions;
    // An action that does nothing, so a retry after the refresh error can be triggered without
    // starting a refresh.
    actions.retryRefresh = [] {};
    return new HomeDashboardViewModel(controller, *L10nBridge::provided(), std::move(actions), &owner);
}

} // namespace

void releaseHomeFixture() {
    homeHolderSlot().reset();
}

QVariantMap homeDashboardPage(const AppLocalizations &l10n, QObject &) {
    seedPoster();
    homeHolderSlot() = std::make_unique<HomeFixtureHolder>();
    HomeFixtureHolder &holder = *homeHolderSlot();
    const QString language = l10n.localeName();
    // Both locales are set before build(), so the controller is built on a rig that already has
    // the gallery's language.
    holder.rig.platformLocales.preferred = {QLocale(language)};
    holder.rig.platformLocales.current = QLocale(language);
    testing::PlayerControllerPeer &controller = holder.rig.build();
    testing::runTask(controller.setUiLanguage(language));
    arrange(controller);
    return {{"narrow", QVariant::fromValue(dashboard(controller, holder))},
            {"wide", QVariant::fromValue(dashboard(controller, holder))}};
}

} // namespace nimbral
