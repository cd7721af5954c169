// Loading the guide channel's schedule from the provider's guide API or from an XMLTV feed.
#include "application/player_controller.h"
#include "infrastructure/epg/xmltv_parser.h"
#include "infrastructure/xtream/xtream_exception.h"

namespace nimbral {

namespace {

// Loads the guide channel's schedule, showing what is cached first and asking the XMLTV feed or
// the provider only when that is missing, expired or a refresh is forced. loadEpgForChannel takes
// a token, picks the source and handles failures, and the two loaders fetch, store, save and show
// the result. The user may change channel or source during any wait, so after it each path checks
// that the controller lives, the token is current and the source and channel are unchanged before
// it touches the guide.
bool isGuideChannel(const ChannelPtr &guideChannel, const QString &channelId) {
    return guideChannel && guideChannel->id() == channelId;
}

} // namespace

QCoro::Task<> PlayerController::loadEpgForChannel(ChannelPtr channel, bool forceRefresh) {
    if (!channel) co_return;
    // Expires with the controller. After a wait it must be tested before any member is read, the
    // tracker included.
    const std::weak_ptr<bool> alive = m_alive;
    // Makes this the current load, so an older one still waiting fails its isCurrent check and
    // leaves the state alone.
    const std::shared_ptr<OperationToken> token = m_channelEpgTracker.beginNext();
    const QString sourceKey = _activeSourceKey();
    const QString channelId = channel->id();
    // Callers often name the channel the guide channel before its schedule is read, so what is shown decides too:
    // a schedule or programme left from another channel is never kept for this one.
    const bool channelChanged = !isGuideChannel(m_guideChannel, channelId) ||
                                (m_guideChannelSchedule && m_guideChannelSchedule->channelId() != channelId);
    m_guideChannel = channel;

    const Instant now = m_clock->now();
    const ChannelEpgSchedulePtr found = getCachedScheduleForChannel(*channel);
    if (found) {
        m_guideChannelSchedule = found;
        // For the same channel a programme the user picked stays selected; only a new channel or
        // an empty selection gets the default.
        if (channelChanged || !m_selectedProgram) m_selectedProgram = _programOnAirOrFirst(*found, now);
        _ensureEpgProgressTicker();
    } else if (channelChanged) {
        // Cleared only for another channel. The same channel keeps its old schedule on screen
        // during the load and after a failure.
        m_guideChannelSchedule.reset();
        m_selectedProgram.reset();
        m_isShowingStaleEpg = false;
    }

    const std::optional<QString> xmltvUrl = effectiveXmltvUrl();
    // The allowed age depends on the kind of source, and an expired schedule found above stays
    // visible while its replacement loads.
    const std::chrono::seconds freshFor = xmltvUrl ? kXmltvScheduleTtl : kProviderScheduleTtl;
    if (!forceRefresh && found && !found->isExpiredAt(now, freshFor)) {
        m_isLoadingEpg = false;
        m_isShowingStaleEpg = false;
        m_epgErrorMessage.reset();
        emit changed();
        co_return;
    }

    if (!xmltvUrl && !_providerGuideApplies()) {
        // With nothing to ask, the explaining schedule is shown but not cached, so it is not found
        // there once a source has been set up.
        m_guideChannelSchedule = _buildNoGuideSourceSchedule(*channel, sourceKey);
        m_selectedProgram.reset();
        m_isLoadingEpg = false;
        m_isShowingStaleEpg = false;
        m_epgErrorMessage.reset();
        emit changed();
        co_return;
    }

    // Set and announced before the first wait, so views can show the loading state at once.
    m_isLoadingEpg = true;
    m_epgErrorMessage.reset();
    emit changed();
    try {
        if (xmltvUrl)
            co_await _loadChannelScheduleFromXmltv(channel, forceRefresh, channelId, sourceKey, token, *xmltvUrl);
        else
            co_await _loadChannelScheduleFromXtream(channel, channelId, sourceKey, token);
    } catch (const OperationCanceledException &) {
        // A cancelled load is not a failure: no message is shown, and the state is left to
        // whatever cancelled it.
        co_return;
    } catch (const std::exception &failure) {
        if (alive.expired()) co_return;
        // A late failure must not put its message on another channel, another source or a newer
        // load.
        if (!m_channelEpgTracker.isCurrent(token) || _activeSourceKey() != sourceKey ||
            !isGuideChannel(m_guideChannel, channelId))
            co_return;
        m_isLoadingEpg = false;
        m_epgErrorMessage = _formatEpgErrorMessage(failure);
        // Old programmes are marked stale only if there are some on screen; otherwise just the
        // message is shown.
        if (m_guideChannelSchedule && m_guideChannelSchedule->hasPrograms()) m_isShowingStaleEpg = true;
        emit changed();
    }
}

QCoro::Task<> PlayerController::_loadChannelScheduleFromXtream(ChannelPtr channel, QString channelId, QString sourceKey,
                                                               std::shared_ptr<OperationToken> token) {
    // Credentials are looked for with the active server, then the active session, then a source
    // still being opened. If none has them, the exception becomes the guide's error message
    // through loadEpgForChannel.
    std::optional<XtreamCredentials> credentials = _resolveActiveServerXtreamCredentials();
    if (!credentials) credentials = m_activeXtreamCredentials;
    if (!credentials && m_pendingSourceDescriptor) credentials = m_pendingSourceDescriptor->credentials;
    if (!credentials)
        throw XtreamException(QStringLiteral("Xtream Credentials Unavailable"),
                              QStringLiteral("Cannot fetch Xtream EPG without active credentials."));

    const std::weak_ptr<bool> alive = m_alive;
    const ProviderGuideRequest request = _providerGuideRequestFor(channel);
    // The local copy keeps the client alive during the request even if the controller goes away.
    const std::shared_ptr<XtreamService> xtream = m_xtreamClient;
    EpgProgramListPtr programs = co_await xtream->fetchChannelEpg(request.requestChannel, *credentials, token);
    if (alive.expired()) co_return;
    if (!m_channelEpgTracker.isCurrent(token) || _activeSourceKey() != sourceKey ||
        !isGuideChannel(m_guideChannel, channelId))
        co_return;

    // The schedule is filed under the guide channel, even when a manual mapping made the request
    // ask for another one.
    ChannelEpgSchedulePtr schedule = _buildProviderSchedule(*channel, sourceKey, request, std::move(programs));
    // The cache gets a copy of the pointer, so the same schedule object is stored and then shown.
    _persistEpgCacheInBackground(_putScheduleInEpgCache(sourceKey, schedule));
    _showLoadedGuideSchedule(std::move(schedule));
}

QCoro::Task<> PlayerController::_loadChannelScheduleFromXmltv(ChannelPtr channel, bool forceRefresh, QString channelId,
                                                              QString sourceKey, std::shared_ptr<OperationToken> token,
                                                              QString xmltvUrl) {
    const std::weak_ptr<bool> alive = m_alive;
    // This pointer leads into the cache map and is used only before the wait, during which the map
    // may change; the record is looked up again below.
    const SourceEpgCacheSnapshotPtr *cached = m_epgCacheBySource.find(sourceKey);
    // One feed serves all channels of the source, so switching channels needs no download while
    // the feed is present and unexpired.
    const bool reload =
        forceRefresh || !cached || !(*cached)->hasXmltvFeed() || (*cached)->isXmltvExpiredAt(m_clock->now());
    if (reload) {
        const std::shared_ptr<XmltvFeedLoading> loader = m_xmltvLoader;
        XmltvParsedFeed feed = co_await loader->loadFromUrlOrPath(xmltvUrl, token);
        if (alive.expired()) co_return;
        // The guide channel is deliberately not checked yet: the feed is still useful to the
        // source after a move to another channel, so it is stored first.
        if (!m_channelEpgTracker.isCurrent(token) || _activeSourceKey() != sourceKey) co_return;
        // A new feed drops every schedule built from the old one.
        auto record = std::make_shared<const SourceEpgCacheSnapshot>(SourceEpgCacheSnapshot::Fields{
            .sourceId = sourceKey,
            .xmltvFetchedAtUtc = feed.fetchedAtUtc,
            .xmltvChannels = std::move(feed.channels),
            .xmltvProgramsByChannelId = std::move(feed.programsByChannelId),
            .channelSchedulesByChannelId = nullptr,
        });
        m_epgCacheBySource.insertOrAssign(sourceKey, record);
        // When the channel's schedule follows, its save below carries the feed too; a whole guide is not
        // written twice in a row.
        if (!isGuideChannel(m_guideChannel, channelId)) {
            _persistEpgCacheInBackground(std::move(record));
            co_return;
        }
    }
    if (!m_channelEpgTracker.isCurrent(token) || _activeSourceKey() != sourceKey ||
        !isGuideChannel(m_guideChannel, channelId))
        co_return;

    // There is always an entry here: either the feed was just stored or a usable one was already
    // cached, and nothing has been awaited since.
    const SourceEpgCacheSnapshotPtr record = *m_epgCacheBySource.find(sourceKey);
    const XmltvChannelMatchResult match = XmltvParser::matchChannel(
        *record->xmltvChannels(), *channel, m_manualEpgMappings, *record->xmltvProgramsByChannelId());
    // A channel without a match still gets a schedule, an empty one that says so. It is stored
    // too, so later lookups find it instead of searching the feed.
    ChannelEpgSchedulePtr schedule =
        _buildXmltvSchedule(*channel, sourceKey, *record, match.epgChannelId, match.method);
    _persistEpgCacheInBackground(_putScheduleInEpgCache(sourceKey, schedule));
    _showLoadedGuideSchedule(std::move(schedule));
}

} // namespace nimbral
