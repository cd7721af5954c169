/*
 * Writes large JSON arrays directly as text for the library benchmarks to decode and build from.
 * One generate() call seeds the random source once, then fills the three category bodies and the
 * three lists from that single running sequence, so the order of the draws is part of the result.
 * Lists and categories fit together through the sizes alone: an item draws its category from the
 * ids that the matching category body numbers from 1. Text is appended without JSON escaping, so
 * the words used must not need it.
 */
#pragma once

#include "seeded_random.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <string_view>

// Player-API style catalogue replies for Xtream benchmarks: the six JSON bodies of one account (live,
// movie and series categories and lists) with the members real panels send, most of which the library
// builder skips. Deterministic for given sizes; every host is under ".invalid", so nothing is reachable.
namespace nimbral::bench {

// A list with items needs a category count of at least 1, because that count is the divisor when
// an item draws its category. An item count of 0 gives the empty array "[]".
struct XtreamCatalogSize {
    int liveStreams = 50'000;
    int movies = 100'000;
    int series = 20'000;
    int liveCategories = 400;
    int movieCategories = 250;
    int seriesCategories = 120;
};

struct XtreamCatalogReplies {
    QByteArray liveCategories;
    QByteArray liveStreams;
    QByteArray vodCategories;
    QByteArray vodStreams;
    QByteArray seriesCategories;
    QByteArray series;

    // Counts the bytes before decoding; buildLibraryDocument reports this sum as its input_mb.
    int64_t totalBytes() const {
        return liveCategories.size() + liveStreams.size() + vodCategories.size() + vodStreams.size() +
               seriesCategories.size() + series.size();
    }
};

class XtreamCatalogGenerator : private SeededRandom {
public:
    XtreamCatalogReplies generate(const XtreamCatalogSize &size) {
        // Reseeding on each call makes a reused generator repeat its output. The calls below share
        // one sequence, so reordering them or changing one size also changes the random values in
        // the bodies built later.
        reseed(0x2545F4914F6CDD1DULL);
        XtreamCatalogReplies replies;
        replies.liveCategories = categories(size.liveCategories, "LIVE");
        replies.vodCategories = categories(size.movieCategories, "VOD");
        replies.seriesCategories = categories(size.seriesCategories, "SERIES");
        replies.liveStreams = liveStreams(size.liveStreams, size.liveCategories);
        replies.vodStreams = movies(size.movies, size.movieCategories);
        replies.series = seriesList(size.series, size.seriesCategories);
        return replies;
    }

private:
    // Letters only: these words go straight into JSON strings, where a quote or a backslash would
    // break the reply.
    static constexpr std::array<std::string_view, 32> kWords{
        "Harbor", "Lights",  "Silent", "River",  "Golden", "Empire",  "Shadow", "Northern",
        "Last",   "Kingdom", "Broken", "Signal", "Summer", "Station", "Wild",   "Crown",
        "Night",  "Falcon",  "Velvet", "Storm",  "Hidden", "Garden",  "Iron",   "Coast",
        "Blue",   "Horizon", "Secret", "Line",   "Red",    "Valley",  "Stone",  "Bridge"};
    static constexpr std::array<std::string_view, 8> kCountries{"UK", "US", "FR", "DE", "AR", "ES", "IT", "TR"};
    static constexpr std::array<std::string_view, 6> kQualities{"HD", "FHD", "SD", "4K", "HEVC", "UHD"};

    template <std::size_t N> std::string_view pick(const std::array<std::string_view, N> &values) {
        return pickOf(values);
    }

    static void append(QByteArray &out, std::string_view text) { out.append(text.data(), qsizetype(text.size())); }
    static void appendNumber(QByteArray &out, int64_t value) { out.append(QByteArray::number(qlonglong(value))); }

    void appendTitle(QByteArray &out, int words) {
        for (int w = 0; w < words; ++w) {
            if (w > 0) out += ' ';
            append(out, pick(kWords));
        }
    }

