#pragma once

#include "domain/playback/media_track_info.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQmlIntegration>
#include <optional>

namespace nimbral {

class AppLocalizations;

// Whether the entry is the track in use: same id and same disabled flag, so the "off" entry and a track
// that happens to share its id stay apart.
bool isSelectedTrack(const MediaTrackInfo &entry, const std::optional<MediaTrackInfo> &selected);

// The row's label: the off entry's label through the phrase table, every other one as the track gives it.
QString trackRowLabel(const MediaTrackInfo &entry, const AppLocalizations &l10n);

// The trimmed upper-cased language ("UND" included), none for the off entry or a blank language.
QString trackRowBadge(const MediaTrackInfo &entry);

// The tracks in the order given, one row each; fixed once built.
class TrackRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The track selector builds its rows.")

public:
    enum Role { TrackIdRole = Qt::UserRole + 1, LabelRole, BadgeRole, SelectedRole, OffEntryRole };

    TrackRowsModel(QList<MediaTrackInfo> tracks, const std::optional<MediaTrackInfo> &selected,
                   const AppLocalizations &l10n, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const MediaTrackInfo *track(int row) const;

private:
    struct Row {
        QString label;
        QString badge;
        bool selected = false;
    };
    QList<MediaTrackInfo> m_tracks;
    QList<Row> m_rows;
};

} // namespace nimbral
