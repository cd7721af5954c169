#include "core/io/gzip.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <string>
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

QByteArray inflateMembers(QByteArrayView compressed, qint64 maxOutputBytes) {
    InflateStream inflater;
    z_stream &s = inflater.stream;
    std::array<Bytef, kOutputChunkBytes> chunk{};
    QByteArray out;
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
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                throw GzipFormatException(std::string("gzip stream is corrupt: ") + (s.msg ? s.msg : "inflate failed"));
            const qsizetype produced = static_cast<qsizetype>(chunk.size() - s.avail_out);
            if (produced > 0) {
                if (static_cast<qint64>(out.size()) + produced > maxOutputBytes)
                    throw GzipSizeLimitExceeded(maxOutputBytes);
                out.append(reinterpret_cast<const char *>(chunk.data()), produced);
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
        const int flush = offset == bytes.size() ? Z_FINISH : Z_NO_FLUSH;
        s.next_out = chunk.data();
        s.avail_out = static_cast<uInt>(chunk.size());
        rc = deflate(&s, flush);
        if (rc == Z_STREAM_ERROR) throw std::runtime_error("gzip compression failed");
        out.append(reinterpret_cast<const char *>(chunk.data()), static_cast<qsizetype>(chunk.size() - s.avail_out));
    }
    return out;
}

QByteArray gzipDecompress(QByteArrayView compressed) {
    return inflateMembers(compressed, std::numeric_limits<qint64>::max());
}

QByteArray gzipDecompressWithLimit(QByteArrayView compressed, qint64 maxOutputBytes) {
    return inflateMembers(compressed, maxOutputBytes);
}

} // namespace nimbral::io
