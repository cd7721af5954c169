/*
 * Runs one import from its announcement to the applied catalogue. The descriptor is remembered as
 * pending, a token is drawn, the matching service loads the library, and the result is merged with
 * the source's previous document, made active, saved as a record and a secret, and then applied.
 * After each wait the code first asks whether the controller still lives and whether the token is
 * still current, so a superseded import drops its result. Failures are captured and sorted into
 * canceled, stale or failed for the entry points to report.
 */
#include "application/player_controller_imports_course.h"
#include "application/preference_keys.h"
#include "core/security/url_sanitizer.h"
#include "core/text/text.h"

namespace nimbral {

namespace {

const QString kAutoDetectedPrefix = QStringLiteral("Xtream account detected • ");
const QString kReadyText = QStringLiteral("Library ready.");

// Blanks alone count as absent too, so "   " is treated like no value.
bool isBlankOrAbsent(const std::optional<QString> &value) {
    return !value || text::isBlank(*value);
}

QString announcementText(const ImportSourceDescriptor &descriptor, bool autoDetected) {
    if (descriptor.kind == ImportSourceKind::localFile) return QStringLiteral("Validating local M3U playlist file...");
    if (descriptor.kind == ImportSourceKind::remoteUrl)
        return QStringLiteral("Connecting to ") + UrlSanitizer::displayHostSummary(descriptor.url.value_or(QString())) +
               QStringLiteral("...");
    // Only the xtream kind gets this far, and its descriptor must carry credentials, as they are
    // dereferenced directly.
    const QString summary = descriptor.credentials->serverHostSummary();
    if (autoDetected)
        return QStringLiteral("Xtream account detected — Validating ") + summary +
               QStringLiteral(" via player_api.php...");
    return QStringLiteral("Connecting to Xtream server ") + summary + QStringLiteral("...");
}

// The service's load of what the descriptor names; M3U loads get the name only when one was given.
QCoro::Task<PlaylistDocumentPtr> startServiceLoad(PlaylistLoading &playlistLoader, XtreamService &xtreamClient,
                                                  const ImportSourceDescriptor &descriptor, ImportProgress relay,
                                                  std::shared_ptr<OperationToken> token) {
    // This function is no coroutine itself: it hands back the service's own task, which the caller
    // then awaits.
    if (descriptor.kind == ImportSourceKind::xtream)
        return xtreamClient.connectAndLoadLibrary(*descriptor.credentials, descriptor.playlistName.value_or(QString()),
                                                  std::move(relay), std::move(token));
    std::optional<QString> title = descriptor.playlistName;
    if (isBlankOrAbsent(title)) title.reset();
    if (descriptor.kind == ImportSourceKind::localFile)
        return playlistLoader.loadFromFile(descriptor.filePath.value_or(QString()), std::move(title), std::move(relay),
                                           std::move(token));
    return playlistLoader.loadFromUrl(descriptor.url.value_or(QString()), std::move(title), std::move(relay),
                                      std::move(token));
}

// An exception_ptr reveals its type only when rethrown. It must not be null, so this is called
// only once a failure was caught.
bool isCancellation(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const OperationCanceledException &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

// Keeps the host summary, the username and the format; the password is left out.
void PlayerController::_rememberLastXtreamAccount(const XtreamCredentials &credentials) {
    m_lastXtreamServerUrl = credentials.serverHostSummary();
    m_lastXtreamUsername = credentials.username;
    m_lastXtreamStreamFormat = credentials.preferredFormat;
}

QCoro::Task<PlayerController::ImportOutcome> PlayerController::_runImportCourse(ImportCourse course) {
    using End = ImportOutcome::End;
    const std::weak_ptr<bool> alive = m_alive;
    const ImportSourceDescriptor &pending = course.descriptor;
    const bool xtream = pending.kind == ImportSourceKind::xtream;
    const bool autoDetected = course.autoDetectedFrom.has_value();
    const QString id = pending.existingSourceId;

    // Stored before anything can fail, so that retryLastImport can repeat this import after a
    // failure.
    m_pendingSourceDescriptor = pending;
    ImportOutcome outcome;
    outcome.token = _beginImportOperation();
    const std::shared_ptr<OperationToken> token = outcome.token;
    // An account entered directly is remembered at once, even if the connection then fails; one
    // detected in a URL is remembered only after its library has loaded.
    if (xtream && !autoDetected) _rememberLastXtreamAccount(*pending.credentials);

    const QString firstText = announcementText(pending, autoDetected);
    if (course.silentBackground) {
        m_isBackgroundRefreshing = true;
        m_backgroundRefreshError.reset();
        emit changed();
    } else {
        _setPlaylistLoading(ImportPhase::connecting, firstText);
    }
    if (course.onProgress) course.onProgress(ImportPhase::connecting, firstText);
    // The change signal or the callback may have led to the end of the controller.
    if (alive.expired()) co_return outcome;

    // A superseded import still tells its own caller, never the loading state.
    const QString prefix = autoDetected ? kAutoDetectedPrefix : QString();
    // The caller's callback runs first and alive is tested after it, since the callback may end
    // the controller. For a detected account the text "Loading" becomes "Xtream account detected •
    // Loading".
    ImportProgress relay = [this, alive, onProgress = course.onProgress, token, silent = course.silentBackground,
                            prefix](ImportPhase phase, const QString &text) {
        const QString shown = prefix + text;
        if (onProgress) onProgress(phase, shown);
        if (!silent && !alive.expired() && m_importTracker.isCurrent(token)) _setPlaylistLoading(phase, shown);
    };
    // Named as typed, else, once loaded, by its document's title.
    std::optional<QString> name = pending.playlistName;
    const auto endedBy = [this, &token, &id, &name](std::exception_ptr failure) {
        ImportOutcome ended;
        ended.token = token;
        ended.ofShownSource = m_playlist && m_loadedSourceId == id;
        ended.sourceName = name;
        if (isCancellation(failure)) {
            // Stale when a newer import has taken over, canceled when this one was merely stopped.
            ended.end = _isSupersededByNewerImport(token) ? End::stale : End::canceled;
            return ended;
        }
        ended.end = End::failed;
        ended.failure = std::move(failure);
        ended.tokenCurrent = m_importTracker.isCurrent(token);
        return ended;
    };

    PlaylistDocumentPtr loaded;
    std::exception_ptr failure;
    try {
        QCoro::Task<PlaylistDocumentPtr> loading =
            startServiceLoad(*m_playlistLoader, *m_xtreamClient, pending, std::move(relay), token);
        loaded = co_await loading;
    } catch (...) {
        // Kept for later, because the controller must be known to live before endedBy reads its
        // members.
        failure = std::current_exception();
    }
    if (alive.expired()) co_return outcome;
    if (failure) co_return endedBy(std::move(failure));
    if (!m_importTracker.isCurrent(token)) co_return outcome;

    if (xtream && !autoDetected) {
        const QString summary = pending.credentials->serverHostSummary();
        // Hosts on the local machine are not written to the preference.
        if (!summary.contains(u"127.0.0.1") && !summary.contains(u"localhost"))
            _writePreferenceText(preference_keys::xtreamServerUrl, summary);
    }

    ImportSourceDescriptor resolved = pending;
    // An M3U source without a name takes its document's title; an Xtream source already got a name
    // from its entry point.
    if (!xtream && isBlankOrAbsent(pending.playlistName)) resolved.playlistName = loaded->title();
    name = resolved.playlistName;
    const bool preserveNavigation = m_playlist && m_loadedSourceId == id;
    // The document stored under this source id wins over the one shown; for a source that has
    // neither, previous stays null.
    PlaylistDocumentPtr previous = preserveNavigation ? m_playlist : nullptr;
    if (const PlaylistDocumentPtr *stored = m_documentsBySource.find(id)) previous = *stored;
    const PlaylistDocumentPtr document = _mergePreservedSectionsOnPartialRefresh(
        std::make_shared<const PlaylistDocument>(loaded->copyWith(resolved.playlistName)), previous);

    m_activeSourceDescriptor = resolved;
    // An M3U source clears the account of the source before it, so that its credentials do not
    // carry over.
    m_activeXtreamCredentials = xtream ? pending.credentials : std::nullopt;
    if (autoDetected) _rememberLastXtreamAccount(*pending.credentials);
    m_isShowingCachedLibrary = false;
    m_isBackgroundRefreshing = false;
    m_backgroundRefreshError.reset();

    auto [record, secret] = _importedSourceRecordAndSecret(course, resolved, *document);
    try {
        QCoro::Task<> recording = _recordAndPersistSource(document, course.onProgress, std::move(record),
                                                          std::move(secret), course.silentBackground, token);
        co_await recording;
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.expired()) co_return outcome;
    if (failure) {
        ImportOutcome ended = endedBy(std::move(failure));
        // Once the source is the active one, its catalogue shows under it; the failure is told over it.
        if (ended.end == End::failed && ended.tokenCurrent && m_activeSourceId == id) {
            ended.sourceSwitched = true;
            ended.ofShownSource = true;
            _applyLoadedPlaylist(document, course.openHomeOnSuccess, false, preserveNavigation);
        }
        co_return ended;
    }
    // Superseded while saving: the catalogue is not applied over that of the newer import.
    if (!m_importTracker.isCurrent(token)) co_return outcome;

    _applyLoadedPlaylist(document, course.openHomeOnSuccess, false, preserveNavigation);
    if (course.onProgress) course.onProgress(ImportPhase::ready, prefix + kReadyText);
    outcome.end = End::applied;
    co_return outcome;
}

// Splits the source in two. The record gets the name, the times and short summaries of the
// addresses, the secret gets the full addresses and the credentials, and the shared source id
// joins them.
std::pair<SavedSourceRecord, SavedSourceSecret>
PlayerController::_importedSourceRecordAndSecret(const ImportCourse &course, const ImportSourceDescriptor &resolved,
                                                 const PlaylistDocument &document) const {
    const QString &id = resolved.existingSourceId;
    const Instant now = m_clock->now().toLocal();
    SavedSourceRecord::Fields record;
    record.sourceId = id;
    record.playlistName = resolved.playlistName.value_or(QString());
    record.rememberOnDevice = resolved.rememberOnDevice;
    // A known source keeps its creation time when it is refreshed; a new one gets the same moment
    // for creation and last refresh.
    record.createdAt = _existingCreatedAt(id).value_or(now);
    record.lastRefreshAt = now;
    SavedSourceSecret::Fields secret;
    secret.sourceId = id;

    const SavedSourceSecret *saved = m_secretsBySource.find(id);
    std::optional<QString> guide;
    if (saved && !isBlankOrAbsent(saved->xmltvUrl())) guide = saved->xmltvUrl();
    if (resolved.kind == ImportSourceKind::xtream) {
        const XtreamCredentials &credentials = *resolved.credentials;
        record.kind = SavedSourceKind::xtream;
        record.sanitizedOriginSummary = credentials.serverHostSummary();
        record.preferredFormat = credentials.preferredFormat;
        record.wasAutoDetectedXtream = resolved.wasAutoDetectedXtream;
        secret.xtreamServerUrl = credentials.serverUrl;
        secret.xtreamUsername = credentials.username;
        secret.xtreamPassword = credentials.password;
        // The URL in which the account was found is kept beside the account.
        if (course.autoDetectedFrom) secret.remoteM3uUrl = text::trim(*course.autoDetectedFrom);
        // The account's own guide address stays what was set for it; a refresh never drops it.
    } else {
        // The caller's address beats the saved one, which beats the one detected in the document.
        // With a blank argument, A saved and B detected, guide already holds A, so B is not looked
        // at.
        if (!isBlankOrAbsent(course.xmltvUrl))
            guide = text::trim(*course.xmltvUrl);
        else if (!guide)
            guide = _acceptedDetectedXmltvUrl(document);
        if (resolved.kind == ImportSourceKind::remoteUrl) {
            const QString url = resolved.url.value_or(QString());
            record.kind = SavedSourceKind::m3uUrl;
            record.sanitizedOriginSummary = UrlSanitizer::displayHostSummary(url);
            secret.remoteM3uUrl = text::trim(url);
        } else {
            record.kind = SavedSourceKind::m3uFile;
            record.sanitizedOriginSummary = document.sanitizedSourceLabel();
            record.localFilePath = text::trim(resolved.filePath.value_or(QString()));
        }
    }
    secret.xmltvUrl = guide;
    if (guide) record.sanitizedXmltvSummary = UrlSanitizer::displayHostSummary(*guide);
    return {SavedSourceRecord(std::move(record)), SavedSourceSecret(std::move(secret))};
}

} // namespace nimbral
