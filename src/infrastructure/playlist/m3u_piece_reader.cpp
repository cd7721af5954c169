#include "infrastructure/playlist/m3u_piece_reader.h"

#include "core/text/outside_data_bounds.h"
#include "core/text/text.h"
#include "infrastructure/playlist/m3u_entry_rules.h"
#include "infrastructure/playlist/m3u_text_scan.h"
#include "infrastructure/playlist/stable_content_hash.h"

#include <QSysInfo>
#include <array>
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

constexpr qsizetype kDirectiveHeadLength = 24;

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

} // namespace

// Everything one piece accumulates.
class M3uPieceReader::State {
public:
    State(const std::optional<QString> &baseUrl, bool markSynthetic, qsizetype textSize)
        : m_base(baseUrl ? std::optional<QStringView>(*baseUrl) : std::nullopt), m_markSynthetic(markSynthetic),
          // A provider playlist spends about 250 units per entry; sizing for that spares rehashing.
          m_piece() {
        // Lists that grow by doubling would be copied about once over; room for the estimate in each costs
        // no memory where it stays unused.
        const auto expected = static_cast<std::size_t>(textSize / 256);
        m_piece.seen = M3uSeenEntries(expected);
        m_piece.channels.reserve(expected);
        m_piece.movies.reserve(expected);
        m_piece.kept.reserve(expected + expected / 2);
    }

