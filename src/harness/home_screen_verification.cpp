/*
 * Takes two screenshots of the app, one before and one after it connects a source on a local mock
 * server. HomeScreenVerification::run starts that server, hands its credentials to
 * _photographSavedSource, and cleans up whether or not that step failed. The watch history comes
 * from a fixed table, which plantedHomeScreenActivity turns into stored activity. That activity
 * and the connection must use the same source id, and the activity must be saved before
 * connecting.
 */
#include "harness/home_screen_verification.h"

#include "application/player_controller.h"
#include "core/logging/safe_logger.h"
#include "harness/harness_category.h"
#include "harness/harness_wait.h"
#include "harness/mock_xtream_server.h"
#include "infrastructure/storage/source_vault_storage.h"

#include <QDir>
#include <exception>
#include <memory>

namespace nimbral {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The text pointers refer to string literals, which live as long as the program, so rows own no
// text.
struct PlantedEntry {
    const char16_t *itemId;
    std::optional<int64_t> episodeNumber; // set for the episode, which belongs to the one series
    const char16_t *title;
    const char16_t *category;
    const char16_t *path;
    int64_t positionSeconds;
    int64_t durationSeconds;
    seconds age;
};

const PlantedEntry kPlantedEntries[] = {
    {u"xtream_vod_30001", std::nullopt, u"Tears of Steel: Director’s Cut (4K UHD Remaster)", u"4K UHD Cinema",
     u"/movie/30001.mp4", 1840, 3600, seconds(0)},
    {u"ep_5001", 1, u"S01E01 — The Oude Kerk Experiment", u"Original Sci-Fi Series", u"/series/5001.mp4", 420, 734,
     seconds(720)},
    {u"xtream_vod_30002", std::nullopt, u"مسلسل ليالي القاهرة — الوثائقي الخاص (نسخة 4K)",
     u"السينما العربية • Arabic Cinema", u"/movie/30002.mp4", 950, 2700, seconds(1500)},
};

// Shared by the episode's entry and the favorite series, so both name the same series.
const QString kPlantedSeriesId = QStringLiteral("xtream_series_40401");

// Whether the row has an episode number decides the key, the kind and the series fields. The age
// is subtracted from now: with now at 12:00, ages of 0, 720 and 1500 seconds give 12:00, 11:48 and
// 11:35.
ContinueWatchingEntry plantedEntry(const PlantedEntry &row, const Instant &now) {
    const QString itemId = QString::fromUtf16(row.itemId);
    const bool episode = row.episodeNumber.has_value();
    ContinueWatchingEntry::Fields fields{
        .contentKey = episode ? ContinueWatchingEntry::episodeKey(kPlantedSeriesId, itemId)
                              : ContinueWatchingEntry::movieKey(itemId),
        .kind = episode ? ContinueWatchingKind::episode : ContinueWatchingKind::movie,
        .itemId = itemId,
        .title = QString::fromUtf16(row.title),
        .category = QString::fromUtf16(row.category),
        .streamUrl = kHomeScreenProviderAddress.toString() + QString::fromUtf16(row.path),
        .positionSeconds = row.positionSeconds,
        .durationSeconds = row.durationSeconds,
        .updatedAt = now - row.age,
    };
    if (episode) {
        fields.seriesId = kPlantedSeriesId;
        fields.seriesName = QStringLiteral("Blender Open Chronicles");
        fields.seasonNumber = 1;
        fields.episodeNumber = row.episodeNumber;
    }
    return ContinueWatchingEntry(std::move(fields));
}

class HomeScreenVerification {
public:
    explicit HomeScreenVerification(HomeScreenVerificationTools tools) : m_tools(std::move(tools)) {}

