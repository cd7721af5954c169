/*
 * Builds a whole M3U playlist in memory as one QByteArray, so that the benchmarks can parse it or
 * write it to disk. One public call reseeds the random source, reserves the buffer, writes the
 * header line and then appends entries by index, each as an #EXTINF line followed by an address
 * line. Live channels and movies take their names from random draws, while episodes derive theirs
 * from the index so that neighbours form shows. The draws come from one shared sequence, so
 * adding, removing or reordering a draw changes the entries after it and makes sizes and timings
 * incomparable with earlier runs.
 */
#pragma once

#include "seeded_random.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>

// M3U playlists for parser benchmarks, written straight as UTF-8 bytes, the form playlists arrive in.
// Deterministic for a given entry count; every host is under ".invalid", so nothing here is reachable.
//
// Two shapes:
// - compact: the m3u_plus text of a small panel, with few distinct names, groups and logos, an occasional
//   "|" header suffix and nothing non-ASCII beyond a few group names;
// - provider: what large provider accounts serve: live channels with tvg-* attributes, group-title, catchup
//   and catchup-days and country-prefixed names, movies with the year in the title, series episodes
//   written "S02 E22", many entries with a "|User-Agent=…&Referer=…" suffix, hundreds of groups, a logo of
//   its own for most entries and a share of names in Arabic, Greek, Turkish or accented Latin letters.
//   About 237 bytes an entry.
namespace nimbral::bench {

// Selects three things together in generate: the seed, the header line and the function that
// writes an entry.
enum class M3uPlaylistShape { compact, provider };

// The random source is a private base, so callers can only choose a shape and call generate.
// Generating advances that inherited state, so one object must not be used by two threads at once.
class M3uPlaylistGenerator : private SeededRandom {
public:
    // Only stores the shape; seeding waits until generate, so constructing the object early or
    // late does not affect the text.
    explicit M3uPlaylistGenerator(M3uPlaylistShape shape = M3uPlaylistShape::compact) : m_shape(shape) {}

    // Returns the header plus two lines per entry, or the header alone for a count of zero. The
    // count sets only the reserve and the loop end, so a shorter playlist is an exact prefix of a
    // longer one of the same shape.
    QByteArray generate(int entryCount) {
        // Reseeding here rather than in the constructor makes a second call on the same object
        // return the same bytes instead of continuing the sequence.
        reseed(m_shape == M3uPlaylistShape::compact ? 0x9E3779B97F4A7C15ULL : 0x6A09E667F3BCC909ULL);
        // The reserve of 272 bytes an entry leaves headroom over the provider average: a million
        // entries reserve 272,000,256 bytes for about 237 million used. The count is widened
        // before multiplying because the product would no longer fit a 32-bit int from 7,895,161
        // entries.
        QByteArray out;
        // A reserve that falls short would copy the whole text once it is full.
        out.reserve(static_cast<qsizetype>(entryCount) * 272 + 256);
        if (m_shape == M3uPlaylistShape::compact) {
            out += "#EXTM3U url-tvg=\"http://epg.example-provider.invalid/xmltv.php?username=u1&password=p1\"\n";
            for (int i = 0; i < entryCount; ++i)
                appendCompactEntry(out, i);
        } else {
            // The same guide address appears under both attribute names, so a parser meets the two
            // spellings in one header.
            out += "#EXTM3U x-tvg-url=\"http://epg.line-provider.invalid/xmltv.php?username=k7Hq2x&password=Rt94pZ\" "
                   "url-tvg=\"http://epg.line-provider.invalid/xmltv.php?username=k7Hq2x&password=Rt94pZ\"\n";
            for (int i = 0; i < entryCount; ++i)
                appendProviderEntry(out, i);
        }
        return out;
    }

private:
    using Words = std::string_view;

    // Copies by explicit length, since a string_view need not end in a null byte.
    static void append(QByteArray &out, Words text) { out.append(text.data(), static_cast<qsizetype>(text.size())); }
    // Width is a minimum, padded with zeros: 5 with width 2 gives "05", 22 stays "22", and width 0
    // adds nothing. It must stay below 32, because the size snprintf returns is used as the length
    // to copy from the buffer; an int64_t alone needs at most 20 characters.
    static void appendNumber(QByteArray &out, int64_t value, int width = 0) {
        char buffer[32];
        const int size = std::snprintf(buffer, sizeof buffer, "%0*lld", width, static_cast<long long>(value));
        out.append(buffer, size);
    }
    // Base 36 uses digits and lower-case letters, which gives short file names that need no
    // escaping in an address.
    static void appendBase36(QByteArray &out, uint64_t value) { out += QByteArray::number(value, 36); }

