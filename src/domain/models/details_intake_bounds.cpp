/*
 * Trims the raw fields of a film or series record in place, before a record is made of them. Both
 * overloads first run one shared template over the members the two kinds have in common, then
 * treat their own. The cuts are reported to the IntakeCuts object inside the same fields, so the
 * tally travels with the data it describes.
 */
#include "domain/models/details_intake_bounds.h"

#include "core/text/outside_data_bounds.h"

namespace nimbral {

namespace {

using text::IntakeCuts;

void boundAddress(std::optional<QString> &address, IntakeCuts &cuts) {
    // An overlong address is dropped whole, because a shortened one would no longer lead to the
    // same place; one exactly at the limit stays.
    if (!address || address->size() <= text::kKeptAddressLimit) return;
    address.reset();
    cuts.droppedAddress();
}

// The members both records share.
template <typename Fields> void boundSharedFields(Fields &fields) {
    IntakeCuts &cuts = fields.intakeCuts;
    cuts.bound(fields.plot, text::kShownParagraphLimit);
    // The list holds pointers because a braced list of the optionals themselves would hold copies,
    // and the cuts would be lost.
    for (std::optional<QString> *name : {&fields.genre, &fields.releaseDate, &fields.rating, &fields.director,
                                         &fields.country, &fields.ageRating, &fields.episodeRunTimeMinutes})
        cuts.bound(*name, text::kShownNameLimit);
    if (fields.castMembers) cuts.keepFirst(*fields.castMembers, text::kKeptCastMembers, u"cast members");
    for (std::optional<QString> *address : {&fields.trailerUrl, &fields.posterUrl, &fields.backdropUrl})
        boundAddress(*address, cuts);
    QStringList &backdrops = fields.backdropUrls;
    const qsizetype before = backdrops.size();
    // Overlong addresses go before the count is limited, so they take no places from usable ones.
    backdrops.removeIf([](const QString &address) { return address.size() > text::kKeptAddressLimit; });
    for (qsizetype n = backdrops.size(); n < before; ++n)
        cuts.droppedAddress();
    cuts.keepFirst(backdrops, text::kKeptBackdrops, u"backdrops");
}

} // namespace

void boundDetailsFields(VodDetails::Fields &fields) {
    boundSharedFields(fields);
    for (std::optional<QString> *name : {&fields.originalName, &fields.releaseYear, &fields.durationLabel})
        fields.intakeCuts.bound(*name, text::kShownNameLimit);
}

void boundDetailsFields(SeriesDetails::Fields &fields) {
    boundSharedFields(fields);
    IntakeCuts &cuts = fields.intakeCuts;
    cuts.keepFirst(fields.seasons, text::kKeptSeasons, u"seasons");
    // A season without a number is named by the provider's key.
    for (SeriesSeason &season : fields.seasons) {
        if (season.name().size() <= text::kShownNameLimit) continue;
        season = SeriesSeason({.seasonNumber = season.seasonNumber(),
                               .name = cuts.bounded(season.name(), text::kShownNameLimit),
                               .overview = season.overview(),
                               .coverUrl = season.coverUrl(),
                               .episodes = season.sharedEpisodes()});
    }
}

} // namespace nimbral
