/*
 * Checks that boundForDisplay() returns a text within the limit unchanged and cuts a longer one at
 * a whole character, closing any direction controls still open and adding an ellipsis.
 */
#include "core/text/display_bound.h"

#include <gtest/gtest.h>

#include "support/qstring_print.h"
#include "support/utf16_units.h"

using namespace nimbral::text;
using nimbral::testing::units;

TEST(DisplayBound, KeepsWhatFitsAndCutsTheRestAtACharacterWithItsOpenDirectionsClosed) {
    // HIGH and LOW are the two halves of one character, and ACUTE combines with the letter before
    // it; a cut inside either would show a broken character.
    constexpr char16_t ELL = 0x2026, PDI = 0x2069, PDF = 0x202C, RLO = 0x202E, RLE = 0x202B, RLI = 0x2067, FSI = 0x2068,
                       HIGH = 0xD83D, LOW = 0xDE00, ACUTE = 0x0301;
    struct Case {
        const char *name;
        QString text;
        // Counts UTF-16 units of the kept start only. With limit 4, "a RLO b c" is kept, and PDF
        // and the ellipsis make the result six units long.
        qsizetype limit;
        QString expected;
    };
    // When the limit falls inside a character, the cut moves back, never forward: a, b, c, HIGH,
    // LOW, d with limit 4 would end after HIGH, so only three units stay. Closers come before the
    // ellipsis, which keeps it outside the directions of the cut text.
    const Case cases[] = {
        {"a text of the limit stays whole", QStringLiteral("abcd"), 4, QStringLiteral("abcd")},
        {"an empty text stays empty", QString(), 4, QString()},
        {"one unit more is cut with an ellipsis", QStringLiteral("abcde"), 4, units({'a', 'b', 'c', 'd', ELL})},
        {"a pair is never split", units({'a', 'b', 'c', HIGH, LOW, 'd'}), 4, units({'a', 'b', 'c', ELL})},
        {"a letter keeps its mark or goes with it", units({'a', 'b', 'c', 'e', ACUTE, 'f'}), 4,
         units({'a', 'b', 'c', ELL})},
        {"an override left open is closed before the ellipsis", units({'a', RLO, 'b', 'c', 'd', 'e'}), 4,
         units({'a', RLO, 'b', 'c', PDF, ELL})},
        {"open isolates and embeddings close innermost first", units({RLI, 'a', RLE, 'b', 'c', 'd'}), 4,
         units({RLI, 'a', RLE, 'b', PDF, PDI, ELL})},
        {"what closed inside the kept start needs no closer", units({RLO, 'a', PDF, FSI, 'b', PDI, 'c', 'd'}), 6,
         units({RLO, 'a', PDF, FSI, 'b', PDI, ELL})},
        {"a closer without its opener closes nothing", units({PDI, PDF, RLO, 'a', 'b'}), 4,
         units({PDI, PDF, RLO, 'a', PDF, ELL})},
        {"a PDI also closes the embeddings opened inside its isolate", units({RLI, RLO, 'a', PDI, 'b', 'c'}), 5,
         units({RLI, RLO, 'a', PDI, 'b', ELL})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(boundForDisplay(c.text, c.limit), c.expected);
    }
}

// A megabyte-long name with no space and no character boundary to search far for costs no more than a short one.
TEST(DisplayBound, AMegabyteLongWordIsCutToTheLimit) {
    const QString word(1'000'000, QChar(u'x'));
    const QString shown = boundForDisplay(word, kShownNameLimit);
    // The result is one unit longer than kShownNameLimit because of the ellipsis.
    EXPECT_EQ(shown, QString(kShownNameLimit, QChar(u'x')) + QChar(0x2026));
}
