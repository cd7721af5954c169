/*
 * Checks how Xtream accounts are recognised in playlist and stream addresses, how the found
 * credentials are registered for redaction, and how a server is summarised without them. The
 * address tests run tables of Case through the extractors and flatten each result to one line with
 * describe. The tryExtract functions also register what they find with UrlSanitizer, and that
 * effect lasts beyond the call, so the redaction test depends on the order of its steps and on
 * values used nowhere else here.
 */
#include "domain/models/xtream_credentials.h"

#include "core/security/url_sanitizer.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

struct Case {
    const char *input;
    // "none", or server, user name, password and format name joined by " | ".
    const char *expected;
};

// Puts the whole result into one string, so a single comparison covers all four fields and a
// failure prints them together. Spaces inside a value stay visible, which the row with the
// untrimmed password needs.
std::string describe(const std::optional<ExtractedXtreamFromUrl> &found) {
    if (!found) return "none";
    return (QStringList{found->serverUrl, found->username, found->password, enumName(found->format)}.join(
                QStringLiteral(" | ")))
        .toStdString();
}

} // namespace

// The format comes from the output parameter, which is decoded, trimmed and compared without
// regard to case: "%20M3U8%20" means hls. Without that parameter it is mpegTs. Text from "|"
// onwards is cut off, the host is lowercased and doubled slashes in the path are merged.
TEST(XtreamCredentials, RecognisesPlaylistAddresses) {
    const Case cases[] = {
        {"http://prov.test:8080/get.php?username=m3uUserA&password=m3uPassA&output=hls",
         "http://prov.test:8080 | m3uUserA | m3uPassA | hls"},
        {"http://prov.test/get.php?username=m3uUserA&password=m3uPassA&output=ts&type=m3u_plus",
         "http://prov.test | m3uUserA | m3uPassA | mpegTs"},
        {"  http://prov.test/get.php?username=m3uUserA&password=m3uPassA|User-Agent=x  ",
         "http://prov.test | m3uUserA | m3uPassA | mpegTs"},
        {"http://prov.test/get.php?username=m3uUserA&password=m3uPassA&output=%20M3U8%20",
         "http://prov.test | m3uUserA | m3uPassA | hls"},
        // The path before get.php stays; a written default port too.
        {"HTTP://Prov.test:80/sub//dir/GET.PHP?username=m3uUserA&password=m3uPassA",
         "http://prov.test:80/sub/dir | m3uUserA | m3uPassA | mpegTs"},
        // The exact key first (its last value), then the first key equal ignoring case; values stay untrimmed.
        {"http://prov.test/get.php?USERNAME=m3uUserB&username=m3uUserA&username=m3uUserC&Password=+m3uPassB",
         "http://prov.test | m3uUserC |  m3uPassB | mpegTs"},
        {"http://prov.test/get.php?username=m3uUserA&password=", "none"},
        {"http://prov.test/get.php?username=m3uUserA", "none"},
        {"http://prov.test/list.php?username=m3uUserA&password=m3uPassA", "none"},
        {"http://prov.test/get.php/?username=m3uUserA&password=m3uPassA",
         "http://prov.test | m3uUserA | m3uPassA | mpegTs"},
        {"ftp://prov.test/get.php?username=m3uUserA&password=m3uPassA", "none"},
        {"   ", "none"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        // Both functions must recognise the same addresses; they differ in what they register,
        // which a later test covers.
        EXPECT_EQ(describe(tryExtractXtreamFromM3uUrl(QString::fromUtf8(c.input))), c.expected);
        EXPECT_EQ(describe(recognizeXtreamInM3uUrl(QString::fromUtf8(c.input))), c.expected);
    }
}

// The long form is a marker (live, movie or series in any case), user, password and a numeric file
// name. Whatever precedes the marker belongs to the server, as in /portal/x. An extension may be
// missing or have up to five characters, so ".abcde" passes and ".abcdef" does not. Four segments
// without a marker are refused.
TEST(XtreamCredentials, RecognisesStreamAddresses) {
    const Case cases[] = {
        {"http://prov.test:8080/live/strUserA/strPassA/1234.ts",
         "http://prov.test:8080 | strUserA | strPassA | mpegTs"},
        {"http://prov.test:8080/live/strUserA/strPassA/1234.M3U8", "http://prov.test:8080 | strUserA | strPassA | hls"},
        {"http://prov.test/movie/strUserA/strPassA/55.mkv", "http://prov.test | strUserA | strPassA | mpegTs"},
        {"http://prov.test/portal/x/SERIES/strUserA/strPassA/9|Referer=y",
         "http://prov.test/portal/x | strUserA | strPassA | mpegTs"},
        // Three segments: user and password first, unless they are ordinary path words.
        {"http://prov.test/strUserA/strPass%20B/77.ts", "http://prov.test | strUserA | strPass B | mpegTs"},
        {"http://prov.test/videos/clip/1234.mp4", "none"},
        {"http://prov.test/strUserA/Channels/1234.ts", "none"},
        {"http://prov.test/live/strPassA/1234.ts", "none"},
        {"http://prov.test/a/b/index.ts", "none"},
        {"http://prov.test/live/strUserA/strPassA/1234.abcdef", "none"},
        {"http://prov.test/live/strUserA/strPassA/1234.abcde", "http://prov.test | strUserA | strPassA | mpegTs"},
        {"http://prov.test/x/strUserA/strPassA/1234.ts", "none"},
        {"http://prov.test/a/strUserA/strPassA/b/1234.ts", "none"},
        // User and password are trimmed; an empty one is no account.
        {"http://prov.test/live/%20/strPassA/1.ts", "none"},
        {"http://prov.test/live/%20strUserA%20/strPassA/1.ts", "http://prov.test | strUserA | strPassA | mpegTs"},
        {"http://my host/live/strUserA/strPassA/1.ts", "none"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(describe(tryExtractXtreamFromStreamUrl(QString::fromUtf8(c.input))), c.expected);
    }
}

TEST(XtreamCredentials, RegistersWhatItFindsForRedaction) {
    // This has to come first and use its own values: a pair that had already been registered would
    // be redacted in the next check, and the test could not show that recognising leaves no trace.
    ASSERT_TRUE(recognizeXtreamInM3uUrl(u"http://prov.test/get.php?username=seenUser&password=seenPass"));
    EXPECT_EQ(UrlSanitizer::sanitize(u"seenUser seenPass").toStdString(), "seenUser seenPass")
        << "recognising alone registers nothing";
    // The password is written encoded in the address, so the check below can ask for both forms.
    ASSERT_TRUE(tryExtractXtreamFromM3uUrl(u"http://prov.test/get.php?username=regUser1&password=reg%20Pass1"));
    ASSERT_TRUE(tryExtractXtreamFromStreamUrl(u"http://prov.test/live/regUser2/regPass2/1.ts"));
    // The decoded "reg Pass1" and the encoded "reg%20Pass1" are each replaced as a whole, which
    // makes five replacements for four registered values.
    EXPECT_EQ(UrlSanitizer::sanitize(u"regUser1 reg Pass1 reg%20Pass1 regUser2 regPass2").toStdString(),
              "<redacted> <redacted> <redacted> <redacted> <redacted>");
}

TEST(XtreamCredentials, SummarizesTheServerWithoutCredentials) {
    struct SummaryCase {
        const char *serverUrl;
        const char *expected;
    };
    // One trailing slash is removed, not all of them: "/panel//" keeps one. Login, query and
    // fragment are dropped, while a written port stays even if it is the default. An address
    // without a scheme, or with a port that is no number, gives the fixed label, so raw input is
    // not echoed.
    const SummaryCase cases[] = {
        {"http://host.test:8080/", "http://host.test:8080"},
        {"https://Host.test:443/panel//", "https://host.test:443/panel/"},
        {"http://u:p@host.test/x?y=1#z", "http://host.test/x"},
        {"host.test", "Xtream Server"},
        {"", "Xtream Server"},
        {"http://host:port/", "Xtream Server"},
    };
    for (const SummaryCase &c : cases) {
        SCOPED_TRACE(c.serverUrl);
        const XtreamCredentials credentials{QString::fromUtf8(c.serverUrl), QStringLiteral("sumUser"),
                                            QStringLiteral("sumPass"), XtreamStreamFormat::hls};
        EXPECT_EQ(credentials.serverHostSummary().toStdString(), c.expected);
    }

    const ExtractedXtreamFromUrl found{QStringLiteral("http://host.test"), QStringLiteral("a"), QStringLiteral("b"),
                                       XtreamStreamFormat::hls};
    // The conversion must carry over all four fields. User and password differ, so swapping them
    // would fail the comparison.
    EXPECT_EQ(found.toCredentials(), (XtreamCredentials{QStringLiteral("http://host.test"), QStringLiteral("a"),
                                                        QStringLiteral("b"), XtreamStreamFormat::hls}));
}

} // namespace nimbral
