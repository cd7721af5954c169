/*
 * Turns a playlist document into the JSON text of the library cache, plain or gzip-compressed.
 * CacheTextSlices first cuts the document into index ranges; the text of a slice then depends on
 * the document and the slice's index alone. The write functions append literal member names and
 * punctuation around the values, so the order of their calls is the JSON syntax itself.
 * cacheJsonText joins the slices one after another, while the compressing path writes and deflates
 * them in parallel and joins the results by index. Member names must match those the reader looks
 * up, since a renamed member reads as missing and takes its fallback.
 */
#include "infrastructure/storage/library_cache_codec.h"

#include "core/async/parallel_for.h"
#include "core/io/gzip.h"
#include "core/json/json_text_writer.h"
#include "core/memory/large_heap_growth.h"
#include "core/text/text.h"
#include "core/uri/uri.h"
#include "domain/models/content_section.h"
#include "domain/models/playlist_source_type.h"
#include "domain/models/series_episode.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nimbral {

namespace {

// A library of this many items or more makes a save of tens of megabytes.
constexpr std::size_t kLargeLibraryItems = 100000;

using namespace Qt::StringLiterals;
using json::Json;

// What follows this prefix in a channel id is the stream id that the reader needs to rebuild the
// address.
const QString kXtreamLivePrefix = u"xtream_live_"_s;

void writeHeaders(json::JsonTextWriter &out, const HttpHeaders &headers) {
    // Two names that differ only in lone surrogates are one key in UTF-8; the tree kept the first place and
    // the last value, so such headers go through it.
    const bool anySurrogate = std::any_of(headers.begin(), headers.end(), [](const auto &header) {
        // This also catches correctly paired surrogates, such as an emoji in a name; such headers
        // just take the slower way through the tree.
        return std::any_of(header.first.begin(), header.first.end(), [](QChar c) { return c.isSurrogate(); });
    });
    if (anySurrogate) {
        Json object = Json::object();
        for (const auto &[name, value] : headers)
            object[json::keyOf(name)] = json::fromText(value);
        out.value(object);
        return;
    }
    out.raw('{');
    bool first = true;
    for (const auto &[name, value] : headers) {
        // The comma goes before each header but the first, so no headers give {} and two give
        // {"a":"1","b":"2"}.
        if (!first) out.raw(',');
        first = false;
        out.string(name);
        out.raw(':');
        out.string(value);
    }
    out.raw('}');
}

void writeChannel(json::JsonTextWriter &out, const Channel &channel, bool isXtreamDocument) {
    // Both conditions count: a channel of another source type keeps its address even if its id
    // happens to start with the prefix.
    const bool rebuiltOnReading = isXtreamDocument && channel.id().startsWith(kXtreamLivePrefix);
    out.raw(R"({"id":)");
    out.string(channel.id());
    out.raw(R"(,"number":)");
    out.integer(channel.number());
    out.raw(R"(,"name":)");
    out.string(channel.name());
    out.raw(R"(,"streamUrl":)");
    if (rebuiltOnReading) {
        out.raw(R"("","xtreamStreamId":)");
        // The id "xtream_live_42" stores "42"; with credentials at hand the reader joins the live
        // prefix, "42", a dot and the extension.
        out.string(QStringView(channel.id()).mid(kXtreamLivePrefix.size()));
        out.raw(R"(,"xtreamExt":)");
        // Null when the address shows no extension; the reader then takes the one of the
        // credentials' preferred stream format.
        out.optionalString(LibraryCacheCodec::liveStreamExtension(channel.streamUrl()));
    } else {
        out.string(channel.streamUrl());
        out.raw(R"(,"xtreamStreamId":null,"xtreamExt":null)");
    }
    out.raw(R"(,"group":)");
    out.string(channel.group());
    out.raw(R"(,"logoUrl":)");
    out.optionalString(channel.logoUrl());
    out.raw(R"(,"tvgId":)");
    out.optionalString(channel.tvgId());
    out.raw(R"(,"tvgName":)");
    out.optionalString(channel.tvgName());
    out.raw(R"(,"language":)");
    out.optionalString(channel.language());
    out.raw(R"(,"country":)");
    out.optionalString(channel.country());
    out.raw(R"(,"httpHeaders":)");
    writeHeaders(out, channel.httpHeaders());
    out.raw('}');
}

void writeMovie(json::JsonTextWriter &out, const VodItem &movie) {
    // Goes by the movie's own flag, not the document's source type. An Xtream movie without a
    // stream id keeps its address, because nothing else stored could rebuild it. The extension
    // needs no extra member as it does for channels: the reader uses "containerExtension".
    const bool rebuiltOnReading = movie.isXtream() && movie.vodStreamId().has_value();
    out.raw(R"({"id":)");
    out.string(movie.id());
    out.raw(R"(,"vodStreamId":)");
    out.optionalString(movie.vodStreamId());
    out.raw(R"(,"number":)");
    out.integer(movie.number());
    out.raw(R"(,"name":)");
    out.string(movie.name());
    out.raw(R"(,"streamUrl":)");
    out.string(rebuiltOnReading ? QStringView() : QStringView(movie.streamUrl()));
    out.raw(R"(,"category":)");
    out.string(movie.category());
    out.raw(R"(,"posterUrl":)");
    out.optionalString(movie.posterUrl());
    out.raw(R"(,"backdropUrl":)");
    out.optionalString(movie.backdropUrl());
    out.raw(R"(,"containerExtension":)");
    out.string(movie.containerExtension());
    out.raw(R"(,"rating":)");
    out.optionalString(movie.rating());
    out.raw(R"(,"releaseYear":)");
    out.optionalString(movie.releaseYear());
    out.raw(R"(,"plot":)");
    out.optionalString(movie.plot());
    out.raw(R"(,"durationLabel":)");
    out.optionalString(movie.durationLabel());
    out.raw(R"(,"genre":)");
    out.optionalString(movie.genre());
    out.raw(R"(,"isXtream":)");
    out.boolean(movie.isXtream());
    out.raw(R"(,"httpHeaders":)");
    writeHeaders(out, movie.httpHeaders());
    out.raw('}');
}

// Unlike channels and movies, an episode has no stream id member to rebuild from, so its address
// is written in full.
void writeEpisode(json::JsonTextWriter &out, const SeriesEpisode &episode) {
    out.raw(R"({"id":)");
    out.string(episode.id());
    out.raw(R"(,"seasonNumber":)");
    // An unknown season or episode is written as null, which the reader turns back into none; a 0
    // would come back as a real number 0.
    out.optionalInteger(episode.seasonNumber());
    out.raw(R"(,"episodeNumber":)");
    out.optionalInteger(episode.episodeNumber());
    out.raw(R"(,"title":)");
    out.string(episode.title());
    out.raw(R"(,"streamUrl":)");
    out.string(episode.streamUrl());
    out.raw(R"(,"posterUrl":)");
    out.optionalString(episode.posterUrl());
    out.raw(R"(,"plot":)");
    out.optionalString(episode.plot());
    out.raw(R"(,"durationLabel":)");
    out.optionalString(episode.durationLabel());
    out.raw(R"(,"containerExtension":)");
    out.optionalString(episode.containerExtension());
    out.raw(R"(,"hasExplicitThumbnail":)");
    out.boolean(episode.hasExplicitThumbnail());
    out.raw(R"(,"httpHeaders":)");
    writeHeaders(out, episode.httpHeaders());
    out.raw('}');
}

void writeSeries(json::JsonTextWriter &out, const SeriesItem &series) {
    out.raw(R"({"id":)");
    out.string(series.id());
    out.raw(R"(,"seriesId":)");
    out.string(series.seriesId());
    out.raw(R"(,"number":)");
    out.integer(series.number());
    out.raw(R"(,"name":)");
    out.string(series.name());
    out.raw(R"(,"category":)");
    out.string(series.category());
    out.raw(R"(,"posterUrl":)");
    out.optionalString(series.posterUrl());
    out.raw(R"(,"backdropUrl":)");
    out.optionalString(series.backdropUrl());
    out.raw(R"(,"plot":)");
    out.optionalString(series.plot());
    out.raw(R"(,"genre":)");
    out.optionalString(series.genre());
    out.raw(R"(,"releaseDate":)");
    out.optionalString(series.releaseDate());
    out.raw(R"(,"rating":)");
    out.optionalString(series.rating());
    out.raw(R"(,"isXtream":)");
    out.boolean(series.isXtream());
    // Episodes are nested in their series, so a series and all its episodes always fall into the
    // same slice.
    out.raw(R"(,"m3uEpisodes":[)");
    bool first = true;
    for (const SeriesEpisode &episode : series.m3uEpisodes()) {
        if (!first) out.raw(',');
        first = false;
        writeEpisode(out, episode);
    }
    out.raw("]}");
}

// The members before the item lists, up to the opening of "channels".
void writeHead(json::JsonTextWriter &out, const PlaylistDocument &document) {
    out.raw(R"({"version":1,"title":)");
    out.string(document.title());
    out.raw(R"(,"sourceType":)");
    // The enum's name is what the file keeps. Renaming a source type changes how existing caches
    // read: a name the reader doesn't know counts as xtreamCodes.
    out.string(enumName(document.sourceType()));
    out.raw(R"(,"sanitizedSourceLabel":)");
    out.string(document.sanitizedSourceLabel());
    out.raw(R"(,"unclassifiedLiveCount":)");
    out.integer(document.unclassifiedLiveCount());
    out.raw(R"(,"parseDurationMs":)");
    out.integer(document.parseDurationMs());
    out.raw(R"(,"malformedLineCount":)");
    out.integer(document.malformedLineCount());
    out.raw(R"(,"duplicateRemovedCount":)");
    out.integer(document.duplicateRemovedCount());
    out.raw(R"(,"warnings":[)");
    bool first = true;
    for (const QString &warning : document.warnings()) {
        if (!first) out.raw(',');
        first = false;
        out.string(warning);
    }
    // Written even when there are no errors. The reader takes a missing member for an older cache
    // and, for an Xtream document with channels but no movies or series, adds errors for both
    // sections; an empty object prevents that.
    out.raw(R"(],"sectionErrors":{)");
    first = true;
    for (const auto &[section, message] : document.sectionErrors()) {
        if (!first) out.raw(',');
        first = false;
        out.string(enumName(section));
        out.raw(':');
        out.string(message);
    }
    out.raw(R"(},"xtreamAccountInfo":)");
    if (document.xtreamAccountInfo()) {
        out.value(document.xtreamAccountInfo()->toJson());
    } else {
        out.null();
    }
    out.raw(R"(,"loadedAt":)");
    // If this stamp can't be parsed on reading, the load time becomes the reader's current time.
    out.string(document.loadedAt().toIso());
    // The array stays open on purpose: the channel slices fill it, and the first movie slice
    // closes it.
    out.raw(R"(,"channels":[)");
}

// The cache text in slices that can be written on several threads at once; joined in order they are the
// whole text.
class CacheTextSlices {
public:
    explicit CacheTextSlices(const PlaylistDocument &document)
        : m_document(document), m_isXtream(document.sourceType() == PlaylistSourceType::xtreamCodes) {
        // The order of these calls is the order of the text, and each list's opening text closes
        // the list before it, so the lists can't be reordered here alone.
        m_slices.push_back({List::head, 0, 0});
        addRanges(List::channels, document.channels().size(), LibraryCacheCodec::itemsPerSlice);
        addRanges(List::movies, document.movies().size(), LibraryCacheCodec::itemsPerSlice);
        addRanges(List::series, document.series().size(), LibraryCacheCodec::seriesPerSlice);
        // The last slice is always one of series, because addRanges adds a slice even for an empty
        // series list. An empty document thus has three slices: the head, then ],"movies":[ and
        // then ],"series":[]} to end it.
        m_slices.back().closesDocument = true;
    }

