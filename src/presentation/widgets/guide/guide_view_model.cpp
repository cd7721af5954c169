/*
 * Drives the guide pane between the player controller and the QML grid. A controller or language
 * change goes through m_schedule, and recompute then reads one set of build values and hands it to
 * the rows model, the frame and, by signal, the toolbar. Layout and scroll calls from the pane set
 * the column width, the horizontal window and the rows in view, and schedule a debounced report of
 * the visible channels. Scrolling to now waits until the grid has been laid out.
 */
#include "presentation/widgets/guide/guide_view_model.h"

#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "domain/models/epg_timestamp_parser.h"
#include "infrastructure/playback/playback_timer.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/guide/guide_visible_rows.h"

#include <QMetaObject>
#include <algorithm>
#include <cmath>

namespace nimbral {

namespace {

// English in every language.
const QString kResizeToolTip = QStringLiteral("Drag to resize Channel column");

} // namespace

// The field text and jump revision start from the controller's current values, so an existing
// query is not announced as new and an earlier jump is not replayed. An empty sink is replaced by
// one that reports to the controller.
GuideViewModel::GuideViewModel(PlayerController &controller, L10nBridge &l10n, std::shared_ptr<const Clock> clock,
                               PlaybackTimerSource &timers, VisibleRowsSink reportVisibleRows, QObject *parent)
    : QObject(parent), m_controller(controller), m_l10n(l10n), m_clock(std::move(clock)),
      m_debounce(timers.createTimer(QString::fromLatin1(kDebounceTimerName))),
      m_reportVisibleRows(
          reportVisibleRows
              ? std::move(reportVisibleRows)
              : [&controller](const ChannelList &rows) { controller.updateTvGuideVisibleChannels(rows); }),
      m_rows({[&controller](const Channel &channel) { return controller.getCachedScheduleForChannel(channel); },
              [&controller](const QString &id) { return controller.isChannelEpgLoading(id); }}),
      m_fieldText(controller.tvGuideSearchQuery()), m_lastJumpRevision(controller.tvGuideJumpToNowRevision()),
      m_visible(_isGuideVisible()) {
    m_schedule.setActive(m_visible);
    connect(&m_controller, &PlayerController::changed, this, [this] { _onControllerChanged(); });
    connect(&m_l10n, &L10nBridge::languageChanged, this, [this] { m_schedule.post(); });
    recompute();
}

// The timer's callback captures this, so it must not fire after destruction.
GuideViewModel::~GuideViewModel() {
    m_debounce->stop();
}

double GuideViewModel::columnWidth() const {
    return m_columnWidth;
}

double GuideViewModel::timelineViewport() const {
    return m_timelineViewport;
}

// An open home screen hides the guide only when there is a playlist; with none loaded the guide
// still counts as visible.
bool GuideViewModel::_isGuideVisible() const {
    return m_controller.selectedSection() == ContentSection::tvGuide && !m_controller.isDedicatedPlaybackOpen() &&
           !(m_controller.isHomeOpen() && m_controller.playlist());
}

void GuideViewModel::_onControllerChanged() {
    // Runs even while the guide is hidden, so the field is up to date when it shows again.
    _syncSearchText();
    const bool visible = _isGuideVisible();
    if (!visible && m_visible) {
        // The first report after showing again goes out even for the same rows.
        m_debounce->stop();
        m_signature.reset();
    }
    m_visible = visible;
    m_schedule.setActive(visible);
    m_schedule.changed();
}

// m_fieldText is the text the search field is known to hold. searchEdited sets it before telling
// the controller, so the user's own typing comes back equal and is not written over the field; a
// query set elsewhere differs and is adopted.
void GuideViewModel::_syncSearchText() {
    const QString &query = m_controller.tvGuideSearchQuery();
    if (query == m_fieldText) return;
    m_fieldText = query;
    emit searchTextAdopted(query);
}

void GuideViewModel::recompute() {
    m_schedule.done();
    if (m_visible && m_mounted) {
        // A revision is used up only while the pane is mounted and visible, so a jump made while
        // hidden waits for the first recompute after that.
        if (const int revision = m_controller.tvGuideJumpToNowRevision(); revision != m_lastJumpRevision) {
            m_lastJumpRevision = revision;
            _scrollToNow(true);
            _scrollToGuideChannelRow();
        }
        _scheduleReport(false);
    }

    // The clock is read once here, so rows, frame and toolbar describe the same moment.
    m_values = readGuideBuildValues(m_controller, m_clock->now(), m_paneWidth, m_paneHeight);
    const GuideBuildValues &v = m_values;
    const AppLocalizations &l10n = m_l10n.localizations();

    GuideRowsModel::Inputs inputs;
    inputs.playingId = v.playingChannel ? v.playingChannel->id() : QString();
    inputs.selectedId = v.guideChannel ? v.guideChannel->id() : QString();
    for (const auto &[channelId, guideId] : m_controller.manualEpgMappings())
        inputs.mappedIds.insert(channelId);
    // The chosen programme belongs to the selected row, so without a guide channel it has no
    // meaning.
    if (v.guideChannel && v.shownProgram) inputs.chosenProgramId = v.shownProgram->id();
    inputs.selectedDate = v.selectedDate;
    inputs.now = v.now;
    inputs.l10n = m_l10n.sharedLocalizations();
    m_rows.setRows(v.channels, std::move(inputs));

    const GuideGeometry::DayAxis axis = GuideGeometry::dayAxisFor(v.selectedDate);
    const double nowX = GuideGeometry::nowX(v.now);
    // Filled by position, so the order must follow GuideFrame's members.
    GuideFrame frame{v.compact,
                     v.channels && !v.channels->empty(),
                     GuideGeometry::isToday(v.selectedDate, v.now),
                     axis.width(),
                     m_slotLabels.labelsFor(v.selectedDate),
                     nowX,
                     GuideGeometry::pillLeft(nowX, axis),
                     EpgTimestampParser::formatLocalTime(v.now),
                     l10n.tvGuideChannelHeader(),
                     kResizeToolTip};
    if (frame != m_frame) {
        m_frame = std::move(frame);
        emit frameChanged();
    }
    _updateColumn();
    // Sent on every recompute, even with equal values; GuideToolbarViewModel relies on it and
    // makes its own comparison.
    emit buildValuesChanged();
}

// A resize normally just refits the column; a recompute is posted only when it crosses the compact
// limit.
void GuideViewModel::setPaneSize(double width, double height) {
    if (width == m_paneWidth && height == m_paneHeight) return;
    const bool compactBefore = isCompactGuidePane(m_paneWidth, m_paneHeight);
    m_paneWidth = width;
    m_paneHeight = height;
    _updateColumn();
    // The compact flag is part of the recompute's values.
    if (isCompactGuidePane(width, height) != compactBefore) m_schedule.post();
}

// Derives the column and timeline widths from the stored width, the pane and the grid, so call it
// after any of them changes. The rows get their new window before the signal goes out.
void GuideViewModel::_updateColumn() {
    const double column =
        GuideGeometry::columnWidth(m_storedColumnWidth, m_paneWidth, isCompactGuidePane(m_paneWidth, m_paneHeight));
    const double viewport = GuideGeometry::timelineViewport(m_gridWidth, column);
    if (column == m_columnWidth && viewport == m_timelineViewport) return;
    m_columnWidth = column;
    m_timelineViewport = viewport;
    m_rows.setHorizontalWindow(m_horizontalOffset, m_timelineViewport);
    emit columnWidthChanged();
}

// Called once the grid has a width. It also unlocks _scrollToNow, which does nothing before the
// header is attached.
void GuideViewModel::gridLaidOut(double width) {
    m_headerAttached = true;
    if (width != m_gridWidth) {
        m_gridWidth = width;
        _updateColumn();
    }
    if (!m_hasScrolledToNow) _scrollToNowAfterLayout();
}

// Several layouts before the queued call runs lead to one scroll, thanks to the posted flag.
void GuideViewModel::_scrollToNowAfterLayout() {
    if (m_scrollToNowPosted) return;
    m_scrollToNowPosted = true;
    // After the frame: the header has its extent by then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared first so a later layout can post again. The conditions are tested anew
            // because the pane may have gone, or a scroll happened, in the meantime.
            m_scrollToNowPosted = false;
            if (m_mounted && !m_hasScrolledToNow) _scrollToNow(false);
        },
        Qt::QueuedConnection);
}

