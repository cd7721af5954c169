/*
 * Checks the code that makes control and direction characters visible, so that a text stays on one
 * line and in its written order. escapeControls() drops first-strong isolates that are properly
 * closed and writes the remaining controls as escapes; isEscapedControl() answers for a single
 * UTF-16 unit, and dropBalancedIsolates() does the dropping alone. The tables compare whole
 * strings, so a lost or an extra unit fails too.
 */
#include "core/text/control_escape.h"

#include <gtest/gtest.h>

#include "support/qstring_print.h"
#include "support/utf16_units.h"

using namespace nimbral::text;
using nimbral::testing::units;

TEST(ControlEscape, WritesEveryLineBreakControlAndDirectionCharacterVisibly) {
    struct Case {
        const char *name;
        QString input;
        const char *expected;
    };
    const Case cases[] = {
        {"plain text is unchanged", QStringLiteral("News HD • 24/7 (backup)"), "News HD • 24/7 (backup)"},
        {"line feed, carriage return, tab", QStringLiteral("a\nb\r\nc\td"), "a\\nb\\r\\nc\\td"},
        {"a forged entry stays on the line",
         QStringLiteral("Chan\n[2026-10-28T14:05:09.123] [INFO] [XtreamClient] Signed in"),
         "Chan\\n[2026-10-28T14:05:09.123] [INFO] [XtreamClient] Signed in"},
        {"NUL, escape, unit separator and DEL", units({0x00, 'x', 0x1B, 0x1F, 0x7F}), "\\x00x\\x1b\\x1f\\x7f"},
        {"vertical tab and form feed", units({0x0B, 0x0C}), "\\x0b\\x0c"},
        {"next line and the other C1 controls", units({0x80, 0x85, 0x9F}), "\\x80\\x85\\x9f"},
        {"line and paragraph separators", units({'a', 0x2028, 'b', 0x2029}), "a\\u2028b\\u2029"},
        {"marks", units({0x200E, 0x200F, 0x061C}), "\\u200e\\u200f\\u061c"},
        {"embeddings and overrides", units({0x202A, 0x202B, 0x202C, 0x202D, 0x202E}),
         "\\u202a\\u202b\\u202c\\u202d\\u202e"},
        {"isolates without their partners", units({0x2069, 0x2066, 0x2067, 0x2068}), "\\u2069\\u2066\\u2067\\u2068"},
        {"a balanced first-strong isolate goes, the controls inside it are escaped",
         units({'a', ' ', 0x2068, 0x202E, 'b', 0x202C, 0x2069, ' ', 'c'}), "a \\u202eb\\u202c c"},
        {"a pop closes the innermost isolate, so the pair it makes with LRI stays",
         units({0x2068, 0x2066, 'x', 0x2069}), "\\u2068\\u2066x\\u2069"},
        {"a backslash stays single", QStringLiteral("C:\\logs\\n.txt"), "C:\\logs\\n.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(escapeControls(c.input), QString::fromUtf8(c.expected));
    }
}

TEST(ControlEscape, KeepsLettersSpacesAndInvisibleJoinersOfEveryScript) {
    // Only what can break a line or reorder it is rewritten; joiners shape emoji and Arabic.
    const QString kept = units({0x0627, 0x0644, ' ', 0x00A0, 0x200B, 0x200C, 0x200D, 0xFEFF, 0xD83D, 0xDE00, 0x00A0});
    // The surrogate pair has to pass unit by unit, as neither half is a control.
    EXPECT_EQ(escapeControls(kept), kept);
    // 0x20 and 0xA0 come right after the control ranges that end at 0x1F and 0x9F, so a bound that
    // is one too high fails here.
    for (char16_t unit : {char16_t(0x20), char16_t(0xA0), char16_t(0x200B), char16_t(0x2060), char16_t(0xFEFF)})
        EXPECT_FALSE(isEscapedControl(unit)) << int(unit);
}

// A pop belongs to the innermost open isolate of any kind. In FSI a FSI b PDI it closes the second
// FSI, so that pair goes and the first FSI stays. In RLI FSI b PDI PDI the first pop goes with
// FSI, and the second stays with RLI.
TEST(ControlEscape, DropsOnlyTheFirstStrongIsolatesThatAPopCloses) {
    constexpr char16_t LRI = 0x2066, RLI = 0x2067, FSI = 0x2068, PDI = 0x2069, RLO = 0x202E;
    struct Case {
        const char *name;
        QString input;
        QString expected;
    };
    const Case cases[] = {
        {"text without isolates", QStringLiteral("News \u2022 24/7"), QStringLiteral("News \u2022 24/7")},
        {"one pair around a name", units({'O', 'n', ' ', FSI, 'N', PDI, '.'}), QStringLiteral("On N.")},
        {"pairs side by side and nested", units({FSI, 'a', FSI, 'b', PDI, PDI, FSI, 'c', PDI}), QStringLiteral("abc")},
        {"what a pair holds stays, overrides included", units({FSI, RLO, 'x', PDI}), units({RLO, 'x'})},
        {"an isolate never closed stays", units({FSI, 'a', FSI, 'b', PDI}), units({FSI, 'a', 'b'})},
        {"a pop with nothing open stays", units({PDI, FSI, 'a', PDI, PDI}), units({PDI, 'a', PDI})},
        {"left-to-right and right-to-left isolates keep their pops", units({LRI, 'a', PDI, RLI, FSI, 'b', PDI, PDI}),
         units({LRI, 'a', PDI, RLI, 'b', PDI})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing is escaped at this step, so an override held by a dropped pair comes out as the
        // raw character.
        EXPECT_EQ(dropBalancedIsolates(c.input), c.expected);
    }
}