    std::size_t count() const { return m_slices.size(); }

    // Works on local state and reads the document without changing it, so several threads may call
    // it at once with different indexes.
    std::string write(std::size_t index) const {
        const Slice &slice = m_slices[index];
        std::string text;
        json::JsonTextWriter out(text);
        switch (slice.list) {
        case List::head: writeHead(out, m_document); break;
        case List::channels:
            writeItems(out, slice, m_document.channels(),
                       [this](auto &o, const auto &c) { writeChannel(o, c, m_isXtream); });
            break;
        case List::movies:
            // Just the first slice of a list begins at 0, empty or not, so the switch from one
            // array to the next is written once.
            if (slice.begin == 0) out.raw(R"(],"movies":[)");
            writeItems(out, slice, m_document.movies(), [](auto &o, const auto &m) { writeMovie(o, m); });
            break;
        case List::series:
            if (slice.begin == 0) out.raw(R"(],"series":[)");
            writeItems(out, slice, m_document.series(), [](auto &o, const auto &s) { writeSeries(o, s); });
            break;
        }
        if (slice.closesDocument) out.raw("]}");
        return text;
    }

private:
    enum class List { head, channels, movies, series };
    // Covers the items from begin up to but not including end, as positions in the whole list.
    struct Slice {
        List list;
        std::size_t begin;
        std::size_t end;
        bool closesDocument = false;
    };