void GuideViewModel::setHorizontalOffset(double offset) {
    m_horizontalOffset = offset;
    m_rows.setHorizontalWindow(offset, m_timelineViewport);
}

// The rows in view are updated at once, as their cells depend on it, while the report waits for
// scrolling to pause.
void GuideViewModel::setScrollMetrics(double contentY, double viewportHeight, bool laidOut) {
    const bool moved = contentY != m_scrollY || viewportHeight != m_viewportHeight || laidOut != m_rowsLaidOut;
    m_scrollY = contentY;
    m_viewportHeight = viewportHeight;
    m_rowsLaidOut = laidOut;
    _updateRowsInView();
    if (moved && m_visible) _scheduleReport(false);
}

void GuideViewModel::_updateRowsInView() {
    if (!m_rowsLaidOut || m_viewportHeight <= 0) {
        // Before layout there is no height to work with, so a fixed number of rows from the top is
        // assumed.
        m_rows.setRowsInView(0, static_cast<int>(GuideVisibleRows::kRowsBeforeLayout) - 1);
        return;
    }
    const double row = GuideGeometry::kRowHeight;
    // With rows of 80 pixels, a scroll of 200 and a viewport of 400 give rows 2 to 7, the partly
    // visible ones included. A negative scroll counts as 0. The last row may lie past the end of
    // the list, which the model tolerates.
    m_rows.setRowsInView(static_cast<int>(std::floor(std::max(0.0, m_scrollY) / row)),
                         static_cast<int>(std::floor((std::max(0.0, m_scrollY) + m_viewportHeight) / row)));
}

