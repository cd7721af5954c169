/*
 * Compares the encoder's module matrix with symbols built by qrcodegen and with facts of the QR
 * standard. matrixOf brings a reference symbol into the encoder's own layout for a whole
 * comparison, while formatWords reads level and mask back out of a finished matrix.
 */
#include "presentation/widgets/qr/qr_encoder.h"

#include <gtest/gtest.h>
#include <qrcodegen.hpp>

namespace nimbral {
namespace {

QrMatrix matrixOf(const qrcodegen::QrCode &code) {
    QrMatrix matrix(code.getSize(), std::vector<bool>(code.getSize()));
    // getModule takes x before y, so the column is passed first to keep the matrix in
    // [row][column] order.
    for (int r = 0; r < code.getSize(); ++r)
        for (int c = 0; c < code.getSize(); ++c)
            matrix[r][c] = code.getModule(c, r);
    return matrix;
}

// The two copies of the 15-bit format word, read from the positions the standard gives them.
std::pair<int, int> formatWords(const QrMatrix &m) {
    const int s = static_cast<int>(m.size());
    auto bit = [&](int r, int c, int index) { return m[r][c] ? 1 << index : 0; };
    int first = 0;
    // Index 6 of row 8 and of column 8 belongs to the timing patterns, so this copy jumps over it:
    // bits 14 to 9 along row 8, bits 8 to 6 around the corner, bits 5 to 0 in column 8.
    for (int c = 0; c <= 5; ++c)
        first |= bit(8, c, 14 - c);
    first |= bit(8, 7, 8) | bit(8, 8, 7) | bit(7, 8, 6);
    for (int r = 0; r <= 5; ++r)
        first |= bit(r, 8, r);
    int second = 0;
    for (int i = 0; i < 8; ++i)
        second |= bit(8, s - 1 - i, i);
    // With a side of 21 these are rows 14 to 20; row 13 above them holds the dark module, which is
    // not part of the word.
    for (int i = 8; i < 15; ++i)
        second |= bit(s - 15 + i, 8, i);
    return {first, second};
}

TEST(QrEncoderTest, EmptyTextIsVersionOneWithOnlyHeaderAndPadCodewords) {
    // Byte mode 0100, an 8-bit count of 0 and the terminator 0000 fill exactly two codewords.
    // Version 1 at level L holds 19, so 17 pads follow, alternating from 0xEC at index 2.
    std::vector<std::uint8_t> codewords = {0x40, 0x00};
    while (codewords.size() < 19)
        codewords.push_back(codewords.size() % 2 == 0 ? 0xEC : 0x11);
    const qrcodegen::QrCode expected(1, qrcodegen::QrCode::Ecc::LOW, codewords, 0);
    EXPECT_EQ(QrEncoder::encodeToMatrix(QString()), matrixOf(expected));
}

TEST(QrEncoderTest, VersionFollowsTheUtf8ByteCountInByteModeAtLevelLMaskZero) {
    struct Case {
        const char *what;
        QString text;
        int side; // 0: no rows
    };
    // The side is 17 + 4 · version. At level L versions 1, 2 and 6 hold 17, 32 and 134 bytes, so
    // 34 bytes need version 3 with a side of 29.
    const Case cases[] = {
        {"one byte", "A", 21},
        {"17 bytes fill version 1", QString(17, 'a'), 21},
        {"18 bytes need version 2", QString(18, 'a'), 25},
        {"18 digits stay in byte mode", "123456789012345678", 25},
        {"17 two-byte letters are 34 bytes", QString(17, QChar(0x0639)), 29},
        {"134 bytes fill version 6", QString(134, 'x'), 41},
        {"135 bytes are refused, not cut", QString(135, 'x'), 0},
        {"67 two-byte letters are 134 bytes", QString(67, QChar(0x00E9)), 41},
        {"68 two-byte letters are refused", QString(68, QChar(0x00E9)), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QrMatrix matrix = QrEncoder::encodeToMatrix(c.text);
        ASSERT_EQ(static_cast<int>(matrix.size()), c.side);
        for (const auto &row : matrix)
            ASSERT_EQ(static_cast<int>(row.size()), c.side);
        // A refused text has no modules, so the indexed reads below would run out of bounds.
        if (c.side == 0) continue;
        // Level L and mask 0 in both copies: the level is never raised, whatever room is left.
        const auto [first, second] = formatWords(matrix);
        EXPECT_EQ(first, 0x77C4);
        EXPECT_EQ(second, 0x77C4);
        // The dark module beside the lower-left finder.
        EXPECT_TRUE(matrix[c.side - 8][8]);
        EXPECT_EQ(QrEncoder::encodeToMatrix(c.text), matrix);
    }
}

} // namespace
} // namespace nimbral
