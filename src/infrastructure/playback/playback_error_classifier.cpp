/*
 * Sorts error texts into user-facing failures by looking for keywords in a lower-cased copy. The
 * classes are tried in a fixed order and the first hit wins; a text that hits none becomes the
 * generic failure to open. A separate list of failure words decides whether a message during
 * playback can be ignored. No state is kept, so the caller says whether playback has started.
 */
#include "infrastructure/playback/playback_error_classifier.h"

#include "core/text/text.h"
#include "domain/models/enum_table.h"

#include <array>
#include <string_view>

namespace nimbral {

namespace {

struct ErrorClass {
    std::array<std::u16string_view, 7> keywords; // empty entries end the list
    std::u16string_view title;
    std::u16string_view message;
    bool isRetryable;
};

// Expects text that is already lower-cased, since the keywords are lower case and the search is
// case-sensitive. Empty entries must be skipped: a string contains the empty string, so a list
// shorter than seven would otherwise match any text.
bool containsAnyKeyword(const QString &lowerText, const std::array<std::u16string_view, 7> &keywords) {
    for (std::u16string_view keyword : keywords) {
        if (!keyword.empty() && lowerText.contains(toQString(keyword))) return true;
    }
    return false;
}

constexpr ErrorClass kHttpRejected{
    {u"404", u"403", u"401", u"500", u"502", u"503", u"http"},
    u"Stream Server Rejected or Unavailable",
    u"The upstream media server returned an HTTP error or could not serve the requested stream.",
    true};
constexpr ErrorClass kTimedOut{{u"timed out", u"timeout"},
                               u"Stream Connection Timed Out",
                               u"The stream server did not deliver media data before the timeout expired.",
                               true};
constexpr ErrorClass kUndecodableAfterStart{
    {u"format", u"codec", u"demux"},
    u"Unsupported Stream Format or Demux Error",
    u"The stream container or codec could not be decoded. Ensure the URL points to a valid video stream.",
    false};
// Shares its keywords with kUndecodableAfterStart; only hasStarted tells the two apart, so a
// keyword added to one belongs in the other as well.
constexpr ErrorClass kUnrecognizedBeforeStart{
    {u"format", u"codec", u"demux"},
    u"Stream Unavailable or Unrecognized Response",
    u"The server returned an error response or non-media payload instead of a playable stream.",
    true};
// Has no keywords, so a search could never pick it; classify returns it when the other classes
// have failed to match.
constexpr ErrorClass kUnableToOpen{{},
                                   u"Unable to Open Stream",
                                   u"Could not connect to or decode the selected channel stream. Note: client "
                                   u"buffering cannot fix an offline or unreachable source server.",
                                   true};

constexpr std::array<std::u16string_view, 4> kFailureWords{u"failed", u"error", u"cannot open", u"unrecognized"};

PlaybackError errorOf(const ErrorClass &errorClass, const QString &details) {
    return PlaybackError(toQString(errorClass.title), toQString(errorClass.message), details, errorClass.isRetryable);
}

} // namespace

PlaybackError PlaybackErrorClassifier::classify(const QString &sanitizedText, bool hasStarted) {
    const QString lower = text::toLower(sanitizedText);
    // The order settles texts with several keywords: "HTTP error 503: timed out" contains "http"
    // and is reported as a server rejection, not as a time-out.
    if (containsAnyKeyword(lower, kHttpRejected.keywords)) return errorOf(kHttpRejected, sanitizedText);
    if (containsAnyKeyword(lower, kTimedOut.keywords)) return errorOf(kTimedOut, sanitizedText);
    const ErrorClass &formatClass = hasStarted ? kUndecodableAfterStart : kUnrecognizedBeforeStart;
    if (containsAnyKeyword(lower, formatClass.keywords)) return errorOf(formatClass, sanitizedText);
    return errorOf(kUnableToOpen, sanitizedText);
}

bool PlaybackErrorClassifier::isHarmlessDuringPlayback(const QString &sanitizedText, PlaybackStatus status,
                                                       bool hasStarted) {
    // Before the start, or in any status but playing, no text counts as harmless, whatever it
    // says.
    if (status != PlaybackStatus::playing || !hasStarted) return false;
    const QString lower = text::toLower(sanitizedText);
    for (std::u16string_view word : kFailureWords) {
        // One failure word is enough: "Error decoding audio" is not harmless, while "codec delay
        // changed" is, although classify would put it in a format class.
        if (lower.contains(toQString(word))) return false;
    }
    return true;
}

PlaybackError PlaybackErrorClassifier::invalidStreamUrl(const QString &message, const QString &shownAddress) {
    return PlaybackError(QStringLiteral("Invalid Stream URL"),
                         message.isEmpty() ? QStringLiteral("Stream URL syntax is invalid.") : message,
                         QStringLiteral("Rejected URL: ") + shownAddress, false);
}

} // namespace nimbral
