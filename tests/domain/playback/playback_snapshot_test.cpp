/*
 * Tests how a playback snapshot is copied with changes and how it names a video resolution. The
 * copy tests start from a snapshot whose fields are all filled, so that a field lost, reset or
 * swapped by copyWith shows up. copyWith takes optional replacements plus clear flags: a field not
 * mentioned keeps its value, and a clear flag beats a replacement in the same call. The label test
 * builds snapshots directly from Fields, with only width and height set.
 */
#include "domain/playback/playback_snapshot.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using std::chrono::seconds;

// Each call makes a new Channel object, so two results differ by pointer even when given the same
// id.
ChannelPtr channel(const char16_t *id) {
    return std::make_shared<const Channel>(Channel::Fields{.id = QString::fromUtf16(id),
                                                           .number = 1,
                                                           .name = u"News"_qs,
                                                           .streamUrl = u"http://127.0.0.1/live.ts"_qs,
                                                           .group = u"Live"_qs});
}

// A snapshot with every field away from its idle value.
PlaybackSnapshot busySnapshot() {
    PlaybackSnapshot::Fields f;
    f.status = PlaybackStatus::playing;
    f.activeChannel = channel(u"a");
    f.sanitizedStreamUrl = u"http://127.0.0.1/live.ts"_qs;
    f.isLiveStream = false;
    f.volume = 40.0;
    f.isMuted = true;
    f.position = seconds(12);
    f.duration = seconds(600);
    f.buffer = seconds(8);
    f.isBuffering = true;
    f.bufferPercentage = 55.5;
    f.videoWidth = 1920;
    f.videoHeight = 1080;
    f.videoCodec = u"h264"_qs;
    f.hwdecConfig = u"auto"_qs;
    f.hwdecMode = u"vaapi"_qs;
    f.pixelFormat = u"nv12"_qs;
    f.sourceFps = 25.0;
    f.decodedFps = 24.9;
    f.displayFps = 60.0;
    // The five counters get different numbers, 3 to 7, so that a copy which mixes up two of them
    // fails the comparison.
    f.droppedFrames = 3;
    f.decoderDroppedFrames = 4;
    f.voDelayedFrames = 5;
    f.mistimedFrames = 6;
    f.bufferingEvents = 7;
    f.audioTracks = {MediaTrackInfo(u"1"_qs, u"English"_qs)};
    f.selectedAudioTrack = MediaTrackInfo(u"1"_qs);
    f.subtitleTracks = {MediaTrackInfo::subtitlesOff(), MediaTrackInfo(u"2"_qs)};
    f.selectedSubtitleTrack = MediaTrackInfo(u"2"_qs);
    f.retryAttempt = 2;
    f.maxRetries = 5;
    f.nextRetryIn = seconds(3);
    f.error = PlaybackError(u"Title"_qs, u"Message"_qs, u"details"_qs, true);
    return PlaybackSnapshot(f);
}

