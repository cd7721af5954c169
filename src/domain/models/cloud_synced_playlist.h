#pragma once

#include "core/json/json.h"
#include "core/text/intake_cuts.h"

#include <QString>
#include <optional>

namespace nimbral {

// The start of every saved source id that a portal playlist maps to.
inline const QString kCloudSourcePrefix = QStringLiteral("src_cloud_");

// One playlist delivered by the portal's sync reply.
class CloudSyncedPlaylist {
public:
    struct Fields {
        QString id{};
        QString name{};
        QString sourceType{}; // "xtream" (server, user name, password) or "m3u" (address)
        std::optional<QString> serverUrl{};
        std::optional<QString> username{};
        std::optional<QString> password{};
        std::optional<QString> m3uUrl{};
    };

    explicit CloudSyncedPlaylist(Fields fields) : m_fields(std::move(fields)) {}

    // A member that no real playlist holds at its length. It is refused, never cut: a cut id would name another
    // source, and a cut credential or address would sign in or load as someone else's, or fail.
    struct OverlongMember {
        QString what; // "an id", "a user name", "a password", "a server address" or "an M3U address"
        qsizetype limit = 0;
        friend bool operator==(const OverlongMember &, const OverlongMember &) = default;
    };

    // Text forms of the members; the credentials come from the "credentials" object (none when it is
    // not an object). Missing: "" id, "Cloud Playlist", "xtream". The name and the source type are cut to
    // kShownNameLimit, counted in `cuts` when given; nothing else is cut (see overlongMember).
    static CloudSyncedPlaylist fromJson(const json::Json &object, text::IntakeCuts *cuts = nullptr);

    // The first of the id, the user name, the password and the addresses that is past its figure in
    // outside_data_bounds.h, else none.
    std::optional<OverlongMember> overlongMember() const;

    // "src_cloud_" + the id with every code unit other than an ASCII letter or digit replaced by "_":
    // the same portal playlist always maps to the same saved source.
    QString internalSourceId() const;

    const QString &id() const { return m_fields.id; }
    const QString &name() const { return m_fields.name; }
    const QString &sourceType() const { return m_fields.sourceType; }
    const std::optional<QString> &serverUrl() const { return m_fields.serverUrl; }
    const std::optional<QString> &username() const { return m_fields.username; }
    const std::optional<QString> &password() const { return m_fields.password; }
    const std::optional<QString> &m3uUrl() const { return m_fields.m3uUrl; }

private:
    Fields m_fields;
};

} // namespace nimbral
