#include "core/uri/uri.h"

#include <QUrl>
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

using nimbral::Uri;

namespace {

std::optional<QString> opt(const char16_t *text) {
    if (text == nullptr) return std::nullopt;
    return QString::fromUtf16(text);
}

Uri parsed(QStringView text) {
    const auto uri = Uri::parse(text);
    if (!uri) throw std::runtime_error("fixture does not parse");
    return *uri;
}

} // namespace

TEST(UriParse, SplitsComponents) {
    struct Case {
        const char16_t *input;
        const char16_t *scheme;
        const char16_t *userInfo; // nullptr: none
        const char16_t *host;     // nullptr: no authority
        std::optional<int> port;
        const char16_t *path;
        const char16_t *query;
        const char16_t *fragment;
    };
    const Case cases[] = {
        {u"http://user:pa%20ss@Example.COM:8080/a/b?x=1&y#frag", u"http", u"user:pa%20ss", u"Example.COM", 8080,
         u"/a/b", u"x=1&y", u"frag"},
        {u"HTTP://h:80/x", u"http", nullptr, u"h", 80, u"/x", nullptr, nullptr},
        // Without "//" the text after the scheme is a path, so a port-like suffix is no port.
        {u"host:8080", u"host", nullptr, nullptr, std::nullopt, u"8080", nullptr, nullptr},
        {u"http://h?", u"http", nullptr, u"h", std::nullopt, u"", u"", nullptr},
        {u"http://h#", u"http", nullptr, u"h", std::nullopt, u"", nullptr, u""},
        {u"http://h:/x", u"http", nullptr, u"h", std::nullopt, u"/x", nullptr, nullptr},
        {u"http://", u"http", nullptr, u"", std::nullopt, u"", nullptr, nullptr},
        {u"//h/p", u"", nullptr, u"h", std::nullopt, u"/p", nullptr, nullptr},
        {u"/abs/p", u"", nullptr, nullptr, std::nullopt, u"/abs/p", nullptr, nullptr},
        {u"rel/p?q", u"", nullptr, nullptr, std::nullopt, u"rel/p", u"q", nullptr},
        {u"", u"", nullptr, nullptr, std::nullopt, u"", nullptr, nullptr},
        {u"http://[::1]:8080/x", u"http", nullptr, u"::1", 8080, u"/x", nullptr, nullptr},
        // The last "@" ends the user information, so a password may hold "@".
        {u"http://a@b@c/", u"http", u"a%40b", u"c", std::nullopt, u"/", nullptr, nullptr},
        {u"http://@h", u"http", u"", u"h", std::nullopt, u"", nullptr, nullptr},
        {u"file:///tmp/a.m3u", u"file", nullptr, u"", std::nullopt, u"/tmp/a.m3u", nullptr, nullptr},
        {u"mailto:a@b", u"mailto", nullptr, nullptr, std::nullopt, u"a@b", nullptr, nullptr},
        // The host stays as written so validation can see the space.
        {u"http://my host/x", u"http", nullptr, u"my host", std::nullopt, u"/x", nullptr, nullptr},
        {u"http://Bücher.de/", u"http", nullptr, u"Bücher.de", std::nullopt, u"/", nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.input).toStdString());
        const auto uri = Uri::parse(c.input);
        ASSERT_TRUE(uri.has_value());
        EXPECT_EQ(uri->scheme(), QString::fromUtf16(c.scheme));
        EXPECT_EQ(uri->isAbsolute(), *c.scheme != u'\0');
        EXPECT_EQ(uri->hasUserInfo(), c.userInfo != nullptr);
        EXPECT_EQ(uri->userInfo(), opt(c.userInfo).value_or(QString()));
        EXPECT_EQ(uri->hasAuthority(), c.host != nullptr);
        EXPECT_EQ(uri->host(), opt(c.host).value_or(QString()));
        EXPECT_EQ(uri->port(), c.port);
        EXPECT_EQ(uri->path(), QString::fromUtf16(c.path));
        EXPECT_EQ(uri->query(), opt(c.query));
        EXPECT_EQ(uri->fragment(), opt(c.fragment));
    }
}

