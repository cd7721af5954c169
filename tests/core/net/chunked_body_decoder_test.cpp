#include "core/net/chunked_body_decoder.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <optional>
#include <string>

namespace nimbral::net::detail {
namespace {

struct Decoded {
    QByteArray data;
    std::optional<std::string> fault;
    bool finished = false;
};

// Feeds `wire` in pieces of `pieceBytes` (all at once for 0) until a fault.
Decoded decode(const QByteArray &wire, qsizetype pieceBytes, qint64 trailerBytes = 64) {
    ChunkedBodyDecoder decoder(32, trailerBytes);
    Decoded decoded;
    const qsizetype step = pieceBytes > 0 ? pieceBytes : qMax<qsizetype>(wire.size(), 1);
    for (qsizetype at = 0; at < wire.size() && !decoded.fault; at += step) {
        if (const std::optional<const char *> fault =
                decoder.feed(QByteArrayView(wire).sliced(at, qMin(step, wire.size() - at)), [&](QByteArrayView piece) {
                    decoded.data += piece.toByteArray();
                    return true;
                }))
            decoded.fault = *fault;
    }
    decoded.finished = decoder.finished();
    return decoded;
}

TEST(ChunkedBodyDecoderTest, ReadsTheFramingWhateverThePiecesAndNamesItsFirstFault) {
    struct Case {
        const char *name;
        QByteArray wire;
        QByteArray data;                  // up to the end or the fault
        std::optional<std::string> fault; // none: the body ends whole
    };
    const Case cases[] = {
        {"chunks, an extension and blanks", "3;a=b\r\nabc\r\nA \t\r\n0123456789\r\n0\r\n\r\n", "abc0123456789", {}},
        {"bare line feeds and capital digits", "A\n0123456789\n0\n\n", "0123456789", {}},
        {"trailers and a fold", "1\r\nx\r\n0\r\nExpires: never\r\n  folded\r\n\r\n", "x", {}},
        {"bytes after the end are no body", "1\r\nx\r\n0\r\n\r\n5\r\nhello\r\n", "x", {}},
        {"a size written as in C", "0x5\r\nhello\r\n0\r\n\r\n", "", "invalid chunk size"},
        {"a word after the size", "5 five\r\nhello\r\n", "", "invalid chunk size"},
        {"no size at all", "\r\nhello\r\n", "", "invalid chunk size"},
        {"a carriage return alone", "5\rhello\r\n", "", "invalid chunk size"},
        {"seventeen digits", "00000000000000005\r\nhello\r\n", "", "invalid chunk size"},
        {"a size past 63 bits", "8000000000000000\r\n", "", "invalid chunk size"},
        {"a chunk longer than its size", "2\r\nokay\r\n0\r\n\r\n", "ok", "chunk longer than its size"},
        {"a line past its bound", "5;" + QByteArray(40, 'e') + "\r\nhello\r\n", "", "chunk extension too long"},
        {"a trailer that is no header field", "0\r\nBroken\r\n\r\n", "", "invalid trailer field"},
        {"a trailer name with a space", "0\r\nBad Name: x\r\n\r\n", "", "invalid trailer field"},
        {"a fold before any trailer", "0\r\n folded\r\n\r\n", "", "invalid trailer field"},
        {"trailers past what is left of the head's bound", "0\r\nX: " + QByteArray(70, 'v') + "\r\n\r\n", "",
         "response head too long"},
    };
    for (const Case &c : cases) {
        for (const qsizetype pieceBytes : {qsizetype(0), qsizetype(1), qsizetype(3)}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(pieceBytes));
            const Decoded decoded = decode(c.wire, pieceBytes);
            EXPECT_EQ(decoded.data, c.data);
            EXPECT_EQ(decoded.fault, c.fault);
            EXPECT_EQ(decoded.finished, !c.fault.has_value());
        }
    }
}

// A sink that refuses a piece stops the reading there.
TEST(ChunkedBodyDecoderTest, StopsWhenTheSinkRefuses) {
    ChunkedBodyDecoder decoder(16, 64);
    int pieces = 0;
    EXPECT_FALSE(decoder.feed("1\r\na\r\n1\r\nb\r\n0\r\n\r\n", [&](QByteArrayView) {
        ++pieces;
        return false;
    }));
    EXPECT_EQ(pieces, 1);
    EXPECT_FALSE(decoder.finished());
}

} // namespace
} // namespace nimbral::net::detail