// Changes the stored width; _updateColumn then fits it to the pane.
void GuideViewModel::dragColumnHandle(double dx) {
    const double stored = GuideGeometry::dragColumn(m_storedColumnWidth, dx);
    if (stored == m_storedColumnWidth) return;
    m_storedColumnWidth = stored;
    _updateColumn();
}

// Returns -1 when no line is to be drawn: on a day other than today, or when GuideGeometry gives
// no position.
double GuideViewModel::nowLineX(double offset) const {
    if (!m_frame.today) return -1;
    return GuideGeometry::nowLineX(m_frame.nowX, offset, m_timelineViewport, m_columnWidth).value_or(-1);
}

// m_mounted is set first, because the report is dropped without it. This report skips the
// debounce.
void GuideViewModel::paneShown() {
    m_mounted = true;
    _scrollToNow(false);
    _scheduleReport(true);
}

// The next pane has to lay out its header again before it can be scrolled.
void GuideViewModel::paneDestroyed() {
    m_mounted = false;
    m_headerAttached = false;
    m_debounce->stop();
}

// Stopping the timer first makes a new request replace a waiting one, so a run of scroll steps
// ends in a single report.
void GuideViewModel::_scheduleReport(bool immediate) {
    m_debounce->stop();
    if (immediate) {
        _reportVisibleChannels();
        return;
    }
    m_debounce->start(kReportDebounce, false, [this] { _reportVisibleChannels(); });
}

void GuideViewModel::_reportVisibleChannels() {
    // Checked again here because the section may have changed while the timer ran.
    if (!m_mounted || m_controller.selectedSection() != ContentSection::tvGuide) return;
    if (m_controller.isHomeOpen() && m_controller.playlist() && !m_controller.isDedicatedPlaybackOpen()) return;
    const ChannelListPtr channels = m_controller.filteredTvGuideChannels();
    const auto range = GuideVisibleRows::visibleRange(channels ? static_cast<int64_t>(channels->size()) : 0,
                                                      m_rowsLaidOut, m_scrollY, m_viewportHeight);
    if (!range) {
        // Sent every time: the signature is left as it is.
        m_reportVisibleRows({});
        return;
    }
    // The range includes its last row, hence the 1 added: rows 3 to 7 copy five channels.
    ChannelList visible(channels->begin() + range->first, channels->begin() + range->last + 1);
    QStringList ids;
    ids.reserve(static_cast<qsizetype>(visible.size()));
    for (const ChannelPtr &channel : visible)
        ids.append(channel->id());
    QString signature = GuideVisibleRows::visibleRowsSignature(m_controller.activeSourceId(), *range, ids);
    // The same source, range and ids were already reported. _onControllerChanged resets the
    // signature when the guide is hidden.
    if (signature == m_signature) return;
    // Stored before the sink runs, so a report started from within it compares with the current
    // rows.
    m_signature = std::move(signature);
    m_reportVisibleRows(visible);
}

