#include "core/text/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace nimbral;

namespace {
// Used only as input: NaN is unequal even to itself, so it could not serve as an expected value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
} // namespace

// The digits are the fewest that still identify the double, so 0.1 + 0.2 needs 17 of them. From
// 1e-6 up to below 1e21 the layout is plain, and a whole number gets ".0": 24 gives "24.0".
// Outside that range an exponent is used and no ".0" is added, so 1e21 gives "1e+21". Negative
// zero keeps its sign.
TEST(NumberTextDouble, ShortestDigitsInNumberToStringLayout) {
    struct Case {
        double value;
        const char *expected;
    };
    const Case cases[] = {
        {2.0, "2.0"},
        {7.5, "7.5"},
        {0.1, "0.1"},
        {-7.5, "-7.5"},
        {24, "24.0"},
        {1e21, "1e+21"},
        {-1e21, "-1e+21"},
        {1.2345678901234568e20, "123456789012345680000.0"},
        {1e-6, "0.000001"},
        {1.5e-6, "0.0000015"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {0.1 + 0.2, "0.30000000000000004"},
        {123.456, "123.456"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {kNaN, "NaN"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(text::doubleText(c.value), QString::fromLatin1(c.expected));
    }
}

// Rounding works on the value the double really holds, not on its short text. 8.25 is exact in
// binary, so it is a true tie and goes up to 8.3. Scaling first would be wrong: 0.15 * 10 comes
// out as exactly 1.5 and would round to 0.2, although the stored value lies below the tie. With no
// digits the point is left out as well.
TEST(NumberTextFixed, RoundsTheExactValueWithTiesUp) {
    struct Case {
        double value;
        int digits;
        const char *expected;
    };
    const Case cases[] = {
        {8.25, 1, "8.3"}, // exact tie goes up, not to even
        {0.25, 1, "0.3"}, // exact tie goes up
        {0.15, 1, "0.1"}, // stored just below 0.15
        {7, 1, "7.0"},      {10, 1, "10.0"}, {2.5, 1, "2.5"},
        {52.34, 1, "52.3"}, {0, 1, "0.0"},   {1.005, 2, "1.00"}, // stored just below 1.005
        {2.5, 0, "3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(text::fixed(c.value, c.digits), QString::fromLatin1(c.expected));
        // oneDecimal() has to agree with fixed() at one digit, so those rows check both.
        if (c.digits == 1) {
            EXPECT_EQ(text::oneDecimal(c.value), QString::fromLatin1(c.expected));
        }
    }
}

// Both readers agree on decimal text; only parseIntegerText() also takes hex after 0x or 0X, with
// the sign in front of the prefix. Overflow gives none instead of the nearest bound. The minimum
// needs care in both: its magnitude, 2^63, does not fit a positive int64, so reading the digits
// first and negating afterwards would fail.
TEST(NumberTextIntegers, DecimalAndIntegerTextReaders) {
    struct Case {
        QString input;
        std::optional<int64_t> decimal;
        std::optional<int64_t> integerText;
    };
    // A byte order mark and a next-line character count as surrounding white space, so both are
    // trimmed like blanks and tabs.
    const QString bomAndNextLine = QString(QChar(0xFEFF)) + QStringLiteral("42") + QChar(0x0085);
    const Case cases[] = {
        {QStringLiteral("0"), 0, 0},
        {QStringLiteral("42"), 42, 42},
        {QStringLiteral("+7"), 7, 7},
        {QStringLiteral("-7"), -7, -7},
        {QStringLiteral("007"), 7, 7},
        {QStringLiteral(" \t12\n"), 12, 12},
        {bomAndNextLine, 42, 42},
        {QStringLiteral("9223372036854775807"), kInt64Max, kInt64Max},
        {QStringLiteral("9223372036854775808"), std::nullopt, std::nullopt},
        {QStringLiteral("-9223372036854775808"), kInt64Min, kInt64Min},
        {QStringLiteral("-9223372036854775809"), std::nullopt, std::nullopt},
        {QStringLiteral("99999999999999999999999"), std::nullopt, std::nullopt},
        {QStringLiteral("0x10"), std::nullopt, 16},
        {QStringLiteral("0XfF"), std::nullopt, 255},
        {QStringLiteral("-0x10"), std::nullopt, -16},
        {QStringLiteral("0x7fffffffffffffff"), std::nullopt, kInt64Max},
        {QStringLiteral("-0x8000000000000000"), std::nullopt, kInt64Min},
        {QStringLiteral("0x8000000000000000"), std::nullopt, std::nullopt},
        {QStringLiteral("0x"), std::nullopt, std::nullopt},
        {QStringLiteral("0xg"), std::nullopt, std::nullopt},
        {QStringLiteral("1.5"), std::nullopt, std::nullopt},
        {QStringLiteral("1e3"), std::nullopt, std::nullopt},
        {QStringLiteral(""), std::nullopt, std::nullopt},
        {QStringLiteral("   "), std::nullopt, std::nullopt},
        {QStringLiteral("+"), std::nullopt, std::nullopt},
        {QStringLiteral("-"), std::nullopt, std::nullopt},
        {QStringLiteral("+-1"), std::nullopt, std::nullopt},
        {QStringLiteral("1 2"), std::nullopt, std::nullopt},
        {QStringLiteral("12a"), std::nullopt, std::nullopt},
        {QStringLiteral("١٢"), std::nullopt, std::nullopt},   // Arabic-Indic digits are not decimal digits here
        {QStringLiteral("１２"), std::nullopt, std::nullopt}, // nor are full-width ones
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        // Two optionals are equal when both are empty or both hold the same number, so a 0
        // returned for unreadable text fails the row.
        EXPECT_EQ(text::parseDecimalInteger(c.input), c.decimal);
        EXPECT_EQ(text::parseIntegerText(c.input), c.integerText);
    }
}

// Accepted is an optional sign, digits with at most one point and at least one digit, and an
// optional exponent that has digits of its own. Hex, "inf" and "nan" are refused, although C's
// strtod reads them. "1e999" is well formed but too large for a double, so it gives none as well.
TEST(NumberTextDoubleReader, AcceptsOnlyFiniteDecimalForms) {
    struct Case {
        const char *input;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"8.5", 8.5},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e3", 1000.0},
        {"1E+3", 1000.0},
        {"2.5e-1", 0.25},
        {"-2.5", -2.5},
        {"+2.5", 2.5},
        {" 7 ", 7.0},
        {"0.1", 0.1},
        {"NaN", std::nullopt},
        {"nan", std::nullopt},
        {"Infinity", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"0x1p3", std::nullopt},
        {"0x10", std::nullopt},
        {"1e999", std::nullopt},
        {"-1e999", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"e3", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"1,5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"8/10", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(text::parseDecimalDouble(QString::fromLatin1(c.input)), c.expected);
    }
}

// Writing and reading must be exact inverses for finite values. 5e-324, the smallest positive
// double, would be lost if the reader treated underflow as an error.
TEST(NumberTextDoubleReader, ReadsBackEveryDoubleText) {
    const double values[] = {0.1, 7.5, 1e21, 1.5e-7, 1.2345678901234568e20, 0.1 + 0.2, 5e-324, -123.456};
    for (double value : values) {
        SCOPED_TRACE(value);
        EXPECT_EQ(text::parseDecimalDouble(text::doubleText(value)), value);
    }
}

// Casting NaN or an out-of-range double to int64 is undefined in C++, so the range has to be
// checked before the cast. The bounds are not symmetric: -2^63 fits and is accepted, 2^63 does
// not. kInt64Max has no exact double and converts to 2^63, so testing for value <= kInt64Max would
// let 2^63 through.
TEST(NumCheckedConversion, TruncatesTowardZeroOrGivesNone) {
    struct Case {
        double value;
        std::optional<int64_t> expected;
    };
    const Case cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {-0.5, 0},
        {0.0, 0},
        {9007199254740993.0, 9007199254740992}, // the double itself is 2^53
        {-9223372036854775808.0, kInt64Min},
        {9223372036854774784.0, 9223372036854774784}, // largest double below 2^63
        {9223372036854775808.0, std::nullopt},        // 2^63
        {-9223372036854777856.0, std::nullopt},       // next double below -2^63
        {1e300, std::nullopt},
        {kNaN, std::nullopt},
        {kInf, std::nullopt},
        {-kInf, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(num::toInt64Checked(c.value), c.expected);
    }
}

// With bounds 8 and 3, the value 5 is first capped to 3 and then raised to 8; applying them the
// other way round would give 3. std::clamp is no replacement, as it is undefined when the lower
// bound exceeds the upper.
TEST(NumClamp, LowerBoundWinsWhenBoundsCross) {
    EXPECT_EQ(num::clamp(5, 0, 10), 5);
    EXPECT_EQ(num::clamp(-1, 0, 10), 0);
    EXPECT_EQ(num::clamp(11, 0, 10), 10);
    EXPECT_EQ(num::clamp(5, 8, 3), 8);
}
