#pragma once

#include "support/controller/controller_rig.h"
#include "support/controller/guide_fixtures.h"

#include <QString>
#include <chrono>

namespace nimbral::testing {

enum class GuideSource { none, provider, xmltv, both };

// A controller on fakes showing `channels` (an Xtream document for the provider guide, with an account;
// an M3U one otherwise) with the guide as the shown section. An XMLTV source is the active source's own
// address, kFeedAddress.
class GuideRig {
public:
    static inline const QString kDefaultKey = QStringLiteral("src_default_session");
    static inline const QString kFeedAddress = QStringLiteral("https://guide.example.invalid/epg.xml");

    GuideRig(GuideSource source, const QString &sourceKey, ChannelList channels);

    ChannelPtr channel(const QString &id) const;
    Instant now() const { return rig.clock->now(); }
    // Runs the guide channel's load to its end.
    void load(const QString &id, bool forceRefresh = false);
    // Starts the guide channel's load, which may stay at its first wait.
    void startLoad(const QString &id, bool forceRefresh = false);
    void cacheRecord(const QString &key, const SourceEpgCacheSnapshot &record);
    // A feed fetched `age` ago in the cache of `key`, with 5 programmes for "a.b" and none for "tvg.b".
    void cacheFeed(std::chrono::seconds age, const QString &key = kDefaultKey);
    // A provider schedule of the active source fetched `age` ago, whose programmes began 45 minutes ago.
    void cacheSchedule(const QString &id, std::chrono::seconds age, int programs = 4);
    // The schedule stored for a channel in a source's cache (the active source's by default).
    ChannelEpgSchedulePtr stored(const QString &id) const { return stored(id, controller._activeSourceKey()); }
    ChannelEpgSchedulePtr stored(const QString &id, const QString &key) const;
    // Releases the vault and lets every detached task finish.
    void drain();

    ControllerRig rig;
    PlayerControllerPeer &controller;
};

} // namespace nimbral::testing
