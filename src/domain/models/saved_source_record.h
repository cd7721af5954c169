#pragma once

#include "core/json/json.h"
#include "core/time/clock.h"
#include "core/time/instant.h"
#include "domain/models/saved_source_kind.h"
#include "domain/models/xtream_stream_format.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace nimbral {

// What may be shown and stored in plain form about a playlist the user added; its addresses and
// credentials live apart in SavedSourceSecret under the same id.
class SavedSourceRecord {
public:
    struct Fields {
        QString sourceId{}; // matches "^src_[a-zA-Z0-9_-]+$" when made here or for a portal-synced source
        QString playlistName{};
        SavedSourceKind kind = SavedSourceKind::xtream;
        QString sanitizedOriginSummary{}; // never holds credentials
        XtreamStreamFormat preferredFormat = XtreamStreamFormat::mpegTs;
        std::optional<QString> localFilePath{};
        std::optional<QString> sanitizedXmltvSummary{};
        bool rememberOnDevice = true;
        bool wasAutoDetectedXtream = false;
        Instant createdAt{};
        std::optional<Instant> lastRefreshAt{};
    };

    struct Changes {
        std::optional<QString> playlistName{};
        std::optional<QString> sanitizedXmltvSummary{};
        bool clearSanitizedXmltvSummary = false; // wins over a given summary
    };

    explicit SavedSourceRecord(Fields fields) : m_fields(std::move(fields)) {}

    // Never fails on content: every member falls back on its own (a fresh id, "Saved Playlist", xtream,
    // "Saved Source", mpegTs, remembered, not auto-detected, created now, never refreshed). Scalars are
    // read as their text form; only the name is trimmed.
    static SavedSourceRecord fromJson(const json::Json &object);
    static SavedSourceRecord fromJson(const json::Json &object, const Clock &clock);
    json::Json toJson() const;
    SavedSourceRecord copyWith(const Changes &changes) const;

    // "src_<ms>_<counter>_<hex>_<hex>": the process-wide counter keeps ids of one millisecond apart, the
    // two random parts come from the system's secure generator.
    static QString generateSourceId();
    static QString generateSourceId(const Clock &clock);
    // The message to show for a name that is blank after trimming; none when the name is valid.
    static std::optional<QString> validatePlaylistName(QStringView name);

    const QString &sourceId() const { return m_fields.sourceId; }
    const QString &playlistName() const { return m_fields.playlistName; }
    SavedSourceKind kind() const { return m_fields.kind; }
    const QString &sanitizedOriginSummary() const { return m_fields.sanitizedOriginSummary; }
    XtreamStreamFormat preferredFormat() const { return m_fields.preferredFormat; }
    const std::optional<QString> &localFilePath() const { return m_fields.localFilePath; }
    const std::optional<QString> &sanitizedXmltvSummary() const { return m_fields.sanitizedXmltvSummary; }
    bool rememberOnDevice() const { return m_fields.rememberOnDevice; }
    bool wasAutoDetectedXtream() const { return m_fields.wasAutoDetectedXtream; }
    const Instant &createdAt() const { return m_fields.createdAt; }
    const std::optional<Instant> &lastRefreshAt() const { return m_fields.lastRefreshAt; }
    const Fields &fields() const { return m_fields; }

private:
    Fields m_fields;
};

} // namespace nimbral