    void addRanges(List list, std::size_t size, std::size_t perSlice) {
        // An empty list still opens its array.
        if (size == 0 && list != List::channels) m_slices.push_back({list, 0, 0});
        // With 2048 per slice, 5000 channels give the ranges 0 to 2048, 2048 to 4096 and 4096 to
        // 5000; min keeps the last one inside the list.
        for (std::size_t begin = 0; begin < size; begin += perSlice)
            m_slices.push_back({list, begin, std::min(size, begin + perSlice)});
    }

    template <typename Items, typename Write>
    static void writeItems(json::JsonTextWriter &out, const Slice &slice, const Items &items, Write write) {
        for (std::size_t i = slice.begin; i < slice.end; ++i) {
            // The index counts from the start of the list, not of the slice. A slice beginning at
            // 2048 therefore starts with a comma, which joins it to the slice before; testing
            // against slice.begin would lose that comma.
            if (i > 0) out.raw(',');
            write(out, *items[i]);
        }
    }

    // Held by reference, so the document must outlive this object.
    const PlaylistDocument &m_document;
    const bool m_isXtream;
    std::vector<Slice> m_slices;
};

} // namespace

std::optional<QString> LibraryCacheCodec::liveStreamExtension(QStringView streamUrl) {
    QStringView address = streamUrl;
    // A header suffix may hold dots and slashes of its own, so it is cut before parsing:
    // ".../42.ts|User-Agent=a/b.c" gives "ts", not "c".
    if (const qsizetype bar = address.indexOf(u'|'); bar >= 0) address = address.left(bar);
    const std::optional<Uri> uri = Uri::parse(address);
    if (!uri) return std::nullopt;
    const QString path = uri->path();
    // The segment is a view into `path`, which must therefore stay a named local. Without a slash,
    // lastIndexOf gives -1 and the segment is the whole path.
    const QStringView segment = QStringView(path).mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = segment.lastIndexOf(u'.');
    // A dot at -1 (none) or 0 (as in ".ts") and one at the end (as in "42.") all mean no
    // extension.
    if (dot <= 0 || dot == segment.size() - 1) return std::nullopt;
    return segment.mid(dot + 1).toString();
}

