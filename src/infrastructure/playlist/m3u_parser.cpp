#include "infrastructure/playlist/m3u_parser.h"

#include "core/async/worker.h"
#include "core/security/url_sanitizer.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "infrastructure/playlist/m3u_entry_rules.h"
#include "infrastructure/playlist/m3u_parse_tables.h"
#include "infrastructure/playlist/m3u_text_scan.h"
#include "infrastructure/playlist/playlist_text_decoder.h"
#include "infrastructure/playlist/stable_content_hash.h"

#include <QElapsedTimer>
#include <QSysInfo>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace nimbral {

namespace {

using m3u_scan::trimmedView;

constexpr qsizetype kSniffLength = 600;
constexpr qsizetype kDirectiveHeadLength = 24;

const QString kHlsWarning = QStringLiteral("Input contains HLS media manifest tags (#EXT-X-*). If this is a single "
                                           "live stream URL, you can also open it via Direct Stream.");

// Rejects pages and JSON replies by their first characters; `head` starts at the first non-blank unit.
void rejectNonPlaylistHead(QStringView head) {
    const QString w = text::toLower(head.first(std::min(head.size(), kSniffLength)));
    const bool looksLikeMarkup = w.startsWith(u"<!doctype html") || w.startsWith(u"<html") || w.startsWith(u"<head") ||
                                 w.startsWith(u"<body") || w.startsWith(u"<?xml") || w.contains(u"<title>404") ||
                                 w.contains(u"<title>403");
    // A playlist may name its CDN; only a page without any playlist tag is a challenge page.
    const bool isChallengePage = w.contains(u"cloudflare") && !w.contains(u"#extm3u") && !w.contains(u"#extinf");
    if (looksLikeMarkup || isChallengePage) throw M3uParseException(M3uParseException::Kind::htmlPage);
    if ((w.startsWith(u'{') || w.startsWith(u'[')) && !w.contains(u"#ext"))
        throw M3uParseException(M3uParseException::Kind::jsonData);
}

enum class Directive { header, extInf, extGrp, vlcOption, hlsTag, other };

struct DirectiveTag {
    QStringView tag;
    Directive directive;
};

constexpr DirectiveTag kDirectiveTags[] = {
    {u"#EXTM3U", Directive::header},           {u"#EXTINF:", Directive::extInf},
    {u"#EXTGRP:", Directive::extGrp},          {u"#EXTVLCOPT:", Directive::vlcOption},
    {u"#EXT-X-STREAM-INF", Directive::hlsTag}, {u"#EXT-X-TARGETDURATION", Directive::hlsTag},
};

// Only the first 24 units decide, upper-cased without a locale. Their ASCII beginning is compared unit by
// unit; full case mapping (where "ı" upper-cases to "I") is needed only when a tag reaches past it.
Directive directiveOf(QStringView line) {
    // Nearly every directive line is an #EXTINF line: its eight units are settled four at a time, setting
    // 0x20 on the letters only (the units that turns into a lower-case letter are that letter's two cases).
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian && line.size() >= 8) {
        uint64_t first = 0;
        uint64_t second = 0;
        std::memcpy(&first, line.utf16(), sizeof first);
        std::memcpy(&second, line.utf16() + 4, sizeof second);
        constexpr uint64_t kHashExt = 0x0074'0078'0065'0023ULL;  // "#ext"
        constexpr uint64_t kInfColon = 0x003A'0066'006E'0069ULL; // "inf:"
        if ((first | 0x0020'0020'0020'0000ULL) == kHashExt && (second | 0x0000'0020'0020'0020ULL) == kInfColon)
            return Directive::extInf;
    }
    const QStringView head = line.first(std::min(line.size(), kDirectiveHeadLength));
    qsizetype asciiLength = 0;
    while (asciiLength < head.size() && head[asciiLength].unicode() < 0x80)
        ++asciiLength;
    std::optional<QString> upper;
    for (const DirectiveTag &entry : kDirectiveTags) {
        const qsizetype compared = std::min(entry.tag.size(), asciiLength);
        bool same = true;
        for (qsizetype i = 0; same && i < compared; ++i)
            same = m3u_scan::asciiUpper(head[i].unicode()) == entry.tag[i].unicode();
        if (!same) continue;
        if (compared == entry.tag.size()) return entry.directive;
        if (asciiLength == head.size()) continue; // the line is shorter than the tag
        if (!upper) upper = text::toUpper(head);
        if (upper->startsWith(entry.tag)) return entry.directive;
    }
    return Directive::other;
}

