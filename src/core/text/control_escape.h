#pragma once

#include <QString>
#include <QStringView>

namespace nimbral::text {

// True for the units that escapeControls rewrites: C0, DEL and C1 controls, the line and paragraph
// separators U+2028 and U+2029, and the explicit direction marks, embeddings, overrides and isolates
// (U+061C, U+200E, U+200F, U+202A–U+202E, U+2066–U+2069).
constexpr bool isEscapedControl(char16_t unit) {
    if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F)) return true;
    return unit == 0x061C || unit == 0x200E || unit == 0x200F || unit == 0x2028 || unit == 0x2029 ||
           (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069);
}

// The text without each first-strong isolate (U+2068) and the pop (U+2069) that closes it. The player wraps
// the names it writes into its own sentences in such pairs (isolateBidi); where text is kept on one line with
// its controls escaped, a balanced pair has nothing left to guard and would only show as noise. A pop closes
// the innermost isolate still open, as in the bidirectional algorithm, so a pair opened by U+2066 or U+2067
// stays, and so does an isolate or pop left without its partner. A pair a stranger wrote goes too: nothing
// tells it from the player's, and balanced it can reorder nothing.
QString dropBalancedIsolates(QStringView value);

// The text with its balanced first-strong isolates dropped (dropBalancedIsolates) and every other unit of
// isEscapedControl written as visible ASCII: "\n", "\r", "\t", "\xHH" for the other controls below U+0100 and
// "\uHHHH" above, so text from outside can neither start a line of its own nor reorder what stands beside it
// on the line. A backslash stays as it is (see the .cpp).
QString escapeControls(QStringView value);

} // namespace nimbral::text
