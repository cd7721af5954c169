/*
 * Turns the controller's filtered live channels into rows, texts and flags for the list pane, and
 * sends the pane's actions back. Controller and language signals go through m_schedule to
 * recompute, which compares the flags and texts with the stored ones and signals only a
 * difference. Row actions look up their channel in m_rows, so they act on the rows on show. Search
 * text runs both ways through m_search, which stands between the field and the controller's query.
 */
#include "presentation/widgets/live/channel_list_view_model.h"

#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/l10n_bridge.h"

namespace nimbral {

namespace {

// Integer division by this gives a whole minute: 119,999,999 microseconds is minute 1 and
// 120,000,000 is minute 2.
constexpr int64_t kMicrosPerMinute = 60'000'000;

ChannelListViewModel::EmptyState toEmptyState(ChannelListEmptyState state) {
    switch (state) {
    case ChannelListEmptyState::none: return ChannelListViewModel::EmptyState::None;
    case ChannelListEmptyState::search: return ChannelListViewModel::EmptyState::Search;
    case ChannelListEmptyState::category: return ChannelListViewModel::EmptyState::Category;
    }
    return ChannelListViewModel::EmptyState::Category;
}

} // namespace

// m_rows is given the member m_clock, because the parameter has been moved from by then; this
// needs m_clock declared before m_rows. The schedule lookup captures the controller by reference,
// so the controller must outlive the rows.
ChannelListViewModel::ChannelListViewModel(PlayerController &controller, HomeScreenState &homeState, L10nBridge &l10n,
                                           std::shared_ptr<const Clock> clock, OpenGuide openTvGuideForChannel,
                                           QObject *parent)
    : QObject(parent), m_controller(controller), m_homeState(homeState), m_l10n(l10n), m_clock(std::move(clock)),
      m_openTvGuide(std::move(openTvGuideForChannel)),
      m_rows(m_clock,
             [&controller](const Channel &channel) { return controller.getCachedScheduleForChannel(channel); }),
      m_search(controller.liveSearchQuery()), m_initialSearchText(controller.liveSearchQuery()) {
    connect(&m_controller, &PlayerController::changed, this, [this] { m_schedule.changed(); });
    connect(&m_l10n, &L10nBridge::languageChanged, this, [this] { m_schedule.post(); });
    recompute();
}

ChannelListViewModel::~ChannelListViewModel() = default;

void ChannelListViewModel::setTextScale(double scale) {
    if (scale == m_textScale) return;
    // The extent is computed from m_textScale, so the old one must be read before the assignment.
    const double before = rowExtent();
    m_textScale = scale;
    if (rowExtent() != before) emit rowExtentChanged();
}

void ChannelListViewModel::setPaneActive(bool active) {
    if (m_schedule.setActive(active)) emit paneActiveChanged();
}

void ChannelListViewModel::recompute() {
    m_schedule.done();
    const AppLocalizations &l10n = m_l10n.localizations();
    const ChannelListPtr &channels = m_controller.filteredChannels();
    const QString &query = m_controller.liveSearchQuery();

    const ChannelPtr playing = _playingChannel();
    const ChannelPtr guide = m_controller.selectedGuideChannel();
    const std::optional<QString> &sourceId = m_controller.activeSourceId();
    // A switch needs an earlier source: going from none to A is not one, from A to B is, and from
    // A to none is too. The first recompute therefore never signals one.
    const bool switched = m_activeSourceId && m_activeSourceId != sourceId;
    m_activeSourceId = sourceId;
    // Set before setRows, so the current language is in place when the rows are built.
    m_rows.setLocalizations(m_l10n.sharedLocalizations());
    m_rows.setRows(channels, playing ? playing->id() : QString(), guide ? guide->id() : QString(),
                   m_controller.favoriteChannelIds());
    // Emitted after setRows, so a handler that moves the list to its top acts on the new source's
    // rows.
    if (switched) emit sourceSwitched();

    // The rows read their programmes when built; a new schedule or a new minute is read again.
    ScheduleKey scheduleKey{m_controller.guideChannelSchedule().get(), m_clock->now().micros() / kMicrosPerMinute, {}};
    // Snapshots are compared by address and not read, so a replaced snapshot or an added or
    // removed source changes the key without comparing programmes.
    for (const auto &[sourceId, snapshot] : m_controller.epgCacheBySource())
        scheduleKey.sourceSnapshots.push_back(snapshot.get());
    if (scheduleKey != m_scheduleKey) {
        // A minute of -1 marks the initial key; setRows has just built the rows with their
        // programmes, so reading them again would be wasted.
        if (m_scheduleKey.minute >= 0) m_rows.refreshSecondLines();
        m_scheduleKey = std::move(scheduleKey);
    }

    const PlaylistDocumentPtr &document = m_controller.playlist();
    // With no playlist loaded the flag is false.
    const bool synthetic = document && document->sourceType() == PlaylistSourceType::syntheticBenchmark;
    const EmptyState emptyState = toEmptyState(channelListEmptyState(!channels->empty(), query));
    if (synthetic != m_isSyntheticBenchmark || emptyState != m_emptyState) {
        m_isSyntheticBenchmark = synthetic;
        m_emptyState = emptyState;
        emit flagsChanged();
    }

    // The values follow the member order of ChannelListTexts, so a new member needs its value at
    // the same position. The empty message carries the query only in the search state, which makes
    // the texts differ when the query changes.
    ChannelListTexts texts{
        l10n.channelSearchHint(),
        l10n.channelClearSearchTooltip(),
        l10n.channelShowingCount(static_cast<qint64>(channels->size()), m_controller.totalChannelCount()),
        l10n.channelSyntheticBenchmark(),
        l10n.navTvGuide(),
        emptyState == EmptyState::Search     ? l10n.channelEmptySearch(query)
        : emptyState == EmptyState::Category ? l10n.channelEmptyCategory()
                                             : QString(),
        l10n.channelResetSearch()};
    if (texts != m_texts) {
        m_texts = std::move(texts);
        emit textsChanged();
    }

    // The field is told to change only when receive returns a text; otherwise what the user has
    // typed stays.
    if (const std::optional<QString> adopted = m_search.receive(query)) emit searchTextAdopted(*adopted);
}

ChannelPtr ChannelListViewModel::_playingChannel() const {
    return m_controller.currentSnapshot().activeChannel();
}

// The action runs before this returns, so the callers' lambdas may capture their locals by
// reference.
void ChannelListViewModel::_focusStageThen(const std::function<void()> &action) {
    m_homeState.requestStageFocus();
    action();
}

void ChannelListViewModel::selectRow(int row) {
    ChannelPtr channel = m_rows.channelAt(row);
    if (!channel) return;
    _focusStageThen([&] {
        // The logger outlives the pane, which may be gone when the play fails.
        async::runDetached(
            m_controller.selectChannel(std::move(channel)), [&log = m_controller.logger()](QString failure) {
                log.error(QStringLiteral("ChannelList"), QStringLiteral("Playing a channel failed: ") + failure);
            });
    });
}

void ChannelListViewModel::toggleFavoriteRow(int row) {
    // The row is not touched here; its favourite state is taken from favoriteChannelIds at the
    // next recompute.
    if (const ChannelPtr channel = m_rows.channelAt(row)) m_controller.toggleFavorite(*channel);
}

void ChannelListViewModel::openGuideForRow(int row) {
    ChannelPtr channel = m_rows.channelAt(row);
    if (!channel) return;
    _focusStageThen([&] {
        if (m_openTvGuide) m_openTvGuide(std::move(channel));
    });
}

void ChannelListViewModel::toggleGuide() {
    ChannelPtr channel = _playingChannel();
    // With neither a playing nor a guide channel the callback still runs, with a null channel,
    // whereas openGuideForRow returns early.
    if (!channel) channel = m_controller.selectedGuideChannel();
    _focusStageThen([&] {
        if (m_openTvGuide) m_openTvGuide(std::move(channel));
    });
}

void ChannelListViewModel::searchEdited(const QString &text) {
    // The edit passes through m_search first, so it knows the field's text before the resulting
    // query comes back in recompute.
    m_controller.setSearchQuery(m_search.edited(text), ContentSection::liveTv);
}

void ChannelListViewModel::clearSearch() {
    m_controller.setSearchQuery(m_search.cleared(), ContentSection::liveTv);
    // Emitted here rather than left to the next recompute, so the field empties at once, also when
    // the reset came from the empty state.
    emit searchTextAdopted(QString());
}

void ChannelListViewModel::setSearchFocused(bool focused) {
    m_search.setFocused(focused);
}

void ChannelListViewModel::registerSearchField(QQuickItem *field) {
    m_homeState.registerSearchField(HomeScreenState::LiveSearch, field);
}

} // namespace nimbral