    // The compact shape.

    static constexpr std::array<Words, 12> kCountries{"UK", "US", "FR", "DE", "AR", "ES",
                                                      "IT", "NL", "PT", "TR", "PL", "IN"};
    // Non-ASCII names in these tables are copied byte for byte, so this source has to stay UTF-8
    // for the playlist to be UTF-8.
    static constexpr std::array<Words, 16> kLiveThemes{
        "Entertainment", "News",      "Sports", "Movies Channels", "Kids",      "Documentary", "Music",    "Local",
        "Sports Events", "Religious", "Cinéma", "Nature",          "Lifestyle", "Comedy",      "Business", "Regional"};
    static constexpr std::array<Words, 12> kMovieGenres{"Action",    "Drama",         "Comedy",       "Thriller",
                                                        "Horror",    "Family",        "Sci-Fi",       "Romance",
                                                        "Animation", "Documentaries", "Arabic أفلام", "4K UHD"};
    static constexpr std::array<Words, 8> kSeriesGenres{"Drama",   "Crime", "Comedy",  "Kids",
                                                        "Reality", "Anime", "Turkish", "Docuseries"};
    // The array size must match the list: a size larger than the list compiles and leaves empty
    // words at the end. Changing the length also changes the episode names, which index this table
    // by show number.
    static constexpr std::array<Words, 32> kWords{
        "Harbor", "Lights",  "Silent", "River",  "Golden", "Empire",  "Shadow", "Northern",
        "Last",   "Kingdom", "Broken", "Signal", "Summer", "Station", "Wild",   "Crown",
        "Night",  "Falcon",  "Velvet", "Storm",  "Hidden", "Garden",  "Iron",   "Coast",
        "Blue",   "Horizon", "Secret", "Line",   "Red",    "Valley",  "Stone",  "Bridge"};
    static constexpr std::array<Words, 6> kQualities{"HD", "FHD", "SD", "4K", "HEVC", "UHD"};

    // Words are drawn independently, so a title may repeat one. Spaces go only between words, and
    // callers add their own separators around the title.
    void appendTitle(QByteArray &out, int words) {
        for (int w = 0; w < words; ++w) {
            if (w > 0) out += ' ';
            append(out, pickOf(kWords));
        }
    }

    // The id is unique within a section because the entry index is, and the section keeps live,
    // movie and series addresses apart. This also ends the entry's second line.
    void appendCompactAddress(QByteArray &out, Words section, int i, Words extension) {
        out += "http://line.example-provider.invalid:8080/";
        append(out, section);
        out += "/u48213/p90412/";
        appendNumber(out, 100000 + i);
        out += '.';
        append(out, extension);
        // The suffix has to follow the extension directly and precede the line break. Its values
        // are percent-encoded here, while the provider shape writes them raw, with spaces and
        // slashes.
        if (chance(5)) out += "|User-Agent=Mozilla%2F5.0%20(SMART-TV)&Referer=http%3A%2F%2Fexample-provider.invalid%2F";
        out += '\n';
    }

