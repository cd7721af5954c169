/*
 * Decides for live channels, movies and series separately whether a partly failed refresh should
 * fall back on the previous document. If at least one section does, a new document is assembled
 * from the fresh fields with those sections replaced; otherwise the fresh pointer is returned as
 * it is.
 */
#include "application/preserved_sections_merge.h"

namespace nimbral {

namespace {

// All three conditions are needed. A failed section that still delivered 10 items keeps those 10,
// and a section that came back empty without an error is taken as truly empty.
bool failedEmptyWithPrevious(const PlaylistDocument &fresh, ContentSection section, bool freshEmpty,
                             bool previousEmpty) {
    return fresh.sectionErrors().contains(section) && freshEmpty && !previousEmpty;
}

} // namespace

PlaylistDocumentPtr mergePreservedSectionsOnPartialRefresh(const PlaylistDocumentPtr &fresh,
                                                           const PlaylistDocumentPtr &previous) {
    // The null test must come first, as the source type comparison dereferences `previous`.
    if (!previous || previous->sourceType() != fresh->sourceType() || !fresh->hasPartialErrors()) return fresh;

    const bool keepLive = failedEmptyWithPrevious(*fresh, ContentSection::liveTv, fresh->channels().empty(),
                                                  previous->channels().empty());
    const bool keepMovies =
        failedEmptyWithPrevious(*fresh, ContentSection::movies, fresh->movies().empty(), previous->movies().empty());
    const bool keepSeries =
        failedEmptyWithPrevious(*fresh, ContentSection::series, fresh->series().empty(), previous->series().empty());
    if (!keepLive && !keepMovies && !keepSeries) return fresh;

    PlaylistDocument::Fields merged = fresh->shared();
    const PlaylistDocument::Fields &old = previous->shared();
    if (keepLive) {
        // List, categories and indexes move together; mixing the two documents within a section
        // would let lookups disagree with its list.
        merged.channels = old.channels;
        merged.channelCategories = old.channelCategories;
        merged.channelsByCategory = old.channelsByCategory;
        merged.channelsById = old.channelsById;
    }
    if (keepMovies) {
        merged.movies = old.movies;
        merged.movieCategories = old.movieCategories;
        merged.moviesByCategory = old.moviesByCategory;
        merged.moviesById = old.moviesById;
        merged.movieIdSet = old.movieIdSet;
    }
    if (keepSeries) {
        merged.series = old.series;
        merged.seriesCategories = old.seriesCategories;
        merged.seriesByCategory = old.seriesByCategory;
        merged.seriesById = old.seriesById;
        merged.seriesIdSet = old.seriesIdSet;
    }
    // Reached only when a section was kept. The fresh account details and detected guide address
    // win, and the old ones just fill gaps.
    if (!merged.xtreamAccountInfo) merged.xtreamAccountInfo = old.xtreamAccountInfo;
    if (!merged.detectedXmltvUrl) merged.detectedXmltvUrl = old.detectedXmltvUrl;
    return std::make_shared<const PlaylistDocument>(std::move(merged));
}

} // namespace nimbral
