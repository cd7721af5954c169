#include "core/text/seeded_text_hash.h"

#include <gtest/gtest.h>

#include <QString>
#include <set>
#include <vector>

using nimbral::text::seededByteHash;
using nimbral::text::seededTextHash;

// The hash reads the units, not where they are: a view into a larger text at any offset hashes as the
// same text held on its own.
TEST(SeededTextHash, EqualTextsHashEqualWherever) {
    const QString line = QStringLiteral("#EXTINF:-1 tvg-id=\"a.b\",Ωmega One HD|http://host.invalid/live/1.ts");
    for (qsizetype start = 0; start < line.size(); ++start) {
        for (qsizetype size = 0; start + size <= line.size(); ++size) {
            const QStringView piece = QStringView(line).sliced(start, size);
            const QString copy = piece.toString();
            ASSERT_EQ(seededTextHash(piece), seededTextHash(copy)) << start << "+" << size;
        }
    }
}

// Every unit takes part: changing any one unit of a text of any length changes the hash, and so does
// changing the length alone (a trailing NUL, a shorter prefix). Lengths around the 4-, 8- and 16-byte
// steps of the hash are all covered.
TEST(SeededTextHash, EveryUnitAndTheLengthChangeTheHash) {
    for (qsizetype size = 0; size <= 40; ++size) {
        QString text;
        for (qsizetype i = 0; i < size; ++i)
            text.append(QChar(u'a' + static_cast<char16_t>(i % 26)));
        const std::size_t original = seededTextHash(text);
        for (qsizetype at = 0; at < size; ++at) {
            for (const char16_t replacement : {u'0', u'\u0100', u'\0'}) {
                QString changed = text;
                changed[at] = QChar(replacement);
                EXPECT_NE(seededTextHash(changed), original) << "size " << size << " unit " << at;
            }
        }
        EXPECT_NE(seededTextHash(text + QChar(u'\0')), original) << "size " << size;
        if (size > 0) {
            EXPECT_NE(seededTextHash(QStringView(text).chopped(1)), original) << "size " << size;
        }
    }
    // Bytes of any length, odd ones included (UTF-8 names).
    for (std::size_t size = 0; size <= 40; ++size) {
        std::vector<unsigned char> bytes(size + 1);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<unsigned char>('a' + i % 26);
        const std::size_t original = seededByteHash(bytes.data(), size);
        for (std::size_t at = 0; at < size; ++at) {
            for (const unsigned char replacement : {'0', '\xC3', '\0'}) {
                std::vector<unsigned char> changed = bytes;
                changed[at] = replacement;
                EXPECT_NE(seededByteHash(changed.data(), size), original) << "size " << size << " byte " << at;
            }
        }
        EXPECT_NE(seededByteHash(bytes.data(), size + 1), original) << "size " << size;
    }
}

// Table slots take the low bits and tags the high ones: ids that differ only in their last digits must
// spread over both.
TEST(SeededTextHash, SimilarIdsSpreadOverLowAndHighBits) {
    std::set<std::size_t> low;
    std::set<std::size_t> high;
    for (int i = 0; i < 4096; ++i) {
        const std::size_t hash = seededTextHash(QStringLiteral("ch_%1").arg(i, 16, 16, QLatin1Char('0')));
        low.insert(hash & 0xFFFF);
        high.insert(hash >> 48);
    }
    // 4,096 draws from 65,536 values leave about 3,970 distinct ones; a weak mix leaves far fewer.
    EXPECT_GT(low.size(), 3800u);
    EXPECT_GT(high.size(), 3800u);
}
