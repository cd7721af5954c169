/*
 * Checks where the controller finds the provider account of the active source and in which order
 * it looks. A table of cases sets the controller's members directly,
 * _resolveActiveServerXtreamCredentials is asked once per case on a fresh rig, and the user name,
 * password and stream format that come back are compared. The candidate accounts have different
 * user names, such as u_secret and u_descriptor, so the name found tells which place answered. The
 * helpers before the table build the documents, descriptors, secrets and addresses that the cases
 * put in place.
 */
#include "application/player_controller.h"

#include "support/controller/controller_rig.h"
#include "support/controller/saved_source_fixtures.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <functional>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::loopbackCredentials;
using testing::PlayerControllerPeer;
using testing::savedRecord;

PlaylistDocumentPtr channelsWithAddresses(const QStringList &addresses,
                                          PlaylistSourceType type = PlaylistSourceType::remoteUrl) {
    ChannelList channels;
    for (const QString &address : addresses) {
        Channel::Fields fields;
        // The size is read before the channel is appended, so ids count up from c0 and the fifth
        // address becomes c4.
        fields.id = QStringLiteral("c") + QString::number(channels.size());
        fields.name = fields.id;
        fields.streamUrl = address;
        fields.group = QStringLiteral("News");
        channels.push_back(std::make_shared<const Channel>(std::move(fields)));
    }
    PlaylistDocument::Fields fields;
    fields.sourceType = type;
    fields.channels = std::make_shared<const ChannelList>(std::move(channels));
    return std::make_shared<const PlaylistDocument>(std::move(fields));
}

ImportSourceDescriptor descriptorWith(std::optional<XtreamCredentials> credentials, std::optional<QString> url) {
    ImportSourceDescriptor descriptor;
    // The kind follows from the credentials alone: with an account the descriptor is an xtream
    // one, without it a remoteUrl one, even if the url is missing too.
    descriptor.kind = credentials ? ImportSourceKind::xtream : ImportSourceKind::remoteUrl;
    descriptor.credentials = std::move(credentials);
    descriptor.url = std::move(url);
    return descriptor;
}

// Server and password are fixed, so a case names its account through username, through the user
// name inside m3uUrl, or not at all.
SavedSourceSecret secretWith(std::optional<QString> username, std::optional<QString> m3uUrl) {
    return SavedSourceSecret({.sourceId = "src_a",
                              .xtreamServerUrl = "http://127.0.0.1:9",
                              .xtreamUsername = std::move(username),
                              .xtreamPassword = "pw_loopback9",
                              .remoteM3uUrl = std::move(m3uUrl)});
}

// The password is the same as in secretWith and streamOf, which lets the loop compare one password
// whichever place answered.
QString getPhp(const QString &user) {
    return "http://127.0.0.1:9/get.php?username=" + user + "&password=pw_loopback9&type=m3u_plus&output=ts";
}

QString streamOf(const QString &user) {
    return "http://127.0.0.1:9/live/" + user + "/pw_loopback9/101.ts";
}

