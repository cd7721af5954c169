#include "infrastructure/playlist/m3u_season_episode_matcher.h"

#include "core/regex/regex.h"

#include <gtest/gtest.h>

using nimbral::M3uSeasonEpisodeMatcher;
using nimbral::Regex;

namespace m3u_season_episode_matcher_test {
namespace {

struct Groups {
    bool matched = false;
    QString before, season, episode, after;
    bool operator==(const Groups &) const = default;
};

void PrintTo(const Groups &groups, std::ostream *out) {
    *out << (groups.matched ? "match [" : "no match [") << groups.before.toStdString() << "|"
         << groups.season.toStdString() << "|" << groups.episode.toStdString() << "|" << groups.after.toStdString()
         << "]";
}

Groups scanned(QStringView name) {
    const auto match = M3uSeasonEpisodeMatcher::match(name);
    if (!match) return {};
    return {true, match->before.toString(), match->season.toString(), match->episode.toString(),
            match->after.toString()};
}

Groups matchedByPattern(QStringView name) {
    static const Regex pattern(
        uR"re(^(.*?)\b(?:S(\d{1,2})\s*E(\d{1,3})|Season\s*(\d{1,2})\s*Episode\s*(\d{1,3})|(\d{1,2})x(\d{2,3}))\b(.*)$)re",
        Regex::Flag::CaseInsensitive);
    const nimbral::RegexMatch match = pattern.match(name);
    if (!match.matched) return {};
    auto firstOf = [&match](int a, int b, int c) {
        return match.hasGroup(a) ? match.group(a) : match.hasGroup(b) ? match.group(b) : match.group(c);
    };
    return {true, match.group(1), firstOf(2, 4, 6), firstOf(3, 5, 7), match.group(8)};
}

} // namespace

TEST(M3uSeasonEpisodeMatcher, MatchesLikeTheEpisodeCodePattern) {
    const char16_t *names[] = {
        u"Show S01E02 - Pilot",
        u"Show Season 1 Episode 2: Pilot",
        u"Show 1x02 | Pilot",
        u"S01E02",
        u"show s1 e2",
        u"Show S01\tE002 end",
        u"Show S01 E02",
        u"SEASON 01 EPISODE 003",
        u"Season1Episode2",
        u"Season 1 Episode",
        u"Show S001E01",  // three season digits never match
        u"Show S01E0123", // four episode digits never match
        u"Show S01E02x",  // no boundary after the code
        u"Show S01E02_",  // "_" is a word character
        u"xS01E02",       // no boundary before the code
        u"Show 1x02",
        u"Show 1X002 end",
        u"Show 123x45",
        u"Show 12x1",
        u"Show 2019x100 s02e03", // a later code after a failed one
        u"Show S1 E2 and 3x04",  // the first code wins
        u"\u00e9S01E02",         // "é" is no word character, so a boundary sits before "S"
        u"Show \u017F01E02",     // long s folds to "s" in the regex engine
        u"a\u017F01E02",
        u"Show \u0131S01E02",
        u"Show S01E02\rmore", // "." stops at line terminators
        u"Show\u2028S01E02",
        u"Show S01E02\u0085",
        u"Show S\u00A001E02",
        u"No code here",
        u"",
    };
    for (const char16_t *name : names) {
        const QString text = QString::fromUtf16(name);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(scanned(text), matchedByPattern(text));
    }
}

TEST(M3uSeasonEpisodeMatcher, RemovesSeparatorsLikeTheirPatterns) {
    static const Regex trailing(u"[-\u2013\u2014:|]+\\s*$");
    static const Regex leading(u"^\\s*[-\u2013\u2014:|]+");
    const char16_t *texts[] = {
        u"Show - ", u"Show -", u"Show", u"A - - ", u"A-B",     u"Show \u2014:| \t", u"- Pilot", u"  :Pilot",
        u"Pilot",   u"",       u"-",    u"  ",     u" - x - ", u"x\u0085-",         u"-\u0085",
    };
    for (const char16_t *raw : texts) {
        const QString text = QString::fromUtf16(raw);
        SCOPED_TRACE(text.toStdString());
        const auto removeFirst = [](const Regex &pattern, const QString &value) {
            const nimbral::RegexMatch match = pattern.match(value);
            return match.matched ? value.left(match.start) + value.mid(match.end) : value;
        };
        EXPECT_EQ(M3uSeasonEpisodeMatcher::removeTrailingSeparators(text).toString(), removeFirst(trailing, text));
        EXPECT_EQ(M3uSeasonEpisodeMatcher::removeLeadingSeparators(text).toString(), removeFirst(leading, text));
    }
}

} // namespace m3u_season_episode_matcher_test
