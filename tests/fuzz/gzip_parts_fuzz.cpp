// gzip members read part by part on several threads, as the library cache is: whatever the header's index
// of parts claims, the text handed over must be what reading the member in order gives, and a member that
// fails in order must fail the same way.

#include "core/io/gzip.h"
#include "fuzz_support.h"

#include <cstdint>
#include <exception>
#include <optional>

using namespace nimbral;

namespace {

std::optional<QByteArray> inOrder(const QByteArray &member) {
    try {
        return io::gzipDecompress(member);
    } catch (const io::GzipFormatException &) {
        return std::nullopt;
    }
}

std::optional<QByteArray> inParts(const QByteArray &member) {
    QByteArray text;
    try {
        io::gzipDecompressInPieces(member, [&text](QByteArrayView piece) { text.append(piece); });
        return text;
    } catch (const io::GzipFormatException &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const QByteArray member = fuzz::bytesOf(data, size);
    try {
        const std::optional<QByteArray> expected = inOrder(member);
        const std::optional<QByteArray> actual = inParts(member);
        NIMBRAL_FUZZ_CHECK(expected.has_value() == actual.has_value(), QString());
        NIMBRAL_FUZZ_CHECK(!expected || *expected == *actual, QString());
    } catch (const std::exception &e) {
        fuzz::failInvariant("no other failure", __FILE__, __LINE__, QString::fromUtf8(e.what()));
    }
    return 0;
}
