#pragma once

#include "domain/models/cast_member.h"
#include "domain/models/media_technical_specs.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace nimbral {

class AppLocalizations;

// The photo lookup a page passes for members without their own photo: the address it found, or none.
using CastPhotoResolver = std::function<std::optional<QString>(const CastMember &)>;

struct CastSectionInputs {
    CastMemberList castMembers;
    CastPhotoResolver resolveCastPhotoUrl;
    std::optional<QString> director;
    std::optional<QString> country;
    std::optional<QString> releaseDate;
    std::optional<MediaTechnicalSpecs> technicalSpecs;
};

namespace CastSectionRules {

// A resolution, codec, audio or bitrate badge exists; a container alone does not count.
bool hasTechnicalBadges(const std::optional<MediaTechnicalSpecs> &specs);
// The section takes space: a cast, a non-blank director, country or release date, or technical badges.
bool hasAnyContent(const CastSectionInputs &inputs);

// The strip's items in order (director, country, release date), each a map of "kind", "label" and the
// trimmed "value"; blank ones left out.
QVariantList infoStripItems(const CastSectionInputs &inputs, const AppLocalizations &l10n);

// The media panel's chips in order, each a map of "kind" ("resolution", "codec", "audio", "bitrate",
// "container") and "text"; the resolution carries its dimensions in parentheses.
QVariantList technicalChips(const MediaTechnicalSpecs &specs);

// A new cast differs when its length or any name at the same position differs.
bool castNamesDiffer(const CastMemberList &previous, const CastMemberList &next);
// The open media panel closes when the director, release date, resolution or codec changes.
bool mediaPanelCloses(const CastSectionInputs &previous, const CastSectionInputs &next);

} // namespace CastSectionRules
} // namespace nimbral
