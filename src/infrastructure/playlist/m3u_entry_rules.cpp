/*
 * Applies the rules that turn the lines of an M3U entry into metadata, a stream address and a
 * category. An #EXTINF line is split at its display-name comma and its attributes are sorted into
 * slots. The address line yields the URL, any headers after "|" and a lower-cased path, which
 * classification then weighs together with the name, type and group. The M3uEntryRules functions
 * work largely on views, so the line, the path buffer and the metadata must outlive their results;
 * the M3uParser functions at the end copy those views into strings of their own.
 */
#include "infrastructure/playlist/m3u_entry_rules.h"

#include "core/text/percent_codec.h"
#include "core/text/text.h"
#include "infrastructure/playlist/m3u_address_shape.h"
#include "infrastructure/playlist/m3u_attribute_scanner.h"
#include "infrastructure/playlist/m3u_season_episode_matcher.h"
#include "infrastructure/playlist/m3u_text_scan.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace nimbral {

namespace {

using m3u_scan::equalsAsciiIgnoringCase;
using m3u_scan::trimmedView;

// The #EXTINF attributes the rules read; every other key is skipped without a copy.
enum class Attribute {
    // The values index kAttributeKeys and ExtInfFields::values, so both enum and key table must
    // keep the same order.
    tvgName,
    tvgLogo,
    logo,
    groupTitle,
    group,
    tvgId,
    channelId,
    tvgType,
    type,
    tvgLanguage,
    language,
    tvgCountry,
    country,
    // Must stay last: its value doubles as the number of known keys.
    unknown,
};

constexpr std::size_t kKnownAttributeCount = static_cast<std::size_t>(Attribute::unknown);

// Written in lower case, which isKnownKey relies on: it folds only the key from the line, not
// these.
constexpr std::array<QStringView, kKnownAttributeCount> kAttributeKeys{
    u"tvg-name", u"tvg-logo", u"logo",         u"group-title", u"group",       u"tvg-id",  u"channel-id",
    u"tvg-type", u"type",     u"tvg-language", u"language",    u"tvg-country", u"country",
};

// The known keys by length: most keys of a line are known ones, and only those of the same length can match.
struct KeysByLength {
    // The row is the key length, 0 to 12, and -1 marks a free slot. Length 8 already fills its
    // four slots with tvg-name, tvg-logo, tvg-type and language, and tvg-language sets the longest
    // row at 12. A fifth key of one length or a longer key needs larger arrays.
    std::array<std::array<int8_t, 4>, 13> keys{};
    constexpr KeysByLength() {
        for (auto &candidates : keys)
            candidates.fill(-1);
        for (std::size_t i = 0; i < kKnownAttributeCount; ++i) {
            std::array<int8_t, 4> &candidates = keys[static_cast<std::size_t>(kAttributeKeys[i].size())];
            std::size_t free = 0;
            while (candidates[free] >= 0)
                ++free;
            candidates[free] = static_cast<int8_t>(i);
        }
    }
};
constexpr KeysByLength kKeysByLength{};

// Copying with memcpy allows any alignment; a cast to a uint64_t pointer would not.
uint64_t fourUnits(const char16_t *units) {
    uint64_t value;
    std::memcpy(&value, units, sizeof value);
    return value;
}

// A key (units of [A-Za-z0-9_-]) equal to a known key ignoring ASCII case, four units at a time: setting
// 0x20 lower-cases a letter and leaves digits and "-" as they are; "_" becomes a unit no known key has.
bool isKnownKey(QStringView key, QStringView lowerKey) {
    // Both keys must have the same size, at least four units, since the last comparison starts at
    // size - 4. KeysByLength and the length check in attributeOf guarantee this.
    const char16_t *units = key.utf16();
    const char16_t *known = lowerKey.utf16();
    const qsizetype size = key.size();
    constexpr uint64_t kLower = 0x0020002000200020ULL;
    // For "group-title", 11 units, this compares units 0 to 3 and 4 to 7; the final comparison
    // takes 7 to 10, so unit 7 is checked twice and nothing is read past the end.
    for (qsizetype i = 0; i + 4 <= size; i += 4) {
        if ((fourUnits(units + i) | kLower) != fourUnits(known + i)) return false;
    }
    // The last four units, overlapping what was compared when the size is no multiple of four.
    return (fourUnits(units + size - 4) | kLower) == fourUnits(known + size - 4);
}

Attribute attributeOf(QStringView key) {
    // Shorter keys would make isKnownKey read before the start, and longer ones have no row in the
    // table.
    if (key.size() < 4 || key.size() >= static_cast<qsizetype>(kKeysByLength.keys.size())) return Attribute::unknown;
    for (const int8_t candidate : kKeysByLength.keys[static_cast<std::size_t>(key.size())]) {
        // Slots fill from the front, so the first free one ends the candidates.
        if (candidate < 0) break;
        if (isKnownKey(key, kAttributeKeys[static_cast<std::size_t>(candidate)]))
            return static_cast<Attribute>(candidate);
    }
    return Attribute::unknown;
}

// The first comma outside double quotes, or -1 (also when an unclosed quote comes first): one pass in
// which each double quote opens or closes a quoted stretch, eight units compared at a time.
qsizetype displayNameComma(QStringView line) {
    const char16_t *units = line.utf16();
    const qsizetype size = line.size();
    bool quoted = false;
    qsizetype at = 0;
#ifdef __SSE2__
    const __m128i quote = _mm_set1_epi16(static_cast<short>(u'"'));
    const __m128i comma = _mm_set1_epi16(static_cast<short>(u','));
    for (; at + 8 <= size; at += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + at));
        // One bit a unit: the low byte's.
        auto hits = static_cast<unsigned>(
                        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(block, quote), _mm_cmpeq_epi16(block, comma)))) &
                    0x5555u;
        // Hits are taken from the lowest bit, thus in text order, which the quote toggling needs.
        // A comma in unit 3 sets bits 6 and 7; the mask keeps bit 6, and 6 >> 1 gives 3 again.
        // Clearing the lowest set bit moves on to the next hit.
        for (; hits != 0; hits &= hits - 1) {
            const qsizetype hit = at + (__builtin_ctz(hits) >> 1);
            if (units[hit] == u'"') {
                quoted = !quoted;
            } else if (!quoted) {
                return hit;
            }
        }
    }
