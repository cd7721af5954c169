#pragma once

#include "core/text/intake_cuts.h"
#include "domain/playback/media_track_info.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

namespace nimbral {

// One audio or subtitle entry as the player layer lists it.
struct PlayerTrack {
    QString id; // libmpv's track id as decimal text, or the synthetic "auto" and "no"
    std::optional<QString> title;
    std::optional<QString> language;
    std::optional<QString> codec;
    std::optional<int64_t> channels; // audio only
    bool selected = false;           // libmpv shows or plays it now
    friend bool operator==(const PlayerTrack &, const PlayerTrack &) = default;
};

// The audio id last selected through the player; "auto" until a selection is made and after each stop.
// Subtitles need no such record: libmpv shows a track flagged default unasked, and its list marks it.
struct PlayerTrackSelection {
    QString audioId = QStringLiteral("auto");
    friend bool operator==(const PlayerTrackSelection &, const PlayerTrackSelection &) = default;
};

// The audio and subtitle entries of the player layer: per type the synthetic "auto" and "no" entries
// first, then libmpv's tracks of that type in "track-list" order.
struct PlayerTrackList {
    QList<PlayerTrack> audio;
    QList<PlayerTrack> subtitles;
    text::IntakeCuts cuts; // what reading the list cut, for the log

    // What every stop publishes: the synthetic entries only.
    static PlayerTrackList syntheticOnly();
    // From the "track-list" node (a list of maps); unknown shapes give the synthetic entries only. A file's
    // track titles, languages and codecs are cut to kShownNameLimit, and only the first kKeptPlayerTracks audio and
    // subtitle tracks are kept.
    static PlayerTrackList fromNode(const QVariant &trackList);

    // Marks the subtitle `id` as the one shown, and no other ("no": none), as libmpv does on a "sid" write,
    // so the list reads the choice before libmpv's own report of it comes.
    void showSubtitle(const QString &id);

    friend bool operator==(const PlayerTrackList &, const PlayerTrackList &) = default;
};

// The engine's view of a player track list: what the snapshot shows.
struct EngineTrackLists {
    QList<MediaTrackInfo> audio;
    std::optional<MediaTrackInfo> selectedAudio;
    QList<MediaTrackInfo> subtitles; // the "Disabled (Off)" entry first
    MediaTrackInfo selectedSubtitle;

    // Real audio tracks only once there are any ("Auto Select" otherwise); subtitles behind the off
    // entry. The selected audio is the selection's entry, else the one the list marks played, else the
    // first; the selected subtitle is the one the list marks shown, else the off entry.
    static EngineTrackLists build(const PlayerTrackList &tracks, const PlayerTrackSelection &selection);
};

} // namespace nimbral
