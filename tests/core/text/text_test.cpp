/*
 * Pins the text rules: trimming, case mapping that ignores the locale, UTF-8 in both directions,
 * the white-space sets and the sharing of short strings. Most tests are tables whose rows sit at
 * the edges of a rule, such as a lone surrogate or the last valid code point. Others take a
 * reference, Qt's own case mapping or the regex engine's \s, and compare against it over a wide
 * range of units. The two UTF-8 decoders get similar damaged bytes, and differ in that one
 * replaces them and the other returns no value.
 */
#include "core/text/text.h"

#include "core/regex/regex.h"

#include <QLocale>
#include <gtest/gtest.h>

#include "support/utf16_units.h"

using namespace nimbral::text;
using nimbral::testing::units;

TEST(TextTrim, RemovesExactlyTheTrimSet) {
    struct Case {
        const char *name;
        QString input;
        QString expected;
    };
    // 0xFEFF belongs to the trim set, yet between two letters it stays, since trimming works from
    // the ends inward.
    const Case cases[] = {
        {"ascii spaces and controls", QStringLiteral(" \t\r\n\v\fa b\t"), QStringLiteral("a b")},
        {"byte-order mark and next line", units({0xFEFF, 'a', 0x0085}), QStringLiteral("a")},
        {"no-break and wide spaces",
         units({0x00A0, 0x1680, 0x2000, 0x200A, 'x', 0x2028, 0x2029, 0x202F, 0x205F, 0x3000}), QStringLiteral("x")},
        {"zero-width space is kept", units({0x200B, 'a', 0x200B}), units({0x200B, 'a', 0x200B})},
        {"inner white space is kept", units({' ', 'a', 0xFEFF, 'b', ' '}), units({'a', 0xFEFF, 'b'})},
        {"only white space", units({0xFEFF, ' ', 0x3000}), QString()},
        {"lone surrogate stays", units({' ', 0xD800, ' '}), units({0xD800})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // QString compares null and empty as equal, so the row of white space alone leaves open
        // which of the two comes back.
        EXPECT_EQ(trim(c.input), c.expected);
    }
}

TEST(TextTrim, IsTrimSpaceMatchesTheSetAtItsEdges) {
    struct Case {
        char16_t unit;
        bool expected;
    };
    // Rows stand on both sides of the range edges: 0x0009 and 0x000D are in while 0x0008 and
    // 0x000E are out, and 0x2000 to 0x200A is framed by 0x1FFF and 0x200B.
    const Case cases[] = {
        {0x0008, false}, {0x0009, true},  {0x000D, true}, {0x000E, false}, {0x001F, false}, {0x0020, true},
        {0x0085, true},  {0x00A0, true},  {0x1680, true}, {0x1FFF, false}, {0x2000, true},  {0x200A, true},
        {0x200B, false}, {0x2028, true},  {0x2029, true}, {0x202F, true},  {0x205F, true},  {0x3000, true},
        {0xFEFF, true},  {0xFFFE, false}, {u'a', false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.unit));
        EXPECT_EQ(isTrimSpace(c.unit), c.expected);
    }
}

TEST(TextTrim, IsBlankMeansEmptyAfterTrimming) {
    EXPECT_TRUE(isBlank(u""));
    EXPECT_TRUE(isBlank(units({0xFEFF, 0x0085, ' '})));
    EXPECT_FALSE(isBlank(units({0x200B})));
    EXPECT_FALSE(isBlank(u" a "));
}

TEST(TextCase, MapsFullyAndWithoutTheLocale) {
    // A Turkish default locale must not turn "I" into dotless "ı" or "i" into "İ".
    struct DefaultLocaleGuard {
        // A default-constructed QLocale takes the default in force, so the guard has to be created
        // before setDefault() below. Its destructor then puts that locale back, which keeps
        // Turkish rules out of the tests that run later.
        QLocale previous;
        ~DefaultLocaleGuard() { QLocale::setDefault(previous); }
    } guard;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    EXPECT_EQ(toLower(u"TITLE"), QStringLiteral("title"));
    EXPECT_EQ(toUpper(u"title"), QStringLiteral("TITLE"));
    EXPECT_TRUE(equalsIgnoringCase(u"IPTV", u"iptv"));

    EXPECT_EQ(toUpper(u"straße"), QStringLiteral("STRASSE"));
    // One unit grows to two, so the output cannot be assumed to have the length of the input.
    EXPECT_EQ(toUpper(u"ß").size(), 2);
}