    void appendCompactEntry(QByteArray &out, int i) {
        // One draw splits the entries: below 40 is a live channel, 40 to 69 a movie, and 70
        // upwards an episode.
        const int kind = pick(100);
        // The name is built apart from the output because it is written twice, as tvg-name and
        // after the comma, and both must match.
        QByteArray name;
        if (kind < 40) {
            const Words country = pickOf(kCountries);
            const Words theme = pickOf(kLiveThemes);
            append(name, country);
            name += ": ";
            appendTitle(name, 1 + pick(2));
            name += ' ';
            append(name, pickOf(kQualities));
            out += "#EXTINF:-1 tvg-id=\"";
            appendNumber(out, i);
            out += '.';
            append(out, country);
            out += "\" tvg-name=\"" + name + "\" tvg-logo=\"http://picons.example-cdn.invalid/";
            append(out, country);
            out += '/';
            // Logo numbers wrap, so entries 12 and 5012 use the same file name and share a logo
            // when their countries match too.
            appendNumber(out, i % 5000);
            out += ".png\" group-title=\"";
            append(out, country);
            out += " | ";
            append(out, theme);
            out += "\"," + name + '\n';
            appendCompactAddress(out, "live", i, "ts");
        } else if (kind < 70) {
            appendTitle(name, 2 + pick(3));
            name += " (";
            appendNumber(name, 1970 + pick(55));
            name += ')';
            out += "#EXTINF:-1 tvg-id=\"\" tvg-name=\"" + name +
                   "\" tvg-logo=\"https://image.tmdb.invalid/t/p/w600_and_h900_bestv2/";
            appendBase36(out, next() % 100000000);
            out += ".jpg\" group-title=\"VOD | ";
            append(out, pickOf(kMovieGenres));
            out += "\"," + name + '\n';
            appendCompactAddress(out, "movie", i, next() % 3 == 0 ? "mp4" : "mkv");
        } else {
            // Consecutive episodes of one show, so series group many episodes as they do in real catalogues.
            const uint64_t show = static_cast<uint64_t>(i) / 40;
            // The show number picks both words, like two base-32 digits, and is then appended so
            // that shows stay distinct once the word pairs repeat after 1,024 shows. Entry 1234
            // belongs to show 30, giving "Stone Harbor 30 S04 E05".
            append(name, kWords[show % kWords.size()]);
            name += ' ';
            append(name, kWords[(show / kWords.size()) % kWords.size()]);
            name += ' ';
            appendNumber(name, static_cast<int64_t>(show));
            name += " S";
            // Ten consecutive indexes share a season and a show spans forty, so no season and
            // episode pair repeats within a show. Indexes that fell to live channels or movies
            // leave gaps in the numbering.
            appendNumber(name, 1 + (i / 10) % 4, 2);
            name += " E";
            appendNumber(name, 1 + i % 10, 2);
            out += "#EXTINF:-1 tvg-id=\"\" tvg-name=\"" + name + "\" tvg-logo=\"https://image.tmdb.invalid/t/p/w300/";
            // Poster and group depend only on the show, so its episodes agree on both.
            appendBase36(out, show);
            out += ".jpg\" group-title=\"SERIES | ";
            append(out, kSeriesGenres[show % kSeriesGenres.size()]);
            out += "\"," + name + '\n';
            appendCompactAddress(out, "series", i, "mkv");
        }
    }

    // The provider shape.

    static constexpr std::array<Words, 24> kProviderCountries{"UK", "US",    "CA", "FR", "DE", "IT", "ES",  "PT",
                                                              "NL", "BE",    "PL", "TR", "GR", "AR", "IN",  "PK",
                                                              "AL", "EX-YU", "RO", "SE", "NO", "DK", "LAT", "AF"};
    static constexpr std::array<Words, 14> kProviderThemes{"ENTERTAINMENT", "NEWS",   "SPORTS", "SPORTS PPV", "KIDS",
                                                           "DOCUMENTARY",   "MUSIC",  "CINEMA", "REGIONAL",   "4K UHD",
                                                           "RELIGIOUS",     "LOCALS", "24/7",   "VIP"};
    static constexpr std::array<Words, 64> kProviderWords{
        "Harbor", "Lights",  "Silent",   "River",   "Golden",  "Empire",  "Shadow",   "Northern", "Last",     "Kingdom",
        "Broken", "Signal",  "Summer",   "Station", "Wild",    "Crown",   "Night",    "Falcon",   "Velvet",   "Storm",
        "Hidden", "Garden",  "Iron",     "Coast",   "Blue",    "Horizon", "Secret",   "Line",     "Red",      "Valley",
        "Stone",  "Bridge",  "Midnight", "Echo",    "Fortune", "Glass",   "Winter",   "Hollow",   "Sun",      "Paper",
        "Ghost",  "Thunder", "Atlas",    "Mercy",   "Rogue",   "Saint",   "Vendetta", "Harvest",  "Legacy",   "Outlaw",
        "Canyon", "Prairie", "Serpent",  "Marble",  "Orchid",  "Phantom", "Quarry",   "Raven",    "Sapphire", "Tundra",
        "Umbra",  "Vortex",  "Willow",   "Zenith"};
    // Names that are not ASCII, as providers of those audiences write them.
    static constexpr std::array<Words, 12> kForeignNames{"Αστέρια της Νύχτας", "Kırık Kalpler",   "Les Misérables Cœur",
                                                         "Ängel och Demoner",  "العائلة الكبيرة", "Ölümsüz Aşk",
                                                         "Żelazna Korona",     "Το Σπίτι",        "Dziewczyna z Łodzi",
                                                         "La Señora Peña",     "ذهب الزمان",      "Garçon Français"};
    static constexpr std::array<Words, 8> kChannelSuffixes{"HD", "FHD", "SD", "4K", "HEVC", "UHD", "FHD ᴿᴬᵂ", "HD+"};
    static constexpr std::array<Words, 20> kProviderMovieGroups{
        "VOD | ACTION",       "VOD | DRAMA",        "VOD | COMEDY",        "VOD | THRILLER",
        "VOD | HORROR",       "VOD | FAMILY",       "VOD | SCI-FI",        "VOD | ROMANCE",
        "VOD | ANIMATION",    "VOD | DOCUMENTARY",  "VOD | ARABIC أفلام",  "VOD | 4K UHD",
        "VOD | NETFLIX",      "VOD | AMAZON PRIME", "VOD | DISNEY+",       "VOD | TURKISH FİLMLER",
        "VOD | FRENCH FILMS", "VOD | GERMAN FILME", "VOD | INDIAN MOVIES", "VOD | LATINO PELÍCULAS"};
    static constexpr std::array<Words, 16> kProviderSeriesGroups{
        "SERIES | DRAMA",   "SERIES | CRIME",  "SERIES | COMEDY",         "SERIES | KIDS",
        "SERIES | REALITY", "SERIES | ANIME",  "SERIES | TURKISH",        "SERIES | DOCUSERIES",
        "SERIES | NETFLIX", "SERIES | HBO",    "SERIES | ARABIC مسلسلات", "SERIES | APPLE TV+",
        "SERIES | KOREAN",  "SERIES | INDIAN", "SERIES | SPANISH",        "SERIES | GREEK"};
    static constexpr std::array<Words, 3> kUserAgents{"Mozilla/5.0 (SMART-TV; Tizen 5.0)", "VLC/3.0.18 LibVLC/3.0.18",
                                                      "okhttp/4.9.2"};

