#pragma once

#include <QByteArray>
#include <zlib.h>

namespace nimbral::testing {

// A gzip body that inflates to `inflatedBytes` zero bytes (rounded up to whole MiB) at about a thousandth
// of that size: one fully flushed block of a MiB of zeros, repeated. Each repeat stands alone, so the
// stream inflates without end-of-stream trailer; a reader must stop it by its cap.
inline QByteArray gzipBomb(qint64 inflatedBytes) {
    constexpr qint64 kBlock = 1024 * 1024;
    const QByteArray zeros(kBlock, '\0');
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(64 * 1024, Qt::Uninitialized);
    const auto deflateBlock = [&](int flush) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.data()));
        stream.avail_in = static_cast<uInt>(zeros.size());
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, flush);
        return out.left(out.size() - stream.avail_out);
    };
    // The first call also writes the gzip header; the second is the block that repeats.
    QByteArray bomb = deflateBlock(Z_FULL_FLUSH);
    const QByteArray block = deflateBlock(Z_FULL_FLUSH);
    deflateEnd(&stream);
    bomb.reserve(bomb.size() + block.size() * (inflatedBytes / kBlock));
    for (qint64 inflated = 2 * kBlock; inflated < inflatedBytes; inflated += kBlock)
        bomb += block;
    return bomb;
}

} // namespace nimbral::testing
