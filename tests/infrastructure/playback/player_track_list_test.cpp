#include "infrastructure/playback/player_track_list.h"

#include "support/qstring_print.h"

#include <QVariantMap>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

QVariantMap track(qint64 id, const char *type, const char *lang = nullptr, const char *codec = nullptr) {
    QVariantMap entry{{QStringLiteral("id"), id}, {QStringLiteral("type"), QString::fromLatin1(type)}};
    if (lang) entry.insert(QStringLiteral("lang"), QString::fromLatin1(lang));
    if (codec) entry.insert(QStringLiteral("codec"), QString::fromLatin1(codec));
    if (QString::fromLatin1(type) == QStringLiteral("audio"))
        entry.insert(QStringLiteral("demux-channel-count"), qint64{2});
    return entry;
}

QStringList ids(const QList<MediaTrackInfo> &tracks) {
    QStringList result;
    for (const MediaTrackInfo &t : tracks)
        result.append(t.id());
    return result;
}

TEST(PlayerTrackListTest, ListsAndSelectionsFollowThePlayersTracks) {
    const QVariantList oneAudio{track(1, "video"), track(1, "audio", "eng", "aac")};
    const QVariantList twoAudioTwoSubs{track(1, "video"), track(1, "audio", "eng", "aac"), track(2, "audio", "fre"),
                                       track(1, "sub", "eng", "subrip"), track(2, "sub", "ger")};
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
        {"selection falls back to the first track",
         twoAudioTwoSubs,
         {"9", "auto"},
         {"1", "2"},
         "1",
         {"no", "1", "2"},
         "no"},
        {"listed selections are kept", twoAudioTwoSubs, {"2", "2"}, {"1", "2"}, "2", {"no", "1", "2"}, "2"},
        {"subtitles turned off", twoAudioTwoSubs, {"1", "no"}, {"1", "2"}, "1", {"no", "1", "2"}, "no"},
        {"a subtitle no longer listed means off", oneAudio, {"1", "2"}, {"1"}, "1", {"no"}, "no"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const EngineTrackLists lists = EngineTrackLists::build(PlayerTrackList::fromNode(c.trackList), c.selection);
        EXPECT_EQ(ids(lists.audio), c.audioIds);
        ASSERT_EQ(lists.selectedAudio.has_value(), c.selectedAudio.has_value());
        if (c.selectedAudio) {
            EXPECT_EQ(lists.selectedAudio->id(), *c.selectedAudio);
        }
        EXPECT_EQ(ids(lists.subtitles), c.subtitleIds);
        EXPECT_TRUE(lists.subtitles.first().isDisabled());
        EXPECT_EQ(lists.selectedSubtitle.id(), c.selectedSubtitle);
    }
}

TEST(PlayerTrackListTest, EntriesCarryTheTrackFacts) {
    const EngineTrackLists lists = EngineTrackLists::build(
        PlayerTrackList::fromNode(QVariantList{track(3, "audio", "eng", "aac"), track(4, "sub", "ger", "ass")}), {});
    ASSERT_EQ(lists.audio.size(), 1);
    EXPECT_EQ(lists.audio.first().displayLabel(), QStringLiteral("ENG \u2022 AAC \u2022 2ch"));
    ASSERT_EQ(lists.subtitles.size(), 2);
    EXPECT_EQ(lists.subtitles[0].displayLabel(), QStringLiteral("Disabled (Off)"));
    EXPECT_EQ(lists.subtitles[1].displayLabel(), QStringLiteral("GER \u2022 ASS"));
    EXPECT_FALSE(lists.subtitles[1].channels().has_value());

    const EngineTrackLists empty = EngineTrackLists::build(PlayerTrackList::syntheticOnly(), {});
    EXPECT_EQ(empty.audio.first().displayLabel(), QStringLiteral("Auto Select"));
}

} // namespace
} // namespace nimbral
