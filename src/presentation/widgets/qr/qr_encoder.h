#pragma once

#include <QString>
#include <vector>

namespace nimbral {

// Rows from top to bottom, each from left to right, true for a dark module; all rows have the symbol's side.
using QrMatrix = std::vector<std::vector<bool>>;

class QrEncoder {
public:
    // The text's UTF-8 bytes in byte mode at error correction level L, mask 0, in the smallest of versions
    // 1 to 6 that holds them. More than 134 bytes give no rows: a cut address would scan as a wrong one.
    static QrMatrix encodeToMatrix(const QString &text);

    static constexpr int maxBytes = 134;
};

} // namespace nimbral
