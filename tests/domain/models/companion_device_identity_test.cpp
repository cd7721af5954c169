/*
 * Exercises the device identity as a value that is written to JSON, read back and copied with
 * changes. The round trip feeds the writer's own output to the reader, so both must agree on key
 * names. The other tests cover input that is incomplete or of another type, and copies that
 * replace one field.
 */
#include "domain/models/companion_device_identity.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using json::Json;

// Eight characters of prefix and 64 letters, 72 in all; the tests compare it whole, so a shortened
// or altered secret would show.
const QString kSecret = u"ziv-sec-"_qs + QString(64, u'a');

TEST(CompanionDeviceIdentityTest, RoundTripsWithExactlyItsFourKeys) {
    const CompanionDeviceIdentity original({.deviceId = u"ZIV-AB12-CD34-EF56"_qs,
                                            .hardwareFingerprintHash = QString(64, u'f'),
                                            .deviceSecret = kSecret,
                                            .portalBaseUrl = u"https://portal.example"_qs});
    const Json written = original.toJson();
    // Comparing the dumped text, and not the parsed values, also pins the order of the keys and
    // shows that no fifth key is written.
    EXPECT_EQ(json::dump(written).toStdString(),
              R"({"deviceId":"ZIV-AB12-CD34-EF56","hardwareFingerprintHash":")" + std::string(64, 'f') +
                  R"(","deviceSecret":")" + kSecret.toStdString() + R"(","portalBaseUrl":"https://portal.example"})");
    const CompanionDeviceIdentity read = CompanionDeviceIdentity::fromJson(written);
    EXPECT_EQ(read.deviceId(), original.deviceId());
    EXPECT_EQ(read.hardwareFingerprintHash(), original.hardwareFingerprintHash());
    EXPECT_EQ(read.deviceSecret(), original.deviceSecret());
    EXPECT_EQ(read.portalBaseUrl(), original.portalBaseUrl());
}

TEST(CompanionDeviceIdentityTest, ReaderTakesTextFormsAndFallsBack) {
    const CompanionDeviceIdentity read =
        CompanionDeviceIdentity::fromJson(Json::parse(R"({"deviceId":12345,"hardwareFingerprintHash":null})"));
    // A number is taken as its text, while an explicit null and a missing key both end as an empty
    // string.
    EXPECT_EQ(read.deviceId(), u"12345"_qs);
    EXPECT_EQ(read.hardwareFingerprintHash(), u""_qs);
    EXPECT_EQ(read.deviceSecret(), u""_qs); // the identity vault then makes a new identity
    // The portal address is the one field here whose fallback is not empty.
    EXPECT_EQ(read.portalBaseUrl(), CompanionDeviceIdentity::kDefaultPortalBaseUrl.toString());
    EXPECT_TRUE(read.portalBaseUrl().startsWith(u"https://"));
}

TEST(CompanionDeviceIdentityTest, CopyWithCarriesTheFingerprintAndSecretOver) {
    const CompanionDeviceIdentity original({.deviceId = u"ZIV-1111-2222-3333"_qs,
                                            .hardwareFingerprintHash = u"hash"_qs,
                                            .deviceSecret = kSecret,
                                            .portalBaseUrl = u"https://old"_qs});
    // Fields not named in the argument come from the original. Losing the secret or fingerprint
    // when only the portal moves would leave a different identity.
    const CompanionDeviceIdentity moved = original.copyWith({.portalBaseUrl = u"https://new"_qs});
    EXPECT_EQ(moved.portalBaseUrl(), u"https://new"_qs);
    EXPECT_EQ(moved.deviceId(), original.deviceId());
    EXPECT_EQ(moved.hardwareFingerprintHash(), u"hash"_qs);
    EXPECT_EQ(moved.deviceSecret(), kSecret);
    EXPECT_EQ(original.copyWith({.deviceId = u"SERVER-ID"_qs}).deviceId(), u"SERVER-ID"_qs);
}

} // namespace
} // namespace nimbral