TEST(TextCase, IgnoringCaseComparesLowerCasedUnits) {
    struct Case {
        const char *name;
        QString a;
        QString b;
        bool equal;
    };
    // "Σ" lower-cases to "σ" (U+03C3), while "ς" (U+03C2) is lower case already and stays, so the
    // two differ unit by unit. In the same way "ſ" stays as it is, although its upper case is "S".
    const Case cases[] = {
        {"ascii", QStringLiteral("News HD"), QStringLiteral("nEWS hd"), true},
        {"non-ascii letters", QStringLiteral("ÉTÉ"), QStringLiteral("été"), true},
        {"different lengths", QStringLiteral("ab"), QStringLiteral("abc"), false},
        // Case folding would call these equal; lower-casing both sides does not.
        {"long s is not s", QStringLiteral("ſ"), QStringLiteral("s"), false},
        {"eszett is not ss", QStringLiteral("ß"), QStringLiteral("ss"), false},
        {"final sigma is not sigma", QStringLiteral("ς"), QStringLiteral("Σ"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(equalsIgnoringCase(c.a, c.b), c.equal);
        // The swapped call makes sure that the result does not depend on which side is mapped or
        // measured first.
        EXPECT_EQ(equalsIgnoringCase(c.b, c.a), c.equal);
    }
}

TEST(TextCase, ContainsAndPrefixIgnoringCase) {
    EXPECT_TRUE(containsIgnoringCase(u"Sky Sports HD", u"SPORTS"));
    EXPECT_FALSE(containsIgnoringCase(u"Sky Sports HD", u"sportz"));
    EXPECT_FALSE(containsIgnoringCase(u"ſport", u"sport"));
    EXPECT_TRUE(startsWithIgnoringCase(u"UK: News", u"uk:"));
    EXPECT_FALSE(startsWithIgnoringCase(u"News UK:", u"uk:"));
}

TEST(TextUtf8, EncodesLoneSurrogatesAsReplacement) {
    struct Case {
        const char *name;
        QString input;
        QByteArray expected;
    };
    // In the row with two highs, the first D83D has no low surrogate after it and becomes EF BF
    // BD; the second must still pair with DE00 to give U+1F600. A bad unit may therefore use up
    // just itself. Some literals are split because a hex escape takes in every hex digit that
    // follows, and "\xBDb" would read as one escape.
    const Case cases[] = {
        {"ascii and two-byte", QStringLiteral("aé"), QByteArray("a\xC3\xA9")},
        {"pair", units({0xD83D, 0xDE00}), QByteArray("\xF0\x9F\x98\x80")},
        {"lone high", units({'a', 0xD800, 'b'}),
         QByteArray("a\xEF\xBF\xBD"
                    "b")},
        {"lone low", units({0xDC00}), QByteArray("\xEF\xBF\xBD")},
        {"high at the end", units({'a', 0xD83D}), QByteArray("a\xEF\xBF\xBD")},
        {"reversed pair", units({0xDE00, 0xD83D}), QByteArray("\xEF\xBF\xBD\xEF\xBF\xBD")},
        {"two highs then low", units({0xD83D, 0xD83D, 0xDE00}), QByteArray("\xEF\xBF\xBD\xF0\x9F\x98\x80")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toUtf8(c.input), c.expected);
    }
}

TEST(TextUtf8, LenientDecodingKeepsTheBomAndReplacesBadBytes) {
    struct Case {
        const char *name;
        QByteArray input;
        QString expected;
    };
    const Case cases[] = {
        {"leading bom kept",
         QByteArray("\xEF\xBB\xBF"
                    "a"),
         units({0xFEFF, 'a'})},
        {"two boms both kept", QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"), units({0xFEFF, 0xFEFF})},
        {"valid text", QByteArray("\xC3\xA9t\xC3\xA9"), QStringLiteral("été")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeUtf8Lenient(c.input), c.expected);
    }

    // How many replacement characters a damaged sequence yields is left open; the check asks for
    // at least one.
    const QByteArray damaged[] = {
        QByteArray("a\xFF"
                   "b"),            // never valid
        QByteArray("a\xC3"),        // cut at the end
        QByteArray("\xC0\xAF"),     // overlong "/"
        QByteArray("\xED\xA0\x80"), // encoded surrogate
    };
    for (const auto &bytes : damaged) {
        SCOPED_TRACE(bytes.toHex().constData());
        EXPECT_TRUE(decodeUtf8Lenient(bytes).contains(QChar(QChar::ReplacementCharacter)));
    }
    // The bad byte must not swallow its neighbours, so the letters on both sides have to survive.
    EXPECT_TRUE(decodeUtf8Lenient(QByteArray("a\xFF"
                                             "b"))
                    .startsWith(u'a'));
    EXPECT_TRUE(decodeUtf8Lenient(QByteArray("a\xFF"
                                             "b"))
                    .endsWith(u'b'));
}

TEST(TextUtf8, StrictDecodingRejectsMalformedInput) {
    struct Case {
        const char *name;
        QByteArray input;
        std::optional<QString> expected;
    };
    // F4 8F BF BF is U+10FFFF and becomes the highest pair, DBFF DFFF; F4 90 80 80 is the next
    // value and must fail. Empty input is a success with an empty text, which differs from no
    // value.
    const Case cases[] = {
        {"empty", QByteArray(), QString()},
        {"valid four-byte", QByteArray("\xF0\x9F\x98\x80"), units({0xD83D, 0xDE00})},
        {"bom kept",
         QByteArray("\xEF\xBB\xBF"
                    "a"),
         units({0xFEFF, 'a'})},
        {"highest code point", QByteArray("\xF4\x8F\xBF\xBF"), units({0xDBFF, 0xDFFF})},
        {"overlong two-byte", QByteArray("\xC0\xAF"), std::nullopt},
        {"overlong three-byte", QByteArray("\xE0\x80\xAF"), std::nullopt},
        {"encoded surrogate", QByteArray("\xED\xA0\x80"), std::nullopt},
        {"above U+10FFFF", QByteArray("\xF4\x90\x80\x80"), std::nullopt},
        {"cut at the end", QByteArray("ab\xE2\x82"), std::nullopt},
        {"cut in the middle",
         QByteArray("\xE2\x82"
                    "b"),
         std::nullopt},
        {"stray continuation", QByteArray("\x80"), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeUtf8Strict(c.input), c.expected);
    }
}

TEST(TextCase, AsciiShortcutAgreesWithFullMapping) {
    // The signs @, [, ` and { stand right next to A, Z, a and z in ASCII, so a range check that is
    // off by one would alter them.
    const QString inputs[] = {
        QStringLiteral("News HD 24/7 [UK]"),
        QStringLiteral("abc"),
        QStringLiteral("ÉTÉ à Paris"),
        QStringLiteral("straße"),
        units({'A', 0xD800, 'b'}),
        QStringLiteral("@[`{"),
        QString(),
        QStringLiteral(""),
    };
    for (const QString &input : inputs) {
        SCOPED_TRACE(input.toStdString());
        EXPECT_EQ(toLower(input), input.toLower());
        EXPECT_EQ(toUpper(input), input.toUpper());
        // Null and empty compare equal in the checks above, so this line is what keeps them apart.
        EXPECT_EQ(toLower(input).isNull(), input.isNull());
        EXPECT_TRUE(equalsIgnoringCase(input, input.toLower()));
        // The expected result is computed because it is not true for all inputs: "straße" goes to
        // "STRASSE" and back to "strasse", which is not the lower case of the original.
        EXPECT_EQ(equalsIgnoringCase(input, input.toUpper()), input.toUpper().toLower() == input.toLower());
    }
}

TEST(TextCase, LowerCaseOfEveryUnitIsTheFullMapping) {
    // Each unit between ASCII, as the only non-ASCII unit and beside one; pairs of surrogates as well.
    for (char32_t unit = 0x80; unit <= 0xFFFF; ++unit) {
        // The range takes in the surrogates too, which stand alone here because ASCII and U+00C9
        // surround them.
        const QString input = QStringLiteral("Ab") + QChar(static_cast<char16_t>(unit)) + QStringLiteral("\u00C9Z");
        ASSERT_EQ(toLower(input), input.toLower()) << static_cast<unsigned>(unit);
    }
    const QString pair = QStringLiteral("X\U00010400y");
    EXPECT_EQ(toLower(pair), pair.toLower());
    // U+10400 is the pair D801 DC00, and its halves have no case of their own, so the mapping has
    // to read both units together.
    EXPECT_EQ(toLower(pair), QStringLiteral("x\U00010428y"));
}

TEST(TextSpace, RegexSpaceIsTheRegexSetAndTrimSpaceAddsNextLine) {
    const nimbral::Regex space(u"^\\s$");
    // The counter is wider than 16 bits so that it can pass 0xFFFF and end the loop; a char16_t
    // would wrap to 0 and run on.
    for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
        const char16_t c = static_cast<char16_t>(unit);
        const bool isSpace = space.test(QString(QChar(c)));
        ASSERT_EQ(isRegexSpace(c), isSpace) << "U+" << std::hex << static_cast<int>(unit);
        ASSERT_EQ(isTrimSpace(c), isSpace || c == 0x0085) << "U+" << std::hex << static_cast<int>(unit);
    }
}

TEST(TextShared, ShortTextsShareOneCopyLongOnesAreCopied) {
    const QString first = sharedShortText(u"S01E02");
    const QString again = sharedShortText(QString(QStringLiteral("S01E02")));
    EXPECT_EQ(first, QStringLiteral("S01E02"));
    // Equal data pointers prove that one buffer is shared, which equal contents would not.
    EXPECT_EQ(again.constData(), first.constData());

    const QString longText = sharedShortText(u"nine unit");
    EXPECT_EQ(longText, QStringLiteral("nine unit"));
    // longText is still alive here, so the second copy cannot land at the same address by chance.
    EXPECT_NE(sharedShortText(u"nine unit").constData(), longText.constData());
    EXPECT_TRUE(sharedShortText(QStringView()).isNull());
    EXPECT_FALSE(sharedShortText(QStringView(u"")).isNull());
}
