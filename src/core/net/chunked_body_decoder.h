#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace nimbral::net::detail {

// Takes a chunked HTTP/1 body apart as its bytes arrive, framing included. curl is asked to leave the framing in
// (it still finds the body's end itself and stops on framing it cannot read), because it reads a size line
// leniently: "0x5" is to curl a last chunk with the extension "x5", after which the data is read as trailer
// fields, so a body could end early without a word. Here a size line is hexadecimal digits, optional blanks, then
// an extension after ";" or the line's end; the data must end where its size says; each trailer is a header
// field, all of them within what is left of the head's bound.
class ChunkedBodyDecoder {
public:
    // `maxLineBytes` bounds a size line, extension included; `trailerBytes` all trailer lines together.
    ChunkedBodyDecoder(qint64 maxLineBytes, qint64 trailerBytes)
        : m_maxLineBytes(maxLineBytes), m_trailerBytesLeft(trailerBytes) {}

    // Hands each piece of data in `bytes` to `onData`, and names the first fault of the framing. When `onData`
    // returns false, nothing more is read. Nothing is read after a fault or after the body's end.
    std::optional<const char *> feed(QByteArrayView bytes, const std::function<bool(QByteArrayView)> &onData);

    // The last chunk and the trailers' end were read.
    bool finished() const { return m_state == State::Finished; }

private:
    enum class State { Size, Blanks, Extension, SizeLineEnd, Data, DataEnd, DataEndLf, Trailers, Finished, Faulted };

    std::optional<const char *> fault(const char *what);
    void sizeLineEnded();
    std::optional<const char *> trailerLineEnded();

    qint64 m_maxLineBytes;
    qint64 m_trailerBytesLeft;
    State m_state = State::Size;
    int m_digits = 0;
    quint64 m_size = 0;
    qint64 m_lineBytes = 0;
    quint64 m_dataLeft = 0;
    QByteArray m_trailerLine;
    bool m_sawTrailer = false;
};

} // namespace nimbral::net::detail
