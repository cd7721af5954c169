/*
 * Checks that overlong track names inside a media file are shortened before they reach snapshots
 * or the log. The fixture has ffmpeg write three texts of a megabyte each into the generated
 * movie, the local server delivers it, and the engine opens it through libmpv. The test then waits
 * for the complete track list and compares the titles, the language, the warning and the line that
 * lists the tracks.
 */
#include "infrastructure/playback/mpv_playback_engine.h"

#include "core/text/display_bound.h"
#include "core/text/outside_data_bounds.h"
#include "infrastructure/playback/mpv_engine_fixture.h"
#include "support/kept_texts.h"
#include "support/run_task.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::kPlaybackLimit;
using testing::makeChannel;
using testing::runTask;
using testing::ScriptedResponse;
using testing::spinUntil;

class MpvPlaybackEngineEventsTest : public testing::MpvEngineFixture {
protected:
    // The subtitled movie again, its first audio track and its first subtitle track renamed through an
    // ffmetadata file (a megabyte is past what a command line takes); empty when ffmpeg fails.
    QByteArray movieWithTrackTags(const QByteArray &audioTitle, const QByteArray &audioLanguage,
                                  const QByteArray &subtitleTitle) {
        // Both inputs go through files in the temporary folder. A missing movie, a failed open or
        // a short write ends in an empty result, which the test reports through its own assertion.
        const QByteArray movie = testing::testSubtitledMovieBytes();
        QFile source(folder.filePath(QStringLiteral("movie.mkv")));
        QFile tags(folder.filePath(QStringLiteral("tags.txt")));
        if (movie.isEmpty() || !source.open(QIODevice::WriteOnly) || source.write(movie) != movie.size() ||
            !tags.open(QIODevice::WriteOnly))
            return {};
        // Closing flushes the buffered bytes, so ffmpeg sees the complete file; the same holds for
        // the tags file below.
        source.close();
        // The position of a [STREAM] section is its number: section 0 holds the audio tags and
        // section 1 the subtitle title. The mapping options below address them as 1:s:0 and 1:s:1,
        // where the leading 1 is the second input, so swapping the sections would swap the tags.
        tags.write(";FFMETADATA1\n[STREAM]\ntitle=" + audioTitle + "\nlanguage=" + audioLanguage +
                   "\n[STREAM]\ntitle=" + subtitleTitle + "\n");
        tags.close();
        const QString output = folder.filePath(QStringLiteral("tagged.mkv"));
        QProcess ffmpeg;
        // Mapping all of input 0 keeps the other tracks, which the test counts later, and copying
        // the codecs changes the tags without encoding anything again.
        ffmpeg.start(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")), {"-hide_banner",
                                                                                "-loglevel",
                                                                                "error",
                                                                                "-nostdin",
                                                                                "-y",
                                                                                "-i",
                                                                                source.fileName(),
                                                                                "-f",
                                                                                "ffmetadata",
                                                                                "-i",
                                                                                tags.fileName(),
                                                                                "-map",
                                                                                "0",
                                                                                "-map_metadata:s:a:0",
                                                                                "1:s:0",
                                                                                "-map_metadata:s:s:0",
                                                                                "1:s:1",
                                                                                "-c",
                                                                                "copy",
                                                                                output});
        // Waits without a time limit. The call also returns false when ffmpeg could not be
        // started, for example because it was not found.
        if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0) return {};
        QFile tagged(output);
        return tagged.open(QIODevice::ReadOnly) ? tagged.readAll() : QByteArray();
    }

    // Deletes the work files when the fixture is destroyed, which is why the tagged movie is
    // returned as bytes and not as a path.
    QTemporaryDir folder;
};

// A file names its own tracks. Titles and languages are cut where libmpv's track list is read, so the track
// menu and the log line that lists the tracks hold them cut, and the log says once what went.
TEST_F(MpvPlaybackEngineEventsTest, AFilesTrackTitlesAndLanguagesAreCutWhereTheTrackListIsRead) {
    // One distinct letter per text, so a title that ended up in the wrong field would show.
    const QByteArray megabyte(1024 * 1024, 'T');
    ScriptedResponse response;
    response.headers = {{"Content-Type", "video/x-matroska"}};
    response.body = movieWithTrackTags(megabyte, QByteArray(1024 * 1024, 'l'), QByteArray(1024 * 1024, 'S'));
    ASSERT_FALSE(response.body.isEmpty()) << "ffmpeg could not tag the generated subtitled movie";
    server.route(QStringLiteral("/tagged.mkv"), response);
    const ChannelPtr movie = makeChannel(server.url(QStringLiteral("/tagged.mkv")), {}, QStringLiteral("Movie"));

    runTask(engine->open(PlaybackRequest(movie, false)), kPlaybackLimit);
    // The list arrives in steps, so the test waits for the full counts. Subtitle entry 0 is no
    // track of the file: three entries here stand for the two subtitle tracks in the log line.
    ASSERT_TRUE(spinUntil(
        [&] { return recorder.last().audioTracks().size() == 2 && recorder.last().subtitleTracks().size() == 3; },
        kPlaybackLimit));

    // Works on one copy, so a later snapshot cannot change the values between the checks.
    const PlaybackSnapshot listed = recorder.last();
    const MediaTrackInfo &audio = listed.audioTracks()[0];
    // Index 1 is the first subtitle track of the file, the one that was renamed.
    const MediaTrackInfo &subtitle = listed.subtitleTracks()[1];
    // Builds the expected text with the shared bound and limit, so the test follows a change of
    // kShownNameLimit without an edit.
    const auto cut = [](char unit) {
        return text::boundForDisplay(QString(1024 * 1024, QLatin1Char(unit)), text::kShownNameLimit);
    };
    testing::expectKept({
        {"an audio title", audio.title().value_or(QString()), cut('T')},
        {"an audio language", audio.language().value_or(QString()), cut('l')},
        {"a subtitle title", subtitle.title().value_or(QString()), cut('S')},
    });

    QStringList warnings;
    QStringList trackLines;
    for (const SafeLogEntry &entry : logger.entries()) {
        if (entry.level() == LogLevel::warning) warnings << entry.message();
        if (entry.message().startsWith(u"Demuxer tracks available: ")) trackLines << entry.message();
    }
    // The whole log must hold exactly one warning. It counts three texts: the audio title, the
    // audio language and the subtitle title.
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Track list: cut 3 text(s) to their length bound.")});
    // Put together from the labels in the snapshot, so the log line has to show the same shortened
    // names as the track menu. The subtitle part starts at index 1, leaving out entry 0.
    const QString expectedLine = QStringLiteral("Demuxer tracks available: 2 audio (") + audio.displayLabel() +
                                 QStringLiteral(", ") + listed.audioTracks()[1].displayLabel() +
                                 QStringLiteral("), 2 subtitle (") + subtitle.displayLabel() + QStringLiteral(", ") +
                                 listed.subtitleTracks()[2].displayLabel() + QStringLiteral(").");
    // The list before libmpv reads the file holds the automatic choice alone.
    ASSERT_FALSE(trackLines.isEmpty());
    testing::expectKept({{"the line that lists the tracks", trackLines.last(), expectedLine}});
}

} // namespace
} // namespace nimbral
