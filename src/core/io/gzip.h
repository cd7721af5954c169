#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <stdexcept>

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

// Every member in order, joined. Throws GzipFormatException unless the last member reaches its end.
QByteArray gzipDecompress(QByteArrayView compressed);

// As gzipDecompress, reading the input in slices of kGzipInputSliceBytes, and throwing
// GzipSizeLimitExceeded as soon as the running total of inflated bytes (over all members) would pass
// maxOutputBytes; the chunk that would pass it is never kept.
inline constexpr qsizetype kGzipInputSliceBytes = 65536;
QByteArray gzipDecompressWithLimit(QByteArrayView compressed, qint64 maxOutputBytes);

} // namespace nimbral::io
