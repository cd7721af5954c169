#pragma once

#include "core/json/json.h"
#include "domain/models/xtream_credentials.h"
#include "domain/models/xtream_stream_format.h"

#include <QString>
#include <optional>

namespace nimbral {

// The addresses and credentials needed to load a saved source again. Its JSON exists only inside the
// vault's protected per-source file: never in a plain file, never in the log.
class SavedSourceSecret {
public:
    struct Fields {
        QString sourceId{};
        std::optional<QString> xtreamServerUrl{};
        std::optional<QString> xtreamUsername{};
        std::optional<QString> xtreamPassword{};
        std::optional<QString> remoteM3uUrl{};
        std::optional<QString> xmltvUrl{};
    };

    struct Changes {
        std::optional<QString> xmltvUrl{};
        bool clearXmltvUrl = false; // wins over a given xmltvUrl
    };

    explicit SavedSourceSecret(Fields fields) : m_fields(std::move(fields)) {}

    // Scalars are read as their text form; missing or null gives "" for the id and none elsewhere.
    static SavedSourceSecret fromJson(const json::Json &object);
    json::Json toJson() const;
    SavedSourceSecret copyWith(const Changes &changes) const;

    // The trimmed server address, the user name and the password (both as stored) when all three are
    // present and not empty; otherwise none.
    std::optional<XtreamCredentials> toXtreamCredentials(XtreamStreamFormat preferredFormat) const;

    const QString &sourceId() const { return m_fields.sourceId; }
    const std::optional<QString> &xtreamServerUrl() const { return m_fields.xtreamServerUrl; }
    const std::optional<QString> &xtreamUsername() const { return m_fields.xtreamUsername; }
    const std::optional<QString> &xtreamPassword() const { return m_fields.xtreamPassword; }
    const std::optional<QString> &remoteM3uUrl() const { return m_fields.remoteM3uUrl; }
    const std::optional<QString> &xmltvUrl() const { return m_fields.xmltvUrl; }
    const Fields &fields() const { return m_fields; }

private:
    Fields m_fields;
};

} // namespace nimbral
