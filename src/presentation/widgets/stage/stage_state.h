/*
 * Defines four value types that carry the stage's state from the view model to QML, which reads
 * their fields as properties. On each publish the view model builds new values and compares them
 * with the ones it holds. Only a difference replaces a held value and emits that group's signal.
 * The defaulted equality operators do this comparison, so a field added here takes part in change
 * detection without further code. Keeping the position apart spares bindings on the slower groups
 * from running on each tick.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace nimbral {

// The stage's state in groups that change together, each with one change signal on the view model.

// What is shown and what can be done.
struct StageFlags {
    // A gadget has properties but no signals of its own, so the object holding the value must
    // announce changes. Each MEMBER entry names a public field below, and the two must be renamed
    // together.
    Q_GADGET
    QML_VALUE_TYPE(stageFlags)
    Q_PROPERTY(int status MEMBER status)
    Q_PROPERTY(bool hasActiveChannel MEMBER hasActiveChannel)
    Q_PROPERTY(bool activelyPlaying MEMBER activelyPlaying)
    Q_PROPERTY(bool controlsShown MEMBER controlsShown)
    Q_PROPERTY(bool upNextShown MEMBER upNextShown)
    Q_PROPERTY(bool countdownShown MEMBER countdownShown)
    Q_PROPERTY(bool onDemandPlayback MEMBER onDemandPlayback)
    Q_PROPERTY(bool liveStripShown MEMBER liveStripShown)
    Q_PROPERTY(bool topBannerShown MEMBER topBannerShown)
    Q_PROPERTY(bool subtitlesActive MEMBER subtitlesActive)
    Q_PROPERTY(bool cursorHidden MEMBER cursorHidden)
    Q_PROPERTY(bool hasPlaylist MEMBER hasPlaylist)
    Q_PROPERTY(bool canSwitchChannels MEMBER canSwitchChannels)
    Q_PROPERTY(bool autoRetryEnabled MEMBER autoRetryEnabled)
    Q_PROPERTY(bool isTheaterMode MEMBER isTheaterMode)
    Q_PROPERTY(bool isFullscreen MEMBER isFullscreen)
    Q_PROPERTY(bool isDesktopPipMode MEMBER isDesktopPipMode)
    Q_PROPERTY(bool isTopMenuOpen MEMBER isTopMenuOpen)
    Q_PROPERTY(bool hasBackToLibrary MEMBER hasBackToLibrary)
    Q_PROPERTY(bool hasPlayNextEpisode MEMBER hasPlayNextEpisode)
    Q_PROPERTY(bool isUpNextPromptVisible MEMBER isUpNextPromptVisible)
    Q_PROPERTY(bool hasOpenGuide MEMBER hasOpenGuide)
    Q_PROPERTY(bool canMakePipSmaller MEMBER canMakePipSmaller)
    Q_PROPERTY(bool canMakePipLarger MEMBER canMakePipLarger)

public:
    int status = 0; // PlaybackStatus
    bool hasActiveChannel = false;
    // Needs both the playing status and an active channel; buffering, paused and retrying count as
    // not playing.
    bool activelyPlaying = false;
    bool controlsShown = true;
    // Excludes countdownShown: this one needs the countdown seconds to be absent, the other needs
    // them present. Both also need hasPlayNextEpisode.
    bool upNextShown = false;
    bool countdownShown = false;
    // True for a channel that is not live. A live channel with a way back to the library sets
    // neither this nor liveStripShown.
    bool onDemandPlayback = false;
    bool liveStripShown = false;
    bool topBannerShown = false;
    bool subtitlesActive = false;
    bool cursorHidden = false;
    bool hasPlaylist = false;
    bool canSwitchChannels = false;
    bool autoRetryEnabled = true;
    bool isTheaterMode = false;
    bool isFullscreen = false;
    bool isDesktopPipMode = false;
    bool isTopMenuOpen = false;
    bool hasBackToLibrary = false;
    bool hasPlayNextEpisode = false;
    // The prompt as requested; upNextShown adds further conditions, so this can be true while the
    // card stays hidden, for instance during a countdown.
    bool isUpNextPromptVisible = false;
    bool hasOpenGuide = false;
    bool canMakePipSmaller = false;
    bool canMakePipLarger = false;

    bool operator==(const StageFlags &) const = default;
};

// Labels and the programme and next-episode facts the overlays show. Times are milliseconds since the epoch,
// 0 when there is no programme.
struct StageTexts {
    Q_GADGET
    QML_VALUE_TYPE(stageTexts)
    Q_PROPERTY(QString backToLibraryLabel MEMBER backToLibraryLabel)
    Q_PROPERTY(QString nextEpisodeLabel MEMBER nextEpisodeLabel)
    Q_PROPERTY(QString nextEpisodeThumbnailUrl MEMBER nextEpisodeThumbnailUrl)
    Q_PROPERTY(int nextEpisodeCountdownSeconds MEMBER nextEpisodeCountdownSeconds)
    Q_PROPERTY(bool hasNowProgram MEMBER hasNowProgram)
    Q_PROPERTY(QString nowProgramTitle MEMBER nowProgramTitle)
    Q_PROPERTY(qint64 nowProgramStartMs MEMBER nowProgramStartMs)
    Q_PROPERTY(qint64 nowProgramEndMs MEMBER nowProgramEndMs)
    Q_PROPERTY(bool hasNextProgram MEMBER hasNextProgram)
    Q_PROPERTY(QString nextProgramTitle MEMBER nextProgramTitle)
    Q_PROPERTY(qint64 nextProgramStartMs MEMBER nextProgramStartMs)
    Q_PROPERTY(qint64 nextProgramEndMs MEMBER nextProgramEndMs)

public:
    QString backToLibraryLabel;
    QString nextEpisodeLabel;
    QString nextEpisodeThumbnailUrl;
    // A value of 0 still counts as a countdown, because countdownShown tests whether the seconds
    // are present and not how many are left.
    int nextEpisodeCountdownSeconds = -1; // -1: no countdown runs
    bool hasNowProgram = false;
    QString nowProgramTitle;
    // Start and end have meaning only while hasNowProgram is true, as 0 is also a valid point in
    // time.
    qint64 nowProgramStartMs = 0;
    qint64 nowProgramEndMs = 0;
    bool hasNextProgram = false;
    QString nextProgramTitle;
    qint64 nextProgramStartMs = 0;
    qint64 nextProgramEndMs = 0;

    bool operator==(const StageTexts &) const = default;
};

// Stage size, text scale and what the overlay geometry gives for them.
struct StageLayout {
    Q_GADGET
    QML_VALUE_TYPE(stageLayout)
    Q_PROPERTY(double stageWidth MEMBER stageWidth)
    Q_PROPERTY(double stageHeight MEMBER stageHeight)
    Q_PROPERTY(double textScale MEMBER textScale)
    Q_PROPERTY(double subtitleFontSize MEMBER subtitleFontSize)
    Q_PROPERTY(double subtitleClearance MEMBER subtitleClearance)
    Q_PROPERTY(double transportBarEstimate MEMBER transportBarEstimate)
    Q_PROPERTY(double bottomOffset MEMBER bottomOffset)
    Q_PROPERTY(bool cardsCompact MEMBER cardsCompact)

public:
    double stageWidth = 1280;
    double stageHeight = 720;
    double textScale = 1;
    double subtitleFontSize = 24;
    // May differ slightly from what subtitleFontSize would give, since the view model keeps the
    // held clearance when the change is too small to move the cards.
    double subtitleClearance = 62.4;
    double transportBarEstimate = 0;
    double bottomOffset = 0;
    bool cardsCompact = false;

    // Compares doubles exactly, so even a tiny difference in one field announces the whole layout.
    bool operator==(const StageLayout &) const = default;
};

// Values that move with every position tick, published at most every 100 ms; volume and mute pass at once.
struct StagePosition {
    Q_GADGET
    QML_VALUE_TYPE(stagePosition)
    Q_PROPERTY(qint64 positionMs MEMBER positionMs)
    Q_PROPERTY(qint64 durationMs MEMBER durationMs)
    Q_PROPERTY(qint64 bufferMs MEMBER bufferMs)
    Q_PROPERTY(double bufferPercentage MEMBER bufferPercentage)
    Q_PROPERTY(double volume MEMBER volume)
    Q_PROPERTY(bool isMuted MEMBER isMuted)

public:
    qint64 positionMs = 0;
    qint64 durationMs = 0;
    qint64 bufferMs = 0;
    double bufferPercentage = 0;
    double volume = 85;
    bool isMuted = false;

    // Lets a repeated snapshot with unchanged values pass without a signal and without starting
    // the position timer.
    bool operator==(const StagePosition &) const = default;
};

} // namespace nimbral
