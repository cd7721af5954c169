#include "core/security/url_sanitizer.h"

#include "core/logging/safe_logger.h"
#include "core/text/percent_codec.h"
#include "core/text/text.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>

using nimbral::SafeLogger;
using nimbral::UrlSanitizer;

namespace {

struct SanitizeCase {
    const char *input;
    const char *expected;
};

void expectSanitized(const SanitizeCase &c) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(UrlSanitizer::sanitize(QString::fromUtf8(c.input)).toStdString(), c.expected);
}

} // namespace

TEST(UrlSanitizerSanitize, RebuildsAddressesWithoutCredentials) {
    const SanitizeCase cases[] = {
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
    for (const SanitizeCase &c : cases)
        expectSanitized(c);
}

TEST(UrlSanitizerSanitize, RawTextMasksOnlyItsOwnKeysAndAddressUserInformation) {
    const SanitizeCase cases[] = {
        {"see ?password=abc&user=bob&other=x and https://u:p@h.test/x",
         "see ?password=<redacted>&user=<redacted>&other=x and https://<redacted>@h.test/x"},
        // 13 keys only, right after "?" or "&": no fragment rule and no "apikey" or "u".
        {"note ?apikey=zzz&u=me&x_token=1 tail", "note ?apikey=zzz&u=me&x_token=1 tail"},
        {"note password=abc", "note password=abc"},
        {"retry &KEY=abc def", "retry &KEY=<redacted> def"},
        // Only http(s) user information with a password part.
        {"go ftp://u:p@h.test/x and http://solo@h.test/", "go ftp://u:p@h.test/x and http://solo@h.test/"},
    };
    for (const SanitizeCase &c : cases)
        expectSanitized(c);
}

TEST(UrlSanitizerRegistry, MasksRegisteredValuesPlainAndPercentEncoded) {
    UrlSanitizer::registerSensitiveValues(
        {QStringLiteral("  Zx sec/ret9 "), QStringLiteral("Q"), QStringLiteral(" "), QString()});
    const SanitizeCase cases[] = {
        // The registered value is trimmed first; space and slash are encoded as %20 and %2F.
        {"note Zx sec/ret9 and Zx%20sec%2Fret9 end", "note <redacted> and <redacted> end"},
        // A harmless query key gets the form encoding ("+" for the space), which is masked as well.
        {"http://h.test/p?name=Zx%20sec%2Fret9&n=1", "http://h.test/p?name=<redacted>&n=1"},
        {"http://h.test/a/b/c/Zx%20sec%2Fret9/index.m3u8", "http://h.test/a/b/c/<redacted>/index.m3u8"},
        // Case-sensitive, and a one-character value is never registered.
        {"zx SEC/RET9 Q", "zx SEC/RET9 Q"},
    };
    for (const SanitizeCase &c : cases)
        expectSanitized(c);
}

TEST(UrlSanitizerRegistry, KeepsEveryValueOnceInRegistrationOrder) {
    // Registration order decides: the longer value, registered first, is masked whole before "Wq7" runs.
    UrlSanitizer::registerSensitiveValues({QStringLiteral("Wq7-longer"), QStringLiteral("Wq7")});
    UrlSanitizer::registerSensitiveValues({QStringLiteral("Wq7-longer")});
    expectSanitized({"a Wq7-longer b Wq7 c", "a <redacted> b <redacted> c"});
}

namespace {

// The ways a reader can read a sanitized text: as it is, and percent-decoded with "+" kept or read as a space.
QStringList readingsOf(const QString &output) {
    return {output, nimbral::text::percentDecodeLenient(output), nimbral::text::percentDecodeLenient(output, true)};
}

bool reveals(const QStringList &readings, const QString &secret) {
    return std::any_of(readings.begin(), readings.end(), [&](const QString &r) { return r.contains(secret); });
}

enum class Write { raw, upperHex, lowerHex, plus };

// `value` with each character written as `how` says: as it is, each of its UTF-8 bytes as an escape, or
// (for a space) as "+".
QString writeEach(const QString &value, const std::function<Write(QStringView character)> &how) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const qsizetype units = value[i].isHighSurrogate() && i + 1 < value.size() ? 2 : 1;
        const QStringView character = QStringView(value).sliced(i, units);
        i += units - 1;
        const Write write = how(character);
        if (write == Write::raw || (write == Write::plus && character != u" ")) {
            out += character;
        } else if (write == Write::plus) {
            out += u'+';
        } else {
            for (char byte : nimbral::text::toUtf8(character)) {
                const QString hex = QString::number(static_cast<unsigned char>(byte), 16).rightJustified(2, u'0');
                out += u'%' + (write == Write::lowerHex ? hex : hex.toUpper());
            }
        }
    }
    return out;
}

