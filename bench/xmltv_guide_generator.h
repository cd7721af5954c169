/*
 * Writes an XMLTV document into one byte array: the header, a channel entry for each channel of
 * the slice, then their programmes. generate() reseeds the inherited random sequence and the
 * append methods draw from it while they write, so the order of the calls is part of the output.
 * Each slice is a complete document with its own header and closing tag.
 */
#pragma once

#include "core/time/instant.h"
#include "seeded_random.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>

// XMLTV guides shaped like the large aggregated feeds IPTV users load: a channel list first, then each
// channel's programmes in time order with titles, episode titles, descriptions, categories, episode
// numbers, credits, ratings, icons and the odd entity or non-ASCII letter. Written straight as UTF-8 bytes,
// the form guides arrive in. Deterministic for a given shape; every host is under ".invalid".
namespace nimbral::bench {

// `days` counts spans of 24 hours from `start`, not calendar days. With 0 days the channels are
// listed without programmes.
struct XmltvGuideShape {
    int channels = 2000;
    int days = 7;
    Instant start{};      // first programme start (UTC); the bench uses today's midnight
    int firstChannel = 0; // a large guide is made in slices, each naming its own channels
};

// The private base keeps reseed() and the draws away from callers, so nothing outside can disturb
// the sequence.
class XmltvGuideGenerator : private SeededRandom {
public:
    explicit XmltvGuideGenerator(XmltvGuideShape shape) : m_shape(shape) {}

    QByteArray generate() {
        // Draws do not depend on the channel number, so slices with equal `channels` and `days`
        // repeat the same words and programme lengths; ids, channel numbers, the HD mark, stamps
        // and offsets follow the channel number and `start`.
        reseed(0x2545F4914F6CDD1DULL);
        QByteArray out;
        // An estimate that saves regrowing the array, not a limit. The default shape reserves 2000
        // × 7 × 11,500 = 161,000,000 bytes; widening the first factor keeps the product out of
        // int, which 10,000 channels over 30 days would exceed.
        out.reserve(static_cast<qsizetype>(m_shape.channels) * m_shape.days * 11'500);
        out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
               "<tv date=\"20250301000000 +0000\" source-info-name=\"Aggregated Guide\" "
               "generator-info-name=\"guide-builder/2.4\" generator-info-url=\"https://epg.example.invalid/\">\n";
        const int end = m_shape.firstChannel + m_shape.channels;
        for (int c = m_shape.firstChannel; c < end; ++c)
            appendChannel(out, c);
        for (int c = m_shape.firstChannel; c < end; ++c)
            appendSchedule(out, c);
        out += "</tv>\n";
        return out;
    }

private:
    static constexpr std::array<std::string_view, 24> kWords{
        "morning", "report", "history", "wild",     "kitchen",  "journey", "city",    "secrets",
        "ocean",   "garden", "stars",   "weekend",  "national", "classic", "family",  "mountain",
        "night",   "street", "science", "football", "market",   "island",  "fortune", "detective"};
    // Table texts are written without escaping, so entries here and in the other tables must not
    // hold &, < or similar characters.
    static constexpr std::array<std::string_view, 12> kCategories{"News",   "Sports", "Movie",         "Documentary",
                                                                  "Series", "Kids",   "Entertainment", "Music",
                                                                  "Comedy", "Drama",  "Lifestyle",     "Talk"};
    static constexpr std::array<std::string_view, 10> kNames{
        "Anna Berg",  "Luis Ortega",  "Mei Chen",    "Jonas Müller", "Sara Kahn",
        "Tomás Ruiz", "Ola Nordmann", "Ines Duarte", "Peter Vogel",  "Zoë Martin"};
    // Repeated values act as weights: 60 minutes comes up three times in ten. The mean is 61
    // minutes, or about 24 programmes per channel and day.
    static constexpr std::array<int, 10> kMinutes{25, 30, 30, 45, 60, 60, 60, 90, 90, 120};

    // Pads with zeros up to `width` and never cuts a longer number: 7 at width 4 gives 0007, 12345
    // stays 12345. Width 0 means no padding.
    static void appendNumber(QByteArray &out, int64_t value, int width = 0) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%0*lld", width, static_cast<long long>(value));
        out += buffer;
    }
    static void appendChannelId(QByteArray &out, int c) {
        out += "ch";
        appendNumber(out, c, 4);
        out += ".example.invalid";
    }
    void appendWords(QByteArray &out, int count, bool capitalise) {
        for (int i = 0; i < count; ++i) {
            if (i > 0) out += ' ';
            const std::string_view word = kWords[static_cast<std::size_t>(pick(kWords.size()))];
            // Subtracting 32 turns an ASCII lower-case letter into its capital, so each word must
            // be non-empty and start with one. Without `capitalise` only the first word gets a
            // capital.
            out += capitalise || i == 0 ? char(word[0] - 32) : word[0];
            out.append(word.data() + 1, static_cast<qsizetype>(word.size() - 1));
        }
    }
    static void appendStamp(QByteArray &out, int64_t utcSeconds, int offsetMinutes) {
        // Shifts the time by the offset before splitting it into fields, so the stamp shows local
        // time followed by its offset: 12:00 UTC at -300 becomes 07:00 with -0500.
        const DateTimeFields f = Instant::fromMicros((utcSeconds + offsetMinutes * 60) * 1'000'000, true).fields();
        appendNumber(out, f.year, 4);
        appendNumber(out, f.month, 2);
        appendNumber(out, f.day, 2);
        appendNumber(out, f.hour, 2);
        appendNumber(out, f.minute, 2);
        appendNumber(out, f.second, 2);
        out += offsetMinutes < 0 ? " -" : " +";
        // The sign is already written, so hours and minutes come from the magnitude: -90 gives 01
        // and 30, where dividing the negative value would print a second minus.
        const int magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
        appendNumber(out, magnitude / 60, 2);
        appendNumber(out, magnitude % 60, 2);
    }

