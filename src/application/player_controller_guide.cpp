// Guide sources, the guide caches and the schedules built from them.
#include "application/failure_text.h"
#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "core/security/url_sanitizer.h"
#include "core/text/text.h"
#include "infrastructure/epg/xmltv_load_exception.h"
#include "infrastructure/epg/xmltv_parse_exception.h"
#include "infrastructure/epg/xmltv_parser.h"
#include "infrastructure/xtream/xtream_exception.h"
#include "infrastructure/xtream/xtream_library_builder.h"

#include <algorithm>

namespace nimbral {

namespace {

// Works out where the active source's guide data comes from, builds channel schedules from it, and
// keeps them in one immutable cache record per source. An XMLTV address wins over the provider's
// API, and the labels follow the same order. Lookups go from the schedule on screen to the stored
// ones and then to the cached feed, while finished loads pass through _putScheduleInEpgCache, a
// background save and _showLoadedGuideSchedule. Guide state lives in controller members, so the
// reset cancels running requests before it clears them.
const QString kXmltvLabel = QStringLiteral("XMLTV Feed");
const QString kXtreamLabel = QStringLiteral("Xtream EPG API (get_simple_data_table / get_short_epg)");
const QString kNoGuideSourceLabel = QStringLiteral("None configured");
const QString kNoGuideSourceOutcome = QStringLiteral("No Xtream EPG or XMLTV source configured");
const QString kNoXmltvMatchOutcome = QStringLiteral("No matching channel ID found in XMLTV feed");
const QString kEmptyProviderOutcome = QStringLiteral("Xtream EPG API returned 0 programs for channel");

// Zero gets its own sentence, so an empty answer from the provider reads differently from a loaded
// schedule; 12 gives "Loaded 12 programs via Xtream EPG API".
QString providerOutcome(std::size_t count) {
    if (count == 0) return kEmptyProviderOutcome;
    return QStringLiteral("Loaded %1 programs via Xtream EPG API").arg(count);
}

// A match with no programmes still counts as a match: id "news.uk" with 0 gives Matched XMLTV
// channel "news.uk" (0 programs).
QString xmltvMatchOutcome(const QString &epgChannelId, std::size_t count) {
    return QStringLiteral("Matched XMLTV channel \"%1\" (%2 programs)").arg(epgChannelId).arg(count);
}

// Turns blank text into no value, so callers can fall through to their next choice; "  a " gives
// "a" and "   " gives nullopt.
std::optional<QString> trimmedUnlessEmpty(QStringView value) {
    QString trimmed = text::trim(value);
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

// One shared empty list stands in wherever there are no programmes, so the builders below can call
// size() without a null check.
const EpgProgramListPtr &noPrograms() {
    static const EpgProgramListPtr empty = std::make_shared<const EpgProgramList>();
    return empty;
}

} // namespace

// ----- Guide source.

std::optional<QString> PlayerController::effectiveXmltvUrl() const {
    // The address saved with the source comes first. A blank one counts as not set, and the
    // address detected in the playlist is tried next.
    if (const SavedSourceSecret *secret = m_secretsBySource.find(_activeSourceKey()); secret && secret->xmltvUrl())
        if (std::optional<QString> address = trimmedUnlessEmpty(*secret->xmltvUrl())) return address;
    if (m_playlist) return _acceptedDetectedXmltvUrl(*m_playlist);
    return std::nullopt;
}

// Unlike effectiveXmltvUrl, this ignores the saved address and reports only what the playlist
// itself offers.
std::optional<QString> PlayerController::acceptedDetectedXmltvUrl() const {
    return m_playlist ? _acceptedDetectedXmltvUrl(*m_playlist) : std::nullopt;
}

// Either sign is enough: a playlist of the Xtream type, or active credentials even when no
// playlist is loaded.
bool PlayerController::_providerGuideApplies() const {
    return (m_playlist && m_playlist->sourceType() == PlaylistSourceType::xtreamCodes) ||
           m_activeXtreamCredentials.has_value();
}

// Keeps the order loadEpgForChannel uses to pick a source, XMLTV before the provider. Change both
// together, or the label will name a source that was not asked.
QString PlayerController::activeEpgSourceTypeLabel() const {
    if (effectiveXmltvUrl()) return kXmltvLabel;
    if (_providerGuideApplies()) return kXtreamLabel;
    return kNoGuideSourceLabel;
}

// Gives only the display summary of the address, never the address itself.
std::optional<QString> PlayerController::sanitizedEffectiveXmltvLabel() const {
    const std::optional<QString> address = effectiveXmltvUrl();
    if (!address || address->isEmpty()) return std::nullopt;
    return UrlSanitizer::displayHostSummary(*address);
}

// Tries the XMLTV address, the saved record's origin summary, the provider's server and the
// playlist label in turn, and ends with "None". A step that has only empty text to offer falls
// through to the next, except the server summary, which is returned as it is.
QString PlayerController::sanitizedActiveEpgSourceIdentifier() const {
    if (std::optional<QString> label = sanitizedEffectiveXmltvLabel(); label && !label->isEmpty()) return *label;
    if (m_activeSourceId) {
        const auto record = std::find_if(m_savedSourceRecords.begin(), m_savedSourceRecords.end(),
                                         [&](const SavedSourceRecord &r) { return r.sourceId() == *m_activeSourceId; });
        if (record != m_savedSourceRecords.end() && !record->sanitizedOriginSummary().isEmpty())
            return record->sanitizedOriginSummary();
    }
    if (m_activeXtreamCredentials) return UrlSanitizer::displayHostSummary(m_activeXtreamCredentials->serverUrl);
    if (m_playlist) {
        const QStringView label = text::trimmedView(m_playlist->sanitizedSourceLabel());
        if (!label.isEmpty()) return SafeLogger::sanitizeText(label);
    }
    return QStringLiteral("None");
}

// Missing account details, a missing zone and a blank zone all come out as nullopt.
std::optional<QString> PlayerController::activeProviderTimezone() const {
    if (!m_playlist || !m_playlist->xtreamAccountInfo()) return std::nullopt;
    const std::optional<QString> &zone = m_playlist->xtreamAccountInfo()->serverTimezone();
    return zone ? trimmedUnlessEmpty(*zone) : std::nullopt;
}

// ----- Cached schedules.

ChannelEpgSchedulePtr PlayerController::getCachedScheduleForChannel(const Channel &channel) const {
    // The schedule on screen is tried first, but only if both source and channel match, since it
    // may still belong to the source or channel shown before.
    const QString sourceKey = _activeSourceKey();
    if (m_guideChannelSchedule && m_guideChannelSchedule->sourceId() == sourceKey &&
        m_guideChannelSchedule->channelId() == channel.id())
        return m_guideChannelSchedule;
    const SourceEpgCacheSnapshotPtr *record = m_epgCacheBySource.find(sourceKey);
    if (!record) return nullptr;
    if (const ChannelEpgSchedulePtr *stored = (*record)->channelSchedulesByChannelId()->find(channel.id()))
        return *stored;
    // Nothing is stored for the channel, so a schedule is built from the cached feed. It is not
    // put in the cache, so each such call builds a new object; only the match behind it is
    // remembered.
    if (!(*record)->hasXmltvFeed()) return nullptr;
    const XmltvChannelMatchResult match = _matchChannelInCachedFeed(**record, channel);
    // No match gives null here, whereas a full load builds an empty schedule that says so. Callers
    // can therefore take null as "not known yet".
    if (!match.epgChannelId || match.epgChannelId->isEmpty()) return nullptr;
    return _buildXmltvSchedule(channel, sourceKey, **record, match.epgChannelId, match.method);
}

// Remembers which feed channel a playlist channel matched, so repeated lookups need not search the
// feed again. The record must hold a feed, because both of its parts are dereferenced below.
XmltvChannelMatchResult PlayerController::_matchChannelInCachedFeed(const SourceEpgCacheSnapshot &record,
                                                                    const Channel &channel) const {
    XmltvMatchMemo &memo = m_xmltvMatchMemo;
    // The memo belongs to one feed and is emptied when either part is another object. It holds
    // weak pointers, so it does not keep a replaced feed in memory, and a freed feed locks to null
    // and cannot pass for a new one.
    if (memo.channels.lock() != record.xmltvChannels() || memo.programs.lock() != record.xmltvProgramsByChannelId())
        memo = XmltvMatchMemo{record.xmltvChannels(), record.xmltvProgramsByChannelId(), {}};
    const QString *mapped = m_manualEpgMappings.find(channel.id());
    const std::optional<QString> mapping = mapped ? std::optional<QString>(*mapped) : std::nullopt;
    // An entry counts only while the channel's tvg id and its manual mapping are what they were
    // when it was matched, so editing a mapping causes a new match. A result without a match is
    // remembered as well.
    if (const XmltvMatchMemo::Entry *known = memo.byChannelId.find(channel.id());
        known && known->tvgId == channel.tvgId() && known->mapping == mapping)
        return known->match;
    XmltvChannelMatchResult match = XmltvParser::matchChannel(*record.xmltvChannels(), channel, m_manualEpgMappings,
                                                              *record.xmltvProgramsByChannelId());
    memo.byChannelId.insertOrAssign(channel.id(), {channel.tvgId(), mapping, match});
    return match;
}

// Decides which channel to ask the provider about and which id to report as matched. The two can
// differ from the channel on screen when the user has mapped it by hand.
PlayerController::ProviderGuideRequest PlayerController::_providerGuideRequestFor(const ChannelPtr &channel) const {
    if (const QString *mapped = m_manualEpgMappings.find(channel->id())) {
        const QString mapping = text::trim(*mapped);
        if (!mapping.isEmpty()) {
            // If channel A is mapped to "bbc1" and channel B has that tvg id, B is requested while
            // the schedule is still filed under A. When no channel fits, A itself is requested and
            // "bbc1" is still reported as the matched id.
            ChannelPtr target = channel;
            if (m_playlist) {
                const ChannelList &channels = m_playlist->channels();
                const auto found = std::find_if(channels.begin(), channels.end(), [&](const ChannelPtr &candidate) {
                    return candidate->tvgId() == mapping || candidate->id() == mapping;
                });
                if (found != channels.end()) target = *found;
            }
            return {std::move(target), mapping, EpgMatchMethod::manualMapping};
        }
    }
    // Without a mapping the channel is requested as it is. The reported id is its tvg id or, when
    // that is missing or blank, the stream id extracted from the channel, and it may stay empty.
    std::optional<QString> matched = channel->tvgId() ? trimmedUnlessEmpty(*channel->tvgId()) : std::nullopt;
    if (!matched) matched = XtreamLibraryBuilder::extractXtreamStreamId(*channel);
    return {channel, std::move(matched), EpgMatchMethod::xtreamStreamId};
}

ChannelEpgSchedulePtr PlayerController::_buildProviderSchedule(const Channel &channel, const QString &sourceKey,
                                                               const ProviderGuideRequest &request,
                                                               EpgProgramListPtr programs) const {
    // A null list is replaced before size() is called on it.
    if (!programs) programs = noPrograms();
    // The count must be read before the list is moved into the fields, because the outcome text is
    // made after that move.
    const std::size_t count = programs->size();
    return std::make_shared<const ChannelEpgSchedule>(ChannelEpgSchedule::Fields{
        .sourceId = sourceKey,
        .channelId = channel.id(),
        .matchedEpgChannelId = request.matchedEpgChannelId,
        .matchMethod = request.matchMethod,
        .programs = std::move(programs),
        .fetchedAtUtc = m_clock->now(),
        .epgSourceTypeLabel = activeEpgSourceTypeLabel(),
        .sanitizedSourceIdentifier = sanitizedActiveEpgSourceIdentifier(),
        .providerTimezone = activeProviderTimezone(),
        .requestOutcomeSummary = providerOutcome(count),
    });
}

// Builds a schedule from a feed already in the record, with no request. The fetch time is the
// feed's own, so a schedule built an hour after the feed was loaded is already an hour old when
// its age is checked.
ChannelEpgSchedulePtr PlayerController::_buildXmltvSchedule(const Channel &channel, const QString &sourceKey,
                                                            const SourceEpgCacheSnapshot &record,
                                                            const std::optional<QString> &matchedEpgChannelId,
                                                            EpgMatchMethod matchMethod) const {
    // An empty id is treated like a missing one, and then the id, the method and the outcome text
    // all say "no match" together.
    const bool matched = matchedEpgChannelId && !matchedEpgChannelId->isEmpty();
    EpgProgramListPtr programs = noPrograms();
    // A matched channel may have no entry in the programme map; it keeps the shared empty list and
    // still counts as matched.
    if (matched)
        if (const EpgProgramListPtr *found = record.xmltvProgramsByChannelId()->find(*matchedEpgChannelId))
            programs = *found;
    const std::size_t count = programs->size();
    return std::make_shared<const ChannelEpgSchedule>(ChannelEpgSchedule::Fields{
        .sourceId = sourceKey,
        .channelId = channel.id(),
        .matchedEpgChannelId = matched ? matchedEpgChannelId : std::nullopt,
        .matchMethod = matched ? matchMethod : EpgMatchMethod::none,
        .programs = std::move(programs),
        .fetchedAtUtc = record.xmltvFetchedAtUtc().value_or(m_clock->now()),
        .epgSourceTypeLabel = kXmltvLabel,
        .sanitizedSourceIdentifier = sanitizedActiveEpgSourceIdentifier(),
        .providerTimezone = activeProviderTimezone(),
        .requestOutcomeSummary = matched ? xmltvMatchOutcome(*matchedEpgChannelId, count) : kNoXmltvMatchOutcome,
    });
}

// An ordinary empty schedule whose outcome text gives the reason, so views need no special case
// when no source is set up.
ChannelEpgSchedulePtr PlayerController::_buildNoGuideSourceSchedule(const Channel &channel,
                                                                    const QString &sourceKey) const {
    return std::make_shared<const ChannelEpgSchedule>(ChannelEpgSchedule::Fields{
        .sourceId = sourceKey,
        .channelId = channel.id(),
        .matchedEpgChannelId = std::nullopt,
        .matchMethod = EpgMatchMethod::none,
        .programs = noPrograms(),
        .fetchedAtUtc = m_clock->now(),
        .epgSourceTypeLabel = kNoGuideSourceLabel,
        .sanitizedSourceIdentifier = sanitizedActiveEpgSourceIdentifier(),
        .providerTimezone = activeProviderTimezone(),
        .requestOutcomeSummary = kNoGuideSourceOutcome,
    });
}

// Records are shared with views and with saves still running, so a change is always a new record; the
// schedule map is copied as pointers, never the schedules.
SourceEpgCacheSnapshotPtr PlayerController::_putScheduleInEpgCache(const QString &sourceKey,
                                                                   ChannelEpgSchedulePtr schedule) {
    const SourceEpgCacheSnapshotPtr *current = m_epgCacheBySource.find(sourceKey);
    // A source seen for the first time starts from an empty record. Otherwise the feed and the
    // other schedules carry over, and only this channel's entry is added or replaced.
    const SourceEpgCacheSnapshot base = current ? **current : SourceEpgCacheSnapshot::empty(sourceKey);
    auto schedules = std::make_shared<ChannelEpgScheduleMap>(*base.channelSchedulesByChannelId());
    // The id is copied out first: in a single call the schedule could be moved away before its id
    // was read.
    const QString channelId = schedule->channelId();
    schedules->insertOrAssign(channelId, std::move(schedule));
    auto record = std::make_shared<const SourceEpgCacheSnapshot>(base.copyWith(std::move(schedules)));
    // Storing a new object also tells availableTvGuideDates, which compares record pointers, that
    // its remembered list is out of date.
    m_epgCacheBySource.insertOrAssign(sourceKey, record);
    return record;
}

// Picks what to select when a schedule appears: the programme on air, else the first in the list,
// else none. The hasPrograms check guards front(), which must not be called on an empty list.
std::optional<EpgProgram> PlayerController::_programOnAirOrFirst(const ChannelEpgSchedule &schedule,
                                                                 const Instant &now) {
    if (std::optional<EpgProgram> onAir = schedule.nowPlayingAt(now)) return onAir;
    if (schedule.hasPrograms()) return schedule.programs()->front();
    return std::nullopt;
}

// Last step of both kinds of load. It replaces the selected programme and clears the loading,
// stale and error state together, so callers must first check that the load is still wanted.
void PlayerController::_showLoadedGuideSchedule(ChannelEpgSchedulePtr schedule) {
    m_selectedProgram = _programOnAirOrFirst(*schedule, m_clock->now());
    m_guideChannelSchedule = std::move(schedule);
    m_isLoadingEpg = false;
    m_isShowingStaleEpg = false;
    m_epgErrorMessage.reset();
    _ensureEpgProgressTicker();
    emit changed();
}

// The three guide exceptions carry their own message, which is shown unchanged. Any other failure
// goes through the sanitizer first, since its text was not written for display.
QString PlayerController::_formatEpgErrorMessage(const std::exception &failure) {
    if (const auto *xtream = dynamic_cast<const XtreamException *>(&failure)) return xtream->message();
    if (const auto *parse = dynamic_cast<const XmltvParseException *>(&failure)) return parse->message();
    if (const auto *load = dynamic_cast<const XmltvLoadException *>(&failure)) return load->message();
    return SafeLogger::sanitizeText(failureTextForm(failure));
}

// ----- Saving and repainting.

QCoro::Task<> PlayerController::_persistEpgCacheForSource(SourceEpgCacheSnapshotPtr snapshot) {
    const QString &sourceId = snapshot->sourceId();
    // The session's cache belongs to no saved source, even one whose id reads the same.
    if (!sourceId.startsWith(u"src_") || sourceId == defaultSessionSourceId()) co_return;
    // Only sources the user chose to remember on the device are written to disk. This is checked
    // when the save starts, not again when it ends.
    const bool remembered =
        std::any_of(m_savedSourceRecords.begin(), m_savedSourceRecords.end(), [&](const SavedSourceRecord &record) {
            return record.sourceId() == sourceId && record.rememberOnDevice();
        });
    if (!remembered) co_return;
    // The local pointer keeps the vault alive while the save is suspended, and the snapshot
    // parameter does the same for the data. No member is used after the await.
    const std::shared_ptr<SourceVault> vault = m_vault;
    try {
        co_await vault->saveEpgCache(*snapshot);
    } catch (const std::exception &) {
        // A guide cache is rebuilt by the next load; a failed save is not worth a word to anyone.
    }
}

void PlayerController::_persistEpgCacheInBackground(SourceEpgCacheSnapshotPtr snapshot) {
    // The handler captures the logger and not the controller, because it may run after the caller
    // has returned.
    async::runDetached(_persistEpgCacheForSource(std::move(snapshot)), [&logger = m_logger](QString failure) {
        logger.warning(QString::fromUtf8(kLogTag), QStringLiteral("Guide cache save failed: ") + failure);
    });
}

void PlayerController::_ensureEpgProgressTicker() {
    // The ticker is made once, with the first schedule shown, and later calls do nothing.
    if (m_epgProgressTicker) return;
    m_epgProgressTicker = m_timers->createTimer(QStringLiteral("epgProgressTicker"));
    m_epgProgressTicker->start(kEpgProgressTickInterval, true, [this] {
        // Looked up afresh on each tick, so the timer can keep running while other sections are
        // open without causing repaints there.
        const bool guideOnScreen = !m_isHomeOpen && (m_selectedSection == ContentSection::liveTv ||
                                                     m_selectedSection == ContentSection::tvGuide);
        if (guideOnScreen && m_guideChannelSchedule && m_guideChannelSchedule->hasPrograms()) emit changed();
    });
}

// ----- Reset and start.

void PlayerController::_resetEpgStateInternal() {
    // Requests are cancelled before the state is cleared, so that none of them goes on to fill it
    // again.
    m_channelEpgTracker.cancelCurrent();
    cancelAllVisibleEpgRequests();
    m_visibleEpgFailureAt = {};
    m_guideChannel.reset();
    m_lastLiveChannel.reset();
    m_guideChannelSchedule.reset();
    m_selectedProgram.reset();
    m_chosenTvGuideDate.reset();
    // Has to be cleared here, because a load that ends by cancellation returns without touching
    // the flag.
    m_isLoadingEpg = false;
    m_isShowingStaleEpg = false;
    m_epgErrorMessage.reset();
}

// QCoro tasks start at once, so the load runs up to its first real wait before this returns. A
// cached schedule is then already in place, and changed may already have been emitted.
void PlayerController::_startLoadEpgForChannel(ChannelPtr channel) {
    async::runDetached(loadEpgForChannel(std::move(channel), false), [&logger = m_logger](QString failure) {
        logger.warning(QString::fromUtf8(kLogTag), QStringLiteral("Guide load failed: ") + failure);
    });
}

} // namespace nimbral
