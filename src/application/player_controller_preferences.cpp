/*
 * Loads the stored preferences at launch, applies later changes and writes them back. The launch
 * order matters: preferences come first because the engine takes its settings from them, and the
 * remembered source is announced before the engine starts so that its caches can be read
 * meanwhile. Changes take effect in memory before they are saved, and a failed key-value write is
 * noted without undoing them. The controller may be destroyed while a coroutine is suspended, so
 * those that go on using it hold a weak reference to m_alive and test it after their waits.
 */
#include "application/player_controller.h"
#include "application/preference_keys.h"
#include "core/async/run_detached.h"
#include "core/json/json.h"
#include "core/logging/safe_logger.h"
#include "core/text/number_text.h"
#include "core/text/text.h"
#include "domain/models/parental_control_policy.h"
#include "domain/models/parental_pin.h"
#include "l10n/nimbral_localization.h"

namespace nimbral {

namespace {

// An older preferences file holds the PIN digits; nothing may read them before they become a verifier.
PlaybackPreferences withPinVerifier(const PlaybackPreferences &preferences) {
    // A value without the format of a PIN passes unchanged, so hashing is tied to digits that are
    // still in the store.
    if (!ParentalControlPolicy::isValidPinFormat(preferences.parentalPin())) return preferences;
    PlaybackPreferences::Changes changes;
    changes.parentalPin = ParentalPin::hash(preferences.parentalPin());
    return preferences.copyWith(changes);
}

} // namespace

// Gives activity and secrets a key even when no source is active: they are then filed under the
// default session source.
QString PlayerController::_activeSourceKey() const {
    return m_activeSourceId.value_or(defaultSessionSourceId());
}

const NimbralLanguageOption &PlayerController::currentLanguageOption() const {
    return NimbralLocalization::optionForLocale(uiLocale());
}

// With restoreAndSync false the remembered source is still restored from its caches, but no
// network refresh is started from there and the companion sync is skipped.
QCoro::Task<> PlayerController::initialize(bool restoreAndSync) {
    const std::weak_ptr<bool> alive = m_alive;
    co_await _loadPreferences();
    if (alive.expired()) co_return;
    co_await _announceLaunchRestore();
    if (alive.expired()) co_return;
    try {
        // The acceleration choice reaches the engine before its initialize(), the subtitle size
        // after it.
        co_await m_engine.setHardwareAccelerationEnabled(m_playbackPreferences.hardwareAccelerationEnabled());
        if (alive.expired()) co_return;
        co_await m_engine.initialize();
        if (alive.expired()) co_return;
        co_await m_engine.setSubtitleFontSize(m_playbackPreferences.subtitleFontSize());
        if (alive.expired()) co_return;
    } catch (...) {
        // A failed engine start ends the launch before the restore runs, so the restoring state
        // already shown has to be withdrawn here. The caller still gets the exception.
        if (!alive.expired()) _dropAnnouncedLaunchRestore();
        throw;
    }

    // Shared, so that other code can wait for the same restore through m_pendingLaunchRestore; the
    // local pointer keeps the task alive if the member is replaced.
    const auto restore =
        std::make_shared<const async::SharedTask<void>>(_restoreRememberedSourcesOnLaunch(restoreAndSync));
    m_pendingLaunchRestore = restore;
    co_await restore->wait();
    if (alive.expired()) co_return;
    // Only this launch's own restore is cleared; another one stored during the wait stays.
    if (m_pendingLaunchRestore == restore) m_pendingLaunchRestore.reset();

    co_await _loadLocalCompanionIdentityOnLaunch();
    if (alive.expired() || !restoreAndSync) co_return;
    // Detached, so initialize() finishes without waiting for the sync, whose failure is only
    // logged.
    async::runDetached(async::discardResult(reloadCompanionAndPlaylists(true)), [&logger = m_logger](QString failure) {
        logger.error(QString::fromUtf8(kLogTag), QStringLiteral("Companion sync failed: ") + failure);
    });
}

QCoro::Task<> PlayerController::_loadPreferences() {
    const std::weak_ptr<bool> alive = m_alive;
    try {
        const PlaybackPreferences stored = co_await m_vault->loadPlaybackPreferences();
        if (alive.expired()) co_return;
        // The order counts from here: an exception in one step, such as activity text that is not
        // JSON, skips the steps after it.
        m_playbackPreferences = withPinVerifier(stored);
        _loadUserActivitiesFromPreferences();
        co_await _loadVolumeFromPreferences();
        if (alive.expired()) co_return;
        _loadLanguageAndServerFromPreferences();
    } catch (const std::exception &) {
        // A store that fails or a value that cannot be decoded ends the load; what was applied stays.
    }
}

void PlayerController::_loadUserActivitiesFromPreferences() {
    const std::optional<QString> stored = m_keyValueStore->getString(preference_keys::userActivityBySource);
    if (stored && !text::isBlank(*stored)) {
        const json::ParseResult parsed = json::parse(QStringView(*stored));
        if (!parsed.ok())
            throw KeyValueStoreError(preference_keys::userActivityBySource + QStringLiteral(" is not valid JSON"));
        // A top-level value that is not an object is ignored, as is a member that is not one; the
        // remaining sources still load.
        if (parsed.value.is_object()) {
            for (auto member = parsed.value.begin(); member != parsed.value.end(); ++member) {
                if (!member.value().is_object()) continue;
                const QString sourceId = json::keyText(member.key());
                m_userActivityBySource.insertOrAssign(sourceId, SourceUserActivity::fromJson(member.value(), sourceId));
                // This copy holds no stream addresses or headers; the activity file gives them back.
                m_sourcesWithStrippedStreamDetails.insert(sourceId);
            }
        }
    }

    const QString defaultId = defaultSessionSourceId();
    const std::optional<QStringList> legacyFavorites =
        m_keyValueStore->getStringList(preference_keys::favoriteChannelIds);
    // An old list of favourites is taken over only while the default source has no entry, so it
    // cannot overwrite newer activity. With an entry present, the list is ignored.
    if (legacyFavorites && !m_userActivityBySource.contains(defaultId)) {
        IdSet favorites;
        for (const QString &id : *legacyFavorites)
            favorites.insert(id);
        m_favoriteChannelIds = favorites;
        SourceUserActivity::Fields fields;
        fields.sourceId = defaultId;
        fields.favoriteChannelIds = std::move(favorites);
        m_userActivityBySource.insertOrAssign(defaultId, SourceUserActivity(std::move(fields)));
        // The favourites are already in the member and in the map, so no stored snapshot is
        // applied over them.
        return;
    }
    // Applied from a copy, so the work does not depend on the map entry staying where it is.
    if (const SourceUserActivity *activity = m_userActivityBySource.find(_activeSourceKey()))
        _applyUserActivitySnapshot(SourceUserActivity(*activity));
}

QCoro::Task<> PlayerController::_loadVolumeFromPreferences() {
    const std::optional<double> volume = m_keyValueStore->getNumber(preference_keys::volume);
    // A stored 130 becomes 100 and -5 becomes 0; with nothing stored the engine keeps its own
    // volume.
    if (volume) co_await m_engine.setVolume(num::clamp(*volume, 0.0, 100.0));
}

void PlayerController::_loadLanguageAndServerFromPreferences() {
    const std::optional<QString> serverUrl = m_keyValueStore->getString(preference_keys::xtreamServerUrl);
    if (serverUrl && !serverUrl->isEmpty()) m_lastXtreamServerUrl = serverUrl;

    const std::optional<QString> code =
        NimbralLocalization::normalizeLanguageCode(m_keyValueStore->getString(preference_keys::uiLanguageCode));
    // A code that cannot be normalized leaves the member as it was, and the initial locale is
    // resolved from that and the platform's locales.
    if (code) m_uiLanguageCode = code;
    m_localeNotifier.setValue(NimbralLocalization::resolveInitialUiLocale(m_uiLanguageCode, m_platformLocales));
}

void PlayerController::_writePreference(const std::function<void(KeyValueStore &)> &write) {
    try {
        // Only a KeyValueStoreError is absorbed; any other exception reaches the caller.
        write(*m_keyValueStore);
    } catch (const KeyValueStoreError &failure) {
        // The operation goes on with the value in memory; the next write, or the end of the process, saves it.
        _noteSaveFailed(QString::fromLatin1(kKeyValueSaves), QString::fromUtf8(failure.what()));
    }
}

void PlayerController::_writePreferenceText(const QString &key, const QString &value) {
    // Capturing by reference works because the function is called before _writePreference returns.
    _writePreference([&key, &value](KeyValueStore &store) { store.setString(key, value); });
}

QCoro::Task<bool> PlayerController::updatePlaybackPreferences(PlaybackPreferences preferences) {
    // Checked before anything is touched, so a refused change leaves memory, engine and store as
    // they were. True means the change was accepted; a failed key-value write does not turn it
    // into false.
    if (_refusesParentalPreferenceChange(preferences)) co_return false;
    co_await _applyPlaybackPreferences(std::move(preferences));
    co_return true;
}

QCoro::Task<> PlayerController::_applyPlaybackPreferences(PlaybackPreferences preferences) {
    const std::weak_ptr<bool> alive = m_alive;
    // The engine is told first; the end of the process waits for the saves that follow its replies.
    const async::PendingCount::Ticket underWay = m_changesUnderWay.take(QStringLiteral("the playback settings"));
    // Replaced before the first wait, so a call made meanwhile compares against these values.
    const PlaybackPreferences previous = m_playbackPreferences;
    m_playbackPreferences = preferences;

    if (!preferences.autoPlayNextEpisode()) cancelNextEpisodeCountdown();
    // Switching the option off cancels the running lookup; a new one starts only on the change
    // from off to on, not on every update with the option on.
    if (!preferences.experimentalImdbCastPhotosEnabled())
        m_castPhotoTracker.cancelCurrent();
    else if (!previous.experimentalImdbCastPhotosEnabled())
        _triggerCastPhotoEnrichmentForActiveDetails();

    if (preferences.parentalControlEnabled() != previous.parentalControlEnabled() ||
        preferences.parentalBlockAdultCategories() != previous.parentalBlockAdultCategories()) {
        // Switching the control off also ends the unlocked session, so switching it on again does
        // not start out unlocked.
        if (!preferences.parentalControlEnabled()) m_isParentalSessionUnlocked = false;
        _recomputeAllSections();
    }

    // The engine is told only about values that changed, and each wait may outlive the controller.
    if (preferences.hardwareAccelerationEnabled() != previous.hardwareAccelerationEnabled()) {
        co_await m_engine.setHardwareAccelerationEnabled(preferences.hardwareAccelerationEnabled());
        if (alive.expired()) co_return;
    }
    if (preferences.subtitleFontSize() != previous.subtitleFontSize()) {
        co_await m_engine.setSubtitleFontSize(preferences.subtitleFontSize());
        if (alive.expired()) co_return;
    }

    const bool audioChanged = preferences.preferredAudioLanguage() != previous.preferredAudioLanguage();
    const bool subtitleChanged = preferences.preferredSubtitleLanguage() != previous.preferredSubtitleLanguage() ||
                                 preferences.subtitlesEnabled() != previous.subtitlesEnabled();
    // The two flags are passed separately, so a new audio language alone does not count as a
    // change of subtitles.
    if (audioChanged || subtitleChanged) _applyPreferencesToActiveTracks(audioChanged, subtitleChanged);

    // Views are told before the save, so they do not wait for the store.
    emit changed();
    co_await _savePlaybackPreferences(std::move(preferences));
}

QCoro::Task<> PlayerController::_savePlaybackPreferences(PlaybackPreferences preferences) {
    const std::weak_ptr<bool> alive = m_alive;
    // The vault is written first, and it is where loading reads from. If it throws, the JSON text
    // in the key-value store is not updated.
    co_await m_vault->savePlaybackPreferences(preferences);
    if (alive.expired()) co_return;
    _writePreferenceText(preference_keys::playbackPreferences, QString::fromUtf8(json::dump(preferences.toJson())));
}

QCoro::Task<> PlayerController::setUiLanguage(QString code) {
    const std::optional<QString> normalized = NimbralLocalization::normalizeLanguageCode(code);
    // An unknown code changes nothing; a known one is shown before it is written.
    if (!normalized) co_return;
    m_uiLanguageCode = normalized;
    m_localeNotifier.setValue(QLocale(*normalized));
    emit changed();
    _writePreferenceText(preference_keys::uiLanguageCode, *normalized);
}

void PlayerController::setDiagnosticsEnabled(bool enabled) {
    // Both flags must match before the call is dropped. If the controller says off while the
    // engine still samples, a call with false goes on and switches the engine off.
    if (enabled == m_isDiagnosticsEnabled && enabled == m_engine.diagnosticsSamplingEnabled()) return;
    m_isDiagnosticsEnabled = enabled;
    m_logger.setDebugEnabled(enabled);
    if (!enabled) m_isEpgDiagnosticsExpanded = false;
    m_engine.setDiagnosticsSamplingEnabled(enabled);
    emit changed();
}

} // namespace nimbral
