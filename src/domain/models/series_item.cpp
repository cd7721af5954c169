/*
 * Stores one catalogue series compactly and works out its display and search values on demand. The
 * constructor puts the short texts into one allocation and creates the record of optional fields
 * only when at least one is given. Getters for those fields fall back to a shared empty value, and
 * derived() reads through them, so it works with or without that record.
 */
#include "domain/models/series_item.h"

#include "core/text/text.h"
#include "core/text/text_block.h"
#include "domain/models/no_text.h"
#include "domain/models/release_year.h"

#include <utility>

namespace nimbral {

namespace {

// One shared empty list stands in for null, which lets m3uEpisodes() dereference its pointer
// without a test.
const SeriesEpisodeListPtr &noEpisodes() {
    static const SeriesEpisodeListPtr empty = std::make_shared<const SeriesEpisodeList>();
    return empty;
}

} // namespace

SeriesItem::SeriesItem(Fields fields)
    : m_category(std::move(fields.category)), m_posterUrl(std::move(fields.posterUrl)),
      m_m3uEpisodes(fields.m3uEpisodes ? std::move(fields.m3uEpisodes) : noEpisodes()), m_number(fields.number),
      m_isXtream(fields.isXtream) {
    // The series' own texts go into one allocation.
    text::TextBlock texts;
    const int id = texts.add(fields.id);
    const int seriesId = texts.add(fields.seriesId);
    const int name = texts.add(fields.name);
    texts.finish();

    m_id = texts.text(id);
    m_seriesId = texts.text(seriesId);
    m_name = texts.text(name);

    // Presence is what counts here: a field given as an empty text still creates the record.
    if (fields.backdropUrl || fields.plot || fields.genre || fields.releaseDate || fields.rating) {
        // Filled through a mutable pointer first, because m_rare gives access to a const record
        // only.
        QExplicitlySharedDataPointer<Rare> rare(new Rare);
        rare->backdropUrl = std::move(fields.backdropUrl);
        rare->plot = std::move(fields.plot);
        rare->genre = std::move(fields.genre);
        rare->releaseDate = std::move(fields.releaseDate);
        rare->rating = std::move(fields.rating);
        m_rare = rare;
    }
}

// Computed at most from fields fixed in the constructor, so a late first read gives the same
// result as an early one.
const CatalogDisplayValues &SeriesItem::derived() const {
    return m_derived.get([this] {
        const std::optional<QString> &seriesGenre = genre();
        // A missing genre is passed as an empty text, keeping the search text at three parts.
        return CatalogDisplayValues::derive(m_name, {m_name, m_category, seriesGenre ? *seriesGenre : QString()},
                                            releaseDate(), rating());
    });
}

const std::optional<QString> &SeriesItem::backdropUrl() const {
    return m_rare ? m_rare->backdropUrl : noText();
}

const std::optional<QString> &SeriesItem::plot() const {
    return m_rare ? m_rare->plot : noText();
}

const std::optional<QString> &SeriesItem::genre() const {
    return m_rare ? m_rare->genre : noText();
}

const std::optional<QString> &SeriesItem::releaseDate() const {
    return m_rare ? m_rare->releaseDate : noText();
}

const std::optional<QString> &SeriesItem::rating() const {
    return m_rare ? m_rare->rating : noText();
}

// Goes through numericYear(), so the first call also works out the other derived values.
const std::optional<QString> &SeriesItem::displayYear() const {
    return releaseYearText(numericYear());
}

} // namespace nimbral
