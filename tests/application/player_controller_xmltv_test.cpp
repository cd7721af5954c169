#include "application/player_controller.h"

#include "infrastructure/epg/xmltv_load_exception.h"
#include "support/controller/guide_rig.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::guideChannel;
using testing::GuideSource;
using testing::savedSource;
using testing::xmltvFeed;

const QString kXmltvSourceId = QStringLiteral("src_a");

// "a" with tvg id "a.b" (5 programmes in the cached feed), "b" with "tvg.b" (none), "c" without one.
ChannelList xmltvChannels() {
    return {guideChannel("a", QStringLiteral("a.b"), QStringLiteral("101")),
            guideChannel("b", QStringLiteral("tvg.b"), QStringLiteral("102")),
            guideChannel("c", std::nullopt, QStringLiteral("103"))};
}

// The three channels under the saved source "src_a", kept on the device unless told otherwise.
struct XmltvRig : testing::GuideRig {
    explicit XmltvRig(GuideSource source = GuideSource::xmltv, bool remembered = true)
        : testing::GuideRig(source, kXmltvSourceId, xmltvChannels()) {
        controller.m_savedSourceRecords = {savedSource(QStringLiteral("src_other"), true),
                                           savedSource(kXmltvSourceId, remembered, QStringLiteral("HTTPS • origin"))};
    }

    bool configure(std::optional<QString> address) {
        return testing::runTask(controller.configureXmltvUrl(std::move(address)));
    }
    std::optional<QString> secretAddress() const {
        const SavedSourceSecret *secret = controller.m_secretsBySource.find(controller._activeSourceKey());
        return secret ? secret->xmltvUrl() : std::nullopt;
    }
    std::optional<QString> summary() const { return controller.activeSourceRecord()->sanitizedXmltvSummary(); }
    SourceEpgCacheSnapshotPtr record() const { return *controller.epgCacheBySource().find(kXmltvSourceId); }
    void playLive(const QString &id) {
        controller.m_currentSnapshot =
            PlaybackSnapshot().copyWith({.status = PlaybackStatus::playing, .activeChannel = channel(id)});
    }
    void mapping(const QString &id, const QString &guideId) {
        testing::runTask(controller.setManualEpgChannelMapping(channel(id), guideId));
    }
    QStringList vaultCalls() const { return rig.vault->script.calls(); }
};

// ---------------------------------------------------------------- the address

