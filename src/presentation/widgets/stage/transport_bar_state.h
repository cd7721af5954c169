/*
 * Value types that carry the transport bar's look from C++ to QML, with the functions that fill
 * them. The stage's inputs go through computeTransportBar into a TransportBarState, while
 * computeTransportBarPosition makes a separate TransportBarPosition from position, duration and
 * local time. TransportBarViewModel stores both and compares a new value with the stored one by
 * the defaulted operators here, so a tick of the position need not announce the larger state. Its
 * button methods read the same state to decide whether a press goes through.
 */
#pragma once

#include "core/time/instant.h"
#include "presentation/widgets/stage/stage_inputs.h"
#include "presentation/widgets/stage/stage_state.h"
#include "presentation/widgets/stage/transport_bar_format.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace nimbral {

class AppLocalizations;

// One control of the bar's row. A control that is shown but not enabled carries the tooltip that says why.
struct TransportControl {
    Q_GADGET
    QML_VALUE_TYPE(transportControl)
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(bool enabled MEMBER enabled)
    Q_PROPERTY(QString tooltip MEMBER tooltip)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(int icon MEMBER icon)
    Q_PROPERTY(QColor color MEMBER color)

public:
    // Both flags start false, so a control that is never filled in is hidden and inactive: the
    // view model's _active test needs both.
    bool shown = false;
    bool enabled = false;
    QString tooltip;
    QString label; // empty for icon-only controls
    int icon = 0;  // GlyphItem::Glyph
    QColor color;

    // Compares the tooltip and color too, so a control that differs just in its wording counts as
    // changed. A new member joins the comparison by itself but needs its own Q_PROPERTY line
    // before QML can read it.
    bool operator==(const TransportControl &) const = default;
};

// The bar apart from its position-bound values.
struct TransportBarState {
    // A gadget has no signals, so QML learns of a change through the owning object's stateChanged,
    // which covers the whole struct at once.
    Q_GADGET
    QML_VALUE_TYPE(transportBarState)
    Q_PROPERTY(bool narrow MEMBER narrow)
    Q_PROPERTY(bool medium MEMBER medium)
    Q_PROPERTY(bool compactTracks MEMBER compactTracks)
    Q_PROPERTY(bool wideNextEpisode MEMBER wideNextEpisode)
    Q_PROPERTY(bool onDemand MEMBER onDemand)
    Q_PROPERTY(bool seekEnabled MEMBER seekEnabled)
    Q_PROPERTY(nimbral::TransportControl previousChannel MEMBER previousChannel)
    Q_PROPERTY(nimbral::TransportControl skipBack MEMBER skipBack)
    Q_PROPERTY(nimbral::TransportControl playPause MEMBER playPause)
    Q_PROPERTY(bool playRetries MEMBER playRetries)
    Q_PROPERTY(nimbral::TransportControl nextChannel MEMBER nextChannel)
    Q_PROPERTY(nimbral::TransportControl skipForward MEMBER skipForward)
    Q_PROPERTY(nimbral::TransportControl stop MEMBER stop)
    Q_PROPERTY(nimbral::TransportControl nextEpisode MEMBER nextEpisode)
    Q_PROPERTY(nimbral::TransportControl mute MEMBER mute)
    Q_PROPERTY(bool volumeSliderShown MEMBER volumeSliderShown)
    Q_PROPERTY(double volumeSliderWidth MEMBER volumeSliderWidth)
    Q_PROPERTY(double volumeValue MEMBER volumeValue)
    Q_PROPERTY(bool volumeReadoutShown MEMBER volumeReadoutShown)
    Q_PROPERTY(QString volumeReadout MEMBER volumeReadout)
    Q_PROPERTY(QColor volumeReadoutColor MEMBER volumeReadoutColor)
    Q_PROPERTY(bool timeReadoutShown MEMBER timeReadoutShown)
    Q_PROPERTY(nimbral::TransportControl guide MEMBER guide)
    Q_PROPERTY(nimbral::TransportControl audioTracks MEMBER audioTracks)
    Q_PROPERTY(nimbral::TransportControl subtitleTracks MEMBER subtitleTracks)
    Q_PROPERTY(nimbral::TransportControl pip MEMBER pip)
    Q_PROPERTY(nimbral::TransportControl theater MEMBER theater)
    Q_PROPERTY(nimbral::TransportControl fullscreen MEMBER fullscreen)
    Q_PROPERTY(bool liveStripShown MEMBER liveStripShown)
    Q_PROPERTY(bool hasNowProgram MEMBER hasNowProgram)
    Q_PROPERTY(bool hasNextProgram MEMBER hasNextProgram)
    Q_PROPERTY(QString nowTag MEMBER nowTag)
    Q_PROPERTY(QString nowText MEMBER nowText)
    Q_PROPERTY(QString nextTag MEMBER nextTag)
    Q_PROPERTY(QString nextText MEMBER nextText)
    Q_PROPERTY(QString noProgramText MEMBER noProgramText)
    Q_PROPERTY(bool openGuideLinkShown MEMBER openGuideLinkShown)
    Q_PROPERTY(QString openGuideLabel MEMBER openGuideLabel)

public:
    bool narrow = false;
    bool medium = false;
    bool compactTracks = false;
    bool wideNextEpisode = false;
    bool onDemand = false;
    // The view model forwards a seek when this and onDemand are both true; either one false drops
    // it.
    bool seekEnabled = false;
    TransportControl previousChannel;
    TransportControl skipBack;
    TransportControl playPause;
    // Changes what the press calls, not whether it is allowed: playPause must still be shown and
    // enabled for the retry to run.
    bool playRetries = false; // the play button retries the failed stream
    TransportControl nextChannel;
    TransportControl skipForward;
    TransportControl stop;
    TransportControl nextEpisode;
    TransportControl mute;
    bool volumeSliderShown = false;
    double volumeSliderWidth = 92;
    double volumeValue = 0;
    bool volumeReadoutShown = false;
    QString volumeReadout;
    QColor volumeReadoutColor;
    bool timeReadoutShown = false;
    TransportControl guide;
    TransportControl audioTracks;
    TransportControl subtitleTracks;
    TransportControl pip;
    TransportControl theater;
    TransportControl fullscreen;
    bool liveStripShown = false;
    bool hasNowProgram = false;
    bool hasNextProgram = false;
    QString nowTag;
    QString nowText;
    QString nextTag;
    QString nextText;
    QString noProgramText;
    // Enough by itself to let openGuide() through, even while the guide button is hidden or
    // disabled.
    bool openGuideLinkShown = false;
    QString openGuideLabel;

