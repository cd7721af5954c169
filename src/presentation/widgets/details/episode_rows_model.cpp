/*
 * Turns episodes into rows of finished texts and flags and serves them to QML as a list model.
 * episodeRow() builds one row; setRows() takes the rows together with the episode list they came
 * from, and the shared index ties the two. A press uses that index to find the episode in the
 * list, or the saved key in the row, and passes it to the stored action.
 */
#include "presentation/widgets/details/episode_rows_model.h"

#include "core/text/text.h"
#include "l10n/app_localizations.h"
#include "presentation/widgets/details/episode_code.h"
#include "presentation/widgets/details/episode_row_rules.h"
#include "presentation/widgets/saved_progress.h"

namespace nimbral {

EpisodeRow episodeRow(const SeriesEpisode &episode, const std::optional<QString> &thumbnailUrl, bool isPlaying,
                      const std::optional<ContinueWatchingEntry> &progress, const AppLocalizations &l10n,
                      const ArtworkCache *cache) {
    EpisodeRow row;
    row.id = episode.id();
    row.title = episode.title();
    row.code = episodeCode(episode.seasonNumber(), episode.episodeNumber());
    row.duration = episode.durationLabel().value_or(QString());
    const std::optional<QString> &plot = episode.plot();
    if (plot && !text::isBlank(*plot)) row.plot = *plot;
    row.playing = isPlaying;
    if (progress) {
        row.hasProgress = true;
        row.summary = savedProgressSummary(*progress, l10n);
        row.progress = EpisodeRowRules::progressValue(*progress);
        row.progressKey = progress->contentKey();
    }
    // Playing wins over saved progress: an episode with both gets the playing label, while
    // hasProgress stays true and keeps its other two actions available.
    row.playLabel =
        isPlaying ? l10n.episodePlayingButton() : (progress ? l10n.cwResumeButton() : l10n.episodePlayButton());
    const EpisodeRowRules::ImageSource image = EpisodeRowRules::thumbnailSource(thumbnailUrl, cache);
    row.thumbnailSource = image.source;
    row.thumbnailCached = image.cached;
    return row;
}

EpisodeRowsModel::EpisodeRowsModel(QObject *parent) : QAbstractListModel(parent) {}

int EpisodeRowsModel::rowCount(const QModelIndex &parent) const {
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

const EpisodeRow *EpisodeRowsModel::rowAt(int row) const {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return nullptr;
    return &m_rows[static_cast<size_t>(row)];
}

QVariant EpisodeRowsModel::data(const QModelIndex &index, int role) const {
    const EpisodeRow *row = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!row) return {};
    // A role outside the enum, such as Qt::DisplayRole, matches no case and ends in the empty
    // value below.
    switch (static_cast<Role>(role)) {
    case IdRole: return row->id;
    case TitleRole: return row->title;
    case CodeRole: return row->code;
    case SummaryRole: return row->summary;
    case DurationRole: return row->duration;
    case PlotRole: return row->plot;
    case PlayLabelRole: return row->playLabel;
    case PlayingRole: return row->playing;
    case HasProgressRole: return row->hasProgress;
    case ProgressRole: return row->progress;
    case ThumbnailSourceRole: return row->thumbnailSource;
    case ThumbnailCachedRole: return row->thumbnailCached;
    }
    return {};
}

QHash<int, QByteArray> EpisodeRowsModel::roleNames() const {
    return {{IdRole, "episodeId"},
            {TitleRole, "title"},
            {CodeRole, "code"},
            {SummaryRole, "summary"},
            {DurationRole, "duration"},
            {PlotRole, "plot"},
            {PlayLabelRole, "playLabel"},
            {PlayingRole, "playing"},
            {HasProgressRole, "hasProgress"},
            {ProgressRole, "progress"},
            {ThumbnailSourceRole, "thumbnailSource"},
            {ThumbnailCachedRole, "thumbnailCached"}};
}

void EpisodeRowsModel::setTexts(EpisodeRowTexts texts) {
    if (texts == m_texts) return;
    m_texts = std::move(texts);
    emit textsChanged();
}

void EpisodeRowsModel::setRows(SeriesEpisodeListPtr episodes, std::vector<EpisodeRow> rows) {
    // The lists are compared by pointer, so an equal list under another pointer resets the model
    // too. The size test guards the loop below: with 8 rows held and 10 arriving for the same
    // list, m_rows[8] would lie past the end.
    if (episodes != m_episodes || rows.size() != m_rows.size()) {
        beginResetModel();
        // List and rows change together between the begin and end calls, so views never pair new
        // rows with old episodes.
        m_episodes = std::move(episodes);
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == m_rows[i]) continue;
        m_rows[i] = std::move(rows[i]);
        const QModelIndex changed = index(static_cast<int>(i));
        // Naming no roles tells views to read all of them again for this row. If only the progress
        // of row 3 moved, this is emitted once, and the other rows, along with the scroll
        // position, are left alone.
        emit dataChanged(changed, changed);
    }
}

const SeriesEpisode *EpisodeRowsModel::_episodeAt(int row) const {
    // rowAt() also rejects a negative row, which has to happen before the cast to size_t would
    // turn it into a huge index. The last test covers an episode list shorter than the rows.
    if (!m_episodes || !rowAt(row) || static_cast<size_t>(row) >= m_episodes->size()) return nullptr;
    return &(*m_episodes)[static_cast<size_t>(row)];
}

void EpisodeRowsModel::play(int row) {
    // Copies: the action may bring new rows before it returns.
    const SeriesEpisodeListPtr episodes = m_episodes;
    // This points into the list, which the local pointer above keeps alive even if setRows()
    // replaces m_episodes during the action.
    const SeriesEpisode *episode = _episodeAt(row);
    const auto action = m_actions.play;
    if (episode && action) action(*episode);
}

void EpisodeRowsModel::startOver(int row) {
    const SeriesEpisodeListPtr episodes = m_episodes;
    const SeriesEpisode *episode = _episodeAt(row);
    const auto action = m_actions.startOver;
    // rowAt() cannot be null at this point, because _episodeAt() returns an episode only for an
    // existing row; the order of the tests matters for that.
    if (episode && rowAt(row)->hasProgress && action) action(*episode);
}

void EpisodeRowsModel::removeProgress(int row) {
    const EpisodeRow *shown = rowAt(row);
    const auto action = m_actions.removeProgress;
    // The key is passed as a copy because the action may lead to setRows(), which would overwrite
    // or destroy the row it came from. No episode is needed here, so the list is not consulted.
    if (shown && shown->hasProgress && action) action(QString(shown->progressKey));
}

} // namespace nimbral
