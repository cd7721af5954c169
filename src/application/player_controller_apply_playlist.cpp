/*
 * Installs a parsed playlist as the controller's current library, then either resets navigation to
 * defaults or carries the user's selections over to the new document. Public entry points and the
 * two built-in loaders meet in _applyLoadedPlaylist, which swaps the document, recomputes the
 * sections and emits changed(). The loaders first take an import token and pass their parsing task
 * to _awaitHarnessDocument, which yields a document only while that token is current and the
 * controller is alive.
 */
#include "application/catalogue_lists.h"
#include "application/failure_text.h"
#include "application/player_controller.h"
#include "application/preserved_sections_merge.h"
#include "core/logging/safe_logger.h"
#include "infrastructure/playlist/built_in_samples.h"
#include "infrastructure/playlist/synthetic_playlist_generator.h"

namespace nimbral {

namespace {

const QString kBenchmarkLogTag = QStringLiteral("Benchmark");
const QString kVerificationSourceLabel = QStringLiteral("builtin://authorized-public-test-streams");
const QString kVerificationTitle = QStringLiteral("Authorized Broadcast Verification Suite");

// With the home dashboard (or an empty live section) showing, the first section that has content.
ContentSection firstSectionWithContent(const PlaylistDocument &document) {
    if (!document.channels().empty()) return ContentSection::liveTv;
    if (!document.movies().empty()) return ContentSection::movies;
    if (!document.series().empty()) return ContentSection::series;
    // An entirely empty document lands on live TV.
    return ContentSection::liveTv;
}

bool containsCategory(const PlaylistCategoryList &categories, const QString &id) {
    for (const PlaylistCategoryPtr &category : categories)
        if (category->id() == id) return true;
    return false;
}

} // namespace

// Only forwards to the free function; the merged document is returned, not installed.
PlaylistDocumentPtr PlayerController::_mergePreservedSectionsOnPartialRefresh(const PlaylistDocumentPtr &fresh,
                                                                              const PlaylistDocumentPtr &previous) {
    return mergePreservedSectionsOnPartialRefresh(fresh, previous);
}

// The document must not be null, since it is dereferenced below. With preserveCachedFlag the
// cached-library mark keeps its present value instead of being cleared. With
// preserveNavigationState openHome has no effect, because it is read only in the reset branch.
void PlayerController::_applyLoadedPlaylist(PlaylistDocumentPtr document, bool openHome, bool preserveCachedFlag,
                                            bool preserveNavigationState) {
    m_playlist = std::move(document);
    // Records whichever source is active at this moment, so m_activeSourceId has to be settled
    // before this call.
    m_loadedSourceId = m_activeSourceId;
    // A library on screen is what a refresh refreshes, whatever a restore could not read before.
    m_restoreFailure.reset();
    if (!preserveCachedFlag) m_isShowingCachedLibrary = false;
    m_importPhase = ImportPhase::ready;
    m_isPlaylistLoading = false;
    m_playlistLoadingMessage.reset();
    m_playlistErrorTitle.reset();
    m_playlistErrorMessage.reset();

    if (!preserveNavigationState) {
        _closeSelectedMovieInternal();
        m_movieDetailsCache = {};
        _closeSelectedSeriesInternal();
        m_seriesDetailsCache = {};
        m_isHomeOpen = openHome;
        m_isDedicatedPlaybackOpen = false;
        m_dedicatedPlaybackReturnSection.reset();
        m_dedicatedPlaybackReturnsToHome = false;
        m_selectedLiveCategoryId = m_selectedMovieCategoryId = m_selectedSeriesCategoryId =
            m_selectedTvGuideCategoryId = catalogue::kAllId;
        m_liveSearchQuery.clear();
        m_movieSearchQuery.clear();
        m_seriesSearchQuery.clear();
        m_tvGuideSearchQuery.clear();
        m_chosenTvGuideDate.reset();
        // A movies, series or guide section stays chosen even when the new document leaves it empty.
        if (openHome || (m_selectedSection == ContentSection::liveTv && m_playlist->channels().empty()))
            m_selectedSection = firstSectionWithContent(*m_playlist);
        // The reset comes before the guide channel is chosen, so that the channel, schedule and
        // program set next are not subject to it.
        _resetEpgStateInternal();
        if (!m_playlist->channels().empty()) {
            m_guideChannel = m_playlist->channels().front();
            m_guideChannelSchedule = getCachedScheduleForChannel(*m_guideChannel);
            // Without a cached schedule no program is picked here; the EPG load at the end may
            // still be started for the channel.
            if (m_guideChannelSchedule) m_selectedProgram = m_guideChannelSchedule->nowPlayingAt(m_clock->now());
        }
    }

    // The restore step checks selections against the category lists and may refilter some of them,
    // so it has to follow the full recompute.
    _recomputeAllSections();
    if (preserveNavigationState) _restoreNavigationAfterReload();

    // Guide data is requested only when a section that uses it is on screen. Applying with
    // openHome true and navigation reset, for example, starts no load here.
    if (!m_isHomeOpen &&
        (m_selectedSection == ContentSection::liveTv || m_selectedSection == ContentSection::tvGuide) && m_guideChannel)
        _startLoadEpgForChannel(m_guideChannel);
    emit changed();
}

void PlayerController::_restoreNavigationAfterReload() {
    // selectedId is a reference to the member, so the fallback is in place before recompute reads
    // it. If the chosen movie category is gone, its id becomes kAllId and only the movie list is
    // filtered again; a category that survives costs no extra pass.
    const auto keepOrFallBack = [this](const PlaylistCategoryList &categories, QString &selectedId,
                                       void (PlayerController::*recompute)()) {
        if (containsCategory(categories, selectedId)) return;
        selectedId = catalogue::kAllId;
        (this->*recompute)();
    };
    keepOrFallBack(*m_liveCategories, m_selectedLiveCategoryId, &PlayerController::_recomputeFilteredChannelsOnly);
    // The TV guide has its own selection but draws on the live categories.
    keepOrFallBack(*m_liveCategories, m_selectedTvGuideCategoryId,
                   &PlayerController::_recomputeFilteredTvGuideChannelsOnly);
    keepOrFallBack(*m_movieCategories, m_selectedMovieCategoryId, &PlayerController::_recomputeFilteredMoviesOnly);
    keepOrFallBack(*m_seriesCategories, m_selectedSeriesCategoryId, &PlayerController::_recomputeFilteredSeriesOnly);
    if (!m_guideChannel) return;
    if (m_playlist->channels().empty()) {
        _resetEpgStateInternal();
        return;
    }
    // Matching by id swaps the channel object of the old document for its counterpart in the new
    // one. When the id has disappeared, the first channel takes over; the list is known to be
    // non-empty here.
    const ChannelPtr *sameId = m_playlist->channelsById().find(m_guideChannel->id());
    m_guideChannel = sameId ? *sameId : m_playlist->channels().front();
}

void PlayerController::applyPlaylistDocument(PlaylistDocumentPtr document, bool openHome) {
    // Cancelling first makes an import in progress give way to the document supplied here.
    m_importTracker.cancelCurrent();
    _applyLoadedPlaylist(std::move(document), openHome, false, false);
}

// A null result means cancelled, superseded, controller gone or failed, and callers simply stop on
// it. Only a failure of the current operation sets an error. The parameters are taken by value so
// that the coroutine owns them across the suspension.
QCoro::Task<PlaylistDocumentPtr> PlayerController::_awaitHarnessDocument(std::shared_ptr<OperationToken> token,
                                                                         QCoro::Task<PlaylistDocumentPtr> loading,
                                                                         QString failureTitle, bool redactFailure) {
    // Copied before suspending, because the controller may be destroyed while the task runs and
    // its members could not be read then.
    const std::weak_ptr<bool> alive = m_alive;
    PlaylistDocumentPtr document;
    std::optional<QString> failure;
    try {
        document = co_await loading;
    } catch (const OperationCanceledException &) {
        co_return PlaylistDocumentPtr();
    } catch (const std::exception &error) {
        // Only the text is kept, so reporting can wait until the checks below have passed.
        failure = failureTextForm(error);
    }
    // The order matters: alive is tested first, and the short circuit keeps m_importTracker
    // untouched once the controller is gone.
    if (alive.expired() || !m_importTracker.isCurrent(token)) co_return PlaylistDocumentPtr();
    if (failure) {
        _setPlaylistError(std::move(failureTitle), redactFailure ? SafeLogger::sanitizeText(*failure) : *failure);
        co_return PlaylistDocumentPtr();
    }
    co_return document;
}

QCoro::Task<> PlayerController::loadSyntheticBenchmarkPlaylist() {
    const std::weak_ptr<bool> alive = m_alive;
    std::shared_ptr<OperationToken> token = _beginImportOperation();
    _setPlaylistLoading(ImportPhase::processing,
                        QStringLiteral("Generating & parsing %1 synthetic channels on a background worker...")
                            .arg(SyntheticPlaylistGenerator::kChannelCount));
    SyntheticPlaylistSettings settings;
    settings.samples = m_sampleSettings;
    QCoro::Task<PlaylistDocumentPtr> generating = m_m3uParser->generateSyntheticBenchmark(std::move(settings));
    const PlaylistDocumentPtr document = co_await _awaitHarnessDocument(
        std::move(token), std::move(generating), QStringLiteral("Benchmark Generation Failed"), true);
    // Liveness is checked again after this second suspension, since the logger and the apply step
    // both use members.
    if (!document || alive.expired()) co_return;
    m_logger.info(kBenchmarkLogTag, QStringLiteral("Synthetic %1-entry playlist parsed in %2 ms (%3 categories).")
                                        .arg(SyntheticPlaylistGenerator::kChannelCount)
                                        .arg(document->parseDurationMs())
                                        .arg(document->totalCategories()));
    // Home stays closed, the cached mark is cleared and navigation is reset. If movies was the
    // chosen section, it remains chosen.
    _applyLoadedPlaylist(document, false, false, false);
}

QCoro::Task<> PlayerController::loadBuiltInVerificationPlaylist() {
    const std::weak_ptr<bool> alive = m_alive;
    std::shared_ptr<OperationToken> token = _beginImportOperation();
    _setPlaylistLoading(ImportPhase::processing, QStringLiteral("Loading authorized verification streams..."));
    QCoro::Task<PlaylistDocumentPtr> parsing =
        m_m3uParser->parseM3u(BuiltInSamples::buildVerificationPlaylistM3u(m_sampleSettings), kVerificationSourceLabel,
                              PlaylistSourceType::builtInSample, kVerificationTitle);
    // Passes false for redaction, so a failure here is shown with its text unchanged, unlike in
    // the benchmark loader.
    const PlaylistDocumentPtr document = co_await _awaitHarnessDocument(
        std::move(token), std::move(parsing), QStringLiteral("Failed to Load Playlist"), false);
    if (!document || alive.expired()) co_return;
    _applyLoadedPlaylist(document, false, false, false);
}

} // namespace nimbral
