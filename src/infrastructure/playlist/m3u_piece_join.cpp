/*
 * Merges separately read playlist pieces into one PlaylistDocument with the numbers, order and
 * counts that reading the text in one go would give. Each piece has already dropped its own
 * duplicates; here its entries are checked against those of earlier pieces, and the series are
 * planned across all pieces. Both steps come first and only read the records, because either a
 * name made from a position or an ambiguous series spelling ends the join with null, and the
 * caller then reads the input again as one piece. After that the pieces are used up: channels and
 * movies are numbered from running totals, episodes are moved into their series, and lists,
 * categories and indexes are built on several threads.
 */
#include "infrastructure/playlist/m3u_piece_join.h"

#include "core/async/parallel_for.h"
#include "core/time/clock.h"
#include "domain/models/playlist_list_assembly.h"
#include "infrastructure/playlist/m3u_parse_exception.h"
#include "infrastructure/playlist/stable_content_hash.h"

#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace nimbral {

namespace {

using Kept = M3uPiece::Kept;

// An upper limit on the threads that fill series. Each run walks the episodes of all pieces to
// pick out its own, so 8 runs mean 8 walks; a higher limit adds scanning as well as parallel work.
constexpr std::size_t kMaxSeriesRuns = 8;

const QString kHlsWarning = QStringLiteral("Input contains HLS media manifest tags (#EXT-X-*). If this is a single "
                                           "live stream URL, you can also open it via Direct Stream.");

// The entries of a piece that repeat an entry of an earlier piece.
struct Repeats {
    std::vector<bool> ofKept; // of each kept entry; empty when there is none
    // Includes the unclassified ones, which are channels too, so the sum of channels, movies and
    // episodes is the number of repeated entries.
    int64_t channels = 0;
    int64_t unclassified = 0;
    int64_t movies = 0;
    int64_t episodes = 0;
};

// Looks up each kept entry of piece k, by address and name, in the tables of pieces 0 to k-1, so
// the earliest occurrence is the one that stays. It only reads the pieces, which lets join run it
// for several k at once; the `seen` tables must stay intact until all those calls are done.
Repeats repeatsOfEarlierPieces(const std::vector<M3uPiece> &pieces, std::size_t k) {
    Repeats repeats;
    const M3uPiece &piece = pieces[k];
    const auto &pairs = piece.seen.pairs();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto &[address, name] = pairs[i];
        // Computed once and passed to each lookup, as the same pair may be searched for in several
        // tables.
        const uint64_t hash = M3uSeenEntries::hashOf(address, name);
        bool repeated = false;
        for (std::size_t j = 0; j < k && !repeated; ++j)
            repeated = pieces[j].seen.contains(address, name, hash);
        if (!repeated) continue;
        // The flags are allocated at the first repeat, so a piece without repeats leaves the
        // vector empty. Readers must test for empty before they index it.
        if (repeats.ofKept.empty()) repeats.ofKept.assign(pairs.size(), false);
        repeats.ofKept[i] = true;
        switch (piece.kept[i]) {
        // A repeated unclassified entry counts twice on purpose: one off the unclassified total
        // and one off the channels.
        case Kept::unclassifiedChannel: ++repeats.unclassified; [[fallthrough]];
        case Kept::channel: ++repeats.channels; break;
        case Kept::movie: ++repeats.movies; break;
        case Kept::episode: ++repeats.episodes; break;
        }
    }
    return repeats;
}

// What is gathered about one series before its record is made. Title and group come from the first
// piece that keeps an episode of it; the episode count sizes the lists and balances the runs.
struct SeriesBuilder {
    QString title;
    QString group;
    std::optional<QString> posterUrl;
    std::size_t episodeCount = 0;
};

