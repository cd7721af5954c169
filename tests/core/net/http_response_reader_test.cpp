/*
 * Feeds raw HTTP/1.x responses to the reader and checks status, headers, body and the point at
 * which it calls a response whole. readResponse does the driving for most tests: it slices the
 * wire text, collects body bytes as they come, optionally reports a closed connection, and turns a
 * thrown HttpMalformedResponse into a flag. Complete, incomplete and malformed thus stay separate
 * results. Tests that look at the reader's state between calls use it directly.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/net/http_response_reader.h"
#include "support/item_list_body.h"

namespace nimbral::net {
namespace {

using nimbral::testing::kItems;

// After a throw, status and headers keep their defaults, while body still holds whatever was
// delivered before it.
struct Read {
    bool malformed = false;
    bool complete = false;
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

// Feeds `wire` in pieces of `step` bytes (all at once for 0), then ends the stream when `close` says so.
Read readResponse(const QByteArray &wire, qsizetype step = 0, bool close = false, bool bodyless = false) {
    HttpResponseReader reader(bodyless);
    Read read;
    try {
        // A step of 0 becomes the wire's own size, so the loop runs once. For an empty wire it
        // must not run at all, since the increment would be 0 too.
        for (qsizetype at = 0; at < wire.size(); at += step ? step : wire.size())
            reader.feed(QByteArrayView(wire).sliced(at, std::min(step ? step : wire.size(), wire.size() - at)),
                        read.body);
        // Without a close the reader must have found the end by itself; with one, endOfStream()
        // decides whether stopping here is a proper end.
        read.complete = close ? reader.endOfStream() : reader.phase() == HttpResponseReader::Phase::Complete;
    } catch (const HttpMalformedResponse &) {
        read.malformed = true;
        return read;
    }
    read.status = reader.status();
    read.headers = reader.headers();
    return read;
}

// Sizes are written in hex, so a ten-byte chunk is announced as "a". An empty entry in `chunks`
// would produce the same bytes as the default `end` and finish the body early. Passing another
// `end` puts broken chunk lines after a valid head.
QByteArray chunked(const QList<QByteArray> &chunks, const QByteArray &end = "0\r\n\r\n") {
    QByteArray wire = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (const QByteArray &chunk : chunks)
        wire += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    return wire + end;
}

// Every well-formed shape reads the same whether it arrives at once or byte by byte.
TEST(HttpResponseReaderTest, ReadsEachFramingWhateverTheSplit) {
    struct Case {
        const char *name;
        QByteArray wire;
        bool close; // the body runs to the end of the stream
        int status;
        QByteArray body;
    };
    // Both interim heads are skipped and 201 is reported; the 204 completes without a body byte
    // despite its length of 9. In the extensions case the size line "A " means ten, its trailing
    // blank ignored, and the Expires trailer adds nothing to the body.
    const Case cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, 200, "hello"},
        {"bytes after the length are not body", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhello", false, 200, "he"},
        {"repeated equal lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2, 2\r\nContent-Length: 2\r\n\r\nok", false, 200,
         "ok"},
        {"zero length", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", false, 404, ""},
        {"bare LF line ends and no reason", "HTTP/1.0 200\nContent-Length: 2\n\nok", false, 200, "ok"},
        {"blank lines before the status", "\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false, 200, "ok"},
        {"interim answers first",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early\r\nLink: x\r\n\r\n"
         "HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok",
         false, 201, "ok"},
        {"no body for 204 and 304", "HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n", false, 204, ""},
        {"chunked", chunked({"[{\"a\":", "1}]"}), false, 200, "[{\"a\":1}]"},
        {"chunked wins over a length", chunked({"abc"}).replace("chunked\r\n", "chunked\r\nContent-Length: 99\r\n"),
         false, 200, "abc"},
        {"chunk extensions and trailers",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;name=value\r\nabc\r\nA \r\n0123456789\r\n"
         "0\r\nExpires: never\r\n\r\n",
         false, 200, "abc0123456789"},
        {"until the close", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nall of it", true, 200, "all of it"},
    };
    for (const Case &c : cases) {
        for (qsizetype step : {qsizetype(0), qsizetype(1), qsizetype(3)}) {
            SCOPED_TRACE(std::string(c.name) + ", step " + std::to_string(step));
            const Read read = readResponse(c.wire, step, c.close);
            EXPECT_FALSE(read.malformed);
            EXPECT_TRUE(read.complete);
            EXPECT_EQ(read.status, c.status);
            EXPECT_EQ(read.body, c.body);
        }
    }
    // The line starting with blanks continues X-Long, so two headers remain, and the line break
    // with its two blanks shrinks to one space.
    const Read folded = readResponse("HTTP/1.1 200 OK\r\nX-Long: one\r\n  two\r\nContent-Length: 0\r\n\r\n");
    ASSERT_EQ(folded.headers.size(), 2);
    EXPECT_EQ(folded.headers.first().second, "one two");
    // With `bodyless` set the response ends at its head, so the 9 announced bytes are not waited
    // for.
    const Read head = readResponse("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n", 0, false, true);
    EXPECT_TRUE(head.complete);
}

// A response is whole only at the end its framing names: a close one byte earlier, anywhere, is a cut.
TEST(HttpResponseReaderTest, AClosedConnectionBeforeTheEndLeavesTheResponseIncomplete) {
    const QByteArray byLength =
        "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(kItems.size()) + "\r\n\r\n" + kItems;
    // The two chunks together hold all of kItems, so the cuts below also fall between chunks,
    // inside size lines and inside the closing chunk.
    const QByteArray byChunks = chunked({kItems.left(28), kItems.mid(28)});
    for (const QByteArray &wire : {byLength, byChunks}) {
        for (qsizetype cut = 0; cut < wire.size(); ++cut) {
            SCOPED_TRACE(wire.left(cut).toStdString());
            const Read read = readResponse(wire.left(cut), 0, true);
            EXPECT_FALSE(read.complete);
        }
        EXPECT_TRUE(readResponse(wire, 0, true).complete);
    }
    // A cut inside a multi-byte character is no different.
    const QByteArray text = "{\"name\":\"Caf\xC3\xA9\"}";
    // Twelve bytes reach the end of "Caf" and the thirteenth is \xC3, so the second byte of the
    // accented letter is absent and 13 of the 17 announced bytes have come.
    EXPECT_FALSE(readResponse("HTTP/1.1 200 OK\r\nContent-Length: 17\r\n\r\n" + text.left(13), 0, true).complete);
}

TEST(HttpResponseReaderTest, RejectsWhatIsNotHttp) {
    // Completes a status line to an otherwise well-formed response, so the status line alone can
    // be the reason for a refusal.
    const QByteArray rest = "\r\nContent-Length: 2\r\n\r\nok";
    struct Case {
        const char *name;
        QByteArray wire;
    };
    // The overflowing size is 1 and sixteen zeros in hex, 2^64, one more than 64 unsigned bits can
    // hold. The chunk of size 2 has "ay" where its line end must stand. The last head carries 70
    // KiB without a line end and must come out malformed, not just incomplete.
    const Case cases[] = {
        {"not HTTP at all", "THIS IS NOT HTTP\r\n\r\n"},
        {"a status code with a letter", "HTTP/1.1 2x0 OK" + rest},
        {"a two-digit status code", "HTTP/1.1 20 OK" + rest},
        {"a status code out of range", "HTTP/1.1 600 Odd" + rest},
        {"no space after the code", "HTTP/1.1 200OK" + rest},
        {"another protocol version", "HTTP/2 200 OK" + rest},
        {"a streaming server's own status line", "ICY 200 OK" + rest},
        {"a header without a colon", "HTTP/1.1 200 OK\r\nBroken\r\nContent-Length: 2\r\n\r\nok"},
        {"a header name with a space", "HTTP/1.1 200 OK\r\nBad Name: x\r\nContent-Length: 2\r\n\r\nok"},
        {"a fold before any header", "HTTP/1.1 200 OK\r\n folded\r\n\r\n"},
        {"two different lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nok"},
        {"a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: two\r\n\r\nok"},
        {"a negative length", "HTTP/1.1 200 OK\r\nContent-Length: -2\r\n\r\nok"},
        {"a transfer coding that cannot be undone", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nok"},
        {"a chunk size that is no number", chunked({}, "zz\r\nok\r\n0\r\n\r\n")},
        {"a chunk longer than its size", chunked({}, "2\r\nokay\r\n0\r\n\r\n")},
        {"a chunk size that overflows", chunked({}, "10000000000000000\r\n")},
        {"a head without end", "HTTP/1.1 200 OK\r\nX: " + QByteArray(70 * 1024, 'a')},
    };
    for (const Case &c : cases) {
        for (qsizetype step : {qsizetype(0), qsizetype(1)}) {
            SCOPED_TRACE(std::string(c.name) + ", step " + std::to_string(step));
            EXPECT_TRUE(readResponse(c.wire, step, true).malformed);
        }
    }
    // Garbage is recognised as soon as it cannot become a status line, with no line end or close needed.
    HttpResponseReader reader;
    QByteArray body;
    EXPECT_THROW(reader.feed("THIS", body), HttpMalformedResponse);
}

TEST(HttpResponseReaderTest, TellsAConnectionThatNeverAnsweredFromOneThatWasCut) {
    HttpResponseReader silent;
    EXPECT_FALSE(silent.endOfStream());
    EXPECT_FALSE(silent.sawAnyByte());

    HttpResponseReader cut;
    QByteArray body;
    cut.feed("HTTP/1.1 200 OK\r\nContent-Le", body);
    // endOfStream() answers false here just as for the silent reader; sawAnyByte() is what
    // separates the two.
    EXPECT_FALSE(cut.endOfStream());
    EXPECT_TRUE(cut.sawAnyByte());

    HttpResponseReader announced;
    // The length is known once the head is read, though just 2 of the 4000 bytes have come. `body`
    // was also passed to the cut reader, whose unfinished head added nothing to it, hence exactly
    // "[]".
    announced.feed("HTTP/1.1 200 OK\r\nContent-Length: 4000\r\n\r\n[]", body);
    EXPECT_EQ(announced.announcedLength(), std::optional<qint64>(4000));
    EXPECT_EQ(body, "[]");
}

} // namespace
} // namespace nimbral::net
