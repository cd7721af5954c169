// Provider guide requests for the rows on screen in the guide grid.
#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"

#include <algorithm>

namespace nimbral {

bool PlayerController::isChannelEpgLoading(const QString &channelId) const {
    // A channel loads either through a request from the row queue or through the guide channel's
    // own load; a channel still waiting in the queue does not count as loading.
    if (m_visibleEpgInFlight.contains(channelId)) return true;
    return m_isLoadingEpg && m_guideChannel && m_guideChannel->id() == channelId;
}

// Cancelling may finish a request inside the loop (its reply aborts at once), and that request then pumps
// the queue: both are emptied first so nothing new starts and nothing walks a changing table.
void PlayerController::cancelAllVisibleEpgRequests() {
    const OrderedMap<QString, std::shared_ptr<OperationToken>> inFlight = std::exchange(m_visibleEpgInFlight, {});
    m_visibleEpgQueue.clear();
    for (const auto &[channelId, token] : inFlight)
        token->cancel();
}

// Matches the requests to the rows now on screen. With A, B and C in flight and a scroll to C, D
// and E, the requests for A and B are canceled (unless one is the guide channel or the playing
// one), C runs on, and D and E are queued if nothing fresh is cached and no recent failure holds
// them back.
void PlayerController::updateTvGuideVisibleChannels(const ChannelList &channels) {
    if (!m_playlist) return;
    const ChannelList rows(channels.begin(), channels.begin() + std::min(channels.size(), kMaxVisibleEpgRows));
    QStringList visibleIds;
    for (const ChannelPtr &row : rows)
        visibleIds.append(row->id());
    // The guide channel and the playing channel keep a running request even when off screen; the
    // waiting queue is trimmed by the visible rows alone.
    QStringList keptIds = visibleIds;
    if (m_guideChannel) keptIds.append(m_guideChannel->id());
    if (const ChannelPtr &playing = m_currentSnapshot.activeChannel()) keptIds.append(playing->id());

    OrderedMap<QString, std::shared_ptr<OperationToken>> stillWanted;
    std::vector<std::shared_ptr<OperationToken>> scrolledAway;
    for (const auto &[channelId, token] : m_visibleEpgInFlight) {
        if (keptIds.contains(channelId))
            stillWanted.insertOrAssign(channelId, token);
        else
            scrolledAway.push_back(token);
    }
    // Table and queue are settled before the cancels, because a canceled request may run its
    // ending at once, and that ending works on both.
    m_visibleEpgInFlight = std::move(stillWanted);
    std::erase_if(m_visibleEpgQueue, [&](const ChannelPtr &queued) { return !visibleIds.contains(queued->id()); });
    for (const std::shared_ptr<OperationToken> &token : scrolledAway)
        token->cancel();

    const std::optional<QString> xmltvUrl = effectiveXmltvUrl();
    if (xmltvUrl) {
        // The feed holds every channel at once: one load through the guide channel fills all rows.
        const SourceEpgCacheSnapshotPtr *record = m_epgCacheBySource.find(_activeSourceKey());
        if (record && (*record)->hasXmltvFeed() && !(*record)->isXmltvExpiredAt(m_clock->now(), kXmltvScheduleTtl))
            return;
        // Without a guide channel the first row stands in for it; with no rows either there is
        // nothing to load.
        const ChannelPtr target = m_guideChannel ? m_guideChannel : (rows.empty() ? nullptr : rows.front());
        if (target && !m_isLoadingEpg) _startLoadEpgForChannel(target);
        return;
    }
    if (!_providerGuideApplies()) return;

    const Instant now = m_clock->now();
    for (const ChannelPtr &row : rows) {
        const QString &id = row->id();
        if (m_visibleEpgInFlight.contains(id)) continue;
        if (m_isLoadingEpg && m_guideChannel && m_guideChannel->id() == id) continue;
        if (std::any_of(m_visibleEpgQueue.begin(), m_visibleEpgQueue.end(),
                        [&](const ChannelPtr &queued) { return queued->id() == id; }))
            continue;
        // An expired schedule counts as missing here, so its row is asked for again.
        if (const ChannelEpgSchedulePtr cached = getCachedScheduleForChannel(*row);
            cached && cached->cacheAgeAt(now) < kProviderScheduleTtl)
            continue;
        if (const Instant *failedAt = m_visibleEpgFailureAt.find(id);
            failedAt && now - *failedAt < kVisibleEpgFailureRest)
            continue;
        m_visibleEpgQueue.push_back(row);
    }
    _pumpVisibleEpgQueue();
}

// Starts waiting rows from the front until kMaxVisibleEpgRequests are running or the queue is
// empty. Requests kept for channels off screen take up slots too.
void PlayerController::_pumpVisibleEpgQueue() {
    // A request that ends before its first wait finishes inside this loop and would pump again; the loop
    // goes on instead.
    if (m_isPumpingVisibleEpgQueue) return;
    m_isPumpingVisibleEpgQueue = true;
    while (m_visibleEpgInFlight.size() < kMaxVisibleEpgRequests && !m_visibleEpgQueue.empty()) {
        const ChannelPtr channel = m_visibleEpgQueue.front();
        m_visibleEpgQueue.erase(m_visibleEpgQueue.begin());
        if (m_visibleEpgInFlight.contains(channel->id())) continue;
        auto token = std::make_shared<OperationToken>(++m_visibleEpgTokenCounter);
        // The token enters the table before the request starts, since a request that ends at once
        // looks for its own entry to remove. Entered later, the entry would stay behind and hold a
        // slot.
        m_visibleEpgInFlight.insertOrAssign(channel->id(), token);
        async::runDetached(_fetchVisibleChannelEpgFromXtream(channel, _activeSourceKey(), std::move(token)),
                           [&logger = m_logger](QString failure) {
                               logger.warning(QString::fromUtf8(kLogTag),
                                              QStringLiteral("Guide row request failed: ") + failure);
                           });
    }
    m_isPumpingVisibleEpgQueue = false;
}

// The arguments are held by value because the coroutine outlives its caller's loop. The controller
// may be gone after the wait, so alive is tested before members are used again. Without
// credentials, or with a canceled token, nothing is sent, yet the ending still runs and frees the
// slot.
QCoro::Task<> PlayerController::_fetchVisibleChannelEpgFromXtream(ChannelPtr channel, QString sourceKey,
                                                                  std::shared_ptr<OperationToken> token) {
    const std::weak_ptr<bool> alive = m_alive;
    const QString channelId = channel->id();
    std::optional<XtreamCredentials> credentials = m_activeXtreamCredentials;
    if (!credentials && m_pendingSourceDescriptor) credentials = m_pendingSourceDescriptor->credentials;
    try {
        if (credentials && !token->isCanceled()) {
            const ProviderGuideRequest request = _providerGuideRequestFor(channel);
            const std::shared_ptr<XtreamService> xtream = m_xtreamClient;
            EpgProgramListPtr programs = co_await xtream->fetchChannelEpg(request.requestChannel, *credentials, token);
            if (alive.expired()) co_return;
            // The source may have changed during the wait; a late reply for the former one is
            // neither cached nor shown.
            if (!token->isCanceled() && _activeSourceKey() == sourceKey) {
                ChannelEpgSchedulePtr schedule =
                    _buildProviderSchedule(*channel, sourceKey, request, std::move(programs));
                _putScheduleInEpgCache(sourceKey, schedule);
                if (m_guideChannel && m_guideChannel->id() == channelId) {
                    // The program is picked before the schedule is moved away on the next line; a
                    // program already selected stays.
                    if (!m_selectedProgram) m_selectedProgram = _programOnAirOrFirst(*schedule, m_clock->now());
                    m_guideChannelSchedule = std::move(schedule);
                }
                _ensureEpgProgressTicker();
                if (!m_isHomeOpen && !m_isDedicatedPlaybackOpen &&
                    (m_selectedSection == ContentSection::tvGuide || m_selectedSection == ContentSection::liveTv))
                    emit changed();
            }
        }
    } catch (const OperationCanceledException &) {
        // Scrolled away or left: no rest for the channel.
    } catch (const std::exception &) {
        // A row without a schedule says enough; the channel rests before it is asked for again.
        if (alive.expired()) co_return;
        m_visibleEpgFailureAt.insertOrAssign(channelId, m_clock->now().toLocal());
    }
    if (alive.expired()) co_return;

    // The token tells this request from a later one for the same channel. If the row scrolled away
    // and back, the entry holds a newer token, and removing it would let a duplicate request
    // start.
    if (const std::shared_ptr<OperationToken> *held = m_visibleEpgInFlight.find(channelId); held && *held == token) {
        OrderedMap<QString, std::shared_ptr<OperationToken>> others;
        for (const auto &[id, running] : m_visibleEpgInFlight)
            if (id != channelId) others.insertOrAssign(id, running);
        m_visibleEpgInFlight = std::move(others);
    }
    // Outside the guide nothing new starts from here; waiting rows stay queued until the queue is
    // pumped again.
    if (m_isHomeOpen || m_isDedicatedPlaybackOpen || m_selectedSection != ContentSection::tvGuide) co_return;
    _pumpVisibleEpgQueue();
    // The cache is written when nothing runs or waits any more, rather than after each row.
    if (m_visibleEpgInFlight.empty() && m_visibleEpgQueue.empty())
        if (const SourceEpgCacheSnapshotPtr *record = m_epgCacheBySource.find(sourceKey))
            _persistEpgCacheInBackground(*record);
}

} // namespace nimbral