QByteArray LibraryCacheCodec::cacheJsonText(const PlaylistDocument &document) {
    // Uses the same slices as the compressing path, so this is the text that path deflates, but
    // held whole in memory.
    const CacheTextSlices slices(document);
    QByteArray text;
    for (std::size_t i = 0; i < slices.count(); ++i) {
        const std::string slice = slices.write(i);
        text.append(slice.data(), static_cast<qsizetype>(slice.size()));
    }
    return text;
}

QByteArray LibraryCacheCodec::_serializeAndCompressDocumentSync(const PlaylistDocument &document) {
    // Each slice of text is deflated as soon as it is written and dropped, so the whole text never exists.
    std::optional<LargeHeapGrowth> largeHeapGrowth;
    // A series counts as one item here, however many episodes it holds. The optional keeps the
    // growth setting in force until the function returns, not just inside the if.
    if (document.channels().size() + document.movies().size() + document.series().size() >= kLargeLibraryItems)
        largeHeapGrowth.emplace();
    const CacheTextSlices slices(document);
    // Sized beforehand so that each job writes its own element, without a lock and without the
    // vector moving.
    std::vector<io::GzipSlice> deflated(slices.count());
    parallelFor(slices.count(), [&](std::size_t index) {
        // The second argument is true for the last index alone, for example index 7 of 8, and so
        // marks the end of the stream whichever thread finishes last.
        deflated[index] = io::gzipDeflateSlice(slices.write(index), index + 1 == slices.count());
    });
    // The join goes by index, so the order in which the threads finished doesn't matter.
    return io::gzipJoinSlices(deflated);
}

} // namespace nimbral
