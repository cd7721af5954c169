/*
 * Turns a list of media tracks into flat list rows for a view. The constructor works out label,
 * badge and selection once per track, and data() serves those stored values, taking the id and the
 * off flag from the track itself. Both lists are filled in the same order and stay as built, so
 * one row number fits both.
 */
#include "presentation/dialogs/track_selector/track_rows_model.h"

#include "core/text/text.h"
#include "l10n/nimbral_localization_build_context.h"

namespace nimbral {

bool isSelectedTrack(const MediaTrackInfo &entry, const std::optional<MediaTrackInfo> &selected) {
    return selected && selected->id() == entry.id() && selected->isDisabled() == entry.isDisabled();
}

QString trackRowLabel(const MediaTrackInfo &entry, const AppLocalizations &l10n) {
    return entry.isDisabled() ? tr(l10n, entry.displayLabel()) : entry.shownLabel();
}

QString trackRowBadge(const MediaTrackInfo &entry) {
    // The language is tested for presence before it is dereferenced; " en " becomes "EN".
    if (entry.isDisabled() || !entry.language() || text::isBlank(*entry.language())) return {};
    return text::toUpper(text::trim(*entry.language()));
}

TrackRowsModel::TrackRowsModel(QList<MediaTrackInfo> tracks, const std::optional<MediaTrackInfo> &selected,
                               const AppLocalizations &l10n, QObject *parent)
    : QAbstractListModel(parent), m_tracks(std::move(tracks)) {
    m_rows.reserve(m_tracks.size());
    // Loops over the member, because the tracks argument has already been moved from.
    for (const MediaTrackInfo &track : m_tracks)
        m_rows.append({trackRowLabel(track, l10n), trackRowBadge(track), isSelectedTrack(track, selected)});
}

int TrackRowsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant TrackRowsModel::data(const QModelIndex &index, int role) const {
    // Turns away invalid, out-of-range and child indexes, so the at() calls below stay within both
    // lists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case TrackIdRole: return m_tracks.at(index.row()).id();
    case LabelRole: return row.label;
    case BadgeRole: return row.badge;
    case SelectedRole: return row.selected;
    case OffEntryRole: return m_tracks.at(index.row()).isDisabled();
    default: return {};
    }
}

QHash<int, QByteArray> TrackRowsModel::roleNames() const {
    return {{TrackIdRole, "trackId"},
            {LabelRole, "label"},
            {BadgeRole, "badge"},
            {SelectedRole, "selected"},
            {OffEntryRole, "offEntry"}};
}

// The pointer leads into m_tracks, so it must not be kept beyond the model's life.
const MediaTrackInfo *TrackRowsModel::track(int row) const {
    return row >= 0 && row < m_tracks.size() ? &m_tracks.at(row) : nullptr;
}

} // namespace nimbral
