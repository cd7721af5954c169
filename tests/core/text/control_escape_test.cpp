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
        {"isolates", units({0x2066, 0x2067, 0x2068, 0x2069}), "\\u2066\\u2067\\u2068\\u2069"},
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
    EXPECT_EQ(escapeControls(kept), kept);
    for (char16_t unit : {char16_t(0x20), char16_t(0xA0), char16_t(0x200B), char16_t(0x2060), char16_t(0xFEFF)})
        EXPECT_FALSE(isEscapedControl(unit)) << int(unit);
}
