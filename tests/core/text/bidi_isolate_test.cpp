/*
 * Checks that isolateBidi() wraps a piece of text in FSI and PDI so that direction controls inside
 * it cannot reach the sentence around it. Unclosed openers get their closers, closers without an
 * opener are dropped, and line breaks become spaces. Overlong pieces are also cut, to the limit
 * declared in display_bound.h.
 */
#include "core/text/bidi_isolate.h"
#include "core/text/display_bound.h"

#include <gtest/gtest.h>

#include "support/qstring_print.h"
#include "support/utf16_units.h"

using namespace nimbral::text;
using nimbral::testing::units;

namespace {

// Isolates (FSI, LRI, RLI) end with PDI; embeddings and overrides (LRE, RLE, RLO) end with PDF.
// LRM is a mark and needs no closer.
constexpr char16_t FSI = 0x2068, PDI = 0x2069, LRI = 0x2066, RLI = 0x2067, LRE = 0x202A, RLE = 0x202B, PDF = 0x202C,
                   RLO = 0x202E, LRM = 0x200E;

} // namespace

// The expected texts follow a stack of open controls. RLE, RLI, LRE leaves three open, so the
// closers are PDF, PDI, PDF, then the outer PDI. A PDI also ends embeddings opened after its
// isolate, but a PDF never reaches past an isolate. Breaks cannot stay, since the end of a
// paragraph ends every open isolate.
TEST(BidiIsolate, WrapsThePieceAndBalancesWhatItLeavesOpen) {
    struct Case {
        const char *name;
        QString piece;
        QString expected;
    };
    const Case cases[] = {
        {"empty stays empty", QString(), QString()},
        {"a plain name", QStringLiteral("News"), units({FSI, 'N', 'e', 'w', 's', PDI})},
        {"an override is closed before the isolate ends", units({RLO, 'b', 'i'}),
         units({FSI, RLO, 'b', 'i', PDF, PDI})},
        {"a lone isolate is closed, so ours stays the outer one", units({'a', LRI, 'b'}),
         units({FSI, 'a', LRI, 'b', PDI, PDI})},
        {"nested opens close in reverse order", units({RLE, 'a', RLI, LRE, 'b'}),
         units({FSI, RLE, 'a', RLI, LRE, 'b', PDF, PDI, PDF, PDI})},
        {"a PDI without its isolate would close ours: dropped", units({'a', PDI, RLO, 'b'}),
         units({FSI, 'a', RLO, 'b', PDF, PDI})},
        {"a PDF without its embedding is dropped", units({PDF, 'a'}), units({FSI, 'a', PDI})},
        {"a PDF inside an inner isolate closes nothing outside it", units({RLE, RLI, PDF, 'a'}),
         units({FSI, RLE, RLI, 'a', PDI, PDF, PDI})},
        {"a PDI closes the embeddings opened inside its isolate", units({RLI, RLO, 'a', PDI, 'b'}),
         units({FSI, RLI, RLO, 'a', PDI, 'b', PDI})},
        {"balanced controls and marks stay as written", units({LRM, RLE, 'a', PDF, LRI, 'b', PDI}),
         units({FSI, LRM, RLE, 'a', PDF, LRI, 'b', PDI, PDI})},
        {"line and paragraph breaks become spaces",
         units({'a', '\n', 'b', '\r', 'c', 0x1C, 0x1D, 0x1E, 0x85, 0x2028, 0x2029, 'd'}),
         units({FSI, 'a', ' ', 'b', ' ', 'c', ' ', ' ', ' ', ' ', ' ', ' ', 'd', PDI})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isolateBidi(c.piece), c.expected);
    }
}

// A sentence quoting a megabyte-long name holds only as much of it as any view has room for, closed as a
// shorter piece would be.
TEST(BidiIsolate, ALongPieceIsCutWithAnEllipsisInsideTheIsolate) {
    const QString name = QChar(RLO) + QString(1'000'000, QChar(u'x'));
    const QString isolated = isolateBidi(name);
    // The limit counts the kept start, RLO included, which leaves room for one letter less. The
    // wrapper, the PDF and the ellipsis come on top.
    EXPECT_EQ(isolated, QString(QChar(FSI)) + QChar(RLO) + QString(kShownMessageLimit - 1, QChar(u'x')) + QChar(PDF) +
                            QChar(0x2026) + QChar(PDI));
}

TEST(BidiIsolate, ADeepPileOfOverridesIsClosedInFull) {
    // Past the algorithm's 125 levels the extra openers only count; each still needs its closer.
    QString piece;
    // The 201 units must stay below the cut: an ellipsis before the final PDI would break the
    // ending checked here, so kShownMessageLimit cannot go under 201.
    for (int i = 0; i < 200; ++i)
        piece += QChar(RLO);
    const QString isolated = isolateBidi(piece + u'x');
    EXPECT_EQ(isolated.count(QChar(PDF)), 200);
    EXPECT_TRUE(isolated.endsWith(QString(200, QChar(PDF)) + QChar(PDI)));
}
