/*
 * Builds random M3U input from fixed tables of fragments and a seeded source of draws. An optional
 * header comes first, then each entry is appended to one growing buffer: directives, an #EXTINF
 * line with its attributes, and an address. The last address and the last complete entry are
 * remembered so that later entries can repeat them. Every draw moves the sequence on, so adding,
 * removing or reordering one changes the playlist that an existing seed produces.
 */
#pragma once

#include "../../../bench/seeded_random.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <string_view>

// Playlist bytes that walk every rule of the M3U parse at random: attributes in any case and quoting, commas
// inside and outside quotes, episode codes of every form, names and groups in many scripts, addresses of
// every scheme, relative ones, bad ports and escapes, "|" headers good and bad, #EXTGRP, #EXTVLCOPT, HLS
// tags, comments, duplicates, orphans, CRLF, lone CR, NUL and bytes that are no UTF-8. The same seed gives
// the same bytes.
namespace nimbral::testing {

// The private base keeps the draw functions away from callers, who could otherwise move the
// sequence between two playlists.
class RandomPlaylist : private bench::SeededRandom {
public:
    explicit RandomPlaylist(uint64_t seed) : SeededRandom(seed) {}

    // Neither the random sequence nor the remembered entry is reset here. A second call on the
    // same object goes on from the first and may repeat its last entry, so reproducing a playlist
    // takes a new object with the same seed.
    QByteArray generate(int entryCount) {
        QByteArray out;
        // Without a header the text starts directly with an entry, or stays empty when entryCount
        // is 0.
        if (chance(85)) {
            out += pickOf(kHeaders);
            out += newline();
        }
        for (int i = 0; i < entryCount; ++i)
            appendEntry(out, i);
        return out;
    }

private:
    using Text = std::string_view;