#endif
    // Takes the units left over after the blocks, or the whole line without SSE2. The quote state
    // carries over, so a quoted stretch may cross from a block into this loop.
    for (; at < size; ++at) {
        if (units[at] == u'"') {
            quoted = !quoted;
        } else if (units[at] == u',' && !quoted) {
            return at;
        }
    }
    return -1;
}

// Trimmed, non-empty attribute values as views into the line; a later attribute replaces an earlier one.
struct ExtInfFields {
    QStringView displayName;
    // Indexed by Attribute; an empty view means the attribute was absent or blank.
    std::array<QStringView, kKnownAttributeCount> values{};

    QStringView operator[](Attribute attribute) const { return values[static_cast<std::size_t>(attribute)]; }
    // The preferred key wins wherever it stands in the line: logo="a" tvg-logo="b" gives "b" when
    // tvg-logo is preferred.
    QStringView first(Attribute preferred, Attribute fallback) const {
        return (*this)[preferred].isEmpty() ? (*this)[fallback] : (*this)[preferred];
    }
};

// The first comma outside double quotes splits attributes from the display name; single quotes do not
// protect a comma.
ExtInfFields scanExtInf(QStringView line) {
    ExtInfFields fields;
    // In tvg-name="A, B",News the comma after A is quoted, so the split falls before News. Without
    // a usable comma the whole line is read as attributes and the display name stays empty.
    const qsizetype split = displayNameComma(line);
    const QStringView attributes = split < 0 ? line : line.first(split);
    fields.displayName = split < 0 ? QStringView() : trimmedView(line.sliced(split + 1));
    // A leading "#EXTINF:-1" needs no stripping: neither "EXTINF" nor "-1" is followed by an
    // equals sign, so the scanner passes over both.
    M3uAttributeScanner::forEach(attributes, [&fields](QStringView key, QStringView rawValue) {
        const Attribute attribute = attributeOf(key);
        if (attribute == Attribute::unknown) return;
        const QStringView value = trimmedView(rawValue);
        // A blank value does not erase an earlier one: tvg-id="5" tvg-id="" keeps "5".
        if (!value.isEmpty()) fields.values[static_cast<std::size_t>(attribute)] = value;
    });
    return fields;
}

