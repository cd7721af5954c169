/*
 * Holds one episode and derives its display texts, thumbnail choice and playable channel from the
 * source's raw fields. Both public constructors end in the private one, which copies the short
 * texts together and takes over an optional record of rarely present fields. Labels join two
 * independent results: a code made from the season and episode numbers, and a subtitle won by
 * stripping the series name, code and separators from the title in that order. Thumbnails are
 * chosen by comparing normalised artwork keys instead of raw addresses.
 */
#include "domain/models/series_episode.h"

#include "core/regex/regex.h"
#include "core/text/bidi_isolate.h"
#include "core/text/text.h"
#include "core/text/text_block.h"
#include "core/uri/uri.h"
#include "domain/models/media_title_cleaner.h"
#include "domain/models/no_text.h"
#include "domain/models/synthetic_benchmark_domain.h"

#include <QStringList>
#include <QVarLengthArray>
#include <utility>

namespace nimbral {

namespace {

// The decimal form of the number, padded with a zero to two digits ("7" gives "07", "-5" stays).
void appendPadded(QVarLengthArray<char16_t, 48> &out, int64_t number) {
    char16_t digits[24];
    int count = 0;
    // Negating as unsigned gives the right magnitude even for the smallest int64_t, whose signed
    // negation would overflow.
    uint64_t rest = number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
    // Digits come out last one first (120 gives 0, 2, 1), so they are appended backwards below.
    // The loop runs at least once, so 0 still yields a digit and ends as "00".
    do {
        digits[count++] = static_cast<char16_t>(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (number < 0) digits[count++] = u'-';
    // The count includes the minus sign, which is why "-5" already has two characters and gets no
    // zero.
    if (count < 2) out.append(u'0');
    while (count > 0)
        out.append(digits[--count]);
}

// Codes repeat across every series of a catalogue, so equal codes share one text.
std::optional<QString> codePrefix(const std::optional<int64_t> &season, const std::optional<int64_t> &episode) {
    // Without an episode number a season alone gives no code. With both, season 1 and episode 2
    // give "S01E02"; without a season, episode 7 gives "Ep 07".
    if (!episode) return std::nullopt;
    QVarLengthArray<char16_t, 48> code;
    if (season) {
        code.append(u'S');
        appendPadded(code, *season);
        code.append(u'E');
    } else {
        code.append(u"Ep ", 3);
    }
    appendPadded(code, *episode);
    return text::sharedShortText(QStringView(code.constData(), code.size()));
}

QString trimmedCleanTitle(QStringView title) {
    return text::trim(MediaTitleCleaner::cleanDisplayTitle(title));
}

// The id, title and stream address in the result are views into fields, so fields must outlive it
// and those three must not be moved from. The other texts and the headers are moved out.
SeriesEpisode::Parts partsOf(SeriesEpisode::Fields &fields) {
    return SeriesEpisode::Parts{
        .id = fields.id,
        .seasonNumber = fields.seasonNumber,
        .episodeNumber = fields.episodeNumber,
        .title = fields.title,
        .streamUrl = fields.streamUrl,
        .posterUrl = std::move(fields.posterUrl),
        .containerExtension = std::move(fields.containerExtension),
        .httpHeaders =
            fields.httpHeaders.empty() ? nullptr : std::make_shared<const HttpHeaders>(std::move(fields.httpHeaders)),
    };
}

bool isPresentAndNotBlank(const std::optional<QString> &value) {
    return value && !text::isBlank(*value);
}

// The series name as written and as cleaned, each trimmed; the cleaned one only when it differs.
QStringList seriesNameCandidates(const QString &seriesName) {
    QStringList candidates{text::trim(seriesName)};
    const QString cleaned = trimmedCleanTitle(seriesName);
    if (cleaned != candidates.first()) candidates.append(cleaned);
    return candidates;
}

// b with a leading series name (optionally a year, then a separator) removed; none when b is nothing but
// the series name.
std::optional<QString> stripSeriesName(QString b, const QString &seriesName) {
    // The name as written is tried before its cleaned form. With the name "Dark", "Dark (2017) -
    // S01E02" leaves "S01E02", while "Darkness" stays whole because a separator or space must
    // follow the name.
    for (const QString &candidate : seriesNameCandidates(seriesName)) {
        if (candidate.isEmpty()) continue;
        // Built from data, so compiled per call.
        const Regex prefix(QStringLiteral("^") + Regex::escape(candidate) +
                               QStringLiteral("(?:\\s*(?:\\(\\d{4}\\)|\\[\\d{4}\\]|[-\u2013\u2014]\\s*\\d{4}))?"
                                              "(?:\\s*[-\u2013\u2014:|\u2022]\\s*|\\s+)"),
                           Regex::Flag::CaseInsensitive);
        const RegexMatch match = prefix.match(b);
        if (match.matched) return text::trim(QStringView(b).mid(match.end));
        if (text::equalsIgnoringCase(b, candidate)) return std::nullopt;
    }
    return b;
}

// The name after a season/episode code or a generic episode marker; b itself when there is neither.
QString stripEpisodeCode(QString b) {
    // Accepts "S01E02" or "1x02" forms, also after other words, but only when the code ends the
    // text or a separator follows it. "Dark - S01E02 - Secrets" captures "Secrets".
    NIMBRAL_FIXED_REGEX(seasonEpisodeCode,
                        "^(?:.+?\\s*[-\u2013\u2014:|\u2022]\\s*|.+?\\s+|\\s*)"
                        "(?:S0*\\d{1,2}\\s*E0*\\d{1,3}|\\d{1,2}x0*\\d{1,3})\\b"
                        "(?:\\s*[-\u2013\u2014:|\u2022]\\s*(.*))?$",
                        Regex::Flag::CaseInsensitive);
    // Covers wording such as "Season 1 - Episode 2: Secrets", which captures "Secrets", and a bare
    // "Ep. 7", which captures nothing.
    NIMBRAL_FIXED_REGEX(episodeMarker,
                        "^(?:Season\\s*0*\\d+\\s*[-\u2013\u2014:|\u2022]?\\s*)?(?:Episode|Ep\\.?|E)\\s*0*\\d+\\b"
                        "(?:\\s*[-\u2013\u2014:|\u2022]\\s*(.*))?$",
                        Regex::Flag::CaseInsensitive);
    if (const RegexMatch code = seasonEpisodeCode.match(b); code.matched) {
        // No captured group means the text ended with the code, so nothing of the episode's own
        // name remains.
        b = code.hasGroup(1) ? text::trim(code.group(1)) : QString();
    }
    // Runs on what the first pattern left: "S01E02 - Episode 2" becomes "Episode 2" there and is
    // emptied here.
    if (const RegexMatch marker = episodeMarker.match(b); marker.matched) {
        b = marker.hasGroup(1) ? text::trim(marker.group(1)) : QString();
    }
    return b;
}

QString stripSeparatorRuns(const QString &b) {
    NIMBRAL_FIXED_REGEX(leadingRun, "^[\\s\\-\u2013\u2014:|\u2022]+", Regex::Flag::None);
    NIMBRAL_FIXED_REGEX(trailingRun, "[\\s\\-\u2013\u2014:|\u2022]+$", Regex::Flag::None);
    QStringView rest(b);
    if (const RegexMatch lead = leadingRun.match(rest); lead.matched) rest = rest.mid(lead.end);
    // trail.start counts from the already shortened view, so it must be applied to rest and not to
    // b.
    if (const RegexMatch trail = trailingRun.match(rest); trail.matched) rest = rest.left(trail.start);
    return text::trim(rest);
}

} // namespace

// The two helpers may run in either order, because they move from different members of fields.
// Views made by partsOf stay valid, since fields lives until this constructor ends.
SeriesEpisode::SeriesEpisode(Fields fields) : SeriesEpisode(partsOf(fields), rareOf(fields)) {
    m_hasExplicitThumbnail = fields.hasExplicitThumbnail;
}

// Parts has no rare fields, so the record pointer stays null and their getters answer with empty
// values.
SeriesEpisode::SeriesEpisode(const Parts &parts) : SeriesEpisode(parts, {}) {}

// Null when the episode has none of the rare fields; else a new record the constructor takes over.
QExplicitlySharedDataPointer<SeriesEpisode::Rare> SeriesEpisode::rareOf(Fields &fields) {
    if (!fields.plot && !fields.durationLabel && !fields.durationSeconds && !fields.technicalSpecs) return {};
    QExplicitlySharedDataPointer<Rare> rare(new Rare);
    rare->plot = std::move(fields.plot);
    rare->durationLabel = std::move(fields.durationLabel);
    rare->durationSeconds = fields.durationSeconds;
    rare->technicalSpecs = std::move(fields.technicalSpecs);
    return rare;
}

SeriesEpisode::SeriesEpisode(const Parts &parts, QExplicitlySharedDataPointer<Rare> rare)
    : m_seasonNumber(parts.seasonNumber), m_episodeNumber(parts.episodeNumber), m_posterUrl(parts.posterUrl),
      m_containerExtension(parts.containerExtension), m_rare(std::move(rare)), m_httpHeaders(parts.httpHeaders) {
    // The episode's own texts go into one allocation.
    text::TextBlock texts;
    // All three texts are added before finish(), and each is read back by its index only
    // afterwards.
    const int id = texts.add(parts.id);
    const int title = texts.add(parts.title);
    const int streamUrl = texts.add(parts.streamUrl);
    texts.finish();
    m_id = texts.text(id);
    m_title = texts.text(title);
    m_streamUrl = texts.text(streamUrl);
}

const std::optional<QString> &SeriesEpisode::episodeCodePrefix() const {
    return m_episodeCodePrefix.get([this] { return codePrefix(m_seasonNumber, m_episodeNumber); });
}

const std::optional<QString> &SeriesEpisode::plot() const {
    return m_rare ? m_rare->plot : noText();
}

const std::optional<QString> &SeriesEpisode::durationLabel() const {
    return m_rare ? m_rare->durationLabel : noText();
}

// The static gives the returned reference something lasting to point to when there is no rare
// record.
const std::optional<int64_t> &SeriesEpisode::durationSeconds() const {
    static const std::optional<int64_t> none;
    return m_rare ? m_rare->durationSeconds : none;
}

const std::optional<MediaTechnicalSpecs> &SeriesEpisode::technicalSpecs() const {
    static const std::optional<MediaTechnicalSpecs> none;
    return m_rare ? m_rare->technicalSpecs : none;
}

const HttpHeaders &SeriesEpisode::httpHeaders() const {
    static const HttpHeaders none;
    return m_httpHeaders ? *m_httpHeaders : none;
}

// Each stage can end with none, so a caller can tell "no name of its own" from a usable subtitle.
// With a blank or absent series name the name stages are skipped, and the code and separator
// stages still run.
std::optional<QString> SeriesEpisode::cleanEpisodeSubtitle(const std::optional<QString> &seriesName) const {
    QString b = trimmedCleanTitle(m_title);
    if (b.isEmpty()) return std::nullopt;

    const bool hasSeriesName = isPresentAndNotBlank(seriesName);
    if (hasSeriesName) {
        std::optional<QString> rest = stripSeriesName(std::move(b), *seriesName);
        if (!rest) return std::nullopt;
        b = std::move(*rest);
    }
    b = stripSeparatorRuns(stripEpisodeCode(std::move(b)));
    if (b.isEmpty()) return std::nullopt;

    const QString s = trimmedCleanTitle(b);
    if (s.isEmpty()) return std::nullopt;
    const QString lowered = text::toLower(s);
    // Placeholder words from the source are not shown as an episode name.
    if (lowered == u"n/a" || lowered == u"unknown" || lowered == u"null") return std::nullopt;
    // The name can also stand after the code: "Dark - S01E02 - Dark" is reduced to "Dark", which
    // says nothing beyond the series.
    if (hasSeriesName) {
        for (const QString &candidate : seriesNameCandidates(*seriesName)) {
            if (text::equalsIgnoringCase(s, candidate)) return std::nullopt;
        }
    }
    // Catches codes that the pattern does not accept, such as "S100E02" with its three-digit
    // season, so that the label does not show the code twice.
    const std::optional<QString> &code = episodeCodePrefix();
    if (code && text::equalsIgnoringCase(s, *code)) return std::nullopt;
    return s;
}

QString SeriesEpisode::formatCleanDisplayLabel(const std::optional<QString> &seriesName) const {
    const std::optional<QString> subtitle = cleanEpisodeSubtitle(seriesName);
    const bool hasSubtitle = subtitle && !subtitle->isEmpty();
    const std::optional<QString> &code = episodeCodePrefix();
    if (code && hasSubtitle) return *code + QStringLiteral(" \u2022 ") + *subtitle;
    if (code) return *code;
    if (hasSubtitle) return *subtitle;
    // Reached with neither a code nor a subtitle, for example when an unnumbered episode is titled
    // just like its series.
    return MediaTitleCleaner::cleanDisplayTitle(m_title);
}

std::optional<QString> SeriesEpisode::normalizeArtworkAssetKey(const std::optional<QString> &url) {
    if (!url || text::isBlank(*url)) return std::nullopt;
    const QString u = text::trim(*url);
    const std::optional<Uri> parsed = Uri::parse(u);
    // Text that does not parse as an address still gets a key, so two equal ones can match.
    if (!parsed) return text::toLower(u);

    const Uri address = parsed->normalized();
    // The segment after /t/p/ is the image size, so "/t/p/w500/abc.jpg" and
    // "/t/p/original/abc.jpg" both give "tmdb:abc.jpg". The host is not looked at.
    NIMBRAL_FIXED_REGEX(tmdbImagePath, "/t/p/[^/]+/(.+)$", Regex::Flag::CaseInsensitive);
    if (const RegexMatch tmdb = tmdbImagePath.match(address.path()); tmdb.matched) {
        return QStringLiteral("tmdb:") + text::toLower(tmdb.group(1));
    }
    if (address.isAbsolute() && !address.host().isEmpty()) {
        return text::toLower(address.host()) + text::toLower(address.path());
    }
    return text::toLower(address.path());
}

bool SeriesEpisode::isSameArtworkAsset(const std::optional<QString> &a, const std::optional<QString> &b) {
    const std::optional<QString> keyA = normalizeArtworkAssetKey(a);
    const std::optional<QString> keyB = normalizeArtworkAssetKey(b);
    // Two missing addresses do not count as the same image, so both keys must exist before they
    // are compared.
    return keyA && keyB && *keyA == *keyB;
}

std::optional<QString> SeriesEpisode::resolveEpisodeThumbnailUrl(const std::optional<QString> &seasonCoverUrl,
                                                                 const std::optional<QString> &seriesPosterUrl) const {
    if (!m_posterUrl) return std::nullopt;
    const QString p = text::trim(*m_posterUrl);
    if (p.isEmpty()) return std::nullopt;
    if (text::containsIgnoringCase(p, kSyntheticBenchmarkPseudoDomain)) return std::nullopt;

    const std::optional<Uri> address = Uri::parse(p);
    // Relative paths and addresses without a host are refused, as they cannot be fetched on their
    // own.
    if (!address || !address->isAbsolute() || address->host().isEmpty()) return std::nullopt;
    if (address->scheme() != u"http" && address->scheme() != u"https") return std::nullopt;
    // An absent poster or cover has no key and matches nothing, so it does not rule the episode
    // image out.
    if (isSameArtworkAsset(p, seriesPosterUrl) || isSameArtworkAsset(p, seasonCoverUrl)) return std::nullopt;
    return p;
}

// The label is made without the series name, so it relies on the code pattern to drop words before
// the code: "Dark - S01E02 - Secrets" in "Dark" is named "Dark — S01E02 • Secrets". A missing
// episode number becomes channel number 0.
Channel SeriesEpisode::toPlayableChannel(const QString &seriesName) const {
    return Channel({
        .id = playableChannelId(),
        .number = m_episodeNumber.value_or(0),
        .name = text::isolateBidi(seriesName) + QStringLiteral(" \u2014 ") + formatCleanDisplayLabel(),
        .streamUrl = m_streamUrl,
        .group = QStringLiteral("Series \u2022 ") + text::isolateBidi(seriesName),
        .logoUrl = m_posterUrl,
        .httpHeaders = httpHeaders(),
    });
}

} // namespace nimbral
