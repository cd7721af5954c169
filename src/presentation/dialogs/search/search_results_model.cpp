/*
 * Presents global search hits to a Qt view as flat rows. setHits replaces the whole list together
 * with the table of translated texts, and data visits the hit of a row to learn its type. It
 * answers the roles that need only the kind or the id itself and passes the rest to one helper for
 * channels or to another shared by movies and series. Badges and the channel number prefix are
 * read from the stored texts at that moment, so a language change reaches the rows only through
 * another setHits.
 */
#include "presentation/dialogs/search/search_results_model.h"

#include "core/text/text.h"
#include "domain/models/synthetic_benchmark_domain.h"
#include "presentation/widgets/artwork/artwork_image_source.h"

#include <type_traits>

namespace nimbral {
namespace {

// A hit type that is neither a channel nor a movie hit counts as a series, so a new type needs a
// test of its own above the last return.
template <typename Hit> constexpr SearchResultsModel::Kind kindOf() {
    if constexpr (std::is_same_v<Hit, LiveChannelHit>) return SearchResultsModel::LiveKind;
    if constexpr (std::is_same_v<Hit, MovieHit>) return SearchResultsModel::MovieKind;
    return SearchResultsModel::SeriesKind;
}

// The prefix keeps keys apart when kinds share an id: a movie and a series with id 42 become
// movie_42 and series_42.
QString keyPrefix(SearchResultsModel::Kind kind) {
    switch (kind) {
    case SearchResultsModel::LiveKind: return QStringLiteral("live_");
    case SearchResultsModel::MovieKind: return QStringLiteral("movie_");
    case SearchResultsModel::SeriesKind: break;
    }
    return QStringLiteral("series_");
}

QString textOrEmpty(const std::optional<QString> &text) {
    return text ? *text : QString();
}

QVariant liveRole(const Channel &channel, int role, const GlobalSearchTexts &texts) {
    switch (role) {
    case SearchResultsModel::ArtworkUrlRole:
        return channel.isSynthetic() ? QString() : SearchResultsModel::loadableArtwork(channel.logoUrl());
    case SearchResultsModel::MonogramRole: return channel.monogram();
    case SearchResultsModel::TitleRole: return channel.name();
    case SearchResultsModel::BadgeRole: return texts.liveBadge;
    case SearchResultsModel::SubtitleRole: return channel.group();
    case SearchResultsModel::PillRole: return texts.channelNumberPrefix + QString::number(channel.number());
    default: return {};
    }
}

// Movies and series show the same fields.
template <typename Item> QVariant catalogueRole(const Item &item, int role, const QString &badge) {
    switch (role) {
    case SearchResultsModel::ArtworkUrlRole: return SearchResultsModel::loadableArtwork(item.posterUrl());
    case SearchResultsModel::MonogramRole: return item.monogram();
    case SearchResultsModel::TitleRole: return item.displayTitle();
    case SearchResultsModel::BadgeRole: return badge;
    case SearchResultsModel::SubtitleRole: return item.category();
    case SearchResultsModel::PillRole: {
        // The year wins; the rating stands in only when the year is absent or empty, and with
        // neither the pill is empty.
        const QString year = textOrEmpty(item.displayYear());
        return year.isEmpty() ? textOrEmpty(item.formattedRating()) : year;
    }
    default: return {};
    }
}

} // namespace

SearchResultsModel::SearchResultsModel(QObject *parent)
    : QAbstractListModel(parent), m_texts(&GlobalSearchTexts::forLanguage(QString())) {}

// Hits and texts change together inside one reset, so a view does not read new rows with old
// texts. Only the address of texts is kept: the table must stay alive until the next call replaces
// it.
void SearchResultsModel::setHits(std::vector<GlobalSearchHit> hits, const GlobalSearchTexts &texts) {
    beginResetModel();
    m_hits = std::move(hits);
    m_texts = &texts;
    endResetModel();
}

int SearchResultsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_hits.size());
}

QVariant SearchResultsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= m_hits.size()) return {};
    return std::visit(
        [&](const auto &hit) -> QVariant {
            using Hit = std::decay_t<decltype(hit)>;
            constexpr Kind kind = kindOf<Hit>();
            switch (role) {
            case KeyRole: return keyPrefix(kind) + hit.item->id();
            case ItemIdRole: return hit.item->id();
            case KindRole: return static_cast<int>(kind);
            case BadgeColorRole: return kindColor(kind);
            case HasPlayButtonRole: return kind == MovieKind;
            default: break;
            }
            // The visitor is compiled once for each hit type, so this has to be if constexpr: with
            // a plain if, liveRole would also have to accept a movie or series item.
            if constexpr (kind == LiveKind)
                return liveRole(*hit.item, role, *m_texts);
            else
                return catalogueRole(*hit.item, role, kind == MovieKind ? m_texts->movieBadge : m_texts->seriesBadge);
        },
        m_hits[static_cast<std::size_t>(index.row())]);
}

QHash<int, QByteArray> SearchResultsModel::roleNames() const {
    return {
        {KeyRole, "key"},
        {ItemIdRole, "itemId"},
        {KindRole, "kind"},
        {ArtworkUrlRole, "artworkUrl"},
        {MonogramRole, "monogram"},
        {TitleRole, "title"},
        {BadgeRole, "badge"},
        {BadgeColorRole, "badgeColor"},
        {SubtitleRole, "subtitle"},
        {PillRole, "pill"},
        {HasPlayButtonRole, "hasPlayButton"},
    };
}

QColor SearchResultsModel::kindColor(Kind kind) {
    switch (kind) {
    case LiveKind: return QColor::fromRgba(0xFF22D3EE);
    case MovieKind: return QColor::fromRgba(0xFF38BDF8);
    case SeriesKind: break;
    }
    return QColor::fromRgba(0xFFA78BFA);
}

QString SearchResultsModel::loadableArtwork(const std::optional<QString> &address) {
    if (!address || text::isBlank(*address)) return {};
    // The domain is looked for in the whole address text, not in a parsed host, and a match leaves
    // the row without artwork.
    if (text::containsIgnoringCase(*address, kSyntheticBenchmarkPseudoDomain)) return {};
    return artworkImageSource(text::trim(*address), kArtworkDecodeWidth);
}

} // namespace nimbral
