/*
 * Writes a playlist, credentials, secrets and the shown section straight into a controller's
 * members, then runs guide loads on it and reads back its guide cache per source. Cached records
 * are shared as const, so each change builds a new record and replaces the entry for its key. A
 * load is either run to its end or started detached; after a detached start, drain is what lets
 * the task finish.
 */
#include "support/controller/guide_rig.h"

#include "core/async/run_detached.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace nimbral::testing {

using namespace std::chrono_literals;

// rig is declared before controller in the class, so it is already constructed when build() runs;
// swapping the two members would break this.
GuideRig::GuideRig(GuideSource source, const QString &sourceKey, ChannelList channels) : controller(rig.build()) {
    const bool provider = source == GuideSource::provider || source == GuideSource::both;
    controller.m_playlist = guideDocument(GuideDocumentShape{
        .channels = std::move(channels),
        .sourceType = provider ? PlaylistSourceType::xtreamCodes : PlaylistSourceType::remoteUrl,
        .serverTimezone = QStringLiteral(" Europe/Berlin "),
    });
    if (provider) controller.m_activeXtreamCredentials = guideCredentials();
    // For kDefaultKey the active source id is left untouched, but an XMLTV secret below is still
    // filed under that key.
    if (sourceKey != kDefaultKey) controller.m_activeSourceId = sourceKey;
    // The address is stored with a space on either side, so it equals kFeedAddress only once
    // trimmed.
    if (source == GuideSource::xmltv || source == GuideSource::both)
        controller.m_secretsBySource.insertOrAssign(
            sourceKey, SavedSourceSecret({.sourceId = sourceKey, .xmltvUrl = " " + kFeedAddress + " "}));
    controller.m_selectedSection = ContentSection::tvGuide;
    controller.m_isHomeOpen = false;
}

ChannelPtr GuideRig::channel(const QString &id) const {
    // The id must belong to the playlist, because the result of find is dereferenced without a
    // check.
    return *controller.playlist()->channelsById().find(id);
}

void GuideRig::load(const QString &id, bool forceRefresh) {
    runTask(controller.loadEpgForChannel(channel(id), forceRefresh));
}

void GuideRig::startLoad(const QString &id, bool forceRefresh) {
    async::runDetached(controller.loadEpgForChannel(channel(id), forceRefresh), [](QString) {});
}

void GuideRig::cacheRecord(const QString &key, const SourceEpgCacheSnapshot &record) {
    controller.m_epgCacheBySource.insertOrAssign(key, std::make_shared<const SourceEpgCacheSnapshot>(record));
}

// This replaces the whole record of the key, including its channel schedules, so call it before
// cacheSchedule when a test wants both.
void GuideRig::cacheFeed(std::chrono::seconds age, const QString &key) {
    // Programmes start an hour ago whatever the age: of the five half hours, the third begins
    // exactly now and the last ends in 90 minutes.
    const XmltvParsedFeed feed = xmltvFeed(now() - age, now() - 1h, {{"a.b", 5}, {"tvg.b", 0}});
    cacheRecord(key, SourceEpgCacheSnapshot({key, feed.fetchedAtUtc, feed.channels, feed.programsByChannelId}));
}

void GuideRig::cacheSchedule(const QString &id, std::chrono::seconds age, int programs) {
    const QString key = controller._activeSourceKey();
    const SourceEpgCacheSnapshotPtr *current = controller.m_epgCacheBySource.find(key);
    const SourceEpgCacheSnapshot base = current ? **current : SourceEpgCacheSnapshot::empty(key);
    // The cached map is shared and const, so the new schedule goes into a copy and other channels
    // keep theirs.
    auto schedules = std::make_shared<ChannelEpgScheduleMap>(*base.channelSchedulesByChannelId());
    // With the default four programmes, the second one is on air: it began 15 minutes ago and ends
    // in 15.
    schedules->insertOrAssign(
        id, storedSchedule(key, id, now() - age, programsFrom(now() - 45min, programs, id + "-old-")));
    cacheRecord(key, base.copyWith(schedules));
}

ChannelEpgSchedulePtr GuideRig::stored(const QString &id, const QString &key) const {
    const SourceEpgCacheSnapshotPtr *record = controller.epgCacheBySource().find(key);
    // A null result means either that the source has no record or that its record lacks this
    // channel.
    if (!record) return nullptr;
    const ChannelEpgSchedulePtr *schedule = (*record)->channelSchedulesByChannelId()->find(id);
    return schedule ? *schedule : nullptr;
}

void GuideRig::drain() {
    rig.vault->script.releaseAll();
    // A held seam keeps its task running; waiting out the bound would only hide that.
    if (!spinUntil([] { return async::runningDetachedTasks() == 0; })) ADD_FAILURE() << "detached work still running";
}

} // namespace nimbral::testing
