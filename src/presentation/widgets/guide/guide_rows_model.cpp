/*
 * Serves the guide's rows to QML and works out a row's programme cells when a role first asks for
 * them. setRows takes a new channel list and inputs, drops the cached layouts and either resets
 * the model or signals what changed. _layout caches a row's schedule, texts and cells, _shown cuts
 * that down to the horizontal window, and data() remembers the result for rows in view.
 * _refreshRowsInView compares that memory with a fresh result, so a row that looks the same sends
 * no dataChanged. setRowsInView bounds both caches.
 */
#include "presentation/widgets/guide/guide_rows_model.h"

#include "domain/models/epg_timestamp_parser.h"

#include <QVariantMap>
#include <algorithm>

namespace nimbral {

namespace {

// Roles that depend on the playing, selected and mapped ids or on the language. A new role
// computed from those inputs belongs here, or delegates keep its old value.
const QList<int> kGuideFlagRoles = {GuideRowsModel::IsPlayingRole, GuideRowsModel::IsSelectedRole,
                                    GuideRowsModel::BadgeRole, GuideRowsModel::HasMappingRole,
                                    GuideRowsModel::WatchToolTipRole};
// The three roles read from one Shown; they are signalled together because _refreshRowsInView
// compares the struct as a whole.
const QList<int> kTimelineRoles = {GuideRowsModel::CellsRole, GuideRowsModel::PlaceholderRole,
                                   GuideRowsModel::IsLoadingRole};

// Rows laid out beyond the ones in view are kept this far, so a short scroll back costs nothing.
constexpr int kLayoutsKeptAround = 24;

} // namespace

GuideRowsModel::GuideRowsModel(Queries queries, QObject *parent)
    : QAbstractListModel(parent), m_queries(std::move(queries)) {}

// A valid parent yields 0, as Qt expects of a flat list, whose rows have no children.
int GuideRowsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_channels->size());
}

QHash<int, QByteArray> GuideRowsModel::roleNames() const {
    return {{ChannelIdRole, "channelId"}, {NumberTextRole, "numberText"},   {NameRole, "name"},
            {GroupRole, "groupTitle"},    {IsPlayingRole, "isPlaying"},     {IsSelectedRole, "isSelected"},
            {BadgeRole, "badge"},         {HasMappingRole, "hasMapping"},   {WatchToolTipRole, "watchToolTip"},
            {CellsRole, "cells"},         {PlaceholderRole, "placeholder"}, {IsLoadingRole, "isLoading"}};
}

// Flags and texts are worked out on the spot from the channel and m_inputs. The three timeline
// roles share one Shown: for a row in view the first of them builds it and the others reuse it. An
// invalid index, a row out of range or an unknown role gives an invalid QVariant.
QVariant GuideRowsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    const int row = index.row();
    const Channel &channel = *(*m_channels)[static_cast<std::size_t>(row)];
    // An empty id means no channel is playing or selected, so it must not match a channel whose
    // own id is empty.
    const bool playing = !m_inputs.playingId.isEmpty() && channel.id() == m_inputs.playingId;
    const bool selected = !m_inputs.selectedId.isEmpty() && channel.id() == m_inputs.selectedId;
    const AppLocalizations *l10n = m_inputs.l10n.get();
    switch (role) {
    case ChannelIdRole: return channel.id();
    case NumberTextRole: return QString::number(channel.number());
    case NameRole: return channel.name();
    case GroupRole: return channel.group();
    case IsPlayingRole: return playing;
    case IsSelectedRole: return selected;
    case BadgeRole:
        if (!l10n) return QString();
        // Playing wins over selected where a row is both.
        return playing ? l10n->tvGuideRowPlayingBadge() : selected ? l10n->tvGuideRowSelectedBadge() : QString();
    case HasMappingRole: return m_inputs.mappedIds.contains(channel.id());
    case WatchToolTipRole:
        if (!l10n) return QString();
        return playing ? l10n->tvGuideReturnToLiveTv() : l10n->tvGuideWatchChannelTooltip(channel.name());
    case CellsRole:
    case PlaceholderRole:
    case IsLoadingRole: {
        const bool inView = row >= m_firstInView && row <= m_lastInView;
        if (const auto kept = m_shown.find(row); inView && kept != m_shown.end()) {
            const Shown &shown = kept->second;
            return role == CellsRole         ? QVariant(shown.cells)
                   : role == PlaceholderRole ? QVariant(shown.placeholder)
                                             : QVariant(shown.loading);
        }
        Shown shown = _shown(row);
        // Read before the move below empties the struct.
        QVariant value = role == CellsRole         ? QVariant(shown.cells)
                         : role == PlaceholderRole ? QVariant(shown.placeholder)
                                                   : QVariant(shown.loading);
        // Kept for rows in view alone: this is the baseline _refreshRowsInView compares against.
        if (inView) m_shown[row] = std::move(shown);
        return value;
    }
    default: return {};
    }
}