    void appendChannel(QByteArray &out, int c) {
        out += "  <channel id=\"";
        appendChannelId(out, c);
        out += "\">\n    <display-name lang=\"en\">";
        appendWords(out, 1 + pick(2), true);
        out += c % 7 == 0 ? " HD" : "";
        out += "</display-name>\n    <display-name>";
        appendNumber(out, 100 + c);
        out += "</display-name>\n    <icon src=\"https://logos.example.invalid/";
        appendNumber(out, c, 4);
        out += ".png\" />\n    <url>https://tv.example.invalid/channel/";
        appendNumber(out, c, 4);
        out += "</url>\n  </channel>\n";
    }

    void appendSchedule(QByteArray &out, int c) {
        // Three channels in five use UTC; c = 3 gets +0100 and c = 4 gets -0500. Channel numbers
        // must not be negative, or the remainder would index before the array.
        static constexpr std::array<int, 5> kOffsets{0, 0, 0, 60, -300};
        const int offset = kOffsets[static_cast<std::size_t>(c % static_cast<int>(kOffsets.size()))];
        const int64_t first = m_shape.start.micros() / 1'000'000;
        const int64_t last = first + int64_t{m_shape.days} * 86'400;
        int64_t episode = pick(400);
        // Each programme starts where the one before ended, without gaps or overlaps. Only the
        // start is held below `last`, so the final programme may end after the range.
        for (int64_t at = first; at < last;) {
            const int64_t end = at + int64_t{kMinutes[static_cast<std::size_t>(pick(kMinutes.size()))]} * 60;
            appendProgramme(out, c, at, end, offset, ++episode);
            at = end;
        }
    }

    // Each chance() takes a draw even when its element is left out, so a new optional element
    // changes all the output after it.
    void appendProgramme(QByteArray &out, int c, int64_t start, int64_t end, int offset, int64_t episode) {
        const std::string_view category = kCategories[static_cast<std::size_t>(pick(kCategories.size()))];
        out += "  <programme start=\"";
        appendStamp(out, start, offset);
        out += "\" stop=\"";
        appendStamp(out, end, offset);
        out += "\" channel=\"";
        appendChannelId(out, c);
        out += "\">\n    <title lang=\"en\">";
        appendWords(out, 1 + pick(3), true);
        if (chance(8)) out += " &amp; Friends";
        out += "</title>\n";
        if (chance(40)) {
            out += "    <sub-title lang=\"en\">";
            appendWords(out, 2 + pick(3), false);
            out += "</sub-title>\n";
        }
        out += "    <desc lang=\"en\">";
        appendWords(out, 4 + pick(10), false);
        out += chance(10) ? " – with Zoë and the café crew." : ".";
        out += "</desc>\n";
        if (chance(10)) {
            out += "    <credits>\n      <director>";
            out += kNames[static_cast<std::size_t>(pick(kNames.size()))];
            out += "</director>\n";
            // The actor count, 2 to 4, is drawn once in the loop's initialiser; in the condition
            // it would be drawn again on every pass.
            for (int i = 0, actors = 2 + pick(3); i < actors; ++i) {
                out += "      <actor>";
                out += kNames[static_cast<std::size_t>(pick(kNames.size()))];
                out += "</actor>\n";
            }
            out += "    </credits>\n";
        }
        // Compares with the text in kCategories; renaming that entry alone would drop the dates.
        // Only the first category counts, not the optional second one, which may also repeat the
        // first.
        if (category == "Movie") {
            out += "    <date>";
            appendNumber(out, 1960 + pick(65));
            out += "</date>\n";
        }
        out += "    <category lang=\"en\">";
        out += category;
        out += "</category>\n";
        if (chance(25)) {
            out += "    <category lang=\"en\">";
            out += kCategories[static_cast<std::size_t>(pick(kCategories.size()))];
            out += "</category>\n";
        }
        if (chance(40)) {
            out += "    <episode-num system=\"xmltv_ns\">";
            // xmltv_ns counts from zero and the on-screen form from one, with 20 episodes to a
            // season: episode 45 gives 2.5.0/1 and S03E06.
            appendNumber(out, episode / 20);
            out += '.';
            appendNumber(out, episode % 20);
            out += ".0/1</episode-num>\n    <episode-num system=\"onscreen\">S";
            appendNumber(out, episode / 20 + 1, 2);
            out += 'E';
            appendNumber(out, episode % 20 + 1, 2);
            out += "</episode-num>\n";
        }
        if (chance(30)) {
            out += "    <icon src=\"https://img.example.invalid/p/";
            appendNumber(out, static_cast<int64_t>(next() % 10'000'000), 7);
            out += ".jpg\" width=\"360\" height=\"270\" />\n";
        }
        if (chance(20)) out += "    <previously-shown />\n";
        if (chance(30)) out += "    <video>\n      <quality>HDTV</quality>\n    </video>\n";
        if (chance(30)) {
            out += "    <rating system=\"VCHIP\">\n      <value>TV-";
            out += chance(50) ? "PG" : "14";
            out += "</value>\n    </rating>\n";
        }
        if (chance(10)) {
            out += "    <star-rating>\n      <value>";
            appendNumber(out, 1 + pick(5));
            out += "/5</value>\n    </star-rating>\n";
        }
        out += "  </programme>\n";
    }

    XmltvGuideShape m_shape;
};

} // namespace nimbral::bench
