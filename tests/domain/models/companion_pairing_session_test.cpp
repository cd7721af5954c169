/*
 * Reads pairing sessions from JSON with a fake clock, which makes the fallback expiry a fixed
 * value. The first test covers text fields and their defaults, the second the forms an expiry time
 * can take. The reader gets the clock as an argument, so the results don't depend on when the
 * tests run.
 */
#include "domain/models/companion_pairing_session.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using json::Json;

TEST(CompanionPairingSessionTest, ReadsTextFormsAndDefaults) {
    const FakeClock clock(Instant::fromMillis(1'700'000'000'000, true));
    const CompanionPairingSession session = CompanionPairingSession::fromJson(
        Json::parse(R"({"sessionId":77,"pairingCode":"ABCD","qrTargetUrl":"https://portal/pair/77","extra":1})"),
        clock);
    // The numeric id becomes text, the unknown key "extra" is ignored, and the missing intent
    // falls back to "playlists".
    EXPECT_EQ(session.sessionId(), u"77"_qs);
    EXPECT_EQ(session.intent(), u"playlists"_qs);
    EXPECT_EQ(session.pairingCode(), u"ABCD"_qs);
    EXPECT_EQ(session.matchingConfirmationCode(), u""_qs);
    EXPECT_EQ(session.qrTargetUrl(), u"https://portal/pair/77"_qs);
}

TEST(CompanionPairingSessionTest, ExpiryIsReadAsAUtcInstantOrTenMinutesFromNow) {
    const FakeClock clock(Instant::fromMillis(1'700'000'000'000, true));
    // The clock's time plus 600,000 ms, flagged as UTC like the clock itself.
    const Instant tenMinutesLater = Instant::fromMillis(1'700'000'600'000, true);
    struct Case {
        const char *json;
        Instant expected;
    };
    // Missing, null and unparseable values share the fallback. With an offset of +02:00, noon is
    // 10:00 UTC.
    const Case cases[] = {
        {R"({})", tenMinutesLater},
        {R"({"expiresAt":null})", tenMinutesLater},
        {R"({"expiresAt":"tomorrow"})", tenMinutesLater},
        {R"({"expiresAt":"2025-06-01T12:00:00Z"})", Instant::fromUtcFields(2025, 6, 1, 12)},
        {R"({"expiresAt":"2025-06-01T12:00:00+02:00"})", Instant::fromUtcFields(2025, 6, 1, 10)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const Instant expiresAt = CompanionPairingSession::fromJson(Json::parse(c.json), clock).expiresAt();
        EXPECT_EQ(expiresAt, c.expected); // equality includes the UTC flag
    }

    // Without an offset the text is local time, converted to the same moment in UTC.
    const Instant local =
        CompanionPairingSession::fromJson(Json::parse(R"({"expiresAt":"2025-06-01T12:00:00"})"), clock).expiresAt();
    // The flag and the moment are checked separately because the expected value is built from
    // local fields; this holds in whatever zone the test runs.
    EXPECT_TRUE(local.isUtc());
    EXPECT_TRUE(local.sameMoment(Instant::fromLocalFields(2025, 6, 1, 12)));
}

} // namespace
} // namespace nimbral