    void readLines(QStringView text, qsizetype from) {
        qsizetype pos = from;
        while (pos < text.size()) {
            qsizetype end = m3u_scan::indexOfAscii(text, u'\n', pos);
            if (end < 0) end = text.size();
            const QStringView line = trimmedView(text.sliced(pos, end - pos));
            pos = end + 1;
            if (line.isEmpty()) continue;
            if (m3u_scan::holdsControlUnit(line)) {
                readLineWithControlUnits(line);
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

    bool namedByPosition() const { return m_piece.namedByPosition; }

    M3uPiece finish() {
        // The last line never got its address.
        if (m_pendingExtInf) ++m_piece.malformedCount;
        return std::move(m_piece);
    }

private:
    static void carry(std::optional<QStringView> &view, QString &storage) {
        if (!view) return;
        QString copy = view->toString();
        storage = std::move(copy);
        view = QStringView(storage);
    }

    // Bytes that are no text hold control units on nearly every line: as an address such a line leads nowhere,
    // so they give no entries. A directive is read without them, so a stray escape in a name costs the entry
    // neither its name nor its group.
    void readLineWithControlUnits(QStringView line) {
        if (line[0] != u'#') {
            ++m_piece.malformedCount;
            clearPending();
            return;
        }
        const QString readable = m3u_scan::withoutControlUnits(line);
        readDirective(trimmedView(readable));
        // The pending lines must not point into `readable`.
        carryPendingLines();
    }

    void readDirective(QStringView line) {
        switch (directiveOf(line)) {
        case Directive::header:
            if (!m_piece.detectedXmltvUrl) {
                std::optional<QString> guide = M3uParser::_extractXmltvUrlFromHeaderLine(line);
                if (guide && guide->size() > text::kKeptAddressLimit) {
                    m_piece.cuts.droppedAddress();
                    guide.reset();
                }
                m_piece.detectedXmltvUrl = std::move(guide);
            }
            m_piece.sawHeader = true;
            break;
        case Directive::extInf:
            // The earlier line never got its address.
            if (m_pendingExtInf) ++m_piece.malformedCount;
            m_pendingExtInf = line;
            break;
        case Directive::extGrp:
            if (const QStringView group = trimmedView(restAfter(line, 8)); !group.isEmpty()) m_pendingGroup = group;
            break;
        case Directive::vlcOption: readVlcOption(trimmedView(restAfter(line, 11))); break;
        case Directive::hlsTag: m_piece.sawHlsTag = true; break;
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
            ++m_piece.malformedCount;
            clearPending();
            return;
        }
        // No server takes a request line this long: the entry cannot play, and its keys would hold it whole.
        if (address->url.size() > text::kKeptAddressLimit) {
            m_piece.cuts.droppedAddress();
            clearPending();
            return;
        }
        const int64_t placeholder = static_cast<int64_t>(m_piece.channels.size() + m_piece.movies.size()) + 1;
        M3uEntryRules::MetadataView metadata =
            M3uEntryRules::readMetadata(m_pendingExtInf, m_pendingGroup, placeholder, address->url);
        if (metadata.namedByPosition) m_piece.namedByPosition = true;
        // An id hashes the name as read, so a cut never changes it; everything else, the duplicate check and
        // the series and group keys included, works on the cut texts.
        const QStringView readName = metadata.name;
        boundTexts(metadata);
        // The duplicate check waits for memory: everything up to it that does not depend on its outcome gives
        // its table slot time to arrive.
        const uint64_t seenHash = M3uSeenEntries::hashOf(address->url, metadata.name);
        m_piece.seen.prefetch(seenHash);
        const HttpHeadersPtr headers = headersFor(address->suffix);
        clearPending();

        const uint32_t groupIndex = slotFor(metadata.group);
        const M3uEntryRules::Verdict verdict = M3uEntryRules::classify(metadata, m_lowerPath, m_groups.at(groupIndex));
        // A fallback group replaces the missing one.
        const bool keepsGroup =
            verdict.group.data() == metadata.group.data() && verdict.group.size() == metadata.group.size();
        const uint32_t verdictGroup = keepsGroup ? groupIndex : slotFor(verdict.group);
        const EntryId id = idOf(metadata, readName, address->url, verdict);

        if (!m_piece.seen.insert(address->url, metadata.name, seenHash)) {
            ++m_piece.duplicateCount;
            return;
        }
        // The remembered pair must outlive the text it was read from: it is pointed at the record's copies.
        switch (verdict.kind) {
        case M3uParser::EntryKind::movie: {
            const VodItem &movie = addMovie(metadata, address->url, headers, verdict, verdictGroup, id);
            m_piece.seen.rebindLast(movie.streamUrl(), movie.name());
            break;
        }
        case M3uParser::EntryKind::series: {
            const SeriesEpisode &episode = addEpisode(metadata, address->url, headers, verdict, verdictGroup, id);
            const QStringView name = QStringView(episode.title()) == metadata.name
                                         ? QStringView(episode.title())
                                         : m_piece.keptNames.keep(metadata.name);
            m_piece.seen.rebindLast(episode.streamUrl(), name);
            break;
        }
        case M3uParser::EntryKind::unclassifiedFallback:
        case M3uParser::EntryKind::liveTv: {
            const Channel &channel = addChannel(metadata, address->url, headers, verdictGroup, id);
            if (verdict.kind == M3uParser::EntryKind::unclassifiedFallback) {
                ++m_piece.unclassifiedCount;
                m_piece.kept.back() = M3uPiece::Kept::unclassifiedChannel;
            }
            m_piece.seen.rebindLast(channel.streamUrl(), channel.name());
            break;
        }
        }
    }

    // The texts of the entry within the figures of outside_data_bounds.h, the cut ones held in scratch texts
    // that outlive the entry's reading; a logo address past its figure is none.
    void boundTexts(M3uEntryRules::MetadataView &metadata) {
        const auto bound = [this](QStringView &value, QString &storage) {
            if (value.size() <= text::kShownNameLimit) return;
            storage = m_piece.cuts.bounded(value.toString(), text::kShownNameLimit);
            value = storage;
        };
        bound(metadata.name, m_cutTexts[0]);
        bound(metadata.tvgName, m_cutTexts[1]);
        bound(metadata.group, m_cutTexts[2]);
        bound(metadata.language, m_cutTexts[3]);
        bound(metadata.country, m_cutTexts[4]);
        if (trimmedView(metadata.logo).size() > text::kKeptAddressLimit) {
            m_piece.cuts.droppedAddress();
            metadata.logo = {};
        }
    }

    EntryId idOf(const M3uEntryRules::MetadataView &metadata, QStringView readName, QStringView url,
                 const M3uEntryRules::Verdict &verdict) {
        switch (verdict.kind) {
        case M3uParser::EntryKind::movie:
            return EntryId(u"m3u_vod_", StableContentHash().add(readName).add(u'|').add(url));
        case M3uParser::EntryKind::series: {
            StableContentHash hash;
            hash.add(verdict.seriesTitle).add(u'|');
            if (verdict.seasonNumber) addDecimal(hash, *verdict.seasonNumber);
            hash.add(u'|');
            if (verdict.episodeNumber) addDecimal(hash, *verdict.episodeNumber);
            hash.add(u'|').add(url);
            return EntryId(u"m3u_ep_", hash.value());
        }
        case M3uParser::EntryKind::unclassifiedFallback:
        case M3uParser::EntryKind::liveTv: break;
        }
        StableContentHash hash;
        hash.add(metadata.tvgId).add(u'|').add(readName).add(u'|').add(url);
        return EntryId(u"ch_", hash);
    }

    // One copy of each group text serves every record of that group; its signs are worked out once.
    uint32_t slotFor(QStringView group) {
        return static_cast<uint32_t>(
            m_groups.indexOrInsert(group, [group] { return M3uEntryRules::groupSigns(group); }));
    }

    const Channel &addChannel(const M3uEntryRules::MetadataView &metadata, QStringView url,
                              const HttpHeadersPtr &headers, uint32_t groupIndex, const EntryId &id) {
        m_piece.kept.push_back(M3uPiece::Kept::channel);
        return *m_piece.channels.emplace_back(std::make_shared<Channel>(Channel::Parts{
            .id = id.view(),
            .number = static_cast<int64_t>(m_piece.channels.size()) + 1,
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
    }

    const VodItem &addMovie(const M3uEntryRules::MetadataView &metadata, QStringView url, const HttpHeadersPtr &headers,
                            const M3uEntryRules::Verdict &verdict, uint32_t groupIndex, const EntryId &id) {
        m_piece.kept.push_back(M3uPiece::Kept::movie);
        return *m_piece.movies.emplace_back(std::make_shared<VodItem>(VodItem::Parts{
            .id = id.view(),
            .number = static_cast<int64_t>(m_piece.movies.size()) + 1,
            .name = metadata.name,
            .streamUrl = url,
            .category = m_groups.keyAt(groupIndex),
            .posterUrl = presentView(M3uEntryRules::logoView(metadata.logo)),
            .containerExtension = verdict.extension.isEmpty() ? QString() : text::sharedShortText(verdict.extension),
            .isXtream = false,
            .httpHeaders = headers,
        }));
    }

    // The series of the entry, by index.
    std::size_t seriesFor(const M3uEntryRules::Verdict &verdict, uint32_t groupIndex) {
        // Series key: group and title in lower case, so letter case does not split a series.
        m_seriesKey.clear();
        appendLowerCase(m_seriesKey, verdict.group);
        appendLowerCase(m_seriesKey, u"::");
        appendLowerCase(m_seriesKey, verdict.seriesTitle);
        const QStringView key(m_seriesKey.data(), static_cast<qsizetype>(m_seriesKey.size()));
        const std::size_t known = m_piece.series.size();
        const std::size_t index = m_piece.series.indexOrInsert(key, [&] {
            return M3uPiece::Series{verdict.seriesTitle.toString(), m_groups.keyAt(groupIndex), std::nullopt,
                                    m_piece.episodes.size()};
        });
        M3uPiece::Series &series = m_piece.series.at(index);
        if (index < known && series.sameTextsThroughout)
            series.sameTextsThroughout =
                sameUnits(series.title, verdict.seriesTitle) && sameUnits(series.group, m_groups.keyAt(groupIndex));
        return index;
    }

    const SeriesEpisode &addEpisode(const M3uEntryRules::MetadataView &metadata, QStringView url,
                                    const HttpHeadersPtr &headers, const M3uEntryRules::Verdict &verdict,
                                    uint32_t groupIndex, const EntryId &id) {
        m_piece.kept.push_back(M3uPiece::Kept::episode);
        const QStringView logoView = M3uEntryRules::logoView(metadata.logo);
        const std::size_t seriesIndex = seriesFor(verdict, groupIndex);
        M3uPiece::Series &series = m_piece.series.at(seriesIndex);
        // The episodes of a series usually share one poster: they share its text too.
        std::optional<QString> logo;
        if (!logoView.isEmpty()) logo = series.posterUrl == logoView ? *series.posterUrl : logoView.toString();
        if (!series.posterUrl && logo) series.posterUrl = logo;

        m_piece.seriesOfEpisode.push_back(static_cast<uint32_t>(seriesIndex));
        return m_piece.episodes.emplaceBack(SeriesEpisode::Parts{
            .id = id.view(),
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

    FirstSeenTable<M3uEntryRules::GroupSigns> m_groups; // each distinct group text with what it says
    QString m_lowerPath;                                // scratch, reused for every address
    std::array<QString, 5> m_cutTexts;                  // scratch: the cut texts of the entry being read
    std::vector<char16_t> m_seriesKey;                  // scratch; unlike a QString, clearing it keeps its room

    M3uPiece m_piece;
};

M3uPieceReader::M3uPieceReader(const std::optional<QString> &baseUrl, bool markSynthetic, qsizetype textSize)
    : m_state(std::make_unique<State>(baseUrl, markSynthetic, textSize)) {}

M3uPieceReader::~M3uPieceReader() = default;

void M3uPieceReader::readLines(QStringView text, qsizetype from) {
    m_state->readLines(text, from);
}

void M3uPieceReader::carryPendingLines() {
    m_state->carryPendingLines();
}

bool M3uPieceReader::namedByPosition() const {
    return m_state->namedByPosition();
}

M3uPiece M3uPieceReader::finish() {
    return m_state->finish();
}

} // namespace nimbral
