// Replies of HTTP servers as the client reads them off a connection: status line, head, framing
// (Content-Length, chunks, the end of the stream) and a gzip or deflate body. Input: the first byte picks
// how the bytes are split into reads and whether the request was HEAD; the rest are the bytes on the wire.

#include "core/net/http_content_decoder.h"
#include "core/net/http_response_reader.h"
#include "fuzz_support.h"

#include <cstdint>
#include <exception>
#include <optional>

using namespace nimbral;
using namespace nimbral::net;

namespace {

struct Reading {
    bool malformed = false;
    bool complete = false;
    int status = 0;
    std::optional<qint64> announced;
    QByteArray body;
};

Reading readInSteps(const QByteArray &wire, qsizetype step, bool bodyless) {
    HttpResponseReader reader(bodyless);
    Reading reading;
    try {
        for (qsizetype at = 0; at < wire.size(); at += step)
            reader.feed(QByteArrayView(wire).sliced(at, std::min(step, wire.size() - at)), reading.body);
        reading.complete = reader.endOfStream();
    } catch (const HttpMalformedResponse &) {
        reading.malformed = true;
        return reading;
    }
    reading.status = reader.status();
    reading.announced = reader.announcedLength();
    return reading;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    if (size == 0) return 0;
    const qsizetype step = 1 + (data[0] & 0x3F);
    const bool bodyless = (data[0] & 0x40) != 0;
    const QByteArray wire = fuzz::bytesOf(data + 1, size - 1);
    try {
        const Reading whole = readInSteps(wire, std::max<qsizetype>(wire.size(), 1), bodyless);
        const Reading pieces = readInSteps(wire, step, bodyless);
        // How the bytes were split into reads never changes what the reply is.
        NIMBRAL_FUZZ_CHECK(whole.malformed == pieces.malformed, QString());
        NIMBRAL_FUZZ_CHECK(whole.complete == pieces.complete, QString());
        NIMBRAL_FUZZ_CHECK(whole.body == pieces.body, QString());
        NIMBRAL_FUZZ_CHECK(whole.status == pieces.status, QString());
        if (whole.malformed || !whole.complete) return 0;
        NIMBRAL_FUZZ_CHECK(whole.status >= 200 && whole.status <= 599, QString::number(whole.status));
        if (whole.announced) NIMBRAL_FUZZ_CHECK(whole.body.size() == *whole.announced, QString());

        // The body as a gzip, then a deflate stream: bounded pieces, and a failure only as a malformed reply.
        for (const auto coding : {HttpContentDecoder::Coding::Gzip, HttpContentDecoder::Coding::Deflate}) {
            HttpContentDecoder decoder(coding);
            try {
                qint64 total = 0;
                decoder.feed(whole.body, [&total](QByteArray piece) {
                    NIMBRAL_FUZZ_CHECK(piece.size() <= HttpContentDecoder::kPieceBytes, QString());
                    total += piece.size();
                    return total < 16 * 1024 * 1024;
                });
                decoder.finish();
            } catch (const HttpMalformedResponse &) {
            }
        }
    } catch (const std::exception &e) {
        NIMBRAL_FUZZ_CHECK(false, QStringLiteral("unexpected exception: ") + QString::fromUtf8(e.what()));
    }
    return 0;
}