bool isUnreservedAscii(QStringView c) {
    return c.size() == 1 && c[0].unicode() < 0x80 && (c[0].isLetterOrNumber() || QStringView(u"-._~").contains(c[0]));
}

} // namespace

TEST(UrlSanitizerRegistry, NoPositionOrEncodingLeavesARegisteredSecretReadable) {
    const QStringList secrets{QStringLiteral("pa$$ word9Q"), QStringLiteral("Sp@ce Pass7Q"),
                              QStringLiteral(u"caf\u00e9Pw42"), QStringLiteral("Unres-erved_7.~x")};
    UrlSanitizer::registerSensitiveValues(secrets);

    using Encoder = std::function<QString(const QString &)>;
    const auto escapeAllBut = [](std::function<bool(QStringView)> keep, Write escape) -> Encoder {
        return [keep, escape](const QString &s) {
            return writeEach(s, [&](QStringView c) { return keep(c) ? Write::raw : escape; });
        };
    };
    const std::pair<const char *, Encoder> forms[] = {
        {"raw", [](const QString &s) { return s; }},
        {"component", [](const QString &s) { return nimbral::text::encodeComponent(s); }},
        {"query", [](const QString &s) { return nimbral::text::encodeQueryComponent(s); }},
        // What a path keeps: unreserved characters, sub-delimiters, ":" and "@".
        {"path",
         escapeAllBut([](QStringView c) { return isUnreservedAscii(c) || QStringView(u"!$&'()*+,;=:@").contains(c); },
                      Write::upperHex)},
        {"lower hex", escapeAllBut(&isUnreservedAscii, Write::lowerHex)},
        {"every byte, upper hex", escapeAllBut([](QStringView) { return false; }, Write::upperHex)},
        {"every byte, lower hex", escapeAllBut([](QStringView) { return false; }, Write::lowerHex)},
        // Every other character escaped, in alternating hex case, spaces as "+".
        {"mix",
         [](const QString &s) {
             int n = 0;
             return writeEach(s, [&n](QStringView c) {
                 const int i = n++;
                 if (c == u" ") return Write::plus;
                 return i % 2 == 0 ? Write::raw : (i % 4 == 1 ? Write::upperHex : Write::lowerHex);
             });
         }},
    };
    const char *const positions[] = {
        "http://h.example/files/{}/x",
        "rtsp://cam.example/cam/{}/stream",
        "http://h.example/list?name={}&n=1",
        "http://h.example/list?a=1&{}",
        "http://h.example/x#{}",
        "http://{}@h.example/x",
        "rtmp://bob:{}@h.example/app",
        "http://h.example/x.m3u|User-Agent=VLC&X-Token={}",
        "login failed for {} at step 2",
        "GET http://h.example/files/{}/x failed, retry ?n=1",
        "{\"name\": \"{}\"}",
    };
    for (const QString &secret : secrets) {
        for (const auto &[formName, encode] : forms) {
            for (const char *position : positions) {
                const QString input = QString::fromUtf8(position).replace(QStringLiteral("{}"), encode(secret));
                SCOPED_TRACE(formName);
                SCOPED_TRACE(input.toStdString());
                const QString address = UrlSanitizer::sanitize(input);
                const QString text = SafeLogger::sanitizeText(input);
                EXPECT_FALSE(reveals(readingsOf(address), secret)) << address.toStdString();
                EXPECT_FALSE(reveals(readingsOf(text), secret)) << text.toStdString();
            }
        }
    }

    // The masks read as the plain mask wherever the value stood, and the Xtream forms keep theirs.
    const SanitizeCase exact[] = {
        {"http://h.example/files/pa$$ word9Q/x", "http://h.example/files/<redacted>/x"},
        {"rtsp://cam.example/cam/Sp@ce Pass7Q/stream", "rtsp://cam.example/cam/<redacted>/stream"},
        {"http://h.example/list?name=pa%24%24+word9Q&n=1", "http://h.example/list?name=<redacted>&n=1"},
        {"http://h.example/list?name=Sp%40ce%20Pass7Q&token=t",
         "http://h.example/list?name=<redacted>&token=<redacted>"},
        {"http://h.example/live/Sp@ce Pass7Q/pa$$ word9Q/12.ts", "http://h.example/live/<redacted>/<redacted>/12.ts"},
        // Masked before the host is lower-cased, which would hide it from the final pass.
        {"http://caf%C3%A9Pw42.example/x", "http://<redacted>.example/x"},
        // Masked before the key=value rule, which would take the value only up to the space.
        {"retry ?token=pa$$ word9Q now", "retry ?token=<redacted> now"},
    };
    for (const SanitizeCase &c : exact) {
        expectSanitized(c);
        SCOPED_TRACE(c.input);
        EXPECT_EQ(SafeLogger::sanitizeText(QString::fromUtf8(c.input)).toStdString(), c.expected);
    }
    EXPECT_EQ(SafeLogger::sanitizeText(u"GET http://h.example/files/pa$$ word9Q/x failed"),
              QStringLiteral("GET http://h.example/files/<redacted>/x failed"));
}