// Turns the empty view, which stands for "absent" among the views, into an empty optional for the
// parser's own types.
std::optional<QString> presentText(QStringView value) {
    if (value.isEmpty()) return std::nullopt;
    return value.toString();
}

QString placeholderName(QStringView prefix, int64_t number) {
    return prefix.toString() + QString::number(number);
}

// An address line without an #EXTINF line is named after the last segment of its path, if it has one.
std::optional<QString> nameFromAddress(QStringView address) {
    const std::optional<Uri> uri = Uri::parse(address);
    if (uri) {
        const QStringList segments = uri->pathSegments();
        if (!segments.isEmpty() && !segments.last().isEmpty()) return segments.last();
    }
    return std::nullopt;
}

// Keeps stray text from becoming an address: "channel1" holds none of these marks, so it is not
// joined to the base and is later dropped for its missing scheme. The test is case-sensitive.
bool mayResolveAgainstBase(QStringView address) {
    return address.contains(u".m3u8") || address.contains(u".ts") || address.contains(u'/');
}

// Compares case-sensitively, so the caller lower-cases the text first; equalsAny ignores ASCII
// case itself.
bool containsAny(QStringView text, std::initializer_list<QStringView> needles) {
    for (const QStringView needle : needles) {
        if (text.contains(needle)) return true;
    }
    return false;
}

bool equalsAny(QStringView text, std::initializer_list<QStringView> values) {
    for (const QStringView value : values) {
        if (equalsAsciiIgnoringCase(text, value)) return true;
    }
    return false;
}

// Which of "/series/", "/movie/", "/movies/", "/vod/" and "/live/" the path contains. Each is a whole
// segment between two slashes, so one walk over the slashes finds them all.
struct PathSigns {
    bool series = false;
    bool movie = false;
    bool live = false;
};

// The sizes are compared first, since std::equal takes its length from the segment alone and could
// otherwise read past the name.
bool isSegment(QStringView segment, QStringView name) {
    return segment.size() == name.size() && std::equal(segment.utf16(), segment.utf16() + segment.size(), name.utf16());
}

// Expects a path already in lower case. In "/live/movie/1.ts" the segments "live" and "movie" are
// both found; in "/movie" nothing is, because no slash closes the segment.
PathSigns pathSignsOf(QStringView lowerPath) {
    PathSigns signs;
    qsizetype slash = -1;
    for (qsizetype next = 0; next < lowerPath.size(); ++next) {
        if (lowerPath[next] != u'/') continue;
        if (slash < 0) {
            slash = next;
            continue;
        }
        const QStringView segment = lowerPath.sliced(slash + 1, next - slash - 1);
        // Only segments of three to six units can be one of them.
        if (segment.size() >= 3 && segment.size() <= 6) {
            if (isSegment(segment, u"series")) {
                signs.series = true;
            } else if (isSegment(segment, u"movie") || isSegment(segment, u"movies") || isSegment(segment, u"vod")) {
                signs.movie = true;
            } else if (isSegment(segment, u"live")) {
                signs.live = true;
            }
        }
        // The closing slash also opens the next segment, so neighbouring segments are both tested.
        slash = next;
    }
    return signs;
}

// The units must be ASCII digits, as nothing here checks them. Leading zeros vanish: "05" gives 5.
std::optional<int64_t> episodeNumberOf(QStringView digits) {
    if (digits.isEmpty()) return std::nullopt;
    int64_t value = 0;
    for (const QChar digit : digits)
        value = value * 10 + (digit.unicode() - '0');
    return value;
}

// The fallback groups live as long as the program, so verdicts may point into them.
const QString &seriesFallbackGroup() {
    static const QString group = QStringLiteral("Series");
    return group;
}
const QString &movieFallbackGroup() {
    static const QString group = QStringLiteral("Movies (VOD)");
    return group;
}
const QString &unclassifiedGroup() {
    static const QString group = QStringLiteral("Unclassified (Fallback)");
    return group;
}