    QCoro::Task<> run() {
        m_tools.logger.info(harnessCategory(HarnessEntry::homeScreenScreenshotVerification).tag,
                            harnessCategory(HarnessEntry::homeScreenScreenshotVerification).startLine);
        co_await harnessWait(m_tools.timers, milliseconds(1200));
        // Taken before the server exists, so at this point the run has connected no source.
        co_await m_tools.screenshot(QStringLiteral("11_welcome_screen_no_source.png"));
        const std::unique_ptr<MockXtreamServer> server = MockXtreamServer::start(MockXtreamFixtureSet::home());
        std::exception_ptr failure;
        try {
            XtreamCredentials credentials = server->fixtures().account().credentials(server->address());
            co_await _photographSavedSource(std::move(credentials));
        } catch (...) {
            // Kept until the server is closed and the folder removed, then rethrown so that the
            // caller's run still fails.
            failure = std::current_exception();
        }
        server->close();
        // Nothing of the run may outlive it, also when it failed.
        if (m_tools.temporaryDirectory) QDir(*m_tools.temporaryDirectory).removeRecursively();
        if (failure) std::rethrow_exception(failure);
    }

private:
    // Takes the credentials by value because the coroutine still needs them after its first
    // suspension, when it passes them to connectXtreamCodes.
    QCoro::Task<> _photographSavedSource(XtreamCredentials credentials) {
        PlayerController &controller = m_tools.controller;
        // Planted before the source exists, so connecting it is what applies the activity.
        QCoro::Task<> planting =
            m_tools.vault.saveUserActivity(plantedHomeScreenActivity(m_tools.clock.now().toLocal()));
        co_await planting;

        XtreamConnectOptions options;
        // Must equal the sourceId in plantedHomeScreenActivity, or the saved activity would belong
        // to another source.
        options.existingSourceId = kHomeScreenSourceId.toString();
        options.playlistName = QStringLiteral("Living Room 4K");
        options.rememberOnDevice = true;
        co_await controller.connectXtreamCodes(std::move(credentials), std::move(options));

        // The dashboard names a provider address instead of the loopback one.
        if (const PlaylistDocumentPtr loaded = controller.playlist())
            controller.applyPlaylistDocument(std::make_shared<const PlaylistDocument>(
                                                 loaded->copyWith(std::nullopt, kHomeScreenProviderAddress.toString())),
                                             true);
        controller.openHome();
        // A fixed pause that gives the interface time to draw the home screen before the picture
        // is taken.
        co_await harnessWait(m_tools.timers, milliseconds(1200));
        co_await m_tools.screenshot(QStringLiteral("12_home_screen_saved_source.png"));
    }

    HomeScreenVerificationTools m_tools;
};

} // namespace

SourceUserActivity plantedHomeScreenActivity(const Instant &now) {
    ContinueWatchingMap continueWatching;
    for (const PlantedEntry &row : kPlantedEntries) {
        ContinueWatchingEntry entry = plantedEntry(row, now);
        // The map is keyed by contentKey, so a row with a repeated key would replace the earlier
        // one; the keys in the table differ.
        continueWatching.insertOrAssign(entry.contentKey(), entry);
    }
    return SourceUserActivity(SourceUserActivity::Fields{
        .sourceId = kHomeScreenSourceId.toString(),
        .favoriteChannelIds = {QStringLiteral("xtream_live_10001"), QStringLiteral("xtream_live_10002")},
        .favoriteMovieIds = {QStringLiteral("xtream_vod_30001")},
        .favoriteSeriesIds = {kPlantedSeriesId},
        .recentChannelIds = {QStringLiteral("xtream_live_10001"), QStringLiteral("xtream_live_10002")},
        .continueWatching = std::move(continueWatching),
    });
}

// The verification object lives in this coroutine's frame, so the tools that run() reaches through
// it stay alive across suspensions. Returning run()'s task without awaiting it would destroy them
// too early.
QCoro::Task<> runHomeScreenVerification(HomeScreenVerificationTools tools) {
    HomeScreenVerification verification(std::move(tools));
    co_await verification.run();
}

} // namespace nimbral
