/*
 * Checks XtreamAccountInfo, the record of a provider account: its defaults, the labels and badge
 * derived from it, and its JSON form. The derivation tests build records directly, and the reading
 * tests go from JSON text through parsed() and fromJson. A field of an unexpected type falls back
 * on its own, so one odd value does not cost the rest of the record.
 */
#include "domain/models/xtream_account_info.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

// Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. On broken
// JSON the test is marked as failed, with the text in the message, and goes on with whatever value
// the result holds.
json::Json parsed(const char *text) {
    const json::ParseResult result = json::parse(QByteArray(text));
    EXPECT_TRUE(result.ok()) << text;
    return result.value;
}

// Turns an absent count into the word "none", so that it cannot be mistaken for 0 in a comparison.
std::string countText(const std::optional<int64_t> &count) {
    return count ? std::to_string(*count) : "none";
}

} // namespace

// Pins the state of an account nobody has described yet: the status reads "Active" while the other
// details are absent, false or empty. The reading tests below rely on the same defaults for
// missing keys.
TEST(XtreamAccountInfo, DefaultStandsInForAMissingLoginReply) {
    const XtreamAccountInfo info;
    EXPECT_EQ(info.status(), u"Active");
    EXPECT_FALSE(info.expirationDate());
    EXPECT_FALSE(info.isExpirationUnlimited());
    EXPECT_FALSE(info.activeConnections());
    EXPECT_FALSE(info.maxConnections());
    EXPECT_FALSE(info.isTrial());
    EXPECT_TRUE(info.allowedOutputFormats().isEmpty());
    EXPECT_FALSE(info.serverTimezone());
    EXPECT_EQ(info.summaryBadge().toStdString(), "\u2068Active\u2069 • Exp: Not provided");
}

TEST(XtreamAccountInfo, DerivesActivityLabelAndBadge) {
    // The time is half an hour before local midnight, so a label built from the UTC date would
    // show 10 March in a zone west of UTC.
    const Instant march9 = Instant::fromLocalFields(2026, 3, 9, 23, 30);
    struct Case {
        const char *name;
        XtreamAccountInfo info;
        bool isActive;
        const char *label;
        const char *badge;
    };
    // The badge joins status, connections and expiry with bullets. "Unlimited" stands alone,
    // whereas a date or "Not provided" follows "Exp: ". The year 987 is not padded to four digits.
    // An empty status gets no isolate marks, yet its bullet stays, so that badge starts with a
    // space.
    const Case cases[] = {
        {"typical", XtreamAccountInfo(QStringLiteral("Active"), march9, false, 1, 2, false, {}, std::nullopt), true,
         "2026-03-09", "\u2068Active\u2069 • 1/2 conn • Exp: 2026-03-09"},
        // Unlimited wins over a date in both getters.
        {"unlimited", XtreamAccountInfo(QStringLiteral("Active"), march9, true, 0, 1, false, {}, std::nullopt), true,
         "Unlimited", "\u2068Active\u2069 • 0/1 conn • Unlimited"},
        // Only both counts together make the connection part.
        {"partial counts",
         XtreamAccountInfo(QStringLiteral("TRIAL"), std::nullopt, false, 1, std::nullopt, true, {}, std::nullopt), true,
         "Not provided", "\u2068TRIAL\u2069 • Exp: Not provided"},
        {"expired",
         XtreamAccountInfo(QStringLiteral("Expired"), Instant::fromLocalFields(987, 1, 2), false, std::nullopt, 3,
                           false, {}, std::nullopt),
         false, "987-01-02", "\u2068Expired\u2069 • Exp: 987-01-02"},
        // The provider's status is isolated, so an override in it cannot carry the rest of the badge along.
        {"an override in the status",
         XtreamAccountInfo(QStringLiteral("\u202Eevitca"), std::nullopt, false, 1, 2, false, {}, std::nullopt), false,
         "Not provided", "\u2068\u202Eevitca\u202C\u2069 • 1/2 conn • Exp: Not provided"},
        {"empty status",
         XtreamAccountInfo(QString(), std::nullopt, false, std::nullopt, std::nullopt, false, {}, std::nullopt), false,
         "Not provided", " • Exp: Not provided"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.info.isActive(), c.isActive);
        EXPECT_EQ(c.info.expirationDisplayLabel().toStdString(), c.label);
        EXPECT_EQ(c.info.summaryBadge().toStdString(), c.badge);
    }
}