// Fills MetadataView by position, so the order must follow its fields. The views point into the
// metadata passed in, which must outlive the result; the owned name stays empty because the name
// is already stored there.
M3uEntryRules::MetadataView viewOf(const M3uParser::ExtInfMetadata &metadata) {
    const auto view = [](const std::optional<QString> &value) { return value ? trimmedView(*value) : QStringView(); };
    return {metadata.name,          QString(),
            view(metadata.tvgName), view(metadata.logoUrl),
            view(metadata.group),   view(metadata.tvgId),
            view(metadata.type),    view(metadata.language),
            view(metadata.country)};
}

} // namespace

M3uEntryRules::BaseAddress::BaseAddress(std::optional<QStringView> baseUrl) {
    // An absent and an empty base both count as not given.
    if (!baseUrl || baseUrl->isEmpty()) return;
    m_given = true;
    m_uri = Uri::parse(*baseUrl);
    // Relative addresses are resolved only against an absolute base with a host. With any other
    // base they stay relative, and readAddress then rejects them for lacking a scheme.
    m_usable = m_uri && m_uri->isAbsolute() && !m_uri->host().isEmpty();
}

// Depends on the group text alone, so one result holds for every entry with the same group.
M3uEntryRules::GroupSigns M3uEntryRules::groupSigns(QStringView group) {
    const QString g = text::toLower(group);
    GroupSigns signs;
    signs.series = containsAny(g, {u"series", u"tv show", u"tv-show", u"مسلسلات", u"séries"});
    // A live or channel word overrules a movie word: "VOD Channels" is no movie group. Series
    // words have no such veto.
    signs.movie = containsAny(g, {u"movie", u"vod", u"films", u"أفلام"}) && !containsAny(g, {u"live", u"channel"});
    return signs;
}

M3uEntryRules::MetadataView M3uEntryRules::readMetadata(std::optional<QStringView> line,
                                                        std::optional<QStringView> pendingGroup,
                                                        int64_t placeholderNumber, QStringView address) {
    MetadataView metadata;
    // The group announced before the entry is only a fallback; a group attribute on the #EXTINF
    // line replaces it.
    const QStringView pending = pendingGroup ? trimmedView(*pendingGroup) : QStringView();
    if (!line) {
        std::optional<QString> segment = nameFromAddress(address);
        // Records that the name comes from the placeholder number rather than from the playlist's
        // text.
        metadata.namedByPosition = !segment;
        metadata.ownedName = segment ? std::move(*segment) : placeholderName(u"Stream ", placeholderNumber);
        // The name is a view into ownedName, so ownedName has to be set first and left unchanged
        // afterwards.
        metadata.name = metadata.ownedName;
        metadata.group = pending;
        return metadata;
    }
    const ExtInfFields fields = scanExtInf(*line);
    metadata.tvgName = fields[Attribute::tvgName];
    // The display name goes before tvg-name, and only when both are empty does the entry get a
    // numbered name such as "Channel 7".
    if (!fields.displayName.isEmpty()) {
        metadata.name = fields.displayName;
    } else if (!metadata.tvgName.isEmpty()) {
        metadata.name = metadata.tvgName;
    } else {
        metadata.ownedName = placeholderName(u"Channel ", placeholderNumber);
        metadata.name = metadata.ownedName;
        metadata.namedByPosition = true;
    }
    metadata.logo = fields.first(Attribute::tvgLogo, Attribute::logo);
    const QStringView groupValue = fields.first(Attribute::groupTitle, Attribute::group);
    metadata.group = groupValue.isEmpty() ? pending : groupValue;
    metadata.tvgId = fields.first(Attribute::tvgId, Attribute::channelId);
    metadata.type = fields.first(Attribute::tvgType, Attribute::type);
    metadata.language = fields.first(Attribute::tvgLanguage, Attribute::language);
    metadata.country = fields.first(Attribute::tvgCountry, Attribute::country);
    return metadata;
}

std::optional<QString> M3uEntryRules::normalizeLogo(QStringView value) {
    return presentText(logoView(value));
}

// Returns a view into the argument, or an empty one when the logo is blank or is no http or https
// address with a host. A relative logo is dropped, not resolved.
QStringView M3uEntryRules::logoView(QStringView value) {
    const QStringView trimmed = trimmedView(value);
    if (trimmed.isEmpty()) return {};
    const std::optional<M3uAddressShape> shape = M3uAddressShape::scan(trimmed);
    if (!shape || !shape->hasSchemeAndHost() || !shape->isWebScheme()) return {};
    return trimmed;
}

