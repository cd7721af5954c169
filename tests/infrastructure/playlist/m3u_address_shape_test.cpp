/*
 * Holds the address scan to the results of the full URI parser. Both get the same addresses, and
 * the scan must accept, reject and split each one as the parser does, so the first table lists
 * inputs without expected results. A second table pins which schemes count as web and which as
 * stream addresses.
 */
#include "infrastructure/playlist/m3u_address_shape.h"

#include "core/text/text.h"
#include "core/uri/uri.h"

#include <gtest/gtest.h>

using nimbral::M3uAddressShape;
using nimbral::Uri;

TEST(M3uAddressShape, AgreesWithUriParsing) {
    const char16_t *addresses[] = {
        u"http://h/live/1.ts",
        u"HTTPS://User:Pw@Example.COM:8080/Movie/Film.MKV?token=1#frag",
        u"rtmp://h",
        u"udp://@239.0.0.1:1234",
        u"http://h:99999/x", // port out of range
        u"http://h:8o/x",    // port not digits
        u"http://h:/x",
        u"http://[::1]:8080/vod/a.mp4",
        u"http://[::1/x", // unclosed bracket
        u"http://[nothost]/x",
        u"http://[::1]x/y",
        u"1http://h/x", // invalid scheme
        u"ht tp://h/x",
        u":x",
        u"//cdn/live/1.ts",
        u"live/1.ts",
        u"/abs/a.m3u8",
        u"http://",
        u"http://my host/Caf\u00e9 Film.mp4",
        u"http://h/a%2Fb/%zz/100%",
        u"http://h/a b/[x]/\u00c9.TS",
        u"http://a@b@c/x.ts",
        u"mailto:a@b",
        u"file:///tmp/a.m3u",
        u"http://h?q=/x/y.ts", // the authority ends at "?" even before a later "/"
        u"http://h#f/x",
        u"http://u@h?x@y/z",
        u"http://h:80?x",
        u"http://h/a?b#c/d",
        u"http://h/a#b?c",
        u"http://h\u012F\u2F00:8/x\u2F00/y", // units whose low or high byte is "/" are not "/"
        u"http://h/a/b.ts?x=\ufffd#\ufffd",
        u"http://h/a#?b",
        u"http://h?",
        u"rtsp://h#",
        u"",
    };
    for (const char16_t *raw : addresses) {
        const QString address = QString::fromUtf16(raw);
        SCOPED_TRACE(address.toStdString());
        const std::optional<Uri> uri = Uri::parse(address);
        const std::optional<M3uAddressShape> shape = M3uAddressShape::scan(address);
        // An address rejected by only one side ends the test here, since the lines below read both
        // results. When both reject it, nothing is left to compare.
        ASSERT_EQ(shape.has_value(), uri.has_value());
        if (!uri) continue;
        EXPECT_EQ(shape->hasScheme(), uri->isAbsolute());
        // Only the scan's scheme is folded, so it may keep the case of the address, while the
        // parser has to deliver lower case: "HTTPS" against "https".
        EXPECT_EQ(nimbral::text::toLower(shape->scheme()), uri->scheme());
        EXPECT_EQ(shape->host().toString(), uri->host());
        // The buffer starts with old text, so an implementation that appended to it, or left it
        // alone when the path is empty, would fail.
        QString lowerPath = QStringLiteral("left over from an earlier address");
        shape->lowerEncodedPath(lowerPath);
        EXPECT_EQ(lowerPath, nimbral::text::toLower(uri->path()));
        // What comes before the query names the same resource, without query or fragment.
        const QStringView beforeQuery = shape->beforeQuery();
        EXPECT_TRUE(address.startsWith(beforeQuery));
        const std::optional<Uri> resource = Uri::parse(beforeQuery);
        ASSERT_TRUE(resource.has_value());
        EXPECT_EQ(resource->scheme(), uri->scheme());
        EXPECT_EQ(resource->host(), uri->host());
        EXPECT_EQ(resource->path(), uri->path());
        EXPECT_EQ(resource->query(), std::nullopt);
        EXPECT_EQ(resource->fragment(), std::nullopt);
        // The negations ask whether a query or fragment is present, not whether it has any text.
        // The prefix may equal the whole address only if neither is there.
        EXPECT_EQ(beforeQuery.size() == address.size(), !uri->query() && !uri->fragment());
    }
}

TEST(M3uAddressShape, TellsWebAndStreamSchemes) {
    struct Case {
        const char16_t *address;
        bool web;
        bool stream;
    };
    // Every web scheme here is also a stream scheme, but not the other way round. The rows with
    // neither flag must still scan successfully, even "//h/x", which has no scheme at all.
    // Upper-case rows require a comparison that ignores case.
    const Case cases[] = {
        {u"HTTP://h/x", true, true}, {u"https://h", true, true},   {u"rtmp://h/x", false, true},
        {u"RTSP://h", false, true},  {u"udp://h", false, true},    {u"rtp://h", false, true},
        {u"mms://h", false, false},  {u"file:///x", false, false}, {u"ftp://h/x", false, false},
        {u"//h/x", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.address).toStdString());
        const auto shape = M3uAddressShape::scan(QStringView(c.address));
        ASSERT_TRUE(shape.has_value());
        EXPECT_EQ(shape->isWebScheme(), c.web);
        EXPECT_EQ(shape->isStreamScheme(), c.stream);
    }
}
