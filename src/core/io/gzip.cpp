/*
 * Packs and unpacks gzip data, with zlib for streams and libdeflate as a quicker way through input
 * that is a single member. Writing has two routes: gzipCompress makes a complete stream, while
 * gzipDeflateSlice makes raw pieces with their own checksum and size, which gzipJoinSlices sets
 * between one header and one trailer. Reading rests on inflateMembers, which copes with several
 * members and keeps to an output limit. gzipDecompressWhole and gzipDecompressInPieces each try a
 * faster path first and fall back on it when that path does not carry through.
 */
#include "core/io/gzip.h"

#include "core/io/gzip_parts.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <libdeflate.h>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>
#include <zlib.h>

namespace nimbral::io {

namespace {

constexpr int kGzipWindowBits = 15 + 16; // 32 KiB window, gzip framing
constexpr int kCompressionLevel = 6;
constexpr int kMemoryLevel = 8;
constexpr qsizetype kOutputChunkBytes = 65536;
// zlib counts in uInt; larger inputs are handed over in pieces.
constexpr qsizetype kMaxZlibInput = qsizetype{1} << 30;

Bytef *asBytes(const char *data) {
    // zlib's next_in is not const-qualified but is never written through.
    return reinterpret_cast<Bytef *>(const_cast<char *>(data));
}

// zlib's internal state points back at the z_stream it was set up with, so the struct must stay
// where it is: no copies, and callers work on it through a reference.
class DeflateStream {
public:
    DeflateStream() {
        if (deflateInit2(&stream, kCompressionLevel, Z_DEFLATED, kGzipWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) !=
            Z_OK)
            throw std::bad_alloc();
    }
    ~DeflateStream() { deflateEnd(&stream); }
    DeflateStream(const DeflateStream &) = delete;
    DeflateStream &operator=(const DeflateStream &) = delete;

