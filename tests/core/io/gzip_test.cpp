#include "core/io/gzip.h"
#include "core/io/gzip_parts.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>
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

QByteArray inPieces(const QByteArray &compressed) {
    QByteArray out;
    gzipDecompressInPieces(compressed, [&out](QByteArrayView piece) { out.append(piece); });
    return out;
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
            deflated.push_back(gzipDeflateSlice(
                std::string_view(slice.constData(), static_cast<std::size_t>(slice.size())), i + 1 == c.slices.size()));
            whole += slice;
        }
        const QByteArray joined = gzipJoinSlices(deflated);
        const QByteArray plainHeader = gzipCompress(QByteArray()).left(10);
        if (deflated.size() < 2) {
            EXPECT_EQ(joined.left(10), plainHeader);
        } else {
            // The same header with the extra-field flag, and the slices' lengths in an "NP" subfield.
            EXPECT_EQ(joined.left(3), plainHeader.left(3));
            EXPECT_EQ(joined[3], '\x04');
            EXPECT_EQ(joined.mid(4, 6), plainHeader.mid(4, 6));
            EXPECT_EQ(joined.mid(12, 2), "NP");
            std::vector<gzip_parts::PartPlace> expected;
            qsizetype offset = 12 + 4 + 4 * static_cast<qsizetype>(deflated.size());
            for (const GzipSlice &slice : deflated) {
                expected.push_back({offset, static_cast<qsizetype>(slice.deflated.size())});
                offset += static_cast<qsizetype>(slice.deflated.size());
            }
            const auto parts = gzip_parts::partsOf(joined);
            ASSERT_TRUE(parts.has_value());
            ASSERT_EQ(parts->size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ((*parts)[i].offset, expected[i].offset);
                EXPECT_EQ((*parts)[i].length, expected[i].length);
            }
        }
        EXPECT_EQ(inflateOneMember(joined), whole);
        EXPECT_EQ(gzipDecompressWhole(joined), whole);
        EXPECT_EQ(inPieces(joined), whole);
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

// Raw deflate of `texts` as one stream; each text but the last ends with a sync flush, and with
// `independent` the dictionary is dropped there too, as slices deflated apart are.
std::vector<std::string> deflatedApart(const std::vector<QByteArray> &texts, bool independent) {
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string part(static_cast<std::size_t>(deflateBound(&s, static_cast<uLong>(texts[i].size()))) + 64, '\0');
        s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(texts[i].constData()));
        s.avail_in = static_cast<uInt>(texts[i].size());
        s.next_out = reinterpret_cast<Bytef *>(part.data());
        s.avail_out = static_cast<uInt>(part.size());
        const bool last = i + 1 == texts.size();
        deflate(&s, last ? Z_FINISH : (independent ? Z_FULL_FLUSH : Z_SYNC_FLUSH));
        part.resize(part.size() - s.avail_out);
        parts.push_back(part);
    }
    deflateEnd(&s);
    return parts;
}

// A deflate block of fixed codes that is not the last, holding `literals` and ending where its bits end, so
// the last byte is only partly used.
std::string fixedCodesBlock(std::string_view literals) {
    std::string out;
    uint32_t buffer = 0;
    int count = 0;
    const auto put = [&](uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i) {
            buffer |= ((value >> i) & 1u) << count;
            if (++count == 8) {
                out.push_back(static_cast<char>(buffer));
                buffer = 0;
                count = 0;
            }
        }
    };
    const auto code = [&](uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i)
            put((value >> i) & 1u, 1);
    };
    put(0, 1); // not the last block
    put(1, 2); // fixed codes
    for (const char c : literals)
        code(0x30 + static_cast<unsigned char>(c), 8);
    code(0, 7); // end of block
    if (count > 0) out.push_back(static_cast<char>(buffer));
    return out;
}

// One member of the deflate data with an index that claims the given part lengths.
QByteArray indexedMember(const std::string &deflate, const std::vector<qint64> &claimed, const QByteArray &text) {
    QByteArray member = gzip_parts::headerWithIndex(claimed);
    member.append(deflate.data(), static_cast<qsizetype>(deflate.size()));
    const auto crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef *>(text.constData()), static_cast<uInt>(text.size())));
    for (int i = 0; i < 4; ++i)
        member.append(static_cast<char>((crc >> (8 * i)) & 0xFF));
    for (int i = 0; i < 4; ++i)
        member.append(static_cast<char>((static_cast<uint32_t>(text.size()) >> (8 * i)) & 0xFF));
    return member;
}