// The series of the whole playlist, in order of their first episode kept, and of each episode of each piece
// its series (-1: dropped). None when a series first seen in a piece lost its first episode there as a
// repeat and the piece spelled the series in more than one way: which spelling names it is then unknown.
struct SeriesPlan {
    FirstSeenTable<SeriesBuilder> series; // by the lower-cased "group::title"
    std::vector<std::vector<std::ptrdiff_t>> seriesOfEpisode;
};

// Walks three parallel sequences per piece: `kept` over all entries, `episode` over the episodes,
// and chunk with inChunk over the same episodes in storage. All three must advance for repeated
// episodes too, or later episodes would land in the wrong series.
std::optional<SeriesPlan> planSeries(std::vector<M3uPiece> &pieces, const std::vector<Repeats> &repeats) {
    SeriesPlan plan;
    plan.seriesOfEpisode.resize(pieces.size());
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        M3uPiece &piece = pieces[k];
        if (piece.episodes.size() == 0) continue;
        // Caches the playlist-wide index of each series of this piece, so its key is looked up
        // only once. It stays -1 until an episode of that series is kept, so a series whose
        // episodes were all repeats is never created from this piece.
        std::vector<std::ptrdiff_t> global(piece.series.size(), -1);
        std::vector<std::ptrdiff_t> &ofEpisode = plan.seriesOfEpisode[k];
        ofEpisode.reserve(piece.episodes.size());
        const std::vector<bool> &repeated = repeats[k].ofKept;
        std::size_t episode = 0;
        std::size_t chunk = 0;
        std::size_t inChunk = 0;
        auto &chunks = piece.episodes.chunks();
        for (std::size_t i = 0; i < piece.kept.size(); ++i) {
            if (piece.kept[i] != Kept::episode) continue;
            const SeriesEpisode &record = chunks[chunk][inChunk];
            // The record is read before this test, so every chunk must hold at least one episode.
            // After the last episode `chunk` is past the end, but no further entry reads it.
            if (++inChunk == chunks[chunk].size()) {
                ++chunk;
                inChunk = 0;
            }
            const uint32_t local = piece.seriesOfEpisode[episode];
            if (!repeated.empty() && repeated[i]) {
                // The placeholder keeps the list aligned with the piece's episodes, which still
                // contain the dropped one.
                ofEpisode.push_back(-1);
                ++episode;
                continue;
            }
            std::ptrdiff_t &series = global[local];
            if (series < 0) {
                const QString &key = piece.series.keyAt(local);
                series = plan.series.indexOf(key);
                if (series < 0) {
                    const M3uPiece::Series &first = piece.series.at(local);
                    // The piece stores one spelling, that of its first episode. Say it was taken
                    // from episode 0 and that one is a repeat, while episode 3 is the first to
                    // stay: the stored spelling is right only if the piece spelled the series
                    // alike throughout. A series already known from an earlier piece skips this
                    // test, as its name is settled.
                    if (first.firstEpisode != episode && !first.sameTextsThroughout) return std::nullopt;
                    series = static_cast<std::ptrdiff_t>(
                        plan.series.insert(key, SeriesBuilder{first.title, first.group, {}, 0}));
                }
            }
            SeriesBuilder &builder = plan.series.at(static_cast<std::size_t>(series));
            ++builder.episodeCount;
            // The first kept episode with a poster supplies it, even if it comes from a later
            // piece than the title.
            if (!builder.posterUrl && record.posterUrl()) builder.posterUrl = record.posterUrl();
            ofEpisode.push_back(series);
            ++episode;
        }
    }
    return plan;
}

// In the series section `isVirtual` is true for the "All Series" entry and false for categories
// that come from a playlist group.
PlaylistCategoryPtr category(QString id, QString name, std::size_t count, bool isVirtual) {
    return std::make_shared<const PlaylistCategory>(PlaylistCategory::Fields{
        .id = std::move(id),
        .name = std::move(name),
        .itemCount = static_cast<int64_t>(count),
        .isVirtual = isVirtual,
    });
}