    // The variants cover lower case, single quotes, no quotes, two addresses in one value, an
    // empty value, leading blanks and a UTF-8 mark before the tag.
    static constexpr std::array<Text, 6> kHeaders{
        "#EXTM3U",
        "#EXTM3U url-tvg=\"http://epg.example.test/a.xml,https://epg.example.test/b.xml\"",
        "#extm3u x-tvg-url='ftp://x.test/g.xml, https://epg.example.test/c.xml'",
        "\xEF\xBB\xBF#EXTM3U tvg-url=http://epg.example.test/d.xml",
        "  #EXTM3U refresh=3600",
        "#EXTM3U url-tvg=\"\""};
    // Some keys differ only in case and others are near synonyms, such as "logo" and "tvg-logo".
    // Each attribute draws its key independently, so one #EXTINF line can carry the same key twice
    // with different values.
    static constexpr std::array<Text, 20> kKeys{
        "tvg-id",      "TVG-ID",     "tvg-name", "Tvg-Name",     "tvg-logo",     "logo",     "group-title",
        "GROUP-TITLE", "group",      "tvg-type", "type",         "tvg-language", "language", "tvg-country",
        "country",     "channel-id", "catchup",  "catchup-days", "x_custom",     "tvg-chno"};
    // Hex escapes in C++ literals swallow every hex digit that follows, so text right after one
    // must not begin with 0-9, a-f or A-F; "nbsp" and "wide" are fine. The no-break and
    // ideographic spaces at both ends tell a Unicode trim from an ASCII one, and "ſ" upper-cases
    // to a plain S.
    static constexpr std::array<Text, 24> kNames{"News One",
                                                 "Sport, Two",
                                                 "Show S01E02 - Pilot",
                                                 "Show Season 1 Episode 3: Next",
                                                 "Other 2x11 | Ret",
                                                 "S01E02",
                                                 "ſ01e05 long s",
                                                 "Dizi s1 e123",
                                                 "Film (2019)",
                                                 "İstanbul Kanalı",
                                                 "Straße 1",
                                                 "Ελληνικά",
                                                 "مسلسل الحلقة 1",
                                                 "Café Noir",
                                                 "Emoji \xF0\x9F\x93\xBA TV",
                                                 "  spaced\t ",
                                                 "\xC2\xA0nbsp\xC2\xA0",
                                                 "Tab\tName",
                                                 "x 1x2 y",
                                                 "Season 10 Episode 100",
                                                 "Show S1 E1 \xE2\x80\x94 Dash",
                                                 "UPPER CASE HD",
                                                 "3x045: Thing",
                                                 "\xE3\x80\x80wide\xE3\x80\x80"};
    // Several groups sit on the edge of a keyword match: "Vodka Bar Music" starts with the letters
    // of "VOD", while "Live Movies" and "Channel VOD" mix two kinds of word. The empty and blank
    // entries give a group that is present but has no name.
    static constexpr std::array<Text, 18> kGroups{"News",
                                                  "Series",
                                                  "TV Shows",
                                                  "tv-show zone",
                                                  "مسلسلات",
                                                  "Séries FR",
                                                  "Movies",
                                                  "VOD - Drama",
                                                  "Films",
                                                  "أفلام",
                                                  "Live Movies",
                                                  "Vodka Bar Music",
                                                  "Channel VOD",
                                                  "Kids",
                                                  "",
                                                  "  ",
                                                  "UK | ENTERTAINMENT",
                                                  "Ärzte"};
    // Scheme, host and path are drawn separately and joined, and two of the tables hold an empty
    // string. With both empty the result is only a path, such as "/16".
    static constexpr std::array<Text, 12> kSchemes{"http://", "https://", "HTTP://", "rtmp://", "rtsp://", "udp://",
                                                   "rtp://",  "ftp://",   "file://", "mms://",  "",        "Https://"};
    // Port 99999 is above the 65535 limit, and the last host has a colon with no port after it.
    static constexpr std::array<Text, 10> kHosts{"h.example.test",
                                                 "h.example.test:8080",
                                                 "user:pw@h.example.test",
                                                 "[::1]:9000",
                                                 "@239.0.0.1:1234",
                                                 "h.example.test:99999",
                                                 "",
                                                 "H.Example.Test",
                                                 "[v1.x]",
                                                 "h.example.test:"};
    // Beyond ordinary files, these hold a broken escape (%zz), upper-case extensions, a dot in a
    // folder name instead of the file name, an empty extension, and "/series/" inside a query
    // instead of the path.
    static constexpr std::array<Text, 16> kPaths{
        "/live/u/p/1.ts",     "/series/u/p/2.mp4", "/movie/u/p/3.mkv", "/movies/4.avi",
        "/vod/5.MOV",         "/x/6.m4v",          "/a%20b/7.m3u8",    "/bad%zz/8.ts",
        "/Series/9.MKV",      "/dir.d/10",         "/11.toolongext",   "/12.",
        "/live/13.mp4?x=1#f", "/14?q=/series/",    "/café/15.ts",      "/16"};
    static constexpr std::array<Text, 8> kRelative{"live/1.ts", "stream.mp4", "../up/2.m3u8", "seg-3.ts",
                                                   "sub/dir/4", "5.TS",       "./6.m3u8",     "?q=7"};
    // Header lists with an empty key, an empty value, a repeated key, a bare "|", broken escapes,
    // and escapes such as %FF%FE that decode to bytes which are no UTF-8.
    static constexpr std::array<Text, 10> kSuffixes{"|User-Agent=My%20Player&Referer=http%3A%2F%2Fa",
                                                    "|User-Agent=VLC/3.0&=x&k=",
                                                    "|Referer=bad%zz&User-Agent=ok",
                                                    "|X-Forwarded-For=%E2%82%AC&user-agent=lower",
                                                    "|",
                                                    "|User-Agent=caf\xC3\xA9",
                                                    "|User-Agent=a&User-Agent=b",
                                                    "|  Origin = http://o.test  ",
                                                    "|Cookie=%FF%FE",
                                                    "|Referer=http://tvline.test/"};
    // The last one is the tag without its colon, and "#EXTGRP:   " names a group of blanks only.
    static constexpr std::array<Text, 10> kDirectives{"#EXTGRP:Music",
                                                      "#EXTGRP:   ",
                                                      "#EXTVLCOPT:http-user-agent=VLC/3",
                                                      "#EXTVLCOPT:http-referrer= http://r.test/ ",
                                                      "#EXTVLCOPT:HTTP-Referer=x",
                                                      "#EXTVLCOPT:=nothing",
                                                      "#EXT-X-TARGETDURATION:10",
                                                      "#EXT-X-STREAM-INF:BANDWIDTH=1",
                                                      "# a comment",
                                                      "#EXTINF"};
    // Bytes that are no UTF-8, or forms the decoder must replace.
    static constexpr std::array<Text, 8> kBadBytes{"\xFF",
                                                   "\xE2\x82",
                                                   "\xC0\xAF",
                                                   "\xED\xA0\x80",
                                                   "\xF8\x88\x80\x80\x80",
                                                   "\xF4\x90\x80\x80",
                                                   "\x80",
                                                   std::string_view("\0", 1)};

    // Hides the base function of the same name and returns a QByteArray that can be appended and
    // edited.
    template <std::size_t N> QByteArray pickOf(const std::array<Text, N> &values) {
        // The qualified name is needed, since an unqualified call would find this template again
        // and recurse.
        const Text text = SeededRandom::pickOf(values);
        // Passing the size keeps the one-byte NUL entry of kBadBytes, which would come out empty
        // if read as a C string.
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    }

    // Draws below 80 give "\n", 80 to 94 "\r\n", 95 to 97 trailing blanks before the line feed,
    // and the rest a lone "\r".
    QByteArray newline() {
        const int kind = pick(100);
        if (kind < 80) return "\n";
        if (kind < 95) return "\r\n";
        if (kind < 98) return " \t\n";
        return "\r"; // joins this line with the next one
    }