    z_stream stream{};
};

// Negative window bits make zlib write bare deflate data without header or trailer, which is what
// lets gzipJoinSlices put several outputs into one gzip member.
class RawDeflateStream {
public:
    RawDeflateStream() {
        if (deflateInit2(&stream, kCompressionLevel, Z_DEFLATED, -15, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::bad_alloc();
    }
    ~RawDeflateStream() { deflateEnd(&stream); }
    RawDeflateStream(const RawDeflateStream &) = delete;
    RawDeflateStream &operator=(const RawDeflateStream &) = delete;

    z_stream stream{};
};

class InflateStream {
public:
    InflateStream() {
        if (inflateInit2(&stream, kGzipWindowBits) != Z_OK) throw std::bad_alloc();
    }
    ~InflateStream() { inflateEnd(&stream); }
    InflateStream(const InflateStream &) = delete;
    InflateStream &operator=(const InflateStream &) = delete;

    z_stream stream{};
};

// Every member of the stream inflated in turn, the output handed to `sink` as it comes.
template <typename Sink> void inflateMembers(QByteArrayView compressed, qint64 maxOutputBytes, Sink sink) {
    InflateStream inflater;
    z_stream &s = inflater.stream;
    std::array<Bytef, kOutputChunkBytes> chunk{};
    qint64 total = 0;
    // Stays false for empty input, where the loop never runs, so that is reported as a cut-off
    // stream. It lives outside the loop because a member may end exactly where a slice does.
    bool memberEnded = false;

    for (qsizetype offset = 0; offset < compressed.size(); offset += kGzipInputSliceBytes) {
        const qsizetype sliceSize = std::min(kGzipInputSliceBytes, compressed.size() - offset);
        s.next_in = asBytes(compressed.data() + offset);
        s.avail_in = static_cast<uInt>(sliceSize);
        while (true) {
            if (memberEnded) {
                if (s.avail_in == 0) break;
                // More bytes after a finished member: they must form the next member.
                inflateReset(&s);
                memberEnded = false;
            }
            s.next_out = chunk.data();
            s.avail_out = static_cast<uInt>(chunk.size());
            const int rc = inflate(&s, Z_NO_FLUSH);
            if (rc == Z_MEM_ERROR) throw std::bad_alloc();
            // Z_BUF_ERROR only says that no progress was possible with the input at hand; it is
            // not a sign of damage.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                throw GzipFormatException(std::string("gzip stream is corrupt: ") + (s.msg ? s.msg : "inflate failed"));
            const qsizetype produced = static_cast<qsizetype>(chunk.size() - s.avail_out);
            if (produced > 0) {
                // Checked before the piece is handed on, so the sink never receives more than the
                // limit. Output of exactly maxOutputBytes passes.
                if (total + produced > maxOutputBytes) throw GzipSizeLimitExceeded(maxOutputBytes);
                total += produced;
                sink(QByteArrayView(reinterpret_cast<const char *>(chunk.data()), produced));
            }
            if (rc == Z_STREAM_END) {
                memberEnded = true;
                continue;
            }
            // All input of this slice taken and no output held back: the next slice is needed. No progress at
            // all cannot happen with input and room left, but must never loop.
            if ((s.avail_in == 0 && s.avail_out != 0) || rc == Z_BUF_ERROR) break;
        }
    }
    if (!memberEnded) throw GzipFormatException("gzip stream ends before its end marker");
}

QByteArray inflateMembers(QByteArrayView compressed, qint64 maxOutputBytes) {
    QByteArray out;
    inflateMembers(compressed, maxOutputBytes, [&out](QByteArrayView piece) { out.append(piece); });
    return out;
}

} // namespace

GzipSizeLimitExceeded::GzipSizeLimitExceeded(qint64 limitBytes)
    : std::runtime_error("gzip stream inflates to more than " + std::to_string(limitBytes) + " bytes"),
      m_limitBytes(limitBytes) {}

QByteArray gzipCompress(QByteArrayView bytes) {
    DeflateStream deflater;
    z_stream &s = deflater.stream;
    std::array<Bytef, kOutputChunkBytes> chunk{};
    QByteArray out;
    qsizetype offset = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (s.avail_in == 0 && offset < bytes.size()) {
            const qsizetype piece = std::min(kMaxZlibInput, bytes.size() - offset);
            s.next_in = asBytes(bytes.data() + offset);
            s.avail_in = static_cast<uInt>(piece);
            offset += piece;
        }
        // Once the last piece is handed over, offset stays at the end, so each further call
        // repeats Z_FINISH, as zlib requires, until Z_STREAM_END. Empty input finishes from the
        // first call and still gives a valid gzip stream.
        const int flush = offset == bytes.size() ? Z_FINISH : Z_NO_FLUSH;
        s.next_out = chunk.data();
        s.avail_out = static_cast<uInt>(chunk.size());
        rc = deflate(&s, flush);
        if (rc == Z_STREAM_ERROR) throw std::runtime_error("gzip compression failed");
        out.append(reinterpret_cast<const char *>(chunk.data()), static_cast<qsizetype>(chunk.size() - s.avail_out));
    }
    return out;
}

// Each slice starts with a fresh compressor, so it never refers back to text of an earlier one. A
// slice that is not the last ends in a sync flush: on a byte boundary and with no final block, so
// that the next slice's bytes can follow directly. The last one ends with Z_FINISH, which marks
// the final block.
GzipSlice gzipDeflateSlice(std::string_view bytes, bool last) {
    GzipSlice slice;
    slice.size = static_cast<qint64>(bytes.size());
    RawDeflateStream deflater;
    z_stream &s = deflater.stream;
    std::size_t offset = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    // A sync flush adds an empty stored block of 5 bytes; deflateBound leaves room for a few of those.
    slice.deflated.resize(deflateBound(&s, static_cast<uLong>(std::min<std::size_t>(bytes.size(), kMaxZlibInput))) +
                          16);
    std::size_t written = 0;
    int rc = Z_OK;
    while (true) {
        if (s.avail_in == 0 && offset < bytes.size()) {
            const std::size_t piece = std::min<std::size_t>(kMaxZlibInput, bytes.size() - offset);
            s.next_in = asBytes(bytes.data() + offset);
            s.avail_in = static_cast<uInt>(piece);
            // Raw deflate keeps no gzip checksum, so it is taken here over the plain bytes, before
            // deflate() moves next_in forward.
            crc = crc32(crc, s.next_in, s.avail_in);
            offset += piece;
        }
        const bool allIn = offset == bytes.size();
        const int flush = !allIn ? Z_NO_FLUSH : (last ? Z_FINISH : Z_SYNC_FLUSH);
        // With 10 of 100 bytes left, the buffer grows to 264. Growing may move it, so next_out is
        // worked out anew in each round. The minimum room also keeps a sync flush from being
        // repeated for want of a few bytes, which would add further empty blocks.
        if (slice.deflated.size() - written < 64) slice.deflated.resize(slice.deflated.size() * 2 + 64);
        s.next_out = reinterpret_cast<Bytef *>(slice.deflated.data() + written);
        s.avail_out = static_cast<uInt>(std::min<std::size_t>(slice.deflated.size() - written, kMaxZlibInput));
        const uInt room = s.avail_out;
        rc = deflate(&s, flush);
        if (rc == Z_STREAM_ERROR) throw std::runtime_error("gzip compression failed");
        written += room - s.avail_out;
        if (rc == Z_STREAM_END) break;
        // Flushed: everything is out once deflate left output room unused.
        if (allIn && flush == Z_SYNC_FLUSH && s.avail_out != 0) break;
    }
    slice.deflated.resize(written);
    slice.deflated.shrink_to_fit();
    slice.crc = static_cast<uint32_t>(crc);
    return slice;
}

// The slices must come in the order of their text, and only the final one may have been made with
// `last` set: a final block earlier on would end the stream there.
QByteArray gzipJoinSlices(std::span<const GzipSlice> slices) {
    std::vector<qint64> lengths;
    lengths.reserve(slices.size());
    // Starts with the trailer's 8 bytes: the checksum and the size, 4 each.
    qsizetype total = 8;
    for (const GzipSlice &slice : slices) {
        lengths.push_back(static_cast<qint64>(slice.deflated.size()));
        total += static_cast<qsizetype>(slice.deflated.size());
    }
    QByteArray out = gzip_parts::headerWithIndex(lengths);
    out.reserve(out.size() + total);
    uLong crc = crc32(0L, Z_NULL, 0);
    qint64 size = 0;
    for (const GzipSlice &slice : slices) {
        out.append(slice.deflated.data(), static_cast<qsizetype>(slice.deflated.size()));
        // Derives the checksum of the joined text without reading it again. The length needed is
        // that of the slice's plain text, not of its deflated bytes.
        crc = crc32_combine(crc, slice.crc, static_cast<z_off_t>(slice.size));
        size += slice.size;
    }
    // gzip stores numbers lowest byte first: 0x01020304 goes out as 04 03 02 01, whatever the
    // host's byte order.
    const auto littleEndian = [&out](uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            out.append(static_cast<char>((value >> shift) & 0xFF));
    };
    littleEndian(static_cast<uint32_t>(crc));
    // The size field holds the length modulo 2^32, so a text of 4 GiB and 5 bytes is recorded as
    // 5.
    littleEndian(static_cast<uint32_t>(static_cast<uint64_t>(size) & 0xFFFFFFFFu));
    return out;
}

QByteArray gzipDecompressWhole(QByteArrayView compressed) {
    // The trailer holds the size of the last member modulo 2^32; when that is not enough (several members,
    // 4 GiB or more, a damaged trailer), zlib reads the stream in slices.
    constexpr qint64 kMaxDeflateRatio = 1032;
    // A gzip member has at least a 10-byte header and an 8-byte trailer. Anything shorter goes to
    // zlib, which throws the fitting error.
    if (compressed.size() < 18) return gzipDecompress(compressed);
    uint32_t trailerSize = 0;
    std::memcpy(&trailerSize, compressed.data() + compressed.size() - 4, 4);
    const qint64 expected = trailerSize;
    // Deflate cannot expand data beyond about this ratio, so the claimed size is checked before
    // memory is taken for it: 100 compressed bytes may claim at most 103200.
    if (expected > static_cast<qint64>(compressed.size()) * kMaxDeflateRatio) return gzipDecompress(compressed);
    const std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> decompressor(
        libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    if (!decompressor) throw std::bad_alloc();
    QByteArray out(static_cast<qsizetype>(expected), Qt::Uninitialized);
    std::size_t inflated = 0;
    std::size_t consumed = 0;
    const libdeflate_result result = libdeflate_gzip_decompress_ex(
        decompressor.get(), compressed.data(), static_cast<std::size_t>(compressed.size()), out.data(),
        static_cast<std::size_t>(out.size()), &consumed, &inflated);
    // Success alone is not enough, as libdeflate stops after the first member. With two members of
    // 10 bytes each, the trailer says 10 and 10 bytes come out, but `consumed` falls short of the
    // input.
    if (result == LIBDEFLATE_SUCCESS && consumed == static_cast<std::size_t>(compressed.size()) &&
        inflated == static_cast<std::size_t>(out.size()))
        return out;
    // Another member follows, or the output did not fit: zlib tells which, and what is wrong.
    out = QByteArray();
    return gzipDecompress(compressed);
}

QByteArray gzipDecompress(QByteArrayView compressed) {
    return inflateMembers(compressed, std::numeric_limits<qint64>::max());
}

QByteArray gzipDecompressWithLimit(QByteArrayView compressed, qint64 maxOutputBytes) {
    return inflateMembers(compressed, maxOutputBytes);
}

void gzipDecompressInPieces(QByteArrayView compressed, const std::function<void(QByteArrayView)> &onPiece) {
    qint64 handedOver = 0;
    if (const auto parts = gzip_parts::partsOf(compressed)) {
        // No value means that all the text has been handed over; otherwise it is the number of
        // plain bytes onPiece has already received.
        const std::optional<qint64> stopped = gzip_parts::inflateInOrder(compressed, *parts, onPiece);
        if (!stopped) return;
        handedOver = *stopped;
    }
    // Read in order; what the parts already handed over is the same text, so it is not handed over again.
    qint64 skip = handedOver;
    inflateMembers(compressed, std::numeric_limits<qint64>::max(), [&](QByteArrayView piece) {
        // With 100000 bytes handed over and pieces of 65536, the first is dropped whole, the
        // second loses its first 34464 bytes, and later ones pass uncut. A piece that ends exactly
        // where the skipping does is dropped too, so onPiece is not called with an empty view.
        if (skip >= piece.size()) {
            skip -= piece.size();
            return;
        }
        onPiece(piece.sliced(skip));
        skip = 0;
    });
}

} // namespace nimbral::io
