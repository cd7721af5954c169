/*
 * Reads cloud playlists from JSON text or builds them from fields, then compares their accessors
 * with the expected text. The first test covers where credentials may come from and which defaults
 * apply, the second how an id becomes an internal source id.
 */
#include "domain/models/cloud_synced_playlist.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using json::Json;

TEST(CloudSyncedPlaylistTest, ReadsCredentialsOnlyFromAnObject) {
    const CloudSyncedPlaylist xtream = CloudSyncedPlaylist::fromJson(Json::parse(
        R"({"id":"p1","name":"Home","sourceType":"xtream",
            "credentials":{"serverUrl":"http://host:8080","username":"u","password":1234}})"));
    EXPECT_EQ(xtream.name(), u"Home"_qs);
    EXPECT_EQ(xtream.serverUrl(), u"http://host:8080"_qs);
    EXPECT_EQ(xtream.username(), u"u"_qs);
    // The JSON holds the number 1234, which is read as its text form and does not make the read
    // fail.
    EXPECT_EQ(xtream.password(), u"1234"_qs);
    EXPECT_FALSE(xtream.m3uUrl().has_value());

    const CloudSyncedPlaylist bare =
        CloudSyncedPlaylist::fromJson(Json::parse(R"({"serverUrl":"http://top","credentials":"secret"})"));
    EXPECT_EQ(bare.id(), u""_qs);
    EXPECT_EQ(bare.name(), u"Cloud Playlist"_qs);
    EXPECT_EQ(bare.sourceType(), u"xtream"_qs);
    // A serverUrl at the top level is ignored. Because credentials is a string here and not an
    // object, the four optionals stay empty while the playlist itself is still readable.
    EXPECT_FALSE(bare.serverUrl() || bare.username() || bare.password() || bare.m3uUrl());
}

TEST(CloudSyncedPlaylistTest, InternalSourceIdReplacesEveryOtherCodeUnit) {
    struct Case {
        QString id;
        const char16_t *expected;
    };
    // ASCII letters and digits pass through, and an empty id leaves just the prefix.
    const Case cases[] = {
        {u"abc-123"_qs, u"src_cloud_abc_123"},
        {u"my list"_qs, u"src_cloud_my_list"},
        {u"caf\u00E9"_qs, u"src_cloud_caf_"},
        {u"a\U0001F600b"_qs, u"src_cloud_a__b"}, // two code units, two underscores
        {u""_qs, u"src_cloud_"},
        {u"AZaz09"_qs, u"src_cloud_AZaz09"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        const CloudSyncedPlaylist playlist({.id = c.id});
        EXPECT_EQ(playlist.internalSourceId(), QString::fromUtf16(c.expected));
    }
}

} // namespace
} // namespace nimbral
