#pragma once

#include "domain/models/channel.h"
#include "domain/playback/playback_snapshot.h"

#include <QColor>
#include <QString>
#include <QtQmlIntegration>

namespace nimbral {

class AppLocalizations;

// The now-playing banner: the badge and name of the channel, and its three buttons.
struct NowPlayingBannerState {
    Q_GADGET
    QML_VALUE_TYPE(nowPlayingBannerState)
    Q_PROPERTY(bool shown MEMBER shown CONSTANT)
    Q_PROPERTY(QString badge MEMBER badge CONSTANT)
    Q_PROPERTY(QColor dotColor MEMBER dotColor CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString group MEMBER group CONSTANT)
    Q_PROPERTY(QString returnLabel MEMBER returnLabel CONSTANT)
    Q_PROPERTY(bool playPauseShown MEMBER playPauseShown CONSTANT)
    Q_PROPERTY(QString playPauseLabel MEMBER playPauseLabel CONSTANT)
    Q_PROPERTY(int playPauseGlyph MEMBER playPauseGlyph CONSTANT)
    Q_PROPERTY(QString stopLabel MEMBER stopLabel CONSTANT)

public:
    bool shown = false;
    QString badge;
    QColor dotColor;
    QString name;
    QString group; // empty when blank
    QString returnLabel;
    bool playPauseShown = false;
    QString playPauseLabel;
    int playPauseGlyph = 0; // a GlyphItem::Glyph
    QString stopLabel;

    bool operator==(const NowPlayingBannerState &) const = default;
};

// The banner of `channel` (hidden without one) in the state of `snapshot`.
NowPlayingBannerState nowPlayingBannerState(const ChannelPtr &channel, const PlaybackSnapshot &snapshot,
                                            const AppLocalizations &l10n);

} // namespace nimbral