// The series records with their episodes, and their categories in order of each category's first series.
struct SeriesSection {
    std::shared_ptr<SeriesItemList> items = std::make_shared<SeriesItemList>();
    PlaylistCategoryListPtr categories;
    std::shared_ptr<const SeriesByCategory> byCategory;
};

// Consecutive runs of the series, each with about the same number of episodes, so that threads can fill
// them apart.
std::vector<std::size_t> seriesRuns(FirstSeenTable<SeriesBuilder> &series, std::size_t runs) {
    std::size_t episodes = 0;
    for (std::size_t s = 0; s < series.size(); ++s)
        episodes += series.at(s).episodeCount;
    std::vector<std::size_t> bounds{0};
    std::size_t seen = 0;
    for (std::size_t s = 0; s < series.size(); ++s) {
        seen += series.at(s).episodeCount;
        // Closes a run once the episodes seen reach its share of the total. With 10, 1, 1 and 8
        // episodes and two runs, the first series gives 10 * 2 >= 20 * 1, so the bounds become 0,
        // 1, 4 and each run has 10 episodes. One large series can pass several shares but adds
        // only one bound, so there may be fewer runs than asked for.
        if (seen * runs >= episodes * bounds.size() && bounds.size() < runs) bounds.push_back(s + 1);
    }
    // Adds the end unless the loop already put it there, which avoids an empty last run. Without
    // series the bounds are just {0}, which makes zero runs.
    if (bounds.back() != series.size()) bounds.push_back(series.size());
    return bounds;
}

// Uses up its arguments: the episodes are moved out of the pieces and the plan is emptied.
// Whatever else is needed from the plan, such as its series count, must be read before this call.
SeriesSection buildSeries(std::vector<M3uPiece> &pieces, SeriesPlan &plan) {
    SeriesSection section;
    // All slots exist before the threads start, so each run can write its own range without the
    // vector moving under the others.
    section.items->resize(plan.series.size());
    // Each run of series gathers its own episodes from every piece: the episodes move once, on many threads.
    const std::vector<std::size_t> runs = seriesRuns(plan.series, kMaxSeriesRuns);

    parallelFor(runs.size() - 1, [&](std::size_t run) {
        const std::size_t first = runs[run];
        const std::size_t end = runs[run + 1];
        std::vector<SeriesEpisodeList> episodesOfSeries(end - first);
        for (std::size_t s = first; s < end; ++s)
            episodesOfSeries[s - first].reserve(plan.series.at(s).episodeCount);
        // Going through the pieces in order keeps the episodes of each series in playlist order.
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            const std::vector<std::ptrdiff_t> &seriesOf = plan.seriesOfEpisode[k];
            std::size_t next = 0;
            for (std::vector<SeriesEpisode> &chunk : pieces[k].episodes.chunks()) {
                for (SeriesEpisode &episode : chunk) {
                    const auto series = static_cast<std::size_t>(seriesOf[next++]); // a dropped one is past the end
                    // The runs do not overlap, so a kept episode is moved by exactly one thread.
                    // The -1 of a dropped episode turns into the largest size_t and fails `series
                    // < end` in every run.
                    if (series >= first && series < end) episodesOfSeries[series - first].push_back(std::move(episode));
                }
            }
        }
        for (std::size_t s = first; s < end; ++s) {
            const auto &[key, builder] = plan.series.entries()[s];
            // Both ids come from the lower-cased key alone, so they depend neither on the spelling
            // shown nor on where the text was cut.
            const StableContentHash keyHash = StableContentHash().add(key);
            (*section.items)[s] = std::make_shared<const SeriesItem>(SeriesItem::Fields{
                .id = keyHash.hexWithPrefix(u"m3u_series_"),
                .seriesId = keyHash.hexWithPrefix(u"m3u_"),
                .number = static_cast<int64_t>(s) + 1,
                .name = builder.title,
                .category = builder.group,
                .posterUrl = builder.posterUrl,
                .isXtream = false,
                .m3uEpisodes = std::make_shared<const SeriesEpisodeList>(std::move(episodesOfSeries[s - first])),
            });
        }
    });
    // Frees the moved-from and dropped episodes on several threads, one piece each. It has to wait
    // for the runs above, since each of them reads every piece.
    parallelFor(pieces.size(), [&](std::size_t k) {
        pieces[k].episodes = M3uChunkedList<SeriesEpisode>();
        plan.seriesOfEpisode[k] = {};
    });
    plan.series = FirstSeenTable<SeriesBuilder>();

    // Groups series by the category text as stored, without lower-casing it here as the series key
    // was.
    FirstSeenTable<std::vector<SeriesItemPtr>> lists;
    for (const SeriesItemPtr &item : *section.items) {
        const std::ptrdiff_t list = lists.indexOf(item->category());
        lists.at(list >= 0 ? static_cast<std::size_t>(list) : lists.insert(item->category(), {})).push_back(item);
    }

    auto categories = std::make_shared<PlaylistCategoryList>();
    categories->reserve(lists.size() + 1);
    categories->push_back(
        category(QStringLiteral("__all__"), QStringLiteral("All Series"), section.items->size(), true));
    auto byCategory = std::make_shared<SeriesByCategory>();
    byCategory->reserve(lists.size());
    for (auto &[group, items] : lists.entries()) {
        // The count must be taken before the next statement moves `items` away.
        categories->push_back(category(group, group, items.size(), false));
        byCategory->insertOrAssign(group, std::make_shared<const SeriesItemList>(std::move(items)));
    }
    section.categories = std::move(categories);
    section.byCategory = std::move(byCategory);
    return section;
}

