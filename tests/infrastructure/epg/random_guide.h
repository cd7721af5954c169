#pragma once

#include "../../../bench/seeded_random.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>

// XMLTV bytes that walk the guide reader's rules at random: channels repeated, bare or without id, display
// names with entities and CDATA, icons in either quote, programmes in any order around the fetch time with
// zone offsets, missing or broken stamps, "end" in place of "stop", unknown channels, titles with entities,
// nested tags and non-ASCII letters, busy channels past the per-channel cap, self-closing and unclosed
// elements and bytes that are no UTF-8. The same seed gives the same bytes.
namespace nimbral::testing {

class RandomGuide : private bench::SeededRandom {
public:
    // Stamps fall within two days either side of 2025-03-30 06:30 UTC.
    explicit RandomGuide(uint64_t seed) : SeededRandom(seed) {}

    QByteArray generate(int programmeCount) {
        QByteArray out = chance(80) ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv generator-info-name=\"r\">\n"
                                    : "\xEF\xBB\xBF<tv>\n";
        for (int c = 0; c < kChannelCount; ++c)
            appendChannel(out, c);
        for (int i = 0; i < programmeCount; ++i) {
            appendProgramme(out);
            if (chance(2)) appendChannel(out, pick(kChannelCount)); // channels may come late, or twice
        }
        if (chance(90)) out += "</tv>\n";
        return out;
    }

private:
    using Text = std::string_view;
    static constexpr int kChannelCount = 24;

    static constexpr std::array<Text, 14> kTitles{"Evening News",
                                                  "Sport &amp; More",
                                                  "<![CDATA[Night &amp; Day]]>",
                                                  "Caf\xC3\xA9 Talk",
                                                  "Tom &amp;amp; Jerry",
                                                  "&#x41;&#66;C &#039;s",
                                                  "Kids <b>Zone</b>",
                                                  "  ",
                                                  "&lt;tag&gt; &nbsp; x",
                                                  "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1",
                                                  "Line\nBreak",
                                                  "Bad \xFF byte",
                                                  "\xE2\x82",
                                                  "Movie: The &quot;Best&quot;"};
    static constexpr std::array<Text, 8> kOffsets{" +0000", " -0500", " +0100", " +0200", "", " +05:30", "Z", " +2400"};

    template <std::size_t N> QByteArray pickOf(const std::array<Text, N> &values) {
        const Text text = SeededRandom::pickOf(values);
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    }

    static QByteArray channelId(int c) {
        switch (c % 6) {
        case 0: return "ch" + QByteArray::number(c) + ".test";
        case 1: return "Ch" + QByteArray::number(c) + ".Test";
        case 2: return " ch" + QByteArray::number(c) + " ";
        case 3: return "ch" + QByteArray::number(c) + "&amp;x";
        case 4: return "\xC3\xA7h" + QByteArray::number(c);
        default: return "ch" + QByteArray::number(c);
        }
    }

    void appendChannel(QByteArray &out, int c) {
        out += "<channel id=\"" + (chance(3) ? QByteArray() : channelId(c)) + '"';
        if (chance(10)) {
            out += "/>\n";
            return;
        }
        out += ">";
        for (int n = 0, count = pick(4); n < count; ++n)
            out += "<display-name" + QByteArray(chance(50) ? " lang=\"en\"" : "") + ">" + pickOf(kTitles) +
                   "</display-name>";
        if (chance(60))
            out += chance(50) ? "<icon src=\"https://img.test/" + QByteArray::number(c) + ".png?a=1&amp;b=2\"/>"
                              : "<icon src='http://img.test/" + QByteArray::number(c) + "'></icon>";
        out += chance(97) ? "</channel>\n" : "\n";
    }

    QByteArray stamp(int64_t secondsFromFetch) {
        // 2025-03-30 06:30:00 UTC is 1743316200.
        int64_t t = 1743316200 + secondsFromFetch;
        const int64_t days = t / 86400;
        const int64_t rest = t % 86400;
        // Civil date from days since 1970-01-01.
        int64_t z = days + 719468;
        const int64_t era = z / 146097;
        const int64_t doe = z - era * 146097;
        const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const int64_t mp = (5 * doy + 2) / 153;
        const int64_t day = doy - (153 * mp + 2) / 5 + 1;
        const int64_t month = mp < 10 ? mp + 3 : mp - 9;
        const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "%04lld%02lld%02lld%02lld%02lld%02lld", static_cast<long long>(year),
                      static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(rest / 3600),
                      static_cast<long long>(rest % 3600 / 60), static_cast<long long>(rest % 60));
        QByteArray out(buffer);
        if (chance(5)) out.chop(2 + pick(6)); // shorter forms and broken ones
        return out + pickOf(kOffsets);
    }

    void appendProgramme(QByteArray &out) {
        // Busy channels collect more programmes than the per-channel cap keeps.
        const int c = chance(30) ? 0 : pick(kChannelCount + 3);
        const int64_t start = static_cast<int64_t>(pick(4 * 86400)) - 2 * 86400;
        const int64_t length = chance(3) ? -600 : 300 + pick(7200);
        out += "<programme start=\"" + (chance(2) ? QByteArray() : stamp(start)) + '"';
        out += chance(5) ? " end=\"" : " stop=\"";
        out += stamp(start + length) + "\"";
        if (chance(97)) out += " channel=\"" + channelId(c) + '"';
        if (chance(2)) {
            out += "/>\n";
            return;
        }
        out += ">";
        if (chance(95))
            out += "<title" + QByteArray(chance(50) ? " lang=\"en\"" : "") + ">" + pickOf(kTitles) + "</title>";
        if (chance(40)) out += "<sub-title>" + pickOf(kTitles) + "</sub-title>";
        if (chance(60)) out += "<desc>" + pickOf(kTitles) + " " + pickOf(kTitles) + "</desc>";
        if (chance(50)) out += "<category>" + pickOf(kTitles) + "</category>";
        if (chance(20)) out += "<episode-num system=\"onscreen\">S01E02</episode-num>";
        out += chance(98) ? "</programme>\n" : "\n";
    }
};

} // namespace nimbral::testing