// Characters a component does not allow are escaped; only texts that cannot be a reference fail.
TEST(UriParse, EncodesDisallowedCharactersAndRejectsOnlyHopelessText) {
    const QString smiley = QString::fromUtf16(u"http://x/\U0001F600");
    const QString loneSurrogate = QStringLiteral("http://x/a") + QChar(0xD800);
    struct Case {
        QString input;
        const char16_t *text; // nullptr: the parse fails
    };
    const Case cases[] = {
        {QStringLiteral("http://x/a b"), u"http://x/a%20b"},
        {QStringLiteral("http://x/[a]{b}^`"), u"http://x/%5Ba%5D%7Bb%7D%5E%60"},
        {QStringLiteral("http://x/%zz%4"), u"http://x/%25zz%254"},
        {QStringLiteral("http://x/%2f"), u"http://x/%2f"},
        {QString::fromUtf16(u"http://x/é?q=é#é"), u"http://x/%C3%A9?q=%C3%A9#%C3%A9"},
        {QStringLiteral("http://x/?a=[1]|b\"<>"), u"http://x/?a=%5B1%5D%7Cb%22%3C%3E"},
        {QStringLiteral("http://x/#a#b"), u"http://x/#a%23b"},
        {QStringLiteral("http://x/\\y\t\n"), u"http://x/%5Cy%09%0A"},
        {smiley, u"http://x/%F0%9F%98%80"},
        {loneSurrogate, u"http://x/a%EF%BF%BD"},
        {QStringLiteral("http://my host/x"), u"http://my%20host/x"},
        {QStringLiteral("http://us er:p@ss@h/"), u"http://us%20er:p%40ss@h/"},
        {QStringLiteral("http://a[b/"), u"http://a%5Bb/"},
        {QString::fromUtf16(u"http://Bücher.de/"), u"http://B%C3%BCcher.de/"},
        {QStringLiteral("a b/c"), u"a%20b/c"},
        {QStringLiteral("HTTP://H/x"), u"http://H/x"},
        {QStringLiteral("http://[v1.a:b]/"), u"http://[v1.a:b]/"},
        {QStringLiteral("http://[fe80::1%25eth0]:1/"), u"http://[fe80::1%25eth0]:1/"},
        {QStringLiteral("http://[::ffff:1.2.3.4]/"), u"http://[::ffff:1.2.3.4]/"},
        {QStringLiteral("http://[1:2:3:4:5:6:7:8]/"), u"http://[1:2:3:4:5:6:7:8]/"},
        {QStringLiteral("http://[1:2:3:4:5:6:7::]/"), u"http://[1:2:3:4:5:6:7::]/"},
        {QStringLiteral("http://h:0080/"), u"http://h:80/"},
        {QStringLiteral("1http://x"), nullptr},
        {QStringLiteral(":x"), nullptr},
        {QStringLiteral("ht tp://x"), nullptr},
        {QStringLiteral(" http://x"), nullptr},
        {QStringLiteral("http://h:port/"), nullptr},
        {QStringLiteral("http://h:65536/"), nullptr},
        {QStringLiteral("http://h:99999999999999999999/"), nullptr},
        {QStringLiteral("http://h:-1/"), nullptr},
        {QString::fromUtf16(u"http://h:８0/"), nullptr},
        {QStringLiteral("http://h:80:90/"), nullptr},
        {QStringLiteral("http://::1/"), nullptr},
        {QStringLiteral("http://[::1/x"), nullptr},
        {QStringLiteral("http://[::1]x/"), nullptr},
        {QStringLiteral("http://[not ipv6]/"), nullptr},
        {QStringLiteral("http://[1:2:3:4:5:6:7:8:9]/"), nullptr},
        {QStringLiteral("http://[1::2::3]/"), nullptr},
        {QStringLiteral("http://[1::2:3:4:5:6:7:8]/"), nullptr},
        {QStringLiteral("http://[1:2:3:4:5:6:7]/"), nullptr},
        {QStringLiteral("http://[1.2.3.4]/"), nullptr},
        {QStringLiteral("http://[::1%eth0]/"), nullptr},
        {QStringLiteral("http://[]/"), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        const auto uri = Uri::parse(c.input);
        if (c.text == nullptr) {
            EXPECT_FALSE(uri.has_value());
            continue;
        }
        ASSERT_TRUE(uri.has_value());
        EXPECT_EQ(uri->toString(), QString::fromUtf16(c.text));
    }
}

TEST(UriParse, DefaultPortsCountAsNoPortButStayWritten) {
    struct Case {
        const char16_t *input;
        std::optional<int> port;
        bool nonDefault;
    };
    const Case cases[] = {
        {u"http://h:80/x", 80, false},      {u"HTTPS://h:443", 443, false}, {u"https://h:80", 80, true},
        {u"http://h:443", 443, true},       {u"http://h:8080", 8080, true}, {u"ftp://h:21", 21, true},
        {u"http://h", std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.input).toStdString());
        const Uri uri = parsed(c.input);
        EXPECT_EQ(uri.port(), c.port);
        EXPECT_EQ(uri.hasNonDefaultPort(), c.nonDefault);
    }
    EXPECT_EQ(parsed(u"http://h:80/x").toString(), QStringLiteral("http://h:80/x"));
}