// The differences are gathered before m_inputs is overwritten, and the layouts are cleared before
// any signal goes out, since a delegate that reacts by calling data() would otherwise get cells of
// the old day or time.
void GuideRowsModel::setRows(ChannelListPtr channels, Inputs inputs) {
    // The rest of the class dereferences m_channels unchecked, so null becomes an empty list.
    if (!channels) channels = std::make_shared<const ChannelList>();
    QSet<QString> touched;
    // Both the old and the new id are touched: when playing moves from a to b, a loses its badge
    // and b gains one.
    if (inputs.playingId != m_inputs.playingId) touched << m_inputs.playingId << inputs.playingId;
    if (inputs.selectedId != m_inputs.selectedId) touched << m_inputs.selectedId << inputs.selectedId;
    for (const QString &id : m_inputs.mappedIds)
        if (!inputs.mappedIds.contains(id)) touched << id;
    for (const QString &id : inputs.mappedIds)
        if (!m_inputs.mappedIds.contains(id)) touched << id;
    touched.remove(QString());
    // Compares the shared pointers, not the texts, so another localizations object counts as a new
    // language.
    const bool newLanguage = inputs.l10n != m_inputs.l10n;
    m_inputs = std::move(inputs);
    m_axis = GuideGeometry::dayAxisFor(m_inputs.selectedDate);
    // Airing, progress and the chosen cell are read at the recompute's time.
    m_layouts.clear();

    // An equal list in a new object still resets. Row numbers may then mean other channels, so
    // m_shown is dropped too, and the reset makes the flag signals below needless.
    if (channels != m_channels) {
        beginResetModel();
        m_channels = std::move(channels);
        m_shown.clear();
        endResetModel();
        return;
    }
    // Badges and tooltips are translated, so a new language touches the whole list in one signal.
    if (newLanguage && rowCount() > 0) {
        emit dataChanged(index(0), index(rowCount() - 1), kGuideFlagRoles);
    } else if (!touched.isEmpty()) {
        // One pass over the rows: a handful of ids costs less than an index of a whole large list.
        for (int row = 0; row < rowCount(); ++row)
            if (touched.contains((*m_channels)[static_cast<std::size_t>(row)]->id()))
                emit dataChanged(index(row), index(row), kGuideFlagRoles);
    }
    _refreshRowsInView(false);
}

// The layouts stay valid here, as they do not depend on the window; just the choice of cells is
// made again.
void GuideRowsModel::setHorizontalWindow(double offset, double viewportWidth) {
    if (offset == m_offset && viewportWidth == m_viewportWidth) return;
    m_offset = offset;
    m_viewportWidth = viewportWidth;
    _refreshRowsInView(true);
}

// With rows 30 to 41 in view, m_shown keeps 30 to 41 and m_layouts keeps 6 to 65. Erasing a layout
// ends the references _layout gave out for it.
void GuideRowsModel::setRowsInView(int first, int last) {
    m_firstInView = first;
    m_lastInView = last;
    std::erase_if(m_shown, [&](const auto &entry) { return entry.first < first || entry.first > last; });
    std::erase_if(m_layouts, [&](const auto &entry) {
        return entry.first < first - kLayoutsKeptAround || entry.first > last + kLayoutsKeptAround;
    });
}

ChannelPtr GuideRowsModel::channelAt(int row) const {
    if (row < 0 || row >= rowCount()) return nullptr;
    return (*m_channels)[static_cast<std::size_t>(row)];
}

// The row is checked first because _layout indexes the channels unchecked. The programme is
// returned by value, so it stays usable after the layouts are cleared.
std::optional<EpgProgram> GuideRowsModel::programAt(int row, int programIndex) const {
    if (row < 0 || row >= rowCount() || programIndex < 0) return std::nullopt;
    const EpgProgramListPtr &programs = _layout(row).cells.programs();
    if (!programs || static_cast<std::size_t>(programIndex) >= programs->size()) return std::nullopt;
    return (*programs)[static_cast<std::size_t>(programIndex)];
}

