/*
 * Feeds a poster grid from one shared immutable list, of movies or of series, plus a set of marks
 * kept beside it. A view's data() call is answered from the marks for the favourite, progress and
 * active roles, and from the item itself for the others. Both setters end in _apply, which either
 * resets the model for a different list object or works out which ids have changed marks and
 * signals just those rows. That comparison needs the old marks, so it runs before the new ones are
 * stored. When both lists are set, the movie list is the one read.
 */
#include "presentation/widgets/catalog/poster_grid_model.h"

#include "presentation/widgets/artwork/artwork_image_source.h"
#include "presentation/widgets/artwork/artwork_policy.h"
#include "presentation/widgets/catalog/poster_card_rules.h"

#include <QStringList>
#include <algorithm>

namespace nimbral {

namespace {

const QString kMoviePlayPrefix = QStringLiteral("movie_");
// The roles answered from the marks rather than from the item. A touched row announces all three
// together, whichever of them changed, so a new role read from the marks in data() has to be added
// here too.
const QList<int> kMarkRoles = {PosterGridModel::IsFavoriteRole, PosterGridModel::ProgressRole,
                               PosterGridModel::IsActiveRole};

// Gives an empty string both for an item without an address and for one the artwork policy turns
// down, so the card sees a single "no poster" value.
QString posterSourceOf(const std::optional<QString> &address, int decodeWidth) {
    const QString url = address.value_or(QString());
    if (!ArtworkPolicy::shouldLoad(url, false, false)) return QString();
    return artworkImageSource(url, decodeWidth);
}

// The two overloads let itemRole serve both item types from one template: the item type picks the
// overload at compile time, and a movie gets an empty badge.
QString episodeBadgeOf(const VodItem &) {
    return {};
}

QString episodeBadgeOf(const SeriesItem &series) {
    return PosterCardRules::episodeBadge(series, false).value_or(QString());
}

template <typename Item> QVariant itemRole(const Item &item, int role, int decodeWidth) {
    switch (role) {
    case PosterGridModel::ItemIdRole: return item.id();
    case PosterGridModel::TitleRole: return item.name();
    case PosterGridModel::SubtitleRole: return item.category();
    case PosterGridModel::PosterSourceRole: return posterSourceOf(item.posterUrl(), decodeWidth);
    case PosterGridModel::MonogramRole: return item.monogram();
    case PosterGridModel::YearRole: return item.displayYear().value_or(QString());
    case PosterGridModel::RatingBadgeRole:
        return PosterCardRules::ratingBadge(item.formattedRating()).value_or(QString());
    case PosterGridModel::EpisodeBadgeRole: return episodeBadgeOf(item);
    default: return {};
    }
}

} // namespace

PosterGridModel::PosterGridModel(QObject *parent) : QAbstractListModel(parent) {}

bool PosterGridModel::isPlayingMovie(const QString &playingChannelId, const QString &movieId) {
    if (playingChannelId.isEmpty()) return false;
    // The sizes are compared so that the suffix test can't match a longer id. For movie "42",
    // "movie_42" has 6 + 2 = 8 characters and matches, while "movie_142" also ends in "42" but has
    // 9 and doesn't. Comparing in place also avoids building a joined string for each card.
    return playingChannelId == movieId ||
           (playingChannelId.size() == kMoviePlayPrefix.size() + movieId.size() &&
            playingChannelId.startsWith(kMoviePlayPrefix) && playingChannelId.endsWith(movieId));
}

int PosterGridModel::rowCount(const QModelIndex &parent) const {
    // A list has no children, so a valid parent has no rows.
    if (parent.isValid()) return 0;
    if (m_movies) return static_cast<int>(m_movies->size());
    return m_series ? static_cast<int>(m_series->size()) : 0;
}

QHash<int, QByteArray> PosterGridModel::roleNames() const {
    return cardRoleNames();
}

QHash<int, QByteArray> PosterGridModel::cardRoleNames() {
    return {{ItemIdRole, "itemId"},
            {TitleRole, "title"},
            {SubtitleRole, "subtitle"},
            {PosterSourceRole, "posterSource"},
            {MonogramRole, "monogram"},
            {IsFavoriteRole, "isFavorite"},
            {ProgressRole, "progress"},
            {IsActiveRole, "isActive"},
            {YearRole, "year"},
            {RatingBadgeRole, "ratingBadge"},
            {EpisodeBadgeRole, "episodeBadge"}};
}

QVariant PosterGridModel::data(const QModelIndex &index, int role) const {
    // Past this check a list is held and the row lies inside it, because rowCount() is 0 without a
    // list. _idRef and the dereferences below rely on that.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    const QString &id = _idRef(index.row());
    switch (role) {
    case IsFavoriteRole: return m_marks.favoriteIds.contains(id);
    // An item without progress reads as -1, which keeps it apart from one whose stored fraction is
    // 0.
    case ProgressRole: return m_marks.progressById.value(id, -1.0);
    case IsActiveRole: return m_movies != nullptr && isPlayingMovie(m_marks.playingChannelId, id);
    default: break;
    }
    if (m_movies) return itemRole(*(*m_movies)[row], role, m_marks.artworkCacheWidth);
    return itemRole(*(*m_series)[row], role, m_marks.artworkCacheWidth);
}

void PosterGridModel::setMovies(VodItemListPtr movies, PosterGridMarks marks) {
    // A null list becomes a new empty one, so the held pointer is non-null afterwards. Being a new
    // object, it also makes _apply reset the model.
    if (!movies) movies = std::make_shared<const VodItemList>();
    _apply(m_movies, std::move(movies), std::move(marks));
}

void PosterGridModel::setSeries(SeriesItemListPtr series, PosterGridMarks marks) {
    if (!series) series = std::make_shared<const SeriesItemList>();
    // Cleared before _apply so that a change of the playing channel marks no series row as
    // touched.
    marks.playingChannelId.clear();
    _apply(m_series, std::move(series), std::move(marks));
}

template <typename ListPtr> void PosterGridModel::_apply(ListPtr &held, ListPtr items, PosterGridMarks marks) {
    // Read before either branch moves the new marks over the old ones.
    const bool posterWidthChanged = marks.artworkCacheWidth != m_marks.artworkCacheWidth;
    // Pointers are compared, not contents: an equal list in another object still resets the model.
    if (items != held) {
        const int before = rowCount();
        // The marks are in place first, so the rows the reset brings read them.
        beginResetModel();
        m_marks = std::move(marks);
        held = std::move(items);
        endResetModel();
        if (rowCount() != before) emit countChanged();
        return;
    }
    QSet<QString> touched = _touchedIds(marks);
    m_marks = std::move(marks);
    const int rows = rowCount();
    // Without rows, index(rows - 1) below would be no valid index.
    if (rows == 0) return;
    if (posterWidthChanged) emit dataChanged(index(0), index(rows - 1), {PosterSourceRole});
    if (touched.isEmpty()) return;
    // One pass over the rows comparing a handful of ids (lengths first) costs less than hashing every id or
    // keeping an index of a whole large list.
    const QStringList ids(touched.cbegin(), touched.cend());
    for (int row = 0; row < rows; ++row) {
        const QString &id = _idRef(row);
        if (std::any_of(ids.cbegin(), ids.cend(), [&id](const QString &touchedId) { return touchedId == id; }))
            emit dataChanged(index(row), index(row), kMarkRoles);
    }
}

// Collects the ids whose marks differ between the held marks and the next ones. Ids that are in
// neither list may be among them; _apply simply finds no row for those.
QSet<QString> PosterGridModel::_touchedIds(const PosterGridMarks &next) const {
    QSet<QString> touched;
    for (const QString &id : m_marks.favoriteIds)
        if (!next.favoriteIds.contains(id)) touched << id;
    for (const QString &id : next.favoriteIds)
        if (!m_marks.favoriteIds.contains(id)) touched << id;
    // This pass finds changed and removed fractions, the next one added fractions. Going from {a:
    // 0.2, b: 0.5} to {a: 0.4, c: 0.1} touches a and b here and c below.
    for (auto it = m_marks.progressById.cbegin(); it != m_marks.progressById.cend(); ++it)
        if (next.progressById.value(it.key(), -1.0) != it.value()) touched << it.key();
    for (auto it = next.progressById.cbegin(); it != next.progressById.cend(); ++it)
        if (!m_marks.progressById.contains(it.key())) touched << it.key();
    if (next.playingChannelId != m_marks.playingChannelId) {
        for (const QString &playing : {m_marks.playingChannelId, next.playingChannelId}) {
            touched << playing;
            // The card may carry the playing id itself or the id behind the prefix, as
            // isPlayingMovie accepts both. "movie_42" therefore touches "movie_42" and "42".
            if (playing.startsWith(kMoviePlayPrefix)) touched << playing.mid(kMoviePlayPrefix.size());
        }
    }
    // The playing id is empty when nothing plays, and that names no card to update.
    touched.remove(QString());
    return touched;
}

// Does no range check: the caller must pass a row below rowCount(). The reference belongs to the
// item, so it is good only while the list is held.
const QString &PosterGridModel::_idRef(int row) const {
    const auto at = static_cast<std::size_t>(row);
    return m_movies ? (*m_movies)[at]->id() : (*m_series)[at]->id();
}

const void *PosterGridModel::listIdentity() const {
    return m_movies ? static_cast<const void *>(m_movies.get()) : static_cast<const void *>(m_series.get());
}

VodItemPtr PosterGridModel::movieAt(int row) const {
    if (!m_movies || row < 0 || row >= rowCount()) return nullptr;
    return (*m_movies)[static_cast<std::size_t>(row)];
}

SeriesItemPtr PosterGridModel::seriesAt(int row) const {
    if (!m_series || row < 0 || row >= rowCount()) return nullptr;
    return (*m_series)[static_cast<std::size_t>(row)];
}

} // namespace nimbral
