#include "core/security/url_sanitizer.h"

#include <gtest/gtest.h>

using nimbral::UrlSanitizer;

namespace {

struct Case {
    const char *input;
    const char *expected;
};

void expectSanitized(const Case &c) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(UrlSanitizer::sanitize(QString::fromUtf8(c.input)).toStdString(), c.expected);
}

} // namespace

TEST(UrlSanitizerSanitize, RebuildsAddressesWithoutCredentials) {
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"http://bob:pw@EXAMPLE.test:8080/live/someone/hidden/1234.ts?token=abc&quality=hd#frag",
         "http://<redacted>@example.test:8080/live/<redacted>/<redacted>/1234.ts?token=<redacted>&quality=hd"},
        {"http://prov.test/get.php?username=u1&password=p1&type=m3u_plus",
         "http://prov.test/get.php?username=<redacted>&password=<redacted>&type=m3u_plus"},
        // Default ports disappear, others stay.
        {"http://h.test:80/x", "http://h.test/x"},
        {"https://h.test:443/x", "https://h.test/x"},
        {"https://h.test:8443/x", "https://h.test:8443/x"},
        // The header suffix and the fragment never survive.
        {"  http://h.test/list.m3u|User-Agent=VLC&Referer=x  ", "http://h.test/list.m3u"},
        {"http://h.test/a#section", "http://h.test/a"},
        // A sensitive key is one item however often it comes; a harmless one keeps every value, adjacent.
        {"http://h.test/p?token=a&x=1&token=b&x=2", "http://h.test/p?token=<redacted>&x=1&x=2"},
        // Keys holding pass, token, secret, auth or key anywhere count as sensitive.
        {"http://h.test/p?Passcode=1&authorization=2&monkey=3&my_secret_x=4&name=5",
         "http://h.test/"
         "p?Passcode=<redacted>&authorization=<redacted>&monkey=<redacted>&my_secret_x=<redacted>&name=5"},
        {"http://h.test/p?u=a&p=b&sig=c&hdnea=d&wmsauthsign=e&sessionid=f&plain",
         "http://h.test/p?u=<redacted>&p=<redacted>&sig=<redacted>&hdnea=<redacted>&wmsauthsign=<redacted>&"
         "sessionid=<redacted>&plain="},
        // The rebuilt query uses form encoding, so its text may differ from the input.
        {"http://h.test/s?q=a%20b%2Fc:d&e=%C3%A9", "http://h.test/s?q=a+b%2Fc%3Ad&e=%C3%A9"},
        {"http://h.test/s?", "http://h.test/s"},
        // Xtream paths: with a kind segment (its case kept), or three segments ending in a stream number.
        {"http://h.test/LIVE/someone/hidden/7.m3u8", "http://h.test/LIVE/<redacted>/<redacted>/7.m3u8"},
        {"http://h.test/someone/hidden/1234.TS", "http://h.test/<redacted>/<redacted>/1234.TS"},
        {"http://h.test/series/a/b/c", "http://h.test/series/<redacted>/<redacted>/c"},
        // Neutral segments, a non-numeric stream segment and four plain segments are media paths.
        {"http://h.test/hls/abc/1234.ts", "http://h.test/hls/abc/1234.ts"},
        {"http://h.test/abc/Stable/1234.ts", "http://h.test/abc/Stable/1234.ts"},
        {"http://h.test/a/b/index.m3u8", "http://h.test/a/b/index.m3u8"},
        {"http://h.test/hls/a/b/1234.ts", "http://h.test/hls/a/b/1234.ts"},
        // Dot segments are removed and escapes normalised before the path is judged.
        {"http://h.test/x/../someone/hidden/%31.ts", "http://h.test/<redacted>/<redacted>/1.ts"},
        // Other schemes with a host are rebuilt the same way.
        {"rtmp://bob:pw@Media.test/app/stream", "rtmp://<redacted>@media.test/app/stream"},
        // No scheme or no host: raw-text redaction only.
        {"/live/someone/hidden/1.ts", "/live/someone/hidden/1.ts"},
        {"C:\\lists\\a.m3u", "C:\\lists\\a.m3u"},
        {"file:///home/me/list.m3u?password=x", "file:///home/me/list.m3u?password=<redacted>"},
    };
    for (const Case &c : cases)
        expectSanitized(c);
}

TEST(UrlSanitizerSanitize, RawTextMasksOnlyItsOwnKeysAndAddressUserInformation) {
    const Case cases[] = {
        {"see ?password=abc&user=bob&other=x and https://u:p@h.test/x",
         "see ?password=<redacted>&user=<redacted>&other=x and https://<redacted>@h.test/x"},
        // 13 keys only, right after "?" or "&": no fragment rule and no "apikey" or "u".
        {"note ?apikey=zzz&u=me&x_token=1 tail", "note ?apikey=zzz&u=me&x_token=1 tail"},
        {"note password=abc", "note password=abc"},
        {"retry &KEY=abc def", "retry &KEY=<redacted> def"},
        // Only http(s) user information with a password part.
        {"go ftp://u:p@h.test/x and http://solo@h.test/", "go ftp://u:p@h.test/x and http://solo@h.test/"},
    };
    for (const Case &c : cases)
        expectSanitized(c);
}

TEST(UrlSanitizerRegistry, MasksRegisteredValuesPlainAndPercentEncoded) {
    UrlSanitizer::registerSensitiveValues(
        {QStringLiteral("  Zx sec/ret9 "), QStringLiteral("Q"), QStringLiteral(" "), QString()});
    const Case cases[] = {
        // The registered value is trimmed first; space and slash are encoded as %20 and %2F.
        {"note Zx sec/ret9 and Zx%20sec%2Fret9 end", "note <redacted> and <redacted> end"},
        // A harmless query key gets the form encoding ("+" for the space), which is masked as well.
        {"http://h.test/p?name=Zx%20sec%2Fret9&n=1", "http://h.test/p?name=<redacted>&n=1"},
        {"http://h.test/a/b/c/Zx%20sec%2Fret9/index.m3u8", "http://h.test/a/b/c/<redacted>/index.m3u8"},
        // Case-sensitive, and a one-character value is never registered.
        {"zx SEC/RET9 Q", "zx SEC/RET9 Q"},
    };
    for (const Case &c : cases)
        expectSanitized(c);
}

TEST(UrlSanitizerRegistry, KeepsEveryValueOnceInRegistrationOrder) {
    // Registration order decides: the longer value, registered first, is masked whole before "Wq7" runs.
    UrlSanitizer::registerSensitiveValues({QStringLiteral("Wq7-longer"), QStringLiteral("Wq7")});
    UrlSanitizer::registerSensitiveValues({QStringLiteral("Wq7-longer")});
    expectSanitized({"a Wq7-longer b Wq7 c", "a <redacted> b <redacted> c"});
}
