/*
 * Takes a playlist URL, a local file or Xtream credentials, packs it into an ImportCourse, awaits
 * _runImportCourse and turns the outcome into a result for the caller and into loading, error and
 * refresh state. A URL that carries an Xtream account is tried as that account first and may come
 * back as a plain M3U load. The token from _beginImportOperation decides who may touch the shared
 * state: a failed import that is no longer current leaves the error state alone. A retry replays a
 * stored descriptor through the same entry points, which keeps its source id.
 */
#include "application/player_controller.h"
#include "application/player_controller_imports_course.h"
#include "application/preference_keys.h"
#include "core/security/url_sanitizer.h"
#include "core/text/text.h"
#include "infrastructure/playlist/playlist_load_exception.h"
#include "infrastructure/xtream/xtream_exception.h"

namespace nimbral {

namespace {

const QString kCanceledTitle = QStringLiteral("Connection Canceled");
const QString kCanceledMessage = QStringLiteral("Canceled Xtream API connection.");
const QString kSupersededMessage = QStringLiteral("Xtream connection request was superseded or canceled.");

// Absent stays absent, while a name made of blanks becomes an empty string.
std::optional<QString> trimmedName(const std::optional<QString> &name) {
    if (!name) return std::nullopt;
    return text::trim(*name);
}

bool isEmptyOrAbsent(const std::optional<QString> &value) {
    return !value || value->isEmpty();
}

// What every import takes over from its caller unchanged.
template <typename Course, typename Options>
void takeCallerOptions(Course &course, const Options &options, ImportProgress onProgress) {
    course.descriptor.rememberOnDevice = options.rememberOnDevice;
    course.onProgress = std::move(onProgress);
    course.openHomeOnSuccess = options.openHomeOnSuccess;
    course.silentBackground = options.silentBackground;
}

// Expects a name that is already trimmed, since only emptiness is tested. "Home" stays "Home"; an
// absent or empty name gives the host summary in brackets after "Xtream".
QString xtreamSourceName(const std::optional<QString> &trimmed, const XtreamCredentials &credentials) {
    if (!isEmptyOrAbsent(trimmed)) return *trimmed;
    return QStringLiteral("Xtream (") + credentials.serverHostSummary() + u')';
}

} // namespace

// Cancels the details, cast photo, guide and catalog sync work before the new token is drawn, so
// that it does not run on beside the import. Once beginNext has returned, the token of an earlier
// import is no longer the current one, which is what the checks for a superseded import compare.
std::shared_ptr<OperationToken> PlayerController::_beginImportOperation() {
    m_movieDetailsTracker.cancelCurrent();
    m_seriesDetailsTracker.cancelCurrent();
    m_castPhotoTracker.cancelCurrent();
    m_channelEpgTracker.cancelCurrent();
    m_catalogSyncTracker.cancelCurrent();
    m_isSyncingCatalogFromServer = false;
    m_catalogSyncMessage.reset();
    // Whatever begins now replaces the restore that could not read its files; a new restore finds out again.
    m_restoreFailure.reset();
    _dropGuideCacheRead();
    return m_importTracker.beginNext();
}

// Also called for progress texts relayed during a load, so each of those signals a change.
// Clearing the error fields keeps an old error from standing beside the new loading text.
void PlayerController::_setPlaylistLoading(ImportPhase phase, QString message) {
    m_importPhase = phase;
    m_isPlaylistLoading = true;
    m_playlistLoadingMessage = std::move(message);
    m_playlistErrorTitle.reset();
    m_playlistErrorMessage.reset();
    m_playlistErrorSourceName.reset();
    emit changed();
}

// An absent sourceName means that the error concerns the catalogue shown, or that none is shown. A
// present one, even if empty, marks the import of another source.
void PlayerController::_setPlaylistError(QString title, QString message, std::optional<QString> sourceName) {
    m_importPhase = ImportPhase::failed;
    m_isPlaylistLoading = false;
    m_playlistLoadingMessage.reset();
    m_playlistErrorTitle = std::move(title);
    m_playlistErrorMessage = std::move(message);
    m_playlistErrorSourceName = std::move(sourceName);
    emit changed();
}

// With no catalogue the full error is set, silent or not. A failure of the shown source sets the
// banner error, and the full error as well unless the refresh was silent. A failure of another
// source sets the full error with that source's name, even for a silent import.
void PlayerController::_handleImportOrRefreshFailure(QString title, QString message, bool silentBackground,
                                                     const ImportOutcome &outcome) {
    m_isBackgroundRefreshing = false;
    // Another source's failed import is no refresh of the catalogue shown: its error names that source and
    // leaves the shown one's state alone.
    const bool ofShown = !m_playlist || outcome.ofShownSource;
    // Copied, not moved, as the full error below may need the message too.
    if (m_playlist && ofShown) m_backgroundRefreshError = message;
    if (!silentBackground || !m_playlist || !ofShown) {
        std::optional<QString> otherSource;
        // An unknown name becomes an empty string, so that the error still differs from one of the
        // shown source.
        if (!ofShown) otherSource = outcome.sourceName.value_or(QString());
        _setPlaylistError(std::move(title), std::move(message), std::move(otherSource));
        return;
    }
    // A quiet refresh failed while a catalogue shows: it stays, and only the banner tells.
    m_importPhase = ImportPhase::ready;
    m_isPlaylistLoading = false;
    m_playlistLoadingMessage.reset();
    emit changed();
}

// Address and source id make up one offer and are dropped together. The entry points call this
// first, so that an offer from an earlier failure does not outlast the start of a new import.
void PlayerController::_clearPendingM3uFallback() {
    m_pendingM3uFallbackUrl.reset();
    m_pendingM3uFallbackSourceId.reset();
}

// With no current token at all the import was canceled but not replaced, so the answer is false.
// That is how a plain cancel is told from a newer import.
bool PlayerController::_isSupersededByNewerImport(const std::shared_ptr<OperationToken> &token) const {
    const std::shared_ptr<OperationToken> &current = m_importTracker.current();
    return current && current != token;
}

// A newer import may have set the flag for itself; clearing it then would hide that refresh.
void PlayerController::_endBackgroundRefreshUnlessSuperseded(const std::shared_ptr<OperationToken> &token) {
    if (!_isSupersededByNewerImport(token)) m_isBackgroundRefreshing = false;
}

void PlayerController::cancelPlaylistLoad() {
    m_importTracker.cancelCurrent();
    // Read again: the cancellation may already have run the import's own ending.
    m_isBackgroundRefreshing = false;
    // The ending of a canceled import resets only the background flag, so a visible loading state
    // has to be ended here.
    if (!m_isPlaylistLoading) return;
    m_isPlaylistLoading = false;
    m_playlistLoadingMessage.reset();
    m_importPhase = m_playlist ? ImportPhase::ready : ImportPhase::idle;
    emit changed();
}

// Returns without a signal when there is nothing to clear. The fallback offer goes together with
// the error that announced it.
void PlayerController::clearPlaylistError() {
    if (!m_playlistErrorTitle && !m_playlistErrorMessage && !m_backgroundRefreshError) return;
    m_playlistErrorTitle.reset();
    m_playlistErrorMessage.reset();
    m_playlistErrorSourceName.reset();
    m_backgroundRefreshError.reset();
    _clearPendingM3uFallback();
    if (!m_isPlaylistLoading) m_importPhase = m_playlist ? ImportPhase::ready : ImportPhase::idle;
    emit changed();
}

QCoro::Task<bool> PlayerController::retryLastImport() {
    // The pending descriptor is that of the last import tried, whether it succeeded or not; the
    // active one serves when none is pending. This is a copy, as the run ahead overwrites the
    // member.
    std::optional<ImportSourceDescriptor> descriptor = m_pendingSourceDescriptor;
    if (!descriptor) descriptor = m_activeSourceDescriptor;
    if (!descriptor) co_return false;
    co_return co_await _executeSourceDescriptor(std::move(*descriptor), m_isHomeOpen, false);
}

// Replays a descriptor through the entry point of its kind. The existing source id is passed on,
// so that the same source is refreshed instead of a second one being created. Missing credentials,
// URL or path are passed as empty values.
QCoro::Task<bool> PlayerController::_executeSourceDescriptor(ImportSourceDescriptor descriptor, bool openHomeOnSuccess,
                                                             bool silentBackground) {
    switch (descriptor.kind) {
    case ImportSourceKind::xtream: {
        XtreamConnectOptions options{.existingSourceId = descriptor.existingSourceId,
                                     .openHomeOnSuccess = openHomeOnSuccess,
                                     .playlistName = descriptor.playlistName,
                                     .rememberOnDevice = descriptor.rememberOnDevice,
                                     .silentBackground = silentBackground,
                                     .wasAutoDetectedXtream = descriptor.wasAutoDetectedXtream};
        const XtreamConnectResult result =
            co_await connectXtreamCodes(descriptor.credentials.value_or(XtreamCredentials{}), std::move(options));
        co_return result.success;
    }
    case ImportSourceKind::remoteUrl: {
        // No guide address: the saved one stays.
        UrlImportOptions options{.existingSourceId = descriptor.existingSourceId,
                                 .openHomeOnSuccess = openHomeOnSuccess,
                                 .playlistName = descriptor.playlistName,
                                 .rememberOnDevice = descriptor.rememberOnDevice,
                                 .silentBackground = silentBackground};
        co_return co_await loadPlaylistFromUrl(descriptor.url.value_or(QString()), std::move(options));
    }
    case ImportSourceKind::localFile: {
        FileImportOptions options{.existingSourceId = descriptor.existingSourceId,
                                  .openHomeOnSuccess = openHomeOnSuccess,
                                  .playlistName = descriptor.playlistName,
                                  .rememberOnDevice = descriptor.rememberOnDevice,
                                  .silentBackground = silentBackground};
        co_return co_await loadPlaylistFromFile(descriptor.filePath.value_or(QString()), std::move(options));
    }
    }
    co_return false;
}

// ------------------------------------------------------------------------------------------- entry points

QCoro::Task<bool> PlayerController::loadPlaylistFromUrl(QString url, UrlImportOptions options) {
    // The controller may be destroyed while the load is awaited; this is tested before a member is
    // touched again.
    const std::weak_ptr<bool> alive = m_alive;
    _clearPendingM3uFallback();
    options.playlistName = trimmedName(options.playlistName);
    // The M3U fallback calls this method again with detection switched off; otherwise the same URL
    // would be detected once more and the two would loop.
    if (options.allowXtreamAutoDetect) {
        if (std::optional<ExtractedXtreamFromUrl> extraction = tryExtractXtreamFromM3uUrl(url))
            co_return co_await _importAutoDetectedXtreamFromM3uUrl(std::move(url), std::move(*extraction),
                                                                   std::move(options));
    }

    ImportCourse course;
    course.descriptor.kind = ImportSourceKind::remoteUrl;
    course.descriptor.existingSourceId = _importSourceId(options.existingSourceId, _findExistingSourceIdForUrl(url));
    course.descriptor.playlistName = options.playlistName;
    course.descriptor.url = std::move(url);
    takeCallerOptions(course, options, std::move(options.onProgress));
    course.xmltvUrl = std::move(options.xmltvUrl);
    const ImportOutcome outcome = co_await _runImportCourse(std::move(course));
    if (alive.expired()) co_return false;
    co_return _playlistImportResult(outcome, QStringLiteral("Remote Playlist Failed"), options.silentBackground);
}

QCoro::Task<bool> PlayerController::loadPlaylistFromFile(QString path, FileImportOptions options) {
    const std::weak_ptr<bool> alive = m_alive;
    _clearPendingM3uFallback();
    ImportCourse course;
    course.descriptor.kind = ImportSourceKind::localFile;
    course.descriptor.existingSourceId = _importSourceId(options.existingSourceId, _findExistingSourceIdForFile(path));
    course.descriptor.playlistName = trimmedName(options.playlistName);
    course.descriptor.filePath = std::move(path);
    takeCallerOptions(course, options, std::move(options.onProgress));
    course.xmltvUrl = std::move(options.xmltvUrl);
    const ImportOutcome outcome = co_await _runImportCourse(std::move(course));
    if (alive.expired()) co_return false;
    co_return _playlistImportResult(outcome, QStringLiteral("Playlist Import Error"), options.silentBackground);
}

// Unlike the playlist loads, which answer with a bool, this hands its caller a title and a message
// when the connection is canceled, superseded or failed.
QCoro::Task<XtreamConnectResult> PlayerController::connectXtreamCodes(XtreamCredentials credentials,
                                                                      XtreamConnectOptions options) {
    const std::weak_ptr<bool> alive = m_alive;
    _clearPendingM3uFallback();
    ImportCourse course;
    course.descriptor.kind = ImportSourceKind::xtream;
    // Id and name are both worked out from the credentials, so this comes before the move below.
    course.descriptor.existingSourceId =
        _importSourceId(options.existingSourceId, _findExistingSourceIdForXtream(credentials));
    course.descriptor.playlistName = xtreamSourceName(trimmedName(options.playlistName), credentials);
    course.descriptor.wasAutoDetectedXtream = options.wasAutoDetectedXtream;
    course.descriptor.credentials = std::move(credentials);
    takeCallerOptions(course, options, std::move(options.onPhaseProgress));
    const ImportOutcome outcome = co_await _runImportCourse(std::move(course));
    if (alive.expired()) co_return XtreamConnectResult{false, kCanceledTitle, kSupersededMessage};

    switch (outcome.end) {
    case ImportOutcome::End::applied: co_return XtreamConnectResult{true, std::nullopt, std::nullopt};
    case ImportOutcome::End::canceled:
        m_isBackgroundRefreshing = false;
        co_return XtreamConnectResult{false, kCanceledTitle, kCanceledMessage};
    case ImportOutcome::End::stale:
        _endBackgroundRefreshUnlessSuperseded(outcome.token);
        co_return XtreamConnectResult{false, kCanceledTitle, kSupersededMessage};
    case ImportOutcome::End::failed: break;
    }
    // A superseded connect still tells its caller what went wrong; only the error state is left alone.
    const ShownFailure shown =
        describeFailure<XtreamException>(outcome.failure, QStringLiteral("Xtream Connection Failed"));
    if (outcome.tokenCurrent)
        _handleImportOrRefreshFailure(shown.title, shown.message, options.silentBackground, outcome);
    co_return XtreamConnectResult{false, shown.title, shown.message};
}

// Tries the account found in a playlist URL. If that fails while the import is still current, it
// either loads the same URL as a plain M3U playlist or stores that as an offer and reports the
// error.
QCoro::Task<bool> PlayerController::_importAutoDetectedXtreamFromM3uUrl(QString url, ExtractedXtreamFromUrl extraction,
                                                                        UrlImportOptions options) {
    const std::weak_ptr<bool> alive = m_alive;
    XtreamCredentials credentials = extraction.toCredentials();
    const QString name = xtreamSourceName(options.playlistName, credentials);
    ImportCourse course;
    course.descriptor.kind = ImportSourceKind::xtream;
    course.descriptor.existingSourceId =
        _importSourceId(options.existingSourceId, _findExistingSourceIdForXtream(credentials));
    course.descriptor.playlistName = name;
    course.descriptor.wasAutoDetectedXtream = true;
    course.descriptor.credentials = std::move(credentials);
    // The callback is copied here because the plain M3U fallback may still need it.
    takeCallerOptions(course, options, options.onProgress);
    course.autoDetectedFrom = url;
    const ImportOutcome outcome = co_await _runImportCourse(std::move(course));
    if (alive.expired()) co_return false;

    switch (outcome.end) {
    case ImportOutcome::End::applied: co_return true;
    case ImportOutcome::End::canceled: m_isBackgroundRefreshing = false; co_return false;
    case ImportOutcome::End::stale: co_return false;
    case ImportOutcome::End::failed: break;
    }
    // A newer import has taken over, so there is neither a fallback nor an error.
    if (!outcome.tokenCurrent) co_return false;

    // Once the source was switched its catalogue shows, so the failure is reported over it instead.
    if (options.fallbackToM3uOnXtreamFailure && !outcome.sourceSwitched) {
        // The fallback keeps the name worked out for the account, so without a given name the M3U
        // source is also called "Xtream" with the host summary in brackets.
        UrlImportOptions plain{.allowXtreamAutoDetect = false,
                               .existingSourceId = options.existingSourceId,
                               .onProgress = std::move(options.onProgress),
                               .openHomeOnSuccess = options.openHomeOnSuccess,
                               .playlistName = name,
                               .rememberOnDevice = options.rememberOnDevice,
                               .silentBackground = options.silentBackground};
        co_return co_await loadPlaylistFromUrl(std::move(url), std::move(plain));
    }
    const ShownFailure reason = describeFailure<XtreamException>(outcome.failure, QString());
    // The offer is stored before the failure is reported, because the report signals a change and
    // listeners should find both in place.
    m_pendingM3uFallbackUrl = std::move(url);
    m_pendingM3uFallbackSourceId = options.existingSourceId;
    _handleImportOrRefreshFailure(
        QStringLiteral("Xtream API Validation Failed"),
        QStringLiteral("Xtream account detected in get.php URL, but player_api.php validation failed (") +
            reason.message + QStringLiteral("). You can import this URL as a standard M3U playlist instead."),
        options.silentBackground, outcome);
    co_return false;
}

// A given id wins, then one found among the saved sources, so that importing the same source again
// updates it. A new id is generated only when both are absent.
QString PlayerController::_importSourceId(const std::optional<QString> &given,
                                          const std::optional<QString> &saved) const {
    if (given) return *given;
    if (saved) return *saved;
    return SavedSourceRecord::generateSourceId(*m_clock);
}

// An applied import alone counts as success. An error is shown only while the token is current,
// and a stale outcome leaves the shared state to the newer import.
bool PlayerController::_playlistImportResult(const ImportOutcome &outcome, const QString &otherFailureTitle,
                                             bool silentBackground) {
    switch (outcome.end) {
    case ImportOutcome::End::applied: return true;
    case ImportOutcome::End::canceled: m_isBackgroundRefreshing = false; return false;
    case ImportOutcome::End::stale: return false;
    case ImportOutcome::End::failed: break;
    }
    if (outcome.tokenCurrent) {
        ShownFailure shown = describeFailure<PlaylistLoadException>(outcome.failure, otherFailureTitle);
        _handleImportOrRefreshFailure(std::move(shown.title), std::move(shown.message), silentBackground, outcome);
    }
    return false;
}

// The address is trimmed before it is validated, so blanks around it do not get it rejected. An
// absent or invalid address gives no value, and then none is saved from the document.
std::optional<QString> PlayerController::_acceptedDetectedXmltvUrl(const PlaylistDocument &document) {
    if (!document.detectedXmltvUrl()) return std::nullopt;
    QString address = text::trim(*document.detectedXmltvUrl());
    if (!UrlSanitizer::validateHttpUrl(address).isValid) return std::nullopt;
    return address;
}

} // namespace nimbral