std::optional<M3uEntryRules::Address> M3uEntryRules::readAddress(QStringView line, const BaseAddress &base,
                                                                 QString &lowerPath) {
    // Everything after the first bar is header text. It is cut off before the scan so that it
    // cannot end up in the path or the query.
    const qsizetype bar = m3u_scan::indexOfAscii(line, u'|');
    const QStringView address = trimmedView(bar < 0 ? line : line.first(bar));
    if (address.isEmpty()) return std::nullopt;

    Address result;
    result.url = address;
    std::optional<M3uAddressShape> shape = M3uAddressShape::scan(address);
    // Bytes that were no UTF-8 decode to U+FFFD. Lost from the scheme, host or path, they leave an address that
    // cannot reach its resource, and relative lines that lost bytes are what a body of random bytes leaves once
    // its lines with control characters are gone. A full address that lost them only in its query or fragment
    // may still play: the fragment is never sent, and the server may ignore the query.
    if (address.contains(QChar::ReplacementCharacter) &&
        (!shape || !shape->hasScheme() || shape->beforeQuery().contains(QChar::ReplacementCharacter)))
        return std::nullopt;
    // Only an address that scans and has no scheme is resolved; one with a scheme is taken as it
    // stands, whatever the base.
    if (shape && !shape->hasScheme() && base.isGiven() && mayResolveAgainstBase(address)) {
        if (const Uri *baseUri = base.usable()) {
            if (const std::optional<Uri> target = baseUri->resolved(address)) {
                result.resolved = target->toString();
                // The URL now views the string kept in the same result; a view of the temporary
                // from toString() would dangle.
                result.url = result.resolved;
                // The old shape still describes the relative text, so the checks and the path
                // below need a fresh scan.
                shape = M3uAddressShape::scan(result.url);
            }
        }
    }
    // The last gate, for resolved and full addresses alike: a host and one of the stream schemes
    // are required.
    if (!shape || !shape->hasSchemeAndHost() || !shape->isStreamScheme()) return std::nullopt;
    // Written only once the address is accepted; after a rejection the buffer may still hold the
    // path of an earlier entry.
    shape->lowerEncodedPath(lowerPath);
    // Any further bars stay inside the suffix, and a bar at the very end leaves it empty.
    if (bar >= 0 && bar + 1 < line.size()) result.suffix = line.sliced(bar + 1);
    return result;
}

std::optional<M3uParser::ParsedStreamUrl> M3uEntryRules::readAddressLine(QStringView line, const HttpHeaders &pending,
                                                                         const BaseAddress &base, QString &lowerPath) {
    std::optional<Address> address = readAddress(line, base, lowerPath);
    if (!address) return std::nullopt;
    // A null resolved string means the address was used as written, so the view into the line is
    // copied instead.
    M3uParser::ParsedStreamUrl parsed{address->resolved.isNull() ? address->url.toString() : address->resolved,
                                      pending};
    // The headers start as a copy of the pending ones, so a header in the address line replaces a
    // pending one of the same name.
    if (!address->suffix.isEmpty()) readPipeHeaders(address->suffix, parsed.headers);
    return parsed;
}

// name=value pieces after the first "|", joined by "&". A value that does not percent-decode stays as
// written: one odd header must not cost the entry, let alone the playlist.
void M3uEntryRules::readPipeHeaders(QStringView suffix, HttpHeaders &headers) {
    qsizetype start = 0;
    // The start may equal the size: after a trailing "&" one empty piece is read and skipped, and
    // the next start lies past the end.
    while (start <= suffix.size()) {
        qsizetype end = suffix.indexOf(u'&', start);
        if (end < 0) end = suffix.size();
        const QStringView piece = suffix.sliced(start, end - start);
        start = end + 1;
        const qsizetype equals = piece.indexOf(u'=');
        // Skips pieces without an equals sign or with nothing before it. Only the first one
        // splits, so "Cookie=a=b" gives the value "a=b".
        if (equals <= 0) continue;
        const QStringView name = trimmedView(piece.first(equals));
        const QStringView rawValue = trimmedView(piece.sliced(equals + 1));
        if (name.isEmpty() || rawValue.isEmpty()) continue;
        std::optional<QString> value = text::percentDecodeStrict(rawValue);
        if (!value) value = rawValue.toString();
        if (value->isEmpty()) continue;
        headers.insertOrAssign(name.toString(), std::move(*value));
    }
}