// Compares through the getters one by one, which lets a failure name the field. A field added to
// the snapshot needs a line here and a non-idle value in busySnapshot, or its loss in a copy goes
// unnoticed.
void expectSameFields(const PlaybackSnapshot &a, const PlaybackSnapshot &b) {
    EXPECT_EQ(a.status(), b.status());
    // Shared pointers compare by address: the copy must refer to the same Channel, not an equal
    // one.
    EXPECT_EQ(a.activeChannel(), b.activeChannel());
    EXPECT_EQ(a.sanitizedStreamUrl(), b.sanitizedStreamUrl());
    EXPECT_EQ(a.isLiveStream(), b.isLiveStream());
    EXPECT_EQ(a.volume(), b.volume());
    EXPECT_EQ(a.isMuted(), b.isMuted());
    EXPECT_EQ(a.position(), b.position());
    EXPECT_EQ(a.duration(), b.duration());
    EXPECT_EQ(a.buffer(), b.buffer());
    EXPECT_EQ(a.isBuffering(), b.isBuffering());
    EXPECT_EQ(a.bufferPercentage(), b.bufferPercentage());
    EXPECT_EQ(a.videoWidth(), b.videoWidth());
    EXPECT_EQ(a.videoHeight(), b.videoHeight());
    EXPECT_EQ(a.videoCodec(), b.videoCodec());
    EXPECT_EQ(a.hwdecConfig(), b.hwdecConfig());
    EXPECT_EQ(a.hwdecMode(), b.hwdecMode());
    EXPECT_EQ(a.pixelFormat(), b.pixelFormat());
    EXPECT_EQ(a.sourceFps(), b.sourceFps());
    EXPECT_EQ(a.decodedFps(), b.decodedFps());
    EXPECT_EQ(a.displayFps(), b.displayFps());
    EXPECT_EQ(a.droppedFrames(), b.droppedFrames());
    EXPECT_EQ(a.decoderDroppedFrames(), b.decoderDroppedFrames());
    EXPECT_EQ(a.voDelayedFrames(), b.voDelayedFrames());
    EXPECT_EQ(a.mistimedFrames(), b.mistimedFrames());
    EXPECT_EQ(a.bufferingEvents(), b.bufferingEvents());
    EXPECT_EQ(a.audioTracks(), b.audioTracks());
    EXPECT_EQ(a.selectedAudioTrack(), b.selectedAudioTrack());
    EXPECT_EQ(a.subtitleTracks(), b.subtitleTracks());
    EXPECT_EQ(a.selectedSubtitleTrack(), b.selectedSubtitleTrack());
    EXPECT_EQ(a.retryAttempt(), b.retryAttempt());
    EXPECT_EQ(a.maxRetries(), b.maxRetries());
    EXPECT_EQ(a.nextRetryIn(), b.nextRetryIn());
    // ASSERT leaves this function when only one side has an error, because b.error() is
    // dereferenced below after checking a alone.
    ASSERT_EQ(a.error().has_value(), b.error().has_value());
    if (a.error()) {
        EXPECT_EQ(a.error()->title(), b.error()->title());
        EXPECT_EQ(a.error()->message(), b.error()->message());
        EXPECT_EQ(a.error()->technicalDetails(), b.error()->technicalDetails());
        EXPECT_EQ(a.error()->isRetryable(), b.error()->isRetryable());
    }
}

TEST(PlaybackSnapshotTest, TheIdleSnapshotHoldsTheStartingValues) {
    const PlaybackSnapshot idle;
    EXPECT_EQ(idle.status(), PlaybackStatus::idle);
    EXPECT_EQ(idle.activeChannel(), nullptr);
    EXPECT_TRUE(idle.isLiveStream());
    EXPECT_EQ(idle.volume(), 85.0);
    EXPECT_EQ(idle.maxRetries(), 3);
    EXPECT_FALSE(idle.resolutionLabel().has_value());
}

TEST(PlaybackSnapshotTest, CopyWithoutChangesKeepsEveryField) {
    const PlaybackSnapshot original = busySnapshot();
    expectSameFields(original.copyWith({}), original);
}

TEST(PlaybackSnapshotTest, GivenValuesReplaceTheirFieldsOnly) {
    const PlaybackSnapshot original = busySnapshot();
    const ChannelPtr other = channel(u"b");
    // mistimedFrames 0 and an empty track list are real values, not absent ones: they must replace
    // the original's 6 and its single track.
    const PlaybackSnapshot copy = original.copyWith({.status = PlaybackStatus::paused,
                                                     .activeChannel = other,
                                                     .videoWidth = 1280,
                                                     .mistimedFrames = 0,
                                                     .audioTracks = QList<MediaTrackInfo>{}});
    EXPECT_EQ(copy.status(), PlaybackStatus::paused);
    EXPECT_EQ(copy.activeChannel(), other);
    EXPECT_EQ(copy.videoWidth(), 1280);
    EXPECT_EQ(copy.mistimedFrames(), 0);
    EXPECT_TRUE(copy.audioTracks().isEmpty());
    // Width and height are replaced separately: with only a width given, the height stays 1080.
    EXPECT_EQ(copy.videoHeight(), 1080);
    // Emptying the track list does not touch the selection, so a selected track may be missing
    // from the list.
    EXPECT_EQ(copy.selectedAudioTrack(), original.selectedAudioTrack());
}

TEST(PlaybackSnapshotTest, ClearFlagsWinOverValuesGivenInTheSameCall) {
    // Five fields get both a new value and their clear flag. The result must be empty, holding
    // neither the new value nor the old one from busySnapshot.
    const PlaybackSnapshot copy = busySnapshot().copyWith({
        .activeChannel = channel(u"b"),
        .selectedAudioTrack = MediaTrackInfo(u"9"_qs),
        .selectedSubtitleTrack = MediaTrackInfo(u"8"_qs),
        .nextRetryIn = seconds(1),
        .error = PlaybackError(u"New"_qs, u"New"_qs, std::nullopt, false),
        .clearActiveChannel = true,
        .clearSelectedAudio = true,
        .clearSelectedSubtitle = true,
        .clearNextRetryIn = true,
        .clearError = true,
    });
    EXPECT_EQ(copy.activeChannel(), nullptr);
    EXPECT_FALSE(copy.selectedAudioTrack().has_value());
    EXPECT_FALSE(copy.selectedSubtitleTrack().has_value());
    EXPECT_FALSE(copy.nextRetryIn().has_value());
    EXPECT_FALSE(copy.error().has_value());
    EXPECT_EQ(copy.status(), PlaybackStatus::playing);
}

