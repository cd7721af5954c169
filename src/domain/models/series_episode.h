#pragma once

#include "domain/models/channel.h"
#include "domain/models/derived_once.h"
#include "domain/models/media_technical_specs.h"

#include <QExplicitlySharedDataPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace nimbral {

// One episode of a series. Immutable; the display texts are pure functions of the fields.
class SeriesEpisode {
public:
    struct Fields {
        QString id{};
        std::optional<int64_t> seasonNumber{};
        std::optional<int64_t> episodeNumber{};
        QString title{}; // as the source gives it, often with the series name and a code
        QString streamUrl{};
        std::optional<QString> posterUrl{};
        std::optional<QString> plot{};
        std::optional<QString> durationLabel{};
        std::optional<int64_t> durationSeconds{};
        std::optional<QString> containerExtension{};
        std::optional<MediaTechnicalSpecs> technicalSpecs{};
        // The provider gave an image of its own for this episode, distinct from the series and season art.
        bool hasExplicitThumbnail = false;
        HttpHeaders httpHeaders{};
    };

    // The fields a playlist entry gives, for builders that read them out of a larger text: the views are
    // copied into the record, the QStrings (texts many episodes repeat) are shared as given.
    struct Parts {
        QStringView id{};
        std::optional<int64_t> seasonNumber{};
        std::optional<int64_t> episodeNumber{};
        QStringView title{};
        QStringView streamUrl{};
        std::optional<QString> posterUrl{};
        std::optional<QString> containerExtension{};
        HttpHeadersPtr httpHeaders{}; // null: none
    };

    explicit SeriesEpisode(Fields fields);
    explicit SeriesEpisode(const Parts &parts);

    const QString &id() const { return m_id; }
    const std::optional<int64_t> &seasonNumber() const { return m_seasonNumber; }
    const std::optional<int64_t> &episodeNumber() const { return m_episodeNumber; }
    const QString &title() const { return m_title; }
    const QString &streamUrl() const { return m_streamUrl; }
    const std::optional<QString> &posterUrl() const { return m_posterUrl; }
    const std::optional<QString> &plot() const;
    const std::optional<QString> &durationLabel() const;
    const std::optional<int64_t> &durationSeconds() const;
    const std::optional<QString> &containerExtension() const { return m_containerExtension; }
    const std::optional<MediaTechnicalSpecs> &technicalSpecs() const;
    bool hasExplicitThumbnail() const { return m_hasExplicitThumbnail; }
    const HttpHeaders &httpHeaders() const;

    // "S01E02", "S03E120", "Ep 07" (episode number only); none without an episode number. Derived at the
    // first read; any thread may read it.
    const std::optional<QString> &episodeCodePrefix() const;

    // The episode's own name from its title, without the series name, year and episode code; none when
    // nothing of its own is left.
    std::optional<QString> cleanEpisodeSubtitle(const std::optional<QString> &seriesName) const;
    // "S01E02 • The Pilot", the code or the subtitle alone, else the cleaned title. Never empty-handed.
    QString formatCleanDisplayLabel(const std::optional<QString> &seriesName = std::nullopt) const;
    // The episode image only when it is a real http(s) image distinct from the season cover and series poster.
    std::optional<QString> resolveEpisodeThumbnailUrl(const std::optional<QString> &seasonCoverUrl,
                                                      const std::optional<QString> &seriesPosterUrl) const;
    // Channel id "series_ep_" + id, named "<series> — <label>", in the group "Series • <series>", the series
    // name isolated (text::isolateBidi) so that an override in it cannot reorder the code after it. The
    // channel is built for playback only and matched by its id, never stored.
    Channel toPlayableChannel(const QString &seriesName) const;
    QString playableChannelId() const { return QStringLiteral("series_ep_") + m_id; }

    // One image under any size, host or query: TMDB paths give "tmdb:<file>", others host + path, lower-cased.
    static std::optional<QString> normalizeArtworkAssetKey(const std::optional<QString> &url);
    static bool isSameArtworkAsset(const std::optional<QString> &a, const std::optional<QString> &b);

private:
    // Fields an M3U episode lacks, kept out of line so they cost a pointer when absent. Request headers are
    // not among them: many M3U episodes have some, shared with other entries.
    struct Rare : QSharedData {
        std::optional<QString> plot;
        std::optional<QString> durationLabel;
        std::optional<int64_t> durationSeconds;
        std::optional<MediaTechnicalSpecs> technicalSpecs;
    };

    SeriesEpisode(const Parts &parts, QExplicitlySharedDataPointer<Rare> rare);
    static QExplicitlySharedDataPointer<Rare> rareOf(Fields &fields);

    QString m_id;
    QString m_title;
    QString m_streamUrl;
    std::optional<int64_t> m_seasonNumber;
    std::optional<int64_t> m_episodeNumber;
    std::optional<QString> m_posterUrl;
    std::optional<QString> m_containerExtension;
    DerivedOnce<std::optional<QString>> m_episodeCodePrefix;
    QExplicitlySharedDataPointer<const Rare> m_rare;
    HttpHeadersPtr m_httpHeaders; // null: none
    bool m_hasExplicitThumbnail = false;
};

using SeriesEpisodeList = std::vector<SeriesEpisode>;
using SeriesEpisodeListPtr = std::shared_ptr<const SeriesEpisodeList>;

} // namespace nimbral
