/*
 * Holds the cast section's decisions that need no state: whether it has content, which items its
 * strip and media panel list, and which changes of input matter. Text fields count only when they
 * are not blank, while badges count as soon as they exist. The two comparisons take the old and
 * the new inputs, so the caller must run them before replacing the old ones.
 */
#include "presentation/widgets/details/cast_section_rules.h"

#include "core/text/text.h"
#include "l10n/app_localizations.h"

#include <QVariantMap>

namespace nimbral::CastSectionRules {

namespace {

bool notBlank(const std::optional<QString> &value) {
    return value && !text::isBlank(*value);
}

// Absent specs and specs without this badge both read as none, so going from one to the other is
// not a change.
std::optional<QString> resolutionOf(const std::optional<MediaTechnicalSpecs> &specs) {
    return specs ? specs->resolutionBadge() : std::nullopt;
}

std::optional<QString> codecOf(const std::optional<MediaTechnicalSpecs> &specs) {
    return specs ? specs->videoCodecBadge() : std::nullopt;
}

} // namespace

bool hasTechnicalBadges(const std::optional<MediaTechnicalSpecs> &specs) {
    // The test for specs comes first, as the badges are read through it.
    return specs &&
           (specs->resolutionBadge() || specs->videoCodecBadge() || specs->audioBadge() || specs->bitrateBadge());
}

bool hasAnyContent(const CastSectionInputs &inputs) {
    return !inputs.castMembers.empty() || notBlank(inputs.director) || notBlank(inputs.country) ||
           notBlank(inputs.releaseDate) || hasTechnicalBadges(inputs.technicalSpecs);
}

QVariantList infoStripItems(const CastSectionInputs &inputs, const AppLocalizations &l10n) {
    QVariantList items;
    const auto add = [&items](const char *kind, const QString &label, const std::optional<QString> &value) {
        if (notBlank(value))
            items.append(
                QVariantMap{{"kind", QString::fromLatin1(kind)}, {"label", label}, {"value", text::trim(*value)}});
    };
    add("director", l10n.detailsDirectorLabel(), inputs.director);
    add("country", l10n.detailsCountryLabel(), inputs.country);
    add("releaseDate", l10n.detailsReleaseDateLabel(), inputs.releaseDate);
    return items;
}

QVariantList technicalChips(const MediaTechnicalSpecs &specs) {
    QVariantList chips;
    const auto add = [&chips](const char *kind, const std::optional<QString> &badge, const QString &suffix = {}) {
        // The suffix goes only with a badge: dimensions without a resolution badge are left out.
        if (badge) chips.append(QVariantMap{{"kind", QString::fromLatin1(kind)}, {"text", *badge + suffix}});
    };
    const std::optional<QString> dimensions = specs.dimensionsBadge();
    add("resolution", specs.resolutionBadge(), dimensions ? QStringLiteral(" (") + *dimensions + u')' : QString());
    add("codec", specs.videoCodecBadge());
    add("audio", specs.audioBadge());
    add("bitrate", specs.bitrateBadge());
    add("container", specs.containerBadge());
    return chips;
}

// Positions matter, so the same names in another order are a new cast. A changed photo or
// character is not.
bool castNamesDiffer(const CastMemberList &previous, const CastMemberList &next) {
    // Equal lengths are what lets the loop index both lists.
    if (previous.size() != next.size()) return true;
    for (std::size_t i = 0; i < next.size(); ++i)
        if (previous[i].name() != next[i].name()) return true;
    return false;
}

// A change of country, audio, bitrate or container leaves the panel open.
bool mediaPanelCloses(const CastSectionInputs &previous, const CastSectionInputs &next) {
    return previous.director != next.director || previous.releaseDate != next.releaseDate ||
           resolutionOf(previous.technicalSpecs) != resolutionOf(next.technicalSpecs) ||
           codecOf(previous.technicalSpecs) != codecOf(next.technicalSpecs);
}

} // namespace nimbral::CastSectionRules