TEST(XtreamAccountInfo, WritesEveryKeyInOrderAndReadsItBack) {
    // The six microsecond digits are all significant, which shows that writing does not cut the
    // time down to milliseconds.
    const XtreamAccountInfo info(QStringLiteral("Active"), Instant::fromLocalFields(2026, 3, 9, 23, 59, 58, 123456),
                                 false, 1, 2, true, {QStringLiteral("ts"), QStringLiteral("m3u8")},
                                 QStringLiteral("Europe/Berlin"));
    // The date is written as local time without a zone suffix, and the reading test below treats a
    // date without a suffix as local too. Comparing the dumped text also fixes the key order,
    // which comparing parsed values might not.
    EXPECT_EQ(json::dump(info.toJson()).toStdString(),
              R"({"status":"Active","expirationDate":"2026-03-09T23:59:58.123456","isExpirationUnlimited":false,)"
              R"("activeConnections":1,"maxConnections":2,"isTrial":true,"allowedOutputFormats":["ts","m3u8"],)"
              R"("serverTimezone":"Europe/Berlin"})");
    EXPECT_EQ(XtreamAccountInfo::fromJson(info.toJson()), info);

    const XtreamAccountInfo empty;
    // Absent values are written as null and the empty list as [], so the stored object has the
    // same eight keys whatever is known.
    EXPECT_EQ(json::dump(empty.toJson()).toStdString(),
              R"({"status":"Active","expirationDate":null,"isExpirationUnlimited":false,"activeConnections":null,)"
              R"("maxConnections":null,"isTrial":false,"allowedOutputFormats":[],"serverTimezone":null})");
    EXPECT_EQ(XtreamAccountInfo::fromJson(empty.toJson()), empty);
}

// Covers one kind of odd input per row. The expected columns hold plain text, with "none" for
// absent, so a row can tell a missing time zone from an empty one.
TEST(XtreamAccountInfo, ReadsLenientlyAndNeverFails) {
    struct Case {
        const char *json;
        const char *status;
        const char *active; // "none" when absent
        const char *max;
        bool unlimited;
        bool trial;
        const char *formats;  // joined by ","
        const char *timezone; // "none" when absent
    };
    // A null status means the default "Active", but an empty string is a value and stays empty.
    // Numbers become text where text is wanted. Fractional counts lose their fraction towards
    // zero, so -3.9 gives -3, and negative counts are not clamped. In the format list null is
    // dropped, 8 becomes "8" and the case of "TS" is kept.
    const Case cases[] = {
        {"{}", "Active", "none", "none", false, false, "", "none"},
        {R"({"status":null,"serverTimezone":null,"allowedOutputFormats":null})", "Active", "none", "none", false, false,
         "", "none"},
        {R"({"status":"","serverTimezone":""})", "", "none", "none", false, false, "", ""},
        {R"({"status":5,"serverTimezone":1.5})", "5", "none", "none", false, false, "", "1.5"},
        {R"({"activeConnections":2.0,"maxConnections":-3.9})", "Active", "2", "-3", false, false, "", "none"},
        // A count of another type reads as none instead of failing the whole record.
        {R"({"activeConnections":"2","maxConnections":true})", "Active", "none", "none", false, false, "", "none"},
        {R"({"activeConnections":[1],"maxConnections":{"n":1}})", "Active", "none", "none", false, false, "", "none"},
        // Only the boolean true counts.
        {R"({"isExpirationUnlimited":"true","isTrial":1})", "Active", "none", "none", false, false, "", "none"},
        {R"({"isExpirationUnlimited":true,"isTrial":true})", "Active", "none", "none", true, true, "", "none"},
        {R"({"allowedOutputFormats":["TS",8,null,"m3u8"]})", "Active", "none", "none", false, false, "TS,8,m3u8",
         "none"},
        {R"({"allowedOutputFormats":"ts"})", "Active", "none", "none", false, false, "", "none"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const XtreamAccountInfo info = XtreamAccountInfo::fromJson(parsed(c.json));
        EXPECT_EQ(info.status().toStdString(), c.status);
        EXPECT_EQ(countText(info.activeConnections()), c.active);
        EXPECT_EQ(countText(info.maxConnections()), c.max);
        EXPECT_EQ(info.isExpirationUnlimited(), c.unlimited);
        EXPECT_EQ(info.isTrial(), c.trial);
        EXPECT_EQ(info.allowedOutputFormats().join(u',').toStdString(), c.formats);
        // The fallback word is used just for an absent zone; an empty zone still yields "" and so
        // matches its own row.
        EXPECT_EQ(info.serverTimezone().value_or(QStringLiteral("none")).toStdString(), c.timezone);
    }
}

TEST(XtreamAccountInfo, ReadsExpiryAsLocalDateTime) {
    struct Case {
        const char *json;
        std::optional<Instant> expected;
    };
    const Instant local = Instant::fromLocalFields(2026, 3, 9, 8, 0);
    // Text that is no date, a bare number and null all give no expiry. The number is not taken as
    // a timestamp.
    const Case cases[] = {
        {R"({"expirationDate":"2026-03-09T08:00:00.000"})", local},
        // A stored UTC moment comes back as the same moment, held as local time.
        {R"({"expirationDate":"2026-03-09T08:00:00.000Z"})", Instant::fromUtcFields(2026, 3, 9, 8).toLocal()},
        {R"({"expirationDate":"never"})", std::nullopt},
        {R"({"expirationDate":1773043200})", std::nullopt},
        {R"({"expirationDate":null})", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(XtreamAccountInfo::fromJson(parsed(c.json)).expirationDate(), c.expected);
    }
    // JSON that is valid but not an object gives the default record.
    EXPECT_EQ(XtreamAccountInfo::fromJson(parsed("[]")), XtreamAccountInfo());
}

} // namespace nimbral