// Needs a row within range. The schedule is queried on a cache miss alone, so a schedule that
// arrives later shows up after the next setRows. The reference holds while other rows are added,
// because unordered_map does not move its elements, and ends when this row's layout is erased.
const GuideRowsModel::RowLayout &GuideRowsModel::_layout(int row) const {
    if (const auto found = m_layouts.find(row); found != m_layouts.end()) return found->second;
    const Channel &channel = *(*m_channels)[static_cast<std::size_t>(row)];
    RowLayout layout;
    layout.schedule = m_queries.scheduleFor ? m_queries.scheduleFor(channel) : nullptr;
    layout.loading = m_queries.isLoading && m_queries.isLoading(channel.id());
    EpgProgramListPtr programs =
        layout.schedule ? layout.schedule->programsOnLocalDate(m_inputs.selectedDate) : nullptr;
    // Without programmes the texts stay empty and cells.programs() stays null, which _shown and
    // programAt check for.
    if (programs && !programs->empty()) {
        const bool selected = !m_inputs.selectedId.isEmpty() && channel.id() == m_inputs.selectedId;
        layout.texts.reserve(programs->size());
        // One text per programme, in list order, so that an Entry's programIndex also indexes
        // texts. A programme whose end equals now already counts as ended.
        for (const EpgProgram &program : *programs) {
            const bool airing = program.isAiringAt(m_inputs.now);
            layout.texts.push_back(
                {program.title(), EpgTimestampParser::formatLocalTimeRange(program.startUtc(), program.endUtc()),
                 airing, airing ? program.progressFractionAt(m_inputs.now) : 0.0,
                 selected && m_inputs.chosenProgramId == program.id(), !(m_inputs.now < program.endUtc())});
        }
        layout.cells = GuideRowCells(std::move(programs), m_axis);
    }
    return m_layouts.emplace(row, std::move(layout)).first->second;
}

// Builds maps for the cells in the window only. A row with no programmes gets a placeholder
// instead; a row whose programmes all lie outside the window gets neither.
GuideRowsModel::Shown GuideRowsModel::_shown(int row) const {
    const RowLayout &layout = _layout(row);
    Shown shown;
    shown.loading = layout.loading;
    if (layout.texts.empty()) {
        if (const AppLocalizations *l10n = m_inputs.l10n.get())
            shown.placeholder = layout.loading ? l10n->tvGuideLoadingScheduleShort() : l10n->tvGuideNoProgramInfo();
        return shown;
    }
    const EpgProgramList &programs = *layout.cells.programs();
    const QString nowBadge = m_inputs.l10n ? m_inputs.l10n->tvGuideCellNowBadge() : QString();
    for (const GuideRowCells::Entry &entry : layout.cells.visible(m_offset, m_viewportWidth)) {
        const CellTexts &texts = layout.texts[entry.programIndex];
        shown.programIndices.push_back(entry.programIndex);
        shown.cells.append(QVariantMap{{QStringLiteral("programId"), programs[entry.programIndex].id()},
                                       {QStringLiteral("programIndex"), static_cast<int>(entry.programIndex)},
                                       {QStringLiteral("x"), entry.cell.x},
                                       {QStringLiteral("width"), entry.cell.drawnWidth()},
                                       {QStringLiteral("title"), texts.title},
                                       {QStringLiteral("timeRange"), texts.timeRange},
                                       {QStringLiteral("airing"), texts.airing},
                                       {QStringLiteral("nowBadge"), texts.airing ? nowBadge : QString()},
                                       {QStringLiteral("progress"), texts.progress},
                                       {QStringLiteral("chosen"), texts.chosen},
                                       {QStringLiteral("ended"), texts.ended}});
    }
    return shown;
}

void GuideRowsModel::_refreshRowsInView(bool windowOnly) {
    // Only rows whose delegates read their timeline can be showing an old one.
    std::vector<int> changed;
    for (auto &[row, before] : m_shown) {
        if (row >= rowCount()) continue;
        if (windowOnly) {
            // Within one layout the programme indices settle x, width and texts, so equal index
            // lists mean equal cells and the maps need not be built.
            const std::vector<GuideRowCells::Entry> entries = _layout(row).cells.visible(m_offset, m_viewportWidth);
            if (std::equal(
                    entries.begin(), entries.end(), before.programIndices.begin(), before.programIndices.end(),
                    [](const GuideRowCells::Entry &entry, std::size_t index) { return entry.programIndex == index; }))
                continue;
        }
        Shown now = _shown(row);
        if (now == before) continue;
        before = std::move(now);
        changed.push_back(row);
    }
    // Signalled after the loop because a delegate may answer with data(), which can insert into
    // m_shown and would upset the iteration.
    for (const int row : changed)
        emit dataChanged(index(row), index(row), kTimelineRoles);
}

} // namespace nimbral
