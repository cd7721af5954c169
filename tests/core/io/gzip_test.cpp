#include "core/io/gzip.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdint>
#include <string_view>
#include <vector>
#include <zlib.h>

namespace nimbral::io {
namespace {

// Deterministic bytes that neither repeat (so they barely compress) nor depend on a library's random source.
QByteArray noiseBytes(qsizetype size, uint64_t seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    uint64_t x = seed;
    for (qsizetype i = 0; i < size; ++i) {
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        bytes[i] = static_cast<char>(x >> 56);
    }
    return bytes;
}

QByteArray hex(const char *text) {
    return QByteArray::fromHex(text);
}

TEST(GzipTest, RoundTripsAnyInput) {
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"one byte", QByteArray(1, '\0')},
        {"text", QByteArray("{\"version\":1,\"sources\":[]}")},
        {"noise spanning many input slices", noiseBytes(3 * kGzipInputSliceBytes + 17, 1)},
        {"very compressible megabyte", QByteArray(1 << 20, 'x')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray compressed = gzipCompress(c.bytes);
        ASSERT_GE(compressed.size(), 18);
        EXPECT_EQ(compressed.left(4), hex("1f8b0800")); // gzip magic, deflate, no name or comment
        EXPECT_EQ(gzipDecompress(compressed), c.bytes);
        EXPECT_EQ(gzipDecompressWithLimit(compressed, c.bytes.size()), c.bytes);
        EXPECT_EQ(gzipDecompressWhole(compressed), c.bytes);
    }
}

TEST(GzipTest, CompressesAtLevelSix) {
    // 500 bytes of 'a'/'b' from a fixed generator: levels 5, 6 and 7 of zlib 1.2.13 each give other bytes.
    QByteArray input;
    uint64_t x = 7;
    for (int i = 0; i < 500; ++i) {
        x = (x * 1103515245 + 12345) % (uint64_t{1} << 31);
        input.append(static_cast<char>('a' + (x >> 16) % 2));
    }
    const QByteArray compressed = gzipCompress(input);
    ASSERT_EQ(compressed.size(), 128);
    EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef *>(compressed.constData()), compressed.size()), 0xf719d939u);
}

TEST(GzipTest, JoinsConcatenatedMembers) {
    // The first member is larger than one input slice, so a member boundary falls inside a later slice.
    const QByteArray first = noiseBytes(kGzipInputSliceBytes + 5000, 2);
    const QByteArray second("second member");
    const QByteArray joined = gzipCompress(first) + gzipCompress(second) + gzipCompress(QByteArray());
    EXPECT_EQ(gzipDecompress(joined), first + second);
    EXPECT_EQ(gzipDecompressWhole(joined), first + second);
}

// The member with the inflated size in its trailer replaced.
QByteArray withTrailerSize(QByteArray member, uint32_t size) {
    for (int i = 0; i < 4; ++i)
        member[member.size() - 4 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    return member;
}

// Inflates with zlib alone, as one member and nothing after it, as a plain gzip reader does.
QByteArray inflateOneMember(const QByteArray &compressed) {
    z_stream s{};
    if (inflateInit2(&s, 15 + 16) != Z_OK) return {};
    QByteArray out(1 << 22, Qt::Uninitialized);
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    s.avail_in = static_cast<uInt>(compressed.size());
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&s, Z_FINISH);
    const bool whole = rc == Z_STREAM_END && s.avail_in == 0;
    out.truncate(static_cast<qsizetype>(s.total_out));
    inflateEnd(&s);
    return whole ? out : QByteArray("<not one complete member>");
}

