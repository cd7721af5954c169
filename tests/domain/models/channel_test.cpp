/*
 * Checks the texts a channel derives from its name, group and guide id, and the two ways of
 * building one. The search text and monogram are compared with fixed results; the monogram is also
 * compared with monogramByPattern(), a slower second statement of the same rule, over texts chosen
 * for their separators and unusual characters. The last tests build the same channel from views
 * into a larger text and from owned strings, and check that an optional text that is empty is not
 * confused with one that is absent.
 */
#include "domain/models/channel.h"

#include "core/regex/regex.h"
#include "core/text/text.h"
#include "domain/models/catalog_test_text.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::utf8;

// Passes the guide id on as given, so a caller can tell apart no id and an empty one.
Channel makeChannel(const QString &name, const QString &group, std::optional<QString> tvgId) {
    Channel::Fields fields;
    fields.id = QStringLiteral("c1");
    fields.number = 1;
    fields.name = name;
    fields.streamUrl = QStringLiteral("http://example.test/1.ts");
    fields.group = group;
    fields.tvgId = std::move(tvgId);
    return Channel(std::move(fields));
}

TEST(ChannelTest, SearchTextAddsTheGuideIdOnlyWhenThereIsOne) {
    struct Case {
        std::optional<QString> tvgId;
        const char *expected;
    };
    // An id that is present but empty adds nothing, not even a trailing space.
    const Case cases[] = {
        {QStringLiteral("City.News"), "city news local city.news"},
        {std::nullopt, "city news local"},
        {QString(), "city news local"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        const Channel channel = makeChannel(QStringLiteral("City News"), QStringLiteral("Local"), c.tvgId);
        EXPECT_EQ(utf8(channel.searchText()), c.expected);
        EXPECT_EQ(utf8(channel.normalizedName()), "city news");
    }
}

TEST(ChannelTest, BuildMonogram) {
    struct Case {
        const char16_t *text;
        const char16_t *expected;
    };
    // With two words or more, each of the first two gives one character and later words are
    // ignored: "Sky_Sports|HD" splits into three pieces and gives SS. A single word gives its
    // first two letters or digits, as "news" does. If one of the two words has none, the other
    // does not make up for it, so a name starting with M1 followed by a symbol gives just M.
    const Case cases[] = {
        {u"City News", u"CN"},
        {u"news", u"NE"},
        {u"x", u"X"},
        {u"   ", u"TV"},
        {u"", u"TV"},
        {u"\uFEFF\u00A0", u"TV"}, // every trim-set unit counts as white space
        {u"Sky_Sports|HD", u"SS"},
        {u"-x", u"X"}, // one piece remains: its first two letters or digits
        {u"  bbc: one ", u"BO"},
        {u"a\u3000b", u"AB"}, // ideographic space splits words
        {u"stra\u00DFe", u"ST"},
        {u"\u00DFx y", u"SSY"}, // upper-casing may lengthen the text
        // Symbols, brackets and emoji give nothing; each of the first two words gives its first letter or digit.
        {u"M1 \u24BC", u"M"},
        {u"\u24BC M1", u"M"},
        {u"FEM3 (TV2 Klub)", u"FT"},
        {u"(TV)", u"TV"},
        {u"3sat", u"3S"},
        {u"1+1 Plus", u"1P"},
        {u"\u00ABArte\u00BB HD", u"AH"},
        {u"a.b c", u"AC"},
        {u"\U0001F600 tv", u"T"},
        {u"\u2605\u2605 \u2605", u"TV"},                       // nothing to take: the default
        {u"\u0642\u0646\u0627\u0629 \u0661", u"\u0642\u0661"}, // Arabic letters and digits count
        {u"\U0001D400b c", u"\U0001D400C"},                    // a letter beyond the first plane stays whole
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(utf8(text));
        EXPECT_EQ(Channel::buildMonogram(text), QString::fromUtf16(c.expected));
    }
}

// The monogram rule as a pattern split over whole characters, which the scan in buildMonogram replaces.
QString monogramByPattern(QStringView text) {
    const QString trimmed = text::trim(text);
    if (trimmed.isEmpty()) return QStringLiteral("TV");
    // Static, so the pattern is built on the first call and then shared by the later ones.
    static const Regex wordSplit(u"[\\s\\-_:|]+");
    QStringList pieces = wordSplit.split(trimmed);
    // Separators at either end can leave empty pieces. In "--a--b--" they would take the places of
    // a and b as the first two words.
    pieces.removeIf([](const QString &piece) { return piece.isEmpty(); });
    // Takes at most the given number of letters or digits. The count is tested last in the
    // condition, so characters that are skipped do not use it up.
    const auto lettersAndDigits = [](const QString &piece, qsizetype most) {
        // Working on whole code points keeps a letter beyond the first plane in one piece, where
        // stepping through UTF-16 units would cut it in half.
        QString taken;
        for (const char32_t point : piece.toUcs4())
            if ((QChar::isLetter(point) || QChar::isDigit(point)) && most-- > 0) taken += QString::fromUcs4(&point, 1);
        return taken;
    };
    // A single word is read from the trimmed text and not from its piece, which comes to the same:
    // separators are neither letters nor digits.
    const QString initials = pieces.size() < 2 ? lettersAndDigits(trimmed, 2)
                                               : lettersAndDigits(pieces[0], 1) + lettersAndDigits(pieces[1], 1);
    // Upper-casing comes last, so the limit counts the original characters. A sharp s counts as
    // one and then becomes SS, which is how a monogram can have three letters.
    return initials.isEmpty() ? QStringLiteral("TV") : text::toUpper(initials);
}

TEST(ChannelTest, MonogramScanSplitsLikeThePattern) {
    // No expected results are listed, since the pattern version supplies them. Each text aims at a
    // point where a hand-written scan could part from it: repeated or outer separators, rare white
    // space, unpaired surrogates, combining marks.
    const char16_t *texts[] = {
        u"a-b",
        u"--a--b--",
        u"a__",
        u"_a",
        u"a:|b",
        u"|||",
        u"-",
        u"a",
        u"ab",
        u"\u00A0a\u00A0b",
        u"a\u0085b", // next line trims but does not split words
        u"a\uFEFFb", // a byte-order mark inside splits
        u"a\u200Bb", // zero-width space does not
        u"\u3000\u3000x y",
        u"\u0131i \u0130",
        u"\xD800 \xDC00",
        u"\U0001F600\U0001F601",
        u"\u00DF \u00DF",
        u"x\ty\nz",
        u"1 2",
        u"\u2029a\u2028b",
        u"(a) [b]",
        u"#1 +",
        u"x\u0301y z",    // a combining mark is no letter
        u"\u2460 \u00B2", // circled and superscript numbers are no decimal digits
    };
    for (const char16_t *raw : texts) {
        const QString text = QString::fromUtf16(raw);
        SCOPED_TRACE(utf8(text));
        EXPECT_EQ(Channel::buildMonogram(text), monogramByPattern(text));
    }
}

TEST(ChannelTest, PartsAndFieldsGiveTheSameChannel) {
    // One form takes the headers through a shared pointer and the other by value; both must read
    // back equal.
    HttpHeaders headers;
    headers.insertOrAssign(QStringLiteral("User-Agent"), QStringLiteral("Box/1.0"));
    // The slices below are start and length in this text. The id fills 0 to 3 and the bar is at 4,
    // so the name starts at 5 with length 8, and the address at 14 with length 13. Changing a
    // field here shifts those after it.
    const QString text = QStringLiteral("ch_1|UK: News|http://h/1.ts|UK|uk.news|UK News|en|GB");
    const QStringView view(text);
    const Channel fromParts(Channel::Parts{
        .id = view.sliced(0, 4),
        .number = 3,
        .name = view.sliced(5, 8),
        .streamUrl = view.sliced(14, 13),
        .group = QStringLiteral("UK"),
        .logoUrl = QStringLiteral("http://h/logo.png"),
        .tvgId = view.sliced(31, 7),
        .tvgName = view.sliced(39, 7),
        .language = view.sliced(47, 2),
        .country = view.sliced(50, 2),
        .httpHeaders = std::make_shared<const HttpHeaders>(headers),
        .isSynthetic = true,
    });
    const Channel fromFields(Channel::Fields{
        .id = QStringLiteral("ch_1"),
        .number = 3,
        .name = QStringLiteral("UK: News"),
        .streamUrl = QStringLiteral("http://h/1.ts"),
        .group = QStringLiteral("UK"),
        .logoUrl = QStringLiteral("http://h/logo.png"),
        .tvgId = QStringLiteral("uk.news"),
        .tvgName = QStringLiteral("UK News"),
        .language = QStringLiteral("en"),
        .country = QStringLiteral("GB"),
        .httpHeaders = headers,
        .isSynthetic = true,
    });
    // Each check runs on both channels. The monogram UN comes from the words UK and News, split at
    // the colon and the space.
    for (const Channel *channel : {&fromParts, &fromFields}) {
        EXPECT_EQ(utf8(channel->id()), "ch_1");
        EXPECT_EQ(channel->number(), 3);
        EXPECT_EQ(utf8(channel->name()), "UK: News");
        EXPECT_EQ(utf8(channel->streamUrl()), "http://h/1.ts");
        EXPECT_EQ(utf8(channel->group()), "UK");
        EXPECT_EQ(channel->logoUrl(), QStringLiteral("http://h/logo.png"));
        EXPECT_EQ(channel->tvgId(), QStringLiteral("uk.news"));
        EXPECT_EQ(channel->tvgName(), QStringLiteral("UK News"));
        EXPECT_EQ(channel->language(), QStringLiteral("en"));
        EXPECT_EQ(channel->country(), QStringLiteral("GB"));
        EXPECT_EQ(channel->httpHeaders(), headers);
        EXPECT_TRUE(channel->isSynthetic());
        EXPECT_EQ(utf8(channel->searchText()), "uk: news uk uk.news");
        EXPECT_EQ(utf8(channel->monogram()), "UN");
    }
    // The texts were copied: the record does not point into the text it was read from.
    EXPECT_NE(fromParts.name().constData(), view.sliced(5, 8).constData());
}

TEST(ChannelTest, AbsentAndEmptyOptionalTextsStayApart) {
    Channel::Fields fields;
    fields.id = QStringLiteral("c");
    fields.name = QStringLiteral("x");
    // A null QString inside a filled optional, which has to stay "present but empty".
    fields.tvgId = QString();
    const Channel channel(std::move(fields));
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(channel.tvgId().has_value());
    EXPECT_TRUE(channel.tvgId()->isEmpty());
    EXPECT_EQ(channel.tvgName(), std::nullopt);
    EXPECT_EQ(channel.language(), std::nullopt);
    EXPECT_TRUE(channel.httpHeaders().empty());
    EXPECT_FALSE(channel.isSynthetic());
}

TEST(ChannelTest, MonogramFollowsTheName) {
    // Goes through the channel's own accessor, where the table test above calls buildMonogram
    // directly.
    EXPECT_EQ(utf8(makeChannel(QStringLiteral("Sky_Sports|HD"), QString(), std::nullopt).monogram()), "SS");
}

} // namespace
} // namespace nimbral
