/*
 * Checks two static functions that deal with trailer links: one turns raw catalogue text into a
 * clean web address or nothing, the other pulls a YouTube video id out of a link or a bare id.
 * Both tests run a table in which a null expectation means no result. They need no shared state,
 * so rows can be added in any order.
 */
#include "domain/models/trailer_url_normalizer.h"

#include "domain/models/catalog_test_text.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::expectedText;
using testing::optionalText;
using testing::utf8;

TEST(TrailerUrlNormalizerTest, Normalize) {
    struct Case {
        const char16_t *raw;
        const char *expected;
    };
    // Every autoplay parameter goes, wherever it stands, while others such as t=5 stay. An embed
    // link remains an embed link, the scheme and host become lower case, and "/a/../" is resolved.
    // A bare id must have exactly eleven characters to become a watch link. Placeholder words
    // count as no trailer whatever their case and outer spaces.
    const Case cases[] = {
        {u"https://www.youtube.com/watch?v=dQw4w9WgXcQ&autoplay=1", "https://www.youtube.com/watch?v=dQw4w9WgXcQ"},
        {u"https://www.youtube.com/watch?autoplay=1&v=dQw4w9WgXcQ&autoplay=0&t=5",
         "https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=5"},
        {u"https://www.youtube.com/embed/dQw4w9WgXcQ?autoplay=1", "https://www.youtube.com/embed/dQw4w9WgXcQ"},
        {u" HTTPS://WWW.YouTube.com/watch?v=dQw4w9WgXcQ ", "https://www.youtube.com/watch?v=dQw4w9WgXcQ"},
        {u"https://vimeo.com/a/../76979871", "https://vimeo.com/76979871"},
        {u"dQw4w9WgXcQ", "https://www.youtube.com/watch?v=dQw4w9WgXcQ"},
        {u"dQw4w9WgXc", nullptr},                          // ten characters
        {u"dQw4w9WgXcQQ", nullptr},                        // twelve characters
        {u"http://localhost/trailer.mp4", nullptr},        // a host without a dot
        {u"https:///watch", nullptr},                      // no host
        {u"ftp://example.com/trailer.mp4", nullptr},       // not http(s)
        {u"www.youtube.com/watch?v=dQw4w9WgXcQ", nullptr}, // no scheme
        {u"http://exa mple.com:99999/", nullptr},          // does not parse
        {u"0", nullptr},
        {u" NULL ", nullptr},
        {u"None", nullptr},
        {u"n/a", nullptr},
        {u"false", nullptr},
        {u"   ", nullptr},
        {nullptr, nullptr},
    };
    for (const Case &c : cases) {
        const std::optional<QString> raw = optionalText(c.raw);
        SCOPED_TRACE(raw ? utf8(*raw) : "none");
        EXPECT_EQ(utf8(TrailerUrlNormalizer::normalize(raw)), expectedText(c.expected));
    }
}

TEST(TrailerUrlNormalizerTest, ExtractYoutubeVideoId) {
    struct Case {
        const char16_t *text;
        const char *expected;
    };
    // The host has to match as a whole, so "notyoutube.com" fails although it ends in a known
    // name. The path word ignores case, as "Shorts" shows. An id of the wrong length, such as
    // "short" with five characters, gives nothing, and so do channel pages.
    const Case cases[] = {
        {u" dQw4w9WgXcQ ", "dQw4w9WgXcQ"},
        {u"https://youtu.be/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {u"https://www.youtu.be/dQw4w9WgXcQ?t=3", "dQw4w9WgXcQ"},
        {u"https://www.youtube.com/watch?v=dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {u"https://m.youtube.com/watch?feature=share&v=dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {u"https://www.youtube.com/embed/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {u"https://www.youtube-nocookie.com/embed/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {u"https://YOUTUBE.com/Shorts/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {u"https://www.youtube.com/live/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {u"https://www.youtube.com/v/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {u"https://www.youtube.com/channel/UCuAXFkgsw1L7xaCfnd5JJOw", nullptr},
        {u"https://www.youtube.com/@somechannel", nullptr},
        {u"https://youtu.be/", nullptr},
        {u"https://youtu.be/short", nullptr},
        {u"https://notyoutube.com/watch?v=dQw4w9WgXcQ", nullptr},
        {u"https://vimeo.com/76979871", nullptr},
        {u"youtube.com/watch?v=dQw4w9WgXcQ", nullptr}, // no scheme, no host
        {u"", nullptr},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(utf8(text));
        EXPECT_EQ(utf8(TrailerUrlNormalizer::extractYoutubeVideoId(text)), expectedText(c.expected));
    }
}

} // namespace
} // namespace nimbral
