/*
 * Compares the event reader with the parser of nlohmann::json, which serves as the reference. Each
 * text goes through both, and each run yields either the word "rejected" or "ok" followed by its
 * log of events, so comparing two strings checks the verdict and the events together. A fixed list
 * covers chosen edge cases, then a seeded generator adds 20,000 texts that are valid or nearly so.
 * For a refused text only the refusal is compared, not the events before it.
 */
#include "core/json/json_event_reader.h"

#include "json_event_log.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using nimbral::testing::parsedByNlohmann;
using nimbral::testing::parsedByReader;

namespace {

// splitmix64, so a failing text can be rebuilt from its seed.
class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed) {}
    // The state moves on by a fixed odd step, wrapping at 64 bits, and only a copy of it is mixed
    // into the result.
    uint64_t next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1; n must not be zero, because it is the divisor.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

private:
    // Carries over from one text to the next, so rebuilding a later text means generating those
    // before it from the same seed.
    uint64_t m_state;
};

// JSON of every kind with pieces that are close to valid: numbers at the edges of their types, escapes good
// and bad, stray commas, literals cut short, control characters and non-ASCII text.
std::string randomText(Random &random, int depth = 0) {
    // Pieces may break the JSON grammar but must be valid UTF-8, which the test asserts for each
    // random text.
    static const std::vector<std::string> scalars{"0",
                                                  "-0",
                                                  "-",
                                                  "01",
                                                  "1.",
                                                  "1.5e",
                                                  "1e+",
                                                  "1E-2",
                                                  ".5",
                                                  "-1.0",
                                                  "1e400",
                                                  "-1e400",
                                                  "1e-400",
                                                  "4.9e-324",
                                                  "18446744073709551615",
                                                  "18446744073709551616",
                                                  "-9223372036854775808",
                                                  "-9223372036854775809",
                                                  "123456789012345678901234567890",
                                                  "3.14159265358979323846",
                                                  "true",
                                                  "false",
                                                  "null",
                                                  "tru",
                                                  "nul",
                                                  "nulll",
                                                  "\"\"",
                                                  "\"plain\"",
                                                  "\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"",
                                                  "\"\\u0000\\u00e9\\u20AC\"",
                                                  "\"\\ud83d\\udcfa\"",
                                                  "\"\\ud800\"",
                                                  "\"\\udc00\"",
                                                  "\"\\ud800\\u0041\"",
                                                  "\"\\x\"",
                                                  "\"\\u12\"",
                                                  "\"tab\there\"",
                                                  "\"caf\xC3\xA9\"",
                                                  "\"\xE2\x82\xAC\xF0\x9F\x93\xBA\"",
                                                  "\"unterminated",
                                                  "\"\\\"",
                                                  "\"line\nbreak\""};
    // Form feed and vertical tab are not JSON whitespace, so these two entries make texts that
    // have to be refused outside strings.
    static const std::vector<std::string> spaces{"", " ", "\n", "\t", "\r\n", "\f", " \v"};
    const auto space = [&] { return random.below(5) == 0 ? spaces[random.below(spaces.size())] : std::string(); };
    // Ends the recursion: containers open at depths 0 to 4 only, so at most five are nested. Above
    // that depth one draw in three still gives a scalar.
    if (depth > 4 || random.below(3) == 0) return space() + scalars[random.below(scalars.size())] + space();
    std::string out;
    const bool object = random.below(2) == 0;
    out += object ? "{" : "[";
    const std::size_t count = random.below(4);
    for (std::size_t i = 0; i < count; ++i) {
        // A comma goes before every item but the first, and one time in thirty before the first as
        // well, giving "[,1".
        if (i > 0 || random.below(30) == 0) out += ",";
        // Only k0, k1 and k2 are used as names, so repeats are common: three named members share a
        // name in about 7 of 9 cases. Now and then the name is a bare 1 or the colon is left out.
        if (object)
            out += space() + (random.below(15) == 0 ? "1" : "\"k" + std::to_string(random.below(3)) + "\"") + space() +
                   (random.below(20) == 0 ? "" : ":");
        out += randomText(random, depth + 1);
    }
    // Drawn even when there are no items, so "[,]" can arise as well as "[1,]".
    if (random.below(30) == 0) out += ",";
    if (random.below(40) != 0) out += object ? "}" : "]";
    // Only the outermost container gets something after its end, which tests that a complete value
    // followed by more text is refused.
    if (depth == 0 && random.below(20) == 0) out += random.below(2) == 0 ? " x" : " []";
    return out;
}

} // namespace

TEST(JsonEventReader, AcceptsAndReportsWhatNlohmannDoes) {
    // Texts with a NUL byte are built with an explicit length, since a plain literal would be cut
    // at that byte.
    const std::vector<std::string> texts{
        "", " ", "[]", "{}", "[1,]", "[,1]", "{\"a\":1,}", "{\"a\" 1}", "{1:2}", "[[[]]]", "[] x", "[]]", "{\"a\":1}}",
        "{\"a\":1,\"a\":2}", "\"top\"", "42", "-", "[-]", "[01]", "[1.e5]", "[0.5e-3]", "[1E400]", "[1e-400]",
        "[\"\\u0000\"]", "[\"\\ud800\"]", "[\"\\uD834\\uDD1E\"]", "[\"\\ud834\\u0041\"]", "[\"a\tb\"]", "[\"\x7f\"]",
        "[true,false,null]", "[tru]", "[nul]", "[nulll]", "[\"\\/\"]", "\f[]", "[]\f", "[\"caf\xC3\xA9\"]", "{\"\":0}",
        "[-9223372036854775808,9223372036854775807,18446744073709551615,18446744073709551616]",
        "[2.2250738585072011e-308,1.7976931348623157e308,1.7976931348623159e308]", "[123.456e-7,0e0,-0.0]",
        // A NUL byte ends the input where a token may start.
        std::string("[] \0 x", 6), std::string("7\0]", 3), std::string("[1,\0]", 5), std::string("[\"a\0\"]", 6),
        std::string("\0[]", 3),
        // A byte-order mark is skipped at the very start only.
        "\xEF\xBB\xBF[1]", " \xEF\xBB\xBF[1]", "\xEF\xBB\xBF", "\xEF\xBF\xBC[]", "[\"\xEF\xBB\xBF\"]"};
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parsedByReader(text), parsedByNlohmann(text));
    }
    // The fixed seed gives the same sequence of draws on each run. Adding or removing a draw in
    // the generator changes the texts that follow.
    Random random(7);
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string text = randomText(random);
        ASSERT_TRUE(QByteArray::fromStdString(text).isValidUtf8()) << text;
        // An accepted result starts with "ok", so it cannot be mistaken for "rejected" when the
        // accepted texts are counted.
        const std::string expected = parsedByNlohmann(text);
        ASSERT_EQ(parsedByReader(text), expected) << text;
        accepted += expected != "rejected";
    }
    // Both kinds of text are well represented.
    EXPECT_GT(accepted, 2000);
    // With the bound above, this keeps the accepted share between a tenth and nine tenths of the
    // 20,000. If nearly all were refused, the two sides would agree on little more than the word
    // "rejected"; changing the pieces or the odds in the generator can move the count.
    EXPECT_LT(accepted, 18000);
}