TEST(PlayerControllerXmltv, BlanksClearTheAddressAndTheSummaryFallsBackToAnAcceptedDetectedAddress) {
    struct Case {
        const char *name;
        std::optional<QString> address;
        std::optional<QString> detected;
        std::optional<QString> expectedSummary;
    };
    const Case cases[] = {
        {"none, nothing detected", std::nullopt, std::nullopt, std::nullopt},
        {"blanks, an https address detected", " \t ", " https://detected.example.invalid/guide.xml ",
         "HTTPS • detected.example.invalid"},
        // A playlist chooses its detected address, so a local path never becomes the guide.
        {"blanks, a local path detected", "   ", "/dev/zero", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        XmltvRig guide;
        guide.controller.m_playlist =
            testing::guideDocument({.channels = xmltvChannels(), .detectedXmltvUrl = c.detected});

        EXPECT_TRUE(guide.configure(c.address));
        EXPECT_EQ(guide.secretAddress(), std::nullopt);
        EXPECT_EQ(guide.summary(), c.expectedSummary);
        EXPECT_EQ(guide.controller.hasXmltvConfigured(), c.expectedSummary.has_value());
        EXPECT_EQ(guide.vaultCalls(), (QStringList{"saveSecret(src_a)", "saveIndex(src_a)", "saveEpgCache(src_a)"}));
    }
}

TEST(PlayerControllerXmltv, TheSameAddressAgainEmptiesTheGuideCacheAndWithNothingToReloadNotifiesOnce) {
    XmltvRig guide;
    guide.cacheFeed(10s, kXmltvSourceId);
    guide.cacheSchedule("b", 10s);
    testing::runTask(guide.rig.vault->storage().saveEpgCache(*guide.record()));
    guide.controller.m_guideChannelSchedule = guide.stored("b");
    guide.controller.m_selectedProgram = guide.stored("b")->programs()->front();
    guide.controller.m_isShowingStaleEpg = true;
    guide.controller.m_epgErrorMessage = QStringLiteral("old failure");
    guide.controller.m_visibleEpgFailureAt.insertOrAssign("c", guide.now().toLocal());

    EXPECT_TRUE(guide.configure(XmltvRig::kFeedAddress));
    EXPECT_EQ(guide.secretAddress(), XmltvRig::kFeedAddress);
    EXPECT_FALSE(guide.record()->hasXmltvFeed());
    EXPECT_TRUE(guide.record()->channelSchedulesByChannelId()->empty());
    EXPECT_FALSE(testing::runTask(guide.rig.vault->storage().loadEpgCache(kXmltvSourceId)).hasXmltvFeed());
    EXPECT_EQ(guide.controller.guideChannelSchedule(), nullptr);
    EXPECT_EQ(guide.controller.selectedProgram(), std::nullopt);
    EXPECT_FALSE(guide.controller.isShowingStaleEpg());
    EXPECT_EQ(guide.controller.epgErrorMessage(), std::nullopt);
    EXPECT_TRUE(guide.controller.m_visibleEpgFailureAt.empty());
    EXPECT_TRUE(guide.rig.xmltv->script.calls().isEmpty());
    EXPECT_EQ(guide.rig.notifications(), 1);
}

TEST(PlayerControllerXmltv, AFailedVaultSaveReachesTheCallerBeforeAnyGuideStateChanges) {
    for (const char *failing : {"saveSecret", "saveIndex"}) {
        SCOPED_TRACE(failing);
        XmltvRig guide;
        guide.cacheFeed(10s, kXmltvSourceId);
        const SourceEpgCacheSnapshotPtr before = guide.record();
        guide.controller.m_guideChannel = guide.channel("a");
        guide.controller.m_epgErrorMessage = QStringLiteral("old failure");
        guide.controller.m_visibleEpgFailureAt.insertOrAssign("c", guide.now().toLocal());
        guide.rig.vault->script.failNext(failing, std::make_exception_ptr(std::runtime_error("disk full")));

        EXPECT_THROW(guide.configure(" https://new.example.invalid/tv.xml "), std::runtime_error);
        EXPECT_EQ(guide.secretAddress(), "https://new.example.invalid/tv.xml");
        EXPECT_EQ(guide.summary(), "HTTPS • new.example.invalid");
        EXPECT_EQ(guide.record(), before);
        EXPECT_EQ(guide.controller.epgErrorMessage(), "old failure");
        EXPECT_FALSE(guide.controller.m_visibleEpgFailureAt.empty());
        EXPECT_TRUE(guide.rig.xmltv->script.calls().isEmpty());
        EXPECT_EQ(guide.rig.notifications(), 0);
    }
}

TEST(PlayerControllerXmltv, TheReloadOfTheSelectedChannelTellsWhetherTheFeedLoaded) {
    struct Case {
        const char *name;
        QString address;
        bool guideSet; // else the channel is only playing
        std::optional<QString> failure;
        bool expected;
    };
    const Case cases[] = {
        {"a feed that loads, for the guide channel", XmltvRig::kFeedAddress, true, std::nullopt, true},
        {"a feed that loads, for the playing channel", XmltvRig::kFeedAddress, false, std::nullopt, true},
        {"a feed that fails", XmltvRig::kFeedAddress, true, "The guide could not be downloaded.", false},
        // Any text is taken; the loader says what it cannot read.
        {"text that is no address", "not an address", true, "Cannot read the guide at not an address.", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        XmltvRig guide;
        guide.cacheFeed(10s, kXmltvSourceId); // fresh, and still reloaded
        if (c.guideSet)
            guide.controller.m_guideChannel = guide.channel("a");
        else
            guide.playLive("a");
        if (c.failure)
            guide.rig.xmltv->script.failNext(
                "loadFromUrlOrPath", std::make_exception_ptr(XmltvLoadException("XMLTV Load Failed", *c.failure)));
        guide.rig.xmltv->feeds.push(xmltvFeed(guide.now(), guide.now() - 1h, {{"a.b", 3}}));

        EXPECT_EQ(guide.configure(c.address), c.expected);
        EXPECT_EQ(guide.secretAddress(), c.address);
        EXPECT_EQ(guide.rig.xmltv->script.calls(), QStringList{"loadFromUrlOrPath(" + c.address + ")"});
        EXPECT_EQ(guide.controller.epgErrorMessage(), c.failure);
        EXPECT_EQ(guide.controller.guideChannel(), guide.channel("a"));
        if (c.expected) {
            EXPECT_EQ(guide.controller.guideChannelSchedule()->programs()->size(), 3u);
        }
    }
}

TEST(PlayerControllerXmltv, TheAddressIsKeptInTheProtectedSecretAndTheIndexHoldsOnlyItsSummary) {
    XmltvRig guide;
    const QString address = "https://viewer:hunter2@guide.example.invalid/private/epg.xml?token=abc123";
    EXPECT_TRUE(guide.configure(address));

    EXPECT_EQ(guide.summary(), "HTTPS • guide.example.invalid");
    QFile index(QDir(guide.rig.vault->directory()).filePath("sources_index.json"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QString plain = QString::fromUtf8(index.readAll());
    EXPECT_TRUE(plain.contains("HTTPS • guide.example.invalid"));
    for (const char *secret : {"viewer", "hunter2", "private", "abc123"})
        EXPECT_FALSE(plain.contains(QString::fromUtf8(secret))) << secret;
    EXPECT_EQ(testing::runTask(guide.rig.vault->storage().loadSecret(kXmltvSourceId))->xmltvUrl(), address);
}

TEST(PlayerControllerXmltv, AnAddressOfASourceNotKeptOnTheDeviceStaysInMemory) {
    struct Case {
        const char *name;
        bool session; // no saved source active
    };
    for (const Case c : {Case{"a source not remembered", false}, Case{"no active source", true}}) {
        SCOPED_TRACE(c.name);
        XmltvRig guide(GuideSource::xmltv, false);
        if (c.session) guide.controller.m_activeSourceId.reset();
        EXPECT_TRUE(guide.configure(XmltvRig::kFeedAddress));
        EXPECT_EQ(guide.secretAddress(), XmltvRig::kFeedAddress);
        EXPECT_TRUE(guide.vaultCalls().isEmpty());
        EXPECT_EQ(guide.controller.savedSources()[1].sanitizedXmltvSummary(),
                  c.session ? std::nullopt : std::optional<QString>("HTTPS • guide.example.invalid"));
    }
}

// ---------------------------------------------------------------- manual mappings

TEST(PlayerControllerXmltv, ABlankMappingClearsItAndClearingNoMappingChangesNothing) {
    XmltvRig guide(GuideSource::provider);
    guide.controller.m_manualEpgMappings.insertOrAssign("b", "x.y");
    guide.mapping("b", "  \t");
    EXPECT_FALSE(guide.controller.manualEpgMappings().contains("b"));
    EXPECT_EQ(guide.rig.notifications(), 1);
    EXPECT_EQ(guide.vaultCalls(), QStringList{"saveUserActivity(src_a)"});

    guide.mapping("b", " ");
    testing::runTask(guide.controller.clearManualEpgChannelMapping(guide.channel("c")));
    EXPECT_EQ(guide.rig.notifications(), 1);
    EXPECT_EQ(guide.vaultCalls().size(), 1);
}

TEST(PlayerControllerXmltv, MappingAnotherChannelDropsItsScheduleAndNotifiesWithoutARequest) {
    XmltvRig guide(GuideSource::provider);
    guide.cacheSchedule("a", 10s);
    guide.cacheSchedule("b", 10s);
    const SourceEpgCacheSnapshotPtr before = guide.record();
    guide.controller.m_guideChannel = guide.channel("a");
    guide.controller.m_guideChannelSchedule = guide.stored("a");
    guide.controller.m_visibleEpgFailureAt.insertOrAssign("b", guide.now().toLocal());

    guide.mapping("b", "  tvg.c ");
    EXPECT_EQ(*guide.controller.manualEpgMappings().find("b"), "tvg.c");
    EXPECT_EQ(guide.stored("b"), nullptr);
    EXPECT_NE(guide.stored("a"), nullptr);
    EXPECT_TRUE(before->channelSchedulesByChannelId()->contains("b")); // a new record, the old one untouched
    EXPECT_EQ(guide.controller.guideChannelSchedule(), guide.stored("a"));
    EXPECT_FALSE(guide.controller.m_visibleEpgFailureAt.contains("b"));
    EXPECT_EQ(guide.rig.notifications(), 1);
    EXPECT_TRUE(guide.rig.xtream->script.calls().isEmpty());
    EXPECT_EQ(guide.vaultCalls(), QStringList{"saveUserActivity(src_a)"});
    EXPECT_EQ(*guide.controller.userActivityBySource().find(kXmltvSourceId)->manualEpgMappings().find("b"), "tvg.c");
}

TEST(PlayerControllerXmltv, MappingTheGuideChannelOfAFreshFeedShowsTheNewMatchWithoutReloading) {
    XmltvRig guide;
    guide.cacheFeed(10s, kXmltvSourceId);
    guide.load("c");
    ASSERT_EQ(guide.controller.guideChannelSchedule()->matchMethod(), EpgMatchMethod::none);

    guide.mapping("c", "a.b");
    const ChannelEpgSchedulePtr shown = guide.controller.guideChannelSchedule();
    EXPECT_EQ(shown->channelId(), u"c");
    EXPECT_EQ(shown->matchMethod(), EpgMatchMethod::manualMapping);
    EXPECT_EQ(shown->matchedEpgChannelId(), "a.b");
    EXPECT_EQ(shown->programs()->size(), 5u);
    EXPECT_FALSE(guide.controller.isLoadingEpg());
    EXPECT_TRUE(guide.rig.xmltv->script.calls().isEmpty());
}

TEST(PlayerControllerXmltv, GuideChannelsJoinTheFeedAndThePlaylistsTvgIdsByLowerCaseName) {
    auto channel = [](const QString &id, const QString &name, std::optional<QString> tvgId) {
        Channel::Fields fields;
        fields.id = id;
        fields.name = name;
        fields.streamUrl = "http://127.0.0.1:9/" + id + ".ts";
        fields.logoUrl = "https://img.example/" + id + ".png";
        fields.tvgId = std::move(tvgId);
        return std::make_shared<const Channel>(std::move(fields));
    };
    XmltvRig guide;
    guide.controller.m_playlist = testing::guideDocument({.channels = {
                                                              channel("z1", "Zed", " z.tv "),
                                                              channel("z2", "apricot", "z.tv"),
                                                              channel("a1", "apple", "a.tv"),
                                                              channel("n", "no id", std::nullopt),
                                                              channel("w", "blank id", "  "),
                                                              channel("f", "Also a.b", "a.b"),
                                                          }});
    auto listed = [&] {
        QStringList entries;
        for (const XmltvChannelDescriptor &descriptor : guide.controller.availableXmltvChannels())
            entries.append(descriptor.id() + "=" + descriptor.displayNames().join('|') + "@" +
                           descriptor.iconUrl().value_or("none"));
        return entries;
    };
    // Plain code-unit order would put "Zed" first.
    EXPECT_EQ(listed(),
              (QStringList{"a.b=Also a.b|a.b@https://img.example/f.png", "a.tv=apple|a.tv@https://img.example/a1.png",
                           "z.tv=Zed|z.tv@https://img.example/z1.png"}));

    guide.cacheFeed(10s, kXmltvSourceId);
    EXPECT_EQ(listed(), (QStringList{"a.tv=apple|a.tv@https://img.example/a1.png", "a.b=Guide a.b@none",
                                     "tvg.b=Guide tvg.b@none", "z.tv=Zed|z.tv@https://img.example/z1.png"}));
}

} // namespace
} // namespace nimbral
