/*
 * Decides for each cast member whether it shows as a portrait or as a name-only pill.
 * effectiveCastPhotoUrl finds the address, and splitCast checks it against the caller's book,
 * which carries failures from one split to the next. Both lists keep the cast's order.
 */
#include "presentation/widgets/details/cast_photo_split.h"

#include "core/text/text.h"
#include "presentation/widgets/artwork/artwork_policy.h"

namespace nimbral {

std::optional<QString> effectiveCastPhotoUrl(const CastMember &member, const CastPhotoResolver &resolve) {
    if (member.photoUrl()) {
        QString own = text::trim(*member.photoUrl());
        if (!own.isEmpty()) return own;
    }
    // A page may pass no lookup, and calling an empty std::function throws.
    if (resolve) {
        if (const std::optional<QString> found = resolve(member)) {
            QString trimmed = text::trim(*found);
            if (!trimmed.isEmpty()) return trimmed;
        }
    }
    return std::nullopt;
}

CastSplit splitCast(const CastMemberList &members, const CastPhotoResolver &resolve, CastPhotoBook &book) {
    CastSplit split;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const int index = static_cast<int>(i);
        const std::optional<QString> address = effectiveCastPhotoUrl(members[i], resolve);
        const QString recorded = address.value_or(QString());
        const auto known = book.castPhotoUrlByIndex.find(index);
        // An index seen for the first time takes this branch too. A lookup that turns "" into an
        // address therefore gives the member a fresh try.
        if (known == book.castPhotoUrlByIndex.end() || known->second != recorded) {
            book.castPhotoUrlByIndex[index] = recorded;
            book.failedCastPhotoIndexes.erase(index);
            book.heldFailures.erase(index);
        }
        // Held failures are not consulted, so their members stay portraits.
        const bool portrait =
            address && !ArtworkPolicy::isPlaceholderDomain(*address) && !book.failedCastPhotoIndexes.contains(index);
        if (portrait)
            split.portraits.push_back({index, members[i], address});
        else
            split.pills.push_back({index, members[i], std::nullopt});
    }
    return split;
}

} // namespace nimbral
