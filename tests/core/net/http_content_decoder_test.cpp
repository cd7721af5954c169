/*
 * Checks that coded HTTP bodies are decoded correctly however the input is split, and that broken
 * ones are refused. Samples come from the project's gzip helper and from zlibWrapped; decode feeds
 * them slice by slice, then calls finish, and turns a thrown HttpMalformedResponse into a flag the
 * tests can compare. The last test drives the decoder directly because it needs a sink that says
 * no.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include "core/io/gzip.h"
#include "core/net/http_content_decoder.h"

namespace nimbral::net {
namespace {

using Coding = HttpContentDecoder::Coding;

// compressBound gives the worst-case size, which the buffer needs before compress runs. compress
// then writes the real length back into size, and without the final resize the result would end in
// uninitialised bytes.
QByteArray zlibWrapped(const QByteArray &plain) {
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    EXPECT_EQ(compress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(plain.constData()),
                       static_cast<uLong>(plain.size())),
              Z_OK);
    out.resize(static_cast<qsizetype>(size));
    return out;
}

struct Decoded {
    QByteArray body;
    QList<qsizetype> pieces;
    bool malformed = false;
};

// Feeds `coded` in slices of `step` bytes and finishes the stream.
Decoded decode(Coding coding, const QByteArray &coded, qsizetype step) {
    HttpContentDecoder decoder(coding);
    Decoded out;
    try {
        // An empty input skips this loop and reaches only finish(). The min keeps the last slice
        // inside the input: 10 bytes at step 7 are fed as 7 and 3.
        for (qsizetype at = 0; at < coded.size(); at += step)
            decoder.feed(QByteArrayView(coded).sliced(at, std::min(step, coded.size() - at)), [&out](QByteArray piece) {
                out.pieces << piece.size();
                out.body += piece;
                return true;
            });
        decoder.finish();
    } catch (const HttpMalformedResponse &) {
        out.malformed = true;
    }
    return out;
}

TEST(HttpContentDecoderTest, ChoosesTheCodingFromTheHeader) {
    struct Case {
        const char *header;
        Coding coding;
    };
    // One unknown name makes the whole header Identity, even next to gzip, while a known one is
    // found despite its case and surrounding blanks.
    const Case cases[] = {
        {"", Coding::Identity},     {"identity", Coding::Identity}, {"gzip", Coding::Gzip},
        {" X-GZIP ", Coding::Gzip}, {"deflate", Coding::Deflate},   {"identity, gzip", Coding::Gzip},
        {"br", Coding::Identity},   {"utf-8", Coding::Identity},    {"gzip, br", Coding::Identity},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(HttpContentDecoder::codingOf(c.header), c.coding);
    }
    EXPECT_THROW(HttpContentDecoder::codingOf("gzip, gzip"), HttpMalformedResponse);
}

TEST(HttpContentDecoderTest, InflatesWhatDecodesAndRejectsWhatDoesNot) {
    const QByteArray plain = QByteArray("#EXTM3U\n#EXTINF:-1,Caf\xC3\xA9\nhttp://example.test/1.ts\n").repeated(50);
    const QByteArray gzipped = io::gzipCompress(plain);
    struct Case {
        const char *name;
        Coding coding;
        QByteArray coded;
        std::optional<QByteArray> expected; // none: malformed
    };
    // A gzip member ends in eight bytes, a CRC-32 and then the plain length. Cutting 5 bytes
    // leaves 3 of those; the bad checksum case replaces the CRC and keeps the length; mid(2) drops
    // the two-byte zlib header.
    const Case cases[] = {
        {"gzip", Coding::Gzip, gzipped, plain},
        {"two gzip members", Coding::Gzip, io::gzipCompress("one ") + io::gzipCompress("two"), "one two"},
        {"zlib-wrapped deflate", Coding::Deflate, zlibWrapped(plain), plain},
        {"an empty body", Coding::Gzip, "", ""},
        {"not gzip at all", Coding::Gzip, "notgzip!", std::nullopt},
        {"a gzip stream cut short", Coding::Gzip, gzipped.left(gzipped.size() - 5), std::nullopt},
        {"a gzip stream with a bad checksum", Coding::Gzip,
         gzipped.left(gzipped.size() - 8) + QByteArray(4, '\0') + gzipped.right(4), std::nullopt},
        {"a member followed by garbage", Coding::Gzip, gzipped + "garbage", std::nullopt},
        {"raw deflate without its wrapper", Coding::Deflate, zlibWrapped(plain).mid(2), std::nullopt},
    };
    for (const Case &c : cases) {
        // Step 1 splits every multi-byte field of the stream, while 1 << 20 exceeds the size of
        // these inputs and so feeds them whole.
        for (qsizetype step : {qsizetype(1), qsizetype(7), qsizetype(1) << 20}) {
            SCOPED_TRACE(std::string(c.name) + ", step " + std::to_string(step));
            const Decoded decoded = decode(c.coding, c.coded, step);
            // An empty expected body is still a set optional, so only std::nullopt asks for
            // malformed.
            EXPECT_EQ(decoded.malformed, !c.expected);
            if (c.expected) {
                EXPECT_EQ(decoded.body, *c.expected);
            }
        }
    }
}

// 32 MiB of zeros in a few KiB: the output comes in bounded pieces, and a sink that refuses stops it.
TEST(HttpContentDecoderTest, HandsOutBoundedPiecesAndStopsWhenTheSinkRefuses) {
    const QByteArray bomb = io::gzipCompress(QByteArray(32 * 1024 * 1024, '\0'));
    ASSERT_LT(bomb.size(), 64 * 1024);
    HttpContentDecoder decoder(Coding::Gzip);
    qint64 total = 0;
    int pieces = 0;
    decoder.feed(bomb, [&](QByteArray piece) {
        EXPECT_LE(piece.size(), HttpContentDecoder::kPieceBytes);
        total += piece.size();
        // True for pieces 1 and 2, false for the third, so a further call after the refusal would
        // show up in the count.
        return ++pieces < 3;
    });
    EXPECT_EQ(pieces, 3);
    EXPECT_LE(total, 3 * HttpContentDecoder::kPieceBytes);
}

} // namespace
} // namespace nimbral::net
