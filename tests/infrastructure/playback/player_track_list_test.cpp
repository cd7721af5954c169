/*
 * Checks the way from libmpv's track list to the audio and subtitle lists the engine offers.
 * PlayerTrackList::fromNode reads the node, limits the number of tracks and the length of their
 * texts, and counts what it cut. EngineTrackLists::build then adds the entries that are no real
 * tracks, such as "no" for subtitles off, and settles which entry is selected. In these cases
 * audio follows the caller's selection, then libmpv's mark, then the first track, while subtitles
 * follow the mark. The nodes are built by hand with track() and shown(), so no player has to run.
 */
#include "infrastructure/playback/player_track_list.h"

#include "core/text/display_bound.h"
#include "support/qstring_print.h"

#include <QVariantMap>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

// Builds one entry with the keys libmpv uses in its track list. Ids count separately for each
// type, so a video, an audio and a subtitle track may all have id 1. Language and codec are left
// out when null, as for a file that does not declare them, and audio entries get two channels.
QVariantMap track(qint64 id, const char *type, const char *lang = nullptr, const char *codec = nullptr) {
    QVariantMap entry{{QStringLiteral("id"), id}, {QStringLiteral("type"), QString::fromLatin1(type)}};
    if (lang) entry.insert(QStringLiteral("lang"), QString::fromLatin1(lang));
    if (codec) entry.insert(QStringLiteral("codec"), QString::fromLatin1(codec));
    if (QString::fromLatin1(type) == QStringLiteral("audio"))
        entry.insert(QStringLiteral("demux-channel-count"), qint64{2});
    return entry;
}

// Keeps the list's order, so comparing the result checks the order as well as the members.
QStringList ids(const QList<MediaTrackInfo> &tracks) {
    QStringList result;
    for (const MediaTrackInfo &t : tracks)
        result.append(t.id());
    return result;
}

// Takes the entry by value, so the caller's track stays unmarked.
QVariantMap shown(QVariantMap entry) {
    entry.insert(QStringLiteral("selected"), true);
    return entry;
}

