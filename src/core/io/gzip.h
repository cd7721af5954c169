#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

// gzip streams (RFC 1952) through zlib. Qt's qCompress/qUncompress use Qt's own framing and cannot read them.
namespace nimbral::io {

// The input is not a complete, intact gzip stream: bad header, corrupt data, a checksum mismatch, a stream
// that stops before its end, or trailing bytes that do not form a complete member.
class GzipFormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Inflating would produce more than the allowed number of bytes.
class GzipSizeLimitExceeded : public std::runtime_error {
public:
    explicit GzipSizeLimitExceeded(qint64 limitBytes);
    qint64 limitBytes() const { return m_limitBytes; }

private:
    qint64 m_limitBytes;
};

// One gzip member, deflate level 6, no file name, modification time 0.
QByteArray gzipCompress(QByteArrayView bytes);

// A slice of one gzip member's input deflated on its own (level 6, memory level 8, default strategy, no
// dictionary), so slices can be deflated on several threads and joined into one member that any gzip reader
// takes: every slice but the last ends on a byte boundary (a sync flush), the last one ends the stream.
struct GzipSlice {
    std::string deflated;
    uint32_t crc = 0;
    qint64 size = 0;
};
GzipSlice gzipDeflateSlice(std::string_view bytes, bool last);
// The gzip member of the slices in order: the header gzipCompress writes, the slices, the trailer.
QByteArray gzipJoinSlices(std::span<const GzipSlice> slices);

// Every member in order, joined. Throws GzipFormatException unless the last member reaches its end.
QByteArray gzipDecompress(QByteArrayView compressed);

// As gzipDecompress, reading the input in slices of kGzipInputSliceBytes, and throwing
// GzipSizeLimitExceeded as soon as the running total of inflated bytes (over all members) would pass
// maxOutputBytes; the chunk that would pass it is never kept.
inline constexpr qsizetype kGzipInputSliceBytes = 65536;
QByteArray gzipDecompressWithLimit(QByteArrayView compressed, qint64 maxOutputBytes);

// As gzipDecompress, for a whole file at once: inflated into one buffer sized from the gzip trailer, several
// times faster than zlib.
QByteArray gzipDecompressWhole(QByteArrayView compressed);

// As gzipDecompress, handing the inflated bytes over in pieces as they come instead of keeping them, so a large
// text never exists whole. Throws as gzipDecompress, possibly after some pieces.
void gzipDecompressInPieces(QByteArrayView compressed, const std::function<void(QByteArrayView)> &onPiece);

} // namespace nimbral::io