    // Reaches into the nested controls as well. The doubles are compared exactly, so a tiny change
    // in volumeValue makes a new state, and a NaN would never equal itself and would make setState
    // emit on each call.
    bool operator==(const TransportBarState &) const = default;
};

// Values that move with the playback position and the clock.
struct TransportBarPosition {
    Q_GADGET
    QML_VALUE_TYPE(transportBarPosition)
    Q_PROPERTY(double seekMaximum MEMBER seekMaximum)
    Q_PROPERTY(double seekValue MEMBER seekValue)
    Q_PROPERTY(QString timeReadout MEMBER timeReadout)
    Q_PROPERTY(double nowProgress MEMBER nowProgress)

public:
    // Starts at 1 rather than 0, so the default range from 0 to 1 is not empty before a position
    // is set.
    double seekMaximum = 1;
    double seekValue = 0;
    QString timeReadout;
    double nowProgress = 0;

    bool operator==(const TransportBarPosition &) const = default;
};

struct TransportBarInputs {
    // A borrowed reference: the StageInputs must outlive this struct, which suits building it for
    // a single call. It also rules out assigning one TransportBarInputs to another.
    const StageInputs &stage;
    bool liveStripShown = false;
    double barWidth = 0; // inside the bar's side insets
    double textScale = 1;
};

TransportBarState computeTransportBar(const TransportBarInputs &in, const AppLocalizations &l10n);

// Position and duration as the stage publishes them; the strip's progress at the given local time.
TransportBarPosition computeTransportBarPosition(const StagePosition &position,
                                                 const std::optional<EpgProgram> &nowProgram, const Instant &localNow);

// The mute button: speaker off while muted or at volume 0, loud from 50, amber while muted.
TransportControl muteControlFor(const PlaybackSnapshot &snapshot, const AppLocalizations &l10n);
// 0 while muted, else the volume within 0 to 100.
double volumeSliderValue(const PlaybackSnapshot &snapshot);

// The picture-in-picture button's tooltip in the table's language.
QString pipButtonTooltip(const AppLocalizations &l10n);

} // namespace nimbral
