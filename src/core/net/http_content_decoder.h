#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <functional>
#include <memory>
#include <stdexcept>

namespace nimbral::net {

// A reply breaks HTTP: a head or framing curl lets through that this client refuses, or a body that does not
// decode as its Content-Encoding says.
class HttpMalformedResponse : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Undoes a gzip or deflate content coding as the body arrives, handing the result out in pieces of at
// most kPieceBytes, so a caller's size cap stops a compression bomb after one piece. Failures throw
// HttpMalformedResponse.
class HttpContentDecoder {
public:
    enum class Coding { Identity, Gzip, Deflate };
    static constexpr qsizetype kPieceBytes = 64 * 1024;

    // The coding to undo for a Content-Encoding value. A coding this client cannot undo leaves the body
    // as sent (Identity); two codings to undo in a row are malformed.
    static Coding codingOf(QByteArrayView contentEncoding);

    explicit HttpContentDecoder(Coding coding);
    ~HttpContentDecoder();
    HttpContentDecoder(const HttpContentDecoder &) = delete;
    HttpContentDecoder &operator=(const HttpContentDecoder &) = delete;

    // `sink` gets each decoded piece and returns false to stop decoding (the rest of `input` is dropped).
    void feed(QByteArrayView input, const std::function<bool(QByteArray)> &sink);
    // The body ended: throws unless the coded stream ended too. An empty body is complete as it is.
    void finish() const;

private:
    struct Stream;
    Coding m_coding;
    std::unique_ptr<Stream> m_stream;
    bool m_sawInput = false;
    bool m_ended = false;
};

} // namespace nimbral::net