    // Ids run from 1 to count without gaps, which the lists rely on when they draw a category.
    // They are written as strings, and a name reads like "LIVE | UK Harbor Lights".
    QByteArray categories(int count, std::string_view prefix) {
        QByteArray out = "[";
        for (int i = 1; i <= count; ++i) {
            if (i > 1) out += ',';
            out += R"({"category_id":")";
            appendNumber(out, i);
            out += R"(","category_name":")";
            append(out, prefix);
            out += " | ";
            append(out, pick(kCountries));
            out += ' ';
            appendTitle(out, 2);
            out += R"(","parent_id":0})";
        }
        return out + "]";
    }

    QByteArray liveStreams(int count, int categoryCount) {
        QByteArray out;
        // A rough size per stream, to avoid regrowing the buffer: 50,000 streams reserve
        // 21,000,000 bytes. Widening to 64 bits first keeps the product from overflowing int at
        // large counts.
        out.reserve(int64_t(count) * 420);
        out += '[';
        for (int i = 1; i <= count; ++i) {
            if (i > 1) out += ',';
            // Kept in a local because it is used twice: stream 7 with "UK" gets a name starting
            // "UK: " and the guide id "7.UK".
            const std::string_view country = pick(kCountries);
            // The remainder is 0 to categoryCount - 1, so adding 1 gives an id that categories()
            // wrote for the same count.
            const int64_t category = 1 + int64_t(next() % uint64_t(categoryCount));
            out += R"({"num":)";
            appendNumber(out, i);
            out += R"(,"name":")";
            append(out, country);
            out += ": ";
            appendTitle(out, 2);
            out += ' ';
            append(out, pick(kQualities));
            out += R"(","stream_type":"live","stream_id":)";
            // Each list numbers from its own base: live from 100001, movies from 500001, series
            // from 900001. The ranges stay apart as long as there are at most 400,000 live streams
            // and 400,000 movies.
            appendNumber(out, 100000 + i);
            out += R"(,"stream_icon":"http://picons.example-cdn.invalid/)";
            // Icons repeat every 7,000 streams: streams 1 and 7001 both point to 1.png, and stream
            // 7000 to 0.png.
            appendNumber(out, i % 7000);
            out += R"(.png","epg_channel_id":")";
            appendNumber(out, i);
            out += '.';
            append(out, country);
            out += R"(","added":"1690000000","custom_sid":"","tv_archive":0,"direct_source":"",)";
            out += R"("tv_archive_duration":0,"category_id":")";
            appendNumber(out, category);
            out += R"(","category_ids":[)";
            appendNumber(out, category);
            out += R"(],"thumbnail":""})";
        }
        return out + "]";
    }

    QByteArray movies(int count, int categoryCount) {
        QByteArray out;
        out.reserve(int64_t(count) * 520);
        out += '[';
        for (int i = 1; i <= count; ++i) {
            if (i > 1) out += ',';
            const int64_t category = 1 + int64_t(next() % uint64_t(categoryCount));
            // The remainder is 0 to 54, so years run from 1970 to 2024; the same year goes into
            // the name and the "year" member.
            const int64_t year = 1970 + int64_t(next() % 55);
            out += R"({"num":)";
            appendNumber(out, i);
            out += R"(,"name":")";
            appendTitle(out, 2 + int(next() % 3));
            out += " (";
            appendNumber(out, year);
            // The text starts with a parenthesis followed by a quote, which would end a plain raw
            // string at once; the j delimiter prevents that.
            out += R"j()","title":"x","year":")j";
            appendNumber(out, year);
            out += R"(","stream_type":"movie","stream_id":)";
            appendNumber(out, 500000 + i);
            out += R"(,"stream_icon":"https://image.tmdb.invalid/t/p/w600_and_h900_bestv2/)";
            // Base 36 turns a number below 100,000,000 into a file name of at most six characters.
            // The number is drawn, not counted, so two movies may share one.
            out += QByteArray::number(qulonglong(next() % 100000000), 36);
            out += R"(.jpg","rating":")";
            // Two separate draws form the rating, from 0.0 to 9.9.
            appendNumber(out, int64_t(next() % 10));
            out += '.';
            appendNumber(out, int64_t(next() % 10));
            out += R"(","rating_5based":3.5,"added":"1690000000","is_adult":0,"category_id":")";
            appendNumber(out, category);
            out += R"(","category_ids":[)";
            appendNumber(out, category);
            out += R"(],"container_extension":")";
            out += next() % 3 == 0 ? "mp4" : "mkv";
            out += R"(","custom_sid":"","direct_source":""})";
        }
        return out + "]";
    }

    QByteArray seriesList(int count, int categoryCount) {
        QByteArray out;
        out.reserve(int64_t(count) * 900);
        out += '[';
        for (int i = 1; i <= count; ++i) {
            if (i > 1) out += ',';
            const int64_t category = 1 + int64_t(next() % uint64_t(categoryCount));
            out += R"({"num":)";
            appendNumber(out, i);
            out += R"(,"name":")";
            appendTitle(out, 2 + int(next() % 2));
            out += R"(","title":"x","year":"2019","stream_type":"series","series_id":)";
            appendNumber(out, 900000 + i);
            out += R"(,"cover":"https://image.tmdb.invalid/t/p/w600_and_h900_bestv2/)";
            out += QByteArray::number(qulonglong(next() % 100000000), 36);
            out += R"(.jpg","plot":")";
            // The 40-word plot is the longest member, and the main reason this list reserves more
            // bytes per item than the others.
            appendTitle(out, 40);
            out += R"(.","cast":")";
            appendTitle(out, 6);
            out += R"(","director":")";
            appendTitle(out, 2);
            out += R"(","genre":"Drama, Crime","releaseDate":"2019-03-0)";
            // The literal already ends in the day's leading zero, so the draw must stay a single
            // digit: 1 to 9 gives 2019-03-01 to 2019-03-09.
            appendNumber(out, 1 + int64_t(next() % 9));
            out += R"(","release_date":"2019-03-01","last_modified":"1690000000","rating":"8.1",)";
            out += R"("rating_5based":4.05,"backdrop_path":["https://image.tmdb.invalid/t/p/w1280/)";
            out += QByteArray::number(qulonglong(next() % 100000000), 36);
            out += R"(.jpg"],"youtube_trailer":"","episode_run_time":"45","category_id":")";
            appendNumber(out, category);
            out += R"(","category_ids":[)";
            appendNumber(out, category);
            out += "]}";
        }
        return out + "]";
    }
};

} // namespace nimbral::bench