// The text after a directive tag. Full case mapping could in principle match a tag on a shorter line.
QStringView restAfter(QStringView line, qsizetype tagLength) {
    return line.size() > tagLength ? line.sliced(tagLength) : QStringView();
}

struct SeriesBuilder {
    QString title;
    QString group;
    std::optional<QString> posterUrl;
    std::size_t episodeCount = 0;
};

// One distinct group text with what it says about its entries and where its lists are.
struct GroupSlot {
    M3uEntryRules::GroupSigns signs;
    std::ptrdiff_t channelList = -1;
    std::ptrdiff_t movieList = -1;
};

template <typename Ptr> using GroupedLists = std::vector<std::pair<QString, std::vector<Ptr>>>;

// Sorts the section's items into per-group lists, in order of each group's first item. Counting first
// gives every list its exact size.
template <typename Ptr>
GroupedLists<Ptr> groupItems(const std::vector<Ptr> &items, const std::vector<uint32_t> &groupOfItem,
                             FirstSeenTable<GroupSlot> &groups, std::ptrdiff_t GroupSlot::*listOfGroup) {
    GroupedLists<Ptr> lists;
    std::vector<std::size_t> counts;
    for (const uint32_t group : groupOfItem) {
        std::ptrdiff_t &list = groups.at(group).*listOfGroup;
        if (list < 0) {
            list = static_cast<std::ptrdiff_t>(lists.size());
            lists.emplace_back(groups.keyAt(group), std::vector<Ptr>());
            counts.push_back(0);
        }
        ++counts[static_cast<std::size_t>(list)];
    }
    for (std::size_t i = 0; i < lists.size(); ++i)
        lists[i].second.reserve(counts[i]);
    for (std::size_t i = 0; i < items.size(); ++i)
        lists[static_cast<std::size_t>(groups.at(groupOfItem[i]).*listOfGroup)].second.push_back(items[i]);
    return lists;
}

PlaylistCategoryPtr category(QString id, QString name, std::size_t count, bool isVirtual) {
    return std::make_shared<const PlaylistCategory>(PlaylistCategory::Fields{
        .id = std::move(id),
        .name = std::move(name),
        .itemCount = static_cast<int64_t>(count),
        .isVirtual = isVirtual,
    });
}

// The "__all__" entry, then (for the live section) "__favorites__", then one category per group in
// order of first appearance; the per-group lists are frozen into the document's map on the way.
template <typename Ptr, typename Map>
PlaylistCategoryListPtr buildSection(const QString &allName, std::size_t total, bool withFavorites,
                                     GroupedLists<Ptr> &lists, std::shared_ptr<const Map> &byCategory) {
    auto categories = std::make_shared<PlaylistCategoryList>();
    categories->reserve(lists.size() + 2);
    categories->push_back(category(QStringLiteral("__all__"), allName, total, true));
    if (withFavorites)
        categories->push_back(category(QStringLiteral("__favorites__"), QStringLiteral("Favorites"), 0, true));
    auto map = std::make_shared<Map>();
    map->reserve(lists.size());
    for (auto &[group, items] : lists) {
        categories->push_back(category(group, group, items.size(), false));
        map->insertOrAssign(group, std::make_shared<const std::vector<Ptr>>(std::move(items)));
    }
    byCategory = std::move(map);
    return categories;
}

// Lower-cases without a locale; ASCII text, the usual case, without a temporary string and eight units at
// a time, in the same pass that finds out whether the text is ASCII.
void appendLowerCase(std::vector<char16_t> &out, QStringView value) {
    const std::size_t start = out.size();
    const qsizetype size = value.size();
    out.resize(start + static_cast<std::size_t>(size));
    const char16_t *units = value.utf16();
    char16_t *lower = out.data() + start;
    qsizetype at = 0;
    bool ascii = true;
#ifdef __SSE2__
    const __m128i nonAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i beforeA = _mm_set1_epi16(static_cast<short>(u'A' - 1));
    const __m128i afterZ = _mm_set1_epi16(static_cast<short>(u'Z' + 1));
    const __m128i caseBit = _mm_set1_epi16(0x20);
    for (; ascii && at + 8 <= size; at += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + at));
        ascii = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(block, nonAscii), _mm_setzero_si128())) == 0xFFFF;
        const __m128i upper = _mm_and_si128(_mm_cmpgt_epi16(block, beforeA), _mm_cmplt_epi16(block, afterZ));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(lower + at), _mm_or_si128(block, _mm_and_si128(upper, caseBit)));
    }
#endif
    for (; ascii && at < size; ++at) {
        ascii = units[at] < 0x80;
        lower[at] = m3u_scan::asciiLower(units[at]);
    }
    if (ascii) return;
    out.resize(start);
    const QString mapped = text::toLower(value);
    out.insert(out.end(), mapped.utf16(), mapped.utf16() + mapped.size());
}

