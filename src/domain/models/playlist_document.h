#pragma once

#include "core/text/intake_cuts.h"
#include "core/time/instant.h"
#include "domain/models/channel.h"
#include "domain/models/content_section.h"
#include "domain/models/ordered_map.h"
#include "domain/models/playlist_category.h"
#include "domain/models/playlist_source_type.h"
#include "domain/models/series_item.h"
#include "domain/models/vod_item.h"
#include "domain/models/xtream_account_info.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

namespace nimbral {

using ChannelsByCategory = OrderedMap<QString, ChannelListPtr>;
using MoviesByCategory = OrderedMap<QString, VodItemListPtr>;
using SeriesByCategory = OrderedMap<QString, SeriesItemListPtr>;
using ChannelsById = OrderedMap<QString, ChannelPtr>;
using MoviesById = OrderedMap<QString, VodItemPtr>;
using SeriesById = OrderedMap<QString, SeriesItemPtr>;
using IdSet = OrderedSet<QString>;
using SectionErrors = OrderedMap<ContentSection, QString>;

// Everything one import produced: the three sections with their categories and per-category lists, id
// indexes, statistics, warnings and per-section errors. Immutable and replaced as a whole on each load.
// Collections are shared, never copied: builders hand over collections nobody changes afterwards. The item
// collections of a large document are freed by a background worker once their last holder lets go.
class PlaylistDocument {
public:
    // A null collection stands for an empty one. A null index is built by the constructor; a copy passes
    // its source's indexes through unchanged.
    struct Fields {
        QString title{};
        PlaylistSourceType sourceType = PlaylistSourceType::localFile;
        QString sanitizedSourceLabel{}; // already redacted by the builder
        ChannelListPtr channels{};
        PlaylistCategoryListPtr channelCategories{};
        std::shared_ptr<const ChannelsByCategory> channelsByCategory{}; // virtual categories have no entry
        int64_t unclassifiedLiveCount = 0;
        VodItemListPtr movies{};
        PlaylistCategoryListPtr movieCategories{};
        std::shared_ptr<const MoviesByCategory> moviesByCategory{};
        SeriesItemListPtr series{};
        PlaylistCategoryListPtr seriesCategories{};
        std::shared_ptr<const SeriesByCategory> seriesByCategory{};
        int64_t parseDurationMs = 0;
        int64_t malformedLineCount = 0;
        int64_t duplicateRemovedCount = 0;
        QStringList warnings{};
        text::IntakeCuts intakeCuts{}; // what reading the playlist or the replies left out, for the log
        std::shared_ptr<const SectionErrors> sectionErrors{}; // only sections that failed to load
        std::optional<XtreamAccountInfo> xtreamAccountInfo{};
        std::optional<QString> detectedXmltvUrl{};
        Instant loadedAt{}; // local time
        std::shared_ptr<const ChannelsById> channelsById{};
        std::shared_ptr<const MoviesById> moviesById{};
        std::shared_ptr<const SeriesById> seriesById{};
        std::shared_ptr<const IdSet> movieIdSet{};
        std::shared_ptr<const IdSet> seriesIdSet{};
    };

    explicit PlaylistDocument(Fields fields);

    // Same collections and indexes (the very same objects); only the given texts change.
    PlaylistDocument copyWith(std::optional<QString> title = std::nullopt,
                              std::optional<QString> sanitizedSourceLabel = std::nullopt) const;

    const QString &title() const { return m_fields.title; }
    PlaylistSourceType sourceType() const { return m_fields.sourceType; }
    const QString &sanitizedSourceLabel() const { return m_fields.sanitizedSourceLabel; }
    const ChannelList &channels() const { return *m_fields.channels; }
    const PlaylistCategoryList &channelCategories() const { return *m_fields.channelCategories; }
    const ChannelsByCategory &channelsByCategory() const { return *m_fields.channelsByCategory; }
    int64_t unclassifiedLiveCount() const { return m_fields.unclassifiedLiveCount; }
    const VodItemList &movies() const { return *m_fields.movies; }
    const PlaylistCategoryList &movieCategories() const { return *m_fields.movieCategories; }
    const MoviesByCategory &moviesByCategory() const { return *m_fields.moviesByCategory; }
    const SeriesItemList &series() const { return *m_fields.series; }
    const PlaylistCategoryList &seriesCategories() const { return *m_fields.seriesCategories; }
    const SeriesByCategory &seriesByCategory() const { return *m_fields.seriesByCategory; }
    int64_t parseDurationMs() const { return m_fields.parseDurationMs; }
    int64_t malformedLineCount() const { return m_fields.malformedLineCount; }
    int64_t duplicateRemovedCount() const { return m_fields.duplicateRemovedCount; }
    const QStringList &warnings() const { return m_fields.warnings; }
    const text::IntakeCuts &intakeCuts() const { return m_fields.intakeCuts; }
    const SectionErrors &sectionErrors() const { return *m_fields.sectionErrors; }
    const std::optional<XtreamAccountInfo> &xtreamAccountInfo() const { return m_fields.xtreamAccountInfo; }
    const std::optional<QString> &detectedXmltvUrl() const { return m_fields.detectedXmltvUrl; }
    const Instant &loadedAt() const { return m_fields.loadedAt; }
    // Of two items with one id, the later one, at the position where the id first appeared.
    const ChannelsById &channelsById() const { return *m_fields.channelsById; }
    const MoviesById &moviesById() const { return *m_fields.moviesById; }
    const SeriesById &seriesById() const { return *m_fields.seriesById; }
    const IdSet &movieIdSet() const { return *m_fields.movieIdSet; }
    const IdSet &seriesIdSet() const { return *m_fields.seriesIdSet; }

    // The shared objects themselves, for identity checks (list models, memo keys).
    const Fields &shared() const { return m_fields; }

    bool hasPartialErrors() const { return !m_fields.sectionErrors->empty(); }
    // Real (non-virtual) categories of the live section.
    int64_t totalCategories() const { return m_totalCategories; }
    // Channels, movies and series, each series once.
    int64_t totalItemsAcrossSections() const {
        return static_cast<int64_t>(channels().size() + movies().size() + series().size());
    }

private:
    bool isLarge() const;
    void releaseCollectionsInBackground();

    Fields m_fields;
    int64_t m_totalCategories = 0;
};

using PlaylistDocumentPtr = std::shared_ptr<const PlaylistDocument>;

} // namespace nimbral
