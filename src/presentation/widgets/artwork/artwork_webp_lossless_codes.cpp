#include "presentation/widgets/artwork/artwork_webp_lossless_codes.h"

#include <algorithm>
#include <array>
#include <vector>

namespace nimbral {

namespace {

constexpr quint32 kSignature = 0x2F;
constexpr int kMaxCodeLength = 15;
constexpr int kMostColourCacheBits = 11;
constexpr int kLiteralSymbols = 256;
constexpr int kLengthSymbols = 24;
constexpr int kDistanceSymbols = 40;
constexpr int kCodesInAGroup = 5;
constexpr int kGroupValues = 1 << 16;

// Bits of the stream, each byte's lowest first. Past the end it reads zeros and remembers it, so that a walk checks
// once per step instead of after every read.
class LowBitsFirstReader {
public:
    explicit LowBitsFirstReader(QByteArrayView bytes) : m_bytes(bytes), m_totalBits(qint64(bytes.size()) * 8) {}

    quint32 bit() {
        if (m_at >= m_totalBits) {
            m_overrun = true;
            return 0;
        }
        const quint32 value = (quint32(quint8(m_bytes[m_at >> 3])) >> (m_at & 7)) & 1;
        ++m_at;
        return value;
    }
    quint32 bits(int count) {
        quint32 value = 0;
        for (int i = 0; i < count; ++i)
            value |= bit() << i;
        return value;
    }
    bool overrun() const { return m_overrun; }

private:
    QByteArrayView m_bytes;
    qint64 m_totalBits = 0;
    qint64 m_at = 0;
    bool m_overrun = false;
};

// A canonical prefix code, told by the length of each symbol's code. A code of one symbol takes no bits.
class PrefixCode {
public:
    // None when the lengths give more codes than there are.
    static std::optional<PrefixCode> fromLengths(const std::vector<quint8> &lengths) {
        PrefixCode code;
        int used = 0;
        for (size_t symbol = 0; symbol < lengths.size(); ++symbol) {
            if (lengths[symbol] == 0) continue;
            ++code.m_counts[lengths[symbol]];
            ++used;
            code.m_single = int(symbol);
        }
        if (used != 1) code.m_single = -1;
        qint64 left = 1;
        for (int length = 1; length <= kMaxCodeLength; ++length) {
            left = left * 2 - code.m_counts[length];
            if (left < 0) return std::nullopt;
        }
        std::array<int, kMaxCodeLength + 2> next{};
        for (int length = 1; length <= kMaxCodeLength; ++length)
            next[length + 1] = next[length] + code.m_counts[length];
        code.m_symbols.resize(size_t(used));
        for (size_t symbol = 0; symbol < lengths.size(); ++symbol)
            if (lengths[symbol] != 0) code.m_symbols[size_t(next[lengths[symbol]]++)] = quint16(symbol);
        return code;
    }

