/*
 * Builds catalogue replies as JSON text, by joining ready-written fragments from fixed tables
 * under the control of a seeded generator. generate() asks for the account and then, for each of
 * three kinds, for categories and a list; a list is made of items, and an item passes its values
 * through member(), which may leave one out. The draws share one generator state, so a draw added
 * or removed anywhere changes what the later ones give for the same seed.
 */
#pragma once

#include "../../../bench/seeded_random.h"

#include <QByteArray>
#include <QByteArrayList>
#include <array>
#include <cstdint>
#include <string_view>

// Catalogue replies of an Xtream account that walk the library builder's rules at random: ids as numbers,
// texts, decimals, booleans or null, missing and repeated; names empty, escaped or in other scripts; category
// ids that exist or not; artwork as addresses, bare paths, placeholders or protocol-relative; backdrops as
// lists, JSON-list texts or comma-separated texts; ratings and years in every form; lists as arrays or
// objects, elements that are no objects, account replies, broken JSON and bytes that are no UTF-8. The same
// seed gives the same replies.
namespace nimbral::testing {

// The inheritance is private so that a user of the class cannot draw from the generator and shift
// the replies that follow.
class RandomCatalog : private bench::SeededRandom {
public:
    explicit RandomCatalog(uint64_t seed) : SeededRandom(seed) {}

    // The account reply, then live categories, live streams, movie categories, movies, series categories and
    // series.
    QByteArrayList generate(int itemsPerList) {
        // Holds seven entries at the end: the account, then two for each of the three kinds. A
        // second call goes on from the generator's present state, so equal replies need a new
        // object with the same seed.
        QByteArrayList replies;
        replies << account();
        for (const char *kind : {"live", "movie", "series"}) {
            replies << categories();
            replies << list(kind, itemsPerList);
        }
        return replies;
    }

private:
    using Text = std::string_view;

    // The entries are JSON source with their own quotes, so 42, true and null are values that are
    // no texts. A doubled backslash leaves the escape for the JSON reader to resolve: one entry
    // holds a whole surrogate pair, another half of one. A single \x puts the raw byte into the
    // reply. The literal after \xA7 is split because the letter a that follows would be read as a
    // further hex digit.
    static constexpr std::array<Text, 14> kNames{"\"News One HD\"",
                                                 "\"\"",
                                                 "null",
                                                 "\"  padded  \"",
                                                 "\"Caf\\u00e9 \\\"Q\\\"\"",
                                                 "\"\\ud83d\\udcfa TV\"",
                                                 "\"\\ud800 lone\"",
                                                 "\"\xC3\xA7"
                                                 "a va\"",
                                                 "\"Bad \xFF byte\"",
                                                 "42",
                                                 "true",
                                                 "\"\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1\"",
                                                 "\"Movie (2019)\"",
                                                 "\"Show: Part 2 \\u2013 x\""};
    // 101 stands here as a number and as a text, which gives repeated ids in two forms. 1e3 is
    // 1000, the id that item() gives to element 0. The last entry is 2 to the power of 64, one
    // more than an unsigned 64-bit integer holds.
    static constexpr std::array<Text, 12> kIds{"101",     "\"102\"", "103.0",   "\"  104 \"",
                                               "null",    "\"\"",    "true",    "1e3",
                                               "\"abc\"", "-5",      "\"101\"", "18446744073709551616"};
    // Categories and items draw from this same table independently, so an item's category may be
    // listed, missing or listed twice.
    static constexpr std::array<Text, 10> kCategoryIds{"\"1\"", "2",       "\"3\"", "\"99\"", "null",
                                                       "\"\"",  "\" 1 \"", "[1]",   "4.0",    "\"Caf\\u00e9\""};
    // The quoted null is a text of four letters, unlike the bare null further down.
    static constexpr std::array<Text, 12> kArtwork{"\"http://img.test/a.png\"",
                                                   "\"https://img.test/b.jpg\"",
                                                   "\"//img.test/c.png\"",
                                                   "\"/t/p/w500/d.jpg\"",
                                                   "\"/e.webp\"",
                                                   "\"null\"",
                                                   "\"0\"",
                                                   "\"ftp://img.test/f\"",
                                                   "\"\"",
                                                   "null",
                                                   "\"N/A\"",
                                                   "\"img.test/g.png\""};
    // The second entry is a JSON list inside a JSON text, hence the double escaping: the reader
    // first gets a text and has to parse that again to reach the two addresses.
    static constexpr std::array<Text, 9> kBackdrops{"[\"https://img.test/b1.jpg\",\"http://img.test/b2.jpg\"]",
                                                    "\"[\\\"/bd.jpg\\\",\\\"https://img.test/bd2.jpg\\\"]\"",
                                                    "\"https://img.test/s1.jpg,http://img.test/s2.jpg\"",
                                                    "\"[not json\"",
                                                    "[]",
                                                    "\"https://img.test/b.jpg\"",
                                                    "[1, null, \"//img.test/x.jpg\"]",
                                                    "{\"a\":1}",
                                                    "null"};
    static constexpr std::array<Text, 10> kRatings{"\"7.5\"",    "0",    "\"0\"", "8",       "7.25",
                                                   "\"7,5/10\"", "null", "\"\"",  "\"abc\"", "1e1"};
    static constexpr std::array<Text, 8> kYears{"\"2019\"", "2020", "\"2019-05-03\"", "\"99\"",
                                                "null",     "\"\"", "\" 1995 \"",     "\"circa 2001\""};
    static constexpr std::array<Text, 7> kContainers{"\"mkv\"", "\"MP4\"",  "\"video/mp4\"", "\"\"",
                                                     "null",    "\"m3u8\"", "\"Avi \""};