TEST(UriParse, HostIsKeptAsWrittenAndEncodedOnlyWhenRecomposed) {
    struct Case {
        const char16_t *input;
        const char16_t *host;
        const char16_t *encodedHost;
        bool ipLiteral;
    };
    const Case cases[] = {
        {u"http://my host/x", u"my host", u"my%20host", false},
        {u"http://my%20host/x", u"my%20host", u"my%20host", false},
        {u"http://Bücher.DE/", u"Bücher.DE", u"B%C3%BCcher.DE", false},
        {u"http://[FE80::1]/", u"FE80::1", u"[FE80::1]", true},
        {u"http://h%zz/", u"h%zz", u"h%25zz", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.input).toStdString());
        const Uri uri = parsed(c.input);
        EXPECT_EQ(uri.host(), QString::fromUtf16(c.host));
        EXPECT_EQ(uri.encodedHost(), QString::fromUtf16(c.encodedHost));
        EXPECT_EQ(uri.isIpLiteralHost(), c.ipLiteral);
    }
}

TEST(UriPath, SegmentsAreDecoded) {
    struct Case {
        const char16_t *input;
        QStringList segments;
    };
    const Case cases[] = {
        {u"http://h/a%20b//c%2Fd/", {"a b", "", "c/d", ""}},
        {u"http://h", {}},
        {u"http://h/", {""}},
        {u"rel/x+y", {"rel", "x+y"}},
        {u"http://h/%E2%82%AC/%FF", {QString::fromUtf16(u"€"), QString::fromUtf16(u"\uFFFD")}},
        {u"http://h/live/u/p/1.ts", {"live", "u", "p", "1.ts"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.input).toStdString());
        EXPECT_EQ(parsed(c.input).pathSegments(), c.segments);
    }
}

TEST(UriQuery, ItemsAreDecodedInOrder) {
    using Items = QList<QPair<QString, QString>>;
    const Uri uri = parsed(u"http://h/get.php?a=1&&b&c=x+y%2B&a=2&=v&k=%E2%82%AC&User%20Name=n#f");

    EXPECT_EQ(uri.queryItems(), (Items{{"a", "1"},
                                       {"b", ""},
                                       {"c", "x y+"},
                                       {"a", "2"},
                                       {"", "v"},
                                       {"k", QString::fromUtf16(u"€")},
                                       {"User Name", "n"}}));
    EXPECT_EQ(uri.queryItems(false)[2], (QPair<QString, QString>{"c", "x+y+"}));
    EXPECT_TRUE(parsed(u"http://h/x").queryItems().isEmpty());
    EXPECT_TRUE(parsed(u"http://h/x?").queryItems().isEmpty());

    struct Case {
        const char16_t *key;
        const char16_t *exact;             // last value of the exact key
        const char16_t *firstIgnoringCase; // first value of a key equal ignoring case
    };
    const Case cases[] = {
        {u"a", u"2", u"1"},        {u"A", nullptr, u"1"}, {u"b", u"", u""}, {u"user name", nullptr, u"n"},
        {u"zz", nullptr, nullptr}, {u"", u"v", u"v"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.key).toStdString());
        EXPECT_EQ(uri.queryValue(QString::fromUtf16(c.key)), opt(c.exact));
        EXPECT_EQ(uri.firstQueryValueIgnoringCase(QString::fromUtf16(c.key)), opt(c.firstIgnoringCase));
    }
    EXPECT_EQ(uri.queryValue(u"c", false), QStringLiteral("x+y+"));
}