// The channels and movies of one piece that stay, numbered for the whole playlist.
struct PieceRecords {
    BatchRecords<Channel> channels;
    BatchRecords<VodItem> movies;
};

// Moves one piece's channels and movies into `records` without the repeats. It touches neither the
// piece's episodes nor other pieces, so the pieces can be processed at the same time.
void takeRecords(M3uPiece &piece, const Repeats &repeats, int64_t channelsBefore, int64_t moviesBefore,
                 PieceRecords &records) {
    records.channels.items.reserve(piece.channels.size() - static_cast<std::size_t>(repeats.channels));
    records.movies.items.reserve(piece.movies.size() - static_cast<std::size_t>(repeats.movies));
    std::size_t channel = 0;
    std::size_t movie = 0;
    for (std::size_t i = 0; i < piece.kept.size(); ++i) {
        const bool repeated = !repeats.ofKept.empty() && repeats.ofKept[i];
        switch (piece.kept[i]) {
        case Kept::channel:
        case Kept::unclassifiedChannel: {
            // A repeated record is taken out too: the index has to advance past it, and it is
            // released when the case ends.
            std::shared_ptr<Channel> record = std::move(piece.channels[channel++]);
            if (repeated) break;
            // With 100 channels before this piece and two already kept from it, the next one gets
            // 100 + 2 + 1 = 103. Repeats leave no gap, as only kept records are counted.
            record->setNumber(channelsBefore + static_cast<int64_t>(records.channels.items.size()) + 1);
            records.channels.items.push_back(std::move(record));
            break;
        }
        case Kept::movie: {
            std::shared_ptr<VodItem> record = std::move(piece.movies[movie++]);
            if (repeated) break;
            record->setNumber(moviesBefore + static_cast<int64_t>(records.movies.items.size()) + 1);
            records.movies.items.push_back(std::move(record));
            break;
        }
        // Episodes stay in the piece for buildSeries, which places them by the plan.
        case Kept::episode: break;
        }
    }
    piece.channels = {};
    piece.movies = {};
    // The plan was made from this list, so it must be complete before the list is dropped here.
    piece.kept = {};
    records.channels.share();
    records.movies.share();
}