    // The next symbol; none where the stream holds a code that no symbol has (a code may leave some unused).
    std::optional<int> read(LowBitsFirstReader &bits) const {
        if (m_single >= 0) return m_single;
        int code = 0;
        int first = 0;
        int index = 0;
        for (int length = 1; length <= kMaxCodeLength; ++length) {
            code |= int(bits.bit());
            const int count = m_counts[length];
            if (code - first < count) return m_symbols[size_t(index + code - first)];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return std::nullopt;
    }

private:
    std::array<int, kMaxCodeLength + 1> m_counts{};
    std::vector<quint16> m_symbols; // by length, then by value
    int m_single = -1;
};

// The five codes every pixel of a block is read with: green, a copy's length or a cached colour; red; blue; alpha;
// a copy's distance.
using PrefixCodeGroup = std::array<PrefixCode, kCodesInAGroup>;

qint64 ceilShift(qint64 value, int bits) {
    return (value + (qint64(1) << bits) - 1) >> bits;
}

// A copy's length or distance from its symbol and the plain bits after it.
qint64 prefixValue(int symbol, LowBitsFirstReader &bits) {
    if (symbol < 4) return symbol + 1;
    const int extraBits = (symbol - 2) >> 1;
    const qint64 offset = qint64(2 + (symbol & 1)) << extraBits;
    return offset + bits.bits(extraBits) + 1;
}

// Distances 1 to 120 name the pixels close above and to the left, as (columns left, rows up).
constexpr std::array<std::array<qint8, 2>, 120> kNearPixels = {{
    {0, 1},  {1, 0},  {1, 1},  {-1, 1}, {0, 2},  {2, 0},  {1, 2},  {-1, 2}, {2, 1},  {-2, 1}, {2, 2}, {-2, 2},
    {0, 3},  {3, 0},  {1, 3},  {-1, 3}, {3, 1},  {-3, 1}, {2, 3},  {-2, 3}, {3, 2},  {-3, 2}, {0, 4}, {4, 0},
    {1, 4},  {-1, 4}, {4, 1},  {-4, 1}, {3, 3},  {-3, 3}, {2, 4},  {-2, 4}, {4, 2},  {-4, 2}, {0, 5}, {3, 4},
    {-3, 4}, {4, 3},  {-4, 3}, {5, 0},  {1, 5},  {-1, 5}, {5, 1},  {-5, 1}, {2, 5},  {-2, 5}, {5, 2}, {-5, 2},
    {4, 4},  {-4, 4}, {3, 5},  {-3, 5}, {5, 3},  {-5, 3}, {0, 6},  {6, 0},  {1, 6},  {-1, 6}, {6, 1}, {-6, 1},
    {2, 6},  {-2, 6}, {6, 2},  {-6, 2}, {4, 5},  {-4, 5}, {5, 4},  {-5, 4}, {3, 6},  {-3, 6}, {6, 3}, {-6, 3},
    {0, 7},  {7, 0},  {1, 7},  {-1, 7}, {5, 5},  {-5, 5}, {7, 1},  {-7, 1}, {4, 6},  {-4, 6}, {6, 4}, {-6, 4},
    {2, 7},  {-2, 7}, {7, 2},  {-7, 2}, {3, 7},  {-3, 7}, {7, 3},  {-7, 3}, {5, 6},  {-5, 6}, {6, 5}, {-6, 5},
    {8, 0},  {4, 7},  {-4, 7}, {7, 4},  {-7, 4}, {8, 1},  {8, 2},  {6, 6},  {-6, 6}, {8, 3},  {5, 7}, {-5, 7},
    {7, 5},  {-7, 5}, {8, 4},  {6, 7},  {-6, 7}, {7, 6},  {-7, 6}, {8, 5},  {7, 7},  {-7, 7}, {8, 6}, {8, 7},
}};

// Reads one stream; every step returns false once the stream proves malformed or ends early.
class LosslessWalk {
public:
    explicit LosslessWalk(QByteArrayView bytes) : m_bits(bytes) {}

    std::optional<WebpLosslessCodes> header() {
        if (m_bits.bits(8) != kSignature) return std::nullopt;
        const qint64 width = qint64(m_bits.bits(14)) + 1;
        const qint64 height = qint64(m_bits.bits(14)) + 1;
        m_bits.bit(); // whether alpha is used: a hint only
        if (m_bits.bits(3) != 0) return std::nullopt;
        return picture(width, height);
    }

    std::optional<WebpLosslessCodes> picture(qint64 width, qint64 height) {
        if (m_bits.overrun() || !transforms(width, height)) return std::nullopt;
        m_codes.colourCacheBits = colourCacheBits();
        if (m_codes.colourCacheBits < 0) return std::nullopt;
        if (m_bits.bit() != 0 && !groupsPicture(height)) return std::nullopt;
        if (m_bits.overrun()) return std::nullopt;
        return m_codes;
    }

private:
    // Each transform's picture is read to pass over it; a colour table narrows the picture, several pixels to one.
    bool transforms(qint64 &width, qint64 height) {
        unsigned seen = 0;
        while (m_bits.bit() != 0) {
            const quint32 kind = m_bits.bits(2);
            if ((seen & (1U << kind)) != 0) return false;
            seen |= 1U << kind;
            if (kind == 0 || kind == 1) { // predictors, colour transform: one pixel a block
                const int blockBits = int(m_bits.bits(3)) + 2;
                if (!codedPicture(ceilShift(width, blockBits), ceilShift(height, blockBits), nullptr)) return false;
            } else if (kind == 3) { // colour table
                const qint64 colours = qint64(m_bits.bits(8)) + 1;
                if (!codedPicture(colours, 1, nullptr)) return false;
                const int packedBits = colours <= 2 ? 3 : colours <= 4 ? 2 : colours <= 16 ? 1 : 0;
                width = ceilShift(width, packedBits);
            }
            if (m_bits.overrun()) return false;
        }
        m_width = width;
        return true;
    }

