#include "application/player_controller.h"

#include "core/async/run_detached.h"
#include "core/io/file_system_exception.h"
#include "infrastructure/epg/xmltv_load_exception.h"
#include "infrastructure/epg/xmltv_parse_exception.h"
#include "infrastructure/xtream/xtream_exception.h"
#include "support/controller/controller_rig.h"
#include "support/controller/guide_rig.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::ControllerRig;
using testing::guideChannel;
using testing::guideCredentials;
using testing::guideDocument;
using testing::GuideDocumentShape;
using testing::PlayerControllerPeer;
using testing::programsFrom;
using testing::savedSource;
using testing::spinUntil;
using testing::storedSchedule;
using testing::xmltvFeed;

using testing::GuideSource;
const QString kDefaultKey = testing::GuideRig::kDefaultKey;
const QString kFeedAddress = testing::GuideRig::kFeedAddress;

// Three channels: "a" with tvg id "a.b", "b" with tvg id "tvg.b", "c" with only a provider stream id.
ChannelList threeChannels() {
    return {guideChannel("a", QStringLiteral("a.b"), QStringLiteral("101")),
            guideChannel("b", QStringLiteral("tvg.b"), QStringLiteral("102")),
            guideChannel("c", std::nullopt, QStringLiteral("1234"))};
}

// The three channels under the given guide source.
struct GuideRig : testing::GuideRig {
    explicit GuideRig(GuideSource source = GuideSource::provider, const QString &sourceKey = kDefaultKey)
        : testing::GuideRig(source, sourceKey, threeChannels()) {}
};

std::exception_ptr providerFailure() {
    return std::make_exception_ptr(XtreamException("EPG Request Failed", "The provider did not answer."));
}

// ---------------------------------------------------------------- guide source

