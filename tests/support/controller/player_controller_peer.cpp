/*
 * Places a recording or scripted layer between the controller and its own virtual calls. Overrides
 * that perform work enter their call in seams and then run the controller's version; the
 * coroutines await that entry, so a test can hold them before any of the real work starts, while
 * plain functions record and go straight on. Overrides that answer a question mostly record
 * nothing and consult a scripted value first. Calls to the base are qualified with
 * PlayerController, since an unqualified call would dispatch back to the override and recurse.
 */
#include "support/controller/player_controller_peer.h"

#include "support/controller/call_text.h"

namespace nimbral::testing {

bool PlayerControllerPeer::isParentalControlActive() const {
    // value_or receives a computed argument, so the controller's own check runs even when an
    // answer is scripted. A scripted false also wins over an active control.
    return parentalControlActive.value_or(PlayerController::isParentalControlActive());
}

bool PlayerControllerPeer::isCategoryLockedById(ContentSection section, const QString &categoryId) const {
    // The key joins section name and category id, so category 7 of the movies section is
    // "movies:7". The set can only add locks; a category the controller itself locks stays locked.
    if (lockedCategories.contains(enumName(section) + u':' + categoryId)) return true;
    return PlayerController::isCategoryLockedById(section, categoryId);
}

bool PlayerControllerPeer::isChannelRestricted(const Channel &channel) const {
    // One id set serves channels, movies and series alike, so an id used by more than one kind
    // restricts each of them. An id that is not listed still gets the controller's own verdict.
    return restrictedItemIds.contains(channel.id()) || PlayerController::isChannelRestricted(channel);
}

bool PlayerControllerPeer::isMovieRestricted(const VodItem &movie) const {
    return restrictedItemIds.contains(movie.id()) || PlayerController::isMovieRestricted(movie);
}

bool PlayerControllerPeer::isSeriesRestricted(const SeriesItem &series) const {
    return restrictedItemIds.contains(series.id()) || PlayerController::isSeriesRestricted(series);
}

QCoro::Task<> PlayerControllerPeer::loadEpgForChannel(ChannelPtr channel, bool forceRefresh) {
    // The text reads the channel's id, so the channel must not be null, and it has to be built
    // before the pointer is moved into the base call.
    co_await seams.enter(QStringLiteral("loadEpgForChannel"),
                         QStringLiteral("loadEpgForChannel(%1, %2)").arg(channel->id(), flagText(forceRefresh)));
    co_await PlayerController::loadEpgForChannel(std::move(channel), forceRefresh);
}

ChannelEpgSchedulePtr PlayerControllerPeer::getCachedScheduleForChannel(const Channel &channel) const {
    const auto found = cachedSchedules.find(channel.id());
    // An entry that holds a null pointer still counts as an answer: it scripts "no schedule"
    // without asking the controller.
    return found != cachedSchedules.end() ? found->second : PlayerController::getCachedScheduleForChannel(channel);
}

void PlayerControllerPeer::cancelAllVisibleEpgRequests() {
    seams.enterNow(QStringLiteral("cancelAllVisibleEpgRequests"), QStringLiteral("cancelAllVisibleEpgRequests"));
    PlayerController::cancelAllVisibleEpgRequests();
}

void PlayerControllerPeer::_startCastPhotoEnrichment(CastMemberList castMembers) {
    // The size is read before the list is moved on; the record holds only the number of members,
    // not who they are.
    seams.enterNow(QStringLiteral("_startCastPhotoEnrichment"),
                   QStringLiteral("_startCastPhotoEnrichment(%1 members)").arg(castMembers.size()));
    PlayerController::_startCastPhotoEnrichment(std::move(castMembers));
}

QCoro::Task<> PlayerControllerPeer::_commitActiveVodProgress(bool force, bool notify, bool playbackEnded) {
    // The flags are recorded in parameter order: force, notify, playbackEnded.
    co_await seams.enter(QStringLiteral("_commitActiveVodProgress"),
                         QStringLiteral("_commitActiveVodProgress(%1, %2, %3)")
                             .arg(flagText(force), flagText(notify), flagText(playbackEnded)));
    co_await PlayerController::_commitActiveVodProgress(force, notify, playbackEnded);
}

void PlayerControllerPeer::cancelNextEpisodeCountdown() {
    seams.enterNow(QStringLiteral("cancelNextEpisodeCountdown"), QStringLiteral("cancelNextEpisodeCountdown"));
    PlayerController::cancelNextEpisodeCountdown();
}

bool PlayerControllerPeer::isUpNextPromptVisible() const {
    // As a scripted false is also an answer, a test can hide a prompt that the controller would
    // show.
    return upNextPromptVisible.value_or(PlayerController::isUpNextPromptVisible());
}

QCoro::Task<bool> PlayerControllerPeer::reloadCompanionAndPlaylists(bool skipUnchangedProviderRefetch) {
    co_await seams.enter(QStringLiteral("reloadCompanionAndPlaylists"),
                         QStringLiteral("reloadCompanionAndPlaylists(%1)").arg(flagText(skipUnchangedProviderRefetch)));
    // No scripted result exists here: holding the seam delays the reload, but its answer is the
    // controller's own.
    co_return co_await PlayerController::reloadCompanionAndPlaylists(skipUnchangedProviderRefetch);
}

void PlayerControllerPeer::_recomputeAllSections() {
    seams.enterNow(QStringLiteral("_recomputeAllSections"), QStringLiteral("_recomputeAllSections"));
    PlayerController::_recomputeAllSections();
}

QCoro::Task<> PlayerControllerPeer::_awaitSortedList(ContentSection section, CatalogSortOrder order) {
    // The full text doubles as the seam's name, so a test can hold the sort of one section and
    // order while others pass. The other coroutine seams use the bare function name, whatever
    // their arguments.
    const QString call = QStringLiteral("_awaitSortedList(%1, %2)").arg(enumName(section), enumName(order));
    co_await seams.enter(call, call);
    co_await PlayerController::_awaitSortedList(section, order);
}

void PlayerControllerPeer::_invalidateContinueWatchingCache() {
    seams.enterNow(QStringLiteral("_invalidateContinueWatchingCache"),
                   QStringLiteral("_invalidateContinueWatchingCache"));
    PlayerController::_invalidateContinueWatchingCache();
}

void PlayerControllerPeer::_applyPreferencesToActiveTracks(bool forceAudio, bool forceSubtitle) {
    seams.enterNow(
        QStringLiteral("_applyPreferencesToActiveTracks"),
        QStringLiteral("_applyPreferencesToActiveTracks(%1, %2)").arg(flagText(forceAudio), flagText(forceSubtitle)));
    PlayerController::_applyPreferencesToActiveTracks(forceAudio, forceSubtitle);
}

void PlayerControllerPeer::_triggerCastPhotoEnrichmentForActiveDetails() {
    seams.enterNow(QStringLiteral("_triggerCastPhotoEnrichmentForActiveDetails"),
                   QStringLiteral("_triggerCastPhotoEnrichmentForActiveDetails"));
    PlayerController::_triggerCastPhotoEnrichmentForActiveDetails();
}

QCoro::Task<> PlayerControllerPeer::_restoreRememberedSourcesOnLaunch(bool networkAllowed) {
    co_await seams.enter(QStringLiteral("_restoreRememberedSourcesOnLaunch"),
                         QStringLiteral("_restoreRememberedSourcesOnLaunch(%1)").arg(flagText(networkAllowed)));
    co_await PlayerController::_restoreRememberedSourcesOnLaunch(networkAllowed);
}

QCoro::Task<> PlayerControllerPeer::_loadLocalCompanionIdentityOnLaunch() {
    co_await seams.enter(QStringLiteral("_loadLocalCompanionIdentityOnLaunch"),
                         QStringLiteral("_loadLocalCompanionIdentityOnLaunch"));
    co_await PlayerController::_loadLocalCompanionIdentityOnLaunch();
}

QString PlayerControllerPeer::activeEpgSourceTypeLabel() const {
    return epgSourceTypeLabelAnswer.value_or(PlayerController::activeEpgSourceTypeLabel());
}

QString PlayerControllerPeer::sanitizedActiveEpgSourceIdentifier() const {
    return epgSourceIdentifierAnswer.value_or(PlayerController::sanitizedActiveEpgSourceIdentifier());
}

std::optional<QString> PlayerControllerPeer::activeProviderTimezone() const {
    // The controller's own answer is optional too, so value_or does not fit. An empty script means
    // asking the controller, and therefore cannot stand for "no time zone".
    return providerTimezoneAnswer ? providerTimezoneAnswer : PlayerController::activeProviderTimezone();
}

bool PlayerControllerPeer::_hasStrippedStreamDetails(const QString &sourceId) const {
    // Listing a source can only mark it as stripped; it cannot clear a mark the controller
    // reports.
    return sourcesWithStrippedStreamDetails.contains(sourceId) || PlayerController::_hasStrippedStreamDetails(sourceId);
}

QCoro::Task<bool> PlayerControllerPeer::refreshCurrentSource(bool silentBackground) {
    co_await seams.enter(QStringLiteral("refreshCurrentSource"),
                         QStringLiteral("refreshCurrentSource(silent=%1)").arg(flagText(silentBackground)));
    // The scripted result is read after the seam, so the call is recorded and can be held even
    // when the real refresh is skipped, and a test may set the result while the call is held.
    if (refreshResult) co_return *refreshResult;
    co_return co_await PlayerController::refreshCurrentSource(silentBackground);
}

QCoro::Task<> PlayerControllerPeer::stopPlayback() {
    co_await seams.enter(QStringLiteral("stopPlayback"), QStringLiteral("stopPlayback"));
    co_await PlayerController::stopPlayback();
}

QCoro::Task<std::optional<SavedSourceSecret>> PlayerControllerPeer::getSourceSecretForEditing(QString sourceId) {
    co_await seams.enter(QStringLiteral("getSourceSecretForEditing"),
                         QStringLiteral("getSourceSecretForEditing(%1)").arg(sourceId));
    // The lookup happens once the seam lets go, so a secret added during a hold is still found. A
    // source without an entry goes to the controller's own version.
    if (const auto found = secretsForEditing.find(sourceId); found != secretsForEditing.end()) co_return found->second;
    co_return co_await PlayerController::getSourceSecretForEditing(std::move(sourceId));
}

QCoro::Task<bool> PlayerControllerPeer::_executeSourceDescriptor(ImportSourceDescriptor descriptor,
                                                                 bool openHomeOnSuccess, bool silentBackground) {
    // Indexed by the numeric value of the descriptor's kind, so the names must follow the enum's
    // order, and a new kind needs its name here or the index runs past the end.
    static const char *const kinds[] = {"localFile", "remoteUrl", "xtream"};
    co_await seams.enter(QStringLiteral("_executeSourceDescriptor"),
                         QStringLiteral("_executeSourceDescriptor(%1 %2, openHome=%3, silent=%4)")
                             .arg(QString::fromLatin1(kinds[static_cast<int>(descriptor.kind)]),
                                  descriptor.existingSourceId, flagText(openHomeOnSuccess),
                                  flagText(silentBackground)));
    // A scripted result, true or false, ends the call here: the descriptor is dropped and nothing
    // is imported.
    if (executeResult) co_return *executeResult;
    co_return co_await PlayerController::_executeSourceDescriptor(std::move(descriptor), openHomeOnSuccess,
                                                                  silentBackground);
}

void PlayerControllerPeer::_hydrateActiveDescriptorFromRecordAndSecret(const SavedSourceRecord &record,
                                                                       const SavedSourceSecret &secret) {
    seams.enterNow(QStringLiteral("_hydrateActiveDescriptorFromRecordAndSecret"),
                   QStringLiteral("_hydrateActiveDescriptorFromRecordAndSecret(%1)").arg(record.sourceId()));
    // The script replaces the controller's version entirely. It receives this peer so that it can
    // set whatever members the test needs in place of the real hydration.
    if (hydrate)
        hydrate(*this, record, secret);
    else
        PlayerController::_hydrateActiveDescriptorFromRecordAndSecret(record, secret);
}

QCoro::Task<> PlayerControllerPeer::_loadAndActivateUserActivityForSource(QString sourceId, bool guideBesideLibrary) {
    // Only the source id is recorded; guideBesideLibrary is passed on but does not show in the
    // text. The text is complete before sourceId is moved.
    co_await seams.enter(QStringLiteral("_loadAndActivateUserActivityForSource"),
                         QStringLiteral("_loadAndActivateUserActivityForSource(%1)").arg(sourceId));
    co_await PlayerController::_loadAndActivateUserActivityForSource(std::move(sourceId), guideBesideLibrary);
}

void PlayerControllerPeer::_recordRecentLiveChannel(const Channel &channel) {
    seams.enterNow(QStringLiteral("_recordRecentLiveChannel"),
                   QStringLiteral("_recordRecentLiveChannel(%1)").arg(channel.id()));
    PlayerController::_recordRecentLiveChannel(channel);
}

void PlayerControllerPeer::_startNextEpisodeCountdownIfEligible() {
    seams.enterNow(QStringLiteral("_startNextEpisodeCountdownIfEligible"),
                   QStringLiteral("_startNextEpisodeCountdownIfEligible"));
    PlayerController::_startNextEpisodeCountdownIfEligible();
}

std::optional<XtreamCredentials> PlayerControllerPeer::_resolveActiveServerXtreamCredentials() const {
    // The outer optional says whether an answer is scripted, the inner one is the answer. To
    // script "no account", the outer must hold an empty inner, as emplace(std::nullopt) does;
    // assigning std::nullopt only removes the script and brings back the controller's own
    // resolver.
    if (resolvedServerCredentials) return *resolvedServerCredentials;
    return PlayerController::_resolveActiveServerXtreamCredentials();
}

} // namespace nimbral::testing
