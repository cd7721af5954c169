/*
 * Covers the record that keeps a source's login values and addresses: its JSON form, its copies
 * and its conversion into Xtream credentials. It is tied to a source by the sourceId it carries.
 * Reading is lenient about types and missing keys, whereas the conversion is strict and gives
 * nothing unless server, user name and password are all usable.
 */
#include "domain/models/saved_source_secret.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using json::Json;

TEST(SavedSourceSecretTest, RoundTripsWithNullsForAbsentValues) {
    // Two fields are set and the rest stay absent, so one object exercises both kinds of value.
    const SavedSourceSecret original(SavedSourceSecret::Fields{
        .sourceId = u"src_a"_qs, .remoteM3uUrl = u"http://host/get.php?username=u&password=p"_qs});
    const Json written = original.toJson();
    // Absent values appear as null under their own keys, in a fixed order. The ampersand and the
    // equals sign in the address are written without escaping.
    EXPECT_EQ(json::dump(written).toStdString(),
              R"({"sourceId":"src_a","xtreamServerUrl":null,"xtreamUsername":null,"xtreamPassword":null,)"
              R"("remoteM3uUrl":"http://host/get.php?username=u&password=p","xmltvUrl":null})");
    const SavedSourceSecret read = SavedSourceSecret::fromJson(written);
    EXPECT_EQ(read.sourceId(), u"src_a"_qs);
    EXPECT_EQ(read.remoteM3uUrl(), original.remoteM3uUrl());
    EXPECT_FALSE(read.xtreamServerUrl().has_value());
    EXPECT_EQ(read.toJson(), written);
}

TEST(SavedSourceSecretTest, ReaderTakesTextFormsAndFallsBack) {
    // A number and a boolean are turned into their text, so a user name or password made of digits
    // survives being stored unquoted: 1234 reads as "1234".
    const SavedSourceSecret read =
        SavedSourceSecret::fromJson(Json::parse(R"({"xtreamUsername":1234,"xtreamPassword":true})"));
    EXPECT_EQ(read.sourceId(), u""_qs);
    EXPECT_EQ(read.xtreamUsername(), u"1234"_qs);
    EXPECT_EQ(read.xtreamPassword(), u"true"_qs);
    EXPECT_FALSE(read.xmltvUrl().has_value());
}

TEST(SavedSourceSecretTest, CopyWithReplacesOrClearsTheGuideAddress) {
    const SavedSourceSecret original(
        SavedSourceSecret::Fields{.sourceId = u"src_a"_qs, .xtreamPassword = u"p"_qs, .xmltvUrl = u"http://old"_qs});
    EXPECT_EQ(original.copyWith({}).xmltvUrl(), u"http://old"_qs);
    EXPECT_EQ(original.copyWith({.xmltvUrl = u"http://new"_qs}).xmltvUrl(), u"http://new"_qs);
    // The clear flag wins over a new address given in the same call, and the password is left
    // alone. An empty change, as two lines up, keeps the old address.
    const SavedSourceSecret cleared = original.copyWith({.xmltvUrl = u"http://new"_qs, .clearXmltvUrl = true});
    EXPECT_FALSE(cleared.xmltvUrl().has_value());
    EXPECT_EQ(cleared.xtreamPassword(), u"p"_qs);
}

TEST(SavedSourceSecretTest, ToXtreamCredentialsNeedsAllThreeValues) {
    struct Case {
        const char *name;
        std::optional<QString> server;
        std::optional<QString> username;
        std::optional<QString> password;
        bool present;
    };
    // One complete case, then one case for each way a value can be unusable. The server "   "
    // counts as missing because nothing is left after trimming.
    const Case cases[] = {
        {"complete", u"  http://host:8080  "_qs, u" user "_qs, u" pass "_qs, true},
        {"blank server", u"   "_qs, u"user"_qs, u"pass"_qs, false},
        {"empty password", u"http://host"_qs, u"user"_qs, u""_qs, false},
        {"empty user", u"http://host"_qs, u""_qs, u"pass"_qs, false},
        {"no password", u"http://host"_qs, u"user"_qs, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SavedSourceSecret secret(SavedSourceSecret::Fields{.sourceId = u"src_a"_qs,
                                                                 .xtreamServerUrl = c.server,
                                                                 .xtreamUsername = c.username,
                                                                 .xtreamPassword = c.password});
        const std::optional<XtreamCredentials> credentials = secret.toXtreamCredentials(XtreamStreamFormat::hls);
        // An assertion, because the checks below read through the optional. A mismatch ends the
        // whole test, not just this case.
        ASSERT_EQ(credentials.has_value(), c.present);
        if (!credentials) continue;
        // The server is trimmed. The preferred format is not part of the secret; it comes from the
        // argument.
        EXPECT_EQ(credentials->serverUrl, u"http://host:8080"_qs);
        EXPECT_EQ(credentials->username, u" user "_qs); // user name and password are kept as stored
        EXPECT_EQ(credentials->password, u" pass "_qs);
        EXPECT_EQ(credentials->preferredFormat, XtreamStreamFormat::hls);
    }
}

} // namespace
} // namespace nimbral
