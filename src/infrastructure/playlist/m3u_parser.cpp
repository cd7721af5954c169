#include "infrastructure/playlist/m3u_parser.h"

#include "core/async/worker.h"
#include "core/security/url_sanitizer.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "infrastructure/playlist/m3u_entry_rules.h"
#include "infrastructure/playlist/m3u_parse_tables.h"
#include "infrastructure/playlist/m3u_text_scan.h"
#include "infrastructure/playlist/stable_content_hash.h"

#include <QElapsedTimer>
#include <cstddef>
#include <utility>
#include <vector>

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
    SeriesEpisodeList episodes;
};

// One distinct group text with what it says about its entries and where its lists are.
struct GroupSlot {
    M3uEntryRules::GroupSigns signs;
    std::ptrdiff_t channelList = -1;
    std::ptrdiff_t movieList = -1;
};

template <typename Ptr> using GroupedLists = std::vector<std::pair<QString, std::vector<Ptr>>>;

// Appends to the group's list, creating the list at the group's first item.
template <typename Ptr>
void appendToGroup(GroupedLists<Ptr> &lists, std::ptrdiff_t &listIndex, const QString &group, Ptr item) {
    if (listIndex < 0) {
        listIndex = static_cast<std::ptrdiff_t>(lists.size());
        lists.emplace_back(group, std::vector<Ptr>());
    }
    lists[static_cast<std::size_t>(listIndex)].second.push_back(std::move(item));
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

// Lower-cases without a locale; ASCII text, the usual case, without a temporary string.
void appendLowerCase(QString &out, QStringView value) {
    for (const QChar unit : value) {
        if (unit.unicode() >= 0x80) {
            out += text::toLower(value);
            return;
        }
    }
    const qsizetype start = out.size();
    out.resize(start + value.size());
    QChar *data = out.data() + start;
    for (qsizetype i = 0; i < value.size(); ++i)
        data[i] = QChar(m3u_scan::asciiLower(value[i].unicode()));
}

std::optional<QString> presentText(QStringView value) {
    if (value.isEmpty()) return std::nullopt;
    return value.toString();
}

// Everything one parse accumulates; lives for one call.
class ParseRun {
public:
    ParseRun(const std::optional<QString> &baseUrl, bool markSynthetic)
        : m_base(baseUrl ? std::optional<QStringView>(*baseUrl) : std::nullopt), m_markSynthetic(markSynthetic) {}

    void readLines(QStringView text, qsizetype from) {
        qsizetype pos = from;
        while (pos < text.size()) {
            qsizetype end = text.indexOf(u'\n', pos);
            if (end < 0) end = text.size();
            const QStringView line = trimmedView(text.sliced(pos, end - pos));
            pos = end + 1;
            if (line.isEmpty()) continue;
            if (line[0] == u'#') {
                readDirective(line);
            } else {
                readAddressLine(line);
            }
        }
        if (m_pendingExtInf) ++m_malformedCount;
    }

    PlaylistDocumentPtr finish(const QString &sanitizedSourceLabel, PlaylistSourceType sourceType, const QString &title,
                               const QElapsedTimer &stopwatch);

private:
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

    void readAddressLine(QStringView line) {
        std::optional<M3uParser::ParsedStreamUrl> parsed =
            M3uEntryRules::readAddressLine(line, m_pendingHeaders, m_base, m_lowerPath);
        if (!parsed) {
            ++m_malformedCount;
            clearPending();
            return;
        }
        const int64_t placeholder = static_cast<int64_t>(m_channels.size() + m_movies.size()) + 1;
        const M3uEntryRules::MetadataView metadata =
            M3uEntryRules::readMetadata(m_pendingExtInf, m_pendingGroup, placeholder, parsed->url);
        clearPending();
        if (!m_seen.insert(parsed->url, metadata.name)) {
            ++m_duplicateCount;
            return;
        }

        const std::size_t groupIndex = slotFor(metadata.group);
        const M3uEntryRules::Verdict verdict =
            M3uEntryRules::classify(metadata, m_lowerPath, m_groups.at(groupIndex).signs);
        // A fallback group replaces the missing one.
        const bool keepsGroup =
            verdict.group.data() == metadata.group.data() && verdict.group.size() == metadata.group.size();
        const std::size_t verdictGroup = keepsGroup ? groupIndex : slotFor(verdict.group);
        switch (verdict.kind) {
        case M3uParser::EntryKind::movie: addMovie(metadata, std::move(*parsed), verdict, verdictGroup); break;
        case M3uParser::EntryKind::series: addEpisode(metadata, std::move(*parsed), verdict, verdictGroup); break;
        case M3uParser::EntryKind::unclassifiedFallback: ++m_unclassifiedCount; [[fallthrough]];
        case M3uParser::EntryKind::liveTv: addChannel(metadata, std::move(*parsed), verdictGroup); break;
        }
    }

    // One copy of each group text serves every record of that group; its signs are worked out once.
    std::size_t slotFor(QStringView group) {
        const std::ptrdiff_t found = m_groups.indexOf(group);
        if (found >= 0) return static_cast<std::size_t>(found);
        return m_groups.insert(group, GroupSlot{M3uEntryRules::groupSigns(group)});
    }

    void addChannel(const M3uEntryRules::MetadataView &metadata, M3uParser::ParsedStreamUrl parsed,
                    std::size_t groupIndex) {
        StableContentHash id;
        id.add(metadata.tvgId).add(u'|').add(metadata.name).add(u'|').add(parsed.url);
        // Most playlists repeat the name in tvg-name; the record then holds the text once.
        std::optional<QString> tvgName;
        if (!metadata.tvgName.isEmpty())
            tvgName = metadata.tvgName == metadata.name ? metadata.name : metadata.tvgName.toString();
        auto channel = std::make_shared<const Channel>(Channel::Fields{
            .id = id.hexWithPrefix(u"ch_"),
            .number = static_cast<int64_t>(m_channels.size()) + 1,
            .name = metadata.name,
            .streamUrl = std::move(parsed.url),
            .group = m_groups.keyAt(groupIndex),
            .logoUrl = M3uEntryRules::normalizeLogo(metadata.logo),
            .tvgId = presentText(metadata.tvgId),
            .tvgName = std::move(tvgName),
            .language = presentText(metadata.language),
            .country = presentText(metadata.country),
            .httpHeaders = std::move(parsed.headers),
            .isSynthetic = m_markSynthetic,
        });
        m_channels.push_back(channel);
        appendToGroup(m_channelLists, m_groups.at(groupIndex).channelList, m_groups.keyAt(groupIndex),
                      std::move(channel));
    }

    void addMovie(const M3uEntryRules::MetadataView &metadata, M3uParser::ParsedStreamUrl parsed,
                  const M3uEntryRules::Verdict &verdict, std::size_t groupIndex) {
        const QString id = StableContentHash().add(metadata.name).add(u'|').add(parsed.url).hexWithPrefix(u"m3u_vod_");
        auto movie = std::make_shared<const VodItem>(VodItem::Fields{
            .id = id,
            .number = static_cast<int64_t>(m_movies.size()) + 1,
            .name = metadata.name,
            .streamUrl = std::move(parsed.url),
            .category = m_groups.keyAt(groupIndex),
            .posterUrl = M3uEntryRules::normalizeLogo(metadata.logo),
            .containerExtension = verdict.extension.toString(),
            .isXtream = false,
            .httpHeaders = std::move(parsed.headers),
        });
        m_movies.push_back(movie);
        appendToGroup(m_movieLists, m_groups.at(groupIndex).movieList, m_groups.keyAt(groupIndex), std::move(movie));
    }

    void addEpisode(const M3uEntryRules::MetadataView &metadata, M3uParser::ParsedStreamUrl parsed,
                    const M3uEntryRules::Verdict &verdict, std::size_t groupIndex) {
        // Series key: group and title in lower case, so letter case does not split a series.
        m_seriesKey.clear();
        appendLowerCase(m_seriesKey, verdict.group);
        m_seriesKey += u"::";
        appendLowerCase(m_seriesKey, verdict.seriesTitle);
        std::optional<QString> logo = M3uEntryRules::normalizeLogo(metadata.logo);
        const std::ptrdiff_t found = m_seriesBuilders.indexOf(m_seriesKey);
        SeriesBuilder &builder =
            found >= 0 ? m_seriesBuilders.at(static_cast<std::size_t>(found))
                       : m_seriesBuilders.at(m_seriesBuilders.insert(
                             m_seriesKey,
                             SeriesBuilder{verdict.seriesTitle.toString(), m_groups.keyAt(groupIndex), logo, {}}));
        if (!builder.posterUrl && logo) builder.posterUrl = logo;

        StableContentHash id;
        id.add(verdict.seriesTitle).add(u'|');
        if (verdict.seasonNumber) id.add(QString::number(*verdict.seasonNumber));
        id.add(u'|');
        if (verdict.episodeNumber) id.add(QString::number(*verdict.episodeNumber));
        id.add(u'|').add(parsed.url);
        builder.episodes.emplace_back(SeriesEpisode::Fields{
            .id = id.hexWithPrefix(u"m3u_ep_"),
            .seasonNumber = verdict.seasonNumber,
            .episodeNumber = verdict.episodeNumber,
            .title = verdict.episodeTitle == metadata.name ? metadata.name : verdict.episodeTitle.toString(),
            .streamUrl = std::move(parsed.url),
            .posterUrl = std::move(logo),
            .containerExtension = presentText(verdict.extension),
            .hasExplicitThumbnail = false,
            .httpHeaders = std::move(parsed.headers),
        });
    }

    QStringList finalWarnings() const;

    M3uEntryRules::BaseAddress m_base;
    bool m_markSynthetic;

    std::optional<QStringView> m_pendingExtInf;
    std::optional<QStringView> m_pendingGroup;
    HttpHeaders m_pendingHeaders;
    bool m_sawHeader = false;
    std::optional<QString> m_detectedXmltvUrl;
    int64_t m_malformedCount = 0;
    int64_t m_duplicateCount = 0;
    int64_t m_unclassifiedCount = 0;
    QStringList m_warnings;

    M3uSeenEntries m_seen;
    FirstSeenTable<GroupSlot> m_groups;
    QString m_lowerPath; // scratch, reused for every address
    QString m_seriesKey; // scratch

    ChannelList m_channels;
    GroupedLists<ChannelPtr> m_channelLists;
    VodItemList m_movies;
    GroupedLists<VodItemPtr> m_movieLists;
    FirstSeenTable<SeriesBuilder> m_seriesBuilders;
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
    // The lookup tables are done with; freeing them before the document builds its indexes lowers the peak.
    m_seen = M3uSeenEntries();
    auto series = std::make_shared<SeriesItemList>();
    series->reserve(m_seriesBuilders.size());
    FirstSeenTable<std::vector<SeriesItemPtr>> seriesLists;
    for (auto &[key, builder] : m_seriesBuilders.entries()) {
        const StableContentHash keyHash = StableContentHash().add(key);
        auto item = std::make_shared<const SeriesItem>(SeriesItem::Fields{
            .id = keyHash.hexWithPrefix(u"m3u_series_"),
            .seriesId = keyHash.hexWithPrefix(u"m3u_"),
            .number = static_cast<int64_t>(series->size()) + 1,
            .name = builder.title,
            .category = builder.group,
            .posterUrl = builder.posterUrl,
            .isXtream = false,
            .m3uEpisodes = std::make_shared<const SeriesEpisodeList>(std::move(builder.episodes)),
        });
        series->push_back(item);
        const std::ptrdiff_t list = seriesLists.indexOf(item->category());
        seriesLists.at(list >= 0 ? static_cast<std::size_t>(list) : seriesLists.insert(item->category(), {}))
            .push_back(std::move(item));
    }

    if (m_channels.empty() && m_movies.empty() && series->empty())
        throw M3uParseException(M3uParseException::Kind::noPlayableStreams);

    PlaylistDocument::Fields fields;
    fields.title = title;
    fields.sourceType = sourceType;
    fields.sanitizedSourceLabel = sanitizedSourceLabel;
    fields.channelCategories =
        buildSection(QStringLiteral("All Live TV"), m_channels.size(), true, m_channelLists, fields.channelsByCategory);
    fields.movieCategories =
        buildSection(QStringLiteral("All Movies"), m_movies.size(), false, m_movieLists, fields.moviesByCategory);
    fields.seriesCategories = buildSection(QStringLiteral("All Series"), series->size(), false, seriesLists.entries(),
                                           fields.seriesByCategory);
    fields.channels = std::make_shared<const ChannelList>(std::move(m_channels));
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

    ParseRun run(baseUrl, markSynthetic);
    run.readLines(text, start);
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

} // namespace nimbral