    // Hides the base class's function of the same name, hence the qualified call inside. The
    // result is a QByteArray so that callers can join it with +.
    template <std::size_t N> QByteArray pickOf(const std::array<Text, N> &values) {
        const Text text = SeededRandom::pickOf(values);
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    }

    QByteArray account() {
        // A draw of 0 gives an empty reply and 1 a refused login; the other draws give an active
        // account that differs in its output formats.
        switch (pick(5)) {
        case 0: return {};
        case 1: return "{\"user_info\":{\"auth\":0}}";
        default:
            return "{\"user_info\":{\"auth\":1,\"status\":\"Active\",\"exp_date\":\"1767225600\",\"max_connections\":"
                   "\"2\",\"allowed_output_formats\":" +
                   QByteArray(chance(50) ? "[\"m3u8\"]" : "[\"ts\",\"rtmp\"]") +
                   "},\"server_info\":{\"timezone\":\"Europe/Berlin\"}}";
        }
    }

    QByteArray categories() {
        // An object in the place where a list belongs.
        if (chance(5)) return "{\"error\":\"nope\"}";
        QByteArray out = "[";
        // The count is drawn once, before the loop. A draw of 0 gives an empty list.
        for (int i = 0, count = pick(6); i < count; ++i) {
            if (i > 0) out += ',';
            out += "{\"category_id\":" + pickOf(kCategoryIds) + ",\"category_name\":" + pickOf(kNames) + "}";
        }
        return out + "]";
    }

    // A member that is written brings its own trailing comma, and one that is left out brings
    // nothing. The caller therefore has to close the object with a member that does not come from
    // here.
    QByteArray member(const char *key, const QByteArray &value) {
        return chance(85) ? QByteArray("\"") + key + "\":" + value + "," : QByteArray();
    }

    QByteArray item(const char *kind, int i) {
        if (chance(3)) return chance(50) ? "\"not an object\"" : "[1,2]";
        QByteArray out = "{";
        out += member("num", QByteArray::number(i));
        out += member(chance(80) ? "name" : "title", pickOf(kNames));
        // 1000 + i is different for each element of a list; the table is where repeated and
        // unusable ids come from.
        const QByteArray id = chance(70) ? QByteArray::number(1000 + i) : pickOf(kIds);
        // kind is a C string, and comparing two of those with == would compare pointers, hence the
        // string_view.
        out += member(std::string_view(kind) == "series" ? (chance(85) ? "series_id" : "id")
                                                         : (chance(85) ? "stream_id" : "id"),
                      id);
        out += member("category_id", pickOf(kCategoryIds));
        out += member(chance(50) ? "stream_icon" : "cover", pickOf(kArtwork));
        out += member("epg_channel_id", chance(50) ? "\"ch" + QByteArray::number(i) + ".test\"" : pickOf(kNames));
        out += member(chance(70) ? "backdrop_path" : "backdrop", pickOf(kBackdrops));
        out += member("rating", pickOf(kRatings));
        out += member(pick(3) == 0 ? "year" : (chance(50) ? "releaseDate" : "release_date"), pickOf(kYears));
        out += member("container_extension", pickOf(kContainers));
        out += member("plot", pickOf(kNames));
        out += member("genre", pickOf(kNames));
        // The value holds brackets, braces, commas and an escape, so a reader that skips this
        // member has to follow the nesting to find its end.
        out += member("nested", "{\"a\":[1,{\"b\":null}],\"c\":\"\\u0041\"}");
        if (chance(10)) out += member("name", "\"Second name\""); // a repeated member
        // Written without a draw and without a trailing comma. It ends the object properly
        // whichever members before it were left out.
        out += "\"added\":\"1700000000\"}";
        return out;
    }

    QByteArray list(const char *kind, int count) {
        // One draw decides the form of the whole reply: below 3 it is cut JSON, 3 and 4 an account
        // reply, 5 an empty list behind a UTF-8 byte order mark, 6 to 19 an object, and from 20 on
        // an array.
        const int shape = pick(100);
        if (shape < 3) return "[{\"broken\":";
        if (shape < 5) return "{\"user_info\":{\"auth\":1}}";
        if (shape < 6) return "\xEF\xBB\xBF[]";
        const bool asObject = shape < 20;
        QByteArray out = asObject ? "{" : "[";
        for (int i = 0; i < count; ++i) {
            if (i > 0) out += ',';
            // In the object form the elements are keyed by their position, "0", "1" and so on.
            if (asObject) out += "\"" + QByteArray::number(i) + "\":";
            out += item(kind, i);
        }
        return out + (asObject ? "}" : "]");
    }
};

} // namespace nimbral::testing
