#pragma once

#include "core/json/json.h"
#include "core/text/intake_cuts.h"

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace nimbral {

class CastMember;
using CastMemberList = std::vector<CastMember>;

// One person of a movie's or series' cast. Immutable.
class CastMember {
public:
    struct Fields {
        QString name{}; // never empty
        std::optional<QString> character{};
        std::optional<QString> photoUrl{}; // absolute http or https address
    };

    explicit CastMember(Fields fields) : m_fields(std::move(fields)) {}

    const QString &name() const { return m_fields.name; }
    const std::optional<QString> &character() const { return m_fields.character; }
    const std::optional<QString> &photoUrl() const { return m_fields.photoUrl; }

    // Relative photo paths are profile images of this service, 185 pixels wide.
    static constexpr QStringView kProfileImageBaseUrl = u"https://image.tmdb.org/t/p/w185";

    // Reads cast data in any shape providers send (plain text lists, JSON text, lists, maps of credits)
    // into one list without placeholders and without a name twice (ignoring case). A person found in
    // several sources keeps the entry from `rawCredits`, then from `cast`, then from `rawActors`.
    // Null stands for an absent source. Keeps the first text::kKeptCastMembers people, names and characters
    // bounded like any name, and no photo address past the address bound; `cuts`, when given, learns what went.
    // Never fails.
    static CastMemberList parseFromProvider(const json::Json &cast, const json::Json &rawActors = json::Json(),
                                            const json::Json &rawCredits = json::Json(),
                                            text::IntakeCuts *cuts = nullptr);

private:
    Fields m_fields;
};

} // namespace nimbral
