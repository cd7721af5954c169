/*
 * Builds one movie record and answers the reads that take more than a plain field. Both public
 * constructors end in the private one, which packs the movie's own texts into one block and takes
 * over an optional side record of seldom present fields. Getters for those fields fall back to
 * noText() when there is no side record. The lazily derived values draw on name, category, release
 * year and rating.
 */
#include "domain/models/vod_item.h"

#include "core/text/bidi_isolate.h"
#include "core/text/text.h"
#include "core/text/text_block.h"
#include "domain/models/no_text.h"
#include "domain/models/release_year.h"

#include <utility>

namespace nimbral {

namespace {

// The views in the result point into `fields`, which must outlive it. An empty header map becomes
// null, which httpHeaders() reads back as none.
VodItem::Parts partsOf(VodItem::Fields &fields) {
    return VodItem::Parts{
        .id = fields.id,
        .number = fields.number,
        .name = fields.name,
        .streamUrl = fields.streamUrl,
        .category = std::move(fields.category),
        .posterUrl = text::optionalView(fields.posterUrl),
        .containerExtension = std::move(fields.containerExtension),
        .isXtream = fields.isXtream,
        .httpHeaders =
            fields.httpHeaders.empty() ? nullptr : std::make_shared<const HttpHeaders>(std::move(fields.httpHeaders)),
    };
}

} // namespace

// The two helpers move out of different members, so it does not matter which argument is evaluated
// first. The by-value parameter lives until the delegated constructor returns, which keeps the
// views valid.
VodItem::VodItem(Fields fields) : VodItem(partsOf(fields), rareOf(fields)) {}

VodItem::VodItem(const Parts &parts) : VodItem(parts, {}) {}

// Null when the movie has none of the rare fields; else a new record the constructor takes over.
QExplicitlySharedDataPointer<VodItem::Rare> VodItem::rareOf(Fields &fields) {
    // Presence counts, not content: a plot that is present but empty still makes a record.
    if (!fields.vodStreamId && !fields.backdropUrl && !fields.rating && !fields.releaseYear && !fields.plot &&
        !fields.durationLabel && !fields.genre)
        return {};
    QExplicitlySharedDataPointer<Rare> rare(new Rare);
    rare->vodStreamId = std::move(fields.vodStreamId);
    rare->backdropUrl = std::move(fields.backdropUrl);
    rare->rating = std::move(fields.rating);
    rare->releaseYear = std::move(fields.releaseYear);
    rare->plot = std::move(fields.plot);
    rare->durationLabel = std::move(fields.durationLabel);
    rare->genre = std::move(fields.genre);
    return rare;
}

VodItem::VodItem(const Parts &parts, QExplicitlySharedDataPointer<Rare> rare)
    : m_category(parts.category), m_containerExtension(parts.containerExtension), m_rare(std::move(rare)),
      m_httpHeaders(parts.httpHeaders), m_number(parts.number), m_isXtream(parts.isXtream) {
    // Every text of the movie that is its own goes into one allocation.
    text::TextBlock texts;
    // add() gives an index that is exchanged for a string after finish(), so all additions come
    // first.
    const int id = texts.add(parts.id);
    const int name = texts.add(parts.name);
    const int streamUrl = texts.add(parts.streamUrl);
    // -1 marks a missing poster, so m_posterUrl stays unset instead of holding an empty string.
    const int posterUrl = parts.posterUrl ? texts.add(*parts.posterUrl) : -1;
    texts.finish();

    m_id = texts.text(id);
    m_name = texts.text(name);
    m_streamUrl = texts.text(streamUrl);
    if (posterUrl >= 0) m_posterUrl = texts.text(posterUrl);
}

const CatalogDisplayValues &VodItem::derived() const {
    // Read stored fields here, not getters such as numericYear(), which would enter m_derived
    // again while it is being filled.
    return m_derived.get([this] {
        return CatalogDisplayValues::derive(m_name, {m_name, m_category}, releaseYear(), rating());
    });
}

const std::optional<QString> &VodItem::vodStreamId() const {
    return m_rare ? m_rare->vodStreamId : noText();
}

const std::optional<QString> &VodItem::backdropUrl() const {
    return m_rare ? m_rare->backdropUrl : noText();
}

const std::optional<QString> &VodItem::rating() const {
    return m_rare ? m_rare->rating : noText();
}

const std::optional<QString> &VodItem::releaseYear() const {
    return m_rare ? m_rare->releaseYear : noText();
}

const std::optional<QString> &VodItem::plot() const {
    return m_rare ? m_rare->plot : noText();
}

const std::optional<QString> &VodItem::durationLabel() const {
    return m_rare ? m_rare->durationLabel : noText();
}

const std::optional<QString> &VodItem::genre() const {
    return m_rare ? m_rare->genre : noText();
}

const std::optional<QString> &VodItem::displayYear() const {
    // Kept as a reference because it may be returned as one; a local copy would dangle.
    const std::optional<QString> &given = releaseYear();
    // numericYear() runs just for the fallback, so "2019-05-01" comes back whole without deriving
    // anything.
    return given && !text::isBlank(*given) ? given : releaseYearText(numericYear());
}

const HttpHeaders &VodItem::httpHeaders() const {
    static const HttpHeaders none;
    return m_httpHeaders ? *m_httpHeaders : none;
}

Channel VodItem::toPlayableChannel() const {
    return Channel({
        .id = playableChannelId(),
        .number = m_number,
        .name = m_name,
        .streamUrl = m_streamUrl,
        .group = QStringLiteral("Movies \u2022 ") + text::isolateBidi(m_category),
        .logoUrl = m_posterUrl,
        .httpHeaders = httpHeaders(),
    });
}

} // namespace nimbral