    // Host and credentials both end in a slash, so address parts are joined without adding
    // separators.
    static constexpr Words kHost = "http://tvline.invalid/";
    static constexpr Words kCredentials = "k7Hq2x/Rt94pZ/";

    void appendProviderTitle(QByteArray &out, int words) {
        for (int w = 0; w < words; ++w) {
            if (w > 0) out += ' ';
            append(out, pickOf(kProviderWords));
        }
    }

    // Call this last on an address line, before the line break, which the caller writes.
    void appendSuffix(QByteArray &out) {
        // Many entries carry the same suffix; some name another agent or page, as players of one panel do.
        if (!chance(35)) return;
        out += "|User-Agent=";
        // The first agent is also in the list drawn from otherwise, so its share is about 90
        // percent: 85 plus a third of the remaining 15.
        append(out, chance(85) ? kUserAgents[0] : pickOf(kUserAgents));
        out += "&Referer=http://tvline.invalid/";
        if (chance(10)) out += "player_api.php";
    }

    void appendProviderLogo(QByteArray &out, Words size) {
        out += "https://img.tmdb.invalid/p/";
        append(out, size);
        out += '/';
        appendBase36(out, next() % 60'000'000'000ULL);
        out += ".jpg";
    }

    // Live: "UK: BBC One FHD", tvg-id, a picon address of its own, a catch-up window for a share.
    void appendProviderLive(QByteArray &out, int i) {
        // Drawn once and reused in the name, the tvg-id and the group, so the three agree on the
        // country.
        const Words country = pickOf(kProviderCountries);
        QByteArray name;
        append(name, country);
        name += chance(70) ? ": " : " | ";
        if (chance(8))
            append(name, pickOf(kForeignNames));
        else
            appendProviderTitle(name, 1 + pick(3));
        name += ' ';
        append(name, pickOf(kChannelSuffixes));
        out += "#EXTINF:-1 tvg-id=\"";
        // The remaining channels keep the attribute with an empty value. A filled one looks like
        // "Harbor1234.uk", its number wrapping at 9,000.
        if (chance(75)) {
            appendProviderTitle(out, 1);
            appendNumber(out, i % 9000);
            out += '.';
            out += QByteArray(country.data(), static_cast<qsizetype>(country.size())).toLower();
        }
        out += "\" tvg-name=\"" + name + "\" tvg-logo=\"http://picon.invalid/img/";
        appendBase36(out, next() % 60'000'000'000ULL);
        out += ".png\" group-title=\"";
        append(out, country);
        // The two spacings make separate group titles of one country and theme, for up to 24 x 14
        // x 2 = 672 live groups.
        out += chance(50) ? "| " : " | ";
        append(out, pickOf(kProviderThemes));
        out += '"';
        if (chance(30)) {
            out += " catchup=\"default\" catchup-days=\"";
            appendNumber(out, 1 + pick(7));
            out += '"';
        }
        out += ',' + name + '\n';
        append(out, kHost);
        append(out, kCredentials);
        appendNumber(out, 100000 + i);
        // Live addresses have no section in their path, and about half also lack an extension, so
        // the address alone says little about the kind of entry.
        if (chance(50)) out += ".ts";
        appendSuffix(out);
        out += '\n';
    }

    // Movies: "EN - Silent River (2019)" with a TMDB poster and its group by genre or platform.
    void appendProviderMovie(QByteArray &out, int i) {
        QByteArray name;
        if (chance(60)) {
            append(name, chance(50) ? Words("EN") : pickOf(kProviderCountries));
            name += " - ";
        }
        if (chance(6))
            append(name, pickOf(kForeignNames));
        else
            appendProviderTitle(name, 1 + pick(3));
        // Some titles deliberately carry no year, so both forms reach the parser.
        if (chance(85)) {
            name += " (";
            appendNumber(name, 1950 + pick(75));
            name += ')';
        }
        if (chance(10)) name += " [MULTI-SUB]";
        out += "#EXTINF:-1 tvg-id=\"\" tvg-name=\"" + name + "\" tvg-logo=\"";
        appendProviderLogo(out, "w600");
        out += "\" group-title=\"";
        append(out, pickOf(kProviderMovieGroups));
        out += "\"," + name + '\n';
        append(out, kHost);
        out += "movie/";
        append(out, kCredentials);
        appendNumber(out, 300000 + i);
        out += chance(70) ? ".mkv" : ".mp4";
        appendSuffix(out);
        out += '\n';
    }

    // Episodes: "EN - Silent River S02 E22", runs of one show in order, one poster per show.
    void appendProviderEpisode(QByteArray &out, int i) {
        // Names come from the index without any draw. Entry 1234 is show 41, whose remainder 2 by
        // three gives the "FR - " prefix, and the result is "FR - Thunder Harbor 41 S04 E11".
        const uint64_t show = static_cast<uint64_t>(i) / 30;
        QByteArray name;
        if (show % 3 != 0) {
            name += show % 3 == 1 ? "EN - " : "FR - ";
        }
        if (show % 17 == 0) {
            append(name, kForeignNames[show % kForeignNames.size()]);
        } else {
            append(name, kProviderWords[show % kProviderWords.size()]);
            name += ' ';
            append(name, kProviderWords[(show / kProviderWords.size()) % kProviderWords.size()]);
        }
        name += ' ';
        appendNumber(name, static_cast<int64_t>(show % 997));
        name += " S";
        // The season advances every ten entries across show boundaries, so show 0 runs through
        // seasons 1 to 3 and show 1 through 4, 5 and 1.
        appendNumber(name, 1 + (i / 10) % 5, 2);
        name += " E";
        appendNumber(name, 1 + i % 24, 2);
        out += "#EXTINF:-1 tvg-id=\"\" tvg-name=\"" + name + "\" tvg-logo=\"https://img.tmdb.invalid/p/w300/";
        // A linear formula gives each show its own poster name without a draw; show 0 becomes
        // "28t5".
        appendBase36(out, show * 7919 + 104729);
        out += ".jpg\" group-title=\"";
        append(out, kProviderSeriesGroups[show % kProviderSeriesGroups.size()]);
        out += "\"," + name + '\n';
        append(out, kHost);
        out += "series/";
        append(out, kCredentials);
        appendNumber(out, 700000 + i);
        out += ".mkv";
        appendSuffix(out);
        out += '\n';
    }

    void appendProviderEntry(QByteArray &out, int i) {
        // Below 30 is live, 30 to 64 a movie, and the rest episodes. The index advances for all
        // kinds, so a show receives only those of its thirty indexes that land here as episodes.
        const int kind = pick(100);
        if (kind < 30) {
            appendProviderLive(out, i);
        } else if (kind < 65) {
            appendProviderMovie(out, i);
        } else {
            appendProviderEpisode(out, i);
        }
    }

    M3uPlaylistShape m_shape;
};

} // namespace nimbral::bench
