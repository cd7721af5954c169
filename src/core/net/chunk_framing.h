#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <optional>

namespace nimbral::net::detail {

// Follows the framing of a chunked HTTP/1 body in its bytes as they arrive, before curl takes the framing out, and
// names the first fault. curl (7.88) reads a size line leniently: "0x5" is a last chunk with the extension "x5",
// after which the data is read as trailer fields, so a body could end early without a word. Here a size line is
// hexadecimal digits, then optional blanks, then an extension after ";" or the line's end; the data must end
// where its size says. Trailers are left to the head's checks.
class ChunkFraming {
public:
    // `maxLineBytes` bounds a size line, extension included.
    explicit ChunkFraming(qint64 maxLineBytes) : m_maxLineBytes(maxLineBytes) {}

    // The fault the bytes show, or none while they follow the framing; after a fault nothing more is read.
    std::optional<const char *> feed(QByteArrayView bytes);

private:
    enum class State { Size, Blanks, Extension, SizeLineEnd, Data, DataEnd, DataEndLf, Trailers, Faulted };

    std::optional<const char *> fault(const char *what);
    void sizeLineEnded();

    qint64 m_maxLineBytes;
    State m_state = State::Size;
    int m_digits = 0;
    quint64 m_size = 0;
    qint64 m_lineBytes = 0;
    quint64 m_dataLeft = 0;
};

} // namespace nimbral::net::detail
