#pragma once

#include <QByteArray>
#include <QSize>
#include <QtGlobal>
#include <algorithm>
#include <vector>

// Lossless WebP streams written by hand, part by part, for pictures no encoder writes.
namespace nimbral::testing {

// Bits as a lossless WebP stream holds them, the first in the lowest bit.
class LowBitsFirst {
public:
    void put(quint32 value, int count) {
        m_pending |= quint64(value) << m_pendingBits;
        m_pendingBits += count;
        for (; m_pendingBits >= 8; m_pendingBits -= 8, m_pending >>= 8)
            m_bytes.append(char(m_pending & 0xFF));
    }
    // A prefix code goes in from its first, most significant bit.
    void putCode(quint32 code, int length) {
        for (int i = length - 1; i >= 0; --i)
            put((code >> i) & 1, 1);
    }
    QByteArray bytes() const { return m_pendingBits > 0 ? m_bytes + char(m_pending & 0xFF) : m_bytes; }

private:
    QByteArray m_bytes;
    quint64 m_pending = 0;
    int m_pendingBits = 0;
};

inline QByteArray riffChunk(const char *type, const QByteArray &data) {
    QByteArray chunk(type);
    for (int shift = 0; shift < 32; shift += 8)
        chunk.append(char((quint32(data.size()) >> shift) & 0xFF));
    chunk.append(data);
    return data.size() % 2 == 0 ? chunk : chunk + '\0';
}

inline QByteArray webpFile(const QByteArray &chunks) {
    QByteArray file("RIFF");
    for (int shift = 0; shift < 32; shift += 8)
        file.append(char((quint32(4 + chunks.size()) >> shift) & 0xFF));
    return file + "WEBP" + chunks;
}

inline void putLosslessHeader(LowBitsFirst &bits, QSize size) {
    bits.put(0x2F, 8);
    bits.put(quint32(size.width() - 1), 14);
    bits.put(quint32(size.height() - 1), 14);
    bits.put(0, 4); // no alpha, version 0
}

// A prefix code of one symbol of the first 256: reading it takes no bits.
inline void putOneSymbolCode(LowBitsFirst &bits, quint32 symbol) {
    bits.put(1, 1); // simple
    bits.put(0, 1); // one symbol
    bits.put(symbol > 1 ? 1 : 0, 1);
    bits.put(symbol, symbol > 1 ? 8 : 1);
}

// A prefix code of `alphabet` symbols giving each of `symbols` (ascending) a code of `length` bits and the others
// none: every length is stored, one bit each, through a code of the two lengths 0 and `length`.
inline void putEqualLengthCode(LowBitsFirst &bits, int alphabet, const std::vector<int> &symbols, int length) {
    constexpr int kOrder[] = {17, 18, 0, 1, 2, 3, 4, 5, 16, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const int stored = int(std::find(std::begin(kOrder), std::end(kOrder), length) - std::begin(kOrder)) + 1;
    bits.put(0, 1); // normal
    bits.put(quint32(stored - 4), 4);
    for (int i = 0; i < stored; ++i)
        bits.put(kOrder[i] == 0 || kOrder[i] == length ? 1 : 0, 3);
    bits.put(0, 1); // a length for every symbol
    for (int symbol = 0; symbol < alphabet; ++symbol)
        bits.put(std::binary_search(symbols.begin(), symbols.end(), symbol) ? 1 : 0, 1);
}

inline std::vector<int> firstSymbols(int count) {
    std::vector<int> symbols(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        symbols[size_t(i)] = i;
    return symbols;
}

// A picture of `size` whose blocks of 4 × 4 pixels, in rows, name the groups of codes in `blockGroups`; the stream
// holds as many groups as the largest named one and one more, each of codes of one symbol, so its pixels take no
// bits. With its header as a VP8L chunk holds it, or without as a lossy picture's alpha does.
inline QByteArray losslessStreamNamingGroups(QSize size, const std::vector<quint32> &blockGroups, bool withHeader,
                                             int colourCacheBits = 0) {
    LowBitsFirst bits;
    if (withHeader) putLosslessHeader(bits, size);
    bits.put(0, 1); // no transform
    bits.put(colourCacheBits > 0 ? 1 : 0, 1);
    if (colourCacheBits > 0) bits.put(quint32(colourCacheBits), 4);
    bits.put(1, 1);                                      // a picture of groups,
    bits.put(0, 3);                                      // in blocks of 4 × 4
    bits.put(0, 1);                                      // without a colour cache of its own
    putEqualLengthCode(bits, 280, firstSymbols(256), 8); // green: the group's low byte
    putEqualLengthCode(bits, 256, firstSymbols(256), 8); // red: its high byte
    for (int code = 0; code < 3; ++code)                 // blue, alpha, distance
        putOneSymbolCode(bits, 0);
    for (const quint32 group : blockGroups) {
        bits.putCode(group & 0xFF, 8);
        bits.putCode(group >> 8, 8);
    }
    const quint32 groups = *std::max_element(blockGroups.begin(), blockGroups.end()) + 1;
    for (quint32 group = 0; group < groups * 5; ++group)
        putOneSymbolCode(bits, 0);
    return bits.bytes();
}

// The blocks of a picture of `size`, as losslessStreamNamingGroups takes them, naming the groups 0, 1, 2, … in turn.
inline std::vector<quint32> everyBlockItsOwnGroup(QSize size) {
    std::vector<quint32> groups(size_t((size.width() + 3) / 4) * size_t((size.height() + 3) / 4));
    for (size_t i = 0; i < groups.size(); ++i)
        groups[i] = quint32(i % 65536);
    return groups;
}

} // namespace nimbral::testing