TEST(PlaybackSnapshotTest, ClearResolutionResetsEveryVideoFact) {
    // One flag clears the whole group, including values passed alongside it: width 640, codec hevc
    // and 10 dropped frames are all discarded.
    const PlaybackSnapshot copy = busySnapshot().copyWith({.videoWidth = 640,
                                                           .videoCodec = u"hevc"_qs,
                                                           .droppedFrames = 10,
                                                           .mistimedFrames = 2,
                                                           .bufferingEvents = 9,
                                                           .clearResolution = true});
    EXPECT_FALSE(copy.videoWidth().has_value());
    EXPECT_FALSE(copy.videoHeight().has_value());
    EXPECT_FALSE(copy.videoCodec().has_value());
    EXPECT_FALSE(copy.hwdecConfig().has_value());
    EXPECT_FALSE(copy.hwdecMode().has_value());
    EXPECT_FALSE(copy.pixelFormat().has_value());
    EXPECT_FALSE(copy.sourceFps().has_value());
    EXPECT_FALSE(copy.decodedFps().has_value());
    EXPECT_FALSE(copy.displayFps().has_value());
    // mistimedFrames is optional and becomes empty, while the counters below go back to 0.
    EXPECT_FALSE(copy.mistimedFrames().has_value());
    EXPECT_EQ(copy.droppedFrames(), 0);
    EXPECT_EQ(copy.decoderDroppedFrames(), 0);
    EXPECT_EQ(copy.voDelayedFrames(), 0);
    EXPECT_EQ(copy.bufferingEvents(), 0);
    // Not a video fact.
    EXPECT_EQ(copy.bufferPercentage(), 55.5);
}

TEST(PlaybackSnapshotTest, ResolutionLabelNamesTheQualityClass) {
    struct Case {
        std::optional<int64_t> width;
        std::optional<int64_t> height;
        const char16_t *expected; // nullptr: none
    };
    // The rows sample the size limits and the order in which classes win. Either side can be
    // enough: 3800×100 is 4K by width, 100×1400 is 1440p by height. 2048×1080 is 1080p, not 2K,
    // since 1080p takes precedence, while 2000×1000 misses it and becomes 2K. 640×360 fits no
    // class and shows the bare size; a zero, negative or missing side gives no label.
    const Case cases[] = {
        {3840, 2160, u"4K UHD (3840×2160)"},
        {3800, 100, u"4K UHD (3800×100)"},
        {2560, 1440, u"1440p QHD (2560×1440)"},
        {100, 1400, u"1440p QHD (100×1400)"},
        {1920, 800, u"1080p FHD (1920×800)"},
        {2048, 1080, u"1080p FHD (2048×1080)"},
        {1280, 534, u"720p HD (1280×534)"},
        {960, 720, u"720p HD (960×720)"},
        {2000, 1000, u"2K HD (2000×1000)"},
        {1900, 1070, u"HD (1900×1070)"},
        {720, 480, u"SD (720×480)"},
        {640, 360, u"640×360"},
        {0, 1080, nullptr},
        {1920, -1, nullptr},
        {1920, std::nullopt, nullptr},
        {std::nullopt, 1080, nullptr},
    };
    for (const Case &c : cases) {
        // -99 marks a missing side in the failure message; no row uses it as a size.
        SCOPED_TRACE(::testing::Message() << c.width.value_or(-99) << "x" << c.height.value_or(-99));
        PlaybackSnapshot::Fields fields;
        fields.videoWidth = c.width;
        fields.videoHeight = c.height;
        const std::optional<QString> label = PlaybackSnapshot(fields).resolutionLabel();
        if (c.expected) {
            // Comparing the optional with a QString also fails when there is no label, so no
            // separate has_value check is needed.
            EXPECT_EQ(label, QString::fromUtf16(c.expected));
        } else {
            EXPECT_FALSE(label.has_value());
        }
    }
}

} // namespace
} // namespace nimbral
