#pragma once

#include "presentation/widgets/details/cast_section_rules.h"

#include <QString>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace nimbral {

// One member of the cast with its position in the list; the photo address is set for portraits only.
struct IndexedCastMember {
    int index = 0;
    CastMember member;
    std::optional<QString> photoUrl;
};

// The photo addresses last used per cast index ("" for none) and the indexes whose photo failed to load.
// A failure mark holds until the index's address changes. A failure that came while the pointer rested on the
// row is held: its portrait stays in place until the pointer leaves.
struct CastPhotoBook {
    std::set<int> failedCastPhotoIndexes;
    std::set<int> heldFailures;
    std::map<int, QString> castPhotoUrlByIndex;

    void clear() {
        failedCastPhotoIndexes.clear();
        heldFailures.clear();
        castPhotoUrlByIndex.clear();
    }
};

struct CastSplit {
    std::vector<IndexedCastMember> portraits;
    std::vector<IndexedCastMember> pills;
};

// The member's own photo, else the lookup's, trimmed; none when both are empty.
std::optional<QString> effectiveCastPhotoUrl(const CastMember &member, const CastPhotoResolver &resolve);

// Splits the cast into portraits (a usable address that has not failed) and name-only pills, recording each
// index's address in the book and dropping the failure mark (held or not) of an index whose address changed.
CastSplit splitCast(const CastMemberList &members, const CastPhotoResolver &resolve, CastPhotoBook &book);

} // namespace nimbral