TEST(UrlSanitizerRegistry, RandomSecretsStayUnreadableInRandomAddressesAndTexts) {
    std::mt19937 random(20250617);
    const auto pick = [&random](std::size_t count) { return static_cast<std::size_t>(random() % count); };
    // Anything but "<" and ">", which could join a secret to a mask; the first part of the pool leads and ends.
    const QStringList characters = [] {
        QStringList list;
        for (QChar c : QStringLiteral("abcXYZ0189-._~!*'()$&+,;=:@/?#[]%|\"\\"))
            list << QString(c);
        list << QStringLiteral(u"\u00e9") << QStringLiteral(u"\u00df") << QStringLiteral(u"\u4e2d")
             << QStringLiteral(u"\U0001F511") << QStringLiteral(" ") << QStringLiteral(u"\u00a0");
        return list;
    }();
    const qsizetype edgeCharacters = characters.size() - 2; // no white space at either end: it would be trimmed

    QStringList secrets;
    while (secrets.size() < 40) {
        QString secret;
        const std::size_t length = 6 + pick(7);
        for (std::size_t i = 0; i < length; ++i) {
            const bool edge = i == 0 || i + 1 == length;
            secret += characters[static_cast<qsizetype>(pick(edge ? edgeCharacters : characters.size()))];
        }
        if (!QStringLiteral("<redacted>").contains(secret)) secrets << secret;
    }
    UrlSanitizer::registerSensitiveValues(secrets);

    const auto encode = [&](const QString &secret) {
        return writeEach(secret, [&](QStringView) {
            const Write ways[] = {Write::raw, Write::raw, Write::upperHex, Write::lowerHex, Write::plus};
            return ways[pick(5)];
        });
    };
    const QStringList words{QStringLiteral("live"),    QStringLiteral("files"), QStringLiteral("12.ts"),
                            QStringLiteral("get.php"), QStringLiteral("a%20b"), QStringLiteral("x+y")};
    const auto word = [&] { return words[static_cast<qsizetype>(pick(words.size()))]; };

    for (int round = 0; round < 1500; ++round) {
        const QString secret = secrets[static_cast<qsizetype>(pick(secrets.size()))];
        // The secret, written some way, with or without neighbours, in one of the slots of an address.
        QString slot = encode(secret);
        if (pick(2) == 0) slot = word() + slot;
        if (pick(2) == 0) slot += word();
        const std::size_t where = pick(8);
        const auto at = [&](std::size_t place, const QString &otherwise) { return where == place ? slot : otherwise; };

        const QString schemes[] = {QStringLiteral("http"), QStringLiteral("HTTPS"), QStringLiteral("rtsp"),
                                   QStringLiteral("rtmp"), QStringLiteral("udp"),   QStringLiteral("mms")};
        QString address = schemes[pick(6)] + QStringLiteral("://");
        if (where == 0 || pick(4) == 0) address += at(0, QStringLiteral("bob:pw")) + u'@';
        address += at(1, QStringLiteral("h.example"));
        if (pick(3) == 0) address += QStringLiteral(":8080");
        for (std::size_t segments = 1 + pick(3), i = 0; i < segments; ++i)
            address += u'/' + word();
        if (where == 2) address += u'/' + slot;
        if (where == 3 || pick(2) == 0) address += QStringLiteral("?type=m3u&") + at(3, word()) + u'=' + word();
        if (where == 4) address += QStringLiteral("&name=") + slot;
        if (where == 5) address += u'#' + slot;
        if (where == 6) address += QStringLiteral("|User-Agent=") + slot;

        QString input;
        switch (pick(3)) {
        case 0: input = address; break;
        case 1: input = QStringLiteral("GET ") + address + QStringLiteral(" failed"); break;
        default: input = address + QStringLiteral(" and ") + (where == 7 ? slot : word()) + QStringLiteral(" end");
        }
        if (where == 7 && !input.contains(slot)) input = QStringLiteral("note ") + slot;

        const QString outputs[] = {UrlSanitizer::sanitize(input), SafeLogger::sanitizeText(input)};
        for (const QString &output : outputs) {
            const QStringList readings = readingsOf(output);
            for (const QString &registered : secrets)
                ASSERT_FALSE(reveals(readings, registered)) << input.toStdString() << " -> " << output.toStdString();
        }
    }
}