TEST(UriNormalize, CaseEscapesAndDotSegments) {
    struct Case {
        const char16_t *input;
        const char16_t *normalized;
    };
    const Case cases[] = {
        {u"HTTP://User@Example.COM:80/%7euser/%2f%e2%82%ac?Q=%7E%41#F%7e",
         u"http://User@example.com:80/~user/%2F%E2%82%AC?Q=~A#F~"},
        {u"http://h/a/../b", u"http://h/b"},
        {u"http://h/a/./b/../../c/", u"http://h/c/"},
        {u"http://h/%2E%2E/x", u"http://h/x"},
        {u"http://h/../../x", u"http://h/x"},
        {u"http://h/a/..", u"http://h/"},
        {u"/a/../b", u"/b"},
        {u"../a/./b", u"../a/./b"},
        {u"http://[FE80::A%25EN0]/", u"http://[fe80::a%25en0]/"},
        {u"http://%41B.c/", u"http://ab.c/"},
        {u"http://ÄB/", u"http://%C3%A4b/"},
        {u"http://My Host/", u"http://my%20host/"},
        // A path that starts with "//" after dot removal must not read back as an authority.
        {u"foo:/..//bar", u"foo:/.//bar"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.input).toStdString());
        const Uri normalized = parsed(c.input).normalized();
        EXPECT_EQ(normalized.toString(), QString::fromUtf16(c.normalized));
        EXPECT_EQ(normalized.normalized(), normalized);
    }
    EXPECT_EQ(parsed(u"http://My Host/").normalized().host(), QStringLiteral("my host"));
}

