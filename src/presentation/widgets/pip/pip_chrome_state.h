/*
 * Declares the value that the picture-in-picture window is drawn from and the inputs it is
 * computed from. computePipChrome turns the inputs into a PipChromeState, which PipChromeViewModel
 * then holds, compares with the next one and consults before some of its commands. As a gadget
 * with member properties, the state is read by QML as one value, so a new field needs both a
 * member and a Q_PROPERTY line to be seen there.
 */
#pragma once

#include "domain/playback/playback_snapshot.h"
#include "presentation/widgets/stage/transport_bar_state.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace nimbral {

// A declaration is enough, as the class is used here by reference alone.
class AppLocalizations;

// The picture-in-picture window's chrome: its compact overlays, the top bar that doubles as the title bar
// and the control bar.
struct PipChromeState {
    Q_GADGET
    QML_VALUE_TYPE(pipChromeState)
    Q_PROPERTY(bool busyShown MEMBER busyShown)
    Q_PROPERTY(bool errorShown MEMBER errorShown)
    Q_PROPERTY(QString errorTitle MEMBER errorTitle)
    Q_PROPERTY(QString retryLabel MEMBER retryLabel)
    Q_PROPERTY(QString pipBadge MEMBER pipBadge)
    Q_PROPERTY(bool liveBadgeShown MEMBER liveBadgeShown)
    Q_PROPERTY(QString liveBadge MEMBER liveBadge)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(nimbral::TransportControl smaller MEMBER smaller)
    Q_PROPERTY(nimbral::TransportControl larger MEMBER larger)
    Q_PROPERTY(nimbral::TransportControl returnToApp MEMBER returnToApp)
    Q_PROPERTY(nimbral::TransportControl close MEMBER close)
    Q_PROPERTY(nimbral::TransportControl playPause MEMBER playPause)
    Q_PROPERTY(bool playRetries MEMBER playRetries)
    Q_PROPERTY(nimbral::TransportControl mute MEMBER mute)
    Q_PROPERTY(double volumeValue MEMBER volumeValue)
    Q_PROPERTY(nimbral::TransportControl bottomRestore MEMBER bottomRestore)

public:
    bool busyShown = false;
    // Also the condition under which PipChromeViewModel::retry does anything.
    bool errorShown = false;
    QString errorTitle;
    QString retryLabel;
    QString pipBadge;
    bool liveBadgeShown = false;
    QString liveBadge;
    QString title; // the channel's name, empty without one
    // The enabled flag of the two step buttons is checked again when the command arrives, not just
    // used for drawing.
    TransportControl smaller;
    TransportControl larger;
    TransportControl returnToApp; // with its label
    TransportControl close;
    TransportControl playPause;
    bool playRetries = false; // the play button retries the failed stream
    TransportControl mute;
    double volumeValue = 0;
    TransportControl bottomRestore;

    // PipChromeViewModel::setState relies on this to skip signals for an unchanged state. Being
    // defaulted, it takes in new members by itself, provided their types can be compared.
    bool operator==(const PipChromeState &) const = default;
};

// The snapshot is held by reference and not copied, so it must outlive this object; build the
// inputs for the call and do not store them.
struct PipChromeInputs {
    const PlaybackSnapshot &snapshot;
    bool canMakePipSmaller = false;
    bool canMakePipLarger = false;
};

PipChromeState computePipChrome(const PipChromeInputs &in, const AppLocalizations &l10n);

} // namespace nimbral
