/*
 * Checks how a line of player log text is judged: either it is only logged, or it becomes a
 * PlaybackError with a title, a message and a retry flag. The text goes first to
 * isHarmlessDuringPlayback, which weighs it against the status and whether playback has started.
 * What is not harmless goes on to classify, which is given hasStarted but not the status. Its
 * wording then picks the class, and the order in which classes are tried settles a text that fits
 * several. A refused address takes a separate route, invalidStreamUrl, which is handed the message
 * and the URL directly.
 */
#include "infrastructure/playback/playback_error_classifier.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>
#include <optional>

namespace nimbral {
namespace {

// The same words can end three ways, so text, status and hasStarted have to be read together.
// "Unsupported codec" is a retryable unrecognized response before the start, an undecodable stream
// without retry when paused after it, and a mere log line while playing. Order matters too:
// "timeout in demux" fits two classes and reads as timed out.
TEST(PlaybackErrorClassifierTest, FirstMatchingClassWinsAndHealthyPlaybackOnlyLogs) {
    const QString rejected = QStringLiteral("Stream Server Rejected or Unavailable");
    const QString timedOut = QStringLiteral("Stream Connection Timed Out");
    const QString undecodable = QStringLiteral("Unsupported Stream Format or Demux Error");
    const QString unrecognized = QStringLiteral("Stream Unavailable or Unrecognized Response");
    const QString unableToOpen = QStringLiteral("Unable to Open Stream");
    struct Case {
        const char *text;
        PlaybackStatus status;
        // Kept apart from the status because playing alone does not make a text harmless: the
        // audio underrun is only logged with playing and true, but is an error with playing and
        // false.
        bool hasStarted;
        std::optional<QString> title; // none: only the warning is logged
        bool isRetryable;
    };
    const Case cases[] = {
        {"HTTP error 404 Not Found", PlaybackStatus::opening, false, rejected, true},
        {"Server returned 403 Forbidden", PlaybackStatus::buffering, false, rejected, true},
        {"got 401 from upstream", PlaybackStatus::opening, false, rejected, true},
        {"500 internal", PlaybackStatus::opening, false, rejected, true},
        {"502 bad gateway", PlaybackStatus::opening, false, rejected, true},
        {"503 unavailable", PlaybackStatus::opening, false, rejected, true},
        {"Failed to open http://127.0.0.1/x.ts.", PlaybackStatus::opening, false, rejected, true},
        // The HTTP class is searched first, even when a later class also matches.
        {"http read timed out", PlaybackStatus::opening, false, rejected, true},
        {"Connection timed out", PlaybackStatus::opening, false, timedOut, true},
        {"TIMEOUT while reading", PlaybackStatus::opening, false, timedOut, true},
        {"timeout in demux", PlaybackStatus::opening, false, timedOut, true},
        {"Unsupported codec", PlaybackStatus::opening, false, unrecognized, true},
        {"Failed to recognize file format.", PlaybackStatus::opening, false, unrecognized, true},
        {"demuxer died", PlaybackStatus::buffering, false, unrecognized, true},
        {"Unsupported codec", PlaybackStatus::paused, true, undecodable, false},
        {"Error decoding codec data", PlaybackStatus::playing, true, undecodable, false},
        {"tcp: Connection to tcp://10.0.0.1:81 failed: Connection refused", PlaybackStatus::opening, false,
         unableToOpen, true},
        {"Something odd", PlaybackStatus::paused, true, unableToOpen, true},
        // During healthy playback only failure words make an error.
        {"Audio device underrun detected", PlaybackStatus::playing, true, std::nullopt, false},
        {"Unsupported codec", PlaybackStatus::playing, true, std::nullopt, false},
        {"vd: codec init FAILED", PlaybackStatus::playing, true, undecodable, false},
        {"Cannot open subtitle", PlaybackStatus::playing, true, unableToOpen, true},
        {"unrecognized option", PlaybackStatus::playing, true, unableToOpen, true},
        {"demux error", PlaybackStatus::playing, true, undecodable, false},
        {"Audio device underrun detected", PlaybackStatus::playing, false, unableToOpen, true},
        {"Audio device underrun detected", PlaybackStatus::buffering, true, unableToOpen, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const bool onlyLogs = PlaybackErrorClassifier::isHarmlessDuringPlayback(text, c.status, c.hasStarted);
        EXPECT_EQ(onlyLogs, !c.title.has_value());
        // A harmless text has no expected title, so there is nothing to compare and classify is
        // not asked.
        if (!c.title) continue;
        const PlaybackError error = PlaybackErrorClassifier::classify(text, c.hasStarted);
        EXPECT_EQ(error.title(), *c.title);
        EXPECT_EQ(error.isRetryable(), c.isRetryable);
        // The details must hold the player's text unchanged, whichever class gave the title.
        EXPECT_EQ(error.technicalDetails(), text);
        EXPECT_FALSE(error.message().isEmpty());
    }
}

TEST(PlaybackErrorClassifierTest, InvalidAddressIsNeverRetried) {
    const PlaybackError withMessage =
        PlaybackErrorClassifier::invalidStreamUrl(QStringLiteral("URL cannot be empty."), QString());
    EXPECT_EQ(withMessage.title(), QStringLiteral("Invalid Stream URL"));
    EXPECT_EQ(withMessage.message(), QStringLiteral("URL cannot be empty."));
    // An empty URL leaves just the prefix with its trailing space.
    EXPECT_EQ(withMessage.technicalDetails(), QStringLiteral("Rejected URL: "));
    EXPECT_FALSE(withMessage.isRetryable());
    // A null message falls back to the general syntax text, so the error still has something to
    // show.
    EXPECT_EQ(PlaybackErrorClassifier::invalidStreamUrl(QString(), QStringLiteral("x")).message(),
              QStringLiteral("Stream URL syntax is invalid."));
}

} // namespace
} // namespace nimbral