// Appends the warnings in a fixed order and leaves out those whose count is zero.
QStringList warningsOf(bool sawHlsTag, bool sawHeader, int64_t malformed, int64_t duplicates, int64_t unclassified) {
    QStringList warnings;
    if (sawHlsTag) warnings.append(kHlsWarning);
    if (!sawHeader)
        warnings.append(
            QStringLiteral("Playlist did not start with an #EXTM3U header; parsed using permissive M3U fallback."));
    if (malformed > 0)
        warnings.append(QStringLiteral("Skipped ") + QString::number(malformed) +
                        QStringLiteral(" malformed or incomplete playlist line(s)."));
    if (duplicates > 0)
        warnings.append(QStringLiteral("Removed ") + QString::number(duplicates) +
                        QStringLiteral(" duplicate playlist entry(s)."));
    if (unclassified > 0)
        warnings.append(QString::number(unclassified) +
                        QStringLiteral(" entry(s) lacked explicit Live/Movie/Series metadata and were placed in "
                                       "\"Unclassified (Fallback)\"."));
    return warnings;
}

} // namespace

// Returns null when the pieces have to be read again as one, and throws when no entry is left. The
// pieces are taken by value because their contents are moved out or freed along the way.
PlaylistDocumentPtr M3uPieceJoin::join(std::vector<M3uPiece> pieces, const QString &sanitizedSourceLabel,
                                       PlaylistSourceType sourceType, const QString &title,
                                       const QElapsedTimer &stopwatch, const std::function<void()> &whenJoining) {
    // Positions in the first piece are those of the whole playlist, so only later pieces can carry
    // a wrong one. A single piece is never turned away here.
    for (std::size_t k = 1; k < pieces.size(); ++k) {
        if (pieces[k].namedByPosition) return nullptr;
    }
    std::vector<Repeats> repeats(pieces.size());
    // Piece 0 has nothing before it and keeps its empty Repeats, so the jobs are shifted by one.
    // Subtracting the minimum rather than 1 keeps the unsigned count at 0 when there are no
    // pieces.
    parallelFor(pieces.size() - std::min<std::size_t>(pieces.size(), 1),
                [&](std::size_t k) { repeats[k + 1] = repeatsOfEarlierPieces(pieces, k + 1); });
    std::optional<SeriesPlan> seriesPlan = planSeries(pieces, repeats);
    if (!seriesPlan) return nullptr;
    // Must stay behind the last null return: the callback may free the input, which the caller
    // would need for a second reading.
    if (whenJoining) whenJoining();

    bool sawHeader = false;
    bool sawHlsTag = false;
    std::optional<QString> detectedXmltvUrl;
    int64_t malformed = 0;
    int64_t duplicates = 0;
    int64_t unclassified = 0;
    text::IntakeCuts cuts;
    // Running totals, with one extra slot for the sum. Pieces of 100 and 80 channels, 5 of the
    // latter repeated, give 0, 100, 175: numbering in the second piece starts at 101, and back()
    // is the number of channels kept.
    std::vector<int64_t> channelsBefore(pieces.size() + 1, 0);
    std::vector<int64_t> moviesBefore(pieces.size() + 1, 0);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const M3uPiece &piece = pieces[k];
        const Repeats &repeated = repeats[k];
        sawHeader = sawHeader || piece.sawHeader;
        sawHlsTag = sawHlsTag || piece.sawHlsTag;
        // The first piece that found an address wins, as its line comes first in the text.
        if (!detectedXmltvUrl) detectedXmltvUrl = piece.detectedXmltvUrl;
        malformed += piece.malformedCount;
        cuts.add(piece.cuts);
        // The piece's own count covers repeats inside it; the other three add those of earlier
        // pieces. `repeated.unclassified` is left out because the channels already include it.
        duplicates += piece.duplicateCount + repeated.channels + repeated.movies + repeated.episodes;
        unclassified += piece.unclassifiedCount - repeated.unclassified;
        channelsBefore[k + 1] = channelsBefore[k] + static_cast<int64_t>(piece.channels.size()) - repeated.channels;
        moviesBefore[k + 1] = moviesBefore[k] + static_cast<int64_t>(piece.movies.size()) - repeated.movies;
    }
    if (channelsBefore.back() == 0 && moviesBefore.back() == 0 && seriesPlan->series.size() == 0)
        throw M3uParseException(M3uParseException::Kind::noPlayableStreams);

    // The records of each piece are taken and indexed on their own thread, which also frees the piece's
    // duplicate table.
    std::vector<PieceRecords> records(pieces.size());
    parallelFor(pieces.size(), [&](std::size_t k) {
        pieces[k].seen = M3uSeenEntries();
        pieces[k].keptNames = M3uTextArena();
        takeRecords(pieces[k], repeats[k], channelsBefore[k], moviesBefore[k], records[k]);
    });
    repeats = {};

    // The batches are pointers into `records`, so that vector must not be resized while the two
    // assemblies work on them.
    std::vector<BatchRecords<Channel> *> channelBatches;
    std::vector<BatchRecords<VodItem> *> movieBatches;
    for (PieceRecords &piece : records) {
        channelBatches.push_back(&piece.channels);
        movieBatches.push_back(&piece.movies);
    }
    ListAssembly<Channel, ChannelsById> channels(std::move(channelBatches));
    ListAssembly<VodItem, MoviesById> movies(std::move(movieBatches));
    SeriesSection series;
    // The series can be built beside the channel and movie jobs because they need only the
    // episodes and the plan, which those jobs are not given.
    std::vector<std::function<void()>> sharing{[&] { series = buildSeries(pieces, *seriesPlan); }};
    channels.addSharingJobs(sharing, false);
    movies.addSharingJobs(sharing, true);
    runTogether(sharing);
    std::vector<std::function<void()>> taking;
    channels.addTakingJob(taking);
    movies.addTakingJob(taking);
    // The taking jobs form a second round, started only once the call that runs the sharing jobs
    // has returned.
    runTogether(taking);

    PlaylistDocument::Fields fields;
    fields.title = title;
    fields.sourceType = sourceType;
    fields.sanitizedSourceLabel = sanitizedSourceLabel;
    fields.channels = channels.items();
    fields.channelCategories = channels.categories({
        {QStringLiteral("__all__"), QStringLiteral("All Live TV"), channels.count(), true},
        {QStringLiteral("__favorites__"), QStringLiteral("Favorites"), 0, true},
    });
    fields.channelsByCategory = channels.byCategory<ChannelsByCategory>();
    fields.channelsById = channels.byId();
    fields.movies = movies.items();
    fields.movieCategories =
        movies.categories({{QStringLiteral("__all__"), QStringLiteral("All Movies"), movies.count(), true}});
    fields.moviesByCategory = movies.byCategory<MoviesByCategory>();
    fields.moviesById = movies.byId();
    fields.movieIdSet = movies.idSet();
    fields.series = std::move(series.items);
    fields.seriesCategories = std::move(series.categories);
    fields.seriesByCategory = std::move(series.byCategory);
    fields.unclassifiedLiveCount = unclassified;
    fields.malformedLineCount = malformed;
    fields.duplicateRemovedCount = duplicates;
    fields.warnings = warningsOf(sawHlsTag, sawHeader, malformed, duplicates, unclassified);
    fields.detectedXmltvUrl = detectedXmltvUrl;
    fields.intakeCuts = std::move(cuts);
    // The caller started this clock before reading, so the time includes the reading of the pieces
    // and any earlier attempt that did not join.
    fields.parseDurationMs = stopwatch.elapsed();
    fields.loadedAt = SystemClock().now().toLocal();
    return std::make_shared<const PlaylistDocument>(std::move(fields));
}

} // namespace nimbral
