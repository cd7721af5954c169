// Bodies of HTTP replies sent with a gzip or deflate Content-Encoding, as the client undoes them while they
// arrive. Input: the first byte picks the coding (its top bit: deflate) and how the body is split into reads
// (the other bits); the rest is the body on the wire.

#include "core/net/http_content_decoder.h"
#include "fuzz_support.h"

#include <cstdint>
#include <exception>

using namespace nimbral;
using namespace nimbral::net;

namespace {

constexpr qint64 kCap = 16 * 1024 * 1024;

struct Decoding {
    bool malformed = false;
    bool capped = false;
    QByteArray body;
};

Decoding decodeInSteps(HttpContentDecoder::Coding coding, const QByteArray &coded, qsizetype step) {
    HttpContentDecoder decoder(coding);
    Decoding decoding;
    const auto keep = [&decoding](QByteArray piece) {
        NIMBRAL_FUZZ_CHECK(piece.size() <= HttpContentDecoder::kPieceBytes, QString::number(piece.size()));
        if (decoding.body.size() + piece.size() > kCap) {
            decoding.capped = true;
            return false;
        }
        decoding.body += piece;
        return true;
    };
    try {
        for (qsizetype at = 0; at < coded.size() && !decoding.capped; at += step)
            decoder.feed(QByteArrayView(coded).sliced(at, std::min(step, coded.size() - at)), keep);
        if (!decoding.capped) decoder.finish();
    } catch (const HttpMalformedResponse &) {
        decoding.malformed = true;
    }
    return decoding;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    if (size == 0) return 0;
    const auto coding = (data[0] & 0x80) ? HttpContentDecoder::Coding::Deflate : HttpContentDecoder::Coding::Gzip;
    const qsizetype step = 1 + (data[0] & 0x7F);
    const QByteArray coded = fuzz::bytesOf(data + 1, size - 1);
    try {
        const Decoding whole = decodeInSteps(coding, coded, std::max<qsizetype>(coded.size(), 1));
        const Decoding pieces = decodeInSteps(coding, coded, step);
        if (whole.capped || pieces.capped) return 0;
        // How the bytes were split into reads never changes what the body is.
        NIMBRAL_FUZZ_CHECK(whole.malformed == pieces.malformed, QString());
        NIMBRAL_FUZZ_CHECK(whole.malformed || whole.body == pieces.body, QString());
    } catch (const std::exception &e) {
        NIMBRAL_FUZZ_CHECK(false, QStringLiteral("unexpected exception: ") + QString::fromUtf8(e.what()));
    }
    return 0;
}