    // The position may be anything from the front to just past the end, counted in bytes. It can
    // therefore fall inside a multi-byte character, as between the two bytes of "é" in "Café
    // Noir", and leave two broken halves around the inserted bytes.
    QByteArray maybeBad(QByteArray text) {
        if (chance(4)) text.insert(pick(static_cast<int>(text.size()) + 1), pickOf(kBadBytes));
        return text;
    }

    // Each test is reached only when the ones before it failed. Read as percentages, that gives 8
    // empty values, 46 names, 23 groups and 23 image addresses in a hundred.
    QByteArray value() {
        if (chance(8)) return QByteArray();
        if (chance(50)) return maybeBad(pickOf(kNames));
        if (chance(50)) return pickOf(kGroups);
        return "http://img.example.test/" + QByteArray::number(pick(50)) + ".png";
    }

    QByteArray attribute() {
        QByteArray out = pickOf(kKeys);
        out += chance(10) ? " = " : "=";
        const QByteArray v = value();
        // Draws without a case of their own fall to the default, so the well-formed double-quoted
        // form is the usual one.
        switch (pick(10)) {
        case 0: out += '\'' + v + '\''; break;
        // An unquoted value would end at its first blank, so blanks become underscores; commas
        // stay, and "Sport, Two" turns into "Sport,_Two" with its comma outside quotes. An empty
        // value is replaced by "bare". The copy is needed because replace edits in place and v is
        // const.
        case 1: out += v.isEmpty() ? QByteArray("bare") : QByteArray(v).replace(' ', '_'); break;
        case 2: out += '"' + v; break; // unclosed
        default: out += '"' + v + '"'; break;
        }
        return out;
    }

    // Returns the line without its ending, which the caller adds.
    QByteArray extInf() {
        QByteArray out = chance(95) ? "#EXTINF:" : "#extinf:";
        out += chance(80) ? "-1" : "0";
        // The count is drawn once, in the initializer. In the loop condition it would be drawn
        // again on every pass.
        for (int i = 0, count = pick(7); i < count; ++i)
            out += ' ' + attribute();
        // When this fails the line has neither the separating comma nor a title.
        if (chance(92)) {
            out += ',';
            out += maybeBad(pickOf(kNames));
            if (chance(10)) out += ", with comma";
        }
        return out;
    }

    QByteArray address(int i) {
        QByteArray out;
        if (chance(12)) {
            out = pickOf(kRelative);
        } else {
            out = pickOf(kSchemes) + pickOf(kHosts) + pickOf(kPaths);
        }
        // Makes most addresses differ by entry number: for i = 7, "/live/u/p/1.ts" becomes
        // "/live/u/p/7-1.ts". Without a slash lastIndexOf gives -1, so the number goes to the
        // front, as in "7-5.TS". This must come before the suffix is added, because some suffixes
        // contain slashes of their own.
        if (chance(30)) out.insert(out.lastIndexOf('/') + 1, QByteArray::number(i) + '-');
        out = maybeBad(out);
        if (chance(25)) out += maybeBad(pickOf(kSuffixes));
        if (chance(5)) out = "  " + out + "\t";
        return out;
    }

    // Appends one entry, or only part of one. Both remembered members change only on the path that
    // writes an address, so a truncated entry is never the one repeated later.
    void appendEntry(QByteArray &out, int i) {
        // The whole entry again: a duplicate when its name and address come out the same.
        if (!m_lastEntry.isEmpty() && chance(4)) {
            // The stored copy already includes its line ending, so none is added.
            out += m_lastEntry;
            return;
        }
        const qsizetype start = out.size();
        // Usually no directive, otherwise one to three. The second draw is made only when the
        // first succeeds.
        for (int d = 0, count = chance(20) ? 1 + pick(3) : 0; d < count; ++d) {
            out += chance(50) ? pickOf(kDirectives) : "#EXTGRP:" + maybeBad(pickOf(kGroups));
            out += newline();
        }
        if (chance(5)) out += newline(); // blank line
        // When false, the address stands without an #EXTINF line before it.
        const bool withExtInf = chance(90);
        if (withExtInf) {
            out += extInf();
            out += newline();
            if (chance(3)) out += extInf() + "\n"; // a second #EXTINF before the address
        }
        // If no #EXTINF was written either, only the directives and the blank line drawn above
        // remain, or nothing at all.
        if (chance(3)) return; // an #EXTINF without its address
        // An address seen before under the same name makes a duplicate.
        if (!m_lastAddress.isEmpty() && chance(6)) {
            out += m_lastAddress;
        } else {
            // Stored without a line ending, so a later reuse draws its own.
            m_lastAddress = address(i);
            out += m_lastAddress;
        }
        out += newline();
        // Covers everything from the directives to the line ending, copied out because the buffer
        // keeps growing.
        m_lastEntry = out.sliced(start);
    }

    // The address built most recently by address(); reusing it leaves it unchanged.
    QByteArray m_lastAddress;
    QByteArray m_lastEntry;
};

} // namespace nimbral::testing
