/*
 * Turns libmpv's track list into the lists the snapshot shows, in two steps. fromNode reads the
 * untyped node into player tracks behind the synthetic "auto" and "no" entries, cutting long texts
 * and surplus tracks and noting each cut. EngineTrackLists::build then drops or renames the
 * synthetic entries and works out which audio and subtitle entry is selected. Between the two,
 * showSubtitle can move the subtitle mark ahead of libmpv's own report.
 */
#include "infrastructure/playback/player_track_list.h"

#include "core/text/outside_data_bounds.h"

#include <QVariantMap>

namespace nimbral {

namespace {

const QString kAuto = QStringLiteral("auto");
const QString kNo = QStringLiteral("no");

// A missing key and a value that is not a string both give nullopt; an empty string is still a
// value.
std::optional<QString> textMember(const QVariantMap &entry, const QString &key) {
    const QVariant value = entry.value(key);
    if (!value.isValid() || value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString();
}

// Only the ids are set, so neither entry is marked selected and build never takes one for the
// track being played.
QList<PlayerTrack> synthetic() {
    return {PlayerTrack{kAuto, {}, {}, {}, {}}, PlayerTrack{kNo, {}, {}, {}, {}}};
}

MediaTrackInfo toInfo(const PlayerTrack &track, bool withChannels) {
    return MediaTrackInfo(track.id, track.title, track.language, track.codec,
                          withChannels ? track.channels : std::nullopt, false);
}

} // namespace

PlayerTrackList PlayerTrackList::syntheticOnly() {
    return PlayerTrackList{synthetic(), synthetic(), {}};
}

PlayerTrackList PlayerTrackList::fromNode(const QVariant &trackList) {
    PlayerTrackList result = syntheticOnly();
    // Past the bound tracks are counted, not read.
    std::size_t audioCount = 0;
    std::size_t subtitleCount = 0;
    // A node that is not a list converts to an empty one, so the loop is skipped and the synthetic
    // entries remain.
    for (const QVariant &item : trackList.toList()) {
        const QVariantMap entry = item.toMap();
        const QString type = entry.value(QStringLiteral("type")).toString();
        const QVariant id = entry.value(QStringLiteral("id"));
        // Without a usable id the track could not be selected later, so it is neither listed nor
        // counted.
        if (!id.canConvert<qint64>()) continue;
        const bool audio = type == QStringLiteral("audio");
        if (!audio && type != QStringLiteral("sub")) continue;
        // Each type has its own counter, raised before the test, so tracks past the bound still
        // add to the total reported below.
        if (++(audio ? audioCount : subtitleCount) > text::kKeptPlayerTracks) continue;
        // The title and the language are the file's own words; the codec is libmpv's name for it, which for a
        // codec it does not know is the file's own word too.
        PlayerTrack track{QString::number(id.toLongLong()),
                          textMember(entry, QStringLiteral("title")),
                          textMember(entry, QStringLiteral("lang")),
                          textMember(entry, QStringLiteral("codec")),
                          std::nullopt,
                          entry.value(QStringLiteral("selected")).toBool()};
        result.cuts.bound(track.title, text::kShownNameLimit);
        result.cuts.bound(track.language, text::kShownNameLimit);
        result.cuts.bound(track.codec, text::kShownNameLimit);
        if (audio) {
            const QVariant channels = entry.value(QStringLiteral("demux-channel-count"));
            // Any other type leaves the channel count unset rather than converted.
            if (channels.isValid() && channels.typeId() == QMetaType::LongLong) track.channels = channels.toLongLong();
            result.audio.append(std::move(track));
        } else {
            result.subtitles.append(std::move(track));
        }
    }
    if (audioCount > text::kKeptPlayerTracks)
        result.cuts.droppedMembers(u"audio tracks", text::kKeptPlayerTracks, audioCount);
    if (subtitleCount > text::kKeptPlayerTracks)
        result.cuts.droppedMembers(u"subtitle tracks", text::kKeptPlayerTracks, subtitleCount);
    return result;
}

void PlayerTrackList::showSubtitle(const QString &id) {
    // Every entry is rewritten, so the old mark goes as the new one is set. An id that is not in
    // the list clears all marks, just as "no" does.
    for (PlayerTrack &track : subtitles)
        track.selected = track.id == id && id != kNo && id != kAuto;
}

EngineTrackLists EngineTrackLists::build(const PlayerTrackList &tracks, const PlayerTrackSelection &selection) {
    QList<MediaTrackInfo> audio;
    // With real tracks present the "auto" entry would only duplicate the first of them.
    const bool skipAuto = tracks.audio.size() > 2;
    for (const PlayerTrack &track : tracks.audio) {
        if (track.id == kNo || (track.id == kAuto && skipAuto)) continue;
        PlayerTrack shown = track;
        if (shown.id == kAuto && !shown.title) shown.title = QStringLiteral("Auto Select");
        audio.append(toInfo(shown, true));
    }

    const MediaTrackInfo off = MediaTrackInfo::subtitlesOff();
    QList<MediaTrackInfo> subtitles{off};
    MediaTrackInfo selectedSubtitle = off;
    for (const PlayerTrack &track : tracks.subtitles) {
        if (track.id == kNo || track.id == kAuto) continue;
        subtitles.append(toInfo(track, false));
        // The off entry gives way to the first marked track; later marked ones are then passed
        // over.
        if (track.selected && selectedSubtitle.isDisabled()) selectedSubtitle = subtitles.last();
    }

    // Searches the entries built above, not the player's list, so an id that was left out, such as
    // "no", finds nothing.
    const auto audioEntry = [&audio](const QString &id) -> std::optional<MediaTrackInfo> {
        for (const MediaTrackInfo &entry : audio)
            if (entry.id() == id) return entry;
        return std::nullopt;
    };
    // With entries auto, no, 1 and 2, where 2 is marked and the selection is "auto", this lookup
    // fails because "auto" was skipped; the loop below then picks 2.
    std::optional<MediaTrackInfo> selectedAudio = audioEntry(selection.audioId);
    // Before any selection libmpv plays a track of its own choice, not always the first.
    for (qsizetype i = 0; !selectedAudio && i < tracks.audio.size(); ++i)
        if (tracks.audio[i].selected) selectedAudio = audioEntry(tracks.audio[i].id);
    // Reached when neither the selection nor a mark leads to an entry. With no real tracks the
    // first entry is "Auto Select".
    if (!selectedAudio && !audio.isEmpty()) selectedAudio = audio.first();
    // selectedAudio holds its own copy of the entry, so moving the list away does not affect it.
    return EngineTrackLists{std::move(audio), std::move(selectedAudio), std::move(subtitles), selectedSubtitle};
}

} // namespace nimbral