// Selection "9" is not in the list and no track is marked, so audio falls back to "1". In the next
// case audio "2" comes from the selection, but subtitle "2" comes from libmpv's mark alone. The
// last case shows that a listed selection outranks the mark: "1" wins although libmpv still marks
// "2".
TEST(PlayerTrackListTest, ListsAndSelectionsFollowThePlayersTracks) {
    const QVariantList oneAudio{track(1, "video"), track(1, "audio", "eng", "aac")};
    const QVariantList twoAudioTwoSubs{track(1, "video"), track(1, "audio", "eng", "aac"), track(2, "audio", "fre"),
                                       track(1, "sub", "eng", "subrip"), track(2, "sub", "ger")};
    const QVariantList secondSubtitleShown{track(1, "video"), track(1, "audio", "eng", "aac"), track(2, "audio", "fre"),
                                           track(1, "sub", "eng", "subrip"), shown(track(2, "sub", "ger"))};
    const QVariantList secondAudioPlayed{track(1, "video"), track(1, "audio", "eng", "aac"),
                                         shown(track(2, "audio", "fre"))};
    struct Case {
        const char *name;
        QVariant trackList;
        PlayerTrackSelection selection;
        QStringList audioIds;
        std::optional<QString> selectedAudio;
        QStringList subtitleIds;
        QString selectedSubtitle;
    };
    const Case cases[] = {
        {"nothing loaded shows the automatic choice", QVariant(), {}, {"auto"}, "auto", {"no"}, "no"},
        {"one audio track and no subtitles", oneAudio, {}, {"1"}, "1", {"no"}, "no"},
        {"selection falls back to the first track", twoAudioTwoSubs, {"9"}, {"1", "2"}, "1", {"no", "1", "2"}, "no"},
        {"a listed selection is kept", secondSubtitleShown, {"2"}, {"1", "2"}, "2", {"no", "1", "2"}, "2"},
        {"before a selection, the audio libmpv plays", secondAudioPlayed, {}, {"1", "2"}, "2", {"no"}, "no"},
        // Chosen a moment ago; libmpv's report of it is still to come.
        {"a selection before libmpv's mark", secondAudioPlayed, {"1"}, {"1", "2"}, "1", {"no"}, "no"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const EngineTrackLists lists = EngineTrackLists::build(PlayerTrackList::fromNode(c.trackList), c.selection);
        EXPECT_EQ(ids(lists.audio), c.audioIds);
        // Stops here on a mismatch, because the next step reads through the optional.
        ASSERT_EQ(lists.selectedAudio.has_value(), c.selectedAudio.has_value());
        if (c.selectedAudio) {
            EXPECT_EQ(lists.selectedAudio->id(), *c.selectedAudio);
        }
        EXPECT_EQ(ids(lists.subtitles), c.subtitleIds);
        // The off entry comes first in the list even when the file has no subtitles.
        EXPECT_TRUE(lists.subtitles.first().isDisabled());
        EXPECT_EQ(lists.selectedSubtitle.id(), c.selectedSubtitle);
    }
}

// libmpv marks the tracks it shows; a subtitle flagged default is shown before any selection is made.
TEST(PlayerTrackListTest, TheSelectedSubtitleIsTheOneTheTrackListMarksShown) {
    struct Case {
        const char *name;
        QVariantList trackList;
        QString selectedSubtitle;
    };
    const Case cases[] = {
        {"the second subtitle shown", {track(1, "sub", "ger"), shown(track(2, "sub", "eng"))}, "2"},
        {"none shown", {track(1, "sub", "ger"), track(2, "sub", "eng")}, "no"},
        {"a shown audio track is no subtitle", {shown(track(1, "audio")), track(1, "sub", "ger")}, "no"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const EngineTrackLists lists = EngineTrackLists::build(PlayerTrackList::fromNode(c.trackList), {});
        EXPECT_EQ(lists.selectedSubtitle.id(), c.selectedSubtitle);
        // The off entry is the one with id "no", and no real track may read as disabled.
        EXPECT_EQ(lists.selectedSubtitle.isDisabled(), c.selectedSubtitle == QStringLiteral("no"));
    }
}

// A subtitle choice written to libmpv reads at once as libmpv will report it: the chosen track alone shown.
TEST(PlayerTrackListTest, ShowingASubtitleMarksItAloneShown) {
    // Subtitle 1 starts out shown, so each choice has to clear that mark as well as set its own.
    // The marked audio track shares id 1 with it and must not be touched.
    const QVariantList subtitles{shown(track(1, "sub", "ger")), track(2, "sub", "eng"), shown(track(1, "audio"))};
    struct Case {
        const char *shownId;
        QString selectedSubtitle;
    };
    // An id that is not listed, such as "9", and "auto" both leave no subtitle marked. Neither
    // keeps the earlier track shown.
    const Case cases[] = {{"2", "2"}, {"no", "no"}, {"9", "no"}, {"auto", "no"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shownId);
        // Read afresh for each case, since showSubtitle changes the list in place.
        PlayerTrackList tracks = PlayerTrackList::fromNode(subtitles);
        tracks.showSubtitle(QString::fromLatin1(c.shownId));
        EXPECT_EQ(EngineTrackLists::build(tracks, {}).selectedSubtitle.id(), c.selectedSubtitle);
        EXPECT_TRUE(tracks.audio.last().selected); // the audio side is left as libmpv reported it
        // Two reports of the same state compare equal, so libmpv's own report publishes nothing new.
        QVariantList reported = subtitles;
        // Builds the report libmpv would send after the choice: subtitle 1 loses its mark, and
        // subtitle 2 gains one only when it was the track chosen.
        reported[0] = track(1, "sub", "ger");
        if (c.selectedSubtitle == QStringLiteral("2")) reported[1] = shown(track(2, "sub", "eng"));
        EXPECT_EQ(PlayerTrackList::fromNode(reported), tracks);
    }
}

// A disc's 32 tracks of each kind are all listed; a file that declares thousands keeps the first of each kind, and the
// read counts what went for the log.
TEST(PlayerTrackListTest, EachKindKeepsItsFirstTracksUpToTheBound) {
    // Ids run from 1 without gaps, so the id of the last entry kept equals the number kept. That
    // is how the checks below tell that the first tracks stayed and the later ones went.
    const auto tracks = [](int audio, int subtitles) {
        QVariantList list{track(1, "video")};
        for (int i = 1; i <= audio; ++i)
            list << track(i, "audio", "eng");
        for (int i = 1; i <= subtitles; ++i)
            list << track(i, "sub", "eng");
        return list;
    };
    struct Case {
        const char *name;
        QVariantList trackList;
        qsizetype audio;
        qsizetype subtitles;
        QString cuts;
    };
    const Case cases[] = {
        {"a disc", tracks(32, 32), 32, 32, ""},
        {"one past the bound of each kind", tracks(101, 101), 100, 100,
         "kept 100 of 101 audio tracks; kept 100 of 101 subtitle tracks"},
        {"thousands of subtitles", tracks(2, 5000), 2, 100, "kept 100 of 5000 subtitle tracks"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlayerTrackList read = PlayerTrackList::fromNode(c.trackList);
        const EngineTrackLists lists = EngineTrackLists::build(read, {});
        EXPECT_EQ(lists.audio.size(), c.audio);
        // The off entry is not counted against the bound: 101 subtitle tracks give 100 kept and
        // 101 entries.
        EXPECT_EQ(lists.subtitles.size(), c.subtitles + 1) << "behind the off entry";
        EXPECT_EQ(lists.audio.last().id(), QString::number(c.audio));
        EXPECT_EQ(lists.subtitles.last().id(), QString::number(c.subtitles));
        // The summary names only the kinds that lost tracks, and is empty when nothing was cut.
        EXPECT_EQ(read.cuts.summary(), c.cuts);
    }
}

// libmpv names a codec it does not know as the file does: cut like the file's other words, and counted.
TEST(PlayerTrackListTest, AFilesOwnCodecNameIsCutToItsBound) {
    // One mebibyte of a single letter. QByteArray ends its data with a zero byte, so track() can
    // read it as a C string.
    const QByteArray name(1024 * 1024, 'c');
    const PlayerTrackList read = PlayerTrackList::fromNode(
        QVariantList{track(1, "audio", "eng", name.constData()), track(1, "sub", "eng", "ass")});
    const EngineTrackLists lists = EngineTrackLists::build(read, {});
    ASSERT_EQ(lists.audio.size(), 1);
    ASSERT_EQ(lists.subtitles.size(), 2);
    EXPECT_EQ(lists.audio.first().codec(), text::boundForDisplay(QString::fromLatin1(name), text::kShownNameLimit));
    EXPECT_EQ(lists.subtitles.last().codec(), QStringLiteral("ass")) << "a real name reads whole";
    // Only the long name counts as a cut; "ass", "eng" and the other short texts do not.
    EXPECT_EQ(read.cuts.summary(), QStringLiteral("cut 1 text(s) to their length bound"));
}

// The label joins language, codec and channel count with bullets, the first two in capitals. A
// subtitle has no channel count, so its label ends after the codec.
TEST(PlayerTrackListTest, EntriesCarryTheTrackFacts) {
    const EngineTrackLists lists = EngineTrackLists::build(
        PlayerTrackList::fromNode(QVariantList{track(3, "audio", "eng", "aac"), track(4, "sub", "ger", "ass")}), {});
    ASSERT_EQ(lists.audio.size(), 1);
    EXPECT_EQ(lists.audio.first().displayLabel(), QStringLiteral("ENG \u2022 AAC \u2022 2ch"));
    ASSERT_EQ(lists.subtitles.size(), 2);
    EXPECT_EQ(lists.subtitles[0].displayLabel(), QStringLiteral("Disabled (Off)"));
    EXPECT_EQ(lists.subtitles[1].displayLabel(), QStringLiteral("GER \u2022 ASS"));
    EXPECT_FALSE(lists.subtitles[1].channels().has_value());

    // With no file loaded the audio list still has an entry to show, the automatic choice.
    const EngineTrackLists empty = EngineTrackLists::build(PlayerTrackList::syntheticOnly(), {});
    EXPECT_EQ(empty.audio.first().displayLabel(), QStringLiteral("Auto Select"));
}

} // namespace
} // namespace nimbral
