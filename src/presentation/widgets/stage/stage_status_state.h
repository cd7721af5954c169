#pragma once

#include "domain/playback/playback_snapshot.h"

#include <QColor>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QtQmlIntegration>
#include <optional>

namespace nimbral {

class AppLocalizations;

// What the status layers of the stage read besides the snapshot.
struct StageStatusInputs {
    bool hasPlaylist = false;
    bool canSwitchChannels = false;
    bool autoRetryEnabled = true;
    bool isFullscreen = false;
    bool controlsShown = true;
    bool hasBackToLibrary = false;
    std::optional<QString> backToLibraryLabel;
};

// Every text, colour and control of the idle slate, the opening card, the buffering badge, the error card
// and the top banner, for one snapshot. Empty texts mean "not shown".
class StageStatusState {
    Q_GADGET
    QML_VALUE_TYPE(stageStatusState)

public:
    enum class Layer { None, IdleSlate, Opening, Error };

    // The one full-stage status layer, if any.
    Q_PROPERTY(bool slateShown READ slateShown)
    Q_PROPERTY(bool openingShown READ openingShown)
    Q_PROPERTY(bool errorShown READ errorShown)
    // Idle slate.
    Q_PROPERTY(bool slateHasPlaylist MEMBER slateHasPlaylist)
    Q_PROPERTY(QString slateTitle MEMBER slateTitle)
    Q_PROPERTY(QString slateSubtitle MEMBER slateSubtitle)
    Q_PROPERTY(QString slateHint MEMBER slateHint)
    // Opening card.
    Q_PROPERTY(QString connectingText MEMBER connectingText)
    Q_PROPERTY(QString cancelLabel MEMBER cancelLabel)
    // Buffering badge.
    Q_PROPERTY(bool bufferingShown MEMBER bufferingShown)
    Q_PROPERTY(QString bufferingText MEMBER bufferingText)
    Q_PROPERTY(double bufferingTopInset MEMBER bufferingTopInset)
    // Error card.
    Q_PROPERTY(QString errorTitle MEMBER errorTitle)
    Q_PROPERTY(QString errorMessage MEMBER errorMessage)
    Q_PROPERTY(QString errorDetails MEMBER errorDetails)
    Q_PROPERTY(bool retryCountdownRunning MEMBER retryCountdownRunning)
    Q_PROPERTY(QString retryText MEMBER retryText)
    Q_PROPERTY(QColor retryColor MEMBER retryColor)
    Q_PROPERTY(bool autoRetryEnabled MEMBER autoRetryEnabled)
    Q_PROPERTY(QString retryNowLabel MEMBER retryNowLabel)
    Q_PROPERTY(QString cancelAutoRetryLabel MEMBER cancelAutoRetryLabel)
    Q_PROPERTY(QString nextChannelLabel MEMBER nextChannelLabel)
    Q_PROPERTY(QString dismissLabel MEMBER dismissLabel)
    // Shared by the error card and the banner.
    Q_PROPERTY(QString backLabel MEMBER backLabel)
    // Status pill.
    Q_PROPERTY(QString pillText MEMBER pillText)
    Q_PROPERTY(QColor pillColor MEMBER pillColor)
    // Banner.
    Q_PROPERTY(QString syntheticLabel MEMBER syntheticLabel)
    Q_PROPERTY(QString bannerTitle MEMBER bannerTitle)
    Q_PROPERTY(QString resolutionLabel MEMBER resolutionLabel)
    Q_PROPERTY(QString exitFullscreenTooltip MEMBER exitFullscreenTooltip)

    bool slateShown() const { return layer == Layer::IdleSlate; }
    bool openingShown() const { return layer == Layer::Opening; }
    bool errorShown() const { return layer == Layer::Error; }

    Layer layer = Layer::None;
    bool slateHasPlaylist = false;
    QString slateTitle;
    QString slateSubtitle;
    QString slateHint;
    QString connectingText;
    QString cancelLabel;
    bool bufferingShown = false;
    QString bufferingText;
    double bufferingTopInset = 16;
    QString errorTitle;
    QString errorMessage;
    QString errorDetails;
    bool retryCountdownRunning = false;
    QString retryText;
    QColor retryColor;
    bool autoRetryEnabled = true;
    QString retryNowLabel;
    QString cancelAutoRetryLabel;
    QString nextChannelLabel;
    QString dismissLabel;
    QString backLabel;
    QString pillText;
    QColor pillColor;
    QString syntheticLabel;
    QString bannerTitle;
    QString resolutionLabel;
    QString exitFullscreenTooltip;

    bool operator==(const StageStatusState &) const = default;
};

// The status layers for a snapshot, in the table's language. Data texts (error title and message, the
// back label, the word "Stream") go through the inline translation without call-site variants.
StageStatusState computeStageStatus(const PlaybackSnapshot &snapshot, const StageStatusInputs &inputs,
                                    const AppLocalizations &l10n);

} // namespace nimbral