    // -1 for a size out of range.
    int colourCacheBits() {
        if (m_bits.bit() == 0) return 0;
        const int bits = int(m_bits.bits(4));
        return bits >= 1 && bits <= kMostColourCacheBits ? bits : -1;
    }

    // The picture naming each block's group of codes: a group's number is its red and green.
    bool groupsPicture(qint64 height) {
        const int blockBits = int(m_bits.bits(3)) + 2;
        std::vector<quint32> pixels;
        if (!codedPicture(ceilShift(m_width, blockBits), ceilShift(height, blockBits), &pixels)) return false;
        std::vector<bool> named(kGroupValues, false);
        qint64 largest = 0;
        qint64 distinct = 0;
        for (const quint32 pixel : pixels) {
            const quint32 group = (pixel >> 8) & 0xFFFF;
            largest = std::max<qint64>(largest, group);
            if (!named[group]) {
                named[group] = true;
                ++distinct;
            }
        }
        m_codes.declaredGroups = largest + 1;
        m_codes.namedGroups = distinct;
        return true;
    }

    // A picture without transforms or groups of its own, kept in `pixels` when given (copies and the colour cache
    // then need the colours themselves), else only passed over.
    bool codedPicture(qint64 width, qint64 height, std::vector<quint32> *pixels) {
        m_codes.subImagePixels += width * height;
        const int cacheBits = colourCacheBits();
        if (cacheBits < 0) return false;
        const std::optional<PrefixCodeGroup> group = codeGroup(cacheBits);
        if (!group) return false;
        return codedPixels(width, height, *group, cacheBits, pixels);
    }

    std::optional<PrefixCodeGroup> codeGroup(int cacheBits) {
        const int cacheSize = cacheBits > 0 ? 1 << cacheBits : 0;
        const std::array<int, kCodesInAGroup> alphabets = {kLiteralSymbols + kLengthSymbols + cacheSize,
                                                           kLiteralSymbols, kLiteralSymbols, kLiteralSymbols,
                                                           kDistanceSymbols};
        PrefixCodeGroup group;
        for (int i = 0; i < kCodesInAGroup; ++i) {
            std::optional<PrefixCode> code = prefixCode(alphabets[size_t(i)]);
            if (!code) return std::nullopt;
            group[size_t(i)] = std::move(*code);
        }
        return group;
    }

    std::optional<PrefixCode> prefixCode(int alphabet) {
        std::vector<quint8> lengths(size_t(alphabet), 0);
        if (m_bits.bit() != 0) { // one or two symbols of the first 256, each of one bit
            const bool twoSymbols = m_bits.bit() != 0;
            const quint32 first = m_bits.bits(m_bits.bit() != 0 ? 8 : 1);
            if (first < quint32(alphabet)) lengths[first] = 1;
            if (twoSymbols) {
                const quint32 second = m_bits.bits(8);
                if (second < quint32(alphabet)) lengths[second] = 1;
            }
        } else if (!codeLengths(lengths)) {
            return std::nullopt;
        }
        if (m_bits.overrun()) return std::nullopt;
        return PrefixCode::fromLengths(lengths);
    }