// Reading the parts of a member on several threads must hand over exactly what reading it in order does, or
// fail as it does, whatever its index claims.
TEST(GzipTest, PartsReadOnThreadsGiveWhatReadingInOrderGives) {
    std::vector<QByteArray> texts;
    QByteArray whole;
    const QByteArray noise = noiseBytes(20000, 9);
    for (int i = 0; i < 40; ++i) {
        // Each text repeats the one before, so a part deflated on from the last one refers back into it.
        texts.push_back(noise + QByteArray::number(i) + QByteArray(i * 500, 'x'));
        whole += texts.back();
    }
    const auto lengthsOf = [](const std::vector<std::string> &parts) {
        std::vector<qint64> lengths;
        for (const std::string &part : parts)
            lengths.push_back(static_cast<qint64>(part.size()));
        return lengths;
    };
    const auto joined = [](const std::vector<std::string> &parts) {
        std::string all;
        for (const std::string &part : parts)
            all += part;
        return all;
    };
    const std::vector<std::string> apart = deflatedApart(texts, true);
    const std::vector<std::string> onward = deflatedApart(texts, false);
    const std::vector<std::string> oneStream = deflatedApart({whole}, true);
    const std::vector<qint64> apartLengths = lengthsOf(apart);
    std::vector<qint64> movedBoundary = apartLengths;
    movedBoundary[3] += 3;
    movedBoundary[4] -= 3;
    std::vector<qint64> notAddingUp = apartLengths;
    notAddingUp.back() -= 1;
    const qint64 streamLength = static_cast<qint64>(oneStream[0].size());
    // The first text deflated to its end, then the rest: the member ends after the first part.
    std::vector<std::string> endsEarly = deflatedApart({texts[0]}, true);
    const std::vector<std::string> rest = deflatedApart({texts[1], texts[2]}, true);
    endsEarly.insert(endsEarly.end(), rest.begin(), rest.end());
    const std::string endsInsideAByte = fixedCodesBlock("AB");
    const std::string afterIt = deflatedApart({QByteArray("CD")}, true)[0];
    const QByteArray partEndsInsideAByte =
        indexedMember(endsInsideAByte + afterIt,
                      {static_cast<qint64>(endsInsideAByte.size()), static_cast<qint64>(afterIt.size())}, "ABCD");
    const QByteArray honest = indexedMember(joined(apart), apartLengths, whole);
    const auto flipped = [&honest](qsizetype at) {
        QByteArray member = honest;
        member[at] = static_cast<char>(member[at] ^ 0x20);
        return member;
    };

    struct Case {
        const char *name;
        QByteArray member;
        bool indexRead; // the index is taken: its lengths add up to the deflate data
        bool whole;     // reading in order gives the text; otherwise it fails
    };
    const Case cases[] = {
        {"parts deflated apart", honest, true, true},
        {"a boundary moved into a block", indexedMember(joined(apart), movedBoundary, whole), true, true},
        {"parts that refer back into the one before", indexedMember(joined(onward), lengthsOf(onward), whole), true,
         true},
        {"one stream split where no block ends",
         indexedMember(oneStream[0], {streamLength / 2, streamLength - streamLength / 2}, whole), true, true},
        {"an index that does not add up", indexedMember(joined(apart), notAddingUp, whole), false, true},
        {"a checksum that does not match", flipped(honest.size() - 6), true, false},
        {"a size that does not match", withTrailerSize(honest, 7), true, false},
        {"a stream that ends in the first part", indexedMember(joined(endsEarly), lengthsOf(endsEarly), whole), true,
         false},
        {"a corrupt part", flipped(honest.size() / 2), true, false},
        // In order, the unused bits of its last byte start the next block.
        {"a part that ends inside a byte", partEndsInsideAByte, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto parts = gzip_parts::partsOf(c.member);
        EXPECT_EQ(parts.has_value(), c.indexRead);
        if (parts) {
            // Only the honest parts are read through on threads; anything else stops where it goes wrong.
            QByteArray handed;
            const std::optional<qint64> stopped =
                gzip_parts::inflateInOrder(c.member, *parts, [&handed](QByteArrayView text) { handed.append(text); });
            EXPECT_EQ(stopped.has_value(), c.member != honest);
            if (stopped) {
                EXPECT_EQ(*stopped, handed.size());
            }
            if (c.whole) {
                EXPECT_TRUE(whole.startsWith(handed));
            }
        }
        if (c.whole) {
            EXPECT_EQ(gzipDecompress(c.member), whole);
            EXPECT_EQ(inPieces(c.member), whole);
        } else {
            EXPECT_THROW(gzipDecompress(c.member), GzipFormatException);
            EXPECT_THROW(inPieces(c.member), GzipFormatException);
        }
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