std::optional<QStringView> presentView(QStringView value) {
    if (value.isEmpty()) return std::nullopt;
    return value;
}

// An entry id, the prefix and the 16 hexadecimal digits of the hash, held without an allocation: the
// record copies it into its own text block.
class EntryId {
public:
    EntryId(QStringView prefix, const StableContentHash &hash) : EntryId(prefix, hash.value()) {}
    EntryId(QStringView prefix, uint64_t hash) {
        static constexpr char16_t kDigits[] = u"0123456789abcdef";
        Q_ASSERT(prefix.size() <= kMaxPrefix);
        for (qsizetype i = 0; i < prefix.size(); ++i)
            m_units[i] = prefix[i].unicode();
        uint64_t rest = hash;
        for (qsizetype i = kDigitCount - 1; i >= 0; --i) {
            m_units[prefix.size() + i] = kDigits[rest & 0xF];
            rest >>= 4;
        }
        m_size = prefix.size() + kDigitCount;
    }
    QStringView view() const { return QStringView(m_units, m_size); }

private:
    static constexpr qsizetype kMaxPrefix = 16;
    static constexpr qsizetype kDigitCount = 16;
    char16_t m_units[kMaxPrefix + kDigitCount];
    qsizetype m_size = 0;
};

// Feeds the decimal form of the number, as QString::number writes it, into the hash.
void addDecimal(StableContentHash &hash, int64_t number) {
    char16_t digits[24];
    int count = 0;
    uint64_t rest = number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
    do {
        digits[count++] = static_cast<char16_t>(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (number < 0) hash.add(u'-');
    while (count > 0)
        hash.add(digits[--count]);
}

// An entry's id with the hash of its id-index slot (0 for kinds without an index).
struct EntryKey {
    EntryId id;
    std::size_t idHash;
};

// Everything one parse accumulates; lives for one call.
class ParseRun {
public:
    ParseRun(const std::optional<QString> &baseUrl, bool markSynthetic, qsizetype textSize)
        : m_base(baseUrl ? std::optional<QStringView>(*baseUrl) : std::nullopt), m_markSynthetic(markSynthetic),
          // A provider playlist spends about 250 units per entry; sizing for that spares rehashing.
          m_seen(static_cast<std::size_t>(textSize / 256)) {
        // Lists and index entries that grow by doubling would be copied about once over; room for the
        // estimate in each costs no memory where it stays unused.
        const auto expected = static_cast<std::size_t>(textSize / 256);
        m_channels.reserve(expected);
        m_movies.reserve(expected);
        m_channelsById->reserveEntries(expected);
        m_moviesById->reserveEntries(expected);
        m_movieIdSet->reserveKeys(expected);
    }

    void readLines(QStringView text, qsizetype from) {
        qsizetype pos = from;
        while (pos < text.size()) {
            qsizetype end = m3u_scan::indexOfAscii(text, u'\n', pos);
            if (end < 0) end = text.size();
            const QStringView line = trimmedView(text.sliced(pos, end - pos));
            pos = end + 1;
            if (line.isEmpty()) continue;
            // Bytes that are no text would otherwise give entries, names and groups from their lines.
            if (m3u_scan::holdsControlUnit(line)) {
                ++m_malformedCount;
                clearPending();
                continue;
            }
            if (line[0] == u'#') {
                readDirective(line);
            } else {
                readAddressLine(line);
            }
        }
    }

    // The text read so far goes away: pending lines that point into it are copied.
    void carryPendingLines() {
        carry(m_pendingExtInf, m_carriedExtInf);
        carry(m_pendingGroup, m_carriedGroup);
    }

    void endOfText() {
        // The last line never got its address.
        if (m_pendingExtInf) ++m_malformedCount;
    }

    PlaylistDocumentPtr finish(const QString &sanitizedSourceLabel, PlaylistSourceType sourceType, const QString &title,
                               const QElapsedTimer &stopwatch);

private:
    static void carry(std::optional<QStringView> &view, QString &storage) {
        if (!view) return;
        QString copy = view->toString();
        storage = std::move(copy);
        view = QStringView(storage);
    }

    void readDirective(QStringView line) {
        switch (directiveOf(line)) {
        case Directive::header:
            if (!m_detectedXmltvUrl) m_detectedXmltvUrl = M3uParser::_extractXmltvUrlFromHeaderLine(line);
            m_sawHeader = true;
            break;
        case Directive::extInf:
            // The earlier line never got its address.
            if (m_pendingExtInf) ++m_malformedCount;
            m_pendingExtInf = line;
            break;
        case Directive::extGrp:
            if (const QStringView group = trimmedView(restAfter(line, 8)); !group.isEmpty()) m_pendingGroup = group;
            break;
        case Directive::vlcOption: readVlcOption(trimmedView(restAfter(line, 11))); break;
        case Directive::hlsTag:
            if (m_warnings.isEmpty()) m_warnings.append(kHlsWarning);
            break;
        case Directive::other: break;
        }
    }

    void readVlcOption(QStringView option) {
        const qsizetype equals = option.indexOf(u'=');
        if (equals <= 0) return;
        const QString name = text::toLower(trimmedView(option.first(equals)));
        const QStringView value = trimmedView(option.sliced(equals + 1));
        if (value.isEmpty()) return;
        if (name == u"http-user-agent") {
            m_pendingHeaders.insertOrAssign(QStringLiteral("User-Agent"), value.toString());
        } else if (name == u"http-referrer" || name == u"http-referer") {
            m_pendingHeaders.insertOrAssign(QStringLiteral("Referer"), value.toString());
        }
    }

    void clearPending() {
        m_pendingExtInf.reset();
        m_pendingGroup.reset();
        if (!m_pendingHeaders.empty()) m_pendingHeaders = HttpHeaders();
    }

    // The entry's request headers. A playlist gives many entries the same "|" suffix: each distinct suffix is
    // read once and its headers shared; beyond that, an entry shares the previous entry's headers when they
    // are the same.
    HttpHeadersPtr headersFor(QStringView suffix) {
        if (m_pendingHeaders.empty() && suffix.isEmpty()) return nullptr;
        const bool bySuffix = m_pendingHeaders.empty();
        if (bySuffix) {
            if (const std::ptrdiff_t known = m_headersOfSuffix.indexOf(suffix); known >= 0)
                return m_headersOfSuffix.at(static_cast<std::size_t>(known));
        }
        HttpHeaders headers = m_pendingHeaders;
        if (!suffix.isEmpty()) M3uEntryRules::readPipeHeaders(suffix, headers);
        HttpHeadersPtr shared;
        if (!headers.empty()) {
            if (!m_lastHeaders || !(*m_lastHeaders == headers))
                m_lastHeaders = std::make_shared<const HttpHeaders>(std::move(headers));
            shared = m_lastHeaders;
        }
        if (bySuffix && m_headersOfSuffix.size() < kMaxRememberedSuffixes) m_headersOfSuffix.insert(suffix, shared);
        return shared;
    }

    void readAddressLine(QStringView line) {
        std::optional<M3uEntryRules::Address> address = M3uEntryRules::readAddress(line, m_base, m_lowerPath);
        if (!address) {
            ++m_malformedCount;
            clearPending();
            return;
        }
        const int64_t placeholder = static_cast<int64_t>(m_channels.size() + m_movies.size()) + 1;
        M3uEntryRules::MetadataView metadata =
            M3uEntryRules::readMetadata(m_pendingExtInf, m_pendingGroup, placeholder, address->url);
        // The duplicate check waits for memory: everything up to it that does not depend on its outcome gives
        // its table slot time to arrive.
        const uint64_t seenHash = M3uSeenEntries::hashOf(address->url, metadata.name);
        m_seen.prefetch(seenHash);
        const HttpHeadersPtr headers = headersFor(address->suffix);
        clearPending();

        const uint32_t groupIndex = slotFor(metadata.group);
        const M3uEntryRules::Verdict verdict =
            M3uEntryRules::classify(metadata, m_lowerPath, m_groups.at(groupIndex).signs);
        // A fallback group replaces the missing one.
        const bool keepsGroup =
            verdict.group.data() == metadata.group.data() && verdict.group.size() == metadata.group.size();
        const uint32_t verdictGroup = keepsGroup ? groupIndex : slotFor(verdict.group);
        const EntryKey key = keyOf(metadata, address->url, verdict);

        if (!m_seen.insert(address->url, metadata.name, seenHash)) {
            ++m_duplicateCount;
            return;
        }
        // The remembered pair must outlive the text it was read from: it is pointed at the record's copies.
        switch (verdict.kind) {
        case M3uParser::EntryKind::movie: {
            const VodItem &movie = addMovie(metadata, address->url, headers, verdict, verdictGroup, key);
            m_seen.rebindLast(movie.streamUrl(), movie.name());
            break;
        }
        case M3uParser::EntryKind::series: {
            const SeriesEpisode &episode = addEpisode(metadata, address->url, headers, verdict, verdictGroup, key);
            const QStringView name = QStringView(episode.title()) == metadata.name ? QStringView(episode.title())
                                                                                   : m_keptNames.keep(metadata.name);
            m_seen.rebindLast(episode.streamUrl(), name);
            break;
        }
        case M3uParser::EntryKind::unclassifiedFallback: ++m_unclassifiedCount; [[fallthrough]];
        case M3uParser::EntryKind::liveTv: {
            const Channel &channel = addChannel(metadata, address->url, headers, verdictGroup, key);
            m_seen.rebindLast(channel.streamUrl(), channel.name());
            break;
        }
        }
    }

    // The entry's id and, for the kinds indexed by id, the hash of its index slot, which is fetched now so
    // that it is in the cache by the time the record is indexed.
    EntryKey keyOf(const M3uEntryRules::MetadataView &metadata, QStringView url,
                   const M3uEntryRules::Verdict &verdict) {
        switch (verdict.kind) {
        case M3uParser::EntryKind::movie: {
            const EntryId id(u"m3u_vod_", StableContentHash().add(metadata.name).add(u'|').add(url));
            const std::size_t idHash = text::seededTextHash(id.view());
            m_moviesById->prefetch(idHash);
            m_movieIdSet->prefetch(idHash);
            return {id, idHash};
        }
        case M3uParser::EntryKind::series: {
            StableContentHash hash;
            hash.add(verdict.seriesTitle).add(u'|');
            if (verdict.seasonNumber) addDecimal(hash, *verdict.seasonNumber);
            hash.add(u'|');
            if (verdict.episodeNumber) addDecimal(hash, *verdict.episodeNumber);
            hash.add(u'|').add(url);
            return {EntryId(u"m3u_ep_", hash.value()), 0};
        }
        case M3uParser::EntryKind::unclassifiedFallback:
        case M3uParser::EntryKind::liveTv: break;
        }
        StableContentHash hash;
        hash.add(metadata.tvgId).add(u'|').add(metadata.name).add(u'|').add(url);
        const EntryId id(u"ch_", hash);
        const std::size_t idHash = text::seededTextHash(id.view());
        m_channelsById->prefetch(idHash);
        return {id, idHash};
    }

    // One copy of each group text serves every record of that group; its signs are worked out once.
    uint32_t slotFor(QStringView group) {
        return static_cast<uint32_t>(
            m_groups.indexOrInsert(group, [group] { return GroupSlot{M3uEntryRules::groupSigns(group)}; }));
    }

    const Channel &addChannel(const M3uEntryRules::MetadataView &metadata, QStringView url,
                              const HttpHeadersPtr &headers, uint32_t groupIndex, const EntryKey &key) {
        m_channels.push_back(std::make_shared<const Channel>(Channel::Parts{
            .id = key.id.view(),
            .number = static_cast<int64_t>(m_channels.size()) + 1,
            .name = metadata.name,
            .streamUrl = url,
            .group = m_groups.keyAt(groupIndex),
            .logoUrl = presentView(M3uEntryRules::logoView(metadata.logo)),
            .tvgId = presentView(metadata.tvgId),
            .tvgName = presentView(metadata.tvgName),
            .language = presentView(metadata.language),
            .country = presentView(metadata.country),
            .httpHeaders = headers,
            .isSynthetic = m_markSynthetic,
        }));
        m_channelGroups.push_back(groupIndex);
        // The index is built while the record is fresh in the cache; later, its id would have to be fetched.
        const ChannelPtr &channel = m_channels.back();
        m_channelsById->insertOrAssign(channel->id(), channel, key.idHash);
        return *channel;
    }

    const VodItem &addMovie(const M3uEntryRules::MetadataView &metadata, QStringView url, const HttpHeadersPtr &headers,
                            const M3uEntryRules::Verdict &verdict, uint32_t groupIndex, const EntryKey &key) {
        m_movies.push_back(std::make_shared<const VodItem>(VodItem::Parts{
            .id = key.id.view(),
            .number = static_cast<int64_t>(m_movies.size()) + 1,
            .name = metadata.name,
            .streamUrl = url,
            .category = m_groups.keyAt(groupIndex),
            .posterUrl = presentView(M3uEntryRules::logoView(metadata.logo)),
            .containerExtension = verdict.extension.isEmpty() ? QString() : text::sharedShortText(verdict.extension),
            .isXtream = false,
            .httpHeaders = headers,
        }));
        m_movieGroups.push_back(groupIndex);
        const VodItemPtr &movie = m_movies.back();
        m_moviesById->insertOrAssign(movie->id(), movie, key.idHash);
        m_movieIdSet->insert(movie->id(), key.idHash);
        return *movie;
    }

    // The series of the entry, by index.
    std::size_t seriesFor(const M3uEntryRules::Verdict &verdict, uint32_t groupIndex) {
        // Series key: group and title in lower case, so letter case does not split a series.
        m_seriesKey.clear();
        appendLowerCase(m_seriesKey, verdict.group);
        appendLowerCase(m_seriesKey, u"::");
        appendLowerCase(m_seriesKey, verdict.seriesTitle);
        const QStringView key(m_seriesKey.data(), static_cast<qsizetype>(m_seriesKey.size()));
        return m_seriesBuilders.indexOrInsert(key, [&] {
            return SeriesBuilder{verdict.seriesTitle.toString(), m_groups.keyAt(groupIndex), std::nullopt, 0};
        });
    }

    const SeriesEpisode &addEpisode(const M3uEntryRules::MetadataView &metadata, QStringView url,
                                    const HttpHeadersPtr &headers, const M3uEntryRules::Verdict &verdict,
                                    uint32_t groupIndex, const EntryKey &key) {
        const QStringView logoView = M3uEntryRules::logoView(metadata.logo);
        const std::size_t seriesIndex = seriesFor(verdict, groupIndex);
        SeriesBuilder &builder = m_seriesBuilders.at(seriesIndex);
        // The episodes of a series usually share one poster: they share its text too.
        std::optional<QString> logo;
        if (!logoView.isEmpty()) logo = builder.posterUrl == logoView ? *builder.posterUrl : logoView.toString();
        if (!builder.posterUrl && logo) builder.posterUrl = logo;
        ++builder.episodeCount;

        m_episodeSeries.push_back(static_cast<uint32_t>(seriesIndex));
        return m_episodes.emplaceBack(SeriesEpisode::Parts{
            .id = key.id.view(),
            .seasonNumber = verdict.seasonNumber,
            .episodeNumber = verdict.episodeNumber,
            .title = verdict.episodeTitle,
            .streamUrl = url,
            .posterUrl = std::move(logo),
            .containerExtension = verdict.extension.isEmpty()
                                      ? std::nullopt
                                      : std::optional<QString>(text::sharedShortText(verdict.extension)),
            .httpHeaders = headers,
        });
    }

    QStringList finalWarnings() const;

    M3uEntryRules::BaseAddress m_base;
    bool m_markSynthetic;

    std::optional<QStringView> m_pendingExtInf;
    std::optional<QStringView> m_pendingGroup;
    QString m_carriedExtInf; // behind the pending views once the text they were read from is gone
    QString m_carriedGroup;
    HttpHeaders m_pendingHeaders;
    HttpHeadersPtr m_lastHeaders;
    static constexpr std::size_t kMaxRememberedSuffixes = 256;
    FirstSeenTable<HttpHeadersPtr> m_headersOfSuffix; // the headers of a suffix alone, null when it has none
    bool m_sawHeader = false;
    std::optional<QString> m_detectedXmltvUrl;
    int64_t m_malformedCount = 0;
    int64_t m_duplicateCount = 0;
    int64_t m_unclassifiedCount = 0;
    QStringList m_warnings;

    M3uSeenEntries m_seen;
    M3uTextArena m_keptNames; // names of episodes that their records do not keep
    FirstSeenTable<GroupSlot> m_groups;
    QString m_lowerPath;               // scratch, reused for every address
    std::vector<char16_t> m_seriesKey; // scratch; unlike a QString, clearing it keeps its room

    ChannelList m_channels;
    std::vector<uint32_t> m_channelGroups; // group slot of each channel
    std::shared_ptr<ChannelsById> m_channelsById = std::make_shared<ChannelsById>();
    VodItemList m_movies;
    std::vector<uint32_t> m_movieGroups;
    std::shared_ptr<MoviesById> m_moviesById = std::make_shared<MoviesById>();
    std::shared_ptr<IdSet> m_movieIdSet = std::make_shared<IdSet>();
    FirstSeenTable<SeriesBuilder> m_seriesBuilders;
    // Every episode in playlist order; the per-series lists are built at the end, each at its exact size,
    // rather than grown one episode at a time.
    M3uChunkedList<SeriesEpisode> m_episodes;
    std::vector<uint32_t> m_episodeSeries; // series of each episode
};

QStringList ParseRun::finalWarnings() const {
    QStringList warnings = m_warnings;
    if (!m_sawHeader)
        warnings.append(
            QStringLiteral("Playlist did not start with an #EXTM3U header; parsed using permissive M3U fallback."));
    if (m_malformedCount > 0)
        warnings.append(QStringLiteral("Skipped ") + QString::number(m_malformedCount) +
                        QStringLiteral(" malformed or incomplete playlist line(s)."));
    if (m_duplicateCount > 0)
        warnings.append(QStringLiteral("Removed ") + QString::number(m_duplicateCount) +
                        QStringLiteral(" duplicate playlist entry(s)."));
    if (m_unclassifiedCount > 0)
        warnings.append(QString::number(m_unclassifiedCount) +
                        QStringLiteral(" entry(s) lacked explicit Live/Movie/Series metadata and were placed in "
                                       "\"Unclassified (Fallback)\"."));
    return warnings;
}

PlaylistDocumentPtr ParseRun::finish(const QString &sanitizedSourceLabel, PlaylistSourceType sourceType,
                                     const QString &title, const QElapsedTimer &stopwatch) {
    // The duplicate table is done with; freeing it before the records of the episodes and the document's
    // indexes are built lowers the peak.
    m_seen = M3uSeenEntries();

    std::vector<SeriesEpisodeList> episodesOfSeries(m_seriesBuilders.size());
    for (std::size_t i = 0; i < episodesOfSeries.size(); ++i)
        episodesOfSeries[i].reserve(m_seriesBuilders.at(i).episodeCount);
    std::size_t next = 0;
    for (std::vector<SeriesEpisode> &chunk : m_episodes.chunks()) {
        for (SeriesEpisode &episode : chunk)
            episodesOfSeries[m_episodeSeries[next++]].push_back(std::move(episode));
        chunk = std::vector<SeriesEpisode>();
    }
    m_episodes = M3uChunkedList<SeriesEpisode>();
    m_episodeSeries = std::vector<uint32_t>();
    m_keptNames = M3uTextArena();

    auto series = std::make_shared<SeriesItemList>();
    series->reserve(m_seriesBuilders.size());
    FirstSeenTable<std::vector<SeriesItemPtr>> seriesLists;
    for (auto &[key, builder] : m_seriesBuilders.entries()) {
        const StableContentHash keyHash = StableContentHash().add(key);
        SeriesEpisodeList &episodes = episodesOfSeries[series->size()];
        auto item = std::make_shared<const SeriesItem>(SeriesItem::Fields{
            .id = keyHash.hexWithPrefix(u"m3u_series_"),
            .seriesId = keyHash.hexWithPrefix(u"m3u_"),
            .number = static_cast<int64_t>(series->size()) + 1,
            .name = builder.title,
            .category = builder.group,
            .posterUrl = builder.posterUrl,
            .isXtream = false,
            .m3uEpisodes = std::make_shared<const SeriesEpisodeList>(std::move(episodes)),
        });
        series->push_back(item);
        const std::ptrdiff_t list = seriesLists.indexOf(item->category());
        seriesLists.at(list >= 0 ? static_cast<std::size_t>(list) : seriesLists.insert(item->category(), {}))
            .push_back(std::move(item));
    }
    m_seriesBuilders = FirstSeenTable<SeriesBuilder>();

    if (m_channels.empty() && m_movies.empty() && series->empty())
        throw M3uParseException(M3uParseException::Kind::noPlayableStreams);

    GroupedLists<ChannelPtr> channelLists = groupItems(m_channels, m_channelGroups, m_groups, &GroupSlot::channelList);
    GroupedLists<VodItemPtr> movieLists = groupItems(m_movies, m_movieGroups, m_groups, &GroupSlot::movieList);
    m_channelGroups = std::vector<uint32_t>();
    m_movieGroups = std::vector<uint32_t>();
    m_channels.shrink_to_fit();
    m_movies.shrink_to_fit();

    PlaylistDocument::Fields fields;
    fields.title = title;
    fields.sourceType = sourceType;
    fields.sanitizedSourceLabel = sanitizedSourceLabel;
    fields.channelCategories =
        buildSection(QStringLiteral("All Live TV"), m_channels.size(), true, channelLists, fields.channelsByCategory);
    fields.movieCategories =
        buildSection(QStringLiteral("All Movies"), m_movies.size(), false, movieLists, fields.moviesByCategory);
    fields.seriesCategories = buildSection(QStringLiteral("All Series"), series->size(), false, seriesLists.entries(),
                                           fields.seriesByCategory);
    fields.channels = std::make_shared<const ChannelList>(std::move(m_channels));
    fields.channelsById = std::move(m_channelsById);
    fields.moviesById = std::move(m_moviesById);
    fields.movieIdSet = std::move(m_movieIdSet);
    fields.movies = std::make_shared<const VodItemList>(std::move(m_movies));
    fields.series = std::move(series);
    fields.unclassifiedLiveCount = m_unclassifiedCount;
    fields.malformedLineCount = m_malformedCount;
    fields.duplicateRemovedCount = m_duplicateCount;
    fields.warnings = finalWarnings();
    fields.detectedXmltvUrl = m_detectedXmltvUrl;
    fields.parseDurationMs = stopwatch.elapsed();
    fields.loadedAt = SystemClock().now().toLocal();
    return std::make_shared<const PlaylistDocument>(std::move(fields));
}

} // namespace

PlaylistDocumentPtr M3uParser::parseSync(QStringView text, const QString &sanitizedSourceLabel,
                                         PlaylistSourceType sourceType, const QString &title,
                                         const std::optional<QString> &baseUrl, bool markSynthetic) const {
    QElapsedTimer stopwatch;
    stopwatch.start();

    qsizetype start = !text.isEmpty() && text[0] == QChar(0xFEFF) ? 1 : 0;
    while (start < text.size() && text[start].unicode() <= 0x20)
        ++start;
    if (start == text.size()) throw M3uParseException(M3uParseException::Kind::emptyPlaylist);
    rejectNonPlaylistHead(text.sliced(start));

    ParseRun run(baseUrl, markSynthetic, text.size());
    run.readLines(text, start);
    run.endOfText();
    return run.finish(sanitizedSourceLabel, sourceType, title, stopwatch);
}

PlaylistDocumentPtr M3uParser::parseBytesSync(QByteArray bytes, const QString &sanitizedSourceLabel,
                                              PlaylistSourceType sourceType, const QString &title,
                                              const std::optional<QString> &baseUrl, qsizetype windowBytes) const {
    qsizetype start = PlaylistTextDecoder::utf8Start(bytes);
    if (start < 0) {
        const QString text = PlaylistTextDecoder::decodeWhole(bytes);
        bytes = QByteArray();
        return parseSync(text, sanitizedSourceLabel, sourceType, title, baseUrl);
    }
    QElapsedTimer stopwatch;
    stopwatch.start();

    // What parseSync skips, in UTF-8: one U+FEFF (EF BB BF), then every unit up to U+0020 (each one byte).
    const auto size = bytes.size();
    if (QByteArrayView(bytes).sliced(start).startsWith("\xEF\xBB\xBF")) start += 3;
    while (start < size && static_cast<uchar>(bytes[start]) <= 0x20)
        ++start;
    if (start == size) throw M3uParseException(M3uParseException::Kind::emptyPlaylist);
    // No unit takes more than four bytes, so these bytes hold the first kSniffLength units whole.
    rejectNonPlaylistHead(PlaylistTextDecoder::decodeWhole(
        QByteArrayView(bytes).sliced(start, std::min(size - start, 4 * kSniffLength + 4))));

    ParseRun run(baseUrl, false, size - start);
    {
        // When this parse holds the only copy of the bytes, what is decoded is given back as it goes.
        PlaylistTextDecoder decoder(bytes, start, windowBytes, bytes.isDetached());
        QStringView window;
        while (decoder.nextWindow(window)) {
            run.readLines(window, 0);
            run.carryPendingLines();
        }
    }
    run.endOfText();
    // Every record holds its own texts now; the document's indexes are built without the input beside them.
    bytes = QByteArray();
    return run.finish(sanitizedSourceLabel, sourceType, title, stopwatch);
}

QCoro::Task<PlaylistDocumentPtr> M3uParser::parseAsync(QString text, QString sourceLabel, PlaylistSourceType sourceType,
                                                       QString title, std::optional<QString> baseUrl) const {
    QString label = UrlSanitizer::sanitize(sourceLabel);
    auto parse = [text = std::move(text), label = std::move(label), sourceType, title = std::move(title),
                  baseUrl = std::move(baseUrl)]() {
        return M3uParser().parseSync(text, label, sourceType, title, baseUrl, false);
    };
    co_return co_await async::onWorker(std::move(parse));
}

QCoro::Task<PlaylistDocumentPtr> M3uParser::parseBytesAsync(QByteArray bytes, QString sourceLabel,
                                                            PlaylistSourceType sourceType, QString title,
                                                            std::optional<QString> baseUrl) const {
    QString label = UrlSanitizer::sanitize(sourceLabel);
    auto parse = [bytes = std::move(bytes), label = std::move(label), sourceType, title = std::move(title),
                  baseUrl = std::move(baseUrl)]() mutable {
        return M3uParser().parseBytesSync(std::move(bytes), label, sourceType, title, baseUrl);
    };
    co_return co_await async::onWorker(std::move(parse));
}

} // namespace nimbral
