#pragma once

#include "domain/models/playlist_document.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QtQmlIntegration>

namespace nimbral {

// The per-item marks of a poster grid that change without a new list.
struct PosterGridMarks {
    IdSet favoriteIds;
    QHash<QString, double> progressById; // resume fraction of an item, when it has one
    QString playingChannelId;            // movies only: series cards have no active mark
    int artworkCacheWidth = 300;
};

// The cards of a movie or series grid over the controller's filtered list. Roles are computed when asked,
// so a grid of 100,000 items costs only the cards on screen. A new list object resets the model; new marks
// update just the rows they touch. UI thread only.
class PosterGridModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A catalogue pane's view model owns its grid.")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        ItemIdRole = Qt::UserRole + 1,
        TitleRole,
        SubtitleRole,
        PosterSourceRole,
        MonogramRole,
        IsFavoriteRole,
        ProgressRole, // the resume fraction, or -1 without one
        IsActiveRole,
        YearRole,         // the display year, or ""
        RatingBadgeRole,  // "★ " + the rating, or ""
        EpisodeBadgeRole, // series from a playlist: the count of its parsed episodes + " EP", or ""
    };
    Q_ENUM(Role)

    explicit PosterGridModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    static QHash<int, QByteArray> cardRoleNames();

    // A list object other than the one shown resets the model; the same list gets one dataChanged per row
    // whose marks changed (all rows' posters when the decode width changed).
    void setMovies(VodItemListPtr movies, PosterGridMarks marks);
    void setSeries(SeriesItemListPtr series, PosterGridMarks marks);

    // The list shown, for identity checks.
    const void *listIdentity() const;
    VodItemPtr movieAt(int row) const;
    SeriesItemPtr seriesAt(int row) const;

    // A movie plays under its own id or under "movie_" + its id.
    static bool isPlayingMovie(const QString &playingChannelId, const QString &movieId);

signals:
    void countChanged();

private:
    template <typename ListPtr> void _apply(ListPtr &held, ListPtr items, PosterGridMarks marks);
    const QString &_idRef(int row) const;
    QSet<QString> _touchedIds(const PosterGridMarks &next) const;

    VodItemListPtr m_movies;
    SeriesItemListPtr m_series;
    PosterGridMarks m_marks;
};

} // namespace nimbral