void GuideViewModel::_scrollToNow(bool animate) {
    if (!m_headerAttached) return;
    // An axis of 4800 in a viewport of 900 can scroll to 3900; an axis narrower than the viewport
    // stays at 0.
    const double maxOffset = std::max(0.0, m_frame.axisWidth - m_timelineViewport);
    const double target =
        GuideGeometry::scrollToNowTarget(GuideGeometry::nowX(m_clock->now()), m_timelineViewport, maxOffset);
    m_hasScrolledToNow = true;
    // A jump sets the offset at once, so the cells at the target are picked before the view moves.
    // An animated scroll leaves the offset to setHorizontalOffset.
    if (!animate) setHorizontalOffset(target);
    emit scrollHeaderTo(target, animate);
}

void GuideViewModel::_scrollToGuideChannelRow() {
    if (!m_rowsLaidOut) return;
    const ChannelPtr guide = m_controller.selectedGuideChannel();
    const ChannelListPtr channels = m_controller.filteredTvGuideChannels();
    if (!guide || !channels) return;
    // Matched by id, so another object for the same channel is found too. A channel filtered out
    // of the list causes no scroll.
    const auto found = std::find_if(channels->begin(), channels->end(),
                                    [&](const ChannelPtr &channel) { return channel->id() == guide->id(); });
    if (found == channels->end()) return;
    const double maxY =
        std::max(0.0, static_cast<double>(channels->size()) * GuideGeometry::kRowHeight - m_viewportHeight);
    if (const auto target =
            GuideGeometry::scrollToRowTarget(found - channels->begin(), m_scrollY, m_viewportHeight, maxY))
        emit scrollRowsTo(*target);
}

void GuideViewModel::selectChannel(int row) {
    if (ChannelPtr channel = m_rows.channelAt(row)) m_controller.selectTvGuideChannel(std::move(channel));
}

// Channel and programme are both fetched before the controller is called, since its change may
// lead to new rows. A stale row or index selects nothing.
void GuideViewModel::selectProgram(int row, int programIndex) {
    ChannelPtr channel = m_rows.channelAt(row);
    std::optional<EpgProgram> program = m_rows.programAt(row, programIndex);
    if (channel && program) m_controller.selectTvGuideChannelAndProgram(std::move(channel), std::move(*program));
}

void GuideViewModel::watchChannel(int row) {
    if (ChannelPtr channel = m_rows.channelAt(row)) watch(std::move(channel));
}

void GuideViewModel::watch(ChannelPtr channel) {
    // The logger outlives the pane, which may be gone when the play fails.
    async::runDetached(
        m_controller.watchChannelFromTvGuide(std::move(channel)), [&log = m_controller.logger()](QString failure) {
            log.error(QStringLiteral("TvGuide"), QStringLiteral("Watching a channel failed: ") + failure);
        });
}

void GuideViewModel::searchEdited(const QString &text) {
    // Set before the controller is called, so that _syncSearchText finds no difference if it runs
    // during the call.
    m_fieldText = text;
    m_controller.setSearchQuery(text, ContentSection::tvGuide);
}

// The field is told directly: with m_fieldText already empty, _syncSearchText would see no
// difference and stay silent.
void GuideViewModel::clearSearch() {
    m_fieldText.clear();
    emit searchTextAdopted(QString());
    m_controller.setSearchQuery(QString(), ContentSection::tvGuide);
}

} // namespace nimbral
