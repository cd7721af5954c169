/*
 * Table-driven checks of three UrlSanitizer entry points: validating an http address, reducing a
 * server address to its base, and building a short host label. Each row goes in through
 * QString::fromUtf8 and comes back as a std::string, and outcome() folds a valid or an invalid
 * result into one text, so a single comparison covers both. Most messages are matched word for
 * word, so a change of wording or of the order of checks shows up here. The tests share only that
 * helper and the row type, and can run in any order.
 */
#include "core/security/url_sanitizer.h"

#include <gtest/gtest.h>

using nimbral::UrlSanitizer;
using nimbral::UrlValidationResult;

namespace {

// The message of an invalid result, or the effective address of a valid one.
std::string outcome(const UrlValidationResult &result) {
    if (!result.isValid) return "error: " + result.errorMessage.value_or(QStringLiteral("<none>")).toStdString();
    return result.effectiveUrlString().toStdString();
}

// For the two address tests, expected is either the resulting address or "error: " plus the
// message, the form outcome() gives. The host summary test compares the label directly.
struct ValidationCase {
    const char *input;
    const char *expected;
};

} // namespace

TEST(UrlSanitizerValidation, ChecksInOrderWithFixedMessages) {
    const ValidationCase cases[] = {
        {"   ", "error: URL cannot be empty."},
        {"example", "error: URL must include a scheme (http:// or https://)."},
        {"//h.test/x", "error: URL must include a scheme (http:// or https://)."},
        {"FTP://host/x", "error: Unsupported URL scheme \"ftp\". Use http:// or https://."},
        // Without "://" the first word before ":" is a scheme.
        {"host:8080", "error: Unsupported URL scheme \"host\". Use http:// or https://."},
        {"http://", "error: URL must include a valid host."},
        {"http:/x", "error: URL must include a valid host."},
        {"http://host:port/", "error: Malformed URL syntax."},
        {"1http://host/", "error: Malformed URL syntax."},
        {"http://my host/x", "error: URL host cannot contain spaces."},
        // Only the part before "|" is checked and kept.
        {"http://h.test/list.m3u|User-Agent=a b", "http://h.test/list.m3u"},
        {"http://my host/x|a", "error: URL host cannot contain spaces."},
        {" HTTPS://H.test/a/../b ", "https://h.test/b"},
    };
    for (const ValidationCase &c : cases) {
        SCOPED_TRACE(c.input);
        const UrlValidationResult result = UrlSanitizer::validateHttpUrl(QString::fromUtf8(c.input));
        EXPECT_EQ(outcome(result), c.expected);
        // The parsed address is present exactly when the result is valid, so callers may test
        // either one.
        EXPECT_EQ(result.uri.has_value(), result.isValid);
        // normalizedUrl stays empty even for valid input; only the server address path below fills
        // it.
        EXPECT_FALSE(result.normalizedUrl.has_value());
    }
}

TEST(UrlSanitizerValidation, NormalizesXtreamServerAddresses) {
    const ValidationCase cases[] = {
        {"host.test:8080/player_api.php", "http://host.test:8080"},
        // A "/" after the file name keeps the file name.
        {"host.test:8080/player_api.php/", "http://host.test:8080/player_api.php"},
        {"HTTPS://Host.test/panel/get.php", "https://host.test/panel"},
        {"https://host.test:443/p/PANEL_API.PHP", "https://host.test:443/p"},
        // A written default port is kept here, unlike in redaction.
        {"http://host.test:80", "http://host.test:80"},
        {"http://host.test/a//", "http://host.test/a"},
        {"http://u:p@host.test:8080/x/?a=1#f", "http://host.test:8080/x"},
        {"  host.test  ", "http://host.test"},
        {"ftp://host.test", "error: Unsupported URL scheme \"ftp\". Use http:// or https://."},
        {"http://my host", "error: URL host cannot contain spaces."},
    };
    for (const ValidationCase &c : cases) {
        SCOPED_TRACE(c.input);
        const UrlValidationResult result = UrlSanitizer::normalizeXtreamServerUrl(QString::fromUtf8(c.input));
        EXPECT_EQ(outcome(result), c.expected);
        if (result.isValid) {
            // ASSERT leaves the test before the next line can dereference an empty optional.
            ASSERT_TRUE(result.normalizedUrl.has_value());
            EXPECT_EQ(result.uri->toString(), *result.normalizedUrl);
        }
    }

    // Blank input has its own message, which quotes a sample address; only its start and end are
    // checked, so the sample host may change.
    const UrlValidationResult empty = UrlSanitizer::normalizeXtreamServerUrl(u" ");
    EXPECT_FALSE(empty.isValid);
    EXPECT_TRUE(empty.errorMessage.value_or(QString()).startsWith(u"Server URL cannot be empty (e.g. http://"));
    EXPECT_TRUE(empty.errorMessage.value_or(QString()).endsWith(u":8080)."));
}

// The label joins the upper-case scheme, the lower-case host and a kind taken from the extension
// of the path. "index.M3U8?x=1" still gives HLS, because the query and letter case do not count,
// and an unknown extension adds no brackets. Text that does not parse as a web address gets a
// fixed label, so none of it is echoed.
TEST(UrlSanitizerValidation, SummarizesHostsWithoutCredentials) {
    const ValidationCase cases[] = {
        {"", "No source"},
        {"  ", "No source"},
        {"/home/me/list.m3u", "Local / Custom Source"},
        {"C:\\lists\\a.m3u", "Local / Custom Source"},
        {"http://h.test:port/", "Local / Custom Source"},
        {"http://H.test/list.m3u", "HTTP • h.test (M3U)"},
        {"https://u:p@h.test/a/index.M3U8?x=1", "HTTPS • h.test (HLS)"},
        {"http://h.test/live/u/p/1.ts|User-Agent=x", "HTTP • h.test (MPEG-TS)"},
        {"http://h.test/film.mp4", "HTTP • h.test (MP4)"},
        {"http://h.test/film.mkv", "HTTP • h.test (MKV)"},
        {"http://h.test/page", "HTTP • h.test"},
    };
    for (const ValidationCase &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(UrlSanitizer::displayHostSummary(QString::fromUtf8(c.input)).toStdString(), c.expected);
    }
}