TEST(GzipTest, SlicesDeflatedApartJoinIntoOneMemberWithTheSameHeader) {
    const QByteArray noise = noiseBytes(3 * kGzipInputSliceBytes, 4);
    struct Case {
        const char *name;
        std::vector<QByteArray> slices;
    };
    const Case cases[] = {
        {"one slice", {QByteArray("{\"version\":1}")}},
        {"one empty slice", {QByteArray()}},
        {"empty slices between and at the end", {QByteArray("ab"), QByteArray(), QByteArray("cd"), QByteArray()}},
        {"text and noise across several input slices",
         {QByteArray(200000, 'x'), noise, QByteArray("tail \"text\""), noise.left(1000)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GzipSlice> deflated;
        QByteArray whole;
        for (std::size_t i = 0; i < c.slices.size(); ++i) {
            const QByteArray &slice = c.slices[i];
            deflated.push_back(gzipDeflateSlice(std::string_view(slice.constData(), static_cast<std::size_t>(slice.size())),
                                                i + 1 == c.slices.size()));
            whole += slice;
        }
        const QByteArray joined = gzipJoinSlices(deflated);
        EXPECT_EQ(joined.left(10), gzipCompress(QByteArray()).left(10));
        EXPECT_EQ(inflateOneMember(joined), whole);
        EXPECT_EQ(gzipDecompressWhole(joined), whole);
    }
}

TEST(GzipTest, RejectsAnythingButCompleteMembers) {
    const QByteArray good = gzipCompress(noiseBytes(4000, 3));
    QByteArray flippedData = good;
    flippedData[good.size() / 2] = static_cast<char>(flippedData[good.size() / 2] ^ 0x01);
    QByteArray flippedChecksum = good;
    flippedChecksum[good.size() - 6] = static_cast<char>(flippedChecksum[good.size() - 6] ^ 0x01);
    QByteArray zlibFramed(good.size() + 64, '\0');
    uLongf zlibSize = static_cast<uLongf>(zlibFramed.size());
    ASSERT_EQ(compress2(reinterpret_cast<Bytef *>(zlibFramed.data()), &zlibSize,
                        reinterpret_cast<const Bytef *>("plain"), 5, 6),
              Z_OK);
    zlibFramed.truncate(static_cast<qsizetype>(zlibSize));

    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty input", QByteArray()},
        {"magic only", hex("1f8b")},
        {"plain text", QByteArray("<?xml version=\"1.0\"?><tv></tv>")},
        {"zlib framing", zlibFramed},
        {"cut before the trailer", good.left(good.size() - 8)},
        {"cut inside the data", good.left(good.size() / 2)},
        {"one data byte changed", flippedData},
        {"checksum changed", flippedChecksum},
        {"size in the trailer one too large", withTrailerSize(good, 4001)},
        {"size in the trailer one too small", withTrailerSize(good, 3999)},
        {"trailing zero bytes", good + QByteArray(4, '\0')},
        {"trailing garbage", good + QByteArray("garbage")},
        {"a second member cut short", good + gzipCompress("tail").left(12)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(gzipDecompress(c.bytes), GzipFormatException);
        EXPECT_THROW(gzipDecompressWithLimit(c.bytes, 1 << 20), GzipFormatException);
        EXPECT_THROW(gzipDecompressWhole(c.bytes), GzipFormatException);
    }
}

TEST(GzipTest, LimitCountsEveryMemberAndAllowsExactlyTheLimit) {
    const QByteArray first(100000, 'a');
    const QByteArray second(50000, 'b');
    const QByteArray joined = gzipCompress(first) + gzipCompress(second);
    const qint64 total = first.size() + second.size();

    EXPECT_EQ(gzipDecompressWithLimit(joined, total), first + second);
    try {
        gzipDecompressWithLimit(joined, total - 1);
        FAIL() << "one byte over the limit must fail";
    } catch (const GzipSizeLimitExceeded &e) {
        EXPECT_EQ(e.limitBytes(), total - 1);
    }
    // The limit is met inside the first member already.
    EXPECT_THROW(gzipDecompressWithLimit(joined, first.size() - 1), GzipSizeLimitExceeded);
    EXPECT_EQ(gzipDecompressWithLimit(gzipCompress(QByteArray()), 0), QByteArray());
}

} // namespace
} // namespace nimbral::io
