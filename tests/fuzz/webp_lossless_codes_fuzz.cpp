// The codes of a lossless WebP stream, read before any pixel to count what libwebp will build: whatever the bytes,
// the walk ends without a crash or a read past them, in time with its small pictures, and what it finds holds
// together. The first byte chooses the stream: even, a VP8L chunk's data, its declared size cut to at most
// 1,024 × 1,024 so each input stays quick (the player walks only pictures whose buffers already fit its bound);
// odd, a lossy picture's alpha, of the size the next two bytes give.

#include "fuzz_support.h"
#include "presentation/widgets/artwork/artwork_webp_lossless_codes.h"

#include <cstdint>
#include <optional>

using namespace nimbral;

namespace {

std::optional<WebpLosslessCodes> walk(const QByteArray &stream, bool alpha, QSize size) {
    return alpha ? webpLosslessAlphaCodes(stream, size) : webpLosslessCodes(stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    if (size < 3) return 0;
    const bool alpha = (data[0] & 1) != 0;
    const QSize alphaSize(1 + data[1], 1 + data[2]);
    QByteArray stream = fuzz::bytesOf(data, size).mid(alpha ? 3 : 1);
    if (!alpha && stream.size() >= 5) {
        stream[2] = char(quint8(stream[2]) & 0xC3); // width - 1 keeps its low 10 bits
        stream[4] = char(quint8(stream[4]) & 0xF0); // height - 1 too
    }
    const std::optional<WebpLosslessCodes> codes = walk(stream, alpha, alphaSize);
    if (!codes) return 0;
    NIMBRAL_FUZZ_CHECK(codes->namedGroups >= 1 && codes->namedGroups <= codes->declaredGroups, QString());
    NIMBRAL_FUZZ_CHECK(codes->declaredGroups <= 65536, QString());
    NIMBRAL_FUZZ_CHECK(codes->colourCacheBits >= 0 && codes->colourCacheBits <= 11, QString());
    NIMBRAL_FUZZ_CHECK(codes->subImagePixels >= 0, QString());
    // Nothing past the codes is read: more bytes after them change nothing.
    NIMBRAL_FUZZ_CHECK(walk(stream + QByteArray(64, '\xA5'), alpha, alphaSize) == codes, QString());
    return 0;
}
