/*
 * Checks the labels, the "off" entry and the identity of MediaTrackInfo. A label is put together
 * from the title, language, codec and channel count that are known, in a plain form for comparing
 * and an isolated form for showing. Identity is narrower than the label: two tracks are equal when
 * id and off flag agree.
 */
#include "domain/playback/media_track_info.h"

#include "support/qstring_print.h"

#include <QSet>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(MediaTrackInfoTest, DisplayLabelJoinsTheKnownParts) {
    struct Case {
        MediaTrackInfo track;
        const char16_t *expected;
    };
    // Parts are trimmed, language and codec are put in upper case, and blank parts or channel
    // counts of 0 and below are left out. If nothing remains, the id gives the label, as in "Track
    // 4". The off flag overrides everything, so the last row ignores its title and language.
    const Case cases[] = {
        {MediaTrackInfo(u"1"_qs, u" English "_qs, u"eng"_qs, u"aac"_qs, 2), u"English • ENG • AAC • 2ch"},
        {MediaTrackInfo(u"3"_qs), u"Track 3"},
        {MediaTrackInfo(u"4"_qs, u"  "_qs, u"UND"_qs, u""_qs, 0), u"Track 4"},
        // "und" is compared before trimming, so padded it is shown.
        {MediaTrackInfo(u"5"_qs, std::nullopt, u" und "_qs), u"UND"},
        {MediaTrackInfo(u"6"_qs, std::nullopt, u" de "_qs, std::nullopt, 6), u"DE • 6ch"},
        {MediaTrackInfo(u"7"_qs, u"Commentary"_qs, std::nullopt, u" ac3 "_qs, -1), u"Commentary • AC3"},
        {MediaTrackInfo(u"no"_qs, u"Something"_qs, u"eng"_qs, std::nullopt, std::nullopt, true), u"Disabled (Off)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.track.id().toStdString());
        EXPECT_EQ(c.track.displayLabel(), QString::fromUtf16(c.expected));
    }
}

TEST(MediaTrackInfoTest, TheShownLabelIsolatesTheStreamsTitleAndTheComparedOneDoesNot) {
    // The language preference reads words out of displayLabel, so only the shown form carries the isolates.
    const MediaTrackInfo overridden(u"1"_qs, u" \u202Ehsilgne "_qs, u"eng"_qs, u"aac"_qs, 2);
    // The title's right-to-left override is closed by U+202C before the isolate ends, so the
    // language, codec and channel count after it keep their order.
    EXPECT_EQ(overridden.shownLabel(), u"\u2068\u202Ehsilgne\u202C\u2069 • ENG • AAC • 2ch"_qs);
    EXPECT_EQ(overridden.displayLabel(), u"\u202Ehsilgne • ENG • AAC • 2ch"_qs);
    const MediaTrackInfo untitled(u"2"_qs, std::nullopt, u"de"_qs, std::nullopt, 6);
    // Without a title there is no text from the stream to isolate, and the shown label equals the
    // plain one.
    EXPECT_EQ(untitled.shownLabel(), u"DE • 6ch"_qs);
    EXPECT_EQ(MediaTrackInfo::subtitlesOff().shownLabel(), u"Disabled (Off)"_qs);
}

TEST(MediaTrackInfoTest, TheOffEntryIsTheDisabledNoTrack) {
    const MediaTrackInfo off = MediaTrackInfo::subtitlesOff();
    EXPECT_EQ(off.id(), u"no"_qs);
    EXPECT_EQ(off.title(), u"Disabled (Off)"_qs);
    EXPECT_TRUE(off.isDisabled());
    EXPECT_EQ(off.displayLabel(), u"Disabled (Off)"_qs);
}

// Title, language, codec and channels can change for a track without making it another one.
TEST(MediaTrackInfoTest, EqualityAndHashLookAtIdAndOffFlagOnly) {
    const MediaTrackInfo english(u"2"_qs, u"English"_qs, u"eng"_qs, u"aac"_qs, 2);
    const MediaTrackInfo renamed(u"2"_qs, u"Main"_qs, u"ger"_qs, u"ac3"_qs, 6);
    const MediaTrackInfo disabled(u"2"_qs, u"English"_qs, u"eng"_qs, u"aac"_qs, 2, true);

    EXPECT_EQ(english, renamed);
    EXPECT_NE(english, disabled);
    EXPECT_NE(english, MediaTrackInfo(u"3"_qs, u"English"_qs));

    // The set needs hash and equality to agree. english and renamed collapse into one entry, and
    // disabled stays separate because of its flag, which leaves 2 of 3.
    const QSet<MediaTrackInfo> tracks{english, renamed, disabled};
    EXPECT_EQ(tracks.size(), 2);
}

} // namespace
} // namespace nimbral
