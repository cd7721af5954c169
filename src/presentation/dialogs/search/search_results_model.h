#pragma once

#include "presentation/dialogs/search/global_search_hit.h"
#include "presentation/dialogs/search/global_search_texts.h"

#include <QAbstractListModel>
#include <QColor>
#include <QtQmlIntegration>
#include <vector>

namespace nimbral {

// The rows of the global search's visible tab, one per hit; roles are computed from the hit's record on
// demand. Reset whenever the visible list changes (a recompute or a tab switch); the list holds at most 122.
class SearchResultsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The global search view model owns its results.")

public:
    enum Kind { LiveKind, MovieKind, SeriesKind };
    Q_ENUM(Kind)

    enum Role {
        KeyRole = Qt::UserRole + 1, // "live_" / "movie_" / "series_" + the item's id
        ItemIdRole,
        KindRole,
        ArtworkUrlRole, // an image://art source, or "" when there is nothing to load: the monogram shows
        MonogramRole,
        TitleRole,
        BadgeRole,
        BadgeColorRole,
        SubtitleRole, // the channel's group, the movie's or series' category
        PillRole,     // "" leaves the pill out
        HasPlayButtonRole,
    };

    static constexpr int kArtworkDecodeWidth = 64;

    explicit SearchResultsModel(QObject *parent = nullptr);

    void setHits(std::vector<GlobalSearchHit> hits, const GlobalSearchTexts &texts);
    const std::vector<GlobalSearchHit> &hits() const { return m_hits; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static QColor kindColor(Kind kind);
    // The artwork source of a row: the address when present, not blank and not under the synthetic
    // placeholder domain; else "".
    static QString loadableArtwork(const std::optional<QString> &address);

private:
    std::vector<GlobalSearchHit> m_hits;
    const GlobalSearchTexts *m_texts;
};

} // namespace nimbral