    // The lengths are themselves prefix-coded, with codes that repeat the last length or a run of zeros.
    bool codeLengths(std::vector<quint8> &lengths) {
        static constexpr std::array<int, 19> kOrder = {17, 18, 0, 1,  2,  3,  4,  5,  16, 6,
                                                       7,  8,  9, 10, 11, 12, 13, 14, 15};
        std::vector<quint8> lengthCodeLengths(kOrder.size(), 0);
        const int stored = int(m_bits.bits(4)) + 4;
        for (int i = 0; i < stored; ++i)
            lengthCodeLengths[size_t(kOrder[size_t(i)])] = quint8(m_bits.bits(3));
        const std::optional<PrefixCode> lengthCode = PrefixCode::fromLengths(lengthCodeLengths);
        if (!lengthCode) return false;
        const qint64 alphabet = qint64(lengths.size());
        qint64 tokens = alphabet;
        if (m_bits.bit() != 0) {
            tokens = 2 + qint64(m_bits.bits(2 + 2 * int(m_bits.bits(3))));
            if (tokens > alphabet) return false;
        }
        quint8 previous = 8;
        for (qint64 symbol = 0; symbol < alphabet && tokens-- > 0;) {
            const std::optional<int> token = lengthCode->read(m_bits);
            if (!token || m_bits.overrun()) return false;
            if (*token < 16) {
                lengths[size_t(symbol++)] = quint8(*token);
                if (*token != 0) previous = quint8(*token);
                continue;
            }
            const qint64 repeat = *token == 16   ? 3 + m_bits.bits(2)
                                  : *token == 17 ? 3 + m_bits.bits(3)
                                                 : 11 + m_bits.bits(7);
            if (symbol + repeat > alphabet) return false;
            std::fill_n(lengths.begin() + symbol, repeat, *token == 16 ? previous : quint8(0));
            symbol += repeat;
        }
        return !m_bits.overrun();
    }

    bool codedPixels(qint64 width, qint64 height, const PrefixCodeGroup &codes, int cacheBits,
                     std::vector<quint32> *pixels) {
        const qint64 total = width * height;
        const bool keep = pixels != nullptr;
        std::vector<quint32> cache(keep && cacheBits > 0 ? size_t(1) << cacheBits : 0, 0);
        const auto placed = [&](quint32 pixel) {
            pixels->push_back(pixel);
            if (!cache.empty()) cache[(0x1E35A7BDU * pixel) >> (32 - cacheBits)] = pixel;
        };
        if (keep) pixels->reserve(size_t(total));
        for (qint64 at = 0; at < total;) {
            const std::optional<int> green = codes[0].read(m_bits);
            if (!green) return false;
            if (*green < kLiteralSymbols) {
                const std::optional<int> red = codes[1].read(m_bits);
                const std::optional<int> blue = red ? codes[2].read(m_bits) : std::nullopt;
                const std::optional<int> alpha = blue ? codes[3].read(m_bits) : std::nullopt;
                if (!alpha) return false;
                if (keep) placed(quint32(*alpha) << 24 | quint32(*red) << 16 | quint32(*green) << 8 | quint32(*blue));
                ++at;
            } else if (*green < kLiteralSymbols + kLengthSymbols) {
                const qint64 length = prefixValue(*green - kLiteralSymbols, m_bits);
                const std::optional<int> distanceSymbol = codes[4].read(m_bits);
                if (!distanceSymbol) return false;
                const qint64 code = prefixValue(*distanceSymbol, m_bits);
                qint64 distance = code - qint64(kNearPixels.size());
                if (code <= qint64(kNearPixels.size())) {
                    const std::array<qint8, 2> &near = kNearPixels[size_t(code - 1)];
                    distance = std::max<qint64>(1, near[0] + near[1] * width);
                }
                if (distance > at || length > total - at) return false;
                if (keep) {
                    for (qint64 i = 0; i < length; ++i)
                        placed((*pixels)[size_t(at + i - distance)]);
                }
                at += length;
            } else {
                if (keep) placed(cache[size_t(*green - kLiteralSymbols - kLengthSymbols)]);
                ++at;
            }
            if (m_bits.overrun()) return false;
        }
        return true;
    }

    LowBitsFirstReader m_bits;
    WebpLosslessCodes m_codes;
    qint64 m_width = 0; // of the picture itself, after a colour table narrowed it
};

} // namespace

std::optional<QSize> webpLosslessDeclaredSize(QByteArrayView vp8l) {
    LowBitsFirstReader bits(vp8l);
    if (bits.bits(8) != kSignature) return std::nullopt;
    const int width = int(bits.bits(14)) + 1;
    const int height = int(bits.bits(14)) + 1;
    if (bits.overrun()) return std::nullopt;
    return QSize(width, height);
}

std::optional<WebpLosslessCodes> webpLosslessCodes(QByteArrayView vp8l) {
    return LosslessWalk(vp8l).header();
}

std::optional<WebpLosslessCodes> webpLosslessAlphaCodes(QByteArrayView stream, QSize size) {
    if (size.isEmpty()) return std::nullopt;
    return LosslessWalk(stream).picture(size.width(), size.height());
}

} // namespace nimbral