TEST(UriResolve, ReferenceResolutionExamples) {
    struct Case {
        const char16_t *base;
        const char16_t *reference;
        const char16_t *target;
    };
    constexpr const char16_t *kBase = u"http://a/b/c/d;p?q";
    const Case cases[] = {
        // Normal examples.
        {kBase, u"g:h", u"g:h"},
        {kBase, u"g", u"http://a/b/c/g"},
        {kBase, u"./g", u"http://a/b/c/g"},
        {kBase, u"g/", u"http://a/b/c/g/"},
        {kBase, u"/g", u"http://a/g"},
        {kBase, u"//g", u"http://g"},
        {kBase, u"?y", u"http://a/b/c/d;p?y"},
        {kBase, u"g?y", u"http://a/b/c/g?y"},
        {kBase, u"#s", u"http://a/b/c/d;p?q#s"},
        {kBase, u"g#s", u"http://a/b/c/g#s"},
        {kBase, u"g?y#s", u"http://a/b/c/g?y#s"},
        {kBase, u";x", u"http://a/b/c/;x"},
        {kBase, u"g;x", u"http://a/b/c/g;x"},
        {kBase, u"g;x?y#s", u"http://a/b/c/g;x?y#s"},
        {kBase, u"", u"http://a/b/c/d;p?q"},
        {kBase, u".", u"http://a/b/c/"},
        {kBase, u"./", u"http://a/b/c/"},
        {kBase, u"..", u"http://a/b/"},
        {kBase, u"../", u"http://a/b/"},
        {kBase, u"../g", u"http://a/b/g"},
        {kBase, u"../..", u"http://a/"},
        {kBase, u"../../", u"http://a/"},
        {kBase, u"../../g", u"http://a/g"},
        // Abnormal examples.
        {kBase, u"../../../g", u"http://a/g"},
        {kBase, u"../../../../g", u"http://a/g"},
        {kBase, u"/./g", u"http://a/g"},
        {kBase, u"/../g", u"http://a/g"},
        {kBase, u"g.", u"http://a/b/c/g."},
        {kBase, u".g", u"http://a/b/c/.g"},
        {kBase, u"g..", u"http://a/b/c/g.."},
        {kBase, u"..g", u"http://a/b/c/..g"},
        {kBase, u"./../g", u"http://a/b/g"},
        {kBase, u"./g/.", u"http://a/b/c/g/"},
        {kBase, u"g/./h", u"http://a/b/c/g/h"},
        {kBase, u"g/../h", u"http://a/b/c/h"},
        {kBase, u"g;x=1/./y", u"http://a/b/c/g;x=1/y"},
        {kBase, u"g;x=1/../y", u"http://a/b/c/y"},
        {kBase, u"g?y/./x", u"http://a/b/c/g?y/./x"},
        {kBase, u"g?y/../x", u"http://a/b/c/g?y/../x"},
        {kBase, u"g#s/./x", u"http://a/b/c/g#s/./x"},
        {kBase, u"g#s/../x", u"http://a/b/c/g#s/../x"},
        {kBase, u"http:g", u"http:g"},
        // Playlist entries and redirect targets.
        {u"http://h/lists/a.m3u", u"live/1.ts", u"http://h/lists/live/1.ts"},
        {u"http://u:p@h:8080/lists/a.m3u?x=1", u"../b.m3u8", u"http://u:p@h:8080/b.m3u8"},
        {u"http://h/a.m3u", u"//cdn.example/x", u"http://cdn.example/x"},
        {u"http://h/a.m3u", u"https://o/z", u"https://o/z"},
        {u"http://h", u"x", u"http://h/x"},
        {u"http://h/a", u"x y", u"http://h/x%20y"},
        {u"http://[::1]:81/a/b", u"c", u"http://[::1]:81/a/c"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(
            (QString::fromUtf16(c.base) + QStringLiteral(" + ") + QString::fromUtf16(c.reference)).toStdString());
        const auto target = parsed(c.base).resolved(QString::fromUtf16(c.reference));
        ASSERT_TRUE(target.has_value());
        EXPECT_EQ(target->toString(), QString::fromUtf16(c.target));
    }
    EXPECT_FALSE(parsed(kBase).resolved(u"1x:y").has_value());
}

// The request line must carry the address text unchanged, so QUrl has to accept it as it is.
TEST(UriEncoded, QUrlStrictModeKeepsTheText) {
    const char16_t *inputs[] = {
        u"http://x/a b?q=[1]|x#f g",
        u"http://[::1]:8080/p?a=%zz",
        u"http://u:p%40@h/é/\U0001F600",
        u"https://h/get.php?username=a+b&password=c%26d",
        u"http://h",
    };
    for (const char16_t *input : inputs) {
        SCOPED_TRACE(QString::fromUtf16(input).toStdString());
        const QByteArray encoded = parsed(input).toEncoded();
        const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
        ASSERT_TRUE(url.isValid()) << url.errorString().toStdString();
        EXPECT_EQ(url.toEncoded(), encoded);
    }
}

TEST(UriLocalPath, FileAddressesOnly) {
    struct Case {
        const char16_t *input;
        const char16_t *path; // nullptr: not a local file
    };
    const Case cases[] = {
        {u"file:///tmp/a%20b.m3u", u"/tmp/a b.m3u"},
        {u"file://localhost/x", u"/x"},
        {u"FILE://LOCALHOST/x", u"/x"},
        {u"file:/x/y", u"/x/y"},
        {u"file:///tmp/%E2%82%AC+1", u"/tmp/€+1"},
        {u"file://server/x", nullptr},
        {u"http://h/x", nullptr},
        {u"/tmp/x", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.input).toStdString());
        EXPECT_EQ(parsed(c.input).toLocalPath(), opt(c.path));
    }
}

