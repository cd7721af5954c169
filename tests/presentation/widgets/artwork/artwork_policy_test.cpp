/*
 * Pins down when artwork is fetched, which placeholder size a width gets, and how an address and
 * decode width travel inside one image source string. The policy tests work on plain values, with
 * no window or server. The last test writes a source with one function and reads its id back with
 * another, so the two must agree on the format.
 */
#include "presentation/widgets/artwork/artwork_image_source.h"
#include "presentation/widgets/artwork/artwork_policy.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(ArtworkPolicyTest, LoadsOnlyRealAddressesOfRealChannelsWhileTheListIsNotFlung) {
    struct Case {
        const char *name;
        QString address;
        bool synthetic;
        bool deferring;
        bool expected;
    };
    // The placeholder domain is refused in small letters or capitals when a path follows it, yet
    // the same name ending another host's address still loads.
    const Case cases[] = {
        {"empty", "", false, false, false},
        {"synthetic channel with a real address", "https://cdn.example/logo.png", true, false, false},
        {"placeholder domain with a path", "http://logos.nimbral-benchmark.local/7.png", false, false, false},
        {"placeholder domain in capitals", "http://LOGOS.NIMBRAL-BENCHMARK.LOCAL/7.png", false, false, false},
        {"placeholder name without a slash", "https://cdn.example/nimbral-benchmark.local", false, false, true},
        {"http", "http://cdn.example/logo.png", false, false, true},
        {"https", "https://cdn.example/logo.png", false, false, true},
        {"deferring", "https://cdn.example/logo.png", false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ArtworkPolicy::shouldLoad(c.address, c.synthetic, c.deferring), c.expected);
    }
}

TEST(ArtworkPolicyTest, PlaceholderClassFollowsTheDecodeWidth) {
    using ArtworkPolicy::PlaceholderClass;
    // 380 and up is large, 261 to 379 medium, 260 small; the neighbours 380/379 and 261/260 catch
    // a boundary moved by one.
    const std::pair<int, PlaceholderClass> cases[] = {
        {480, PlaceholderClass::large},  {380, PlaceholderClass::large},  {379, PlaceholderClass::medium},
        {300, PlaceholderClass::medium}, {261, PlaceholderClass::medium}, {260, PlaceholderClass::small},
    };
    for (const auto &[width, expected] : cases) {
        SCOPED_TRACE(width);
        EXPECT_EQ(ArtworkPolicy::placeholderClass(width), expected);
    }
    const ArtworkPolicy::PlaceholderMetrics small = ArtworkPolicy::placeholderMetrics(PlaceholderClass::small);
    EXPECT_EQ(small.inset, 10);
    EXPECT_EQ(small.discDiameter, 40);
    EXPECT_EQ(ArtworkPolicy::placeholderMetrics(PlaceholderClass::large).discDiameter, 56);
}

TEST(ArtworkImageSourceTest, AddressAndWidthSurviveTheRoundTripAndForeignIdsAreRefused) {
    const QString address = QStringLiteral("https://cdn.example/logos/ä b.png?size=large&x=/+");
    const QString source = artworkImageSource(address, 76);
    ASSERT_TRUE(source.startsWith("image://art/76/"));
    const std::optional<ArtworkImageRequest> request = parseArtworkImageId(source.mid(12));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->address, address);
    EXPECT_EQ(request->decodeWidth, 76);

    // In turn: nothing, no slash, nothing after the slash, a width that is no number, zero, a
    // width too large, and a bad address part.
    for (const char *id : {"", "76", "76/", "x/aHR0cA", "0/aHR0cA", "99999/aHR0cA", "76/!!!"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(parseArtworkImageId(QString::fromLatin1(id)));
    }
}

} // namespace
} // namespace nimbral