TEST(PlayerControllerCredentials, TheFirstPlaceThatNamesAnAccountWins) {
    struct Case {
        const char *name;
        std::function<void(PlayerControllerPeer &)> arrange;
        std::optional<QString> expectedUser;
        XtreamStreamFormat expectedFormat = XtreamStreamFormat::mpegTs;
    };
    // Fills secret and descriptor together, so a wrong search order shows up as u_descriptor
    // instead of u_secret. The record prefers hls while the last used format is mpegTs, so hls in
    // the result means the record's format was taken. The returned function holds its own copy of
    // the secret, because the argument is gone by the time a case runs.
    const auto withSecret = [](SavedSourceSecret secret, bool withRecord) {
        return [secret, withRecord](PlayerControllerPeer &c) {
            c.m_activeSourceId = "src_a";
            if (withRecord) {
                SavedSourceRecord::Fields fields = savedRecord("src_a").fields();
                fields.preferredFormat = XtreamStreamFormat::hls;
                c.m_savedSourceRecords = {SavedSourceRecord(fields)};
            }
            c.m_lastXtreamStreamFormat = XtreamStreamFormat::mpegTs;
            c.m_secretsBySource.insertOrAssign("src_a", secret);
            c.m_activeSourceDescriptor = descriptorWith(loopbackCredentials("u_descriptor"), std::nullopt);
        };
    };
    const Case cases[] = {
        {"the active account before everything",
         [&](auto &c) {
             withSecret(secretWith("u_secret", std::nullopt), true)(c);
             c.m_activeXtreamCredentials = loopbackCredentials("u_active");
         },
         "u_active"},
        {"the saved secret, in the active record's format", withSecret(secretWith("u_secret", std::nullopt), true),
         "u_secret", XtreamStreamFormat::hls},
        {"the saved secret without a record, in the last used format",
         [&](auto &c) {
             withSecret(secretWith("u_secret", std::nullopt), false)(c);
             // Must come after withSecret, which sets the last used format to mpegTs; in the other
             // order the hls wanted here would be overwritten.
             c.m_lastXtreamStreamFormat = XtreamStreamFormat::hls;
         },
         "u_secret", XtreamStreamFormat::hls},
        {"the secret's playlist address", withSecret(secretWith(std::nullopt, getPhp("u_inurl")), true), "u_inurl"},
        {"a secret naming no account falls through to the descriptor",
         withSecret(secretWith(std::nullopt, "http://127.0.0.1:9/list.m3u"), true), "u_descriptor"},
        {"the secret of another source is not read",
         [&](auto &c) {
             withSecret(secretWith("u_secret", std::nullopt), true)(c);
             // The secret stays filed under src_a while src_b is active, so the search passes it
             // by and reaches the descriptor.
             c.m_activeSourceId = "src_b";
         },
         "u_descriptor"},
        {"the pending descriptor's address",
         [](auto &c) { c.m_pendingSourceDescriptor = descriptorWith(std::nullopt, getPhp("u_pending")); }, "u_pending"},
        {"the active descriptor before the pending one",
         [](auto &c) {
             // This address names no account, yet u_pending is not the answer: an active
             // descriptor hides the pending one even when it yields nothing itself.
             c.m_activeSourceDescriptor = descriptorWith(std::nullopt, "http://127.0.0.1:9/list.m3u");
             c.m_pendingSourceDescriptor = descriptorWith(loopbackCredentials("u_pending"), std::nullopt);
         },
         std::nullopt},
        {"a stream address among the first five channels",
         [](auto &c) {
             // u_fifth sits at index 4, the last position searched, and u_sixth behind it must not
             // be returned.
             c.m_playlist =
                 channelsWithAddresses({"http://127.0.0.1:9/a.ts", "http://127.0.0.1:9/b.ts", "http://127.0.0.1:9/c.ts",
                                        "http://127.0.0.1:9/d.ts", streamOf("u_fifth"), streamOf("u_sixth")});
         },
         "u_fifth"},
        {"only the sixth channel names one",
         [](auto &c) {
             c.m_playlist =
                 channelsWithAddresses({"http://127.0.0.1:9/a.ts", "http://127.0.0.1:9/b.ts", "http://127.0.0.1:9/c.ts",
                                        "http://127.0.0.1:9/d.ts", "http://127.0.0.1:9/e.ts", streamOf("u_sixth")});
         },
         std::nullopt},
        {"the synthetic benchmark is never searched",
         [](auto &c) {
             // The address would name an account in a remoteUrl document; here the source type
             // alone keeps it from being read.
             c.m_playlist = channelsWithAddresses({streamOf("u_bench")}, PlaylistSourceType::syntheticBenchmark);
         },
         std::nullopt},
        {"nothing", [](auto &) {}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        c.arrange(controller);
        const std::optional<XtreamCredentials> found = controller._resolveActiveServerXtreamCredentials();
        // Comparing optionals catches a wrong name as well as an account found where none is
        // expected.
        EXPECT_EQ(found ? std::optional(found->username) : std::nullopt, c.expectedUser);
        if (found) {
            EXPECT_EQ(found->preferredFormat, c.expectedFormat);
            EXPECT_EQ(found->password, u"pw_loopback9");
        }
        // Nothing found is kept.
        if (c.expectedUser != u"u_active") {
            EXPECT_EQ(controller.m_activeXtreamCredentials, std::nullopt);
        }
    }
}

} // namespace
} // namespace nimbral