TEST(UriBuild, BuildersEncodeAndKeepTheReferenceReadable) {
    const Uri built = Uri()
                          .withScheme(QStringLiteral("HTTP"))
                          .withHost(QStringLiteral("Example.com"))
                          .withPort(8080)
                          .withPath(QStringLiteral("a b"))
                          .withQuery(QStringLiteral("x=[1]"))
                          .withFragment(QStringLiteral("f"));
    EXPECT_EQ(built.toString(), QStringLiteral("http://Example.com:8080/a%20b?x=%5B1%5D#f"));
    EXPECT_EQ(built.path(), QStringLiteral("/a%20b"));

    const Uri full = parsed(u"http://u@h:81/p?q#f");
    EXPECT_EQ(full.withHost(std::nullopt).toString(), QStringLiteral("http:/p?q#f"));
    EXPECT_EQ(full.withUserInfo(std::nullopt).withQuery(std::nullopt).withFragment(QString()).toString(),
              QStringLiteral("http://h:81/p#"));
    EXPECT_EQ(full.withPort(std::nullopt).withUserInfo(QStringLiteral("a b")).toString(),
              QStringLiteral("http://a%20b@h/p?q#f"));

    struct HostCase {
        const char16_t *host;
        const char16_t *text;
    };
    const HostCase hosts[] = {
        {u"[::1]", u"http://[::1]/p?q#f"},
        {u"::1", u"http://[::1]/p?q#f"},
        {u"my host", u"http://my%20host/p?q#f"},
        {u"a:b", u"http://a%3Ab/p?q#f"},
    };
    for (const auto &c : hosts) {
        SCOPED_TRACE(QString::fromUtf16(c.host).toStdString());
        const Uri uri = parsed(u"http://h/p?q#f").withHost(QString::fromUtf16(c.host));
        EXPECT_EQ(uri.toString(), QString::fromUtf16(c.text));
        EXPECT_EQ(Uri::parse(uri.toString())->encodedHost(), uri.encodedHost());
    }

    // Adding an authority makes a relative path absolute; recomposing guards paths that would
    // otherwise read back as an authority or a scheme.
    EXPECT_EQ(parsed(u"rel").withHost(QStringLiteral("h")).toString(), QStringLiteral("//h/rel"));
    EXPECT_EQ(parsed(u"rel").withPort(81).toString(), QStringLiteral("//:81/rel"));
    EXPECT_EQ(Uri().withPath(QStringLiteral("a:b")).toString(), QStringLiteral("./a:b"));
    EXPECT_EQ(Uri().withPath(QStringLiteral("//x")).toString(), QStringLiteral("/.//x"));

    EXPECT_THROW((void)Uri().withScheme(QStringLiteral("1x")), std::invalid_argument);
    EXPECT_THROW((void)Uri().withPort(65536), std::invalid_argument);
    EXPECT_THROW((void)Uri().withPort(-1), std::invalid_argument);
}

// Random texts from the characters that matter to the grammar: nothing crashes, and every text
// produced reads back as itself.
TEST(UriRobustness, RandomTextsParseToStableText) {
    const QString alphabet = QString::fromUtf16(u"aB1:/?#[]@%2F. é+=&|\\v") + QChar(0xD83D) + QChar(0xDE00);
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> length(0, 24);
    std::uniform_int_distribution<qsizetype> pick(0, alphabet.size() - 1);
    const Uri base = parsed(u"http://h/a/b?q");
    int parsedCount = 0;
    for (int round = 0; round < 5000; ++round) {
        QString text;
        for (int n = length(random); n > 0; --n)
            text.append(alphabet[pick(random)]);
        if (round % 3 == 0) text.prepend(QStringLiteral("http://"));
        SCOPED_TRACE(text.toStdString());
        const auto uri = Uri::parse(text);
        if (!uri) continue;
        ++parsedCount;
        for (const Uri &form : {*uri, uri->normalized(), base.resolved(*uri)}) {
            const QString written = form.toString();
            const auto again = Uri::parse(written);
            ASSERT_TRUE(again.has_value()) << written.toStdString();
            ASSERT_EQ(again->toString(), written);
        }
    }
    EXPECT_GT(parsedCount, 1000);
}
