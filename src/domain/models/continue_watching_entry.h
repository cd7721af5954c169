#pragma once

#include "core/json/json.h"
#include "core/time/instant.h"
#include "domain/models/channel.h"
#include "domain/models/continue_watching_kind.h"

#include <QString>
#include <QStringView>
#include <chrono>
#include <cstdint>
#include <optional>

namespace nimbral {

// The resume point of one movie or episode.
class ContinueWatchingEntry {
public:
    struct Fields {
        QString contentKey{}; // movieKey or episodeKey
        ContinueWatchingKind kind = ContinueWatchingKind::movie;
        QString itemId{};
        std::optional<QString> seriesId{};
        std::optional<QString> seriesName{};
        std::optional<int64_t> seasonNumber{};
        std::optional<int64_t> episodeNumber{};
        QString title{};
        QString category{};
        QString streamUrl{}; // empty for Xtream items: rebuilt from the current account on resume
        std::optional<QString> posterUrl{};
        std::optional<QString> containerExtension{};
        HttpHeaders httpHeaders{};
        int64_t positionSeconds = 0;
        int64_t durationSeconds = 0; // 0 or less: unknown
        Instant updatedAt{};
    };

    explicit ContinueWatchingEntry(Fields fields) : m_fields(std::move(fields)) {}

    // Missing or null members take their defaults ("Untitled", movie, 0 s, the 1970 epoch for an
    // unreadable "updatedAt"). None when the value is not an object or a present member has the wrong
    // JSON type, so a reader can skip that one entry.
    static std::optional<ContinueWatchingEntry> fromJson(const json::Json &object);
    json::Json toJson() const;

    static QString movieKey(QStringView movieId);
    static QString episodeKey(QStringView seriesId, QStringView episodeId);

    const QString &contentKey() const { return m_fields.contentKey; }
    ContinueWatchingKind kind() const { return m_fields.kind; }
    const QString &itemId() const { return m_fields.itemId; }
    const std::optional<QString> &seriesId() const { return m_fields.seriesId; }
    const std::optional<QString> &seriesName() const { return m_fields.seriesName; }
    const std::optional<int64_t> &seasonNumber() const { return m_fields.seasonNumber; }
    const std::optional<int64_t> &episodeNumber() const { return m_fields.episodeNumber; }
    const QString &title() const { return m_fields.title; }
    const QString &category() const { return m_fields.category; }
    const QString &streamUrl() const { return m_fields.streamUrl; }
    const std::optional<QString> &posterUrl() const { return m_fields.posterUrl; }
    const std::optional<QString> &containerExtension() const { return m_fields.containerExtension; }
    const HttpHeaders &httpHeaders() const { return m_fields.httpHeaders; }
    int64_t positionSeconds() const { return m_fields.positionSeconds; }
    int64_t durationSeconds() const { return m_fields.durationSeconds; }
    const Instant &updatedAt() const { return m_fields.updatedAt; }
    const Fields &fields() const { return m_fields; }

    std::chrono::seconds totalDuration() const { return std::chrono::seconds(m_fields.durationSeconds); }
    std::chrono::seconds positionDuration() const { return std::chrono::seconds(m_fields.positionSeconds); }

    // Position over duration within 0.02..0.99; 0.0 for an unknown duration.
    double progressFraction() const;
    QString formattedPosition() const;
    // "--:--" for an unknown duration.
    QString formattedDuration() const;
    // Whole minutes to the end, a started minute counting as a whole one; 0 at or past the end.
    int64_t remainingMinutes() const;
    // "1:02:03 / 1:30:00 (28m left)", or "At 01:15" for an unknown duration.
    QString progressSummary() const;
    // The series name for an episode that has one, else the title.
    QString displayHeading() const;
    // The category for a movie; "S01E05 · Title" (or the title alone) for an episode.
    QString displaySubtitle() const;
    // "S01E05" or "Ep 7" for an episode; none for a movie or without an episode number.
    std::optional<QString> episodeBadge() const;

private:
    // "mm:ss" below an hour, "h:mm:ss" from one hour on; a negative value counts as 0.
    static QString formatClock(int64_t seconds);

    Fields m_fields;
};

} // namespace nimbral