TEST(PlayerControllerGuide, TheGuideSourceFollowsTheActiveSourcesAddressDocumentAndAccount) {
    struct Case {
        const char *name;
        std::optional<QString> secretAddress;
        std::optional<QString> detectedAddress;
        PlaylistSourceType sourceType;
        bool credentials;
        std::optional<QString> expectedAddress;
        QString expectedLabel;
    };
    const QString xtreamLabel = "Xtream EPG API (get_simple_data_table / get_short_epg)";
    const Case cases[] = {
        {"the source's own address, trimmed, wins over the account", "  " + kFeedAddress + "\t", std::nullopt,
         PlaylistSourceType::xtreamCodes, true, kFeedAddress, "XMLTV Feed"},
        {"a blank own address falls back to the detected one", "   ", "https://detected.example.invalid/guide.xml ",
         PlaylistSourceType::remoteUrl, false, "https://detected.example.invalid/guide.xml", "XMLTV Feed"},
        {"a detected plain path is no guide source", std::nullopt, "/dev/zero", PlaylistSourceType::remoteUrl, false,
         std::nullopt, "None configured"},
        {"a detected file address is no guide source", std::nullopt, "file:///x.xml", PlaylistSourceType::remoteUrl,
         false, std::nullopt, "None configured"},
        {"an Xtream document alone", std::nullopt, std::nullopt, PlaylistSourceType::xtreamCodes, false, std::nullopt,
         xtreamLabel},
        {"credentials alone, under an M3U document", std::nullopt, "file:///x.xml", PlaylistSourceType::remoteUrl, true,
         std::nullopt, xtreamLabel},
        {"nothing", std::nullopt, std::nullopt, PlaylistSourceType::localFile, false, std::nullopt, "None configured"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        controller.m_activeSourceId = "src_a";
        controller.m_playlist = guideDocument(
            {.channels = threeChannels(), .sourceType = c.sourceType, .detectedXmltvUrl = c.detectedAddress});
        if (c.secretAddress)
            controller.m_secretsBySource.insertOrAssign(
                "src_a", SavedSourceSecret({.sourceId = "src_a", .xmltvUrl = c.secretAddress}));
        // Another source's address never counts.
        controller.m_secretsBySource.insertOrAssign(
            "src_other", SavedSourceSecret({.sourceId = "src_other", .xmltvUrl = kFeedAddress}));
        if (c.credentials) controller.m_activeXtreamCredentials = guideCredentials();

        EXPECT_EQ(controller.effectiveXmltvUrl(), c.expectedAddress);
        EXPECT_EQ(controller.activeEpgSourceTypeLabel(), c.expectedLabel);
        EXPECT_EQ(controller.sanitizedEffectiveXmltvLabel().has_value(), c.expectedAddress.has_value());

        testing::runTask(controller.loadEpgForChannel(controller.playlist()->channels().front(), false));
        EXPECT_EQ(rig.xmltv->script.calls(),
                  c.expectedAddress ? QStringList{"loadFromUrlOrPath(" + *c.expectedAddress + ")"} : QStringList{});
    }
}

TEST(PlayerControllerGuide, TheSourceIdentifierAndTimeZoneTakeTheFirstThatApplies) {
    struct Case {
        const char *name;
        bool xmltv;
        QString originSummary;
        bool credentials;
        QString documentLabel;
        QString expected;
    };
    const Case cases[] = {
        {"the guide address", true, "HTTPS • origin.example.invalid", true, "Label", "HTTPS • guide.example.invalid"},
        {"the saved record's origin", false, "HTTPS • origin.example.invalid", true, "Label",
         "HTTPS • origin.example.invalid"},
        {"the account's server", false, "", true, "Label", "HTTP • provider.example.invalid"},
        {"the document's label, redacted", false, "", false, "  http://user:secret@list.example.invalid/get.php  ",
         "http://<redacted>@list.example.invalid/get.php"},
        {"none", false, "", false, "   ", "None"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        controller.m_activeSourceId = "src_a";
        controller.m_savedSourceRecords = {savedSource("src_other", true, "HTTPS • other.example.invalid"),
                                           savedSource("src_a", true, c.originSummary)};
        controller.m_playlist = guideDocument({.channels = threeChannels(),
                                               .serverTimezone = QStringLiteral("\tAmerica/New_York "),
                                               .sanitizedSourceLabel = c.documentLabel});
        if (c.xmltv)
            controller.m_secretsBySource.insertOrAssign(
                "src_a", SavedSourceSecret({.sourceId = "src_a", .xmltvUrl = kFeedAddress}));
        if (c.credentials) controller.m_activeXtreamCredentials = guideCredentials();
        const QString identifier = controller.sanitizedActiveEpgSourceIdentifier();
        EXPECT_EQ(identifier, c.expected);
        EXPECT_FALSE(identifier.contains(u"secret"));
        EXPECT_EQ(controller.activeProviderTimezone(), QStringLiteral("America/New_York"));
    }

    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    EXPECT_EQ(controller.activeProviderTimezone(), std::nullopt);
    controller.m_playlist = guideDocument({.channels = {}, .serverTimezone = QStringLiteral("  ")});
    EXPECT_EQ(controller.activeProviderTimezone(), std::nullopt);
}

// ---------------------------------------------------------------- cached lookup and freshness

TEST(PlayerControllerGuide, AFreshScheduleIsShownWithoutARequestAndClearsTheLoadState) {
    GuideRig guide;
    guide.cacheSchedule("a", 1799s);
    guide.controller.m_isLoadingEpg = true;
    guide.controller.m_isShowingStaleEpg = true;
    guide.controller.m_epgErrorMessage = "earlier failure";
    const int before = guide.rig.notifications();

    guide.load("a");

    EXPECT_EQ(guide.rig.notifications(), before + 1);
    EXPECT_TRUE(guide.rig.xtream->script.calls().isEmpty());
    EXPECT_EQ(guide.controller.guideChannelSchedule(), guide.stored("a"));
    EXPECT_FALSE(guide.controller.isLoadingEpg());
    EXPECT_FALSE(guide.controller.isShowingStaleEpg());
    EXPECT_EQ(guide.controller.epgErrorMessage(), std::nullopt);
    // The programmes started 45 minutes ago, 30 minutes each: the second one is on air.
    ASSERT_TRUE(guide.controller.selectedProgram());
    EXPECT_EQ(guide.controller.selectedProgram()->id(), u"a-old-2");
}

TEST(PlayerControllerGuide, ASchedulesFreshnessDependsOnTheGuideSource) {
    struct Case {
        const char *name;
        GuideSource source;
        bool feedCached; // else a stored provider schedule
        std::chrono::seconds age;
        bool expectRequest;
    };
    const Case cases[] = {
        {"provider schedule just inside", GuideSource::provider, false, 1799s, false},
        {"provider schedule at the limit", GuideSource::provider, false, 1800s, true},
        {"with an address the limit is longer", GuideSource::both, false, 7199s, false},
        {"with an address, at its limit", GuideSource::both, false, 7200s, true},
        {"a matched feed channel is as old as the feed", GuideSource::xmltv, true, 7199s, false},
        {"a matched feed channel of an old feed", GuideSource::xmltv, true, 7200s, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GuideRig guide(c.source);
        if (c.feedCached)
            guide.cacheFeed(c.age);
        else
            guide.cacheSchedule("a", c.age);
        guide.rig.xmltv->feeds.push(xmltvFeed(guide.now(), guide.now(), {{"a.b", 2}}));
        guide.load("a");
        const int requests =
            guide.rig.xtream->script.count("fetchChannelEpg") + guide.rig.xmltv->script.count("loadFromUrlOrPath");
        EXPECT_EQ(requests, c.expectRequest ? 1 : 0);
    }
}

TEST(PlayerControllerGuide, TheCachedLookupReadsMemoryOnly) {
    GuideRig guide(GuideSource::xmltv);
    EXPECT_EQ(guide.controller.getCachedScheduleForChannel(*guide.channel("a")), nullptr);
    const XmltvParsedFeed other = xmltvFeed(guide.now(), guide.now(), {{"other", 1}});
    guide.cacheRecord(kDefaultKey, SourceEpgCacheSnapshot(
                                       {kDefaultKey, other.fetchedAtUtc, other.channels, other.programsByChannelId}));
    EXPECT_EQ(guide.controller.getCachedScheduleForChannel(*guide.channel("a")), nullptr);

    // Another feed, another answer for the same channel.
    guide.cacheFeed(10s);
    const ChannelEpgSchedulePtr matched = guide.controller.getCachedScheduleForChannel(*guide.channel("a"));
    ASSERT_NE(matched, nullptr);
    EXPECT_EQ(matched->programs()->size(), 5u);
    EXPECT_EQ(matched->fetchedAtUtc(), guide.now() - 10s);
    EXPECT_EQ(matched->matchMethod(), EpgMatchMethod::tvgIdExact);
    EXPECT_EQ(guide.stored("a"), nullptr) << "a schedule built from the feed is not stored";
    // A channel of the same id with a tvg id the feed lacks, as a new document may bring.
    EXPECT_EQ(guide.controller.getCachedScheduleForChannel(*guideChannel("a", QStringLiteral("missing"))), nullptr);
    // A guide channel with neither tvg id nor mapping matches nothing.
    EXPECT_EQ(guide.controller.getCachedScheduleForChannel(*guide.channel("c")), nullptr);
    // A mapping leads to the mapped guide channel.
    guide.controller.m_manualEpgMappings.insertOrAssign("c", " a.b ");
    const ChannelEpgSchedulePtr mapped = guide.controller.getCachedScheduleForChannel(*guide.channel("c"));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(mapped->matchMethod(), EpgMatchMethod::manualMapping);
    EXPECT_EQ(mapped->channelId(), u"c");

    // The shown schedule of the channel comes first, whatever its age; another source's is not used.
    const ChannelEpgSchedulePtr shown = storedSchedule(kDefaultKey, "a", guide.now() - 100h, nullptr);
    guide.controller.m_guideChannelSchedule = shown;
    EXPECT_EQ(guide.controller.getCachedScheduleForChannel(*guide.channel("a")), shown);
    guide.controller.m_guideChannelSchedule = storedSchedule("src_other", "a", guide.now(), nullptr);
    EXPECT_NE(guide.controller.getCachedScheduleForChannel(*guide.channel("a")),
              guide.controller.guideChannelSchedule());
    EXPECT_TRUE(guide.rig.xmltv->script.calls().isEmpty());
}

// ---------------------------------------------------------------- loads

TEST(PlayerControllerGuide, LoadedSchedulesDescribeWhereTheyCameFrom) {
    struct Case {
        const char *name;
        GuideSource source;
        QString channel;
        int programs;
        std::optional<QString> matchedId;
        EpgMatchMethod method;
        QString label;
        QString outcome;
    };
    const QString xtreamLabel = "Xtream EPG API (get_simple_data_table / get_short_epg)";
    const Case cases[] = {
        {"provider, by tvg id", GuideSource::provider, "a", 5, "a.b", EpgMatchMethod::xtreamStreamId, xtreamLabel,
         "Loaded 5 programs via Xtream EPG API"},
        {"provider, by stream id, nothing listed", GuideSource::provider, "c", 0, "1234",
         EpgMatchMethod::xtreamStreamId, xtreamLabel, "Xtream EPG API returned 0 programs for channel"},
        {"a feed, matched", GuideSource::both, "a", 5, "a.b", EpgMatchMethod::tvgIdExact, "XMLTV Feed",
         "Matched XMLTV channel \"a.b\" (5 programs)"},
        {"a feed channel without programmes", GuideSource::xmltv, "b", 0, "tvg.b", EpgMatchMethod::tvgIdExact,
         "XMLTV Feed", "Matched XMLTV channel \"tvg.b\" (0 programs)"},
        {"a feed without the channel", GuideSource::xmltv, "c", 0, std::nullopt, EpgMatchMethod::none, "XMLTV Feed",
         "No matching channel ID found in XMLTV feed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GuideRig guide(c.source);
        guide.rig.xtream->channelGuides.push(programsFrom(guide.now() - 10min, c.programs));
        guide.rig.xmltv->feeds.push(xmltvFeed(guide.now() - 5s, guide.now() - 10min, {{"a.b", 5}, {"tvg.b", 0}}));
        const int before = guide.rig.notifications();
        guide.load(c.channel);

        const ChannelEpgSchedulePtr shown = guide.controller.guideChannelSchedule();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown, guide.stored(c.channel));
        EXPECT_EQ(shown->sourceId(), kDefaultKey);
        EXPECT_EQ(shown->channelId(), c.channel);
        EXPECT_EQ(shown->programs()->size(), static_cast<std::size_t>(c.programs));
        EXPECT_EQ(shown->matchedEpgChannelId(), c.matchedId);
        EXPECT_EQ(shown->matchMethod(), c.method);
        EXPECT_EQ(shown->epgSourceTypeLabel(), c.label);
        EXPECT_EQ(shown->requestOutcomeSummary(), c.outcome);
        EXPECT_EQ(shown->providerTimezone(), QStringLiteral("Europe/Berlin"));
        EXPECT_EQ(shown->fetchedAtUtc(), c.source == GuideSource::provider ? guide.now() : guide.now() - 5s);
        EXPECT_EQ(guide.rig.notifications(), before + 2) << "once when loading starts, once with the result";
        const bool fromProvider = c.source == GuideSource::provider;
        EXPECT_EQ(guide.rig.xtream->script.count("fetchChannelEpg"), fromProvider ? 1 : 0);
        EXPECT_EQ(guide.rig.xmltv->script.count("loadFromUrlOrPath"), fromProvider ? 0 : 1);
        EXPECT_FALSE(guide.controller.isLoadingEpg());
        EXPECT_EQ(guide.controller.selectedProgram().has_value(), c.programs > 0);
    }
}

TEST(PlayerControllerGuide, AReloadedFeedReplacesTheSourcesSchedules) {
    GuideRig guide(GuideSource::xmltv);
    guide.cacheFeed(60s);
    guide.load("c"); // unmatched: stores an empty schedule
    const ChannelEpgSchedulePtr unmatched = guide.stored("c");
    ASSERT_NE(unmatched, nullptr);
    EXPECT_FALSE(unmatched->hasPrograms());
    EXPECT_EQ(guide.controller.getCachedScheduleForChannel(*guide.channel("c")), unmatched);
    EXPECT_TRUE(guide.rig.xmltv->script.calls().isEmpty()) << "a fresh feed is not loaded again";

    // Forced, a fresh feed is loaded again, and schedules built from the old one go.
    guide.rig.xmltv->feeds.push(xmltvFeed(guide.now(), guide.now(), {{"a.b", 3}}));
    guide.load("a", true);
    EXPECT_EQ(guide.rig.xmltv->script.count("loadFromUrlOrPath"), 1);
    EXPECT_EQ(guide.stored("c"), nullptr);
    EXPECT_EQ(guide.stored("a")->programs()->size(), 3u);
    EXPECT_EQ(guide.controller.epgCacheBySource().find(kDefaultKey)->get()->xmltvFetchedAtUtc(), guide.now());
    EXPECT_EQ(guide.controller.getCachedScheduleForChannel(*guide.channel("c")), nullptr);
}

TEST(PlayerControllerGuide, AFailedLoadShowsItsMessageOverTheScheduleItHad) {
    struct Case {
        const char *name;
        int programsShown; // -1: no schedule shown yet
        bool staleBefore;
        bool expectStale;
    };
    const Case cases[] = {
        {"a refresh over programmes", 4, false, true},
        {"a first load", -1, false, false},
        {"a refresh over an empty schedule keeps the flag as it was", 0, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GuideRig guide;
        if (c.programsShown >= 0) guide.cacheSchedule("a", 2h, c.programsShown);
        guide.controller.m_guideChannel = guide.channel("a");
        guide.controller.m_isShowingStaleEpg = c.staleBefore;
        guide.rig.xtream->script.failNext("fetchChannelEpg", providerFailure());
        const ChannelEpgSchedulePtr before = guide.stored("a");

        guide.load("a");

        EXPECT_FALSE(guide.controller.isLoadingEpg());
        EXPECT_EQ(guide.controller.epgErrorMessage(), QStringLiteral("The provider did not answer."));
        EXPECT_EQ(guide.controller.isShowingStaleEpg(), c.expectStale);
        EXPECT_EQ(guide.controller.guideChannelSchedule(), before);
        EXPECT_EQ(guide.stored("a"), before);
    }
}

TEST(PlayerControllerGuide, ErrorMessagesShowTheMessageOrTheRedactedText) {
    struct Case {
        const char *name;
        std::function<void()> raise;
        QString expected;
    };
    const Case cases[] = {
        {"provider", [] { throw XtreamException("Title", "Provider message."); }, "Provider message."},
        {"feed text", [] { throw XmltvParseException(XmltvParseException::Kind::emptyFeed); },
         "The XMLTV feed is empty."},
        {"feed load", [] { throw XmltvLoadException("Title", "Feed message."); }, "Feed message."},
        {"a local guide file", [] { throw io::FileSystemException("Cannot open file", "/guides/epg.xml"); },
         "Cannot open file, path = '/guides/epg.xml'"},
        {"anything else", [] { throw std::runtime_error("failed http://user:pa55word@host.example.invalid/x"); },
         "failed http://<redacted>@host.example.invalid/x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.raise();
            FAIL() << "nothing raised";
        } catch (const std::exception &failure) {
            EXPECT_EQ(PlayerControllerPeer::_formatEpgErrorMessage(failure), c.expected);
        }
    }
}

TEST(PlayerControllerGuide, TheProviderGuideTakesTheFirstCredentialsThereAre) {
    struct Case {
        const char *name;
        bool resolved;
        bool active;
        bool pending;
        bool expectRequest;
    };
    const Case cases[] = {
        {"the saved source's account", true, false, false, true},
        {"the active account", false, true, false, true},
        {"the pending import's account", false, false, true, true},
        {"none", false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GuideRig guide;
        guide.controller.m_activeXtreamCredentials.reset();
        // Without an account the guide channel's own address must not yield one either.
        guide.controller.resolvedServerCredentials = std::optional<XtreamCredentials>{};
        if (c.resolved) guide.controller.resolvedServerCredentials = guideCredentials();
        if (c.active) guide.controller.m_activeXtreamCredentials = guideCredentials();
        if (c.pending) {
            ImportSourceDescriptor pending;
            pending.kind = ImportSourceKind::xtream;
            pending.credentials = guideCredentials();
            guide.controller.m_pendingSourceDescriptor = pending;
        }
        guide.load("a");
        EXPECT_EQ(guide.rig.xtream->script.count("fetchChannelEpg"), c.expectRequest ? 1 : 0);
        EXPECT_EQ(guide.controller.epgErrorMessage(),
                  c.expectRequest ? std::nullopt
                                  : std::optional<QString>("Cannot fetch Xtream EPG without active credentials."));
    }
}

TEST(PlayerControllerGuide, WithoutAGuideSourceAPlaceholderIsShown) {
    GuideRig guide(GuideSource::none);
    guide.controller.m_epgErrorMessage = "earlier failure";
    guide.controller.m_isShowingStaleEpg = true;
    const int before = guide.rig.notifications();
    guide.load("b");

    const ChannelEpgSchedulePtr shown = guide.controller.guideChannelSchedule();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->epgSourceTypeLabel(), QStringLiteral("None configured"));
    EXPECT_EQ(shown->requestOutcomeSummary(), QStringLiteral("No Xtream EPG or XMLTV source configured"));
    EXPECT_EQ(shown->matchMethod(), EpgMatchMethod::none);
    EXPECT_FALSE(shown->hasPrograms());
    EXPECT_EQ(shown->channelId(), u"b");
    EXPECT_EQ(guide.controller.selectedProgram(), std::nullopt);
    EXPECT_FALSE(guide.controller.isShowingStaleEpg());
    EXPECT_EQ(guide.controller.epgErrorMessage(), std::nullopt);
    EXPECT_TRUE(guide.controller.epgCacheBySource().empty()) << "the placeholder is not cached";
    EXPECT_EQ(guide.rig.notifications(), before + 1);
}

TEST(PlayerControllerGuide, AManualMappingChoosesTheChannelAskedFor) {
    struct Case {
        const char *name;
        std::optional<QString> mapping; // of channel "a"
        QString expectedRequest;
        std::optional<QString> expectedMatched;
        EpgMatchMethod expectedMethod;
    };
    const Case cases[] = {
        {"another channel's tvg id", " tvg.b ", "fetchChannelEpg(b)", "tvg.b", EpgMatchMethod::manualMapping},
        {"another channel's id", "c", "fetchChannelEpg(c)", "c", EpgMatchMethod::manualMapping},
        {"an id no channel has", "elsewhere", "fetchChannelEpg(a)", "elsewhere", EpgMatchMethod::manualMapping},
        {"a blank mapping counts as none", "  ", "fetchChannelEpg(a)", "a.b", EpgMatchMethod::xtreamStreamId},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GuideRig guide;
        if (c.mapping) guide.controller.m_manualEpgMappings.insertOrAssign("a", *c.mapping);
        guide.load("a");
        EXPECT_EQ(guide.rig.xtream->script.calls(), QStringList{c.expectedRequest});
        const ChannelEpgSchedulePtr stored = guide.stored("a");
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->matchedEpgChannelId(), c.expectedMatched);
        EXPECT_EQ(stored->matchMethod(), c.expectedMethod);
        EXPECT_EQ(guide.stored("b"), nullptr);
        EXPECT_EQ(guide.stored("c"), nullptr);
    }
}

TEST(PlayerControllerGuide, AnAnswerForAnOlderLoadOrSourceIsDropped) {
    const std::chrono::seconds firstFeedAge = 100s;
    struct Case {
        const char *name;
        GuideSource source;
        std::function<void(GuideRig &)> meanwhile;
        std::optional<std::chrono::seconds> expectedFeedAge; // of the feed kept in the cache, if any
    };
    const Case cases[] = {
        {"provider, a newer load", GuideSource::provider, [](GuideRig &g) { g.startLoad("b"); }, std::nullopt},
        {"provider, another source", GuideSource::provider,
         [](GuideRig &g) { g.controller.m_activeSourceId = "src_next"; }, std::nullopt},
        {"provider, only the guide channel", GuideSource::provider,
         [](GuideRig &g) { g.controller.m_guideChannel = g.channel("b"); }, std::nullopt},
        // The older load ends cancelled before its feed arrives; the newer one takes the first feed.
        {"feed, a newer load: its own feed is kept", GuideSource::xmltv, [](GuideRig &g) { g.startLoad("b"); },
         firstFeedAge},
        {"feed, another source", GuideSource::xmltv, [](GuideRig &g) { g.controller.m_activeSourceId = "src_next"; },
         std::nullopt},
        {"feed, only the guide channel: the feed is kept", GuideSource::xmltv,
         [](GuideRig &g) { g.controller.m_guideChannel = g.channel("b"); }, firstFeedAge},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GuideRig guide(c.source);
        guide.rig.xtream->script.hold("fetchChannelEpg");
        guide.rig.xmltv->script.hold("loadFromUrlOrPath");
        guide.rig.xmltv->feeds.push(xmltvFeed(guide.now() - firstFeedAge, guide.now(), {{"a.b", 2}}));
        guide.rig.xmltv->feeds.push(xmltvFeed(guide.now(), guide.now(), {{"a.b", 2}}));
        guide.startLoad("a");
        ASSERT_TRUE(guide.controller.isLoadingEpg());
        c.meanwhile(guide);
        guide.rig.xtream->script.release("fetchChannelEpg");
        guide.rig.xmltv->script.release("loadFromUrlOrPath");
        guide.drain();

        EXPECT_EQ(guide.stored("a"), nullptr);
        const SourceEpgCacheSnapshotPtr *record = guide.controller.epgCacheBySource().find(kDefaultKey);
        const std::optional<Instant> feedTime = record ? (*record)->xmltvFetchedAtUtc() : std::nullopt;
        EXPECT_EQ(feedTime,
                  c.expectedFeedAge ? std::optional<Instant>(guide.now() - *c.expectedFeedAge) : std::nullopt);
        EXPECT_EQ(guide.controller.epgCacheBySource().find("src_next"), nullptr);
        const ChannelEpgSchedulePtr shown = guide.controller.guideChannelSchedule();
        EXPECT_TRUE(!shown || shown->channelId() != u"a");
    }
}

TEST(PlayerControllerGuide, OnlyRememberedSourcesHaveTheirGuideSaved) {
    struct Case {
        const char *name;
        QString sourceKey;
        bool remembered;
        bool saveFails;
        QStringList expectedSaves;
    };
    const Case cases[] = {
        {"the default session", kDefaultKey, true, false, {}},
        {"a remembered source", "src_a", true, false, {"saveEpgCache(src_a)"}},
        {"a source not remembered", "src_a", false, false, {}},
        {"a failed save is swallowed", "src_a", true, true, {"saveEpgCache(src_a)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GuideRig guide(GuideSource::provider, c.sourceKey);
        guide.controller.m_savedSourceRecords = {savedSource("src_a", c.remembered), savedSource(kDefaultKey, true)};
        if (c.saveFails)
            guide.rig.vault->script.failNext("saveEpgCache", std::make_exception_ptr(std::runtime_error("disk full")));
        const qsizetype logged = guide.rig.logger.entries().size();
        guide.load("a");
        guide.drain();
        EXPECT_EQ(guide.rig.vault->script.callsOf("saveEpgCache"), c.expectedSaves);
        EXPECT_EQ(guide.rig.logger.entries().size(), logged);
        ASSERT_NE(guide.stored("a", c.sourceKey), nullptr);
    }
}

TEST(PlayerControllerGuide, AReloadedFeedIsWrittenOnceTogetherWithTheChannelsSchedule) {
    for (const bool guideChannelChanges : {false, true}) {
        SCOPED_TRACE(guideChannelChanges);
        GuideRig guide(GuideSource::xmltv, "src_a");
        guide.controller.m_savedSourceRecords = {savedSource("src_a", true)};
        guide.rig.xmltv->feeds.push(xmltvFeed(guide.now(), guide.now(), {{"a.b", 2}, {"tvg.b", 1}}));
        guide.rig.xmltv->script.hold("loadFromUrlOrPath");
        guide.startLoad("a");
        if (guideChannelChanges) guide.controller.m_guideChannel = guide.channel("b");
        guide.rig.xmltv->script.release("loadFromUrlOrPath");
        guide.drain();

        EXPECT_EQ(guide.rig.vault->script.callsOf("saveEpgCache"), QStringList{"saveEpgCache(src_a)"});
        const SourceEpgCacheSnapshot saved = testing::runTask(guide.rig.vault->storage().loadEpgCache("src_a"));
        EXPECT_EQ(saved.xmltvProgramsByChannelId()->size(), 2u);
        EXPECT_EQ(saved.channelSchedulesByChannelId()->contains("a"), !guideChannelChanges);
    }
}

TEST(PlayerControllerGuide, TheProgressTickerRepaintsOnlyAShownGuideWithProgrammes) {
    struct Case {
        const char *name;
        ContentSection section;
        bool homeOpen;
        int programs;
        bool expectNotify;
    };
    const Case cases[] = {
        {"guide", ContentSection::tvGuide, false, 3, true},
        {"live TV", ContentSection::liveTv, false, 3, true},
        {"movies", ContentSection::movies, false, 3, false},
        {"home dashboard", ContentSection::tvGuide, true, 3, false},
        {"no programmes", ContentSection::tvGuide, false, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GuideRig guide;
        EXPECT_FALSE(guide.rig.timers->isActive("epgProgressTicker"));
        guide.rig.xtream->channelGuides.push(programsFrom(guide.now(), c.programs));
        guide.load("a");
        ASSERT_TRUE(guide.rig.timers->isActive("epgProgressTicker"));
        EXPECT_EQ(guide.rig.timers->interval("epgProgressTicker"), 30s);
        guide.controller.m_selectedSection = c.section;
        guide.controller.m_isHomeOpen = c.homeOpen;
        const int before = guide.rig.notifications();
        ASSERT_TRUE(guide.rig.timers->fire("epgProgressTicker"));
        ASSERT_TRUE(guide.rig.timers->fire("epgProgressTicker"));
        EXPECT_EQ(guide.rig.notifications(), before + (c.expectNotify ? 2 : 0));
    }
}

} // namespace
} // namespace nimbral