// Tests run in a fixed order, series, movie, live TV, then unclassified, and the first that holds
// decides. The signs must be those of metadata.group. The verdict holds views into the metadata
// and the path, so both must outlive it.
M3uEntryRules::Verdict M3uEntryRules::classify(const MetadataView &metadata, QStringView lowerPath, GroupSigns signs) {
    Verdict verdict;
    verdict.extension = extensionOf(lowerPath);
    const QStringView name = trimmedView(metadata.name);
    const QStringView type = metadata.type;
    const PathSigns path = pathSignsOf(lowerPath);

    const std::optional<M3uSeasonEpisodeMatcher::Match> code = M3uSeasonEpisodeMatcher::match(name);
    // One sign is enough, so an entry under "/movie/" whose name carries an episode code is still
    // a series.
    const bool isSeries = code || path.series || equalsAny(type, {u"series", u"tvshows", u"tv_shows"}) || signs.series;
    if (isSeries) {
        verdict.kind = M3uParser::EntryKind::series;
        verdict.group = metadata.group.isEmpty() ? QStringView(seriesFallbackGroup()) : metadata.group;
        if (!code) {
            // Without a code there is nothing to split: the whole name serves as both titles and
            // the numbers stay unset.
            verdict.seriesTitle = name;
            verdict.episodeTitle = name;
            return verdict;
        }
        const QStringView title = trimmedView(M3uSeasonEpisodeMatcher::removeTrailingSeparators(code->before));
        const QStringView rest = trimmedView(M3uSeasonEpisodeMatcher::removeLeadingSeparators(code->after));
        // A name that starts with its code leaves no title, so the group, never empty at this
        // point, stands in for it.
        verdict.seriesTitle = title.isEmpty() ? verdict.group : title;
        verdict.seasonNumber = episodeNumberOf(code->season);
        verdict.episodeNumber = episodeNumberOf(code->episode);
        // With nothing after the code the full name becomes the episode title, code included.
        verdict.episodeTitle = rest.isEmpty() ? name : rest;
        return verdict;
    }

    const QStringView extension = verdict.extension;
    // The file extension is the weakest sign and counts only without a tvg-id and outside
    // "/live/". "/files/a.mkv" is a movie on its own, but with a tvg-id and the group "News" it
    // becomes live TV. The other signs are not held back by either condition.
    const bool isMovie =
        path.movie || equalsAny(type, {u"movie", u"movies", u"vod"}) || signs.movie ||
        (equalsAny(extension, {u"mp4", u"mkv", u"avi", u"mov", u"m4v"}) && metadata.tvgId.isEmpty() && !path.live);
    if (isMovie) {
        verdict.kind = M3uParser::EntryKind::movie;
        verdict.group = metadata.group.isEmpty() ? QStringView(movieFallbackGroup()) : metadata.group;
    } else if (!metadata.group.isEmpty()) {
        // Live TV has no positive test: it is whatever has a group and showed no series or movie
        // sign.
        verdict.kind = M3uParser::EntryKind::liveTv;
        verdict.group = metadata.group;
    } else {
        verdict.kind = M3uParser::EntryKind::unclassifiedFallback;
        verdict.group = unclassifiedGroup();
    }
    return verdict;
}

// Looks from the last dot on and expects lower case: "/a/b.ts" gives "ts", and a path that ends in
// a dot gives nothing.
QStringView M3uEntryRules::extensionOf(QStringView lowerCasePath) {
    qsizetype dot = lowerCasePath.size() - 1;
    while (dot >= 0 && lowerCasePath[dot] != u'.')
        --dot;
    if (dot < 0 || dot == lowerCasePath.size() - 1) return {};
    const QStringView extension = lowerCasePath.sliced(dot + 1);
    // The length and character checks also reject a dot in a folder name: in "/v1.2/abc" the text
    // after the dot is "2/abc", and its slash fails.
    if (extension.size() > 5) return {};
    for (const QChar unit : extension) {
        const char16_t c = unit.unicode();
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return {};
    }
    return extension;
}

