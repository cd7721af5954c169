#pragma once

#include "domain/models/enum_table.h"

#include <QString>
#include <optional>

namespace nimbral {

enum class ImdbCastPhotoMatchStatus {
    matched,        // a photo was accepted
    noMatch,        // no suitable person, or the person has no usable photo
    ambiguous,      // a person was found but the choice is doubtful
    invalidInput,   // the name cannot be looked up
    transientError, // the lookup failed or was skipped for now
};

inline constexpr EnumTable<EnumEntry<ImdbCastPhotoMatchStatus>, 5> kImdbCastPhotoMatchStatusTable{
    u"ImdbCastPhotoMatchStatus",
    {{
        {ImdbCastPhotoMatchStatus::matched, u"matched"},
        {ImdbCastPhotoMatchStatus::noMatch, u"noMatch"},
        {ImdbCastPhotoMatchStatus::ambiguous, u"ambiguous"},
        {ImdbCastPhotoMatchStatus::invalidInput, u"invalidInput"},
        {ImdbCastPhotoMatchStatus::transientError, u"transientError"},
    }}};
static_assert(kImdbCastPhotoMatchStatusTable.isInDeclarationOrder());

constexpr const auto &enumTable(ImdbCastPhotoMatchStatus) {
    return kImdbCastPhotoMatchStatusTable;
}

// The outcome of one cast-photo lookup. Immutable.
class ImdbCastPhotoResult {
public:
    // A result without a photo.
    explicit ImdbCastPhotoResult(ImdbCastPhotoMatchStatus status) : m_status(status) {}

    static ImdbCastPhotoResult matched(QString photoUrl) {
        ImdbCastPhotoResult result(ImdbCastPhotoMatchStatus::matched);
        result.m_photoUrl = std::move(photoUrl);
        return result;
    }

    ImdbCastPhotoMatchStatus status() const { return m_status; }
    const std::optional<QString> &photoUrl() const { return m_photoUrl; } // set only with `matched`
    bool hasPhoto() const {
        return m_status == ImdbCastPhotoMatchStatus::matched && m_photoUrl && !m_photoUrl->isEmpty();
    }

private:
    ImdbCastPhotoMatchStatus m_status;
    std::optional<QString> m_photoUrl;
};

} // namespace nimbral
