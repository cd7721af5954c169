/*
 * Feeds the Playback settings page with two string-keyed maps, fixed texts and current values, and
 * turns its clicks into controller calls. recompute reads the controller into plain inputs, lets
 * computePlaybackPage derive the state and signals only a real change, so it has to run again
 * after the controller changes. Slower actions are coroutines handed to the window's runAction.
 * The parental ones meet in _showPinDialog, which reports no result, so the outcome is read from
 * the controller afterwards.
 */
#include "presentation/dialogs/settings/playback_page_view_model.h"

#include "application/player_controller.h"
#include "l10n/app_localizations.h"
#include "presentation/dialogs/settings/settings_texts.h"
#include "presentation/dialogs/settings/settings_window_view_model.h"

#include <QPointer>

namespace nimbral {

// The texts and state are read from the window at once, so its l10n() and controller() must
// already work when the page is built.
PlaybackPageViewModel::PlaybackPageViewModel(SettingsWindowViewModel &window) : QObject(&window), m_window(window) {
    rebuildTexts();
    recompute();
}

void PlaybackPageViewModel::rebuildTexts() {
    const AppLocalizations &l10n = m_window.l10n();
    const auto text = [&l10n](SettingsText id) { return settingsText(l10n, id); };
    m_texts = {
        {QStringLiteral("title"), l10n.settingsSectionPlayback()},
        {QStringLiteral("subtitle"), text(SettingsText::playbackSubtitle)},
        {QStringLiteral("hwdecTitle"), text(SettingsText::hardwareDecodingTitle)},
        {QStringLiteral("hwdecSubtitle"), text(SettingsText::hardwareDecodingSubtitle)},
        {QStringLiteral("nextEpisodeTitle"), l10n.settingsAutoPlayNextEpisodeTitle()},
        {QStringLiteral("nextEpisodeSubtitle"), text(SettingsText::nextEpisodeSubtitle)},
        {QStringLiteral("recoveryTitle"), text(SettingsText::recoveryTitle)},
        {QStringLiteral("recoverySubtitle"), text(SettingsText::recoverySubtitle)},
        {QStringLiteral("volumeTitle"), text(SettingsText::playerVolume)},
        {QStringLiteral("pipTitle"), text(SettingsText::pipTitle)},
        {QStringLiteral("pipSubtitle"), text(SettingsText::pipSubtitle)},
        {QStringLiteral("pipReset"), text(SettingsText::pipReset)},
        {QStringLiteral("parentalTitle"), text(SettingsText::parentalTitle)},
        {QStringLiteral("parentalSubtitle"), text(SettingsText::parentalSubtitle)},
        {QStringLiteral("adultTitle"), text(SettingsText::adultTitle)},
        {QStringLiteral("adultSubtitle"), text(SettingsText::adultSubtitle)},
        {QStringLiteral("lockNow"), text(SettingsText::lockSessionNow)},
        {QStringLiteral("unlock"), text(SettingsText::unlockSessionWithPin)},
        {QStringLiteral("changePin"), text(SettingsText::changePin)},
    };
    // Emitted after m_texts is filled, because a listener reads texts() again during the signal.
    emit textsChanged();
    // The mute label and the lock count are texts of the state.
    m_computed = false;
    // With m_computed cleared, this emits stateChanged even if the new state compares equal to the
    // old one.
    recompute();
}

void PlaybackPageViewModel::recompute() {
    const PlayerController &controller = m_window.controller();
    const PlaybackPreferences &preferences = controller.playbackPreferences();
    // Held by value, so volume and mute come from the same snapshot.
    const PlaybackSnapshot playback = controller.playback();
    PlaybackPageInputs inputs;
    inputs.hardwareDecoding = preferences.hardwareAccelerationEnabled();
    inputs.autoPlayNextEpisode = preferences.autoPlayNextEpisode();
    inputs.autoRetry = controller.autoRetryEnabled();
    inputs.volume = playback.volume();
    inputs.muted = playback.isMuted();
    inputs.parentalActive = controller.isParentalControlActive();
    inputs.sessionUnlocked = controller.isParentalSessionUnlocked();
    inputs.blockAdult = preferences.parentalBlockAdultCategories();
    inputs.lockedCategoryCount = static_cast<std::size_t>(controller.lockedCategoryKeys().size());
    inputs.hasSavedPipBounds = controller.savedPipLogicalBounds().has_value();
    PlaybackPageState state = computePlaybackPage(inputs, m_window.l10n());
    // Before the first run m_state holds only defaults, which could equal the real state. The flag
    // makes that first run count as a change.
    if (m_computed && state == m_state) return;
    m_computed = true;
    // Stored before the signal, so a listener sees the new values, and a recompute started from a
    // listener finds them equal and stops.
    m_state = std::move(state);
    emit stateChanged();
}

QVariantMap PlaybackPageViewModel::stateMap() const {
    return {
        {QStringLiteral("hardwareDecoding"), m_state.hardwareDecoding},
        {QStringLiteral("autoPlayNextEpisode"), m_state.autoPlayNextEpisode},
        {QStringLiteral("autoRetry"), m_state.autoRetry},
        {QStringLiteral("sliderValue"), m_state.sliderValue},
        {QStringLiteral("volumeText"), m_state.volumeText},
        {QStringLiteral("muted"), m_state.muted},
        {QStringLiteral("muteLabel"), m_state.muteLabel},
        {QStringLiteral("parentalActive"), m_state.parentalActive},
        {QStringLiteral("sessionUnlocked"), m_state.sessionUnlocked},
        {QStringLiteral("blockAdult"), m_state.blockAdult},
        {QStringLiteral("lockCountText"), m_state.lockCountText},
        {QStringLiteral("showsPipCard"), m_state.showsPipCard},
    };
}

// Starts from the controller's current preferences and fills in one field of the changes, so the
// page needs no copy of the other preferences.
void PlaybackPageViewModel::setHardwareDecoding(bool enabled) {
    PlaybackPreferences::Changes changes;
    changes.hardwareAccelerationEnabled = enabled;
    m_window.runAction(m_window.updatePrefs(m_window.controller().playbackPreferences().copyWith(changes)),
                       QStringLiteral("hardware decoding"), true);
}

void PlaybackPageViewModel::setAutoPlayNextEpisode(bool enabled) {
    PlaybackPreferences::Changes changes;
    changes.autoPlayNextEpisode = enabled;
    m_window.runAction(m_window.updatePrefs(m_window.controller().playbackPreferences().copyWith(changes)),
                       QStringLiteral("next episode"), true);
}

void PlaybackPageViewModel::setAutoRetry(bool enabled) {
    m_window.controller().setAutoRetryEnabled(enabled);
}

void PlaybackPageViewModel::toggleMute() {
    m_window.runAction(_toggleMute(), QStringLiteral("mute"), false);
}

QCoro::Task<> PlaybackPageViewModel::_toggleMute() {
    co_await m_window.controller().toggleMute();
}

// The value is passed on without clamping. A QCoro task starts when it is called, so the
// controller gets the volume before runAction receives the task.
void PlaybackPageViewModel::setVolume(double volume) {
    m_window.runAction(_setVolume(volume), QStringLiteral("volume"), false);
}

QCoro::Task<> PlaybackPageViewModel::_setVolume(double volume) {
    co_await m_window.controller().setVolume(volume);
}

void PlaybackPageViewModel::setParentalControl(bool enabled) {
    m_window.runAction(handleToggleParentalControls(enabled), QStringLiteral("parental control"), false);
}

void PlaybackPageViewModel::setBlockAdultCategories(bool block) {
    // The lock is judged by the state last shown. If that was locked, the PIN dialog opens first,
    // even if the session has been unlocked since.
    m_window.runAction(handleBlockAdultCategories(block, !m_state.sessionUnlocked), QStringLiteral("adult blocking"),
                       true);
}

void PlaybackPageViewModel::lockSession() {
    m_window.controller().lockParentalSession();
}

void PlaybackPageViewModel::unlockSession() {
    m_window.runAction(unlockParentalSessionInSettings(), QStringLiteral("parental unlock"), false);
}

void PlaybackPageViewModel::changePin() {
    m_window.runAction(changeParentalPin(), QStringLiteral("parental PIN change"), false);
}

void PlaybackPageViewModel::resetPipPosition() {
    m_window.runAction(_resetPip(), QStringLiteral("PiP position reset"), true);
}

QCoro::Task<> PlaybackPageViewModel::_resetPip() {
    co_await m_window.controller().resetSavedPipWindowBounds();
}

// Writes no setting itself: switching on opens the setup dialog and switching off asks for the
// PIN. The page's parentalActive changes only once the controller reports it.
QCoro::Task<> PlaybackPageViewModel::handleToggleParentalControls(bool enabled) {
    co_await _showPinDialog(
        static_cast<int>(enabled ? ParentalPinDialogMode::setup : ParentalPinDialogMode::verifyToDisable));
}

QCoro::Task<> PlaybackPageViewModel::unlockParentalSessionInSettings() {
    co_await _showPinDialog(static_cast<int>(ParentalPinDialogMode::unlock));
}

QCoro::Task<> PlaybackPageViewModel::changeParentalPin() {
    co_await _showPinDialog(static_cast<int>(ParentalPinDialogMode::change));
}

QCoro::Task<> PlaybackPageViewModel::_showPinDialog(int mode) {
    // A copy: the opener may be a coroutine whose captures must live as long as it runs.
    const auto open = m_window.openers().openParentalPin;
    // Without an opener the task ends quietly and the session stays as it was, so
    // handleBlockAdultCategories then drops a change that needed unlocking.
    if (!open) co_return;
    ParentalPinDialogInputs inputs;
    // The callers in this class pass only cast ParentalPinDialogMode values, so casting back gives
    // a valid mode.
    inputs.mode = static_cast<ParentalPinDialogMode>(mode);
    co_await open(std::move(inputs));
}

QCoro::Task<> PlaybackPageViewModel::handleBlockAdultCategories(bool block, bool lockedAtBuild) {
    // The page can be destroyed while the PIN dialog is open, and the coroutine would still
    // resume.
    const QPointer<PlaybackPageViewModel> self(this);
    PlayerController &controller = m_window.controller();
    if (lockedAtBuild) {
        co_await unlockParentalSessionInSettings();
        // The pointer is tested before anything else. A cancelled dialog shows up only as a
        // session that is still locked, and then the setting is left alone.
        if (!self || !controller.isParentalSessionUnlocked()) co_return;
    }
    co_await controller.setParentalBlockAdultCategories(block);
}

} // namespace nimbral