// The rule functions as the parser's interface names them.

M3uParser::ExtInfMetadata M3uParser::_parseExtInfMetadata(std::optional<QStringView> line,
                                                          std::optional<QStringView> pendingGroup,
                                                          int64_t placeholderNumber, QStringView address) {
    // Must stay alive until the copies below are made, since the view may own the name it refers
    // to.
    const M3uEntryRules::MetadataView view =
        M3uEntryRules::readMetadata(line, pendingGroup, placeholderNumber, address);
    ExtInfMetadata metadata;
    metadata.name = view.name.toString();
    metadata.group = presentText(view.group);
    // The view carries the logo as written; the web address rule is applied only here.
    metadata.logoUrl = M3uEntryRules::normalizeLogo(view.logo);
    metadata.tvgId = presentText(view.tvgId);
    metadata.tvgName = presentText(view.tvgName);
    metadata.type = presentText(view.type);
    metadata.language = presentText(view.language);
    metadata.country = presentText(view.country);
    return metadata;
}

std::optional<QString> M3uParser::_normalizeLogoUrl(std::optional<QStringView> value) {
    return value ? M3uEntryRules::normalizeLogo(*value) : std::nullopt;
}

std::optional<M3uParser::ParsedStreamUrl>
M3uParser::_extractUrlAndPipeHeaders(QStringView line, const HttpHeaders &pending, std::optional<QStringView> baseUrl) {
    // Needed by the call but dropped afterwards, as this interface does not report the path.
    QString lowerPath;
    return M3uEntryRules::readAddressLine(line, pending, M3uEntryRules::BaseAddress(baseUrl), lowerPath);
}

// The first acceptable address in line order wins, whichever of the three keys carries it. A key
// whose pieces all fail does not end the search.
std::optional<QString> M3uParser::_extractXmltvUrlFromHeaderLine(QStringView line) {
    std::optional<QString> found;
    M3uAttributeScanner::forEach(line, [&found](QStringView key, QStringView rawValue) {
        // The scanner cannot be stopped from the callback, so later attributes are ignored
        // instead.
        if (found) return;
        if (!equalsAny(key, {u"url-tvg", u"x-tvg-url", u"tvg-url"})) return;
        const QStringView value = trimmedView(rawValue);
        if (value.isEmpty()) return;
        // One quoted value may list several addresses between commas; pieces that are blank or no
        // web address are passed over.
        for (const QStringView rawPiece : value.tokenize(u',')) {
            const QStringView piece = trimmedView(rawPiece);
            if (piece.isEmpty()) continue;
            const std::optional<M3uAddressShape> shape = M3uAddressShape::scan(piece);
            if (shape && shape->hasSchemeAndHost() && shape->isWebScheme()) {
                found = piece.toString();
                return;
            }
        }
    });
    return found;
}

M3uParser::Classification M3uParser::_classifyEntry(const ExtInfMetadata &metadata, QStringView address) {
    QString lowerPath;
    // An address that does not scan leaves the path empty, so the name, type and group alone
    // decide.
    if (const std::optional<M3uAddressShape> shape = M3uAddressShape::scan(address)) shape->lowerEncodedPath(lowerPath);
    const M3uEntryRules::MetadataView view = viewOf(metadata);
    const M3uEntryRules::Verdict verdict =
        M3uEntryRules::classify(view, lowerPath, M3uEntryRules::groupSigns(view.group));
    Classification classification;
    classification.kind = verdict.kind;
    classification.group = verdict.group.toString();
    // classify fills the titles and numbers only for a series; for other kinds they keep their
    // defaults.
    if (verdict.kind == EntryKind::series) {
        classification.seriesTitle = verdict.seriesTitle.toString();
        classification.episodeTitle = verdict.episodeTitle.toString();
        classification.seasonNumber = verdict.seasonNumber;
        classification.episodeNumber = verdict.episodeNumber;
    }
    // Set for every kind, not only for movies, and absent when the path has no acceptable
    // extension.
    classification.containerExtension = presentText(verdict.extension);
    return classification;
}

std::optional<QString> M3uParser::_extractExtension(QStringView lowerCasePath) {
    return presentText(M3uEntryRules::extensionOf(lowerCasePath));
}

} // namespace nimbral
